// The commands of the main window: toolbar, menus and the buttons of the entry frames.

#include "befehlsziele.h"
#include "dialoge.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "frmstart.h"
#include "melde.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <utility>

namespace {

// Restores the main window when a checking command ends, however it ends.
class ZurueckZumHauptfenster {
public:
    explicit ZurueckZumHauptfenster(QWidget* haupt) : m_haupt(haupt) {}
    ~ZurueckZumHauptfenster() {
        m_haupt->show();
        Melde::entlade();
        m_haupt->setEnabled(true);
        m_haupt->activateWindow();
    }
    ZurueckZumHauptfenster(const ZurueckZumHauptfenster&) = delete;
    ZurueckZumHauptfenster& operator=(const ZurueckZumHauptfenster&) = delete;

private:
    QWidget* m_haupt;
};

// The texts of feld(0) to feld(bis).
template <std::size_t N> QStringList texte(const std::array<QLineEdit*, N>& feld, int bis) {
    QStringList r;
    for (int i = 0; i <= bis; ++i)
        r << feld[i]->text();
    return r;
}

} // namespace

void frmStart::setzeBefehlsziele(Befehlsziele* z) {
    m_ziele = z;
}

Befehlsziele& frmStart::ziele() const {
    return m_ziele ? *m_ziele : echteBefehlsziele();
}

void frmStart::sperre() {
    // Disabling moves the focus out of the window; it comes back in changeEvent().
    if (isEnabled()) {
        m_fokus = focusWidget();
        m_fokusSichtbar = testAttribute(Qt::WA_KeyboardFocusChange);
    }
    setEnabled(false);
}

void frmStart::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    const bool frei = e->type() == QEvent::EnabledChange && isEnabled();
    if (frei && m_liste) {
        // A take-over from a grid window: an order replaces the frames, which then hold what is
        // stored; a client alone leaves typed data of the order as unsaved as it was.
        const OffeneListe l = *m_liste;
        m_liste.reset();
        if (eingabe->inhalt() != l.inhalt &&
            (l.fenster == lookup::Fenster::Alles || !l.ungesichert))
            eingabe->merkeStand();
    }
    // A message that named a field: the focus goes there.
    if (frei) {
        if (QWidget* w = eingabe->nimmFokusDanach()) {
            if (w->isEnabled()) {
                m_fokus = w;
                m_fokusSichtbar = true;
            }
        }
    }
    if (frei && m_fokus) {
        // A control that the command disabled (a vacant-flat box after a take-over) hands the
        // focus on to the next control of the tab order.
        if (QWidget* ziel = eingabe->fokusZiel(m_fokus))
            ziel->setFocus(Qt::OtherFocusReason);
        else if (m_fokus->isEnabled())
            m_fokus->setFocus(Qt::OtherFocusReason);
        m_fokus = nullptr;
    }
    // A focus reached by keyboard shows its frame again once the window is active, as it did
    // before the command.
    if ((frei || e->type() == QEvent::ActivationChange) && m_fokusSichtbar && isEnabled() &&
        isActiveWindow()) {
        m_fokusSichtbar = false;
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* w = focusWidget())
            w->update();
    }
}

template <typename F> void frmStart::pruefeDaten(F arbeit) {
    sperre();
    Melde::zeige(QStringLiteral("Prüfe Daten !"));
    hide();
    QApplication::processEvents();
    const ZurueckZumHauptfenster zurueck(this);
    arbeit();
}

void frmStart::oeffneListe(lookup::Fenster f, const QStringList& filterTexte) {
    m_liste = OffeneListe{f, eingabe->inhalt(), eingabe->ungesichert()};
    sperre();
    Melde::zeige(QStringLiteral("Daten werden sortiert")); // lets the notice paint
    QWidget* fenster = ziele().lade(f, this, eingabe, filterTexte);
    if (!fenster || fenster == this) {
        // No window to work in: the main window comes back at once.
        Melde::entlade();
        show();
        setEnabled(true);
        activateWindow();
        return;
    }
    hide();
    fenster->show();
}

void frmStart::Toolbar1_ButtonClick(const QString& schluessel) {
    using Befehl = void (*)(frmStart&);
    // Compared in this order, letter case counting; the first equal key decides.
    static const std::pair<const char*, Befehl> kBefehle[] = {
        {"druckEin", [](frmStart& f) { f.DruckerEinrichten(); }},
        {"beenden", [](frmStart& f) { f.Ende(); }},
        {"leerblatt", [](frmStart& f) { f.DruckeLeerBlatt(true); }},
        {"datenblatt", [](frmStart& f) { f.DruckeDatenBlatt(); }},
        {"komplettblatt",
         [](frmStart& f) {
             f.DruckeLeerBlatt(false);
             f.DruckeDatenBlatt();
         }},
        {"speichern", [](frmStart& f) { f.cmdMieter_Click(1); }},
        {"delAlle",
         [](frmStart& f) {
             f.eingabe->Loesche(0, 5, 1);
             f.eingabe->Loesche(0, 5, 3);
             f.eingabe->Loesche(0, 4, 2);
         }},
        {"delKunde", [](frmStart& f) { f.eingabe->Loesche(0, 5, 1); }},
        {"delDaten", [](frmStart& f) { f.eingabe->Loesche(0, 5, 3); }},
        {"delMiet", [](frmStart& f) { f.eingabe->Loesche(0, 4, 2); }},
        {"Wannen", [](frmStart& f) { f.oeffneListe(lookup::Fenster::Wannen); }},
        {"Uhrzeit", [](frmStart& f) { f.oeffneListe(lookup::Fenster::Uhrzeit); }},
    };
    for (const auto& [s, befehl] : kBefehle) {
        if (schluessel == QLatin1String(s)) {
            befehl(*this);
            return;
        }
    }
}

void frmStart::mnuDrucken_Click(int index) {
    switch (index) {
    case 0:
        DruckeLeerBlatt(true);
        break;
    case 1:
        DruckeDatenBlatt();
        break;
    case 2:
        DruckeLeerBlatt(false);
        DruckeDatenBlatt();
        break;
    case 4:
        DruckerEinrichten();
        break;
    default:
        break;
    }
}

void frmStart::mnuEnde_Click() {
    Ende();
}

void frmStart::mnuHilfe_Click(int) {
    ziele().zeigeInfo(this);
}

void frmStart::mnuDB_Click(int index) {
    switch (index) {
    case 0:
        ziele().Verzeichniseinstellungen();
        break;
    case 4:
        ziele().KopiereDatei();
        break;
    case 5:
        if (ziele().LoescheFehler())
            setzeFehlerEintraegeSichtbar(false);
        break;
    default:
        break;
    }
}

void frmStart::cmdAuftraggeber_Click(int index) {
    if (index == 0)
        oeffneListe(lookup::Fenster::Aufgeber, texte(eingabe->Text1, 2));
    else if (index == 1)
        pruefeDaten([this] {
            if (!ziele().DSvorhanden(*eingabe))
                ziele().AuftSpeichern(*eingabe);
        });
}

void frmStart::cmdMieter_Click(int index) {
    if (index == 0)
        oeffneListe(lookup::Fenster::Alles, texte(eingabe->Text2, 2));
    else if (index == 1)
        pruefeDaten([this] { ziele().DSspeichern(*eingabe); });
}

void frmStart::DruckerEinrichten() {
    ziele().DruckerEinrichten(this);
}

void frmStart::DruckeLeerBlatt(bool flag) {
    ziele().DruckeFormular(flag);
}

void frmStart::DruckeDatenBlatt() {
    const QStringList gedruckt = eingabe->inhalt();
    ziele().DruckeDaten(druckDatenAus(*eingabe), true);
    // What is on paper is not lost.
    if (ziele().DruckGelungen() && eingabe->inhalt() == gedruckt)
        eingabe->merkeStand();
}

void frmStart::mnuSeitenansicht_Click() {
    ziele().Seitenansicht(druckDatenAus(*eingabe), this);
}

void frmStart::mnuPdf_Click() {
    ziele().AlsPdfSpeichern(druckDatenAus(*eingabe));
}

void frmStart::mnuSicherung_Click() {
    ziele().SicherungErstellen();
}

void frmStart::Ende() {
    if (!darfSchliessen())
        return;
    m_schliessenErlaubt = true;
    Melde::entlade();
    close();
    m_schliessenErlaubt = false;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool frmStart::darfSchliessen() {
    if (!eingabe->ungesichert())
        return true;
    const int antwort = dialoge().wahl(
        QStringLiteral("Änderungen speichern?"), QString(), Dialoge::Symbol::Frage,
        {QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen")}, 0, 2);
    if (antwort == 1)
        return true;
    if (antwort != 0)
        return false;
    // Stored: it closes. Not stored (incomplete, answered No, a failure): the window stays, with
    // the data and the message that said why.
    cmdMieter_Click(1);
    return !eingabe->ungesichert();
}

void frmStart::closeEvent(QCloseEvent* e) {
    if (!m_schliessenErlaubt && isVisible() && isEnabled() && !darfSchliessen()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
    // Closing the main window ends the program, whatever other window is still loaded.
    if (e->isAccepted())
        QCoreApplication::quit();
}
