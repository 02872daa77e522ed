/*
 * Shows the program's message boxes, yes/no questions, text input and save-file choice through Qt
 * widgets behind the Dialoge interface. Each box is parented to the active window and does not end
 * the program when closed. dialoge() hands out the object given to setzeDialoge, or a built-in
 * QtDialoge when none is set; passing nullptr returns to the built-in one. Texts are shown with LF
 * line breaks, and an empty title becomes the program title.
 */
#include "dialoge.h"

#include "startzustand.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace {

// The replacement set by setzeDialoge; null means the built-in Qt dialogs are used. Nothing here
// deletes it.
Dialoge* g_dialoge = nullptr;

// A box shown while no window is active (the question before it has just closed) has no parent;
// closing it must not end the program when the only window left is a grid window, which takes
// no part in ending it (the main window is hidden meanwhile).
void bleibtBeimSchliessen(QWidget& box) {
    box.setAttribute(Qt::WA_QuitOnClose, false);
}

// Kein, and any value outside the listed cases, gives a box with no icon.
QMessageBox::Icon icon(Dialoge::Symbol s) {
    switch (s) {
    case Dialoge::Symbol::Information:
        return QMessageBox::Information;
    case Dialoge::Symbol::Frage:
        return QMessageBox::Question;
    case Dialoge::Symbol::Ausruf:
        return QMessageBox::Warning;
    case Dialoge::Symbol::Kritisch:
        return QMessageBox::Critical;
    case Dialoge::Symbol::Kein:
        break;
    }
    return QMessageBox::NoIcon;
}

// Messages keep CR LF line breaks; a label wants plain LF.
QString anzeigeText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString titelOderApp(const QString& titel) {
    return titel.isEmpty() ? kAppTitel : titel;
}

} // namespace

void QtDialoge::meldung(const QString& text) {
    hinweis(text, Symbol::Information, QStringLiteral("Mitteilung!"));
}

void QtDialoge::hinweis(const QString& text, Symbol symbol, const QString& titel) {
    QMessageBox box(icon(symbol), titelOderApp(titel), anzeigeText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    bleibtBeimSchliessen(box);
    box.exec();
}

bool QtDialoge::frage(const QString& text, const QString& titel, Symbol symbol,
                      bool jaIstStandard) {
    QMessageBox box(icon(symbol), titelOderApp(titel), anzeigeText(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    bleibtBeimSchliessen(box);
    box.setDefaultButton(jaIstStandard ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtDialoge::wahl(const QString& text, const QString& titel, Symbol symbol,
                    const QStringList& knoepfe, int standard, int abbruch) {
    QMessageBox box(icon(symbol), titelOderApp(titel), anzeigeText(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    bleibtBeimSchliessen(box);
    // Buttons are kept in the order of knoepfe, so a button's list index is the number returned.
    QList<QAbstractButton*> k;
    for (int i = 0; i < knoepfe.size(); ++i)
        k.append(box.addButton(knoepfe[i],
                               i == abbruch ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    // An index outside the list, such as -1, sets no default or escape button.
    if (standard >= 0 && standard < k.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(k[standard]));
    if (abbruch >= 0 && abbruch < k.size())
        box.setEscapeButton(k[abbruch]);
    box.exec();
    // If no listed button was clicked, indexOf gives -1 and the abbruch index is returned instead.
    const int i = int(k.indexOf(box.clickedButton()));
    return i < 0 ? abbruch : i;
}

std::optional<bool> QtDialoge::frageMitAbbruch(const QString& text, const QString& titel,
                                               Symbol symbol) {
    QMessageBox box(icon(symbol), titelOderApp(titel), anzeigeText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    bleibtBeimSchliessen(box);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape and the window's close button both give Cancel, which falls to the default case and
    // yields no answer.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    default:
        return std::nullopt;
    }
}

std::optional<QString> QtDialoge::eingabe(const QString& prompt, const QString& titel,
                                          const QString& vorgabe) {
    QInputDialog dlg(QApplication::activeWindow());
    bleibtBeimSchliessen(dlg);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(titelOderApp(titel));
    dlg.setLabelText(anzeigeText(prompt));
    dlg.setTextValue(vorgabe);
    // Wide enough for the whole title and a path of at least kSichtbareZeichen characters.
    const QFontMetrics fm(dlg.font());
    // The width of kSichtbareZeichen 'w' letters, a wide letter, so a path of that length fits.
    const int textBreite = fm.horizontalAdvance(QString(kSichtbareZeichen, QLatin1Char('w')));
    if (auto* feld = dlg.findChild<QLineEdit*>())
        feld->setMinimumWidth(textBreite +
                              2 * feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                              fm.horizontalAdvance(QLatin1Char(' ')) * 2);
    QFont titelSchrift = dlg.font();
    titelSchrift.setBold(true);
    const int titelBreite = QFontMetrics(titelSchrift).horizontalAdvance(dlg.windowTitle());
    // Room beside the title for the window's icon and buttons.
    dlg.setMinimumWidth(titelBreite + 160);
    // Cancel yields no value, while OK yields the text even when it is empty.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

void QtDialoge::piep() {
    QApplication::beep();
}

std::optional<QString> QtDialoge::speicherort(const QString& titel, const QString& vorschlag,
                                              const QString& filter) {
    const QString pfad =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), titel, vorschlag, filter);
    // An empty path means the chooser was cancelled, so no path is returned.
    if (pfad.isEmpty())
        return std::nullopt;
    return pfad;
}

QString zitat(const QString& text) {
    constexpr qsizetype kHoechstens = 50;
    if (text.size() <= kHoechstens)
        return text;
    // If the 50th unit is the first half of a surrogate pair, the cut moves one earlier so no half
    // character is left. For example, 60 characters give 50 plus an ellipsis, or 49 plus one when
    // a pair would be split.
    const qsizetype n = text.at(kHoechstens - 1).isHighSurrogate() ? kHoechstens - 1 : kHoechstens;
    return text.left(n) + QChar(0x2026);
}

Dialoge& dialoge() {
    // Created on first call and used whenever no replacement is set.
    static QtDialoge echte;
    return g_dialoge ? *g_dialoge : echte;
}

void setzeDialoge(Dialoge* d) {
    g_dialoge = d;
}
