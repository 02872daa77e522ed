// Several workstations on one file at once, and a workstation killed in the middle of its stores.
// The workstations are real processes (prove_arbeiter) that store through the program's code.

#include "start.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QString kArbeiter = QStringLiteral("prove_arbeiter");

std::unique_ptr<QProcess> starte(const QStringList& argumente) {
    return starteHelfer(kArbeiter, argumente);
}

// One store a workstation reported: record k (order j of it), the id it named, and the
// monotonic clock around the store.
struct Speicherung {
    int nr = 0;
    int k = 0;
    int j = -1;
    qint64 id = 0;
    qint64 anfang = 0;
    qint64 ende = 0;
};

QString kundenName(int nr, int k) {
    return QStringLiteral("Prozess %1 Kunde %2").arg(nr).arg(k);
}
QString mieterName(int nr, int k, int j) {
    return QStringLiteral("Prozess %1 Mieter %2-%3").arg(nr).arg(k).arg(j);
}

// A store that ended before another began must have the smaller number; the first pair that
// breaks this, or empty.
QString ersteVerletzung(const QList<Speicherung>& s, const QString& was) {
    for (const Speicherung& a : s)
        for (const Speicherung& b : s)
            if (a.ende < b.anfang && a.id >= b.id)
                return QStringLiteral("%1 von Prozess %2 (Nr. %3) endete vor %1 von Prozess %4 "
                                      "(Nr. %5), hat aber keine kleinere Nummer")
                    .arg(was)
                    .arg(a.nr)
                    .arg(a.id)
                    .arg(b.nr)
                    .arg(b.id);
    return {};
}

// name → ids (rowid for orders) of all records of a table, and the order's A_ID.
struct Bestand {
    QHash<QString, QList<qint64>> kunden;    // A_Name → A_ID
    QHash<QString, QList<qint64>> auftraege; // M_Name → rowid
    QHash<QString, qint64> auftragKunde;     // M_Name → A_ID
    qint64 kundenZeilen = 0;
    qint64 auftragZeilen = 0;
};

Bestand lies(const QString& pfad) {
    Bestand b;
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT \"A_ID\", \"A_Name\" FROM \"T_Auftraggeber\"")))
        while (q.next()) {
            b.kunden[q.value(1).toString()] << q.value(0).toLongLong();
            ++b.kundenZeilen;
        }
    if (q.exec(gequotet(QStringLiteral("SELECT rowid, \"M_Name\", \"A_ID\" FROM \"T_Gesamt\""))))
        while (q.next()) {
            b.auftraege[q.value(1).toString()] << q.value(0).toLongLong();
            b.auftragKunde[q.value(1).toString()] = q.value(2).toLongLong();
            ++b.auftragZeilen;
        }
    return b;
}

// Records with a field missing that the program always writes.
qint64 halbeDatensaetze(const QString& pfad) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    qint64 n = -1;
    const QString sql = QStringLiteral(
        "SELECT (SELECT count(*) FROM \"T_Gesamt\" WHERE \"M_Name\" IS NULL OR \"M_Wohnort\" IS "
        "NULL OR \"M_Strasse\" IS NULL OR \"M_Hausnummer\" IS NULL OR \"M_Telefon\" IS NULL OR "
        "\"Innen/Aussen\" IS NULL OR \"Telefonisch\" IS NULL OR \"Leerwohnung\" IS NULL OR "
        "\"M_Privat\" IS NULL OR \"A_ID\" IS NULL) + (SELECT count(*) FROM \"T_Auftraggeber\" "
        "WHERE \"A_Name\" IS NULL OR \"A_Wohnort\" IS NULL OR \"A_Strasse\" IS NULL OR "
        "\"A_Hausnummer\" IS NULL OR \"A_Telefon\" IS NULL OR \"A_Privat\" IS NULL)");
    if (q.exec(sql) && q.next())
        n = q.value(0).toLongLong();
    return n;
}

// A journal the next open must play back: SQLite writes its header (first byte non-zero) only
// once the saved pages are safe on disk, before it changes the file itself. A journal whose
// header is still zero was left before the file was touched and is ignored.
bool heissesJournal(const QString& journal) {
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray kopf = f.read(8);
    return !kopf.isEmpty() && kopf[0] != '\0';
}

QString pragma(const QString& pfad, const QString& name) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    QStringList z;
    if (q.exec(QStringLiteral("PRAGMA ") + name))
        while (q.next())
            z << q.value(0).toString();
    return z.join(QLatin1Char('\n'));
}

} // namespace

class TestDauerbetrieb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        isoliereEinstellungen();
        const QString arbeiter =
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + kArbeiter;
        QVERIFY2(QFileInfo(arbeiter).isExecutable(), qPrintable(arbeiter));
    }

    // Eight workstations start at the same moment; each registers 50 clients and stores four
    // orders for each, naming the id it got for that client.
    void gleichzeitigeArbeitsplaetze() {
        constexpr int kProzesse = 8;
        constexpr int kKunden = 50;
        constexpr int kJeKunde = 4;
        TestDatenbank db;
        const QString los = db.verzeichnis() + QStringLiteral("/los");
        const auto ergebnisDatei = [&](int nr) {
            return db.verzeichnis() + QStringLiteral("/ergebnis-%1.txt").arg(nr);
        };

        std::vector<std::unique_ptr<QProcess>> prozesse;
        for (int nr = 0; nr < kProzesse; ++nr)
            prozesse.push_back(starte({QStringLiteral("gleichzeitig"), db.pfad(),
                                       QString::number(nr), los, ergebnisDatei(nr)}));
        for (int nr = 0; nr < kProzesse; ++nr) {
            QVERIFY2(!warteAufZeile(*prozesse[nr], QStringLiteral("bereit")).isEmpty(),
                     qPrintable(QStringLiteral("Prozess %1 wurde nicht bereit").arg(nr)));
        }
        QElapsedTimer uhr;
        QFile losDatei(los);
        QVERIFY(losDatei.open(QIODevice::WriteOnly));
        uhr.start();
        for (auto& p : prozesse)
            QVERIFY(p->waitForFinished(180000));
        const qint64 dauerMs = uhr.elapsed();

        // What each workstation reported.
        QList<Speicherung> kunden;
        QList<Speicherung> auftraege;
        QHash<QString, qint64> kundenId;  // name → id its process got
        QHash<QString, qint64> auftragId; // tenant name → client id the order named
        for (int nr = 0; nr < kProzesse; ++nr) {
            QFile f(ergebnisDatei(nr));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            const QStringList zeilen =
                QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& z : zeilen)
                QVERIFY2(!z.startsWith(QLatin1Char('F')),
                         qPrintable(QStringLiteral("Prozess %1 meldete: %2").arg(nr).arg(z)));
            QProcess& p = *prozesse[nr];
            QVERIFY2(
                p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                qPrintable(QStringLiteral("Prozess %1 endete mit %2").arg(nr).arg(p.exitCode())));
            QCOMPARE(zeilen.size(), kKunden * (1 + kJeKunde));
            qint64 letzteId = 0;
            for (const QString& z : zeilen) {
                const QStringList t = z.split(QLatin1Char(' '));
                QVERIFY2(t.size() == (t[0] == QLatin1String("K") ? 5 : 6),
                         qPrintable(QStringLiteral("Prozess %1: Zeile »%2«").arg(nr).arg(z)));
                Speicherung s;
                s.nr = nr;
                s.k = t[1].toInt();
                if (t[0] == QLatin1String("K")) {
                    s.id = t[2].toLongLong();
                    s.anfang = t[3].toLongLong();
                    s.ende = t[4].toLongLong();
                    letzteId = s.id;
                    kunden << s;
                    kundenId.insert(kundenName(nr, s.k), s.id);
                } else {
                    s.j = t[2].toInt();
                    s.anfang = t[4].toLongLong();
                    s.ende = t[5].toLongLong();
                    QVERIFY2(t[3].toLongLong() == letzteId,
                             qPrintable(QStringLiteral("Prozess %1: Auftrag %2 nennt %3 statt %4")
                                            .arg(nr)
                                            .arg(z)
                                            .arg(t[3])
                                            .arg(letzteId)));
                    auftraege << s;
                    auftragId.insert(mieterName(nr, s.k, s.j), letzteId);
                }
            }
        }
        QCOMPARE(kundenId.size(), kProzesse * kKunden);
        QCOMPARE(QSet<qint64>(kundenId.cbegin(), kundenId.cend()).size(), kProzesse * kKunden);

        // What the file holds: every record exactly once, with the id its own process got.
        const Bestand b = lies(db.pfad());
        QCOMPARE(b.kundenZeilen, qint64(kProzesse * kKunden));
        QCOMPARE(b.auftragZeilen, qint64(kProzesse * kKunden * kJeKunde));
        for (auto it = kundenId.cbegin(); it != kundenId.cend(); ++it)
            QVERIFY2(b.kunden.value(it.key()) == QList<qint64>{it.value()},
                     qPrintable(QStringLiteral("%1: in der Datei %2 Mal, erwartet einmal mit "
                                               "Nummer %3")
                                    .arg(it.key())
                                    .arg(b.kunden.value(it.key()).size())
                                    .arg(it.value())));
        for (auto it = auftragId.cbegin(); it != auftragId.cend(); ++it) {
            QVERIFY2(b.auftraege.value(it.key()).size() == 1,
                     qPrintable(QStringLiteral("%1: in der Datei %2 Mal")
                                    .arg(it.key())
                                    .arg(b.auftraege.value(it.key()).size())));
            QVERIFY2(b.auftragKunde.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1 nennt Kunde %2 statt %3")
                                    .arg(it.key())
                                    .arg(b.auftragKunde.value(it.key()))
                                    .arg(it.value())));
        }
        // Numbers increase in storing order: clients by A_ID, orders by their row.
        for (Speicherung& s : auftraege)
            s.id = b.auftraege.value(mieterName(s.nr, s.k, s.j)).value(0);
        const QString kundenFolge = ersteVerletzung(kunden, QStringLiteral("Kunde"));
        QVERIFY2(kundenFolge.isEmpty(), qPrintable(kundenFolge));
        const QString auftragsFolge = ersteVerletzung(auftraege, QStringLiteral("Auftrag"));
        QVERIFY2(auftragsFolge.isEmpty(), qPrintable(auftragsFolge));
        if (!testAufServer()) // the file's own check of its pages
            QCOMPARE(pragma(db.pfad(), QStringLiteral("integrity_check")), QStringLiteral("ok"));

        const int speicherungen = kunden.size() + auftraege.size();
        qint64 laengsteNs = 0;
        for (const QList<Speicherung>* liste : {&kunden, &auftraege})
            for (const Speicherung& s : *liste)
                laengsteNs = qMax(laengsteNs, s.ende - s.anfang);
        qInfo("%d Arbeitsplätze: %d Speicherungen (%lld Kunden, %lld Aufträge) in %lld ms, "
              "%.0f Speicherungen/s; die längste dauerte %lld ms",
              kProzesse, speicherungen, qint64(kunden.size()), qint64(auftraege.size()), dauerMs,
              speicherungen * 1000.0 / qMax<qint64>(dauerMs, 1), laengsteNs / 1000000);
    }

    // A workstation killed at different moments of its stores, several times on the same file:
    // each time the file is sound, holds every store that was reported and nothing half, and the
    // program starts on it.
    void absturzMittenImSpeichern() {
        struct Runde {
            const char* art;
            int nachStores; // kill once this many stores were reported ...
            int verzugUs;   // ... and this much later
        };
        const Runde runden[] = {{"dauer", 1, 0},     {"dauer", 4, 300},   {"dauer", 9, 1500},
                                {"dauer", 16, 4000}, {"dauer", 25, 9000}, {"dauer", 40, 15000},
                                {"halb", 0, 0}};
        TestDatenbank db;
        const QString journal = db.pfad() + QStringLiteral("-journal");
        QHash<QString, qint64> gemeldeteKunden;
        QSet<QString> gemeldeteAuftraege;
        QSet<QString> bekannt; // records the file held after the previous round
        int heisseJournale = 0;

        for (int r = 0; r < int(std::size(runden)); ++r) {
            const Runde& runde = runden[r];
            const QString praefix = QStringLiteral("Runde %1").arg(r);
            const bool halb = qstrcmp(runde.art, "halb") == 0;
            const QString wer =
                praefix + (halb ? QStringLiteral(" (mitten in einer großen Schreibtransaktion)")
                                : QStringLiteral(" (nach %1 Speicherungen + %2 µs)")
                                      .arg(runde.nachStores)
                                      .arg(runde.verzugUs));
            auto p = starte({QLatin1String(runde.art), db.pfad(), praefix});
            QStringList zeilen;
            const QDeadlineTimer frist(30000);
            for (;;) {
                liesZeilen(*p, zeilen);
                const qsizetype stores = std::count_if(zeilen.cbegin(), zeilen.cend(), [](auto& z) {
                    return z.startsWith(QLatin1String("K ")) || z.startsWith(QLatin1String("A "));
                });
                const bool soweit =
                    halb ? zeilen.contains(QStringLiteral("mitten")) : stores >= runde.nachStores;
                if (soweit)
                    break;
                QVERIFY2(p->state() != QProcess::NotRunning && !frist.hasExpired(),
                         qPrintable(wer + QStringLiteral(": Arbeitsplatz endete vorher: ") +
                                    zeilen.join(QLatin1String(" / "))));
                p->waitForReadyRead(20);
            }
            usleep(runde.verzugUs);
            p->kill(); // SIGKILL
            QVERIFY(p->waitForFinished(10000));
            liesZeilen(*p, zeilen);
            QCOMPARE(p->exitStatus(), QProcess::CrashExit);

            for (const QString& z : zeilen) {
                QVERIFY2(!z.startsWith(QLatin1String("F ")),
                         qPrintable(wer + QLatin1String(": ") + z));
                // "K <name> <id>" / "A <name> <id>"; names hold blanks, the id does not.
                const qsizetype letztes = z.lastIndexOf(QLatin1Char(' '));
                const QString name = z.mid(2, letztes - 2);
                if (z.startsWith(QLatin1String("K ")))
                    gemeldeteKunden.insert(name, z.mid(letztes + 1).toLongLong());
                else if (z.startsWith(QLatin1String("A ")))
                    gemeldeteAuftraege.insert(name);
            }
            const bool heiss = heissesJournal(journal);
            heisseJournale += heiss ? 1 : 0;
            if (halb)
                QVERIFY2(heiss, qPrintable(wer + QStringLiteral(": kein heißes Journal")));

            // The program starts on the file; opening it plays the interrupted store back.
            global().DbPfad = db.pfad();
            QVERIFY2(VersionPruefen(),
                     qPrintable(wer + QStringLiteral(": Programm startet nicht")));
            QVERIFY2(!heissesJournal(journal),
                     qPrintable(wer + QStringLiteral(": heißes Journal nach dem Start noch da")));
            QCOMPARE(pragma(db.pfad(), QStringLiteral("integrity_check")), QStringLiteral("ok"));
            QCOMPARE(pragma(db.pfad(), QStringLiteral("journal_mode")), QStringLiteral("delete"));
            QCOMPARE(halbeDatensaetze(db.pfad()), qint64(0));

            // Every reported store is there once; besides them at most the one store the kill
            // interrupted after its commit (one client or one order).
            const Bestand b = lies(db.pfad());
            QSet<QString> jetzt;
            for (auto it = b.kunden.cbegin(); it != b.kunden.cend(); ++it) {
                QVERIFY2(
                    it.value().size() == 1,
                    qPrintable(wer +
                               QStringLiteral(": %1 %2 Mal").arg(it.key()).arg(it.value().size())));
                if (gemeldeteKunden.contains(it.key()))
                    QCOMPARE(it.value().first(), gemeldeteKunden.value(it.key()));
                jetzt << it.key();
            }
            for (auto it = b.auftraege.cbegin(); it != b.auftraege.cend(); ++it) {
                QVERIFY2(
                    it.value().size() == 1,
                    qPrintable(wer +
                               QStringLiteral(": %1 %2 Mal").arg(it.key()).arg(it.value().size())));
                // An order names the id of the client registered just before it.
                QString kunde = it.key();
                kunde.replace(QLatin1String(" Mieter "), QLatin1String(" Kunde "));
                QVERIFY2(b.kunden.value(kunde).value(0) == b.auftragKunde.value(it.key()),
                         qPrintable(wer + QStringLiteral(": %1 nennt Kunde %2")
                                              .arg(it.key())
                                              .arg(b.auftragKunde.value(it.key()))));
                jetzt << it.key();
            }
            QSet<QString> fehlend = bekannt;
            for (auto it = gemeldeteKunden.cbegin(); it != gemeldeteKunden.cend(); ++it)
                fehlend << it.key();
            fehlend.unite(gemeldeteAuftraege);
            const QSet<QString> erwartet = fehlend;
            fehlend.subtract(jetzt);
            QVERIFY2(fehlend.isEmpty(),
                     qPrintable(wer + QStringLiteral(": verloren: ") +
                                QStringList(fehlend.cbegin(), fehlend.cend()).join(u", ")));
            QSet<QString> ungemeldet = jetzt;
            ungemeldet.subtract(erwartet);
            QVERIFY2(ungemeldet.size() <= 1,
                     qPrintable(wer + QStringLiteral(": ungemeldet: ") +
                                QStringList(ungemeldet.cbegin(), ungemeldet.cend()).join(u", ")));
            bekannt = jetzt;
        }
        qInfo("%d Abbrüche, %d davon mit heißem Journal; %lld Kunden und %lld Aufträge gemeldet",
              int(std::size(runden)), heisseJournale, qint64(gemeldeteKunden.size()),
              qint64(gemeldeteAuftraege.size()));
    }
};

QTEST_MAIN(TestDauerbetrieb)
#include "tst_dauerbetrieb.moc"
