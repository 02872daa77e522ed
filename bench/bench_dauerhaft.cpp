// What a durable commit costs per store: one order appended in one short write transaction, with
// the journal's deletion synced (synchronous=EXTRA, the program's setting) and without (FULL,
// SQLite's default), through the program's own connection and beside the sqlite3 shell doing the
// same on the same file.
//
//   bench_dauerhaft [ORDNER] [WIEDERHOLUNGEN]
//
// ORDNER (default: /var/tmp) must lie on the disk the database would use: a memory file system
// syncs nothing. A fresh demo database is made there and removed at the end.

#include "auftrag.h"
#include "benchhilfe.h"
#include "datenbank.h"
#include "eingabe.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

const char* const kEinfuegen =
    "INSERT INTO \"T_Gesamt\" SELECT * FROM \"T_Gesamt\" WHERE rowid = 1";

// One store the way the program does it, on a connection with the given sync setting.
double speichere(const QString& pfad, const char* synchron) {
    QElapsedTimer t;
    t.start();
    Verbindung v(pfad);
    QSqlQuery(v.db()).exec(QStringLiteral("PRAGMA synchronous=") + QLatin1String(synchron));
    Schreibtransaktion tr(v);
    QSqlQuery q(v.db());
    if (!tr.ok() || !q.exec(QLatin1String(kEinfuegen)) || !tr.commit())
        std::fprintf(stderr, "Speichern fehlgeschlagen\n");
    return ms(t);
}

void zeile(const char* was, const Reihe& r) {
    std::printf("| %-58s | %7s | %7s | %7s |\n", was, qPrintable(zahl(r.median())),
                qPrintable(zahl(r.min())), qPrintable(zahl(r.max())));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int n = a.size() > 2 ? std::max(1, a[2].toInt()) : 41;
    QTemporaryDir dir(a.value(1, QStringLiteral("/var/tmp")) + QStringLiteral("/dauerhaft-XXXXXX"));
    const QString pfad = dir.filePath(QStringLiteral("vardel.dat"));
    QString fehler;
    if (!dir.isValid() || !schema::erzeugeDatenbank(pfad, true, &fehler)) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return 1;
    }
    global().DbPfad = pfad;
    std::printf("Datei: %s, %d Läufe, Median (Minimum–Maximum) in ms\n\n", qPrintable(pfad), n);
    std::printf("| %-58s | %7s | %7s | %7s |\n|---|---:|---:|---:|\n", "Messung", "Median", "Min",
                "Max");

    zeile("Verbindung + Transaktion + INSERT, synchronous=FULL (bisher)",
          wiederhole(n, [&] { return speichere(pfad, "FULL"); }));
    zeile("Verbindung + Transaktion + INSERT, synchronous=EXTRA (jetzt)",
          wiederhole(n, [&] { return speichere(pfad, "EXTRA"); }));

    StilleDialoge d;
    Eingabe e;
    for (int i = 0; i <= 4; ++i)
        e.Text2[i]->setText(QStringLiteral("Mieter %1").arg(i));
    e.Text1[5]->setText(QStringLiteral("1"));
    zeile("DSspeichern des Programms (EXTRA), ganz", wiederholeGanz(n, [&] { DSspeichern(e); }));

    if (shellVorhanden()) {
        for (const char* s : {"FULL", "EXTRA"}) {
            const ShellZeiten z =
                shell(pfad,
                      QStringLiteral("PRAGMA synchronous=%1; BEGIN IMMEDIATE; %2; COMMIT;")
                          .arg(QLatin1String(s), QLatin1String(kEinfuegen)),
                      n, false);
            const QByteArray was = QByteArray("sqlite3-Shell, synchronous=") + s + ", Anweisungen";
            zeile(was.constData(), z.anweisungen);
            const QByteArray ganz = QByteArray("sqlite3-Shell, synchronous=") + s + ", Prozess";
            zeile(ganz.constData(), z.prozess);
        }
    }
    return 0;
}
