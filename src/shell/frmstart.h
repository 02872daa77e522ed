#pragma once

#include "druckauszug.h"
#include "gitterfenster.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <optional>

class Aenderungswaechter;
class Befehlsziele;
class Eingabe;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
struct DruckDaten;

// The database place as the status bar shows it: a file's path, or the server, its database and
// the user name of a server place (never the rest of its parameters).
QString datenbankAnzeige(const QString& dbPfad);

// The main window: menus, toolbar, status bar and the three entry frames, and the commands that
// the toolbar, the menus and the frame buttons start.
class frmStart : public QMainWindow {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);

    Eingabe* eingabe;

    // Menus. Arrays keep the entries' indices; separators are entries too.
    std::array<QMenu*, 2> mnuDatei{}; // 0 "&Datei", 1 "D&atenbank"
    QMenu* mnudummy4;                 // "&Hilfe"
    QMenu* mnuDruckenDummy;           // "Drucken"
    std::array<QAction*, 5> mnuDrucken{};
    // After "Drucker einrichten": a separator, "Seitenansicht …", "Als PDF speichern …".
    QAction* mnuDruckenTrenner;
    QAction* mnuSeitenansicht;
    QAction* mnuPdf;
    QAction* mnudummy1; // separator before "Programm beenden"
    QAction* mnuEnde;
    QAction* mnuSpeichern; // "Datensatz speichern" (Ctrl+S), after "Drucken"
    std::array<QAction*, 6> mnuDB{};
    QAction* mnuSicherung;    // "Sicherung erstellen …", after "Bearbeiten"
    QAction* mnuRueckspielen; // "Sicherung zurückspielen …", after it
    QAction* mnuAufbewahrung; // "Aufbewahrung …", after that
    // After "Sicherung erstellen …": the two searches and the two preset editors.
    QAction* mnuAuftraggeberSuchen;
    QAction* mnuAuftragSuchen;
    QAction* mnuWannen;
    QAction* mnuUhrzeit;
    std::array<QAction*, 3> mnuHilfe{};
    // "&Planung", between "D&atenbank" and "&Hilfe".
    QMenu* mnuPlanung;
    QAction* mnuMonteure;
    QAction* mnuWochenplan;
    QAction* mnuAnschreiben;
    QAction* mnuKalender;
    QAction* mnuFirma;

    QToolBar* Toolbar1;

    // Builds toolbar, then status bar (once, on the normal start-up path).
    void Start();
    void ToolBarEinrichten();
    void StatusbarEinrichten();
    // Shows or hides the entries 3 to 5 of "D&atenbank" (the error-file entries).
    void setzeFehlerEintraegeSichtbar(bool sichtbar);
    // A line about the day's automatic backup at the left of the status bar: a failure stays
    // until the program ends (and shows the error-file entries, since it was written there), a
    // success goes after half a minute. An empty text shows nothing.
    void zeigeSicherungsstand(const QString& text, bool fehler);

    // The toolbar's entries from left to right: a button's key, or an empty text for a gap.
    QStringList toolbarSchluessel() const;
    // The button with this key, or nullptr.
    QAction* toolbarKnopf(const QString& schluessel) const;
    // The status bar panel with this key ("Applikationspfad": the database in use,
    // "Applikationsname", "Uhrzeit").
    QWidget* panel(const QString& schluessel) const;

    // Size of the window (inside its frame) in the restored state.
    QSize normalGroesse() const;

    // Commands, one for each button or entry that starts it.
    // "Suchen" and "Neu" of the tenant frame ("Neu" and the toolbar's "speichern" store the
    // order), "&Suchen" and "&Neu" of the client frame.
    void AuftragSuchen();
    void DatensatzSpeichern();
    void AuftraggeberSuchen();
    void AuftraggeberNeu();
    // The prints: the blank form, the data only, both on one sheet.
    void DruckeLeerformular();
    void DruckeDatenBlatt();
    void DruckeAlles();
    void DruckerEinrichten();
    void DruckeLeerBlatt(bool flag);
    void mnuSeitenansicht_Click();
    void mnuPdf_Click();
    // The four groups of entry fields emptied: all, client, order data, tenant.
    void LoescheAlle();
    void LoescheKunde();
    void LoescheDaten();
    void LoescheMieter();
    // The preset editors.
    void WannenBearbeiten();
    void UhrzeitBearbeiten();
    // "&Planung"
    void MonteureBearbeiten();
    void Wochenplan();
    void Mieteranschreiben();
    void KalenderExportieren();
    void Firmenangaben();
    // "D&atenbank"
    void Verzeichniseinstellungen();
    void mnuSicherung_Click();
    void mnuRueckspielen_Click();
    void mnuAufbewahrung_Click();
    void FehlerExportieren();
    void FehlerLoeschen();
    // "Über dieses Programm" and "Info"
    void zeigeInfo();
    void mnuEnde_Click();
    // Closes every window and ends the program; stays when the clerk keeps unsaved data.
    void Ende();
    // Before the window closes: unsaved data in the frames ask "Änderungen speichern?" (Ja
    // stores and closes once stored, Nein closes, Abbrechen stays). True when it may close.
    bool darfSchliessen();

    // The targets of the commands (nullptr: the real ones).
    void setzeBefehlsziele(Befehlsziele* ziele);
    // Watches the database in use for other writers' changes (started by Start(), renewed when
    // the database place changed): the open grid window and the two preset lists follow them.
    void beobachte();
    Aenderungswaechter* waechter() const { return m_waechter; }

protected:
    void closeEvent(QCloseEvent* e) override;
    // Enabled again after a command: the focus goes back where it was before the command.
    void changeEvent(QEvent* e) override;

private:
    Befehlsziele& ziele() const;
    // Remembers the control that has the focus and disables the window for a command.
    void sperre();
    // Storing and registering: the main window stays hidden and disabled behind the notice
    // window while arbeit runs, and always comes back visible and enabled.
    template <typename F> void pruefeDaten(F arbeit);
    // Opens a grid window; the main window stays hidden and disabled until it is left.
    void oeffneListe(lookup::Fenster f, const QStringList& filterTexte = {});
    // The grid window was left: the main window is usable again.
    void listeVerlassen();
    void zeigeUhrzeit();

    Befehlsziele* m_ziele = nullptr;
    Aenderungswaechter* m_waechter = nullptr;
    // The preset lists read afresh when their table changed.
    void vorgabenGeaendert(const QStringList& tabellen);
    // A grid window is open: what the frames held when it opened, whether that was unsaved, and
    // which window it is (its take-over may replace the frames' contents).
    struct OffeneListe {
        lookup::Fenster fenster;
        QStringList inhalt;
        bool ungesichert = false;
    };
    std::optional<OffeneListe> m_liste;
    bool m_schliessenErlaubt = false; // Ende() has asked already
    // The control that had the focus before a command, and whether its focus frame showed.
    QPointer<QWidget> m_fokus;
    bool m_fokusSichtbar = false;
    QTimer* m_uhr = nullptr;
    std::array<QWidget*, 3> m_panels{};
    QPointer<QLabel> m_sicherungsstand;
    // The stored order the frames hold: "Auftrag 4711", after storing "Auftrag 4711 gespeichert".
    QPointer<QLabel> m_auftragsstand;
    void zeigeAuftragsstand(const QString& text);
};
