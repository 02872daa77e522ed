// Start-up, version check, wrong-version dialog, single instance, and the small windows
// (start-up picture, info window, notice window).
#include "anlage.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "frminfo.h"
#include "frmpause.h"
#include "frmstart.h"
#include "melde.h"
#include "start.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "twips.h"
#include "verbindung.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocalServer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marker value that setzeEintrag and eintrag use for "no settings entry at all". It lets data rows
// put a missing entry in a QString column and keep it apart from an empty entry ("").
const QString kFehlt = QStringLiteral("<fehlt>");

// Folder of the built programs (vardel, import, wann_001.dll), read from VARDEL_BIN_DIR.
// initTestCase stops the run when it is empty, so later tests can append program names to it
// without checking.
QString binDir() {
    return qEnvironmentVariable("VARDEL_BIN_DIR");
}

// The settings store as the program keeps it, built here on its own: application "Korvelin",
// section "Datenbank", key "Verzeichnis".
const QString kSchluessel = QStringLiteral("Datenbank/Verzeichnis");
// Opens the INI store at user scope directly, without the program's einstellung:: helpers. Tests
// can then remove and inspect the entry on their own. Each call returns a new object, so a writer
// must sync before another reader looks.
QSettings ablage() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelin"),
                     QStringLiteral("Korvelin"));
}

// Sets the settings entry; kFehlt removes it.
void setzeEintrag(const QString& wert) {
    // Any real value, the empty string included, goes through the program's own writer, so it is
    // stored exactly as the program would store it. Only the marker takes the removal path below.
    if (wert != kFehlt) {
        einstellung::setzeDatenbankPfad(wert);
        return;
    }
    // The key is removed from a separate store object, and sync flushes it to the file. A
    // following Initialisieren or leseDatenbankPfad then finds no entry.
    QSettings s = ablage();
    s.remove(kSchluessel);
    s.sync();
}

// The settings entry; kFehlt when there is none.
QString eintrag() {
    // contains separates a missing key from an empty value. That is why comparisons such as
    // falscheVersion's "nachher" column can tell kFehlt and "" apart.
    const QSettings s = ablage();
    return s.contains(kSchluessel) ? s.value(kSchluessel).toString() : kFehlt;
}

// A unique name for the single-instance socket of this test run.
QString instanzName(const char* zweck) {
    // Combines the process id with the purpose. For example, pid 4711 and "ablauf" give
    // "tst_start_4711_ablauf". Tests in one run, and runs side by side, each get their own socket
    // name.
    return QStringLiteral("tst_start_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(zweck));
}

// Starts the program on the display, waits for the window titled $ZIEL, starts it a second time
// and reports, one "key=value" a line, what it saw.
const char* const kLaufSkript = R"SKRIPT(set -u
erster=""
trap '[ -n "$erster" ] && kill "$erster" 2>/dev/null' EXIT
"$BIN/vardel" > "$AUSGABE/erster.log" 2>&1 &
erster=$!
ziel=""
for i in $(seq 1 600); do
    for w in $(xdotool search --onlyvisible --pid "$erster" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w")" = "$ZIEL" ] && ziel=$w
    done
    [ -n "$ziel" ] && break
    kill -0 "$erster" 2>/dev/null || break
    sleep 0.1
done
echo "ziel=$ziel"
[ -z "$ziel" ] && exit 0
sleep 0.5
echo "sichtbar=$(xdotool search --onlyvisible --pid "$erster" | wc -l)"
[ -n "${BILD:-}" ] && import -window root "$BILD"
#Focus away from the program, then start it again : the second start ends at once and the
#running one comes to the front.
wurzel=$(xwininfo -root | awk '/Window id:/ {print $4}')
xdotool windowfocus "$wurzel" 2>/dev/null
echo "fokus_vorher=$(xdotool getwindowfocus)"
timeout 60 "$BIN/vardel" > "$AUSGABE/zweiter.log" 2>&1
echo "zweiter=$?"
fokus=""
for i in $(seq 1 100);
do
    fokus=$(xdotool getwindowfocus)
    [ "$fokus" = "$ziel" ] && break
    sleep 0.1
done
echo "fokus=$fokus"
echo "noch_da=$(kill -0 "$erster" 2>/dev/null && echo ja || echo nein)"
)SKRIPT";

} // namespace

// QTest runs the private slots in the order declared here. Each slot with a "_data" partner runs
// once per row, and init runs before every test function and every data row. The order matters for
// bilderDemo, which expects to be the first test to open frmInfo.
class TstStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void deutscheKnoepfe();
    void dateiVorhanden_data();
    void dateiVorhanden();
    void datenbankPfad_data();
    void datenbankPfad();
    void programmPfadeLesbar_data();
    void programmPfadeLesbar();
    void handgeschriebenerPfad_data();
    void handgeschriebenerPfad();
    void startMitUnlesbaremPfad();
    void standardOrt_data();
    void standardOrt();
    void fehlerEintraege_data();
    void fehlerEintraege();
    void versionPruefen_data();
    void versionPruefen();
    void falscheVersion_data();
    void falscheVersion();
    void echterImportStart();
    void beschriftung_data();
    void beschriftung();
    void warten();

    void bilderDemo();
    void infoFenster();
    void startbild_data();
    void startbild();
    void startbildImProgrammordner();
    void meldeFenster();

    void startAblauf();
    void startMitFalscherVersion();
    void startGehtNachNeuemPfadWeiter();
    void startGehtNachImportWeiter();
    void zweiteInstanz();
    void instanzNameGehoertDemBenutzer_data();
    void instanzNameGehoertDemBenutzer();
    void instanzNachAbsturz();
    void endeZuEnde_data();
    void endeZuEnde();
};

// Checks, once for the whole run, that the environment main() prepared is in place before any test
// touches settings or starts a program.
void TstStart::initTestCase() {
    // main() pointed HOME and XDG_CONFIG_HOME at a temporary folder before anything read them.
    QVERIFY(QDir::homePath().startsWith(QDir::tempPath()));
    // Tests that start vardel or import build their paths from this folder, so an unset variable
    // stops the run here and not in every later test.
    QVERIFY(!binDir().isEmpty());
    // The German Qt translation is loaded once for the whole run. deutscheKnoepfe checks the
    // button labels it provides.
    QVERIFY(ladeQtUebersetzung());
}

// Resets the shared state before every test and every data row: it removes the database entry,
// puts the global Startzustand back to its defaults and installs an empty launcher over any one a
// previous row set. Without this, one row's path or launcher would reach the next.
void TstStart::init() {
    setzeEintrag(kFehlt);
    global() = Startzustand{};
    setzeProgrammstarter({});
}

// The standard buttons take their labels from the translation loaded in initTestCase. The "&"
// marks the keyboard mnemonic.
void TstStart::deutscheKnoepfe() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
}

// The rows show the rules DateiVorhanden keeps: it follows links to files, but answers false for
// folders, hidden files, dangling links, missing parent folders and the empty path. "*" and "?"
// count as plain characters, not patterns.
void TstStart::dateiVorhanden_data() {
    QTest::addColumn<QString>("name"); // inside a folder holding "fehler.log", ".versteckt",
                                       // "ordner/" and a link to fehler.log
    QTest::addColumn<bool>("erwartet");
    QTest::newRow("Datei") << "fehler.log" << true;
    QTest::newRow("fehlt") << "fehler.dat" << false;
    QTest::newRow("Verzeichnis") << "ordner" << false;
    QTest::newRow("versteckt") << ".versteckt" << false;
    QTest::newRow("Stern ist kein Platzhalter") << "fehler.*" << false;
    QTest::newRow("Fragezeichen ist kein Platzhalter") << "fehler.lo?" << false;
    QTest::newRow("Verweis auf Datei") << "verweis" << true;
    QTest::newRow("Verweis ins Leere") << "tot" << false;
    QTest::newRow("leerer Pfad") << "<leer>" << false;
    QTest::newRow("Ordner fehlt") << "nichtda/fehler.log" << false;
}

// Each row builds a new folder holding a file, a hidden file, a subfolder, a link to the file and
// a link to the missing "weg".
void TstStart::dateiVorhanden() {
    QFETCH(QString, name);
    QFETCH(bool, erwartet);
    QTemporaryDir dir;
    QVERIFY(schreibeDatei(dir.filePath(QStringLiteral("fehler.log")), "x"));
    QVERIFY(schreibeDatei(dir.filePath(QStringLiteral(".versteckt")), "x"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fehler.log")),
                        dir.filePath(QStringLiteral("verweis"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("weg")), dir.filePath(QStringLiteral("tot"))));
    // "<leer>" maps to a null QString. dir.filePath("") would name the folder itself, not an empty
    // path.
    const QString pfad = name == QLatin1String("<leer>") ? QString() : dir.filePath(name);
    QCOMPARE(DateiVorhanden(pfad), erwartet);
}

// Without an entry, or with an empty one, the database lies at <app>/db/vardel.dat. Any other
// entry is used verbatim: no trimming and no check whether it names a folder.
void TstStart::datenbankPfad_data() {
    QTest::addColumn<QString>("wert");
    QTest::addColumn<QString>("erwartet"); // "<app>" stands for the program folder
    QTest::newRow("kein Eintrag") << kFehlt << "<app>/db/vardel.dat";
    QTest::newRow("leerer Eintrag") << ""
                                    << "<app>/db/vardel.dat";
    QTest::newRow("Eintrag") << "/srv/daten/auftraege.dat"
                             << "/srv/daten/auftraege.dat";
    QTest::newRow("unverändert, Leerzeichen bleiben") << " /srv/mit leer/x.dat "
                                                      << " /srv/mit leer/x.dat ";
    QTest::newRow("Verzeichnis wird nicht geprüft") << "/srv/daten/"
                                                    << "/srv/daten/";
}

// Initialisieren gets no form, only the program folder, and fills the global state. The checks
// also pin the fixed table and error-file names it sets.
void TstStart::datenbankPfad() {
    QFETCH(QString, wert);
    QFETCH(QString, erwartet);
    setzeEintrag(wert);
    const QString app = QStringLiteral("/opt/programm");
    Initialisieren(nullptr, app);
    // For example, "<app>/db/vardel.dat" becomes "/opt/programm/db/vardel.dat".
    erwartet.replace(QStringLiteral("<app>"), app);
    QCOMPARE(global().DbPfad, erwartet);
    QCOMPARE(global().AppPfad, app);
    QCOMPARE(global().TabAuftraggeber, QStringLiteral("T_Auftraggeber"));
    QCOMPARE(global().TabGesamt, QStringLiteral("T_Gesamt"));
    QCOMPARE(global().TabWannen, QStringLiteral("T_Wannen"));
    QCOMPARE(global().TabUhrzeit, QStringLiteral("T_Uhrzeit"));
    QCOMPARE(global().FehlerLog, QStringLiteral("fehler.log"));
    QCOMPARE(global().FehlerDat, QStringLiteral("fehler.dat"));
}

// Every path the program stores reads back exactly, characters the settings file quotes or
// escapes included.
void TstStart::programmPfadeLesbar_data() {
    // Each path contains a character the INI format treats specially (comma, semicolon, backslash,
    // quote, leading "@", "=" or "#"), a non-ASCII letter, or surrounding blanks. The path itself
    // serves as the row name.
    QTest::addColumn<QString>("pfad");
    for (const char* p : {"/srv/daten, alt/vardel.dat", "/srv/a;b.dat", "/srv/a\\b.dat",
                          "/srv/a\"b.dat", " /srv/vorn und hinten ", "@/srv/x.dat",
                          "/srv/Büro ß/vardel.dat", "/srv/a=b#c.dat", "\"/srv/x\""})
        QTest::newRow(p) << QString::fromUtf8(p);
}

// A round trip through the program's writer and reader must give the same text and no error. The
// effective path must then be that entry, not the default under /opt/programm.
void TstStart::programmPfadeLesbar() {
    QFETCH(QString, pfad);
    einstellung::setzeDatenbankPfad(pfad);
    const einstellung::Pfadeintrag e = einstellung::leseDatenbankPfad();
    QCOMPARE(e.fehler, QString());
    QCOMPARE(e.pfad, pfad);
    QCOMPARE(einstellung::wirksamerDatenbankPfad(QStringLiteral("/opt/programm")), pfad);
}

// A value written by hand into the settings file is one path exactly as it stands; one that
// cannot be read as one path is refused with a message that names the file.
void TstStart::handgeschriebenerPfad_data() {
    // The lines go into the settings file as raw bytes, not through QSettings. They test how the
    // reader handles a file edited by hand.
    QTest::addColumn<QByteArray>("zeilen"); // the section's lines
    QTest::addColumn<QString>("pfad");      // empty: refused
    // Rows with an expected path show an unquoted value taken literally (commas, inner quotes and
    // backslashes kept), blanks around "=" dropped, and one fully quoted value unquoted. A quoted
    // list, a typed "@ByteArray" value or a repeated key is refused (empty expected path).
    QTest::newRow("Komma") << QByteArray("Verzeichnis=/srv/daten/Kunden, alt/vardel.dat")
                           << "/srv/daten/Kunden, alt/vardel.dat";
    QTest::newRow("Semikolon") << QByteArray("Verzeichnis=/srv/a;b/vardel.dat")
                               << "/srv/a;b/vardel.dat";
    QTest::newRow("Anführungszeichen innen")
        << QByteArray("Verzeichnis=/srv/\"neu\"/vardel.dat") << "/srv/\"neu\"/vardel.dat";
    QTest::newRow("Rückstriche") << QByteArray("Verzeichnis=/srv/a\\b\\c.dat")
                                 << "/srv/a\\b\\c.dat";
    QTest::newRow("Blanks um das Gleichheitszeichen")
        << QByteArray("Verzeichnis = /srv/x.dat") << "/srv/x.dat";
    QTest::newRow("in Anführungszeichen mit Komma")
        << QByteArray("Verzeichnis=\"/srv/mit, Komma.dat\"") << "/srv/mit, Komma.dat";
    QTest::newRow("Liste in Anführungszeichen")
        << QByteArray("Verzeichnis=\"/srv/a.dat\", \"/srv/b.dat\"") << "";
    QTest::newRow("typisierter Wert") << QByteArray("Verzeichnis=@ByteArray(/srv/x.dat)") << "";
    QTest::newRow("zweimal") << QByteArray("Verzeichnis=/srv/a.dat\nVerzeichnis=/srv/b.dat") << "";
}

// Writes the raw section into the program's own settings file, then checks both the reader and the
// effective path against the row.
void TstStart::handgeschriebenerPfad() {
    QFETCH(QByteArray, zeilen);
    QFETCH(QString, pfad);
    const QString datei = einstellung::einstellungsDatei();
    // Under the fresh temporary home the settings folder may not exist yet, so it is created
    // before writing.
    QVERIFY(QDir().mkpath(QFileInfo(datei).path()));
    QVERIFY(schreibeDatei(datei, "[Datenbank]\n" + zeilen + "\n"));
    const einstellung::Pfadeintrag e = einstellung::leseDatenbankPfad();
    QCOMPARE(e.pfad, pfad);
    QString fehler;
    // The optional error argument must receive the same message the reader reports, so callers of
    // either function see one text.
    const QString wirksam = einstellung::wirksamerDatenbankPfad(QStringLiteral("/opt/p"), &fehler);
    if (!pfad.isEmpty()) {
        QCOMPARE(e.fehler, QString());
        QCOMPARE(wirksam, pfad);
        return;
    }
    // Never the demo file of the program folder in its place.
    QCOMPARE(wirksam, QString());
    // The message must contain the settings file path, so the user learns which file to correct.
    QVERIFY2(e.fehler.contains(datei), qPrintable(e.fehler));
    QCOMPARE(fehler, e.fehler);
}

// Start-up with such an entry: the message, and the program ends without opening any database,
// even with a database in its own folder.
void TstStart::startMitUnlesbaremPfad() {
    // Combines a refused entry with a usable database in the program folder. The start must stop
    // and must not fall back to that database.
    TestDatenbank db(true); // <app>/db/vardel.dat
    const QString datei = einstellung::einstellungsDatei();
    QVERIFY(QDir().mkpath(QFileInfo(datei).path()));
    QVERIFY(schreibeDatei(datei, "[Datenbank]\nVerzeichnis=\"/srv/a.dat\", \"/srv/b.dat\"\n"));
    // SkriptDialoge records each dialog in aufrufe, in order, and answers from its scripted lists.
    // Here it must see exactly one message.
    SkriptDialoge d;
    Programmstart s(db.verzeichnis(), instanzName("unlesbar"));
    QVERIFY(!s.Form_Load());
    // Exit code 1 tells this refusal apart from the wrong-version end, which
    // startMitFalscherVersion expects to return 0.
    QCOMPARE(s.rueckgabe(), 1);
    QCOMPARE(d.aufrufe.size(), 1);
    QVERIFY2(d.aufrufe[0].text.contains(datei), qPrintable(d.aufrufe[0].text));
    QCOMPARE(global().DbPfad, QString());
    QVERIFY(!s.hauptfenster()->isVisible());
}

// The rows show how the default place is chosen. A folder ending in lib/vardel counts as
// installed, and so does a folder without write permission: both use the user's data folder, or
// ~/.local/share when XDG_DATA_HOME is unset. Names such as vardel2, or a lone trailing "vardel",
// keep the program folder. A non-empty entry always wins.
void TstStart::standardOrt_data() {
    // Folders below a temporary root; "<app>" is the program folder, "<daten>" the user's data
    // folder ($XDG_DATA_HOME), "<home>" the home folder.
    QTest::addColumn<QString>("ordner");
    QTest::addColumn<bool>("schreibbar");
    QTest::addColumn<QString>("wert");    // settings entry
    QTest::addColumn<bool>("xdgGesetzt"); // XDG_DATA_HOME set
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("Build-Ordner") << "build/bin" << true << kFehlt << true << "<app>/db/vardel.dat";
    QTest::newRow("installiert") << "usr/lib/vardel" << true << kFehlt << true
                                 << "<daten>/vardel/vardel.dat";
    QTest::newRow("installiert, anderes Präfix")
        << "opt/firma/lib/vardel" << true << kFehlt << true << "<daten>/vardel/vardel.dat";
    QTest::newRow("installiert, leerer Eintrag")
        << "usr/lib/vardel" << true << "" << true << "<daten>/vardel/vardel.dat";
    QTest::newRow("installiert, ohne XDG_DATA_HOME")
        << "usr/lib/vardel" << true << kFehlt << false << "<home>/.local/share/vardel/vardel.dat";
    QTest::newRow("installiert, Eintrag gilt")
        << "usr/lib/vardel" << true << "/srv/daten/auftraege.dat" << true
        << "/srv/daten/auftraege.dat";
    QTest::newRow("ähnlicher Name")
        << "usr/lib/vardel2" << true << kFehlt << true << "<app>/db/vardel.dat";
    QTest::newRow("nur der letzte Teil passt")
        << "home/anna/vardel" << true << kFehlt << true << "<app>/db/vardel.dat";
    QTest::newRow("schreibgeschützt")
        << "netz/bin" << false << kFehlt << true << "<daten>/vardel/vardel.dat";
}

void TstStart::standardOrt() {
    QFETCH(QString, ordner);
    QFETCH(bool, schreibbar);
    QFETCH(QString, wert);
    QFETCH(bool, xdgGesetzt);
    QFETCH(QString, erwartet);
    QTemporaryDir wurzel;
    const QString app = wurzel.filePath(ordner);
    QVERIFY(QDir().mkpath(app));
    // Owner read and execute without write: the read-only case of the "schreibgeschützt" row.
    const QFile::Permissions rx = QFile::ReadOwner | QFile::ExeOwner;
    if (!schreibbar) {
        QVERIFY(QFile::setPermissions(app, rx));
        // If the folder is still writable after losing its write bit, the process runs as root.
        // The write bit goes back first so QTemporaryDir can delete the tree, and then the row is
        // skipped.
        if (QFileInfo(app).isWritable()) {
            QFile::setPermissions(app, rx | QFile::WriteOwner);
            QSKIP("runs as root: every folder is writable");
        }
    }
    // isNull later tells "was unset" from "was set, possibly empty", so the variable is restored
    // exactly as found.
    const QByteArray xdgVorher = qgetenv("XDG_DATA_HOME");
    const QString daten = wurzel.filePath(QStringLiteral("daten"));
    if (xdgGesetzt)
        qputenv("XDG_DATA_HOME", daten.toUtf8());
    else
        qunsetenv("XDG_DATA_HOME");
    setzeEintrag(wert);

    // Both paths are read while the permissions and XDG_DATA_HOME are still as the row sets them.
    // Everything is restored before any comparison can return early.
    Initialisieren(nullptr, app);
    const QString programm = global().DbPfad;
    const QString begleiter = anlage::zielPfad(app); // the companion "import /i" creates it there

    // Write permission and the environment come back before the first QCOMPARE. A failing row
    // therefore still leaves a removable folder and an unchanged environment for later tests.
    QFile::setPermissions(app, rx | QFile::WriteOwner);
    if (xdgVorher.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgVorher);

    // For example, with the root at /tmp/w, "<daten>/vardel/vardel.dat" becomes
    // /tmp/w/daten/vardel/vardel.dat.
    erwartet.replace(QStringLiteral("<app>"), app)
        .replace(QStringLiteral("<daten>"), daten)
        .replace(QStringLiteral("<home>"), QDir::homePath());
    QCOMPARE(programm, erwartet);
    // The program and the import companion must agree on the place. Otherwise the database created
    // by "import /i" would not be the one the program opens.
    QCOMPARE(begleiter, erwartet);
    QCOMPARE(global().AppPfad, app); // the error files stay in the program folder
}

// Menu entries 3 to 5 appear only when db/fehler.log exists as a file. fehler.dat alone does not
// show them, and neither does a folder named fehler.log. Entry 0 is always visible.
void TstStart::fehlerEintraege_data() {
    QTest::addColumn<QStringList>("dateien"); // in AppPfad/db/; a name ending in "/" is a folder
    QTest::addColumn<bool>("sichtbar");
    QTest::newRow("keine") << QStringList{} << false;
    QTest::newRow("nur fehler.dat") << QStringList{QStringLiteral("fehler.dat")} << false;
    QTest::newRow("fehler.log") << QStringList{QStringLiteral("fehler.log")} << true;
    QTest::newRow("beide") << QStringList{QStringLiteral("fehler.log"),
                                          QStringLiteral("fehler.dat")}
                           << true;
    QTest::newRow("fehler.log ist ein Ordner")
        << QStringList{QStringLiteral("fehler.log/")} << false;
}

// Files and folders are made under <temp>/db/ before Initialisieren. Initialisieren receives the
// form and sets its menu entries from what it finds there.
void TstStart::fehlerEintraege() {
    QFETCH(QStringList, dateien);
    QFETCH(bool, sichtbar);
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("db"));
    for (const QString& d : dateien) {
        const QString pfad = app.path() + QStringLiteral("/db/") + d;
        if (d.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(pfad));
        else
            QVERIFY(schreibeDatei(pfad, "Fehler"));
    }
    frmStart f;
    Initialisieren(&f, app.path());
    for (int i = 3; i <= 5; ++i)
        QCOMPARE(f.mnuDB[i]->isVisible(), sichtbar);
    QVERIFY(f.mnuDB[0]->isVisible());
}

// VersionPruefen accepts only the exact text "2.0" in the first T_Version record. Padding, "2.00",
// "2", "2,0", empty or NULL fail. Any path that is not a readable database with that table and
// field gives false. No row may show a dialog.
void TstStart::versionPruefen_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QVariant>("wert"); // fall "wert": the Version of the only record
    QTest::addColumn<bool>("erwartet");
    const QVariant kein;
    QTest::newRow("2.0") << "wert" << QVariant(QStringLiteral("2.0")) << true;
    QTest::newRow("2.00") << "wert" << QVariant(QStringLiteral("2.00")) << false;
    QTest::newRow("2") << "wert" << QVariant(QStringLiteral("2")) << false;
    QTest::newRow("2.0 mit Leerzeichen") << "wert" << QVariant(QStringLiteral("2.0 ")) << false;
    QTest::newRow("Leerzeichen und 2.0") << "wert" << QVariant(QStringLiteral(" 2.0")) << false;
    QTest::newRow("2,0") << "wert" << QVariant(QStringLiteral("2,0")) << false;
    QTest::newRow("leerer Text") << "wert" << QVariant(QString()) << false;
    QTest::newRow("null") << "wert" << kein << false;
    QTest::newRow("erster Datensatz alt") << "alt, dann 2.0" << kein << false;
    QTest::newRow("erster Datensatz 2.0") << "2.0, dann alt" << kein << true;
    QTest::newRow("Sonderzeichen im Pfad") << "sonderzeichen" << kein << true;
    QTest::newRow("Datei fehlt") << "fehlt" << kein << false;
    QTest::newRow("Ordner fehlt") << "ordner fehlt" << kein << false;
    QTest::newRow("Verzeichnis") << "verzeichnis" << kein << false;
    QTest::newRow("keine Datenbank") << "text" << kein << false;
    QTest::newRow("leere Datei") << "leer" << kein << false;
    QTest::newRow("ohne T_Version") << "ohne tabelle" << kein << false;
    QTest::newRow("T_Version leer") << "leere tabelle" << kein << false;
    QTest::newRow("ohne Feld Version") << "ohne feld" << kein << false;
}

// Each row changes a fresh TestDatenbank or points the global DbPfad elsewhere. It then checks the
// result, and that the check left the file and its folder as they were.
void TstStart::versionPruefen() {
    QFETCH(QString, fall);
    QFETCH(QVariant, wert);
    QFETCH(bool, erwartet);
    SkriptDialoge dialoge; // no message may appear
    TestDatenbank db;
    QString pfad = db.pfad();
    // Replaces every T_Version record with the given texts, inserted in list order, so the
    // first-record rows control which value comes first. The connection is local to the lambda.
    auto setze = [&](const QStringList& werte) {
        Verbindung v(db.pfad());
        QVERIFY(v.ok());
        QSqlQuery q(v.db());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"T_Version\"")));
        for (const QString& w : werte) {
            QVERIFY(
                q.prepare(QStringLiteral("INSERT INTO \"T_Version\" (\"Version\") VALUES (?)")));
            q.addBindValue(w);
            QVERIFY(q.exec());
        }
    };
    // The "wert" rows edit the one record TestDatenbank holds; numRowsAffected of 1 confirms there
    // is exactly one.
    if (fall == QLatin1String("wert")) {
        Verbindung v(db.pfad());
        QSqlQuery q(v.db());
        QVERIFY(q.prepare(QStringLiteral("UPDATE \"T_Version\" SET \"Version\" = ?")));
        // An invalid QVariant (the "null" row) becomes a null value typed as a string, so the
        // field is set to SQL NULL.
        q.addBindValue(wert.isValid() ? wert : QVariant(QMetaType(QMetaType::QString)));
        QVERIFY(q.exec());
        QCOMPARE(q.numRowsAffected(), 1);
    } else if (fall == QLatin1String("alt, dann 2.0")) {
        setze({QStringLiteral("1.0"), QStringLiteral("2.0")});
    } else if (fall == QLatin1String("2.0, dann alt")) {
        setze({QStringLiteral("2.0"), QStringLiteral("1.0")});
    } else if (fall == QLatin1String("sonderzeichen")) {
        // A copy under a name with an umlaut, a blank, "#", "?" and "%20" must still be found
        // under exactly that name.
        pfad = db.verzeichnis() + QStringLiteral("/db/Ä b#c?d%20e.dat");
        QVERIFY(QFile::copy(db.pfad(), pfad));
    } else if (fall == QLatin1String("fehlt")) {
        pfad = db.verzeichnis() + QStringLiteral("/db/fehlt.dat");
    } else if (fall == QLatin1String("ordner fehlt")) {
        pfad = db.verzeichnis() + QStringLiteral("/nichtda/vardel.dat");
    } else if (fall == QLatin1String("verzeichnis")) {
        pfad = db.verzeichnis() + QStringLiteral("/db");
    } else if (fall == QLatin1String("text")) {
        pfad = db.verzeichnis() + QStringLiteral("/db/text.dat");
        // A text file that even contains "Version=2.0", but is not a database.
        QVERIFY(schreibeDatei(pfad, "Version=2.0\r\nkeine Datenbank\r\n"));
    } else if (fall == QLatin1String("leer")) {
        pfad = db.verzeichnis() + QStringLiteral("/db/leer.dat");
        QVERIFY(schreibeDatei(pfad, QByteArray()));
    } else if (fall == QLatin1String("ohne tabelle")) {
        // Dropping the table makes the query fail. The expected result is false without any
        // dialog.
        db.sql(QStringLiteral("DROP TABLE \"T_Version\""));
    } else if (fall == QLatin1String("leere tabelle")) {
        setze({});
    } else if (fall == QLatin1String("ohne feld")) {
        db.sql(QStringLiteral("DROP TABLE \"T_Version\""));
        // The table exists with the expected value "2.0" but under another column name, so the
        // value must not be found.
        db.sql(QStringLiteral("CREATE TABLE \"T_Version\" (\"Ausgabe\" TEXT)"));
        db.sql(QStringLiteral("INSERT INTO \"T_Version\" VALUES ('2.0')"));
    } else {
        // Guards against a row whose "fall" text matches none of the branches above.
        QFAIL("unbekannter Fall");
    }

    // A snapshot of existence, contents and folder listing. Opening must not create a missing
    // file, change an existing one or leave a new file beside it.
    const bool gabEs = QFileInfo::exists(pfad);
    const QByteArray vorher = QFileInfo(pfad).isFile() ? liesDatei(pfad) : QByteArray();
    const QStringList ordnerVorher = QDir(db.verzeichnis() + QStringLiteral("/db")).entryList();
    // VersionPruefen takes its path from the global state, not from an argument.
    global().DbPfad = pfad;

    QCOMPARE(VersionPruefen(), erwartet);

    QCOMPARE(QFileInfo::exists(pfad), gabEs);
    if (QFileInfo(pfad).isFile())
        QCOMPARE(liesDatei(pfad), vorher);
    // Nothing created beside it either (no journal left, no new file).
    QCOMPARE(QDir(db.verzeichnis() + QStringLiteral("/db")).entryList(), ordnerVorher);
    QCOMPARE(dialoge.aufrufe.size(), 0);
}

// The rows follow the dialog paths. Yes starts <app>/import /i and adds a notice only when the
// start fails. No asks for a path with the old entry as default: a non-empty answer is trimmed and
// stored; an empty or cancelled answer gives "Fehler bei der Eingabe" and leaves the entry as it
// was.
void TstStart::falscheVersion_data() {
    QTest::addColumn<QString>("vorher");
    QTest::addColumn<bool>("ja");
    QTest::addColumn<QVariant>("antwort"); // invalid: cancelled
    QTest::addColumn<bool>("startGelingt");
    QTest::addColumn<int>("ergebnis");
    QTest::addColumn<QString>("nachher");
    QTest::addColumn<QStringList>("arten");
    QTest::addColumn<QString>("letzterText"); // prefix of the last box's text

    const QString alt = QStringLiteral("/srv/alt/vardel.dat");
    const QVariant abbruch;
    const QString frageText = QStringLiteral("Falsche Version, wollen Sie von\r\n\r\neine alte "
                                             "Version importieren[JA] oder den Pfad "
                                             "eingeben [NEIN] ?");
    const QString eingabeText =
        QStringLiteral("Geben Sie den Verzeichnispfad ein.\r\nFalls Sie Ihn nicht kennen,\r\n"
                       "fragen Sie den Netzwerkadministrator");
    // The expected kinds of dialogs, in the order they appear: "frage" is the Yes/No question,
    // "eingabe" the path input, "hinweis" a notice.
    const QStringList fJ = {QStringLiteral("frage")};
    const QStringList fJH = {QStringLiteral("frage"), QStringLiteral("hinweis")};
    const QStringList fE = {QStringLiteral("frage"), QStringLiteral("eingabe")};
    const QStringList fEH = {QStringLiteral("frage"), QStringLiteral("eingabe"),
                             QStringLiteral("hinweis")};

    QTest::newRow("Ja: import /i")
        << alt << true << abbruch << true << int(FalscheVersion::ImportGestartet) << alt << fJ
        << frageText;
    QTest::newRow("Ja: Import startet nicht")
        << alt << true << abbruch << false << int(FalscheVersion::ImportFehlgeschlagen) << alt
        << fJH << "Das Importprogramm konnte nicht gestartet werden:";
    // " /srv/neu/Aufträge.dat " is stored as "/srv/neu/Aufträge.dat": outer blanks go, the umlaut
    // stays.
    QTest::newRow("Nein: neuer Pfad, Leerzeichen außen entfernt")
        << alt << false << QVariant(QStringLiteral(" /srv/neu/Aufträge.dat ")) << true
        << int(FalscheVersion::PfadGespeichert) << "/srv/neu/Aufträge.dat" << fE << eingabeText;
    QTest::newRow("Nein: Vorgabe bestätigt")
        << alt << false << QVariant(alt) << true << int(FalscheVersion::PfadGespeichert) << alt
        << fE << eingabeText;
    QTest::newRow("Nein: ohne Eintrag, Pfad getippt")
        << kFehlt << false << QVariant(QStringLiteral("/srv/x.dat")) << true
        << int(FalscheVersion::PfadGespeichert) << "/srv/x.dat" << fE << eingabeText;
    QTest::newRow("Nein: leer") << alt << false << QVariant(QString()) << true
                                << int(FalscheVersion::EingabeFehler) << alt << fEH
                                << "Fehler bei der Eingabe";
    QTest::newRow("Nein: abgebrochen")
        << alt << false << abbruch << true << int(FalscheVersion::EingabeFehler) << alt << fEH
        << "Fehler bei der Eingabe";
    QTest::newRow("Nein: ohne Eintrag abgebrochen")
        << kFehlt << false << abbruch << true << int(FalscheVersion::EingabeFehler) << kFehlt << fEH
        << "Fehler bei der Eingabe";
}

// Runs the wrong-version dialog with scripted answers and a recording launcher, then checks the
// dialogs, the start request and the stored entry.
void TstStart::falscheVersion() {
    QFETCH(QString, vorher);
    QFETCH(bool, ja);
    QFETCH(QVariant, antwort);
    QFETCH(bool, startGelingt);
    QFETCH(int, ergebnis);
    QFETCH(QString, nachher);
    QFETCH(QStringList, arten);
    QFETCH(QString, letzterText);

    setzeEintrag(vorher);
    SkriptDialoge d;
    // One scripted answer to the Yes/No question; true means Yes.
    d.fragAntworten = {ja};
    // Without a valid answer no input is scripted, so the rows expect the input dialog to end as
    // cancelled.
    if (antwort.isValid())
        d.eingabeAntworten = {antwort.toString()};
    QList<QStringList> starts;
    // Records the program and its arguments as one list. On the failure rows it fills the error
    // text, which may be null, so it is checked first. The returned bool decides between
    // ImportGestartet and ImportFehlgeschlagen.
    setzeProgrammstarter([&](const QString& p, const QStringList& a, QString* fehler) {
        starts.append(QStringList{p} + a);
        if (!startGelingt && fehler)
            *fehler = QStringLiteral("Datei nicht gefunden");
        return startGelingt;
    });

    // A program folder with a blank. The expected start below keeps "<app>/import" as one program
    // path with "/i" as its only argument.
    const QString app = QStringLiteral("/opt/Mein Programm");
    QCOMPARE(int(FalscheVersionDialog(app)), ergebnis);

    QStringList gezeigt;
    for (const auto& a : d.aufrufe)
        gezeigt << a.art;
    QCOMPARE(gezeigt, arten);
    const auto& frage = d.aufrufe.first();
    QCOMPARE(frage.titel, QStringLiteral("Warnung!"));
    QCOMPARE(frage.symbol, Dialoge::Symbol::Kein);
    QCOMPARE(frage.text, QStringLiteral("Falsche Version, wollen Sie von\r\n\r\neine alte Version "
                                        "importieren[JA] oder den Pfad eingeben [NEIN] ?"));
    QVERIFY2(d.aufrufe.last().text.startsWith(letzterText), qPrintable(d.aufrufe.last().text));
    if (arten.contains(QStringLiteral("eingabe"))) {
        const auto& e = d.aufrufe.at(1);
        QCOMPARE(e.titel, QStringLiteral("Datenbank-Pfadeingabe"));
        // The input shows the previous entry as its default, or nothing when there was none.
        QCOMPARE(e.vorgabe, vorher == kFehlt ? QString() : vorher);
    }
    // The input-error notice carries the program title and no icon.
    if (ergebnis == int(FalscheVersion::EingabeFehler)) {
        QCOMPARE(d.aufrufe.last().titel, kAppTitel);
        QCOMPARE(d.aufrufe.last().symbol, Dialoge::Symbol::Kein);
    }
    // Only the Yes branch may start anything; No never launches the importer.
    if (ja)
        QCOMPARE(starts,
                 (QList<QStringList>{{app + QStringLiteral("/import"), QStringLiteral("/i")}}));
    else
        QVERIFY(starts.isEmpty());
    // The entry changes only when a non-empty path was typed.
    QCOMPARE(eintrag(), nachher);
}

// Uses the real launcher with a script named "import" in a temporary folder.
void TstStart::echterImportStart() {
    // A stand-in "import" records its arguments: the real start passes "/i" without a shell and
    // waits until the companion ends, so that the start-up can go on with what it made.
    QTemporaryDir app;
    const QString programm = app.filePath(QStringLiteral("import"));
    // The script sleeps one second before writing, so a ".aufruf" file present right after the
    // call shows the dialog waited for it to finish. printf '%s|' writes each argument followed by
    // "|", so "/i|" means exactly one argument, "/i".
    QVERIFY(schreibeDatei(programm, "#!/bin/sh\nsleep 1\nprintf '%s|' \"$@\" > \"$0.aufruf\"\n"));
    QVERIFY(
        QFile::setPermissions(programm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SkriptDialoge d;
    d.fragAntworten = {true};
    QCOMPARE(FalscheVersionDialog(app.path()), FalscheVersion::ImportGestartet);
    QCOMPARE(liesDatei(programm + QStringLiteral(".aufruf")), QByteArray("/i|")); // waited for

    // No import program in the folder: a clear message, nothing else.
    QTemporaryDir leer;
    SkriptDialoge d2;
    d2.fragAntworten = {true};
    // A folder without an import program: the question, then one critical notice naming the full
    // path that could not be started.
    QCOMPARE(FalscheVersionDialog(leer.path()), FalscheVersion::ImportFehlgeschlagen);
    QCOMPARE(d2.aufrufe.size(), 2);
    QCOMPARE(d2.aufrufe.last().symbol, Dialoge::Symbol::Kritisch);
    QVERIFY(d2.aufrufe.last().text.contains(leer.path() + QStringLiteral("/import")));
}

// The revision is padded to four digits (7 gives 0007, 0 gives 0000). A longer one such as 12345
// is kept whole; major and minor are never padded.
void TstStart::beschriftung_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("2.1.0") << 2 << 1 << 0 << "Auftragserstellung Ver. [2.1.0000]";
    QTest::newRow("Revision 7") << 2 << 1 << 7 << "Auftragserstellung Ver. [2.1.0007]";
    QTest::newRow("fünfstellig") << 10 << 12 << 12345 << "Auftragserstellung Ver. [10.12.12345]";
}

void TstStart::beschriftung() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, erwartet);
    // Checks the explicit form first.
    QCOMPARE(Beschriftung(major, minor, revision), erwartet);
    // The caption carries the version the build gives the program (and its package).
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(VARDEL_PROJEKTVERSION));
    QCOMPARE(v.segmentCount(), 3);
    QCOMPARE(Beschriftung(), Beschriftung(v.majorVersion(), v.minorVersion(), v.microVersion()));
}

// Warten(0) serves no events, so a zero-delay timer is still pending afterwards. Warten(1) serves
// it.
void TstStart::warten() {
    int gelaufen = 0;
    QTimer::singleShot(0, this, [&] { ++gelaufen; });
    Warten(0);
    QCOMPARE(gelaufen, 0);
    Warten(1);
    QCOMPARE(gelaufen, 1);

    // The pause sleeps in the event loop until its end: a few passes, not thousands, and events
    // that come meanwhile are served.
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    int schlafen = 0;
    int durchlaeufe = 0;
    const auto a = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [&] { ++schlafen; });
    const auto b = connect(d, &QAbstractEventDispatcher::awake, this, [&] { ++durchlaeufe; });
    // A 5 ms timer inside the 40 ms pause must fire during it.
    QTimer::singleShot(5, this, [&] { ++gelaufen; });
    QElapsedTimer uhr;
    uhr.start();
    Warten(40);
    QVERIFY(uhr.elapsed() >= 40);
    QCOMPARE(gelaufen, 2);
    QVERIFY(schlafen >= 1);
    QVERIFY2(durchlaeufe < 100, qPrintable(QString::number(durchlaeufe)));

    // With a clock that has run the whole pause already, only what is pending now is served.
    schlafen = 0;
    QTimer::singleShot(0, this, [&] { ++gelaufen; });
    QElapsedTimer seit;
    seit.start();
    QThread::msleep(45);
    // The clock was started 45 ms before a 40 ms pause, so the pause is already over. Pending
    // events are served (gelaufen rises to 3) without the loop ever sleeping.
    Warten(40, &seit);
    QCOMPARE(gelaufen, 3);
    QCOMPARE(schlafen, 0);
    // The connections are removed so the counters stop before the picture part.
    disconnect(a);
    disconnect(b);

    // With the start-up picture, the pause ends once the picture is on the screen: long before a
    // timer of a quarter of its longest wait, and with the picture exposed.
    QWidget bild;
    bild.resize(120, 80);
    bild.show();
    bool spaet = false;
    QTimer::singleShot(2500, this, [&] { spaet = true; });
    // With a picture widget, Warten ends once it is exposed, long before 10000 ms. The 2500 ms
    // flag must still be false afterwards.
    Warten(10000, nullptr, &bild);
    QVERIFY(bild.windowHandle() && bild.windowHandle()->isExposed());
    QVERIFY(!spaet);
    // A picture that is not shown (its file was missing and it was closed) holds nothing up.
    bild.hide();
    // A hidden picture does not delay the pause either. The check still falls inside the same 2500
    // ms window.
    Warten(10000, nullptr, &bild);
    QVERIFY(!spaet);
}

// frmInfo keeps its picture counter across instances for the whole run. This test must therefore
// be the first to open frmInfo, which is why it is declared before infoFenster.
void TstStart::bilderDemo() {
    // First opening in this run: no picture before the first tick, then icons 3 … 11, 3.
    QCOMPARE(frmInfo::bildZaehler(), 0);
    QList<int> folge;
    {
        frmInfo f;
        QVERIFY(f.Image1->pixmap().isNull());
        QCOMPARE(f.angezeigtesBild(), 0);
        QVERIFY(f.Timer1->isActive());
        QCOMPARE(f.Timer1->interval(), 200);
        // Stopping the 200 ms timer lets each tick below happen only through an explicit
        // Timer1_Timer call.
        f.Timer1->stop(); // the ticks below are driven by hand
        for (int i = 0; i < 10; ++i) {
            f.Timer1_Timer();
            folge << f.angezeigtesBild();
            QVERIFY2(!f.Image1->pixmap().isNull(), qPrintable(QString::number(folge.last())));
        }
    }
    // Ten ticks walk icons 3 to 11 and wrap back to 3: a cycle of nine icons.
    QCOMPARE(folge, (QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 3}));
    // The counter lives for the whole run: the next opening goes on with icon 4.
    frmInfo wieder;
    wieder.Timer1->stop();
    // The next instance starts where the counter stopped, so one more step shows icon 4.
    wieder.BilderDemo();
    QCOMPARE(wieder.angezeigtesBild(), 4);
}

// Checks the info window's fixed layout, all in twips converted to pixels, and its keys.
void TstStart::infoFenster() {
    frmInfo f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Info Vardel"));
    const Qt::WindowFlags fl = f.windowFlags();
    // Only a title bar: no close button, system menu or min/max buttons. Minimum and maximum size
    // are equal, so the window cannot be resized.
    QVERIFY(fl & Qt::CustomizeWindowHint);
    QVERIFY(fl & Qt::WindowTitleHint);
    QVERIFY(!(fl & Qt::WindowCloseButtonHint));
    QVERIFY(!(fl & Qt::WindowSystemMenuHint));
    QVERIFY(!(fl & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(f.size(), QSize(twipsZuPixel(6285), twipsZuPixel(3570)));
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QCOMPARE(f.font().family(), QStringLiteral("Arial"));
    QCOMPARE(f.font().pointSizeF(), 9.0);
    QCOMPARE(f.Image1->geometry(), twipsRect(3840, 120, 615, 615));
    // Top edges and heights, in twips, of the six labels. The fourth and fifth are taller (375).
    const int oben[6] = {1560, 1800, 2040, 2280, 2520, 2760};
    const int hoehe[6] = {255, 255, 255, 375, 375, 255};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(f.Label1[i]->geometry(), twipsRect(120, oben[i], 6105, hoehe[i]));
        QVERIFY(!f.Label1[i]->text().isEmpty());
        QVERIFY(f.Label1[i]->alignment() & Qt::AlignLeft);
    }
    QCOMPARE(f.Command1->text(), QStringLiteral("&OK"));
    QCOMPARE(f.Command1->geometry(), twipsRect(2640, 3120, 1095, 375));
    QVERIFY(f.Command1->isDefault());

    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Escape must not close it: the window stays visible and result() keeps its initial Rejected
    // value.
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    // Return triggers the default OK button, which accepts and hides the dialog.
    QTest::keyClick(&f, Qt::Key_Return);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
}

// The picture file always ends in ".dll". The PNG and BMP rows show it is read by content. Broken,
// empty or missing files give the empty box.
void TstStart::startbild_data() {
    QTest::addColumn<QString>("inhalt"); // "png", "bmp", "kaputt", "leer", "fehlt"
    QTest::addColumn<QSize>("groesse");  // empty: the empty box
    QTest::newRow("PNG mit Endung .dll") << "png" << QSize(200, 120);
    QTest::newRow("BMP mit Endung .dll") << "bmp" << QSize(64, 48);
    QTest::newRow("kein Bild") << "kaputt" << QSize();
    QTest::newRow("leere Datei") << "leer" << QSize();
    QTest::newRow("fehlt") << "fehlt" << QSize();
}

void TstStart::startbild() {
    QFETCH(QString, inhalt);
    QFETCH(QSize, groesse);
    QTemporaryDir dir;
    // The same file name the program uses beside its binary.
    const QString datei = dir.filePath(QStringLiteral("wann_001.dll"));
    if (inhalt == QLatin1String("png") || inhalt == QLatin1String("bmp")) {
        QImage bild(groesse, QImage::Format_RGB32);
        bild.fill(Qt::blue);
        // The row text gives the save format, for example "png" becomes "PNG".
        QVERIFY(bild.save(datei, inhalt.toLatin1().toUpper().constData()));
    } else if (inhalt == QLatin1String("kaputt")) {
        // Starts like a PNG header but holds no image.
        QVERIFY(schreibeDatei(datei, "\x89PNG\r\n kein Bild"));
    } else if (inhalt == QLatin1String("leer")) {
        QVERIFY(schreibeDatei(datei, QByteArray()));
    }
    // The box shown without a picture: 1215 by 495 twips.
    const QSize leereBox(twipsZuPixel(1215), twipsZuPixel(495));
    frmPause p(datei);
    QCOMPARE(p.hatBild(), !groesse.isEmpty());
    // With a picture the window takes exactly the image size, and pic1 fills the whole window.
    QCOMPARE(p.size(), groesse.isEmpty() ? leereBox : groesse);
    QCOMPARE(p.pic1->geometry(), QRect(QPoint(0, 0), p.size()));
    QVERIFY(p.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(p.windowType(), Qt::SplashScreen); // no task bar entry
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // Frame and client size are equal, so the window has no decoration.
    QCOMPARE(p.frameGeometry().size(), p.size());
}

// The build places wann_001.dll beside the program. It must load and be larger than the empty box
// in both directions.
void TstStart::startbildImProgrammordner() {
    // The build puts the start-up picture beside the program.
    frmPause p(binDir() + QStringLiteral("/wann_001.dll"));
    QVERIFY(p.hatBild());
    QVERIFY(p.width() > twipsZuPixel(1215));
    QVERIFY(p.height() > twipsZuPixel(495));
}

// Melde::zeige returns the notice window, and Melde::fenster keeps hold of it until entlade
// removes it.
void TstStart::meldeFenster() {
    frmMelde* m = Melde::zeige(QStringLiteral("Prüfe Daten !"));
    QVERIFY(m);
    QCOMPARE(m->windowTitle(), QStringLiteral("Meldung"));
    QVERIFY(m->windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(m->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(m->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(m->size(), QSize(twipsZuPixel(4680), twipsZuPixel(930)));
    QCOMPARE(m->Label1->text(), QStringLiteral("Prüfe Daten !"));
    QCOMPARE(m->Label1->geometry(), twipsRect(360, 240, 3735, 495));
    QCOMPARE(m->Label1->font().family(), QStringLiteral("Arial"));
    QCOMPARE(m->Label1->font().pointSizeF(), 14.25);
    QVERIFY(m->Label1->font().bold());
    Melde::entlade();
    QVERIFY(!Melde::fenster());

    // Meldung goes through the scripted dialogs, not frmMelde: one call titled "Mitteilung!" with
    // the information icon.
    SkriptDialoge d;
    Meldung(QStringLiteral("Daten wurden erfolgreich eingetragen"));
    QCOMPARE(d.aufrufe.size(), 1);
    QCOMPARE(d.aufrufe.first().titel, QStringLiteral("Mitteilung!"));
    QCOMPARE(d.aufrufe.first().symbol, Dialoge::Symbol::Information);
}

void TstStart::startAblauf() {
    TestDatenbank db(true);
    setzeEintrag(db.pfad());
    SkriptDialoge d;
    Programmstart s(db.verzeichnis(), instanzName("ablauf"));
    QVERIFY(s.Form_Load());
    frmStart* f = s.hauptfenster();
    QVERIFY(f);
    QVERIFY(f->isVisible());
    QVERIFY(f->windowState() & Qt::WindowMaximized);
    QCOMPARE(f->windowTitle(), Beschriftung());
    QVERIFY(!s.startbild()); // unloaded once the main window shows
    QCOMPARE(global().AppPfad, db.verzeichnis());
    QCOMPARE(global().DbPfad, db.pfad());
    QVERIFY(f->eingabe->CmbWanVor->count() > 0);
    QVERIFY(f->eingabe->CmbAusAb->count() > 0);
    QVERIFY(!f->toolbarSchluessel().isEmpty());
    QVERIFY(!f->mnuDB[4]->isVisible()); // no fehler.log
    QCOMPARE(d.aufrufe.size(), 0);
}

// An empty program folder and no entry, so the default db/vardel.dat is missing. Answering No and
// cancelling the input gives three dialogs, exit code 0, no database file and an untouched, hidden
// main window.
void TstStart::startMitFalscherVersion() {
    QTemporaryDir app;
    const QString fehlt = app.filePath(QStringLiteral("db/vardel.dat"));
    SkriptDialoge d;
    d.fragAntworten = {false};
    Programmstart s(app.path(), instanzName("falsch"));
    QVERIFY(!s.Form_Load());
    QCOMPARE(s.rueckgabe(), 0);
    QCOMPARE(global().DbPfad, fehlt);
    QVERIFY(!QFileInfo::exists(fehlt));
    QCOMPARE(d.aufrufe.size(), 3); // question, path input (cancelled), "Fehler bei der Eingabe"
    // The start-up picture stays beneath the dialogs; the main window never shows, untouched.
    QVERIFY(s.startbild() && s.startbild()->isVisible());
    QVERIFY(!s.hauptfenster()->isVisible());
    QVERIFY(s.hauptfenster()->windowTitle().isEmpty());
    QCOMPARE(s.hauptfenster()->eingabe->CmbWanVor->count(), 0);
    QVERIFY(s.hauptfenster()->toolbarSchluessel().isEmpty());
}

// The clerk answers No and types the place of a good database: the start-up checks it and the
// program carries on with it.
void TstStart::startGehtNachNeuemPfadWeiter() {
    // The database lies in another temporary folder than the program. The typed path must be
    // stored, checked again and then used.
    TestDatenbank db(true);
    QTemporaryDir app;
    SkriptDialoge d;
    d.fragAntworten = {false};
    d.eingabeAntworten = {db.pfad()};
    Programmstart s(app.path(), instanzName("neuerpfad"));
    QVERIFY(s.Form_Load());
    QCOMPARE(global().DbPfad, db.pfad());
    QCOMPARE(eintrag(), db.pfad());
    QVERIFY(s.hauptfenster()->isVisible());
    QVERIFY(s.hauptfenster()->eingabe->CmbWanVor->count() > 0);
    QStringList gezeigt;
    for (const auto& a : d.aufrufe)
        gezeigt << a.art;
    // The order of the dialogs proves that no notice followed the input.
    QCOMPARE(gezeigt, (QStringList{"frage", "eingabe"}));
}

// First start of an installed program: Yes runs the companion, which makes the database at the
// program's place; the start-up waits for it and then carries on with the new database.
void TstStart::startGehtNachImportWeiter() {
    // Yes starts <app>/import, a script that makes db/ and hands over to the real import with
    // "/neu" and the target path. The "/i" it receives is ignored.
    QTemporaryDir app;
    const QString programm = app.filePath(QStringLiteral("import"));
    const QString ziel = app.filePath(QStringLiteral("db/vardel.dat"));
    // The companion as the clerk sees it, without its message box.
    QVERIFY(
        schreibeDatei(programm, QStringLiteral("#!/bin/sh\nmkdir -p '%1' && exec '%2' /neu '%3'\n")
                                    .arg(app.filePath(QStringLiteral("db")),
                                         binDir() + QStringLiteral("/import"), ziel)
                                    .toUtf8()));
    QVERIFY(
        QFile::setPermissions(programm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SkriptDialoge d;
    d.fragAntworten = {true};
    Programmstart s(app.path(), instanzName("import"));
    QVERIFY(s.Form_Load());
    // After the companion ends, the start uses the database it made at <app>/db/vardel.dat, and
    // only the question was shown.
    QCOMPARE(global().DbPfad, ziel);
    QVERIFY(QFileInfo(ziel).isFile());
    QVERIFY(s.hauptfenster()->isVisible());
    QCOMPARE(d.aufrufe.size(), 1); // the question only

    // A companion that makes nothing: the program ends as before.
    QTemporaryDir app2;
    // A companion that exits 1 without creating anything: the start ends with 0 and the main
    // window stays hidden.
    QVERIFY(schreibeDatei(app2.filePath(QStringLiteral("import")), "#!/bin/sh\nexit 1\n"));
    QVERIFY(QFile::setPermissions(app2.filePath(QStringLiteral("import")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SkriptDialoge d2;
    d2.fragAntworten = {true};
    Programmstart s2(app2.path(), instanzName("import2"));
    QVERIFY(!s2.Form_Load());
    QCOMPARE(s2.rueckgabe(), 0);
    QVERIFY(!s2.hauptfenster()->isVisible());
}

// This process holds the instance name; the real program is then started with the same name. The
// QTRY loop runs the event loop, so the first instance can take the connection and call vorholen
// while waiting.
void TstStart::zweiteInstanz() {
    const QString name = instanzName("zweite");
    int vorgeholt = 0;
    QWidget fenster;
    fenster.show();
    {
        Einzelinstanz erste(name);
        // vorholen counts the calls and still brings the window forward. The active-window check
        // below depends on that.
        erste.vorholen = [&] {
            ++vorgeholt;
            holeNachVorn();
        };
        QVERIFY(!erste.TestAppAktiv());

        // The real program as the second start: it must end at once, without a dialog (a
        // modal "Warnung!" would keep it running until the timeout).
        QProcess zweite;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARDEL_INSTANZNAME"), name);
        // "offscreen" needs no display. The child must end on its own, through the instance check.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        zweite.setProcessEnvironment(env);
        zweite.start(binDir() + QStringLiteral("/vardel"), {});
        QVERIFY2(zweite.waitForStarted(), qPrintable(zweite.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(zweite.state(), QProcess::NotRunning, 60000);
        QCOMPARE(zweite.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zweite.exitCode(), 0);
        QCOMPARE(vorgeholt, 1);
        // The window of this process must be active after the second start asked for it.
        QCOMPARE(QApplication::activeWindow(), &fenster);
    }
    // The first one ended: its name is free again at once (no socket file left behind).
    Einzelinstanz danach(name);
    QVERIFY(!danach.TestAppAktiv());
}

// The name cannot be taken by anyone else: an abstract socket of the old kind, or a file socket
// of that name elsewhere, changes nothing; a runtime folder open to others or a link is not
// used.
void TstStart::instanzNameGehoertDemBenutzer_data() {
    // The rows decide XDG_RUNTIME_DIR: a proper owner-only folder, one opened to everyone, a link
    // to a proper folder, or none.
    QTest::addColumn<QString>("laufzeit"); // "gut", "offen" (mode 0777), "verweis", "keiner"
    QTest::newRow("eigener Laufzeitordner") << "gut";
    QTest::newRow("Laufzeitordner für alle offen") << "offen";
    QTest::newRow("Laufzeitordner ist ein Verweis") << "verweis";
    QTest::newRow("kein Laufzeitordner") << "keiner";
}

// Einzelinstanz::privaterOrdner must yield a real folder owned by this user with no group or other
// permissions. The second start must reach this process and not the foreign listeners.
void TstStart::instanzNameGehoertDemBenutzer() {
    QFETCH(QString, laufzeit);
    QTemporaryDir dir;
    const QString alt = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The old value comes back even when a QVERIFY returns early.
    const auto zurueck = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", alt.toUtf8()); });
    const QString ordner = dir.filePath(QStringLiteral("laufzeit"));
    QVERIFY(QDir().mkpath(ordner));
    // Mode 0700 first; the "offen" row then widens it to 0777.
    QVERIFY(QFile::setPermissions(ordner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString gesetzt = ordner;
    if (laufzeit == QLatin1String("offen")) {
        QVERIFY(::chmod(QFile::encodeName(ordner).constData(), 0777) == 0);
    } else if (laufzeit == QLatin1String("verweis")) {
        gesetzt = dir.filePath(QStringLiteral("verweis"));
        QVERIFY(QFile::link(ordner, gesetzt));
    } else if (laufzeit == QLatin1String("keiner")) {
        gesetzt.clear();
    }
    if (gesetzt.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", gesetzt.toUtf8());

    const QString name = instanzName("besitz");
    const QString privat = Einzelinstanz::privaterOrdner();
    QVERIFY(!privat.isEmpty());
    // The runtime folder itself is used only in the "gut" row; the other rows must end up
    // elsewhere.
    QCOMPARE(privat == gesetzt, laufzeit == QLatin1String("gut"));
    struct stat st {};
    // lstat does not follow links, so a link would fail the S_ISDIR check.
    QVERIFY(::lstat(QFile::encodeName(privat).constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0);

    // Someone else holds the old abstract name and a socket of the same name in the open temp
    // folder.
    QLocalServer abstrakt;
    abstrakt.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    QVERIFY(abstrakt.listen(name));
    QLocalServer fremd;
    QVERIFY(fremd.listen(QDir::tempPath() + QLatin1Char('/') + name));

    int vorgeholt = 0;
    {
        Einzelinstanz erste(name);
        erste.vorholen = [&] { ++vorgeholt; };
        // The instance's socket lies inside the private folder.
        QVERIFY(erste.pfad().startsWith(privat + QLatin1Char('/')));
        QVERIFY(!erste.TestAppAktiv());
        // The real program as the second start, with the same folders: it finds the first one.
        QProcess zweite;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARDEL_INSTANZNAME"), name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (gesetzt.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        zweite.setProcessEnvironment(env);
        zweite.start(binDir() + QStringLiteral("/vardel"), {});
        QVERIFY2(zweite.waitForStarted(), qPrintable(zweite.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(zweite.state(), QProcess::NotRunning, 60000);
        QCOMPARE(zweite.exitCode(), 0);
        QCOMPARE(vorgeholt, 1);
    }
    // Neither foreign listener received a connection from the second start.
    QCOMPARE(abstrakt.nextPendingConnection(), nullptr);
    QCOMPARE(fremd.nextPendingConnection(), nullptr);
}

// A killed instance leaves its socket file, but not its lock: the next start runs at once.
void TstStart::instanzNachAbsturz() {
    // The real program is started first here. With the entry pointing at a missing file, it waits
    // at its question and keeps its instance alive.
    const QString name = instanzName("absturz");
    QTemporaryDir app; // no database: the real program waits at its "Warnung!" question
    QProcess erste;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARDEL_INSTANZNAME"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    erste.setProcessEnvironment(env);
    setzeEintrag(app.filePath(QStringLiteral("fehlt.dat")));
    erste.start(binDir() + QStringLiteral("/vardel"), {});
    QVERIFY2(erste.waitForStarted(), qPrintable(erste.errorString()));
    const QString socket = Einzelinstanz::privaterOrdner() + QLatin1Char('/') + name;
    // The socket file in the private folder shows the child has set up its instance.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 60000);
    {
        SkriptDialoge d;
        Einzelinstanz zweite(name);
        // A live first instance answers, and the check shows no dialog.
        QVERIFY(zweite.TestAppAktiv()); // the running one answers
        QCOMPARE(d.aufrufe.size(), 0);
    }
    // A kill gives the child no chance to clean up, so its socket file stays.
    erste.kill();
    QVERIFY(erste.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(socket)); // left behind by the crash
    // A stale socket without a live owner does not count: the new instance is not blocked, and the
    // file path is in use again.
    Einzelinstanz danach(name);
    QVERIFY(!danach.TestAppAktiv());
    QVERIFY(QFileInfo(socket).exists());
}

// ---- End to end: the real program on a virtual X display ----

void TstStart::endeZuEnde_data() {
    // Without a database the first visible window is "Warnung!". With a fresh database it is the
    // main window with the caption.
    QTest::addColumn<bool>("mitDatenbank");
    QTest::addColumn<QString>("fenster");
    QTest::newRow("ohne Datenbank: Warnung") << false << "Warnung!";
    QTest::newRow("frische Datenbank: Hauptfenster") << true << Beschriftung();
}

// Runs kLaufSkript under xvfb-run and reads its key=value report. The database is made by the real
// import with "/neu" when the row asks for one.
void TstStart::endeZuEnde() {
    QFETCH(bool, mitDatenbank);
    QFETCH(QString, fenster);
    // The tools come with scripts/install-test-deps.sh; without them this test fails, it is not
    // skipped.
    for (const char* werkzeug : {"xvfb-run", "xdotool", "xwininfo"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(werkzeug)).isEmpty(), werkzeug);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("daten/vardel.dat"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("daten"))));
    if (mitDatenbank) {
        QProcess imp;
        imp.start(binDir() + QStringLiteral("/import"), {QStringLiteral("/neu"), db});
        QVERIFY(imp.waitForFinished(30000));
        QCOMPARE(imp.exitCode(), 0);
    }
    setzeEintrag(db);

    const QString skript = dir.filePath(QStringLiteral("lauf.sh"));
    QVERIFY(schreibeDatei(skript, kLaufSkript));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("BIN"), binDir());
    env.insert(QStringLiteral("ZIEL"), fenster);
    env.insert(QStringLiteral("AUSGABE"), dir.path());
    env.insert(QStringLiteral("VARDEL_INSTANZNAME"), instanzName("e2e"));
    if (qEnvironmentVariableIsSet("VARDEL_SCHIRMBILD"))
        env.insert(QStringLiteral("BILD"), qEnvironmentVariable("VARDEL_SCHIRMBILD") +
                                               (mitDatenbank ? "-haupt.png" : "-warnung.png"));
    QProcess x;
    x.setProcessEnvironment(env);
    // "-a" alone starts looking at display 99, where any other virtual screen on the machine
    // starts too: between the look and the start another one may take it. Start elsewhere.
    const QString ab = QString::number(100 + QCoreApplication::applicationPid() % 900);
    // "-a" searches upward from the number given with "-n". "-s" passes the server arguments: a
    // 1280x1024 screen at 24 bits without TCP. bash runs the script.
    x.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-n"), ab, QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"), QStringLiteral("bash"),
                   skript});
    // 240 s covers the script's window search (up to 60 s), the second start's 60 s timeout and
    // its focus wait.
    QVERIFY(x.waitForFinished(240000));
    const QString aus = QString::fromUtf8(x.readAllStandardOutput());
    // Standard output, errors and the first instance's log, joined for failure messages.
    const QString info = aus + QString::fromUtf8(x.readAllStandardError()) +
                         QString::fromUtf8(liesDatei(dir.filePath(QStringLiteral("erster.log"))));
    QMap<QString, QString> w;
    // Each "key=value" line becomes a map entry. i > 0 skips lines without a key, and a value may
    // itself contain "=".
    for (const QString& zeile : aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype i = zeile.indexOf(QLatin1Char('='));
        if (i > 0)
            w.insert(zeile.left(i), zeile.mid(i + 1));
    }
    QVERIFY2(!w.value(QStringLiteral("ziel")).isEmpty(), qPrintable(info));
    // The wrong-version dialog sits over the start-up picture; the main window stands alone.
    QCOMPARE(w.value(QStringLiteral("sichtbar")),
             mitDatenbank ? QStringLiteral("1") : QStringLiteral("2"));
    // The second start ended with 0, wrote nothing to its log, and moved focus from the root
    // window to the target window while the first instance kept running.
    QCOMPARE(w.value(QStringLiteral("zweiter")), QStringLiteral("0"));
    QVERIFY2(w.value(QStringLiteral("fokus_vorher")) != w.value(QStringLiteral("ziel")),
             qPrintable(info));
    QCOMPARE(w.value(QStringLiteral("fokus")), w.value(QStringLiteral("ziel")));
    QCOMPARE(w.value(QStringLiteral("noch_da")), QStringLiteral("ja"));
    QVERIFY2(liesDatei(dir.filePath(QStringLiteral("zweiter.log"))).isEmpty(),
             liesDatei(dir.filePath(QStringLiteral("zweiter.log"))).constData());
    // On the wrong-version path the check must not create the database file.
    if (!mitDatenbank)
        QVERIFY(!QFileInfo::exists(db)); // nothing created on the wrong-version path
}

// Settings and home of this test run live in a temporary folder, set before Qt reads them.
int main(int argc, char* argv[]) {
    // Redirects settings and home before QApplication exists.
    isoliereEinstellungen();
    // A runtime folder of its own, so that the program started by the tests has nothing to warn
    // about.
    const QString laufzeit = QDir::homePath() + QStringLiteral("/laufzeit");
    QDir().mkpath(laufzeit);
    QFile::setPermissions(laufzeit, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before QApplication, and inherited by every program the tests start.
    qputenv("XDG_RUNTIME_DIR", laufzeit.toUtf8());
    QApplication app(argc, argv);
    TstStart t;
    // Records the source folder for QFINDTESTDATA before qExec runs the slots.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_start.moc"
