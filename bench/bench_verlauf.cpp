// The history of an order and storing, on a large shared file with a large history.
//
//   bench_verlauf [PFAD] [WIEDERHOLUNGEN]             # default 21 runs
//   bench_verlauf --nachtragen PFAD                   # an older file brought up to date
//
// PFAD defaults to /tmp/vardel_1m_verlauf.dat; vardel_generator makes it there when it is missing
// (1 000 000 orders, 100 000 clients, 5 000 000 rows of history, the order in the middle with
// exactly 50 of them). Beside each measurement the sqlite3 shell runs the same statements. The
// orders this run stores are deleted again at its end, with their history rows.

#include "auftrag.h"
#include "benchhilfe.h"
#include "datenbank.h"
#include "eingabe.h"
#include "schema.h"
#include "startzustand.h"
#include "verbindung.h"
#include "verlauf.h"
#include "verlaufsfenster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>

using namespace bench;

namespace {

constexpr qint64 kAuftraege = 1000000;
constexpr qint64 kVerlauf = 5000000;
constexpr qint64 kMitFuenfzig = kAuftraege / 2 + 1;

bool sorgeFuerVerlaufsdatei(const QString& pfad) {
    if (QFileInfo::exists(pfad))
        return true;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vardel_generator"),
            {QStringLiteral("--verlauf"), QString::number(kVerlauf), pfad,
             QString::number(kAuftraege), QStringLiteral("100000")});
    return p.waitForFinished(-1) && p.exitCode() == 0 && QFileInfo::exists(pfad);
}

qint64 zahl(const QString& pfad, const QString& sql) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

void zeile(const char* was, const Reihe& programm, const Reihe& anker) {
    std::printf("| %s | %s (%s–%s) | %s (%s–%s) | %s |\n", was,
                qPrintable(bench::zahl(programm.median())), qPrintable(bench::zahl(programm.min())),
                qPrintable(bench::zahl(programm.max())),
                anker.leer() ? "—" : qPrintable(bench::zahl(anker.median())),
                anker.leer() ? "" : qPrintable(bench::zahl(anker.min())),
                anker.leer() ? "" : qPrintable(bench::zahl(anker.max())),
                anker.leer() ? "—" : qPrintable(verhaeltnis(programm.median(), anker.median())));
}

} // namespace

// An older file (without the order numbers) brought up to date as the start-up does it, within
// the start-up's budget: how long it takes and whether it got done.
int nachtragen(const QString& pfad) {
    QElapsedTimer uhr;
    uhr.start();
    const int fehlend = schema::fehlendeIndexe(pfad);
    const schema::IndexStand stand = schema::legeIndexeAn(pfad);
    static const char* const kStand[] = {"vollständig", "angelegt", "teilweise", "belegt",
                                         "nicht möglich"};
    std::printf("%s: %d fehlend, %s in %.0f ms; %lld Aufträge nummeriert\n", qPrintable(pfad),
                fehlend, kStand[int(stand)], ms(uhr),
                zahl(pfad, QStringLiteral("SELECT COUNT(\"Auftragsnummer\") FROM \"T_Gesamt\"")));
    return stand == schema::IndexStand::Angelegt || stand == schema::IndexStand::Vollstaendig ? 0
                                                                                              : 1;
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    //   bench_verlauf --nachtragen PFAD: a copy of an older file, changed in place.
    if (argc > 2 && qstrcmp(argv[1], "--nachtragen") == 0)
        return nachtragen(QString::fromLocal8Bit(argv[2]));
    const QString pfad =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/vardel_1m_verlauf.dat");
    const int n = argc > 2 ? std::atoi(argv[2]) : 21;
    if (!sorgeFuerVerlaufsdatei(pfad)) {
        std::fprintf(stderr, "Die Datei %s fehlt und ließ sich nicht anlegen.\n", qPrintable(pfad));
        return 1;
    }
    global().DbPfad = pfad;
    StilleDialoge d;
    std::printf("%s: %lld Aufträge, %lld Zeilen Verlauf, Auftrag %lld mit %lld Einträgen\n\n",
                qPrintable(pfad), zahl(pfad, QStringLiteral("SELECT COUNT(*) FROM \"T_Gesamt\"")),
                zahl(pfad, QStringLiteral("SELECT COUNT(*) FROM \"vardel_verlauf\"")), kMitFuenfzig,
                zahl(pfad, QStringLiteral("SELECT COUNT(*) FROM \"vardel_verlauf\" WHERE "
                                          "\"Auftragsnummer\" = %1")
                               .arg(kMitFuenfzig)));
    std::printf("| Messung | Programm, ms | sqlite3, ms | Verhältnis |\n|---|---|---|---|\n");

    // The history alone, on a connection already open, and the shell's statement time.
    const QString sql = QStringLiteral("SELECT \"Auftragsnummer\", \"Zeit\", \"Benutzer\", "
                                       "\"Arbeitsplatz\", \"Feld\", \"Alt\", \"Neu\" FROM "
                                       "\"vardel_verlauf\" WHERE \"Auftragsnummer\" = %1 ORDER BY "
                                       "\"Nr\" DESC;")
                            .arg(kMitFuenfzig);
    const ShellZeiten lesen = shell(pfad, sql, n);
    {
        Verbindung v(pfad);
        zeile("Verlauf lesen (50 Einträge, offene Verbindung)",
              wiederholeGanz(n, [&] { verlauf::lies(v, kMitFuenfzig, nullptr); }),
              lesen.anweisungen);
    }
    // "Verlauf …": the window with its connection, read and filled; beside the shell process.
    zeile("„Verlauf …“ öffnen (Fenster, Verbindung, lesen, füllen)",
          wiederholeGanz(n,
                         [&] {
                             auto* w = new lookup::VerlaufFenster(pfad, kMitFuenfzig);
                             delete w;
                         }),
          lesen.prozess);

    // Storing one order (number, insert, history row "angelegt", commit) beside the shell.
    const qint64 letzterAuftrag = zahl(pfad, QStringLiteral("SELECT max(rowid) FROM \"T_Gesamt\""));
    const qint64 letzterVerlauf =
        zahl(pfad, QStringLiteral("SELECT max(\"Nr\") FROM \"vardel_verlauf\""));
    Eingabe e;
    for (int i = 0; i <= 4; ++i)
        e.Text2[i]->setText(QStringLiteral("Mieter %1").arg(i));
    e.Text1[5]->setText(QStringLiteral("4711"));
    const Reihe speichern = wiederholeGanz(n, [&] { DSspeichern(e); });
    QStringList felder;
    for (const QString& f : schema::feldNamen(QStringLiteral("T_Gesamt")))
        felder << schema::q(f);
    const ShellZeiten shellSpeichern = shell(
        pfad,
        QStringLiteral("BEGIN IMMEDIATE; INSERT INTO \"T_Gesamt\" (%1) SELECT %1 FROM \"T_Gesamt\" "
                       "WHERE rowid = 1; INSERT INTO \"vardel_verlauf\" (\"Auftragsnummer\", "
                       "\"Zeit\", \"Benutzer\", \"Arbeitsplatz\", \"Feld\") SELECT "
                       "max(\"Auftragsnummer\"), '2026-12-13T14:00:00+01:00', 'bench', 'bench', "
                       "'angelegt' FROM \"T_Gesamt\"; COMMIT;")
            .arg(felder.join(QStringLiteral(", "))),
        n, false);
    zeile("DSspeichern (Nummer, Auftrag, Verlaufszeile, Commit)", speichern,
          shellSpeichern.anweisungen);
    const bool gespeichert =
        d.texte.contains(QStringLiteral("Daten wurden erfolgreich eingetragen"));
    {
        // What this run stored goes again (the counter stays where it is).
        Verbindung v(pfad);
        QSqlQuery q(v.db());
        q.exec(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE rowid > %1").arg(letzterAuftrag));
        q.exec(
            QStringLiteral("DELETE FROM \"vardel_verlauf\" WHERE \"Nr\" > %1").arg(letzterVerlauf));
    }
    if (!gespeichert) {
        std::fprintf(stderr, "Speichern fehlgeschlagen: %s\n", qPrintable(d.texte.join('|')));
        return 1;
    }
    return 0;
}
