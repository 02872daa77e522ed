// The order number, the order's status and its history, on the shared file and on a server.
#include "anweisung.h"
#include "auftraege.h"
#include "auftrag.h"
#include "auftragsstatus.h"
#include "aufzeichnung.h"
#include "ausgabe.h"
#include "datenbank.h"
#include "druckauszug.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "frmstart.h"
#include "gitterfenster.h"
#include "schema.h"
#include "sicherung.h"
#include "suchfenster.h"
#include "testhilfe.h"
#include "verbindung.h"
#include "verlauf.h"
#include "verlaufsfenster.h"
#include "zeilenquelle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>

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

// The order search, loaded as the main window loads it.
lookup::frmAlles* auftragssuche(Haupt& h) {
    auto* w = qobject_cast<lookup::frmAlles*>(lade(lookup::Fenster::Alles, h.eingabe));
    Q_ASSERT(w);
    return w;
}

QStringList spalte(lookup::GitterFenster* w, const QString& feld) {
    QStringList r;
    lookup::Tabellenmodell* m = w->modell();
    for (int z = 0; z < m->anzahl(); ++z)
        r << m->index(z, m->spalteVon(feld)).data().toString();
    return r;
}

// Every text a pass drew.
QStringList texte(const AufzeichnendeFlaeche& f) {
    QStringList r;
    for (const auto& z : f.zuege)
        if (z.art == AufzeichnendeFlaeche::Art::Text)
            r << z.text;
    return r;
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

    // An older file too large to number in one short transaction is numbered in steps, each its
    // own transaction; a start that runs out of time leaves what it numbered, and the next goes
    // on after it: every order numbered once, in stored order, also those stored meanwhile.
    void grosseAlteDateiInSchritten() {
        if (testAufServer())
            return; // the file only
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("gross.dat"));
        QVERIFY(schema::erzeugeDatenbank(pfad, false, nullptr));
        machAlt(pfad);
        rohSql(pfad, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "250001) INSERT INTO T_Gesamt (M_Name) SELECT 'A' || i FROM n; DELETE FROM "
                     "T_Gesamt WHERE M_Name = 'A7'");
        // A start that numbered the first step and stopped there.
        rohSql(pfad, "ALTER TABLE T_Gesamt ADD COLUMN Auftragsnummer INTEGER; CREATE TABLE "
                     "vardel_zaehler (Name TEXT PRIMARY KEY, Wert INTEGER NOT NULL); UPDATE "
                     "T_Gesamt SET Auftragsnummer = rowid - (rowid > 7) WHERE rowid <= 100001; "
                     "INSERT INTO vardel_zaehler VALUES ('Auftragsnummer', 100000)");
        {
            Verbindung v(pfad);
            QVERIFY(!v.mitAuftragsnummer());
            qint64 nr = -1;
            QVERIFY(!auftraege::speichere(v, auftrag(QStringLiteral("Zwischendurch")), nullptr, &nr)
                         .istFehler());
            QCOMPARE(nr, 0);
        }
        schema::IndexStand stand = schema::IndexStand::Teilweise;
        for (int start = 0; start < 20 && stand == schema::IndexStand::Teilweise; ++start)
            stand = schema::legeIndexeAn(pfad);
        QCOMPARE(stand, schema::IndexStand::Angelegt);
        QCOMPARE(zahl(pfad, QStringLiteral("SELECT COUNT(*) FROM T_Gesamt WHERE Auftragsnummer IS "
                                           "NULL OR Auftragsnummer <> rowid - (rowid > 7)")),
                 0);
        QCOMPARE(zahl(pfad, QStringLiteral("SELECT Auftragsnummer FROM T_Gesamt WHERE M_Name = "
                                           "'Zwischendurch'")),
                 250001);
        QCOMPARE(speichere(pfad, auftrag(QStringLiteral("Danach"))), 250002);
    }

    // A server database made before the order number gets it at start-up the same way: only
    // when no other session holds T_Gesamt at the moment, its orders numbered once in stored
    // order; until then storing works without numbers.
    void alteServerdatenbankBekommtNummern() {
        if (!testAufServer())
            return; // the file: alteDateiBekommtNummern
        TestDatenbank db;
        db.sql(QStringLiteral("DROP TABLE \"vardel_auftrag\", \"vardel_verlauf\"; ALTER TABLE "
                              "\"T_Gesamt\" DROP COLUMN \"Auftragsnummer\"; DROP SEQUENCE "
                              "\"vardel_auftragsnummer\""));
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\") VALUES ('a'), ('b'), ('c')"));
        db.sql(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"M_Name\" = 'b'"));
        QCOMPARE(schema::fehlendeIndexe(db.pfad()), 1);
        {
            // Another session reads the orders: nothing is changed, nothing waits long.
            Verbindung halter(db.pfad());
            QSqlQuery q(halter.db());
            QVERIFY(q.exec(QStringLiteral("BEGIN; LOCK TABLE \"T_Gesamt\" IN ACCESS SHARE MODE")));
            QCOMPARE(schema::legeIndexeAn(db.pfad()), schema::IndexStand::Belegt);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        {
            Verbindung v(db.pfad());
            QVERIFY(!v.mitAuftragsnummer());
            qint64 nr = -1;
            QVERIFY(
                !auftraege::speichere(v, auftrag(QStringLiteral("d")), nullptr, &nr).istFehler());
            QCOMPARE(nr, 0);
        }
        QCOMPARE(schema::legeIndexeAn(db.pfad()), schema::IndexStand::Angelegt);
        QCOMPARE(schema::fehlendeIndexe(db.pfad()), 0);
        QCOMPARE(nummernUndNamen(db.pfad()), (QStringList{"1 a", "2 c", "3 d"}));
        QCOMPARE(speichere(db.pfad(), auftrag(QStringLiteral("e"))), 4);
        // Another client's insert without a number gets the next one.
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\") VALUES ('f')"));
        QCOMPARE(nummernUndNamen(db.pfad()).last(), QStringLiteral("5 f"));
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
        const Sqlite3Lauf l =
            imSqlite3(db.pfad(), "INSERT INTO T_Gesamt (M_Name) VALUES ('Shell 1');\n"
                                 "INSERT INTO T_Gesamt (M_Name, Auftragsnummer) VALUES ('Shell 2', "
                                 "10);\n"
                                 "INSERT INTO T_Gesamt (M_Name) VALUES ('Shell 3');\n"
                                 "INSERT INTO T_Gesamt (M_Name, Auftragsnummer) VALUES ('Doppelt', "
                                 "10);\n"
                                 "PRAGMA integrity_check;\n");
        QVERIFY(l.gelaufen);
        QVERIFY(l.fehler.contains(QLatin1String("UNIQUE")));
        QCOMPARE(l.ausgabe.trimmed(), QStringLiteral("ok"));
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
            QCOMPARE(z.felder().mid(z.felder().size() - 2),
                     (QStringList{"Auftragsnummer", "Status"}));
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

    // ---- where the clerk sees them ------------------------------------------------------

    // The order search shows the number (read-only) and the state at the end; the state is
    // changed through its list of allowed steps, a step that is not allowed is refused and
    // nothing is written.
    void auftragssucheStatusspalte() {
        TestDatenbank db;
        speichere(db.pfad(), auftrag(QStringLiteral("Erster")));
        speichere(db.pfad(), auftrag(QStringLiteral("Zweiter")));
        SkriptDialoge d;
        Haupt h;
        auto* w = auftragssuche(h);
        lookup::Tabellenmodell* m = w->modell();
        QCOMPARE(m->felder().mid(m->felder().size() - 2),
                 (QStringList{"Auftragsnummer", "Status"}));
        QCOMPARE(m->headerData(m->spalteVon("Auftragsnummer"), Qt::Horizontal).toString(),
                 QStringLiteral("Auftragsnummer"));
        QCOMPARE(spalte(w, "Auftragsnummer"), (QStringList{"1", "2"}));
        QCOMPARE(spalte(w, "Status"), (QStringList{"Erfasst", "Erfasst"}));
        QVERIFY(!(m->flags(m->index(0, m->spalteVon("Auftragsnummer"))) & Qt::ItemIsEditable));
        const QModelIndex status = m->index(1, m->spalteVon("Status"));
        QVERIFY(m->flags(status) & Qt::ItemIsEditable);
        QCOMPARE(m->quelle().statusWahl(1), (QStringList{"Erfasst", "Geplant", "Mieter informiert",
                                                         "Ausgeführt", "Abgenommen", "Storniert"}));
        // Through the list the cell's editor offers.
        w->setzeAktuelleZeile(1);
        auto* ansicht = w->grdDataGrid->Tabelle;
        ansicht->setCurrentIndex(status);
        ansicht->edit(status);
        auto* liste = ansicht->findChild<QComboBox*>(QStringLiteral("StatusListe"));
        QVERIFY(liste);
        QCOMPARE(liste->currentText(), QStringLiteral("Erfasst"));
        liste->setCurrentIndex(liste->findText(QStringLiteral("Ausgeführt")));
        ansicht->schliesseEditor();
        QVERIFY(m->speichereZeile());
        Verbindung v(db.pfad());
        QCOMPARE(auftragsstatus::lies(v, 2, nullptr), Status::Ausgefuehrt);
        QCOMPARE(spalte(w, "Status"), (QStringList{"Erfasst", "Ausgeführt"}));
        // Out of "Ausgeführt" there is no cancelling: refused with the allowed states, the row
        // and its history stay as they were.
        const qint64 zeilen = verlaufZeilen(db.pfad());
        QVERIFY(m->setData(status, QStringLiteral("Storniert")));
        QVERIFY(m->setData(m->index(1, m->spalteVon("M_Telefon")), QStringLiteral("0421 77")));
        QVERIFY(!m->speichereZeile());
        QCOMPARE(m->fehler().art, DbFehler::Art::Abgelehnt);
        QVERIFY2(m->fehler().beschreibung.contains(QStringLiteral("„Abgenommen“")),
                 qPrintable(m->fehler().beschreibung));
        m->verwerfeZeile();
        QCOMPARE(auftragsstatus::lies(v, 2, nullptr), Status::Ausgefuehrt);
        QCOMPARE(auftraege::lies(v, 2, nullptr).text(Auftrag::MTelefon), QStringLiteral("0421 1"));
        QCOMPARE(verlaufZeilen(db.pfad()), zeilen);
        w->close();
    }

    // The filters by number and state come after the three boxes; "Alle" filters nothing, so
    // the search behaves as before until the clerk chooses a state.
    void auftragssucheFilter_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("namen");
        QTest::newRow("nichts") << ""
                                << "Alle" << QStringList();
        QTest::newRow("Nummer") << "3"
                                << "Alle" << QStringList{"C"};
        QTest::newRow("Nummer fehlt") << "99"
                                      << "Alle" << QStringList{};
        QTest::newRow("offen") << ""
                               << "Offen" << QStringList{"A", "C"};
        QTest::newRow("erfasst") << ""
                                 << "Erfasst" << QStringList{"A"};
        QTest::newRow("storniert") << ""
                                   << "Storniert" << QStringList{"B"};
        QTest::newRow("geplant") << ""
                                 << "Geplant" << QStringList{"C"};
        QTest::newRow("Nummer und Status") << "3"
                                           << "Storniert" << QStringList{};
    }
    void auftragssucheFilter() {
        QFETCH(QString, nummer);
        QFETCH(QString, status);
        QFETCH(QStringList, namen);
        TestDatenbank db;
        for (const char* n : {"A", "B", "C", "D"})
            speichere(db.pfad(), auftrag(QString::fromLatin1(n)));
        {
            Verbindung v(db.pfad());
            QVERIFY(!auftragsstatus::setze(v, 2, Status::Storniert).istFehler());
            QVERIFY(!auftragsstatus::setze(v, 3, Status::Geplant).istFehler());
            QVERIFY(!auftragsstatus::setze(v, 4, Status::Abgenommen).istFehler());
        }
        SkriptDialoge d;
        Haupt h;
        auto* w = auftragssuche(h);
        QVERIFY(w->TextNummer->isEnabled() && w->CmbStatus->isEnabled());
        QCOMPARE(w->CmbStatus->currentText(), QStringLiteral("Alle"));
        // After the three boxes: to the right of the street, and next in the tab order.
        QVERIFY(w->LabelNummer->geometry().left() > w->Text1[2]->geometry().right());
        QVERIFY(w->LabelStatus->geometry().left() > w->Text1[2]->geometry().right());
        QWidget* naechstes = w->Text1[2]->nextInFocusChain();
        while (naechstes->focusPolicy() == Qt::NoFocus)
            naechstes = naechstes->nextInFocusChain();
        QCOMPARE(naechstes, w->TextNummer);
        w->TextNummer->setText(nummer);
        w->CmbStatus->setCurrentIndex(w->CmbStatus->findText(status));
        w->FilterEin();
        if (nummer.isEmpty() && status == QLatin1String("Alle")) {
            // Nothing typed, nothing chosen: the filter does nothing.
            QVERIFY(!w->modell()->istGefiltert());
            QCOMPARE(spalte(w, "M_Name"), (QStringList{"A", "B", "C", "D"}));
        } else {
            QVERIFY2(d.aufrufe.isEmpty(), qPrintable(d.texte().join(" | ")));
            QCOMPARE(spalte(w, "M_Name"), namen);
        }
        w->FilterAus();
        QVERIFY(w->TextNummer->text().isEmpty());
        QCOMPARE(w->CmbStatus->currentText(), QStringLiteral("Alle"));
        QCOMPARE(w->modell()->anzahl(), 4);
        w->close();
    }

    // "Verlauf …" after "Als CSV exportieren …": the current order's history, newest first,
    // in words; printed and written as CSV.
    void verlaufFenster() {
        TestDatenbank db;
        speichere(db.pfad(), auftrag(QStringLiteral("Anderer")));
        const qint64 nr = speichere(db.pfad(), auftrag(QStringLiteral("Mit Verlauf")));
        {
            Verbindung v(db.pfad());
            QVERIFY(!auftragsstatus::setze(v, nr, Status::Geplant).istFehler());
            Auftrag vorher = auftraege::lies(v, nr, nullptr);
            Auftrag neu = vorher;
            neu.setze(Auftrag::InnenAussen, 1);
            neu.setze(Auftrag::AustauschAm, QDate(2027, 1, 4));
            QVERIFY(!auftraege::aendere(v, nr, vorher, neu).istFehler());
        }
        SkriptDialoge d;
        Haupt h;
        auto* w = auftragssuche(h);
        const QList<QAction*> menue = w->M_D->actions();
        QCOMPARE(menue.indexOf(w->M_Verlauf), menue.indexOf(w->M_Csv) + 1);
        QCOMPARE(w->M_Verlauf->text(), QStringLiteral("Verlauf …"));
        w->setzeAktuelleZeile(1);
        w->M_Verlauf->trigger();
        auto* v = w->findChild<lookup::VerlaufFenster*>();
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Verlauf Auftrag %1").arg(nr));
        QVERIFY(v->Tabelle->editTriggers() == QAbstractItemView::NoEditTriggers);
        QStringList gezeigt;
        for (const QStringList& z : v->zeilen())
            gezeigt << z.mid(3).join(QLatin1Char('|'));
        QCOMPARE(gezeigt.size(), 4);
        QCOMPARE(QSet<QString>(gezeigt.cbegin(), gezeigt.cbegin() + 2),
                 (QSet<QString>{"Innen/Außen|Nicht bekannt|Innen", "Austausch am||04.01.2027"}));
        QCOMPARE(gezeigt.mid(2), (QStringList{"Status|Erfasst|Geplant", "angelegt||"}));
        QCOMPARE(v->zeilen().first().at(1), verlauf::benutzer());
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                .match(v->zeilen().first().at(0))
                .hasMatch());
        // Exported like the grids: BOM, header, semicolons, CR LF.
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("verlauf.csv"));
        d.dateiAntworten << csv;
        v->M_Csv->trigger();
        QVERIFY(liesDatei(csv).startsWith("\xEF\xBB\xBF"));
        const QString inhalt = QString::fromUtf8(liesDatei(csv));
        QVERIFY(inhalt.contains(QStringLiteral("Zeit;Benutzer;Arbeitsplatz;Feld;Bisher;Neu\r\n")));
        QCOMPARE(inhalt.count(QStringLiteral("\r\n")), 5);
        QVERIFY(inhalt.contains(QStringLiteral(";Status;Erfasst;Geplant\r\n")));
        // Printed: onto a PDF in place of the printer.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("verlauf.pdf")));
        DruckModul::setzeDrucker(&pdf);
        v->M_Drucken->trigger();
        DruckModul::setzeDrucker(nullptr);
        const QString text = QString::fromUtf8(ausgabeVon(
            QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("verlauf.pdf")), "-"}));
        QVERIFY2(text.contains(QStringLiteral("Verlauf Auftrag %1").arg(nr)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Geplant")));
        v->close();
        w->close();
    }

    // The sheet: "Auftrags-Nr." top right when the data are printed, never on the blank form;
    // a cancelled order says so in large letters across the form. The PDF is named after the
    // number.
    void gedrucktesBlatt() {
        DruckDaten d;
        d.auftrag = auftrag(QStringLiteral("Schröder"));
        {
            AufzeichnendeFlaeche f;
            DruckeDaten(f, d, true);
            QVERIFY(!texte(f).join(' ').contains(QStringLiteral("Auftrags-Nr.")));
        }
        d.auftragsnummer = 4711;
        {
            AufzeichnendeFlaeche f;
            DruckeDaten(f, d, true);
            QVERIFY(texte(f).contains(QStringLiteral("Auftrags-Nr. 4711")));
            QVERIFY(!texte(f).contains(QStringLiteral("Storniert")));
            for (const auto& z : f.zuege)
                if (z.text == QLatin1String("Auftrags-Nr. 4711"))
                    QVERIFY2(z.von.x() > 10000 && z.von.y() < 400,
                             qPrintable(QStringLiteral("%1,%2").arg(z.von.x()).arg(z.von.y())));
        }
        d.storniert = true;
        {
            AufzeichnendeFlaeche f;
            DruckeDaten(f, d, true);
            bool gross = false;
            for (const auto& z : f.zuege)
                if (z.text == QLatin1String("Storniert"))
                    gross = z.schrift.groesse >= 72 && z.schrift.fett;
            QVERIFY(gross);
        }
        {
            AufzeichnendeFlaeche f;
            DruckeFormular(f, true);
            QVERIFY(!texte(f).join(' ').contains(QStringLiteral("Auftrags-Nr.")));
            QVERIFY(!texte(f).contains(QStringLiteral("Storniert")));
        }
        QCOMPARE(
            QFileInfo(ausgabe::pdfVorschlag(QStringLiteral("Schröder"), QDate(2026, 12, 13), 4711))
                .fileName(),
            QStringLiteral("Auftrag-4711.pdf"));
        QCOMPARE(QFileInfo(ausgabe::pdfVorschlag(QStringLiteral("Schröder"), QDate(2026, 12, 13)))
                     .fileName(),
                 QStringLiteral("Auftrag Schröder 13.12.2026.pdf"));
    }

    // After storing, the status bar names the number (the message box says what it always
    // said); the frames know the number for printing, and a take-over brings the order's one.
    void nummerNachDemSpeichern() {
        TestDatenbank db;
        speichere(db.pfad(), auftrag(QStringLiteral("Vorher")));
        SkriptDialoge d;
        frmStart f;
        Eingabe& e = *f.eingabe;
        for (int i = 0; i < 5; ++i)
            e.Text2[i]->setText(QStringLiteral("m%1").arg(i));
        e.Text1[5]->setText(QStringLiteral("1"));
        f.DatensatzSpeichern();
        // A new order stays new (other data typed over it is another order), but its number is
        // known while the frames hold what was stored.
        QCOMPARE(e.auftragsnummer(), std::nullopt);
        QCOMPARE(e.ebenGespeicherteNummer(), 2);
        auto* stand = f.statusBar()->findChild<QLabel*>(QStringLiteral("Auftragsstand"));
        QVERIFY(stand);
        QCOMPARE(stand->text(), QStringLiteral("Auftrag 2 gespeichert"));
        QVERIFY(d.texte().contains(QStringLiteral("Daten wurden erfolgreich eingetragen")));
        // What the sheet prints of it.
        QCOMPARE(druckDatenAus(e).auftragsnummer, 2);
        // Typing over it or emptying the tenant forgets it; a take-over brings the order's number.
        e.Loesche(0, 4, 2);
        QCOMPARE(e.auftragsnummer(), std::nullopt);
        QCOMPARE(druckDatenAus(e).auftragsnummer, 0);
        Haupt h;
        auto* w = auftragssuche(h);
        w->setzeAktuelleZeile(0);
        w->DatenUebernehmen(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(h.eingabe->auftragsnummer(), std::optional<qint64>(1));
    }
};

QTEST_MAIN(TestAuftragsnummer)
#include "tst_auftragsnummer.moc"
