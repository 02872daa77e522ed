// The information a person may ask for: which orders are theirs (compared as the searches
// compare), one PDF and one CSV in one step, and the erasure on request.

#include "auskunft.h"
#include "auskunftsbefehl.h"
#include "auskunftsbericht.h"
#include "gitterfenster.h"
#include "suchfenster.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Passed as the current time to AuskunftZurPerson, so the run does not depend on the real clock.
const QDateTime kJetzt(QDate(2026, 12, 13), QTime(10, 15));

// Inserts one order with the given tenant, street, house number, phone and client id (A_ID); all
// other columns are fixed. The first arg() fills %1 to %4, the second fills %5. It returns the
// highest order number, which is the row just added.
qint64 auftrag(TestDatenbank& db, const QString& name, const QString& strasse,
               const QString& nummer, qint64 kunde = 1, const QString& telefon = "0421 1") {
    db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                          "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"BemErkung\", "
                          "\"AuftragVom\", \"AustauschAm\", \"Telefonisch\", \"Leerwohnung\", "
                          "\"M_Privat\", \"A_ID\") VALUES ('%1', 'Köln', '%2', '%3', '%4', 1, "
                          "'Katze', '02.03.2025', '2025-04-01', -1, 0, 0, %5)")
               .arg(name, strasse, nummer, telefon)
               .arg(kunde));
    return db.wert(QStringLiteral("SELECT max(\"Auftragsnummer\") FROM \"T_Gesamt\"")).toLongLong();
}

// Extracts the text of every page at once, keeping the layout.
QString pdfText(const QString& pfad) {
    return QString::fromUtf8(ausgabeVon(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), pfad, QStringLiteral("-")}));
}

} // namespace

class TestAuskunft : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isoliereEinstellungen(); }

    // Every row is added twice: once plain and once with the suffix ", häufiger Name", where 2500
    // rows sharing the name are inserted first.
    void treffer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("strasse");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<bool>("seiner");
        QTest::addColumn<bool>("haeufig"); // thousands of others of that name: found by street
        for (const bool haeufig : {false, true}) {
            const char* z = haeufig ? ", häufiger Name" : "";
            // Builds the row title from the title and the suffix. It returns the new row so the
            // values can be streamed onto it.
            const auto zeile = [&](const char* titel) -> QTestData& {
                return QTest::newRow((QString::fromUtf8(titel) + QString::fromUtf8(z)).toUtf8());
            };
            zeile("gleich") << "Jürgensen"
                            << "Hauptstraße"
                            << "12a" << true << haeufig;
            // Upper case, including Ü, and "SS" in place of ß must still match.
            zeile("große Buchstaben, Umlaut") << "JÜRGENSEN"
                                              << "HAUPTSTRASSE"
                                              << "12A" << true << haeufig;
            zeile("kleine Buchstaben") << "jürgensen"
                                       << "hauptstraße"
                                       << "12a" << true << haeufig;
            // "ss" written for "ß" in the street counts as the same street.
            zeile("ss für ß") << "Jürgensen"
                              << "Hauptstrasse"
                              << "12a" << true << haeufig;
            // The other rows vary exactly one part: house number, name length, street, or an
            // umlaut dropped. None of them may match.
            zeile("andere Hausnummer") << "Jürgensen"
                                       << "Hauptstraße"
                                       << "12" << false << haeufig;
            zeile("längerer Name") << "Jürgensens"
                                   << "Hauptstraße"
                                   << "12a" << false << haeufig;
            zeile("andere Straße") << "Jürgensen"
                                   << "Hauptweg"
                                   << "12a" << false << haeufig;
            zeile("ohne Umlaut") << "Jurgensen"
                                 << "Hauptstraße"
                                 << "12a" << false << haeufig;
            zeile("Straße ohne Umlaut") << "Jürgensen"
                                        << "Hauptstrase"
                                        << "12a" << false << haeufig;
        }
    }
    // A tenant's orders: name, street and house number, letter case ignored (umlauts and ß
    // included), nothing else; also for a name thousands of other tenants share.
    void treffer() {
        QFETCH(QString, name);
        QFETCH(QString, strasse);
        QFETCH(QString, nummer);
        QFETCH(bool, seiner);
        QFETCH(bool, haeufig);
        TestDatenbank db;
        // Counts i from 1 to 2500 and inserts one order per value, each with the same name and
        // house number but the street "Weg i". None of them may match.
        if (haeufig)
            db.sql(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                "INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"Telefonisch\", "
                "\"Leerwohnung\", \"M_Privat\", \"A_ID\") SELECT 'Jürgensen', 'Köln', 'Weg ' || "
                "i, '12a', '0221', 1, 0, 0, 0, 1 FROM n"));
        // The person's own order is always present. The row under test is added next to it.
        auftrag(db, QStringLiteral("Jürgensen"), QStringLiteral("Hauptstraße"),
                QStringLiteral("12a"));
        auftrag(db, name, strasse, nummer);
        Verbindung v(db.pfad());
        auskunft::Person p;
        p.name = QStringLiteral("Jürgensen");
        p.strasse = QStringLiteral("Hauptstraße");
        p.hausnummer = QStringLiteral("12a");
        const auskunft::Ergebnis e = auskunft::suche(v, p);
        QVERIFY2(!e.fehler.istFehler(), qPrintable(e.fehler.beschreibung));
        // Two orders if the variant counts as the same person, otherwise only the first.
        QCOMPARE(e.auftraege.size(), seiner ? 2 : 1);
    }

    // A tenant with several orders: one PDF and one CSV with every order, its fields, its history
    // and the days of erasure; then the erasure on request in all of them at once.
    void mehrereAuftraegeUndLoeschen() {
        TestDatenbank db;
        const qint64 a = auftrag(db, "Jürgensen", "Hauptstraße", "12a", 1, "0221 4711");
        // The same person written in upper case, with a different client id, so the match cannot
        // rely on the client.
        const qint64 b = auftrag(db, "JÜRGENSEN", "HAUPTSTRASSE", "12A", 2, "0221 4712");
        // Differs from a only in house number and phone, so it belongs to someone else.
        const qint64 fremd = auftrag(db, "Jürgensen", "Hauptstraße", "14", 1, "0221 9999");
        // One history entry for order a, changing its phone number. It must appear in the report
        // and later be anonymised.
        db.sql(QStringLiteral("INSERT INTO vardel_verlauf (\"Auftragsnummer\", \"Zeit\", "
                              "\"Benutzer\", \"Feld\", \"Alt\", \"Neu\") VALUES (%1, "
                              "'2025-03-04T09:00:00+01:00', 'anna', 'M_Telefon', '0221 1', "
                              "'0221 4711')")
                   .arg(a));
        QTemporaryDir ordner;
        const QString pdf = ordner.filePath(QStringLiteral("auskunft.pdf"));
        SkriptDialoge d;
        // Scripted answers: the PDF path for the file dialog, 1 for the choice, and yes for the
        // question.
        d.dateiAntworten = {pdf};
        d.wahlAntworten = {1};
        d.fragAntworten = {true};
        auskunft::Person p{0, QStringLiteral("Jürgensen"), QStringLiteral("Hauptstraße"),
                           QStringLiteral("12a")};
        QVERIFY(lookup::AuskunftZurPerson(db.pfad(), p, kJetzt));

        const QString text = pdfText(pdf);
        // Both orders, their phones, the history user, the count of orders, and the dates and
        // reference printed with the erasure days must all appear.
        for (const QString& muss :
             {QStringLiteral("Auftrag %1").arg(a), QStringLiteral("Auftrag %1").arg(b),
              QStringLiteral("0221 4711"), QStringLiteral("0221 4712"), QStringLiteral("anna"),
              QStringLiteral("Aufträge (2)"), QStringLiteral("02.04.2026"),
              QStringLiteral("01.01.2032"), QStringLiteral("§ 257 HGB")})
            QVERIFY2(text.contains(muss), qPrintable(muss + QStringLiteral(" fehlt in\n") + text));
        // The other tenant's phone must not leak into the report.
        QVERIFY(!text.contains(QStringLiteral("0221 9999")));
        // The CSV is written next to the PDF under the same base name.
        const QByteArray csvDatei = liesDatei(ordner.filePath("auskunft.csv"));
        // The file must start with the UTF-8 byte order mark.
        QVERIFY(csvDatei.startsWith("\xEF\xBB\xBF"));
        const QString csv = QString::fromUtf8(csvDatei);
        // Fields are separated by semicolons: row kind, order number, field, value.
        QVERIFY(csv.contains(QStringLiteral("Auftrag;%1;M_Telefon;0221 4712").arg(b)));
        QVERIFY(csv.contains(
            QStringLiteral("Verlauf;%1;M_Telefon;;2025-03-04T09:00:00+01:00;anna").arg(a)));

        // The question names the number of orders; both are erased, the other tenant stays.
        QVERIFY(d.texte().join('\n').contains(QString::fromUtf8("in 2 Aufträgen")));
        // Reads one column of one order as text.
        const auto wert = [&](qint64 nr, const char* feld) {
            return db
                .wert(QStringLiteral("SELECT \"%1\" FROM \"T_Gesamt\" WHERE "
                                     "\"Auftragsnummer\" = %2")
                          .arg(QLatin1String(feld))
                          .arg(nr))
                .toString();
        };
        // Each erased order has its name replaced, its phone emptied and its town kept. It also
        // has exactly one history row marking the anonymisation with Alt left NULL.
        for (qint64 nr : {a, b}) {
            QCOMPARE(wert(nr, "M_Name"), QStringLiteral("anonymisiert"));
            QCOMPARE(wert(nr, "M_Telefon"), QString());
            QCOMPARE(wert(nr, "M_Wohnort"), QString::fromUtf8("Köln"));
            QCOMPARE(db.wert(QStringLiteral("SELECT count(*) FROM vardel_verlauf WHERE "
                                            "\"Auftragsnummer\" = %1 AND \"Feld\" = "
                                            "'anonymisiert auf Verlangen' AND \"Alt\" IS NULL")
                                 .arg(nr))
                         .toLongLong(),
                     qint64(1));
        }
        QCOMPARE(wert(fremd, "M_Telefon"), QStringLiteral("0221 9999"));
        // The old history entry, whose Neu held the phone number, is rewritten too.
        QCOMPARE(db.wert(QStringLiteral("SELECT \"Neu\" FROM vardel_verlauf WHERE \"Feld\" = "
                                        "'M_Telefon'"))
                     .toString(),
                 QStringLiteral("anonymisiert"));
    }

    // A person the database holds nothing about: the files say so; nothing to erase.
    void keinAuftrag() {
        TestDatenbank db;
        // One unrelated order, so the database is not empty, yet nothing matches the person
        // searched for.
        auftrag(db, "Jürgensen", "Hauptstraße", "12a");
        QTemporaryDir ordner;
        const QString pdf = ordner.filePath(QStringLiteral("leer.pdf"));
        SkriptDialoge d;
        // Only the file answer is given, since there is nothing to erase and so no question to
        // answer.
        d.dateiAntworten = {pdf};
        QVERIFY(lookup::AuskunftZurPerson(
            db.pfad(), {0, QStringLiteral("Niemand"), QStringLiteral("Weg"), QStringLiteral("1")},
            kJetzt));
        QVERIFY(pdfText(pdf).contains(QString::fromUtf8("keine Aufträge gespeichert")));
        QCOMPARE(d.aufrufe.last().art, QStringLiteral("hinweis"));
        // The closing hint reports zero orders.
        QVERIFY(d.aufrufe.last().text.contains(QString::fromUtf8("über 0 Aufträge")));
        // The CSV still has exactly five lines ending in CRLF, even with no order.
        QCOMPARE(QString::fromUtf8(liesDatei(ordner.filePath("leer.csv"))).count("\r\n"), 5);
    }

    // A private client: its orders by the client id and, as a tenant, by its name and address;
    // a firm is no person.
    void privatkunde() {
        TestDatenbank db;
        // A_Privat -1 marks a private client. The firm case below uses 0.
        db.sql(QStringLiteral("INSERT INTO \"T_Auftraggeber\" (\"A_Name\", \"A_Wohnort\", "
                              "\"A_Strasse\", \"A_Hausnummer\", \"A_Telefon\", \"A_Privat\") "
                              "VALUES ('Öztürk', 'Köln', 'Ringstraße', '3', '0221 5', -1)"));
        const qint64 id =
            db.wert(QStringLiteral("SELECT max(\"A_ID\") FROM \"T_Auftraggeber\"")).toLongLong();
        auftrag(db, "Öztürk", "Ringstraße", "3", id);      // own flat
        auftrag(db, "Mieterin", "Gasse", "9", id);         // a flat let to someone
        auftrag(db, "ÖZTÜRK", "RINGSTRASSE", "3", id + 1); // tenant of a firm's order
        auftrag(db, "Andere", "Gasse", "9", id + 1);
        // A result row shaped like the search windows deliver one, with the three columns
        // personAusKunde reads.
        lookup::Datensatz zeile{{QStringLiteral("A_ID"), id},
                                {QStringLiteral("A_Name"), QStringLiteral("Öztürk")},
                                {QStringLiteral("A_Privat"), -1}};
        const std::optional<auskunft::Person> p = lookup::personAusKunde(zeile);
        QVERIFY(p);
        Verbindung v(db.pfad());
        const auskunft::Ergebnis e = auskunft::suche(v, *p);
        // Three orders: the own flat in both roles, the let flat as client, and the firm's order
        // as tenant. "Andere" at id + 1 matches neither way.
        QCOMPARE(e.auftraege.size(), 3);
        QCOMPARE(e.auftraege.at(0).rolle, QStringLiteral("Auftraggeber, Mieter"));
        QCOMPARE(e.auftraege.at(1).rolle, QStringLiteral("Auftraggeber"));
        QCOMPARE(e.auftraege.at(2).rolle, QStringLiteral("Mieter"));
        // The erasure day that belongs to the client record itself.
        QCOMPARE(e.kundeLoeschtag, QDate(2032, 1, 1));
        zeile[QStringLiteral("A_Privat")] = 0;
        // Once A_Privat is 0, no person is built from the same row.
        QVERIFY(!lookup::personAusKunde(zeile));
    }

    // The entry in "&Datei" of both search windows takes the person of the current row: the
    // order search its tenant, the client search a private client; a firm is no person.
    void ausDenSuchfenstern_data() {
        QTest::addColumn<int>("fenster");
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("erwartet"); // in the PDF; empty: no file, a message instead
        // Row 1 of the order search is the second order, so its tenant must be in the PDF.
        QTest::newRow("Auftragssuche") << int(lookup::Fenster::Alles) << 1 << "Mieterin Zwei";
        QTest::newRow("Auftraggebersuche, privat")
            << int(lookup::Fenster::Aufgeber) << 0 << "Privat Eins";
        // The firm row expects no file at all, only a message.
        QTest::newRow("Auftraggebersuche, Firma") << int(lookup::Fenster::Aufgeber) << 1 << "";
    }
    void ausDenSuchfenstern() {
        QFETCH(int, fenster);
        QFETCH(int, zeile);
        QFETCH(QString, erwartet);
        TestDatenbank db;
        // Two clients are inserted, private first, so row 0 of the client search is private and
        // row 1 is the firm.
        db.sql(QStringLiteral("INSERT INTO \"T_Auftraggeber\" (\"A_Name\", \"A_Wohnort\", "
                              "\"A_Strasse\", \"A_Hausnummer\", \"A_Telefon\", \"A_Privat\") "
                              "VALUES ('Privat Eins', 'Köln', 'Weg', '1', '0221', -1), ('Firma "
                              "Zwei', 'Köln', 'Weg', '2', '0222', 0)"));
        auftrag(db, "Mieter Eins", "Gasse", "1");
        auftrag(db, "Mieterin Zwei", "Gasse", "2");
        QTemporaryDir ordner;
        SkriptDialoge d;
        d.dateiAntworten = {ordner.filePath(QStringLiteral("a.pdf"))};
        Haupt h;
        // lade opens the chosen search window on the main window's input. The cast fails, and the
        // next check catches it, if the window is not a SuchFenster.
        auto* w = qobject_cast<lookup::SuchFenster*>(
            lookup::lade(lookup::Fenster(fenster), h.eingabe, {}));
        QVERIFY(w);
        // The entry must sit in the window's M_D menu, not only exist as an action.
        QVERIFY(w->M_D->actions().contains(w->M_Auskunft));
        w->setzeAktuelleZeile(zeile);
        w->M_Auskunft->trigger();
        if (erwartet.isEmpty()) {
            // For the firm row the PDF path offered in the answers must stay unused.
            QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("a.pdf"))));
            QVERIFY(d.texte().join('\n').contains(QStringLiteral("nennt keine Person")));
        } else {
            QVERIFY(pdfText(ordner.filePath(QStringLiteral("a.pdf"))).contains(erwartet));
        }
        w->DatenUebernehmen(false);
        // Runs the pending deleteLater deletions before the row ends, while the database and
        // dialogs of this row still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Creates the application object and runs the slots, each _data slot feeding the test of the same
// name.
QTEST_MAIN(TestAuskunft)
#include "tst_auskunft.moc"
