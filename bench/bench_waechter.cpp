// Live refresh: how soon a window shows another process's commit, what an idle poll reads and
// costs, and whether 16 idle workstations watching one database delay a store. Beside it the
// plain engine shell doing the same read. See README.md.
//
//   bench_waechter [FILE | postgresql://…] [runs]
//
// Without a place a fresh file in a temporary folder is used.

#include "benchhilfe.h"
#include "datenbank.h"
#include "tabellenmodell.h"
#include "verbindung.h"
#include "waechter.h"

#include "anweisung.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace bench;

namespace {

qint64 jetztNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void warte(int ms) {
    QEventLoop l;
    QTimer::singleShot(ms, &l, &QEventLoop::quit);
    l.exec();
}

// One order stored in a write transaction of its own; its time in ms, -1 on a failure.
double speichere(Verbindung& v, const QString& name) {
    QElapsedTimer t;
    t.start();
    Schreibtransaktion s(v);
    if (!s.ok())
        return -1;
    Anweisung a(v, QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\") VALUES "
                                  "(?, 'Bench')"));
    a.binde({name});
    if (!a.ausfuehren() || !s.commit())
        return -1;
    return ms(t);
}

// Child "schreiber": stores one order per line read, then prints the moment of its commit.
int schreiber(const QString& ort) {
    Verbindung v(ort);
    QTextStream ein(stdin);
    QString zeile;
    while (ein.readLineInto(&zeile)) {
        speichere(v, QStringLiteral("Latenz"));
        std::printf("%lld\n", static_cast<long long>(jetztNs()));
        std::fflush(stdout);
    }
    return 0;
}

// Child "beobachter": one idle workstation's watcher for sekunden.
int beobachter(const QString& ort, int sekunden) {
    Aenderungswaechter w(ort);
    warte(sekunden * 1000);
    std::printf("%lld\n", static_cast<long long>(w.abfragen()));
    return 0;
}

// Child "dauerschreiber": a clerk storing an order every 50 ms for sekunden.
int dauerschreiber(const QString& ort, int sekunden) {
    Verbindung v(ort);
    QElapsedTimer t;
    t.start();
    int n = 0;
    while (t.elapsed() < sekunden * 1000) {
        if (speichere(v, QStringLiteral("Dauer")) >= 0)
            ++n;
        warte(50);
    }
    std::printf("%d\n", n);
    return 0;
}

std::unique_ptr<QProcess> kind(const QStringList& argumente) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), argumente);
    p->waitForStarted();
    return p;
}

// Median time from the writer's commit to a window showing it (count and visible rows read
// afresh and painted).
Reihe latenz(const QString& ort, int runs) {
    lookup::Tabellenmodell m(QStringLiteral("T_Gesamt"), {}, {});
    m.binde(ort);
    QTableView sicht;
    sicht.setModel(&m);
    sicht.resize(800, 400);
    sicht.show();
    Aenderungswaechter w(ort);
    qint64 gezeigt = 0;
    QObject::connect(&w, &Aenderungswaechter::geaendert, &sicht, [&](const QStringList&) {
        m.auffrischen();
        sicht.scrollToBottom();
        sicht.viewport()->grab();
        gezeigt = jetztNs();
    });
    auto s = kind({QStringLiteral("schreiber"), ort});
    Reihe r;
    for (int i = 0; i <= runs; ++i) {
        // A different phase against the poll each time.
        warte(700 + 137 * i % 600);
        const qint64 vorher = m.anzahl();
        gezeigt = 0;
        s->write("x\n");
        QElapsedTimer t;
        t.start();
        while (m.anzahl() == vorher && t.elapsed() < 10000)
            warte(5);
        while (!s->canReadLine() && t.elapsed() < 10000)
            s->waitForReadyRead(50);
        const qint64 commit = s->readLine().trimmed().toLongLong();
        if (i > 0 && gezeigt > 0 && commit > 0) // the first run warms up
            r.werte << double(gezeigt - commit) / 1e6;
    }
    s->closeWriteChannel();
    s->waitForFinished();
    return r;
}

// Pages read from the file per poll with nothing changed, and the CPU share of an idle watcher.
void leerlauf(const QString& ort, bool datei) {
    Aenderungswaechter w(ort);
    w.pruefe();
    const qint64 seiten = gelesenSeiten();
    constexpr int kAbfragen = 200;
    for (int i = 0; i < kAbfragen; ++i)
        w.pruefe();
    if (datei)
        std::printf("| pages read per idle poll (%d polls) | %.2f |\n", kAbfragen,
                    double(gelesenSeiten() - seiten) / kAbfragen);
    constexpr int kSekunden = 10;
    const double cpu = cpuMs();
    warte(kSekunden * 1000);
    std::printf("| CPU of an idle watcher (%d s, polls %lld) | %.3f %% of a core |\n", kSekunden,
                static_cast<long long>(w.abfragen()), (cpuMs() - cpu) / (kSekunden * 10.0));
}

// Store times of this process while two other clerks store, without and with 16 watchers.
void nebenBeobachtern(const QString& ort) {
    constexpr int kSekunden = 8;
    for (int beobachter : {0, 16}) {
        std::vector<std::unique_ptr<QProcess>> kinder;
        for (int i = 0; i < beobachter; ++i)
            kinder.push_back(
                kind({QStringLiteral("beobachter"), ort, QString::number(kSekunden + 2)}));
        for (int i = 0; i < 2; ++i)
            kinder.push_back(
                kind({QStringLiteral("dauerschreiber"), ort, QString::number(kSekunden)}));
        warte(1000);
        Verbindung v(ort);
        Reihe r;
        int fehler = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < (kSekunden - 2) * 1000) {
            const double d = speichere(v, QStringLiteral("Messung"));
            if (d < 0)
                ++fehler;
            else
                r.werte << d;
            warte(40);
        }
        for (auto& k : kinder)
            k->waitForFinished(30000);
        std::printf("| a store beside 2 storing clerks and %d watchers (%lld stores, %d failed) | "
                    "%s (%s–%s) |\n",
                    beobachter, static_cast<long long>(r.werte.size()), fehler,
                    qPrintable(zahl(r.median())), qPrintable(zahl(r.min())),
                    qPrintable(zahl(r.max())));
    }
}

} // namespace

int main(int argc, char** argv) {
    const QStringList a = [&] {
        QStringList l;
        for (int i = 1; i < argc; ++i)
            l << QString::fromLocal8Bit(argv[i]);
        return l;
    }();
    if (!a.isEmpty() && a[0] == QLatin1String("schreiber")) {
        QCoreApplication app(argc, argv);
        return schreiber(a.value(1));
    }
    if (!a.isEmpty() && a[0] == QLatin1String("beobachter")) {
        QCoreApplication app(argc, argv);
        return beobachter(a.value(1), a.value(2).toInt());
    }
    if (!a.isEmpty() && a[0] == QLatin1String("dauerschreiber")) {
        QCoreApplication app(argc, argv);
        return dauerschreiber(a.value(1), a.value(2).toInt());
    }
    gelesenSeiten(); // counts from here on
    QApplication app(argc, argv);
    StilleDialoge dialoge;
    QTemporaryDir dir;
    QString ort = a.value(0);
    const int runs = a.value(1, QStringLiteral("15")).toInt();
    if (ort.isEmpty()) {
        ort = dir.path() + QStringLiteral("/vardel.dat");
        QString fehler;
        if (!schema::erzeugeDatenbank(ort, true, &fehler)) {
            std::fprintf(stderr, "%s\n", qPrintable(fehler));
            return 1;
        }
    }
    const bool datei = !Datenbankort::aus(ort).istServer();
    std::printf("| %s | ms or figure |\n|---|---|\n", datei ? "file" : "server");
    const Reihe l = latenz(ort, runs);
    std::printf("| another process's commit → window refreshed (%lld runs) | %s (%s–%s) |\n",
                static_cast<long long>(l.werte.size()), qPrintable(zahl(l.median())),
                qPrintable(zahl(l.min())), qPrintable(zahl(l.max())));
    // The plain shell reading what a refresh reads (count and the last rows), each a process of
    // its own, as a poll by hand would be.
    const QString sql = QStringLiteral("SELECT count(*) FROM \"T_Gesamt\"; SELECT * FROM "
                                       "\"T_Gesamt\" ORDER BY %1 DESC LIMIT 20;")
                            .arg(datei ? QStringLiteral("rowid") : QStringLiteral("\"_Zeile\""));
    const ShellZeiten s = datei ? shell(ort, sql, runs) : psql(ort, sql, runs);
    if (!s.prozess.leer())
        std::printf("| %s reading count and last rows: statements / whole process | %s / %s |\n",
                    datei ? "sqlite3" : "psql", qPrintable(zahl(s.anweisungen.median())),
                    qPrintable(zahl(s.prozess.median())));
    leerlauf(ort, datei);
    nebenBeobachtern(ort);
    // The orders stored here leave again.
    Verbindung v(ort);
    Schreibtransaktion t(v);
    Anweisung(v, QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"M_Wohnort\" = 'Bench'"))
        .ausfuehren();
    t.commit();
    return 0;
}
