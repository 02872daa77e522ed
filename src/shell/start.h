#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QElapsedTimer;
class QLocalServer;
class QLocalSocket;
class QWidget;
class frmPause;
class frmStart;

// ---- Program-wide module procedures ----

// Sets the global start-up state: table and error-file names, AppPfad = appPfad, DbPfad from the
// settings entry (or the default place of standardort.h when it is absent or empty). Hides the
// error-file entries of the main window's "D&atenbank" menu when "fehler.log" is not in the data
// directory. False (DbPfad empty, the message in fehler) when the settings entry cannot be read as
// one path.
bool Initialisieren(frmStart* hauptfenster, const QString& appPfad, QString* fehler = nullptr);
// True when the database at global().DbPfad opens, the field Version of the first record of
// T_Version reads exactly "2.0" (as text), and the tables hold the fields the program needs
// (schema::pruefeDatenbank). Every failure gives false, without a message, within a few seconds;
// the file is never created, and nothing is written to it beyond what every connection does on
// opening (see Verbindung).
bool VersionPruefen();
// The same; nurLesen tells whether this user can only read a file that passed.
bool VersionPruefen(bool* nurLesen);
// The same; unerreichbar receives the reason when the database could not be reached at all (a
// server that does not answer), empty otherwise.
bool VersionPruefen(bool* nurLesen, QString* unerreichbar);
// The same; grund receives why a database that was reached cannot be used, when it is known
// (a server database without the German collation), empty otherwise.
bool VersionPruefen(bool* nurLesen, QString* unerreichbar, QString* grund);
// The notice shown once at start-up for a database this user can only read.
QString nurLesenText(const QString& pfad);
// Builds the search indexes an existing file lacks, under the notice window (only when some lack).
void IndexeErgaenzen(const QString& dbPfad);
// A pause of anzahl milliseconds in which the window events are served as they come, without
// using the processor meanwhile. With a clock, the time it has run already counts towards the
// pause (a pause that has passed serves only the events pending now). Nothing for anzahl <= 0.
// With a window (the start-up picture), the pause lasts only until that window is on the screen
// and painted: how long that takes depends on the machine and its window system, and anzahl
// milliseconds is then the longest it waits for it.
void Warten(qint16 anzahl, const QElapsedTimer* seit = nullptr, QWidget* bild = nullptr);
// True when pfad names an existing regular file that is not hidden (taken literally: "*" and "?"
// are not wildcards). Any error gives false.
bool DateiVorhanden(const QString& pfad);

// "Auftragserstellung Ver. [major.minor.rrrr]" (revision with at least four digits).
QString Beschriftung(int major, int minor, int revision);
// The caption of this program version.
QString Beschriftung();

// Loads the German texts of Qt's own buttons and dialogs (Ja/Nein, Abbrechen). Call before the
// first widget exists. False when the translation is not installed.
bool ladeQtUebersetzung();

// ---- Wrong-version dialog ----

// Runs a program and waits until it ends, while the program's windows keep painting; false (and
// a reason in fehler) when it cannot start.
using Programmstarter =
    std::function<bool(const QString& programm, const QStringList& argumente, QString* fehler)>;
// Installs the starter used by the wrong-version dialog; an empty one restores the real start
// through QProcess (no shell).
void setzeProgrammstarter(Programmstarter starter);

enum class FalscheVersion {
    ImportGestartet,      // Yes: "import /i" ran (the start-up waited for it to end)
    ImportFehlgeschlagen, // Yes, but the import program could not be started (message shown)
    PfadGespeichert,      // No: the typed path was stored
    EingabeFehler,        // No: empty or cancelled ("Fehler bei der Eingabe")
    Wiederholen,          // the database could not be reached: try it again
    Beendet               // the database could not be reached: the clerk ends the program
};
// Asks whether to import an old version (runs appPfad + "/import /i" and waits for it) or to
// enter the database path. A database that could not be reached at all (unerreichbar: the
// reason) is named first, and the clerk may also try again or end the program.
FalscheVersion FalscheVersionDialog(const QString& appPfad, const QString& unerreichbar = {});

// ---- Single instance ----

// One running program per user: the first instance holds a lock and listens on a local socket,
// both in a folder only this user can write to (the session's runtime folder), so no other user
// can take the name; a later start asks it to come to the front and ends. A crash leaves nothing
// that keeps the next start out.
class Einzelinstanz : public QObject {
    Q_OBJECT
public:
    // "Tolvarin" (VARDEL_INSTANZNAME overrides it, for tests). A name that is an absolute path is
    // taken as the socket's path; any other lies in privaterOrdner().
    static QString standardName();
    // $XDG_RUNTIME_DIR when it is a folder of this user closed to others (mode 0700, not a link),
    // else such a folder "Korvelin" in the user's cache folder; empty when neither can be had.
    static QString privaterOrdner();

    explicit Einzelinstanz(const QString& name = standardName(), QObject* parent = nullptr);
    ~Einzelinstanz() override;

    // True when another instance of this user runs; it has then been asked to come to the front.
    // False when this is the first instance; it then answers later starts itself.
    bool TestAppAktiv();
    // The socket's path (empty without a private folder).
    const QString& pfad() const { return m_pfad; }

    // What the first instance does when a later start asks for it (default: holeNachVorn()).
    std::function<void()> vorholen;

signals:
    void vorholenAngefordert();

private:
    void neueVerbindung();
    void anfrageLesen(QLocalSocket* s);
    bool frageLaufendeInstanz();

    QString m_pfad; // the socket; the lock file is beside it
    QLocalServer* m_server = nullptr;
    int m_sperre = -1;
};

// Raises and activates the window the clerk works in: an open modal dialog, else the visible main
// window, else any visible window of the program.
void holeNachVorn();

// ---- The start-up sequence of the main window ----

class Programmstart {
public:
    explicit Programmstart(const QString& appPfad,
                           const QString& instanzName = Einzelinstanz::standardName());
    ~Programmstart();
    Programmstart(const Programmstart&) = delete;
    Programmstart& operator=(const Programmstart&) = delete;

    // Runs the start-up. True when the main window is shown and the program runs; false when it
    // must end (another instance runs, or no usable database was found): rueckgabe() is then the
    // exit code. After a new path was entered, or the companion made the database, the start-up
    // checks again and carries on when the database is right.
    bool Form_Load();
    int rueckgabe() const { return m_rueckgabe; }

    frmStart* hauptfenster() const;
    frmPause* startbild() const; // nullptr once unloaded
    Einzelinstanz& instanz() { return m_instanz; }

private:
    QString m_appPfad;
    Einzelinstanz m_instanz;
    QPointer<frmStart> m_haupt;
    QPointer<frmPause> m_pause;
    int m_rueckgabe = 0;
};
