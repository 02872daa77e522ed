// bench_export [FILE] [runs]
// The CSV export of the order search window's rows (all orders, stored order) beside the sqlite3
// shell writing the same rows with ".mode csv"; then a backup of the file while another process
// (this program again, "--schreiber") stores orders in a loop: how long the copy takes, the
// longest time it held the file for reading at once, and the longest delay one store saw (and
// how much of it was waiting for the file's lock), beside the same stores without a backup and
// during the sqlite3 shell's ".backup". Each
// backup is the day's automatic one: the copy, then the backup before it deleted. Prints
// Markdown tables. Works on a copy of FILE.
#include "ausgabe.h"
#include "benchhilfe.h"
#include "csvexport.h"
#include "datenbank.h"
#include "schema.h"
#include "sicherung.h"
#include "tabellenmodell.h"
#include "treiber.h"
#include "verbindung.h"
#include "zeilenquelle.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sqlite3.h>
#include <unistd.h>

using namespace bench;

namespace {

// How long the current store waited for the file's lock so far: the writer waits as the program
// does, a few milliseconds at a time, and adds the waits up.
thread_local double gewartetMs = 0;
int warteUndZaehle(void*, int) {
    QElapsedTimer uhr;
    uhr.start();
    sqlite3_sleep(2 + std::rand() % 14);
    gewartetMs += double(uhr.nsecsElapsed()) / 1e6;
    return 1;
}

// The second workstation: stores until STOP exists, then prints "n fehler laengste_ms ueber100
// p99_ms laengstes_warten_ms".
int schreiber(const QString& pfad, const QString& stop) {
    Verbindung v(pfad);
    if (!v.ok())
        return 3;
    const QString sql =
        schema::einfuegen(QStringLiteral("T_Gesamt"),
                          {"M_Name", "M_Wohnort", "M_Strasse", "M_Hausnummer", "M_Telefon",
                           "Innen/Aussen", "Telefonisch", "Leerwohnung", "M_Privat", "A_ID"});
    qint64 n = 0, fehler = 0;
    double laengste = 0, laengstesWarten = 0;
    QList<double> dauern;
    std::printf("bereit\n");
    std::fflush(stdout);
    while (!QFile::exists(stop)) {
        QElapsedTimer uhr;
        uhr.start();
        bool ok = false;
        gewartetMs = 0;
        {
            Schreibtransaktion t(v);
            // A reader (the backup) can only hold up the insert and the commit.
            sqlite3_busy_handler(sqliteHandle(v.db()), warteUndZaehle, nullptr);
            if (t.ok()) {
                QSqlQuery q(v.db());
                q.prepare(sql);
                for (const QVariant& w :
                     QVariantList{"Bench", "Ort", "Weg", "1", "0", 3, 0, 0, 0, 1})
                    q.addBindValue(w);
                ok = q.exec();
                q.finish();
                ok = ok && t.commit();
            }
        }
        dauern << ms(uhr);
        laengste = std::max(laengste, dauern.last());
        laengstesWarten = std::max(laengstesWarten, gewartetMs);
        ok ? ++n : ++fehler;
        QThread::msleep(2);
    }
    std::sort(dauern.begin(), dauern.end());
    const qsizetype ueber100 = dauern.end() - std::upper_bound(dauern.begin(), dauern.end(), 100.0);
    const double p99 = dauern.isEmpty() ? 0 : dauern.at((dauern.size() - 1) * 99 / 100);
    std::printf("%lld %lld %.1f %lld %.1f %.1f\n", n, fehler, laengste, qint64(ueber100), p99,
                laengstesWarten);
    std::fflush(stdout);
    return 0;
}

struct Last {
    qint64 stores = 0, fehler = 0;
    double laengsteMs = 0;
    qint64 ueber100 = 0; // stores that took longer than 100 ms
    double p99Ms = 0;
    double wartenMs = 0; // the longest wait of one store for the file's lock
};

// Runs arbeit while a second process stores in a loop; returns what that process saw.
Last unterLast(const QString& datei, const std::function<void()>& arbeit) {
    // What ran before (the CSV files, the copy of the file) goes to the disk first: the stores
    // measured wait only for what happens while they run.
    ::sync();
    const QString stop = datei + QStringLiteral(".stop");
    QFile::remove(stop);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {"--schreiber", datei, stop});
    p.waitForReadyRead(30000);
    p.readLine();
    QThread::msleep(300);
    arbeit();
    QThread::msleep(300);
    QFile f(stop);
    f.open(QIODevice::WriteOnly);
    f.close();
    p.waitForFinished(60000);
    const QStringList t = QString::fromUtf8(p.readAllStandardOutput()).split(' ');
    QFile::remove(stop);
    return {t.value(0).toLongLong(), t.value(1).toLongLong(), t.value(2).toDouble(),
            t.value(3).toLongLong(), t.value(4).toDouble(),   t.value(5).toDouble()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--schreiber") {
        QCoreApplication app(argc, argv);
        return schreiber(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString quelle = QFileInfo(args.value(1, standardDatei())).absoluteFilePath();
    const int runs = args.size() > 2 && args.at(2).toInt() > 0 ? args.at(2).toInt() : 3;
    if (!sorgeFuerDatei(quelle))
        return 1;
    QTextStream out(stdout);
    // The machine's load at the start and at the end of the run (other work shares the cores).
    const auto last = [] {
        double l[3] = {0, 0, 0};
        getloadavg(l, 3);
        return QString::number(l[0], 'f', 2);
    };
    const QString lastAnfang = last();
    // A copy of its own: the backup part stores into it.
    const QString datei = QDir::tempPath() + QStringLiteral("/vardel_export_bench.dat");
    QFile::remove(datei);
    if (!QFile::copy(quelle, datei))
        return 1;
    // What the program's start-up gives an older file (order numbers, kept counts, indexes), all
    // of it at once.
    for (int i = 0; i < 100 && schema::legeIndexeAn(datei, 600000) == schema::IndexStand::Teilweise;
         ++i) {
    }

    // ---- CSV export ----
    Zeilenquelle m(QStringLiteral("T_Gesamt"));
    if (!m.oeffne(datei))
        return 1;
    const qint64 zeilen = m.anzahl();
    const QString csvDatei = QDir::tempPath() + QStringLiteral("/vardel_export_bench.csv");
    const QString shellCsv = QDir::tempPath() + QStringLiteral("/vardel_export_shell.csv");
    const QString shellSql =
        QStringLiteral(".headers on\n.mode csv\n.output %1\nSELECT * FROM \"T_Gesamt\" ORDER "
                       "BY rowid;\n.output stdout\n")
            .arg(shellCsv);
    // The program and the shell alternate (each with a warm-up run first), so that both see the
    // same load.
    Reihe programm, programmCpu;
    ShellZeiten sh;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        QString fehler;
        lookup::csv::exportiere(
            m, csvDatei, [](qint64, qint64) { return true; }, &fehler);
        const double wand = ms(t), c = cpuMs() - cpu;
        if (i > 0) {
            programm.werte << wand;
            programmCpu.werte << c;
        }
        const ShellZeiten einmal = shell(datei, shellSql, i > 0 ? 1 : 0);
        sh.anweisungen.werte << einmal.anweisungen.werte;
        sh.anweisungenCpu.werte << einmal.anweisungenCpu.werte;
        sh.prozess.werte << einmal.prozess.werte;
    }
    const qint64 csvBytes = QFileInfo(csvDatei).size();
    out << "### CSV export of " << zeilen << " orders\n\n"
        << "| | ms: median (min–max) | file MB |\n|---|---|---|\n"
        << "| program (Als CSV exportieren) | " << zahl(programm.median()) << " ("
        << zahl(programm.min()) << "–" << zahl(programm.max()) << ") | "
        << zahl(csvBytes / 1048576.0) << " |\n"
        << "| sqlite3 shell `.mode csv`, statements | " << zahl(sh.anweisungen.median()) << " | "
        << zahl(QFileInfo(shellCsv).size() / 1048576.0) << " |\n"
        << "| sqlite3 shell, whole process | " << zahl(sh.prozess.median()) << " | |\n"
        << "| **program / shell process** | " << verhaeltnis(programm.median(), sh.prozess.median())
        << " | |\n"
        << "| program / shell statements | "
        << verhaeltnis(programm.median(), sh.anweisungen.median()) << " | |\n"
        << "| CPU ms: program / shell statements (user + system) | " << zahl(programmCpu.median())
        << " / " << zahl(sh.anweisungenCpu.median()) << " = "
        << verhaeltnis(programmCpu.median(), sh.anweisungenCpu.median()) << " | |\n\n";
    QFile::remove(csvDatei);
    QFile::remove(shellCsv);
    // ---- 200 complete sheets into one PDF (the drawing part of "Auswahl als PDF speichern …")
    // ----
    {
        QList<DruckDaten> blaetter;
        for (int i = 0; i < 200; ++i) {
            DruckDaten d;
            const std::pair<Auftrag::Feld, QString> mieter[] = {
                {Auftrag::MName, QStringLiteral("Mieter %1").arg(i)},
                {Auftrag::MWohnort, "Bremen"},
                {Auftrag::MStrasse, "Weserstraße"},
                {Auftrag::MHausnummer, "12"},
                {Auftrag::MTelefon, "0421"},
                {Auftrag::Bemerkung, "Schlüssel beim Hausmeister, Hund im Hof"}};
            for (const auto& [f, t] : mieter)
                d.auftrag.setze(f, t);
            const std::pair<Kunde::Feld, QString> kunde[] = {{Kunde::AName, "Wohnbau Nord"},
                                                             {Kunde::AWohnort, "Hamburg"},
                                                             {Kunde::AStrasse, "Alsterweg"},
                                                             {Kunde::AHausnummer, "3"},
                                                             {Kunde::ATelefon, "040 1"}};
            for (const auto& [f, t] : kunde)
                d.kunde.setze(f, t);
            blaetter << d;
        }
        const QString pdf = QDir::tempPath() + QStringLiteral("/vardel_export_bench.pdf");
        const Reihe seiten = wiederhole(runs, [&] {
            QElapsedTimer t;
            t.start();
            QString fehler;
            ausgabe::schreibePdf(pdf, blaetter, {}, &fehler);
            return ms(t);
        });
        out << "### 200 complete sheets into one PDF\n\n| | ms: median (min–max) | file MB |\n"
            << "|---|---|---|\n| program | " << zahl(seiten.median()) << " (" << zahl(seiten.min())
            << "–" << zahl(seiten.max()) << ") | " << zahl(QFileInfo(pdf).size() / 1048576.0)
            << " |\n\n";
        QFile::remove(pdf);
    }
    if (args.contains(QStringLiteral("--nur-csv"))) {
        out << "Load average (1 min): " << lastAnfang << " at the start, " << last()
            << " at the end.\n";
        QFile::remove(datei);
        return 0;
    }

    // ---- Backup while another process stores ----
    QList<double> kopierMs;
    QList<qint64> sperreMs;
    QList<Last> mit;
    int neustarts = 0, zwischenSyncs = 0;
    bool alleOk = true;
    // Each run is the day's automatic backup: the copy, then the older one deleted.
    const QString ordner = QDir::tempPath() + QStringLiteral("/vardel_export_bench_sicherungen");
    QDir(ordner).removeRecursively();
    QDir().mkpath(ordner);
    const QDateTime heute = QDateTime::currentDateTime();
    for (int i = 0; i < runs; ++i) {
        const QString ziel = QDir(ordner).filePath(
            sicherung::dateiname(heute.addDays(i), sicherung::Art::Automatisch));
        sicherung::Ergebnis e;
        double dauer = 0;
        mit << unterLast(datei, [&] {
            QElapsedTimer t;
            t.start();
            e = sicherung::kopiere(datei, ziel);
            sicherung::raeumeAuf(ordner, 1);
            dauer = ms(t);
        });
        alleOk = alleOk && e.ok;
        kopierMs << dauer;
        sperreMs << e.laengsteSperreMs;
        neustarts = std::max(neustarts, e.neustarts);
        zwischenSyncs = std::max(zwischenSyncs, e.zwischenSyncs);
    }
    // The same stores for as long as all backups took together, without a backup.
    const Last ohne = unterLast(datei, [&] {
        QThread::msleep(ulong(std::accumulate(kopierMs.begin(), kopierMs.end(), 0.0)));
    });
    QDir(ordner).removeRecursively();
    // The same stores during the sqlite3 shell's ".backup" (the anchor: one step over the whole
    // file, holding it for reading until the copy is written).
    Last shellLast;
    double shellKopieMs = 0;
    bool shellKopieOk = false;
    if (shellVorhanden()) {
        const QString kopie = QDir::tempPath() + QStringLiteral("/vardel_export_bench_shell.dat");
        QFile::remove(kopie);
        shellLast = unterLast(datei, [&] {
            QProcess p;
            p.start(QStringLiteral("sqlite3"), {datei, QStringLiteral(".timeout 10000"),
                                                QStringLiteral(".backup '%1'").arg(kopie)});
            QElapsedTimer t;
            t.start();
            p.waitForFinished(-1);
            shellKopieMs = ms(t);
            shellKopieOk = p.exitCode() == 0 && QFileInfo(kopie).size() > 0;
        });
        QFile::remove(kopie);
    }
    // The same copy with nobody storing, beside the sqlite3 shell's ".backup" of the same file
    // (the anchor: a bare page copy without any check), wall and CPU time each.
    const QString ziel = QDir::tempPath() + QStringLiteral("/vardel_export_bench_kopie.dat");
    Reihe ruhigMs, ruhigCpu;
    qint64 ruhigSperre = 0;
    for (int i = 0; i <= runs; ++i) {
        QFile::remove(ziel);
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        const sicherung::Ergebnis e = sicherung::kopiere(datei, ziel);
        const double wand = ms(t), c = cpuMs() - cpu;
        alleOk = alleOk && e.ok;
        if (i == 0)
            continue; // warms the file cache
        ruhigMs.werte << wand;
        ruhigCpu.werte << c;
        ruhigSperre = std::max(ruhigSperre, e.laengsteSperreMs);
    }
    QFile::remove(ziel);
    Reihe shellMs, shellCpu;
    const bool mitShell = shellVorhanden();
    for (int i = 0; mitShell && i <= runs; ++i) {
        QFile::remove(ziel);
        QProcess p;
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs(true) - cpuMs(false);
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-readonly"), datei, QStringLiteral(".backup '%1'").arg(ziel)});
        p.waitForFinished(-1);
        const double wand = ms(t), c = cpuMs(true) - cpuMs(false) - cpu;
        if (i > 0) {
            shellMs.werte << wand;
            shellCpu.werte << c;
        }
    }
    QFile::remove(ziel);
    double laengsteMit = 0, p99Mit = 0, wartenMit = 0;
    qint64 stores = 0, fehler = 0, ueber100 = 0;
    for (const Last& l : mit) {
        laengsteMit = std::max(laengsteMit, l.laengsteMs);
        p99Mit = std::max(p99Mit, l.p99Ms);
        wartenMit = std::max(wartenMit, l.wartenMs);
        stores += l.stores;
        fehler += l.fehler;
        ueber100 += l.ueber100;
    }
    const auto reihe = [](const Reihe& r) {
        return zahl(r.median()) + " (" + zahl(r.min()) + "–" + zahl(r.max()) + ")";
    };
    out << "### Backup of the file (" << zahl(QFileInfo(datei).size() / 1048576.0) << " MB), "
        << runs << " runs\n\n"
        << "| nobody storing | wall ms: median (min–max) | CPU ms: median (min–max) |\n"
        << "|---|---|---|\n"
        << "| program: copy + quick check + counts | " << reihe(ruhigMs) << " | " << reihe(ruhigCpu)
        << " |\n";
    if (mitShell)
        out << "| `sqlite3 -readonly FILE .backup` (anchor, whole process) | " << reihe(shellMs)
            << " | " << reihe(shellCpu) << " |\n"
            << "| **program / anchor** | **" << zahl(ruhigMs.median() / shellMs.median())
            << "** | **" << zahl(ruhigCpu.median() / shellCpu.median()) << "** |\n";
    out << "\nLongest hold of the source in one step with nobody storing: " << ruhigSperre
        << " ms.\n\n"
        << "| while another process stores in a loop | value |\n|---|---|\n"
        << "| backup (copy, check, the older backup deleted) ms, each run | ";
    for (double d : kopierMs)
        out << zahl(d) << " ";
    out << "|\n| longest read hold of the source in one go, ms, each run | ";
    for (qint64 sp : sperreMs)
        out << sp << " ";
    out << "|\n| passes over the file after the first (most in a run) | " << neustarts << " |\n"
        << "| syncs of the copy in portions of 512 KiB while the other stores (most in a run) | "
        << zwischenSyncs << " |\n"
        << "| stores during the backups / failed | " << stores << " / " << fehler << " |\n"
        << "| **longest delay of one store during a backup, ms** | " << zahl(laengsteMit) << " |\n"
        << "| of which, at most, waiting for the file's lock, ms | " << zahl(wartenMit) << " |\n"
        << "| stores over 100 ms during the backups / 99th percentile, ms (worst run) | "
        << ueber100 << " / " << zahl(p99Mit) << " |\n"
        << "| the same loop as long as all backups together, without a backup: stores, longest, "
           "over 100 ms, 99th "
           "percentile | "
        << ohne.stores << ", " << zahl(ohne.laengsteMs) << " ms, " << ohne.ueber100 << ", "
        << zahl(ohne.p99Ms) << " ms |\n";
    if (shellLast.stores > 0)
        out << "| the same loop during one `sqlite3 FILE .backup` (anchor): its ms, stores, "
               "longest, over 100 ms, longest wait for the lock | "
            << zahl(shellKopieMs) << (shellKopieOk ? "" : " (no copy)") << ", " << shellLast.stores
            << ", " << zahl(shellLast.laengsteMs) << " ms, " << shellLast.ueber100 << ", "
            << zahl(shellLast.wartenMs) << " ms |\n";
    out << "| all backups checked and complete | " << (alleOk ? "yes" : "NO") << " |\n\n"
        << "Load average (1 min): " << lastAnfang << " at the start, " << last()
        << " at the end.\n";
    QFile::remove(datei);
    return 0;
}
