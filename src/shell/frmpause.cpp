#include "frmpause.h"

#include "melde.h"
#include "twips.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>

frmPause::frmPause(const QString& bildDatei, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmPause"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    pic1 = new QLabel(this);
    pic1->setObjectName(QStringLiteral("pic1"));
    // Empty layout size of the picture box, kept when no picture can be read.
    pic1->setGeometry(0, 0, twipsZuPixel(1215), twipsZuPixel(495));

    QImageReader leser(bildDatei);
    leser.setDecideFormatFromContent(true); // "wann_001.dll" holds a PNG
    const QImage bild = leser.read();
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
