#include "frmpause.h"

#include "melde.h"
#include "twips.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace {

// The picture whatever the file's name says ("wann_001.dll" holds a PNG). The formats Qt reads
// itself are known by their first bytes; only another one makes the reader ask each of its image
// plugins whether it knows the content, which loads them all: a good part of the start-up.
QImage liesBild(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray kopf = f.peek(8);
    QImageReader leser(&f);
    if (kopf.startsWith("\x89PNG\r\n\x1a\n"))
        leser.setFormat("png");
    else if (kopf.startsWith("BM"))
        leser.setFormat("bmp");
    else
        leser.setDecideFormatFromContent(true);
    QImage bild = leser.read();
    if (bild.isNull() && !leser.format().isEmpty() && !leser.decideFormatFromContent()) {
        // Not what its first bytes promised: let every reader look at it.
        f.seek(0);
        QImageReader alle(&f);
        alle.setDecideFormatFromContent(true);
        bild = alle.read();
    }
    return bild;
}

} // namespace

frmPause::frmPause(const QString& bildDatei, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmPause"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    pic1 = new QLabel(this);
    pic1->setObjectName(QStringLiteral("pic1"));
    // Empty layout size of the picture box, kept when no picture can be read.
    pic1->setGeometry(0, 0, twipsZuPixel(1215), twipsZuPixel(495));

    const QImage bild = liesBild(bildDatei);
    if (!bild.isNull()) {
        QPixmap p = QPixmap::fromImage(bild);
        p.setDevicePixelRatio(1.0);
        pic1->setPixmap(p);
        pic1->resize(p.size());
        m_hatBild = true;
    }
    setFixedSize(pic1->size());
    zentriere(this);
}
