/*
 * Builds the modal info dialog with fixed twips positions: a picture, six fixed text lines and an
 * OK button. A 200 ms timer calls BilderDemo on every tick to show the next icon. The picture
 * counter lives at file level rather than in the window. A window opened again in the same run
 * therefore continues the cycle where the last one stopped, instead of starting over at icon 3.
 */
#include "frminfo.h"

#include "twips.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Counts 1..9 over the whole run; icon = counter + 2.
int g_bildZaehler = 0;

// One entry per Label1 label, in the same order as kZeilen.
const char* const kWarnung[6] = {
    "Dieses Programm ist urheberrechtlich geschützt.",
    "Es ist nur für den Gebrauch in der eigenen Firma bestimmt.",
    "Jede Vervielfältigung, Weitergabe oder Veröffentlichung des",
    "Programms oder von Teilen davon ohne schriftliche Genehmigung",
    "ist untersagt und wird zivil- und strafrechtlich verfolgt.",
    "Alle Rechte vorbehalten.",
};

struct Zeile {
    int oben;
    int hoehe;
};
// Top and height of each text line, in twips, indexed like kWarnung. The label loop relies on both
// arrays having six entries.
constexpr Zeile kZeilen[6] = {{1560, 255}, {1800, 255}, {2040, 255},
                              {2280, 375}, {2520, 375}, {2760, 255}};

} // namespace

frmInfo::frmInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info Vardel"));
    setModal(true);
    // Both sizes are in twips and are converted to pixels, so the layout scales with the screen.
    setFixedSize(twipsZuPixel(6285), twipsZuPixel(3570));
    QFont schrift(QStringLiteral("Arial"));
    schrift.setPointSizeF(9);
    setFont(schrift);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(3840, 120, 615, 615));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (int i = 0; i < 6; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(kWarnung[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(twipsRect(120, kZeilen[i].oben, 6105, kZeilen[i].hoehe));
        Label1[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(2640, 3120, 1095, 375));
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frmInfo::Command1_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &frmInfo::Timer1_Timer);
    // The first picture appears only after the first tick, 200 ms after construction. Until then
    // Image1 is empty and angezeigtesBild is 0.
    Timer1->start();
}

void frmInfo::BilderDemo() {
    ++g_bildZaehler;
    // Wrap-around example: a counter of 9 becomes 10, falls back to 1, and m_bild becomes 3. The
    // icons therefore run from 3 to 11.
    if (g_bildZaehler > 9)
        g_bildZaehler = 1;
    m_bild = g_bildZaehler + 2;
    const int seite = twipsZuPixel(480); // 32 × 32 at 96 dpi
    Image1->setPixmap(
        QIcon(QStringLiteral(":/icons/%1.svg").arg(m_bild)).pixmap(QSize(seite, seite)));
}

int frmInfo::bildZaehler() {
    return g_bildZaehler;
}

void frmInfo::keyPressEvent(QKeyEvent* e) {
    // No close button: Escape does nothing, only "&OK" (or Enter) closes the window.
    if (e->key() == Qt::Key_Escape) {
        // Accepting the event and returning keeps QDialog's own handler from seeing Escape; that
        // handler would reject and close the dialog.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
