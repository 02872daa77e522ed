#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QWidget;
class frmPause;
class frmStart;

// ---- Program-wide module procedures ----

// Sets the global start-up state: table and error-file names, AppPfad = appPfad, DbPfad from the
// settings entry (or the default place of standardort.h when it is absent or empty). Hides the
// error-file entries of the main window's "D&atenbank" menu when "fehler.log" is not in the data
// directory.
void Initialisieren(frmStart* hauptfenster, const QString& appPfad);
// True when the database at global().DbPfad opens and the field Version of the first record of
// T_Version reads exactly "2.0" (as text). Every failure gives false, without a message; the file
// is never created, and nothing is written to it beyond what every connection does on opening
// (see Verbindung).
bool VersionPruefen();
// Processes pending window events anzahl × 1000 times.
void Warten(qint16 anzahl);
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

// Starts a program without waiting for it; false (and a reason in fehler) when it cannot start.
using Programmstarter =
    std::function<bool(const QString& programm, const QStringList& argumente, QString* fehler)>;
// Installs the starter used by the wrong-version dialog; an empty one restores the real start
// through QProcess::startDetached (no shell).
void setzeProgrammstarter(Programmstarter starter);

enum class FalscheVersion {
    ImportGestartet,      // Yes: "import /i" was started
    ImportFehlgeschlagen, // Yes, but the import program could not be started (message shown)
    PfadGespeichert,      // No: the typed path was stored
    EingabeFehler         // No: empty or cancelled ("Fehler bei der Eingabe")
};
// Asks whether to import an old version (starts appPfad + "/import /i") or to enter the database
// path. The program ends after it in every case.
FalscheVersion FalscheVersionDialog(const QString& appPfad);

// ---- Single instance ----

// One running program per user: the first instance listens on a local socket (abstract namespace,
// so no file is left behind after a crash); a later start asks it to come to the front and ends.
class Einzelinstanz : public QObject {
    Q_OBJECT
public:
    // "Tolvarin" followed by the user id (VARDEL_INSTANZNAME overrides it, for tests).
    static QString standardName();

    explicit Einzelinstanz(const QString& name = standardName(), QObject* parent = nullptr);
    ~Einzelinstanz() override;

    // True when another instance of this user runs; it has then been asked to come to the front.
    // False when this is the first instance; it then answers later starts itself.
    bool TestAppAktiv();

    // What the first instance does when a later start asks for it (default: holeNachVorn()).
    std::function<void()> vorholen;

signals:
    void vorholenAngefordert();

private:
    void neueVerbindung();
    void anfrageLesen(QLocalSocket* s);
    bool frageLaufendeInstanz();

    QString m_name;
    QLocalServer* m_server = nullptr;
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
    // must end (another instance runs, or the database version is wrong): rueckgabe() is then the
    // exit code.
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
