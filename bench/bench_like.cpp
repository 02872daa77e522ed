// bench_like FILE [runs]
// Times the program's like() on a large database file (see vardel_generator) against SQLite's own
// LIKE: in this process on a plain connection, and in the sqlite3 shell. Prints medians.
#include "filter.h"
#include "treiber.h"
#include "verbindung.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// One timing result: the medians of the timed runs, and the count the queried statement returned.
struct Messung {
    double wand = 0; // median wall time, ms
    double cpu = 0;  // median CPU time (user + system) of this process and its children, ms
    // Count from the warm-up run; -1 is what the counting helpers return on failure, and miss sets
    // -2 when a timed run returns a different count than the warm-up.
    qint64 ergebnis = -1;
};

// Adds user and system time of this process and of its children that have ended and been waited
// for, so the sqlite3 shell runs started through QProcess are counted too.
double cpuMs() {
    rusage selbst{};
    rusage kinder{};
    getrusage(RUSAGE_SELF, &selbst);
    getrusage(RUSAGE_CHILDREN, &kinder);
    // Converts a timeval to milliseconds, e.g. 2 s and 500000 µs give 2500 ms.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(selbst.ru_utime) + ms(selbst.ru_stime) + ms(kinder.ru_utime) + ms(kinder.ru_stime);
}

// Sorts its own copy and takes the element at size/2, so for an even count the upper middle value
// wins: [1,2,3,4] gives 3; needs a non-empty list, which main guarantees by making at least one
// run.
double median(QList<double> werte) {
    std::sort(werte.begin(), werte.end());
    return werte.at(werte.size() / 2);
}

// The machine is shared, so besides the wall time the CPU time is kept: it hardly depends on what
// else runs.
Messung miss(int laeufe, const std::function<qint64()>& lauf) {
    Messung m;
    // The untimed warm-up's count becomes the reference that every timed run is compared against.
    m.ergebnis = lauf(); // warm-up: the file in the page cache
    QList<double> wand;
    QList<double> cpu;
    for (int i = 0; i < laeufe; ++i) {
        QElapsedTimer uhr;
        const double cpuVorher = cpuMs();
        uhr.start();
        const qint64 e = lauf();
        wand << uhr.nsecsElapsed() / 1e6;
        cpu << cpuMs() - cpuVorher;
        if (e != m.ergebnis)
            m.ergebnis = -2; // results differ between runs
    }
    m.wand = median(wand);
    m.cpu = median(cpu);
    return m;
}

// The first arg call fills %1 and %2 with wall and CPU time rounded to whole ms, the second fills
// %3 with the count: 12.6, 11.2 and 340 give "13 / 11 ms (340)".
QString zelle(const Messung& m) {
    return QStringLiteral("%1 / %2 ms (%3)")
        .arg(QString::number(m.wand, 'f', 0), QString::number(m.cpu, 'f', 0))
        .arg(m.ergebnis);
}

// Counts through the program's own connection v, the column headed as own like(); parameters are
// bound by position from 0, and an error or an empty result prints the error and returns -1.
qint64 zaehleQt(Verbindung& v, const QString& sql, const QVariantList& parameter = {}) {
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < parameter.size(); ++i)
        q.bindValue(i, parameter.at(i));
    if (!q.exec() || !q.next()) {
        QTextStream(stderr) << q.lastError().text() << Qt::endl;
        return -1;
    }
    return q.value(0).toLongLong();
}

// Counts on the plain read-only handle opened in main; a failed prepare leaves st null, which
// sqlite3_finalize accepts, and both that and a missing row give -1.
qint64 zaehleRoh(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// Steps through every row of a query with bound texts, the way a grid reads the rowids of a
// filtered result; returns the number of rows.
qint64 zaehleZeilen(sqlite3* db, const QString& sql, const QVariantList& parameter) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    // SQLite numbers parameters from 1, hence i + 1; SQLITE_TRANSIENT makes SQLite copy the text,
    // since t is destroyed at the end of each iteration.
    for (int i = 0; i < parameter.size(); ++i) {
        const QByteArray t = parameter.at(i).toString().toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    qint64 n = 0;
    // Adds one per row with a positive rowid; any result other than a row, an error included, ends
    // the loop, so an error midway yields the rows counted so far.
    while (sqlite3_step(st) == SQLITE_ROW)
        n += sqlite3_column_int64(st, 0) > 0;
    sqlite3_finalize(st);
    return n;
}

// Runs the shell read-only with the file and statement as arguments and waits up to 600000 ms; a
// timeout or non-zero exit gives -1, and output that is not a number parses as 0.
qint64 zaehleShell(const QString& datei, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), datei, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    if (a.size() < 2 || !QFile::exists(a.at(1))) {
        QTextStream(stderr) << "Aufruf: bench_like DATEI [Läufe=7]" << Qt::endl;
        return 2;
    }
    const QString datei = a.at(1);
    // A run count of 0 or a non-number parses to 0 and is raised to 1; without the argument 7 runs
    // are made.
    const int laeufe = a.size() > 2 ? std::max(1, a.at(2).toInt()) : 7;

    Verbindung v(datei);
    if (!v.ok()) {
        QTextStream(stderr) << v.fehler().beschreibung << Qt::endl;
        return 1;
    }
    sqlite3* roh = nullptr;
    // A second, read-only connection beside v, opened without any of the program's setup; its
    // result is not checked.
    sqlite3_open_v2(QFile::encodeName(datei).constData(), &roh, SQLITE_OPEN_READONLY, nullptr);

    const QStringList abfragen = {
        QStringLiteral("SELECT count(*) FROM T_Gesamt WHERE M_Name LIKE 'Mü%' AND "
                       "M_Wohnort LIKE 'K%'"),
        QStringLiteral("SELECT count(*) FROM T_Gesamt WHERE M_Strasse LIKE '%straße%'"),
        QStringLiteral("SELECT count(*) FROM T_Gesamt WHERE M_Name LIKE '%ö%'"),
        QStringLiteral("SELECT count(*) FROM T_Auftraggeber WHERE A_Name LIKE 'wohn%' AND "
                       "A_Wohnort LIKE 'k_ln'"),
    };
    out << "| Abfrage | eigenes like() | eingebautes LIKE, gleicher Prozess | sqlite3-Shell | "
           "eigenes / Shell (Wand, CPU) |\n|---|---|---|---|---|\n";
    // Measured once before the loop and printed last, as the shell's start-up cost to set against
    // the shell column.
    const Messung leer =
        miss(laeufe, [&] { return zaehleShell(datei, QStringLiteral("SELECT 1")); });
    for (const QString& sql : abfragen) {
        const Messung eigen = miss(laeufe, [&] { return zaehleQt(v, sql); });
        const Messung eingebaut = miss(laeufe, [&] { return zaehleRoh(roh, sql); });
        const Messung shell = miss(laeufe, [&] { return zaehleShell(datei, sql); });
        // Everything from "FROM" on goes into the cell, so the common "SELECT count(*) " is
        // dropped.
        out << "| `" << sql.mid(sql.indexOf(QLatin1String("FROM"))) << "` | " << zelle(eigen)
            << " | " << zelle(eingebaut) << " | " << zelle(shell) << " | "
            << QString::number(eigen.wand / shell.wand, 'f', 2) << ", "
            << QString::number(eigen.cpu / shell.cpu, 'f', 2) << " |\n";
    }
    // The way the search windows filter: the typed text through filter::bedingung, bound.
    const filter::Bedingung b = filter::bedingung(
        {{QStringLiteral("M_Name"), filter::Klausel::Art::Beginnt, QStringLiteral("mü")},
         {QStringLiteral("M_Wohnort"), filter::Klausel::Art::Beginnt, QStringLiteral("k")}});
    const QString gefiltert = QStringLiteral("SELECT count(*) FROM T_Gesamt WHERE ") + b.sql;
    const Messung filterMessung = miss(laeufe, [&] { return zaehleQt(v, gefiltert, b.parameter); });
    out << "\nSuchfenster-Filter (`" << gefiltert << "`, Muster gebunden): " << zelle(filterMessung)
        << "\n";
    // Same condition and bound texts as the count above, but every matching rowid is stepped
    // through in order.
    const QString zeilen = QStringLiteral("SELECT rowid FROM T_Gesamt WHERE ") + b.sql +
                           QStringLiteral(" ORDER BY rowid");
    out << "Die rowids dieses Filters, wie ein Gitter sie liest (`" << zeilen << "`): "
        << zelle(miss(laeufe,
                      [&] { return zaehleZeilen(sqliteHandle(v.db()), zeilen, b.parameter); }))
        << "\n";
    out << "Start der sqlite3-Shell allein (`SELECT 1`): " << zelle(leer) << "\n";
    out << "Wandzeit / CPU-Zeit, Mediane aus " << laeufe
        << " Läufen nach einem Aufwärmlauf; in Klammern die Anzahl der Treffer." << Qt::endl;
    sqlite3_close(roh);
    return 0;
}
