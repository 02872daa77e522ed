// The commands of the main window: toolbar, menus and the buttons of the entry frames.

#include "befehlsziele.h"
#include "dialoge.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "frmstart.h"
#include "gitterbasis.h"
#include "melde.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "vorgaben.h"
#include "waechter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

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
    QWidget* fenster = ziele().lade(f, eingabe, filterTexte);
    if (!fenster || fenster == this) {
        // No window to work in: the main window comes back at once.
        listeVerlassen();
        return;
    }
    if (auto* g = qobject_cast<lookup::GitterFenster*>(fenster)) {
        connect(g, &lookup::GitterFenster::verlassen, this, &frmStart::listeVerlassen);
        beobachte();
        connect(m_waechter, &Aenderungswaechter::geaendert, g,
                [g](const QStringList& tabellen) { g->auffrischen(tabellen); });
        connect(m_waechter, &Aenderungswaechter::lesbarkeit, g,
                &lookup::GitterFenster::setzeLesbar);
        if (!m_waechter->lesbar())
            g->setzeLesbar(false, m_waechter->grund());
    }
    // The letters of orders chosen in the order search.
    if (auto* a = qobject_cast<lookup::frmAlles*>(fenster))
        connect(a, &lookup::frmAlles::anschreibenGewuenscht, a,
                [this, a](const QList<qint64>& nummern) { ziele().Anschreiben(nummern, a); });
    fenster->setWindowIcon(windowIcon());
    hide();
    fenster->show();
}

void frmStart::beobachte() {
    const QString ort = global().DbPfad;
    if (m_waechter && m_waechter->property("ort").toString() == ort)
        return;
    delete m_waechter;
    m_waechter = new Aenderungswaechter(ort, -1, this);
    m_waechter->setProperty("ort", ort);
    connect(m_waechter, &Aenderungswaechter::geaendert, this, &frmStart::vorgabenGeaendert);
}

void frmStart::vorgabenGeaendert(const QStringList& tabellen) {
    // An open list is left alone while the clerk picks from it, and read once it is closed.
    if (eingabe->CmbWanVor->view()->isVisible() || eingabe->CmbAusAb->view()->isVisible()) {
        QTimer::singleShot(500, this, [this, tabellen] { vorgabenGeaendert(tabellen); });
        return;
    }
    const Startzustand& g = global();
    const auto betrifft = [&](const QString& t) {
        return tabellen.isEmpty() || tabellen.contains(t, Qt::CaseInsensitive);
    };
    if (betrifft(g.TabWannen))
        ListeAuffrischen(eingabe->CmbWanVor, g.TabWannen, QStringLiteral("Wannenvorschlag"));
    if (betrifft(g.TabUhrzeit))
        ListeAuffrischen(eingabe->CmbAusAb, g.TabUhrzeit, QStringLiteral("Uhrzeit"));
}

void frmStart::listeVerlassen() {
    Melde::entlade();
    setEnabled(true);
    show();
    activateWindow();
}

void frmStart::AuftragSuchen() {
    oeffneListe(lookup::Fenster::Alles, texte(eingabe->Text2, 2));
}

void frmStart::DatensatzSpeichern() {
    pruefeDaten([this] { ziele().DSspeichern(*eingabe); });
}

void frmStart::AuftraggeberSuchen() {
    oeffneListe(lookup::Fenster::Aufgeber, texte(eingabe->Text1, 2));
}

void frmStart::AuftraggeberNeu() {
    pruefeDaten([this] {
        if (!ziele().DSvorhanden(*eingabe))
            ziele().AuftSpeichern(*eingabe);
    });
}

void frmStart::DruckeLeerformular() {
    DruckeLeerBlatt(true);
}

void frmStart::DruckeAlles() {
    // The blank form and the data on one sheet.
    DruckeLeerBlatt(false);
    DruckeDatenBlatt();
}

// The delete commands empty entry fields only; "Alle" empties the client fields first, then the
// order data, then the tenant fields.
void frmStart::LoescheAlle() {
    LoescheKunde();
    LoescheDaten();
    LoescheMieter();
}

void frmStart::LoescheKunde() {
    eingabe->Loesche(0, 5, 1);
}

void frmStart::LoescheDaten() {
    eingabe->Loesche(0, 5, 3);
}

void frmStart::LoescheMieter() {
    eingabe->Loesche(0, 4, 2);
}

void frmStart::WannenBearbeiten() {
    oeffneListe(lookup::Fenster::Wannen);
}

void frmStart::UhrzeitBearbeiten() {
    oeffneListe(lookup::Fenster::Uhrzeit);
}

void frmStart::MonteureBearbeiten() {
    oeffneListe(lookup::Fenster::Monteure);
}

void frmStart::Wochenplan() {
    ziele().Wochenplan(this);
}

void frmStart::Mieteranschreiben() {
    ziele().Mieteranschreiben(this);
}

void frmStart::KalenderExportieren() {
    ziele().KalenderExportieren(this);
}

void frmStart::Firmenangaben() {
    ziele().Firmenangaben(this);
}

void frmStart::Verzeichniseinstellungen() {
    ziele().Verzeichniseinstellungen();
}

void frmStart::FehlerExportieren() {
    ziele().KopiereDatei();
}

void frmStart::FehlerLoeschen() {
    if (ziele().LoescheFehler())
        setzeFehlerEintraegeSichtbar(false);
}

void frmStart::zeigeInfo() {
    ziele().zeigeInfo(this);
}

void frmStart::mnuEnde_Click() {
    Ende();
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

void frmStart::mnuRueckspielen_Click() {
    ziele().SicherungZurueckspielen();
}

void frmStart::mnuAufbewahrung_Click() {
    ziele().Aufbewahrung(this);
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
    DatensatzSpeichern();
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
