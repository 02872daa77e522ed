// The order number, the order's status and its history, on the shared file and on a server.
#include "anweisung.h"
#include "auftraege.h"
#include "auftragsstatus.h"
#include "datenbank.h"
#include "schema.h"
#include "sicherung.h"
#include "testhilfe.h"
#include "verbindung.h"
#include "verlauf.h"
#include "zeilenquelle.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using auftragsstatus::Status;
using Schritt = std::optional<Status>;
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(Schritt)

namespace {

Auftrag auftrag(const QString& name, const QString& telefon = QStringLiteral("0421 1")) {
    Auftrag a;
    a.setze(Auftrag::MName, name);
    a.setze(Auftrag::MWohnort, QStringLiteral("Bremen"));
    a.setze(Auftrag::MStrasse, QStringLiteral("Weg"));
    a.setze(Auftrag::MHausnummer, QStringLiteral("1"));
    a.setze(Auftrag::MTelefon, telefon);
    a.setze(Auftrag::InnenAussen, 3);
    a.setze(Auftrag::Telefonisch, false);
    a.setze(Auftrag::Leerwohnung, false);
    a.setze(Auftrag::MPrivat, false);
    a.setze(Auftrag::AId, 1);
    return a;
}

qint64 speichere(const QString& ort, const Auftrag& a) {
    Verbindung v(ort);
    qint64 nummer = 0;
    const DbFehler f = auftraege::speichere(v, a, nullptr, &nummer);
    if (f.istFehler())
        qWarning("speichere: %s", qPrintable(f.beschreibung));
    return nummer;
}

// Every order as "number name", in the order of the numbers.
QStringList nummernUndNamen(const QString& ort) {
    Verbindung v(ort);
    Anweisung a(v, QStringLiteral("SELECT \"Auftragsnummer\", \"M_Name\" FROM \"T_Gesamt\" ORDER "
                                  "BY \"Auftragsnummer\""));
    QStringList r;
    while (a.schritt())
        r << QStringLiteral("%1 %2").arg(a.wert(0).toString(), a.wert(1).toString());
    if (!a.ok())
        r << QStringLiteral("Fehler: ") + a.fehler().beschreibung;
    return r;
}

qint64 zahl(const QString& ort, const QString& sql) {
    Verbindung v(ort);
    Anweisung a(v, sql);
    const qint64 n = a.schritt() ? a.ganzzahl(0) : -1;
    while (a.schritt()) {
    }
    return n;
}

qint64 verlaufZeilen(const QString& ort) {
    return zahl(ort, QStringLiteral("SELECT COUNT(*) FROM \"vardel_verlauf\""));
}

void rohSql(const QString& pfad, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &db), SQLITE_OK);
    char* fehler = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &fehler);
    const QString text = QString::fromUtf8(fehler ? fehler : "");
    sqlite3_free(fehler);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// A file as the program made it before the order number: the Part's layout and indexes only.
void machAlt(const QString& pfad) {
    rohSql(pfad, "DROP TRIGGER vardel_auftragsnummer_neu; DROP TRIGGER "
                 "vardel_auftragsnummer_gegeben; DROP TRIGGER vardel_auftragsnummer_geaendert; "
                 "DROP INDEX vardel_gesamt_auftragsnummer; ALTER TABLE T_Gesamt DROP COLUMN "
                 "Auftragsnummer; DROP TABLE vardel_zaehler; DROP TABLE vardel_auftrag; DROP "
                 "TABLE vardel_verlauf;");
}

QString sqlite3Shell() {
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

} // namespace

class TestAuftragsnummer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isoliereEinstellungen(); }

    // ---- status ----------------------------------------------------------------------------

    void statusSchritte_data() {
        QTest::addColumn<Status>("von");
        QTest::addColumn<Schritt>("vorher");
        QTest::addColumn<Status>("nach");
        QTest::addColumn<bool>("erlaubt");
        const Schritt keiner;
        // clang-format off
        const struct { const char* name; Status von; Schritt vorher; Status nach; bool erlaubt; } t[] = {
            {"erfasst → geplant",              Status::Erfasst, keiner, Status::Geplant, true},
            {"erfasst → abgenommen (vor)",     Status::Erfasst, keiner, Status::Abgenommen, true},
            {"erfasst → storniert",            Status::Erfasst, keiner, Status::Storniert, true},
            {"geplant → erfasst (zurück 1)",   Status::Geplant, keiner, Status::Erfasst, true},
            {"informiert → erfasst (zurück 2)", Status::MieterInformiert, keiner, Status::Erfasst, false},
            {"informiert → storniert",         Status::MieterInformiert, keiner, Status::Storniert, true},
            {"ausgeführt → storniert",         Status::Ausgefuehrt, keiner, Status::Storniert, false},
            {"ausgeführt → informiert",        Status::Ausgefuehrt, keiner, Status::MieterInformiert, true},
            {"ausgeführt → geplant",           Status::Ausgefuehrt, keiner, Status::Geplant, false},
            {"abgenommen → ausgeführt",        Status::Abgenommen, keiner, Status::Ausgefuehrt, true},
            {"abgenommen → storniert",         Status::Abgenommen, keiner, Status::Storniert, false},
            {"storniert → woher er kam",       Status::Storniert, Schritt(Status::Geplant), Status::Geplant, true},
            {"storniert → anderer Status",     Status::Storniert, Schritt(Status::Geplant), Status::Erfasst, false},
            {"storniert → weiter",             Status::Storniert, Schritt(Status::Geplant), Status::MieterInformiert, false},
            {"storniert ohne Herkunft",        Status::Storniert, keiner, Status::Erfasst, true},
        };
        // clang-format on
        for (const auto& z : t)
            QTest::newRow(z.name) << z.von << z.vorher << z.nach << z.erlaubt;
    }
    // The steps a clerk may take, on their own and on a stored order: a refused step writes
    // nothing and names the allowed ones; an allowed one writes the state and one history row.
    void statusSchritte() {
        QFETCH(Status, von);
        QFETCH(Schritt, vorher);
        QFETCH(Status, nach);
        QFETCH(bool, erlaubt);
        QCOMPARE(auftragsstatus::erlaubteNaechste(von, vorher).contains(nach), erlaubt);

        TestDatenbank db;
        const qint64 nr = speichere(db.pfad(), auftrag(QStringLiteral("Status")));
        QVERIFY(nr > 0);
        // The order is brought to von the way a clerk would.
        if (vorher) {
            db.sql(QStringLiteral("INSERT INTO \"vardel_auftrag\" VALUES (%1, '%2', '%3')")
                       .arg(nr)
                       .arg(auftragsstatus::name(von), auftragsstatus::name(*vorher)));
        } else if (von != Status::Erfasst) {
            db.sql(QStringLiteral("INSERT INTO \"vardel_auftrag\" VALUES (%1, '%2', NULL)")
                       .arg(nr)
                       .arg(auftragsstatus::name(von)));
        }
        const qint64 zeilen = verlaufZeilen(db.pfad());
        Verbindung v(db.pfad());
        const DbFehler f = auftragsstatus::setze(v, nr, nach);
        DbFehler lf;
        const Status jetzt = auftragsstatus::lies(v, nr, &lf);
        QVERIFY(!lf.istFehler());
        if (erlaubt) {
            QVERIFY2(!f.istFehler(), qPrintable(f.beschreibung));
            QCOMPARE(jetzt, nach);
            QCOMPARE(verlaufZeilen(db.pfad()), zeilen + 1);
            const verlauf::Eintrag e = verlauf::lies(v, nr, nullptr).value(0);
            QCOMPARE(e.feld, QStringLiteral("Status"));
            QCOMPARE(e.alt, auftragsstatus::name(von));
            QCOMPARE(e.neu, auftragsstatus::name(nach));
        } else {
            QCOMPARE(f.art, DbFehler::Art::Abgelehnt);
            QCOMPARE(jetzt, von);
            QCOMPARE(verlaufZeilen(db.pfad()), zeilen);
            for (Status s : auftragsstatus::erlaubteNaechste(von, vorher))
                QVERIFY2(
                    f.beschreibung.contains(QStringLiteral("„%1“").arg(auftragsstatus::name(s))),
                    qPrintable(f.beschreibung));
        }
    }

    // Cancelled and back: the state it came from is kept while cancelled; a step from a state
    // that changed meanwhile (erwartet) is refused.
    void stornierenUndZurueck() {
        TestDatenbank db;
        const qint64 nr = speichere(db.pfad(), auftrag(QStringLiteral("Storno")));
        Verbindung v(db.pfad());
        QVERIFY(!auftragsstatus::setze(v, nr, Status::MieterInformiert).istFehler());
        QVERIFY(!auftragsstatus::setze(v, nr, Status::Storniert).istFehler());
        Schritt vorher;
        QCOMPARE(auftragsstatus::lies(v, nr, nullptr, &vorher), Status::Storniert);
        QCOMPARE(vorher, Schritt(Status::MieterInformiert));
        QCOMPARE(auftragsstatus::erlaubteNaechste(Status::Storniert, vorher),
                 QList<Status>{Status::MieterInformiert});
        const DbFehler f = auftragsstatus::setze(v, nr, Status::MieterInformiert, Status::Geplant);
        QCOMPARE(f.art, DbFehler::Art::Abgelehnt);
        QVERIFY(
            !auftragsstatus::setze(v, nr, Status::MieterInformiert, Status::Storniert).istFehler());
        QCOMPARE(auftragsstatus::lies(v, nr, nullptr, &vorher), Status::MieterInformiert);
        QCOMPARE(vorher, Schritt());
        // No such order: refused.
        QCOMPARE(auftragsstatus::setze(v, nr + 100, Status::Geplant).art, DbFehler::Art::Abgelehnt);
    }

    // ---- numbers ---------------------------------------------------------------------------

    // Eight workstations store at the same moment: every order gets a number of its own, and the
    // number of the order deleted last is never given again.
    void gleichzeitigeArbeitsplaetze() {
        TestDatenbank db;
        QTemporaryDir dir;
        const QString los = dir.filePath(QStringLiteral("los"));
        constexpr int kPlaetze = 8;
        constexpr int kJe = 25;
        std::vector<std::unique_ptr<QProcess>> plaetze;
        for (int i = 0; i < kPlaetze; ++i) {
            plaetze.push_back(starteHelfer(QStringLiteral("nummer_schreiber"),
                                           {db.pfad(), QString::number(kJe), los}));
            QVERIFY(!warteAufZeile(*plaetze.back(), QStringLiteral("bereit")).isEmpty());
        }
        QVERIFY(schreibeDatei(los, {}));
        QSet<qint64> gegeben;
        for (auto& p : plaetze) {
            QVERIFY(p->waitForFinished(120000));
            const QStringList zeilen = QString::fromUtf8(p->readAllStandardOutput())
                                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(p->exitCode(), 0);
            QCOMPARE(zeilen.size(), kJe);
            for (const QString& z : zeilen) {
                QVERIFY2(z.startsWith(QLatin1String("N ")), qPrintable(z));
                gegeben.insert(z.mid(2).toLongLong());
            }
        }
        QCOMPARE(gegeben.size(), kPlaetze * kJe);
        QCOMPARE(zahl(db.pfad(), QStringLiteral("SELECT COUNT(DISTINCT \"Auftragsnummer\") FROM "
                                                "\"T_Gesamt\"")),
                 qint64(kPlaetze * kJe));
        QCOMPARE(verlaufZeilen(db.pfad()), qint64(kPlaetze * kJe)); // one "angelegt" each
        const qint64 hoechste = *std::max_element(gegeben.cbegin(), gegeben.cend());
        db.sql(
            QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"Auftragsnummer\" = %1").arg(hoechste));
        QVERIFY(speichere(db.pfad(), auftrag(QStringLiteral("Danach"))) > hoechste);
    }

    // Numbers stay with their orders across VACUUM (which renumbers the rowids of a table
    // without a key of its own), VACUUM INTO and a backup opened as the database.
    void nummernUeberstehenVacuumUndSicherung() {
        TestDatenbank db;
        for (int i = 0; i < 6; ++i)
            speichere(db.pfad(), auftrag(QStringLiteral("Auftrag %1").arg(i)));
        db.sql(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"M_Name\" IN ('Auftrag 1', "
                              "'Auftrag 3', 'Auftrag 5')"));
        const QStringList vorher = nummernUndNamen(db.pfad());
        QCOMPARE(vorher, (QStringList{"1 Auftrag 0", "3 Auftrag 2", "5 Auftrag 4"}));
        QTemporaryDir dir;
        const QString into = dir.filePath(QStringLiteral("into.dat"));
        if (!testAufServer()) {
            rohSql(db.pfad(), "VACUUM");
            QCOMPARE(nummernUndNamen(db.pfad()), vorher);
            rohSql(db.pfad(), qPrintable(QStringLiteral("VACUUM INTO '%1'").arg(into)));
            QCOMPARE(nummernUndNamen(into), vorher);
            const sicherung::Ergebnis e =
                sicherung::kopiere(db.pfad(), dir.filePath(QStringLiteral("sicherung.dat")));
            QVERIFY2(e.ok, qPrintable(e.meldung));
            QCOMPARE(nummernUndNamen(e.ziel), vorher);
            // The restored file gives the next number after the highest ever given.
            QCOMPARE(speichere(e.ziel, auftrag(QStringLiteral("Neu"))), 7);
        } else {
            db.sql(QStringLiteral("VACUUM FULL \"T_Gesamt\""));
            QCOMPARE(nummernUndNamen(db.pfad()), vorher);
        }
    }

    // A copy to a server and back (on a run without a server: to another file and back) keeps
    // every number, the status, the history and the counter: the number of a deleted order is
    // not given again on the copy.
    void kopieHinUndZurueck() {
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("quelle.dat"));
        QVERIFY(schema::erzeugeDatenbank(datei, false, nullptr));
        for (int i = 0; i < 4; ++i)
            speichere(datei, auftrag(QStringLiteral("Auftrag %1").arg(i)));
        {
            Verbindung v(datei);
            QVERIFY(!auftragsstatus::setze(v, 2, Status::Storniert).istFehler());
        }
        rohSql(datei, "DELETE FROM T_Gesamt WHERE Auftragsnummer = 4");
        const QStringList vorher = nummernUndNamen(datei);
        const QString mitte =
            testAufServer() ? neueServerDb() : dir.filePath(QStringLiteral("mitte.dat"));
        const QString zurueck = dir.filePath(QStringLiteral("zurueck.dat"));
        QString fehler;
        QVERIFY2(schema::kopiereDatenbank(datei, mitte, &fehler), qPrintable(fehler));
        QVERIFY2(schema::kopiereDatenbank(mitte, zurueck, &fehler), qPrintable(fehler));
        for (const QString& ort : {mitte, zurueck}) {
            QCOMPARE(nummernUndNamen(ort), vorher);
            Verbindung v(ort);
            Schritt woher;
            QCOMPARE(auftragsstatus::lies(v, 2, nullptr, &woher), Status::Storniert);
            QCOMPARE(woher, Schritt(Status::Erfasst));
            QList<QString> felder;
            for (const verlauf::Eintrag& e : verlauf::lies(v, 2, nullptr))
                felder << e.feld;
            QCOMPARE(felder, (QStringList{"Status", "angelegt"}));
        }
        QCOMPARE(speichere(mitte, auftrag(QStringLiteral("Mitte"))), 5);
        QCOMPARE(speichere(zurueck, auftrag(QStringLiteral("Zurück"))), 5);
        if (testAufServer())
            loescheServerDb(mitte);
    }

    // A copy of a file made before the order number numbers its orders in stored order.
    void kopieEinerAltenDatei() {
        QTemporaryDir dir;
        const QString alt = dir.filePath(QStringLiteral("alt.dat"));
        QVERIFY(schema::erzeugeDatenbank(alt, false, nullptr));
        machAlt(alt);
        rohSql(alt, "INSERT INTO T_Gesamt (M_Name) VALUES ('a'), ('b'), ('c'); DELETE FROM "
                    "T_Gesamt WHERE M_Name = 'a'");
        const QString ziel =
            testAufServer() ? neueServerDb() : dir.filePath(QStringLiteral("neu.dat"));
        QString fehler;
        QVERIFY2(schema::kopiereDatenbank(alt, ziel, &fehler), qPrintable(fehler));
        QCOMPARE(nummernUndNamen(ziel), (QStringList{"1 b", "2 c"}));
        QCOMPARE(speichere(ziel, auftrag(QStringLiteral("d"))), 3);
        if (testAufServer())
            loescheServerDb(ziel);
    }

    // An older file gets the number at start-up only when its write lock is free at once; until
    // then (busy, read-only) the program works without it, and the next start tries again. Its
    // orders are numbered once, in stored order.
    void alteDateiBekommtNummern() {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("alt.dat"));
        QVERIFY(schema::erzeugeDatenbank(pfad, false, nullptr));
        machAlt(pfad);
        rohSql(pfad, "INSERT INTO T_Gesamt (M_Name) VALUES ('a'), ('b'), ('c'), ('d'); DELETE "
                     "FROM T_Gesamt WHERE M_Name = 'b'");
        QVERIFY(schema::fehlendeIndexe(pfad) > 0);
        // Busy: nothing is built, storing works without a number.
        sqlite3* halter = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &halter), SQLITE_OK);
        QCOMPARE(sqlite3_exec(halter, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::Belegt);
        sqlite3_exec(halter, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(halter);
        {
            Verbindung v(pfad);
            QVERIFY(!v.mitAuftragsnummer());
            qint64 nr = -1;
            QVERIFY(
                !auftraege::speichere(v, auftrag(QStringLiteral("e")), nullptr, &nr).istFehler());
            QCOMPARE(nr, 0);
            QVERIFY(verlauf::lies(v, 1, nullptr).isEmpty());
        }
        // Read-only: nothing changes, the orders are read.
        QFile::setPermissions(pfad, QFile::ReadOwner);
        if (!QFileInfo(pfad).isWritable()) {
            QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::NichtMoeglich);
            Verbindung v(pfad);
            QVERIFY(v.ok());
            QVERIFY(!v.mitAuftragsnummer());
        }
        QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner);
        // The next start: numbered once, in stored order; a second start changes nothing.
        QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::Angelegt);
        QCOMPARE(schema::fehlendeIndexe(pfad), 0);
        QCOMPARE(nummernUndNamen(pfad), (QStringList{"1 a", "2 c", "3 d", "4 e"}));
        QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::Vollstaendig);
        QCOMPARE(speichere(pfad, auftrag(QStringLiteral("f"))), 5);
    }

    // The plain sqlite3 shell keeps reading and writing the file: a row it stores without a
    // number gets the next one, a row it stores with a number of its own moves the counter past
    // it, and it cannot give a number twice.
    void sqliteShell() {
        if (testAufServer())
            return; // the file only
        const QString shell = sqlite3Shell();
        QVERIFY2(!shell.isEmpty(), "sqlite3 shell missing (apt-get install sqlite3)");
        TestDatenbank db;
        QCOMPARE(speichere(db.pfad(), auftrag(QStringLiteral("Programm"))), 1);
        QProcess p;
        p.start(shell, {db.pfad()});
        QVERIFY(p.waitForStarted());
        p.write("INSERT INTO T_Gesamt (M_Name) VALUES ('Shell 1');\n"
                "INSERT INTO T_Gesamt (M_Name, Auftragsnummer) VALUES ('Shell 2', 10);\n"
                "INSERT INTO T_Gesamt (M_Name) VALUES ('Shell 3');\n"
                "INSERT INTO T_Gesamt (M_Name, Auftragsnummer) VALUES ('Doppelt', 10);\n"
                "PRAGMA integrity_check;\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("UNIQUE")));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
        QCOMPARE(nummernUndNamen(db.pfad()),
                 (QStringList{"1 Programm", "2 Shell 1", "10 Shell 2", "11 Shell 3"}));
        QCOMPARE(speichere(db.pfad(), auftrag(QStringLiteral("Programm 2"))), 12);
    }

    // ---- history ---------------------------------------------------------------------------

    // Each kind of change writes its rows: storing "angelegt", a status change one row, a grid
    // edit one row per changed cell (a cell set to its own value none), a change of the order
    // one row per changed field; each with the time, the user and the workstation.
    void verlaufJeAenderung() {
        TestDatenbank db;
        const qint64 nr = speichere(db.pfad(), auftrag(QStringLiteral("Verlauf")));
        speichere(db.pfad(), auftrag(QStringLiteral("Andere")));
        Verbindung v(db.pfad());
        QVERIFY(!auftragsstatus::setze(v, nr, Status::Geplant).istFehler());
        {
            Zeilenquelle z(QStringLiteral("T_Gesamt"));
            QVERIFY(z.oeffne(db.pfad()));
            QVERIFY(z.felder().endsWith(QStringLiteral("Auftragsnummer")));
            QVERIFY(z.schreibeZeile(
                z.schluessel(0),
                {{"M_Telefon", "0421 2"}, {"M_Strasse", "Weg"}, {"BemErkung", "Hund"}}));
            // The number is the program's own: never written from a grid.
            QVERIFY(!z.schreibeZeile(z.schluessel(0), {{"Auftragsnummer", 99}}));
        }
        Auftrag vorher = auftraege::lies(v, nr, nullptr);
        Auftrag neu = vorher;
        neu.setze(Auftrag::MHausnummer, QStringLiteral("2a"));
        QVERIFY(!auftraege::aendere(v, nr, vorher, neu).istFehler());
        QVERIFY(!auftraege::aendere(v, nr, neu, neu).istFehler()); // nothing to change

        QStringList zeilen;
        const QRegularExpression zeit(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
        for (const verlauf::Eintrag& e : verlauf::lies(v, nr, nullptr)) {
            QCOMPARE(e.nummer, nr);
            QVERIFY2(zeit.match(e.zeit).hasMatch(), qPrintable(e.zeit));
            QCOMPARE(e.benutzer, verlauf::benutzer());
            QCOMPARE(e.arbeitsplatz, verlauf::arbeitsplatz());
            QVERIFY(!e.benutzer.isEmpty() && !e.arbeitsplatz.isEmpty());
            zeilen << QStringLiteral("%1: %2 → %3").arg(e.feld, e.alt, e.neu);
        }
        // Newest first; the two cells of the one grid edit in any order.
        QCOMPARE(zeilen.size(), 5);
        QCOMPARE(zeilen.at(0), QStringLiteral("M_Hausnummer: 1 → 2a"));
        QCOMPARE((QSet<QString>{zeilen.at(1), zeilen.at(2)}),
                 (QSet<QString>{"M_Telefon: 0421 1 → 0421 2", "BemErkung:  → Hund"}));
        QCOMPARE(zeilen.at(3), QStringLiteral("Status: Erfasst → Geplant"));
        QCOMPARE(zeilen.at(4), QStringLiteral("angelegt:  → "));
        const verlauf::Eintrag letzte = verlauf::letzteAenderung(v, nr, "M_Telefon", nullptr);
        QCOMPARE(letzte.neu, QStringLiteral("0421 2"));
        QCOMPARE(verlauf::lies(v, nr + 1, nullptr).size(), 1);
    }

    // A change that is refused or fails writes no history and changes nothing: a change of an
    // order another workstation changed meanwhile (the message names who), a grid edit of a row
    // that is gone, a store whose history row cannot be written.
    void keinVerlaufOhneAenderung() {
        TestDatenbank db;
        const qint64 nr = speichere(db.pfad(), auftrag(QStringLiteral("Alt")));
        Verbindung v(db.pfad());
        const Auftrag uebernommen = auftraege::lies(v, nr, nullptr);
        {
            Zeilenquelle z(QStringLiteral("T_Gesamt"));
            QVERIFY(z.oeffne(db.pfad()));
            QVERIFY(z.schreibeZeile(z.schluessel(0), {{"M_Telefon", "0421 9"}}));
        }
        const qint64 zeilen = verlaufZeilen(db.pfad());
        Auftrag neu = uebernommen;
        neu.setze(Auftrag::MName, QStringLiteral("Neu"));
        const DbFehler f = auftraege::aendere(v, nr, uebernommen, neu);
        QCOMPARE(f.art, DbFehler::Art::Abgelehnt);
        QVERIFY2(f.beschreibung.contains(verlauf::benutzer()) &&
                     f.beschreibung.contains(verlauf::arbeitsplatz()),
                 qPrintable(f.beschreibung));
        QCOMPARE(auftraege::lies(v, nr, nullptr).text(Auftrag::MName), QStringLiteral("Alt"));
        QCOMPARE(verlaufZeilen(db.pfad()), zeilen);
        {
            Zeilenquelle z(QStringLiteral("T_Gesamt"));
            QVERIFY(z.oeffne(db.pfad()));
            const qint64 schluessel = z.schluessel(0);
            db.sql(QStringLiteral("DELETE FROM \"T_Gesamt\""));
            QVERIFY(!z.schreibeZeile(schluessel, {{"M_Telefon", "0421 0"}}));
        }
        QCOMPARE(verlaufZeilen(db.pfad()), zeilen);
        DbFehler lf;
        auftraege::lies(v, nr, &lf);
        QCOMPARE(lf.nummer, kKeinAktuellerDatensatz);
        if (!testAufServer()) {
            // The history cannot be written: the order is not stored either.
            rohSql(db.pfad(), "CREATE TRIGGER sperre BEFORE INSERT ON vardel_verlauf BEGIN SELECT "
                              "RAISE(ABORT, 'gesperrt'); END");
            Verbindung w(db.pfad());
            QVERIFY(auftraege::speichere(w, auftrag(QStringLiteral("Nie"))).istFehler());
            QCOMPARE(zahl(db.pfad(), QStringLiteral("SELECT COUNT(*) FROM T_Gesamt")), 0);
        }
    }
};

QTEST_MAIN(TestAuftragsnummer)
#include "tst_auftragsnummer.moc"
