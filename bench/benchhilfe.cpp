/*
 * Provides the shared tooling of the benchmarks: a dialog replacement that records texts instead
 * of waiting, repeated timing with medians, and runs of the sqlite3 and psql command-line tools
 * whose own statement times are parsed from their output. It also measures CPU time, load and peak
 * memory, counts reads through a SQLite file layer, makes the large test file and paints or closes
 * grid windows. The timing helpers follow one pattern: one run first to warm caches, its result
 * dropped, then the requested number of runs collected into a Reihe. The read counter keeps
 * process-wide state (the wrapped default layer, a shared method table and an atomic count), set
 * up on the first call to gelesenSeiten, so only connections that open with the default layer
 * after that call are counted.
 */
#include "benchhilfe.h"

#include "gitterbasis.h"
#include "verbindung.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/resource.h>

namespace bench {

// Hands this object to setzeDialoge so it takes the place of the dialogs for as long as it lives;
// the destructor hands over nullptr again.
StilleDialoge::StilleDialoge(bool ja, bool laut) : m_ja(ja), m_laut(laut) {
    setzeDialoge(this);
}

StilleDialoge::~StilleDialoge() {
    setzeDialoge(nullptr);
}

// Every text is kept in texte in the order asked, whatever kind of box it came from; with m_laut
// it is also echoed to stderr prefixed by its kind, e.g. "frage: ...".
void StilleDialoge::merke(const char* art, const QString& t) {
    texte << t;
    if (m_laut)
        QTextStream(stderr) << art << ": " << t << Qt::endl;
}

void StilleDialoge::meldung(const QString& t) {
    merke("meldung", t);
}

void StilleDialoge::hinweis(const QString& t, Symbol, const QString&) {
    merke("hinweis", t);
}

// Every yes/no question is answered with m_ja; the default passed in is ignored.
bool StilleDialoge::frage(const QString& t, const QString&, Symbol, bool) {
    merke("frage", t);
    return m_ja;
}

int StilleDialoge::wahl(const QString& t, const QString&, Symbol, const QStringList& knoepfe,
                        int standard, int abbruch) {
    merke("wahl", t);
    // When knopf matches a caption in knoepfe its index wins; otherwise m_ja picks between the
    // default and the cancelling index. Example: knoepfe {"Ja","Nein","Abbrechen"} with knopf
    // "Nein" returns 1 whatever m_ja says.
    const int i = knoepfe.indexOf(knopf);
    return i >= 0 ? i : m_ja ? standard : abbruch;
}

// Every input request returns no value.
std::optional<QString> StilleDialoge::eingabe(const QString& t, const QString&, const QString&) {
    merke("eingabe", t);
    return std::nullopt;
}

// nsecsElapsed in nanoseconds divided by a million gives fractional milliseconds, e.g. 2 500 000
// ns gives 2.5.
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Sorts a copy so werte keep their run order; an empty series yields 0, as min and max do. An odd
// count takes the middle, {5,1,3} gives 3; an even one averages the two middle values, {4,1,3,2}
// sorts to 1,2,3,4 and gives 2.5.
double Reihe::median() const {
    if (werte.isEmpty())
        return 0;
    QList<double> w = werte;
    std::sort(w.begin(), w.end());
    const qsizetype n = w.size();
    return n % 2 ? w[n / 2] : (w[n / 2 - 1] + w[n / 2]) / 2.0;
}

double Reihe::min() const {
    return werte.isEmpty() ? 0 : *std::min_element(werte.begin(), werte.end());
}

double Reihe::max() const {
    return werte.isEmpty() ? 0 : *std::max_element(werte.begin(), werte.end());
}

// The child is this same executable, and the timer starts before it is launched, so the time
// includes process start-up. Stdout is collected cumulatively because the marker may arrive split
// over several reads.
double zeitBisSichtbar(const QStringList& argumente) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), argumente);
    double zeit = -1;
    QByteArray aus;
    // waitForReadyRead returns false when the child ends or 60 s pass without output, which leaves
    // zeit at -1.
    while (p.waitForReadyRead(60000)) {
        aus += p.readAllStandardOutput();
        if (aus.contains("sichtbar")) {
            zeit = ms(t);
            break;
        }
    }
    p.waitForFinished(60000);
    // A nonzero exit code discards even a time that was seen.
    return p.exitCode() == 0 ? zeit : -1;
}

// getloadavg reports how many of the three averages it filled; anything short of 3 gives "?". Each
// value gets two decimals, e.g. "0.52, 0.61, 0.70".
QString lastMittel() {
    double l[3] = {};
    if (getloadavg(l, 3) != 3)
        return QStringLiteral("?");
    return QStringLiteral("%1, %2, %3")
        .arg(l[0], 0, 'f', 2)
        .arg(l[1], 0, 'f', 2)
        .arg(l[2], 0, 'f', 2);
}

// Adds user and system time from getrusage, each timeval taken as seconds × 1000 plus microseconds
// / 1000; RUSAGE_CHILDREN covers only children that have ended and been waited for.
double cpuMs(bool kinder) {
    const auto summe = [](int wer) {
        rusage r{};
        getrusage(wer, &r);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
        return ms(r.ru_utime) + ms(r.ru_stime);
    };
    return summe(RUSAGE_SELF) + (kinder ? summe(RUSAGE_CHILDREN) : 0.0);
}

// The first call's result is dropped: with runs 3, lauf runs four times and the Reihe holds three
// values. runs of 0 or less gives an empty Reihe.
Reihe wiederhole(int runs, const std::function<double()>& lauf) {
    Reihe r;
    lauf(); // warms the file cache, fonts, prepared paths
    for (int i = 0; i < runs; ++i)
        r.werte << lauf();
    return r;
}

// f is captured by reference, which holds because wiederhole calls the lambda only before it
// returns.
Reihe wiederholeGanz(int runs, const std::function<void()>& f) {
    return wiederhole(runs, [&] {
        QElapsedTimer t;
        t.start();
        f();
        return ms(t);
    });
}

bool shellVorhanden() {
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

// Each run is a fresh process fed the script on stdin; closing the write channel ends the input so
// the shell runs the statements and exits. ".timer on" makes it print one "Run Time" line per
// statement.
ShellZeiten shell(const QString& datei, const QString& sql, int runs, bool nurLesen) {
    ShellZeiten z;
    if (!shellVorhanden())
        return z;
    QStringList argumente;
    if (nurLesen)
        argumente << QStringLiteral("-readonly");
    argumente << datei;
    const QByteArray eingabe = (QStringLiteral(".timer on\n") + sql + QLatin1Char('\n')).toUtf8();
    // i runs from 0 to runs inclusive: runs + 1 processes, the first only warming up.
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("sqlite3"), argumente);
        p.write(eingabe);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const double ganz = ms(t);
        const QByteArray aus = p.readAllStandardOutput();
        // "Run Time: real 0.105 user 0.070000 sys 0.035000", seconds
        double summe = 0;
        double cpu = 0;
        // The line splits on single spaces: index 3 is real, 5 user and 7 sys, each in seconds.
        // The sample line gives 105 ms statement time and 70 + 35 = 105 ms CPU; several statements
        // add up.
        for (const QByteArray& zeile : aus.split('\n')) {
            if (!zeile.startsWith("Run Time: real "))
                continue;
            const QList<QByteArray> teil = zeile.split(' ');
            summe += teil.value(3).toDouble() * 1000.0;
            cpu += (teil.value(5).toDouble() + teil.value(7).toDouble()) * 1000.0;
        }
        const QByteArray fehler = p.readAllStandardError();
        if (!fehler.isEmpty())
            QTextStream(stderr) << "sqlite3: " << fehler;
        // Overwritten on each pass, so the output of the last run remains.
        z.ausgabe = QString::fromUtf8(aus);
        if (i == 0)
            continue; // warms the file cache
        z.prozess.werte << ganz;
        z.anweisungen.werte << summe;
        z.anweisungenCpu.werte << cpu;
    }
    return z;
}

bool psqlVorhanden() {
    return !QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty();
}

// -X skips the user's startup file, and -A, -t and -q give unaligned, rows-only, quiet output, so
// only query results and timing lines appear; the URI carries the connection.
ShellZeiten psql(const QString& uri, const QString& sql, int runs) {
    ShellZeiten z;
    if (!psqlVorhanden())
        return z;
    const QByteArray eingabe = (QStringLiteral("\\timing on\n") + sql + QLatin1Char('\n')).toUtf8();
    // Multiline so that ^ matches at each line start; each "Time: N ms" line printed by \timing
    // adds N, already in milliseconds.
    static const QRegularExpression zeit(QStringLiteral("^Time: ([0-9.]+) ms"),
                                         QRegularExpression::MultilineOption);
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-Atq"), uri});
        p.write(eingabe);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const double ganz = ms(t);
        z.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
        double summe = 0;
        auto it = zeit.globalMatch(z.ausgabe);
        while (it.hasNext())
            summe += it.next().captured(1).toDouble();
        const QByteArray fehler = p.readAllStandardError();
        if (!fehler.isEmpty())
            QTextStream(stderr) << "psql: " << fehler;
        if (i == 0)
            continue; // warms the server's cache
        z.prozess.werte << ganz;
        z.anweisungen.werte << summe;
    }
    return z;
}

// Each value replaces the first remaining '?' in turn, so values must come in placeholder order;
// formatValue writes each one as a literal in the way the connection's driver quotes it.
QString mitWerten(Verbindung& v, QString sql, const QVariantList& werte) {
    for (const QVariant& w : werte) {
        QSqlField f(QString(), w.metaType());
        f.setValue(w);
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, v.db().driver()->formatValue(f));
    }
    return sql;
}

namespace {

// A file of the counting layer: SQLite's own file behind it.
struct ZaehlDatei {
    // Must stay first: SQLite handles the pointer to basis as the sqlite3_file, and echt() and the
    // method lambdas cast it back to ZaehlDatei.
    sqlite3_file basis;
    // Points into the same allocation just past this struct, where the default layer's own file
    // object lives; szOsFile reserves room for both.
    sqlite3_file* echt;
    // Set from SQLITE_OPEN_MAIN_DB, so journal and temporary files are not counted.
    bool hauptDatei;
};
// The default layer captured at registration; all real file work is forwarded to it.
sqlite3_vfs* g_echt = nullptr;
// The counting layer: a copy of the default with its own name, file size and xOpen.
sqlite3_vfs g_zaehler;
// One method table shared by every counted file; iVersion 0 means it is not yet built.
sqlite3_io_methods g_methoden;
// Atomic, so increments from connections on different threads are not lost.
std::atomic<qint64> g_gelesen{0};

sqlite3_file* echt(sqlite3_file* f) {
    return reinterpret_cast<ZaehlDatei*>(f)->echt;
}

// Lays the real file directly behind the wrapper (z + 1), opens it through the default layer and,
// on success, points the wrapper at the forwarding table.
int zaehlOeffne(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* aus) {
    auto* z = reinterpret_cast<ZaehlDatei*>(f);
    z->echt = reinterpret_cast<sqlite3_file*>(z + 1);
    z->hauptDatei = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_echt->xOpen(g_echt, name, z->echt, flags, aus);
    // On failure, or when the real file has no methods, basis.pMethods is left null, which tells
    // SQLite there is nothing to close.
    if (rc != SQLITE_OK || !z->echt->pMethods) {
        z->basis.pMethods = nullptr;
        return rc;
    }
    // Built once, on the first successful open, from a copy of the real table; every member used
    // is replaced by a forwarder that reaches the file's own real methods through echt(), so files
    // with different real tables still reach their own.
    if (g_methoden.iVersion == 0) {
        g_methoden = *z->echt->pMethods;
        g_methoden.xClose = [](sqlite3_file* f) { return echt(f)->pMethods->xClose(echt(f)); };
        g_methoden.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 ab) {
            // Counts one per xRead call on a main database file, whatever the size of the read.
            if (reinterpret_cast<ZaehlDatei*>(f)->hauptDatei)
                ++g_gelesen;
            return echt(f)->pMethods->xRead(echt(f), p, n, ab);
        };
        g_methoden.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 ab) {
            return echt(f)->pMethods->xWrite(echt(f), p, n, ab);
        };
        g_methoden.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return echt(f)->pMethods->xTruncate(echt(f), n);
        };
        g_methoden.xSync = [](sqlite3_file* f, int fl) {
            return echt(f)->pMethods->xSync(echt(f), fl);
        };
        g_methoden.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return echt(f)->pMethods->xFileSize(echt(f), n);
        };
        g_methoden.xLock = [](sqlite3_file* f, int l) {
            return echt(f)->pMethods->xLock(echt(f), l);
        };
        g_methoden.xUnlock = [](sqlite3_file* f, int l) {
            return echt(f)->pMethods->xUnlock(echt(f), l);
        };
        g_methoden.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return echt(f)->pMethods->xCheckReservedLock(echt(f), r);
        };
        g_methoden.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return echt(f)->pMethods->xFileControl(echt(f), op, a);
        };
        g_methoden.xSectorSize = [](sqlite3_file* f) {
            return echt(f)->pMethods->xSectorSize(echt(f));
        };
        g_methoden.xDeviceCharacteristics = [](sqlite3_file* f) {
            return echt(f)->pMethods->xDeviceCharacteristics(echt(f));
        };
        // Shared memory and memory mapping are not passed on: the program uses neither (rollback
        // journal, no mmap), and SQLite then does without.
        g_methoden.iVersion = 1;
    }
    z->basis.pMethods = &g_methoden;
    return rc;
}

} // namespace

// The first call takes the current default layer, copies it under a new name with room for the
// wrapper and registers it as the new default (second argument 1); later calls only read the
// count. Connections opened before that keep their layer.
qint64 gelesenSeiten() {
    if (!g_echt) {
        g_echt = sqlite3_vfs_find(nullptr);
        g_zaehler = *g_echt;
        g_zaehler.zName = "vardel_zaehler";
        g_zaehler.szOsFile = int(sizeof(ZaehlDatei)) + g_echt->szOsFile;
        g_zaehler.xOpen = zaehlOeffne;
        sqlite3_vfs_register(&g_zaehler, 1);
    }
    return g_gelesen.load();
}

qint64 seitenDerDatei(const QString& datei) {
    sqlite3* db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(datei).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// The VmHWM line reads like "VmHWM:   204800 kB": after the label and trimming, the first word
// divided by 1024 gives MiB, here 200. Without that file ru_maxrss is used, which Linux also
// reports in kilobytes.
double spitzeMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& zeile : f.readAll().split('\n'))
            if (zeile.startsWith("VmHWM:"))
                return zeile.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

QString standardDatei() {
    return QDir::tempPath() + QStringLiteral("/vardel_1m.dat");
}

// An existing file is taken as it is, without checking its counts. The generator must lie in this
// program's directory, and its output goes straight to this terminal through forwarded channels.
// Success needs a normal exit, code 0 and the file present afterwards.
bool sorgeFuerDatei(const QString& pfad, qint64 auftraege, int kunden) {
    if (QFileInfo::exists(pfad))
        return true;
    const QString generator =
        QCoreApplication::applicationDirPath() + QStringLiteral("/vardel_generator");
    QTextStream(stderr) << "Making " << pfad << " with " << generator << " ..." << Qt::endl;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(generator, {pfad, QString::number(auftraege), QString::number(kunden)});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QTextStream(stderr) << "vardel_generator failed: " << p.errorString() << Qt::endl;
        return false;
    }
    return QFileInfo::exists(pfad);
}

namespace {
// Notes whether a widget was painted.
class Malwaechter : public QObject {
public:
    // Installs itself as event filter on w; the destructor removes it again through m_w, so the
    // watcher must not outlive the widget.
    explicit Malwaechter(QWidget* w) : m_w(w) { w->installEventFilter(this); }
    ~Malwaechter() override { m_w->removeEventFilter(this); }
    bool gemalt = false;
    // Only records paint events; returning false lets the widget paint as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            gemalt = true;
        return false;
    }

private:
    QWidget* m_w;
};
} // namespace

// Watches the grid's viewport while pending events run. grab() renders the viewport into a pixmap,
// which paints it, and is used only when no paint came, so the rows are painted once either way.
void zeichne(lookup::GitterFenster* w) {
    QWidget* zeilen = w->grdDataGrid->Tabelle->viewport();
    Malwaechter waechter(zeilen);
    QCoreApplication::processEvents();
    // The window system has not asked for a paint yet (a window just shown on X11): paint the
    // rows now, so that they are read either way, once.
    if (!waechter.gemalt)
        zeilen->grab();
}

// Calls DatenUebernehmen(false) on the window, then delivers pending DeferredDelete events at
// once; outside a running event loop, objects scheduled with deleteLater would otherwise stay
// alive.
void schliesse(lookup::GitterFenster* w) {
    w->DatenUebernehmen(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first visible top-level widget that is a GitterFenster; hidden ones are skipped.
lookup::GitterFenster* offenesGitter() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<lookup::GitterFenster*>(w); g && g->isVisible())
            return g;
    return nullptr;
}

// 3.14 gives "3.1" and 12.6 gives "13".
QString zahl(double v) {
    return QString::number(v, 'f', v < 10 ? 1 : 0);
}

// a divided by b with two decimals, e.g. 3 and 2 give "1.50"; a b of zero or below gives a dash.
QString verhaeltnis(double a, double b) {
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("—");
}

} // namespace bench
