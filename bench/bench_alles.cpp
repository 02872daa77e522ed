// bench_alles [FILE | URI] [runs]
// Every clerk action of the program on one large file, beside the sqlite3 shell doing the same
// query on the same file (or on a server database named by its postgresql:// URI, beside psql
// running the same statements; the program's place is then that URI), in one run: start-up to the
// main window, the duplicate test, storing an order, opening the four grid windows, a two-clause
// filter in the client and the order search, an order take-over with its client, the complete sheet
// ("Alles") to PDF; then the peak memory of a program that opens the order search and scrolls to
// the middle and to the end.
//
// FILE defaults to /tmp/vardel_1m.dat and is made by vardel_generator (1 000 000 orders, 100 000
// clients) when missing (a server database must hold its data already: `import /kopie FILE
// URI`); runs defaults to 9 (after one warm-up run each). The orders this run
// stores are deleted again at its end, so the file stays as it was. Prints a Markdown table.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (under xvfb-run: QT_QPA_PLATFORM=xcb).
//
// Children (the program as the clerk starts it, started by this benchmark itself):
//   bench_alles --start APPDIR NAME      start-up until the main window is exposed
//   bench_alles --speicher APPDIR NAME   start-up, order search, middle, end; peak memory
#include "benchhilfe.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "filter.h"
#include "frmstart.h"
#include "gitterbasis.h"
#include "ort.h"
#include "registrierung.h"
#include "schema.h"
#include "start.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "tabellenmodell.h"
#include "verbindung.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <utility>

using namespace bench;

namespace {

// ms, every clerk action: 25 on 1 000 000 orders, 100 on 5 000 000; a header sort by a column
// without an index 150 for its first page. Prefix filters at most a fifth of the sqlite3 shell's
// LIKE over the same table without an index.
double g_zielAktion = 25.0;
// A server database: psql is the anchor, filters have no scan to compare with, no file is read.
bool g_server = false;
constexpr double kZielOhneIndex = 150.0;
constexpr double kZielFilter = 0.2;

// The same preparation as the program's main().
void wieMain() {
    ladeQtUebersetzung();
    QApplication::setApplicationName(kAppTitel);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/programm.svg")));
}

// ---- children ----

int kindStart(const QString& appDir, const QString& name) {
    wieMain();
    StilleDialoge stumm(false, true); // a failed start-up ends instead of waiting on a box
    Programmstart s(appDir, name);
    if (!s.Form_Load() || !QTest::qWaitForWindowExposed(s.hauptfenster()))
        return 1;
    QTextStream(stdout) << "sichtbar" << Qt::endl;
    return 0;
}

int kindSpeicher(const QString& appDir, const QString& name) {
    wieMain();
    StilleDialoge stumm(false, true);
    Programmstart s(appDir, name);
    if (!s.Form_Load())
        return 1;
    QCoreApplication::processEvents();
    const double nachStart = spitzeMiB();
    s.hauptfenster()->AuftragSuchen();
    lookup::GitterFenster* w = offenesGitter();
    if (!w)
        return 1;
    zeichne(w);
    const double nachOeffnen = spitzeMiB();
    QScrollBar* leiste = w->grdDataGrid->Tabelle->verticalScrollBar();
    QElapsedTimer t;
    t.start();
    leiste->setValue(leiste->maximum() / 2);
    zeichne(w);
    const double mitte = ms(t);
    t.restart();
    leiste->setValue(leiste->maximum());
    zeichne(w);
    const double ende = ms(t);
    t.restart();
    w->setzeAktuelleZeile(int(w->modell()->anzahl() - 1));
    w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
    zeichne(w);
    const double letzte = ms(t);
    QTextStream(stdout) << w->modell()->anzahl() << ' ' << nachStart << ' ' << nachOeffnen << ' '
                        << spitzeMiB() << ' ' << mitte << ' ' << ende << ' ' << letzte << Qt::endl;
    schliesse(w);
    return 0;
}

// ---- the table ----

struct Zeile {
    Zeile(QString a, QString z, bool filter = false, double ziel = 0)
        : aktion(std::move(a)), zeilen(std::move(z)), istFilter(filter), zielMs(ziel) {}
    QString aktion;
    QString zeilen;    // rows concerned
    Reihe programm;    // ms
    ShellZeiten shell; // empty: no counterpart in the shell
    bool istFilter = false;
    double zielMs = 0;          // 0: the target of every clerk action
    Reihe cpu;                  // filters: CPU time of the program, ms
    Reihe suche;                // filters: until the result is in the grid's model, before painting
    Reihe seiten;               // pages read from the file per run
    Reihe serverCpu;            // filters on a server: CPU time of the server's processes, ms
    double ankerServerCpu = -1; // the same for one psql run (process and statements), ms
    bool eigenesZiel = false;   // start-up: its own target, listed apart
    double ziel() const { return zielMs > 0 ? zielMs : g_zielAktion; }
};

QString spanne(const Reihe& r) {
    if (r.leer())
        return QStringLiteral("—");
    return zahl(r.median()) + QStringLiteral(" (") + zahl(r.min()) + QStringLiteral("–") +
           zahl(r.max()) + QStringLiteral(")");
}

bool erfuellt(const Zeile& z) {
    if (z.programm.median() > z.ziel())
        return false;
    if (z.istFilter && !g_server && !z.shell.anweisungen.leer())
        return z.programm.median() <= kZielFilter * z.shell.anweisungen.median();
    return true;
}

QString ziel(const Zeile& z) {
    QString t = QStringLiteral("≤ %1 ms").arg(z.ziel());
    if (z.istFilter && !g_server)
        t += QStringLiteral(", ≤ %1 × shell scan").arg(kZielFilter);
    return t;
}

qint64 g_seitenDatei = 0;

QString seitenText(const Zeile& z) {
    if (z.seiten.leer() || g_server)
        return QStringLiteral("—");
    const double s = z.seiten.median();
    return QStringLiteral("%1 (%2 %)")
        .arg(qint64(s))
        .arg(g_seitenDatei > 0 ? 100.0 * s / double(g_seitenDatei) : 0.0, 0, 'f', 2);
}

void drucke(QTextStream& out, const QList<Zeile>& zeilen) {
    const QString anker = g_server ? QStringLiteral("psql") : QStringLiteral("sqlite3 shell");
    out << "| Action | rows | program ms: median (min–max) | pages read (of the file) | " << anker
        << ", statements ms | " << anker
        << ", whole process ms | program / statements | program / process | target | met "
           "|\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Zeile& z : zeilen) {
        const bool mitShell = !z.shell.prozess.leer();
        out << "| " << z.aktion << " | " << z.zeilen << " | " << spanne(z.programm) << " | "
            << seitenText(z) << " | "
            << (mitShell ? spanne(z.shell.anweisungen) : QStringLiteral("—")) << " | "
            << (mitShell ? spanne(z.shell.prozess) : QStringLiteral("—")) << " | "
            << (mitShell ? verhaeltnis(z.programm.median(), z.shell.anweisungen.median())
                         : QStringLiteral("—"))
            << " | "
            << (mitShell ? verhaeltnis(z.programm.median(), z.shell.prozess.median())
                         : QStringLiteral("—"))
            << " | " << ziel(z) << " | " << (erfuellt(z) ? "yes" : "**no**") << " |\n";
    }
    out.flush();
}

QString sqlText(const QString& s) {
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

qint64 zahlAus(const QString& pfad, const QString& sql) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// One filter of a search window whose boxes the clerk has filled: from the click until the rows
// are painted (returned, ms); the search alone, the pages read and the CPU time go into fz, the
// number of rows found into treffer. The window is closed afterwards.
// The condition the grid of tabelle builds on a server, with the looks into the database it takes
// first (the kept values of a field); those looks, their values written in, are added to vorher:
// psql runs them before the keys, as the program does.
filter::Bedingung wieDasGitter(Verbindung& v, const QList<filter::Klausel>& k,
                               const QString& tabelle, QString& vorher) {
    return filter::bedingung(k, v, tabelle, [&](const QString& sql, const QVariantList& p) {
        const QString mit = mitWerten(v, sql, p);
        vorher += mit + QLatin1Char(';');
        QSqlQuery q(v.db());
        QVariantList z;
        if (q.exec(mit) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                z << q.value(i);
        return z;
    });
}

// The statements of the grid that shows the rows of b in stored order: all keys of the result, or,
// where the result is read page by page, its count, the range of the keys and the first page
// (100 rows and the one after them), as the program sends them.
QString wieDasGitterLiest(Verbindung& v, const filter::Bedingung& b, const QString& tabelle) {
    const QString k = v.schluessel();
    const QString t = QStringLiteral("\"%1\"").arg(tabelle);
    if (b.seitenSql.isEmpty())
        return mitWerten(v,
                         QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1;").arg(k, t, b.sql),
                         b.parameter);
    QSqlQuery q(v.db());
    const qint64 hoechste = q.exec(QStringLiteral("SELECT max(%1) FROM %2").arg(k, t)) && q.next()
                                ? q.value(0).toLongLong()
                                : 0;
    return QStringLiteral("SELECT (SELECT max(%1) FROM %2), (SELECT min(%1) FROM %2);").arg(k, t) +
           mitWerten(v, b.zaehlSql + QLatin1Char(';'), b.zaehlParameter) +
           mitWerten(v,
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %1 <= ? ORDER BY %1 LIMIT ?;")
                         .arg(b.seitenSchluessel, b.seitenQuelle, b.seitenSql),
                     b.seitenParameter + QVariantList{hoechste, 101});
}

// The database server on this machine: its postmaster (the parent of every session's process).
long g_postmaster = 0;

// User + system time of a process from /proc (clock ticks), with that of its children it has
// waited for where kinder; -1 when it cannot be read. Its parent in *eltern.
double prozessCpu(long pid, bool kinder, long* eltern = nullptr) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = f.readAll();
    // The fields after the name, which is in parentheses and may hold blanks.
    const QList<QByteArray> feld = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (feld.size() < 15)
        return -1;
    if (eltern)
        *eltern = feld[1].toLong();
    double t = feld[11].toDouble() + feld[12].toDouble();
    if (kinder)
        t += feld[13].toDouble() + feld[14].toDouble();
    return t;
}

// CPU time of the server's processes, ms: the postmaster with the sessions it has reaped, and
// the processes still running (in steps of a clock tick per process, so read as a mean over many
// runs). 0 without a server on this machine.
double serverCpuMs() {
    if (g_postmaster <= 0)
        return 0;
    double ticks = std::max(0.0, prozessCpu(g_postmaster, true));
    for (const QString& n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool zahl = false;
        const long pid = n.toLong(&zahl);
        long eltern = 0;
        if (!zahl || pid == g_postmaster)
            continue;
        const double t = prozessCpu(pid, false, &eltern);
        if (t >= 0 && eltern == g_postmaster)
            ticks += t;
    }
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Times one action in the grid window w until it is painted: ms; the pages it read go to
// z.seiten and, when mitCpu, the program's CPU time to z.cpu.
double imGitter(lookup::GitterFenster* w, Zeile& z, bool mitCpu,
                const std::function<void()>& aktion) {
    const double cpu = cpuMs();
    const qint64 v = gelesenSeiten();
    QElapsedTimer t;
    t.start();
    aktion();
    zeichne(w);
    const double d = ms(t);
    z.seiten.werte << double(gelesenSeiten() - v);
    if (mitCpu)
        z.cpu.werte << cpuMs() - cpu;
    return d;
}

// The jump to the last row of the result in w.
void zumEnde(lookup::GitterFenster* w) {
    w->setzeAktuelleZeile(int(w->modell()->anzahl() - 1));
    w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
}

double gefiltert(lookup::SuchFenster* w, Zeile& fz, qint64& treffer) {
    zeichne(w); // the typed text is painted while the clerk types, not on the click
    const double server = serverCpuMs();
    const double cpu = cpuMs();
    const qint64 v = gelesenSeiten();
    QElapsedTimer t;
    t.start();
    w->FilterEin();
    fz.suche.werte << ms(t);
    zeichne(w);
    const double d = ms(t);
    fz.seiten.werte << double(gelesenSeiten() - v);
    fz.cpu.werte << cpuMs() - cpu;
    fz.serverCpu.werte << serverCpuMs() - server;
    treffer = w->modell()->anzahl();
    schliesse(w);
    return d;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && qstrcmp(argv[1], "--start") == 0) {
        QApplication app(argc, argv);
        return kindStart(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc > 3 && qstrcmp(argv[1], "--speicher") == 0) {
        QApplication app(argc, argv);
        return kindSpeicher(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gelesenSeiten(); // from here on every read of a database file is counted
    // Settings of this run in a temporary home, never the user's; the children inherit it.
    QTemporaryDir heim;
    qputenv("HOME", heim.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (heim.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    wieMain();
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString ort = args.value(1, standardDatei());
    g_server = Datenbankort::aus(ort).istServer();
    const QString datei = g_server ? ort : QFileInfo(ort).absoluteFilePath();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 9;
    if (!g_server && !sorgeFuerDatei(datei))
        return 1;
    if (g_server ? !psqlVorhanden() : !shellVorhanden())
        err << (g_server ? "psql" : "sqlite3") << " not found: the anchor columns stay empty"
            << Qt::endl;
    // The anchor: the same statements in the sqlite3 shell on the file, or in psql on the server.
    const auto anker = [&](const QString& sql, bool nurLesen = true) {
        return g_server ? psql(datei, sql, runs) : shell(datei, sql, runs, nurLesen);
    };
    const QString zeileSql = Verbindung(datei).schluessel(); // rowid, or the server's hidden key
    if (g_server) {
        // The server's processes are children of its postmaster, the parent of this session's.
        Verbindung v(datei);
        QSqlQuery q(v.db());
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
            prozessCpu(q.value(0).toLongLong(), false, &g_postmaster);
    }
    // The anchor of a filter, with the server's CPU time per psql run (the warm-up included).
    const auto filterAnker = [&](Zeile& z, const QString& sql) {
        const double vorher = serverCpuMs();
        z.shell = anker(sql);
        z.ankerServerCpu = (serverCpuMs() - vorher) / double(runs + 1);
    };
    double lastAnfang[3] = {0, 0, 0};
    getloadavg(lastAnfang, 3);

    // Program folder with the start-up picture; the settings entry names the large file.
    QTemporaryDir appDir;
    QFile::copy(QStringLiteral(VARDEL_BIN_DIR "/wann_001.dll"),
                appDir.filePath(QStringLiteral("wann_001.dll")));
    einstellung::setzeDatenbankPfad(datei);
    // The day's automatic backup would copy the large file beside the clerk's actions measured
    // here (bench_export measures the backup on its own): off for this run and its children.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelin"),
              QStringLiteral("Korvelin"))
        .setValue(QStringLiteral("Sicherung/Automatisch"), false);
    const QString instanz =
        QStringLiteral("bench_alles_%1").arg(QCoreApplication::applicationPid());
    const qint64 letzteZeileVorher =
        zahlAus(datei, QStringLiteral("SELECT max(%1) FROM \"T_Gesamt\"").arg(zeileSql));
    if (g_server || zahlAus(datei, QStringLiteral("SELECT count(*) FROM \"T_Gesamt\"")) >= 4000000)
        g_zielAktion = 100.0;

    QList<Zeile> tabelle;
    err << "start-up ..." << Qt::endl;

    // 1. Start-up: a fresh process each time, until the main window is exposed.
    {
        Zeile z(QStringLiteral("start-up to the main window (new process)"), QStringLiteral("—"),
                false, 100.0);
        int nr = 0;
        z.programm = wiederhole(runs, [&] {
            const double t = zeitBisSichtbar({QStringLiteral("--start"), appDir.path(),
                                              instanz + QStringLiteral("_k%1").arg(++nr)});
            if (t < 0) {
                err << "start-up failed" << Qt::endl;
                std::exit(1);
            }
            return t;
        });
        z.shell = anker(QStringLiteral("SELECT \"Version\" FROM \"T_Version\" LIMIT 1; SELECT * "
                                       "FROM \"T_Uhrzeit\"; SELECT * FROM \"T_Wannen\";"));
        tabelle << z;
    }
    const Reihe warten = wiederholeGanz(runs, [] { Warten(40); });

    // The program in this process, started the same way, for the clerk's actions.
    StilleDialoge stumm(true);
    Programmstart start(appDir.path(), instanz);
    if (!start.Form_Load()) {
        err << "start-up failed: " << stumm.texte.join(QLatin1Char('|')) << Qt::endl;
        return 1;
    }
    frmStart* haupt = start.hauptfenster();
    if (!g_server)
        g_seitenDatei = seitenDerDatei(datei); // after the start-up, which may add indexes
    // What the program does while the clerk looks at the main window after the start.
    double vorbereitetMs = 0;
    {
        QElapsedTimer t;
        t.start();
        lookup::bereiteSuchfensterVor(global().DbPfad);
        vorbereitetMs = ms(t);
    }
    QStringList ersteOeffnung;
    Eingabe& e = *haupt->eingabe;
    QCoreApplication::processEvents();
    const auto leereFelder = [&] {
        haupt->LoescheAlle();
        QCoreApplication::processEvents();
    };

    // 2. Duplicate test of a client who is not there (the whole register is read).
    err << "duplicate test ..." << Qt::endl;
    {
        leereFelder();
        const QStringList kunde = {QStringLiteral("Zschäbitz-Ölmann, Jürgen"),
                                   QStringLiteral("Köln"), QStringLiteral("Domgasse"),
                                   QStringLiteral("3a"), QStringLiteral("0221 98765")};
        for (int i = 0; i < 5; ++i)
            e.Text1[i]->setText(kunde[i]);
        e.Option1[0]->setChecked(true);
        Zeile z(QStringLiteral("duplicate test, new client (`DSvorhanden`)"),
                QString::number(zahlAus(datei, QStringLiteral("SELECT count(*) FROM "
                                                              "\"T_Auftraggeber\""))));
        bool vorhanden = false;
        z.programm = wiederholeGanz(runs, [&] {
            const qint64 v = gelesenSeiten();
            vorhanden = DSvorhanden(e);
            z.seiten.werte << double(gelesenSeiten() - v);
        });
        if (vorhanden)
            err << "duplicate test found the new client?" << Qt::endl;
        static const char* const felder[] = {"A_Name", "A_Wohnort", "A_Strasse", "A_Hausnummer",
                                             "A_Telefon"};
        QString sql = QStringLiteral("SELECT \"A_ID\" FROM \"T_Auftraggeber\" WHERE (\"A_Privat\" "
                                     "<> 0) = %1")
                          .arg(g_server ? QStringLiteral("true") : QStringLiteral("1"));
        for (int i = 0; i < 5; ++i)
            sql += QStringLiteral(" AND upper(\"%1\") = upper(%2)")
                       .arg(QLatin1String(felder[i]), sqlText(kunde[i]));
        z.shell = anker(sql + QStringLiteral(" ORDER BY %1 LIMIT 1;").arg(zeileSql));
        tabelle << z;
    }

    // 3. The four grid windows, opened through the main window's commands, until the first rows
    // are painted; the caption then holds the true count. 4. Two-clause filters.
    struct Fenster {
        const char* name;
        std::function<void()> oeffne;
        QString tabelle;
        QStringList felder; // filter: name, town
    };
    const QList<Fenster> fenster = {
        {"frmAufgeber",
         [&] { haupt->AuftraggeberSuchen(); },
         global().TabAuftraggeber,
         {QStringLiteral("A_Name"), QStringLiteral("A_Wohnort")}},
        {"frmAlles",
         [&] { haupt->AuftragSuchen(); },
         global().TabGesamt,
         {QStringLiteral("M_Name"), QStringLiteral("M_Wohnort")}},
        {"frmWannen", [&] { haupt->WannenBearbeiten(); }, global().TabWannen, {}},
        {"frmUhrzeit", [&] { haupt->UhrzeitBearbeiten(); }, global().TabUhrzeit, {}},
    };
    const QStringList filterText = {QStringLiteral("Sch"), QStringLiteral("ber")};
    QList<Zeile> filterZeilen;
    leereFelder();
    for (const Fenster& f : fenster) {
        err << "open " << f.name << " ..." << Qt::endl;
        const QString q = QStringLiteral("\"%1\"").arg(f.tabelle);
        Zeile z(QStringLiteral("open %1").arg(QLatin1String(f.name)), {});
        qint64 anzahl = 0;
        bool erste = true;
        z.programm = wiederhole(runs, [&] {
            QElapsedTimer t;
            const qint64 v = gelesenSeiten();
            t.start();
            f.oeffne();
            lookup::GitterFenster* w = offenesGitter();
            if (!w) {
                err << f.name << " did not open" << Qt::endl;
                std::exit(1);
            }
            zeichne(w);
            const double d = ms(t);
            z.seiten.werte << double(gelesenSeiten() - v);
            anzahl = w->modell()->anzahl();
            schliesse(w);
            QCoreApplication::processEvents(); // the main window back, outside the time
            if (erste)
                ersteOeffnung << QStringLiteral("%1 %2 ms").arg(QLatin1String(f.name), zahl(d));
            erste = false;
            return d;
        });
        z.zeilen = QString::number(anzahl);
        z.shell =
            anker(QStringLiteral("SELECT count(*) FROM %1; SELECT * FROM %1 LIMIT 30;").arg(q));
        tabelle << z;
        if (f.felder.isEmpty())
            continue;

        err << "filter " << f.name << " ..." << Qt::endl;
        Zeile fz(
            QStringLiteral("filter %1: %2 \"%3\", %4 \"%5\"")
                .arg(QLatin1String(f.name), f.felder[0], filterText[0], f.felder[1], filterText[1]),
            {}, true);
        qint64 treffer = 0;
        // Each run in a window opened anew, as a clerk opens the search and filters: its
        // connection starts with an empty cache, so the pages read are those a network share
        // would carry.
        fz.programm = wiederhole(runs, [&] {
            f.oeffne();
            auto* w = qobject_cast<lookup::SuchFenster*>(offenesGitter());
            zeichne(w);
            w->Text1[0]->setText(filterText[0]);
            w->Text1[1]->setText(filterText[1]);
            return gefiltert(w, fz, treffer);
        });
        fz.cpu.werte.removeFirst(); // the warm-up run
        fz.suche.werte.removeFirst();
        fz.serverCpu.werte.removeFirst();
        fz.zeilen = QString::number(treffer);
        const QString wo = QStringLiteral("\"%1\" LIKE '%2%' AND \"%3\" LIKE '%4%'")
                               .arg(f.felder[0], filterText[0], f.felder[1], filterText[1]);
        if (g_server) {
            // psql reads the keys of the result in their order with the program's own condition,
            // as the grid does (the grid then reads and paints the first rows as well).
            f.oeffne();
            auto* w = qobject_cast<lookup::SuchFenster*>(offenesGitter());
            w->Text1[0]->setText(filterText[0]);
            w->Text1[1]->setText(filterText[1]);
            const QList<filter::Klausel> klauseln = w->FilterKlauseln();
            schliesse(w);
            Verbindung v(datei);
            QString vorher;
            const filter::Bedingung b = wieDasGitter(v, klauseln, f.tabelle, vorher);
            filterAnker(fz, vorher + wieDasGitterLiest(v, b, f.tabelle));
        } else {
            // The shell scans the table: its LIKE would use the program's NOCASE indexes too.
            fz.shell =
                anker(QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED WHERE %2; SELECT * "
                                     "FROM %1 NOT INDEXED WHERE %2 LIMIT 30;")
                          .arg(q, wo));
        }
        filterZeilen << fz;
    }
    // One box of the order search: "*straße*" in the street box (the substring filter) and "Ö"
    // in the name box (a prefix with many rows), each run in a window opened anew. The shell
    // scans the table with its LIKE (which folds ASCII only); psql runs the program's condition.
    struct EinFeld {
        int box;
        QString feld;
        QString text;
        QString shellMuster;
        double ziel;
    };
    for (const EinFeld& ef :
         {EinFeld{2, QStringLiteral("M_Strasse"), QStringLiteral("*straße*"),
                  QStringLiteral("%straße%"), g_zielAktion < 50 ? 50.0 : 100.0},
          EinFeld{0, QStringLiteral("M_Name"), QStringLiteral("Ö"), QStringLiteral("Ö%"), 50.0},
          EinFeld{0, QStringLiteral("M_Name"), QStringLiteral("*mann*"), QStringLiteral("%mann%"),
                  50.0}}) {
        err << "filter frmAlles " << ef.feld << " ..." << Qt::endl;
        Zeile fz(QStringLiteral("filter frmAlles: %1 \"%2\"").arg(ef.feld, ef.text), {}, true,
                 ef.ziel);
        qint64 treffer = 0;
        fz.programm = wiederhole(runs, [&] {
            haupt->AuftragSuchen();
            auto* w = qobject_cast<lookup::SuchFenster*>(offenesGitter());
            zeichne(w);
            w->Text1[ef.box]->setText(ef.text);
            return gefiltert(w, fz, treffer);
        });
        fz.cpu.werte.removeFirst();
        fz.suche.werte.removeFirst();
        fz.serverCpu.werte.removeFirst();
        fz.zeilen = QString::number(treffer);
        if (g_server) {
            Verbindung v(datei);
            QString vorher;
            const filter::Bedingung b =
                wieDasGitter(v, {{ef.feld, filter::Klausel::Art::Beginnt, ef.text}},
                             QStringLiteral("T_Gesamt"), vorher);
            filterAnker(fz, vorher + wieDasGitterLiest(v, b, QStringLiteral("T_Gesamt")));
        } else {
            const QString wo = QStringLiteral("\"%1\" LIKE '%2'").arg(ef.feld, ef.shellMuster);
            fz.shell = anker(QStringLiteral("SELECT count(*) FROM \"T_Gesamt\" NOT INDEXED WHERE "
                                            "%1; SELECT * FROM \"T_Gesamt\" NOT INDEXED WHERE %1 "
                                            "LIMIT 30;")
                                 .arg(wo));
        }
        filterZeilen << fz;
    }
    tabelle << filterZeilen;

    // Header sorts in the order search (the first page painted), and the jump to its last row.
    err << "sort, jump ..." << Qt::endl;
    {
        struct Sortierung {
            QString feld;
            bool index;
        };
        for (const Sortierung& so : {Sortierung{QStringLiteral("M_Name"), true},
                                     Sortierung{QStringLiteral("M_Wohnort"), true},
                                     Sortierung{QStringLiteral("M_Strasse"), true},
                                     Sortierung{QStringLiteral("AustauschAm"), true},
                                     Sortierung{QStringLiteral("AuftragVom"), true}}) {
            Zeile z(
                QStringLiteral("header sort frmAlles by %1 (%2)")
                    .arg(so.feld, so.index ? QStringLiteral("index") : QStringLiteral("no index")),
                {}, false, so.index ? 0.0 : kZielOhneIndex);
            haupt->AuftragSuchen();
            lookup::GitterFenster* w = offenesGitter();
            zeichne(w);
            const int spalte = w->modell()->spalteVon(so.feld);
            z.programm = wiederhole(runs, [&] {
                w->modell()->ganzeTabelle();
                zeichne(w);
                return imGitter(w, z, true, [&] { w->grdDataGrid_HeadClick(spalte); });
            });
            z.cpu.werte.removeFirst();
            z.zeilen = QString::number(w->modell()->anzahl());
            schliesse(w);
            z.shell = anker(
                QStringLiteral("SELECT * FROM \"T_Gesamt\" ORDER BY %1, %2 LIMIT 30;")
                    .arg(Verbindung(datei).kopfOrdnung(QStringLiteral("T_Gesamt"), so.feld, false),
                         zeileSql));
            tabelle << z;
        }
        Zeile z(QStringLiteral("jump to the last row of frmAlles"), {});
        z.programm = wiederhole(runs, [&] {
            haupt->AuftragSuchen();
            lookup::GitterFenster* w = offenesGitter();
            zeichne(w);
            const double d = imGitter(w, z, false, [w] { zumEnde(w); });
            z.zeilen = QString::number(w->modell()->anzahl());
            schliesse(w);
            QCoreApplication::processEvents();
            return d;
        });
        z.shell = anker(
            QStringLiteral("SELECT * FROM \"T_Gesamt\" ORDER BY %1 DESC LIMIT 30;").arg(zeileSql));
        tabelle << z;
        // The same in the result of "*straße*" in the street box (the filter itself untimed).
        Zeile zt(QStringLiteral("jump to the last row of frmAlles filtered M_Strasse \"*straße*\""),
                 {});
        zt.programm = wiederhole(runs, [&] {
            haupt->AuftragSuchen();
            auto* w = qobject_cast<lookup::SuchFenster*>(offenesGitter());
            w->Text1[2]->setText(QStringLiteral("*straße*"));
            w->FilterEin();
            zeichne(w);
            const double d = imGitter(w, zt, true, [w] { zumEnde(w); });
            zt.zeilen = QString::number(w->modell()->anzahl());
            schliesse(w);
            QCoreApplication::processEvents();
            return d;
        });
        zt.cpu.werte.removeFirst();
        if (!g_server)
            zt.shell = anker(QStringLiteral("SELECT * FROM \"T_Gesamt\" NOT INDEXED WHERE "
                                            "\"M_Strasse\" LIKE '%straße%' ORDER BY %1 DESC LIMIT "
                                            "30;")
                                 .arg(zeileSql));
        tabelle << zt;
    }

    // 5. Order take-over with its client: the order search stands on a row far down the list
    // (a different one each run); from "zuordnen" until the main window is back and painted.
    err << "take-over ..." << Qt::endl;
    {
        const qint64 gesamt = zahlAus(datei, QStringLiteral("SELECT count(*) FROM \"T_Gesamt\""));
        QList<qint64> zeilen;
        for (int i = 0; i <= runs; ++i)
            zeilen << (gesamt / 2 + qint64(i) * 37813) % gesamt;
        int nr = 0;
        Zeile z(QStringLiteral("take-over of an order with its client (\"zuordnen\" in frmAlles)"),
                QStringLiteral("1 + 1"));
        z.programm = wiederhole(runs, [&] {
            const qint64 zeile = zeilen[nr++];
            leereFelder();
            haupt->AuftragSuchen();
            lookup::GitterFenster* w = offenesGitter();
            w->setzeAktuelleZeile(int(zeile));
            w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
            zeichne(w);
            QElapsedTimer t;
            const qint64 v = gelesenSeiten();
            t.start();
            w->Uebernehmen();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(); // the main window shown and painted
            const double d = ms(t);
            z.seiten.werte << double(gelesenSeiten() - v);
            return d;
        });
        if (e.Text2[0]->text().isEmpty() || e.Text1[0]->text().isEmpty())
            err << "take-over left the entry empty" << Qt::endl;
        // The shell reads the same two rows, the order by its rowid (the grid knows it), its
        // client by id (one process: the last run's order).
        z.shell = anker(QStringLiteral("SELECT * FROM \"T_Gesamt\" WHERE %2 = %1; SELECT "
                                       "\"A_Name\", \"A_Wohnort\", \"A_Strasse\", "
                                       "\"A_Hausnummer\", \"A_Telefon\", \"A_ID\", \"A_Privat\" "
                                       "FROM \"T_Auftraggeber\" WHERE \"A_ID\" = (SELECT \"A_ID\" "
                                       "FROM \"T_Gesamt\" WHERE %2 = %1) ORDER BY %2 LIMIT 1;")
                            .arg(zeilen.last() + 1)
                            .arg(zeileSql));
        tabelle << z;
    }

    // 6. Storing the order now in the entry (the one just taken over), through the main window's
    // "Speichern" button: notice window, question (answered Yes), insert, commit, main window
    // back.
    err << "storing ..." << Qt::endl;
    {
        Zeile z(QStringLiteral("storing an order (`DSspeichern`, \"Speichern\")"),
                QStringLiteral("+1"));
        stumm.texte.clear();
        // The entry holds the order taken over: it is stored as a new order each time.
        stumm.knopf = QStringLiteral("&Neuer Auftrag");
        z.programm = wiederholeGanz(runs, [&] {
            const qint64 v = gelesenSeiten();
            haupt->DatensatzSpeichern();
            QCoreApplication::processEvents(); // the main window back and painted
            z.seiten.werte << double(gelesenSeiten() - v);
        });
        if (stumm.texte.count(QStringLiteral("Daten wurden erfolgreich eingetragen")) != runs + 1)
            err << "storing failed: " << stumm.texte.join(QLatin1Char('|')) << Qt::endl;
        // The layout's fields only: the order number is unique, a copy of it would be refused.
        QStringList felder;
        for (const QString& f : schema::feldNamen(QStringLiteral("T_Gesamt")))
            felder << schema::q(f);
        z.shell =
            anker(QStringLiteral("%3; INSERT INTO \"T_Gesamt\" (%1) SELECT %1 FROM "
                                 "\"T_Gesamt\" WHERE %2 = 1; COMMIT;")
                      .arg(felder.join(QStringLiteral(", ")), zeileSql,
                           g_server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")),
                  false);
        tabelle << z;
    }

    // 7. The complete sheet of the order in the entry to PDF ("komplettblatt").
    err << "print ..." << Qt::endl;
    QTemporaryDir druckDir;
    {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(druckDir.filePath(QStringLiteral("alles.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        DruckModul::setzeDrucker(&pdf);
        Zeile z(QStringLiteral("complete sheet \"Alles\" to PDF (\"komplettblatt\")"),
                QStringLiteral("—"));
        z.programm = wiederholeGanz(runs, [&] { haupt->DruckeAlles(); });
        DruckModul::setzeDrucker(nullptr);
        tabelle << z;
    }

    // The orders stored above go again.
    {
        Verbindung v(datei);
        QSqlQuery q(v.db());
        if (!q.exec(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE %2 > %1")
                        .arg(letzteZeileVorher)
                        .arg(zeileSql)))
            err << "could not delete the stored orders" << Qt::endl;
    }

    // 8. Peak memory of a program that opens the order search and scrolls.
    err << "memory ..." << Qt::endl;
    QStringList speicher;
    {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--speicher"), appDir.path(), instanz + QStringLiteral("_m")});
        p.waitForFinished(-1);
        speicher = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    }

    if (g_server)
        out << "Server database: " << datei;
    else
        out << "File: " << datei << " (" << QFileInfo(datei).size() / (1024 * 1024) << " MiB)";
    out << ", " << runs << " runs after one warm-up, platform " << QGuiApplication::platformName()
        << "\n\n";
    drucke(out, tabelle);
    if (!g_server)
        out << "\nThe filters and header sorts in CPU time (user + system; hardly depends on what "
               "else runs):\n\n"
               "| Action | program CPU ms | sqlite3 shell, statements CPU ms | program / shell |\n"
               "|---|---|---|---|\n";
    for (const Zeile& z : std::as_const(tabelle)) {
        if (z.cpu.leer() || g_server)
            continue;
        out << "| " << z.aktion << " | " << spanne(z.cpu) << " | " << spanne(z.shell.anweisungenCpu)
            << " | " << verhaeltnis(z.cpu.median(), z.shell.anweisungenCpu.median()) << " |\n";
    }
    out << "\nThe search alone, like for like with the anchor's statements (from the click until "
           "the "
           "result is in the grid's model: probes, query, count; the painting of the rows that the "
           "table above includes left out):\n\n"
           "| Filter | search ms | "
        << (g_server ? "psql" : "sqlite3 shell")
        << ", statements ms | search / statements |\n"
           "|---|---|---|---|\n";
    for (const Zeile& z : std::as_const(tabelle)) {
        if (!z.istFilter)
            continue;
        out << "| " << z.aktion << " | " << spanne(z.suche) << " | " << spanne(z.shell.anweisungen)
            << " | " << verhaeltnis(z.suche.median(), z.shell.anweisungen.median()) << " |\n";
    }
    if (g_server && g_postmaster > 0) {
        out << "\nThe filters in CPU time: this program's process (user + system, median) and the "
               "server's processes (mean per run: the program's filter, and one whole psql run "
               "with its log-in):\n\n"
               "| Filter | program CPU ms | server CPU ms, program | server CPU ms, psql | "
               "server CPU, program / psql |\n"
               "|---|---|---|---|---|\n";
        for (const Zeile& z : std::as_const(tabelle)) {
            if (!z.istFilter || z.serverCpu.leer())
                continue;
            double summe = 0;
            for (double w : z.serverCpu.werte)
                summe += w;
            const double mittel = summe / double(z.serverCpu.werte.size());
            out << "| " << z.aktion << " | " << spanne(z.cpu) << " | "
                << QString::number(mittel, 'f', 1) << " | "
                << QString::number(z.ankerServerCpu, 'f', 1) << " | "
                << verhaeltnis(mittel, z.ankerServerCpu) << " |\n";
        }
    }
    out << "\nTargets: every clerk action at most " << g_zielAktion
        << " ms (a header sort without an index " << kZielOhneIndex << " ms)";
    if (g_server)
        out << ". psql runs the statements the program runs (the filter: the keys of the result "
               "in their order; the program also reads and paints the first rows).\n";
    else
        out << "; prefix filters at most " << kZielFilter
            << " × the shell's LIKE scan of the table (NOT INDEXED). Pages read: the program's "
               "reads of the file per action (median), of "
            << g_seitenDatei << " pages.\n";
    out << "`Warten(40)` alone (part of the start-up): " << spanne(warten) << " ms.\n";
    out << "First opening of each grid window in the program (its main window shown; the record "
           "selectors of the large searches made after the start, as the program does, in "
        << zahl(vorbereitetMs) << " ms): " << ersteOeffnung.join(QStringLiteral(", ")) << ".\n";
    if (speicher.size() == 7) {
        out << "\nMemory: a program that starts on the database, opens the order search ("
            << speicher[0] << " orders) and scrolls to the middle and to the end: peak "
            << zahl(speicher[3].toDouble()) << " MiB (VmHWM; after start-up "
            << zahl(speicher[1].toDouble()) << " MiB, after opening the order search "
            << zahl(speicher[2].toDouble())
            << " MiB); target under 200 MiB: " << (speicher[3].toDouble() < 200 ? "yes" : "**no**")
            << ".\n";
        out << "Scrolling there: scroll bar to the middle " << zahl(speicher[4].toDouble())
            << " ms, to the end " << zahl(speicher[5].toDouble()) << " ms, last row current "
            << zahl(speicher[6].toDouble()) << " ms.\n";
    } else {
        out << "\nMemory: the measuring process failed (" << speicher.join(' ') << ").\n";
    }
    double last[3] = {0, 0, 0};
    if (getloadavg(last, 3) == 3)
        out << "Load average at the start: " << lastAnfang[0] << ", " << lastAnfang[1] << ", "
            << lastAnfang[2] << "; at the end: " << last[0] << ", " << last[1] << ", " << last[2]
            << ".\n";
    return 0;
}
