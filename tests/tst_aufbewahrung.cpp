// Retention: the ages around each boundary of the three rules, a second run that changes nothing,
// the history of an erased order, the day's run claimed by one workstation, the periods kept in
// the database.

#include "aufbewahrung.h"
#include "aufbewahrungsfenster.h"
#include "schema.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Everything a run may change, as one text to compare.
QString stand(TestDatenbank& db) {
    Verbindung v(db.pfad());
    QString r;
    for (const QString& sql :
         {QStringLiteral("SELECT * FROM \"T_Gesamt\" ORDER BY \"Auftragsnummer\""),
          QStringLiteral("SELECT * FROM \"T_Auftraggeber\" ORDER BY \"A_ID\""),
          QStringLiteral("SELECT \"Auftragsnummer\", \"Feld\", \"Alt\", \"Neu\" FROM "
                         "\"vardel_verlauf\" ORDER BY \"Nr\"")}) {
        QSqlQuery q(v.db());
        if (!q.exec(sql))
            return q.lastError().text();
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                r += q.value(i).toString() + QLatin1Char('|');
            r += QLatin1Char('\n');
        }
    }
    return r;
}

const QString kTelefon = QStringLiteral("0421-GEHEIM-4711");
const QString kName = QStringLiteral("Zyprianowski");

} // namespace

class TestAufbewahrung : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isoliereEinstellungen(); }

    void grenzen_data() {
        QTest::addColumn<QString>("auftragVom");
        QTest::addColumn<QString>("austauschAm");
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<bool>("kontakt"); // phone, key holder, remarks erased
        QTest::addColumn<bool>("mieter");  // tenant's name, street, house number erased
        QTest::addColumn<bool>("kunde");   // the private client erased
        const auto d = [](int j, int m, int t) { return QDate(j, m, t); };
        // 12 months after the exchange date.
        QTest::newRow("Austausch: Tag vor Ablauf")
            << "01.12.2025"
            << "2025-12-13" << d(2026, 12, 13) << false << false << false;
        QTest::newRow("Austausch: Tag nach Ablauf")
            << "01.12.2025"
            << "2025-12-13" << d(2026, 12, 14) << true << false << false;
        QTest::newRow("Austausch 29.2.: Tag vor Ablauf")
            << "01.02.2024"
            << "2024-02-29" << d(2025, 2, 28) << false << false << false;
        QTest::newRow("Austausch 29.2.: Tag nach Ablauf")
            << "01.02.2024"
            << "2024-02-29" << d(2025, 3, 1) << true << false << false;
        // Without an exchange date, 12 months after the order's date (as typed, also 2 digits).
        QTest::newRow("ohne Austausch: Tag vor Ablauf")
            << "13.12.25"
            << "" << d(2026, 12, 13) << false << false << false;
        QTest::newRow("ohne Austausch: Tag nach Ablauf")
            << "13.12.25"
            << "" << d(2026, 12, 14) << true << false << false;
        // The tenant's address: at the end of the 6th calendar year after the order's year.
        QTest::newRow("Mieter: letzter Tag des 6. Jahres")
            << "15.03.2020"
            << "2020-04-01" << d(2026, 12, 31) << true << false << false;
        QTest::newRow("Mieter: Jahreswechsel")
            << "15.03.2020"
            << "2020-04-01" << d(2027, 1, 1) << true << true << true;
        QTest::newRow("Auftrag am 31.12., Austausch im Januar: Tag vor Ablauf")
            << "31.12.2019"
            << "2020-01-10" << d(2025, 12, 31) << true << false << false;
        QTest::newRow("Auftrag am 31.12., Austausch im Januar: Jahreswechsel")
            << "31.12.2019"
            << "2020-01-10" << d(2026, 1, 1) << true << true << true;
        // No date to go by: nothing is erased.
        QTest::newRow("ohne Datum") << "bald"
                                    << "" << d(2040, 1, 1) << false << false << false;
    }
    // One private client with one old order and its tenant; a firm's order of the same tenant
    // beside it that is always young. After the run the due fields are empty, the rest (number,
    // dates, town, client firm) as before; a second run changes nothing.
    void grenzen() {
        QFETCH(QString, auftragVom);
        QFETCH(QString, austauschAm);
        QFETCH(QDate, heute);
        QFETCH(bool, kontakt);
        QFETCH(bool, mieter);
        QFETCH(bool, kunde);
        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO \"T_Auftraggeber\" (\"A_Name\", \"A_Wohnort\", "
                              "\"A_Strasse\", \"A_Hausnummer\", \"A_Telefon\", \"A_Privat\") "
                              "VALUES ('Privat Kundin', 'Bremen', 'Kundenweg', '3', '0421 99', "
                              "-1)"));
        const qint64 kundeId = db.wert(QStringLiteral("SELECT max(\"A_ID\") FROM "
                                                      "\"T_Auftraggeber\""))
                                   .toLongLong();
        const auto auftrag = [&](int nummer, const QString& vom, const QString& am) {
            db.sql(QStringLiteral(
                       "INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                       "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"BemErkung\", "
                       "\"AustauschAm\", \"AuftragVom\", \"Telefonisch\", \"Leerwohnung\", "
                       "\"L_Schlüssel\", \"L_Tel\", \"M_Privat\", \"A_ID\", \"Auftragsnummer\") "
                       "VALUES ('%1', 'Bremen', 'Mieterweg', '7', '%2', 1, 'Hund beißt', %3, "
                       "'%4', 0, -1, 'Nachbar Ost', '0421 11', -1, %5, %6)")
                       .arg(kName, kTelefon,
                            am.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + am + '\'',
                            vom)
                       .arg(kundeId)
                       .arg(nummer));
            db.sql(QStringLiteral("INSERT INTO vardel_verlauf (\"Auftragsnummer\", \"Zeit\", "
                                  "\"Feld\", \"Alt\", \"Neu\") VALUES (%1, "
                                  "'2020-01-01T10:00:00+01:00', 'M_Telefon', '0421 alt', '%2')")
                       .arg(nummer)
                       .arg(kTelefon));
        };
        auftrag(1, auftragVom, austauschAm);

        Verbindung v(db.pfad());
        const aufbewahrung::Bericht probe = aufbewahrung::laufe(v, heute, true);
        QVERIFY2(!probe.fehler.istFehler(), qPrintable(probe.fehler.beschreibung));
        const QString vorProbe = stand(db);
        const aufbewahrung::Bericht b = aufbewahrung::laufe(v, heute);
        QVERIFY2(!b.fehler.istFehler(), qPrintable(b.fehler.beschreibung));
        QCOMPARE(b.kontakt, qint64(kontakt));
        QCOMPARE(b.mieter, qint64(mieter));
        QCOMPARE(b.privatkunden, qint64(kunde));
        QCOMPARE(probe, b); // the trial counted what the run did
        if (!kontakt)
            QCOMPARE(stand(db), vorProbe);

        const auto feld = [&](const QString& f) {
            return db.wert(QStringLiteral("SELECT \"%1\" FROM \"T_Gesamt\"").arg(f)).toString();
        };
        QCOMPARE(feld(QStringLiteral("M_Telefon")), kontakt ? QString() : kTelefon);
        QCOMPARE(feld(QStringLiteral("L_Schlüssel")),
                 kontakt ? QString() : QStringLiteral("Nachbar Ost"));
        QCOMPARE(feld(QStringLiteral("BemErkung")),
                 kontakt ? QString() : QStringLiteral("Hund beißt"));
        QCOMPARE(feld(QStringLiteral("M_Name")), mieter ? QStringLiteral("anonymisiert") : kName);
        QCOMPARE(feld(QStringLiteral("M_Strasse")),
                 mieter ? QString() : QStringLiteral("Mieterweg"));
        for (const char* bleibt : {"M_Wohnort", "AuftragVom", "A_ID", "Auftragsnummer"})
            QVERIFY(!feld(QLatin1String(bleibt)).isEmpty());
        QCOMPARE(db.wert(QStringLiteral("SELECT \"A_Name\" FROM \"T_Auftraggeber\"")).toString(),
                 kunde ? QStringLiteral("anonymisiert") : QStringLiteral("Privat Kundin"));
        QCOMPARE(db.wert(QStringLiteral("SELECT \"A_Wohnort\" FROM \"T_Auftraggeber\"")).toString(),
                 QStringLiteral("Bremen"));

        // History: one row per erasure, no old value; the phone masked in the earlier row.
        QCOMPARE(db.wert(QStringLiteral("SELECT count(*) FROM vardel_verlauf WHERE \"Feld\" = "
                                        "'anonymisiert (Aufbewahrung)' AND \"Alt\" IS NULL"))
                     .toLongLong(),
                 qint64(kontakt) + qint64(kunde));
        QCOMPARE(db.wert(QStringLiteral("SELECT \"Neu\" FROM vardel_verlauf WHERE \"Feld\" = "
                                        "'M_Telefon'"))
                     .toString(),
                 kontakt ? QStringLiteral("anonymisiert") : kTelefon);
        if (!testAufServer() && kontakt) {
            // Nothing of the erased values is left in the file, free pages included.
            v.db().close();
            const QByteArray datei = liesDatei(db.pfad());
            QVERIFY(!datei.contains(kTelefon.toUtf8()));
            QCOMPARE(datei.contains(kName.toUtf8()), !mieter);
        }

        const QString nachErstem = stand(db);
        Verbindung zweite(db.pfad());
        const aufbewahrung::Bericht nochmal = aufbewahrung::laufe(zweite, heute);
        QCOMPARE(nochmal, aufbewahrung::Bericht{});
        QCOMPARE(stand(db), nachErstem);
    }

    void begleitprogramm_data() {
        QTest::addColumn<QStringList>("argumente"); // ORT stands for the database
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name"); // the old order's tenant afterwards
        QTest::addColumn<QString>("ausgabe");
        QTest::newRow("Probe") << QStringList{"/aufbewahrung", "ORT", "/probe"} << 0 << kName
                               << "Name und Anschrift des Mieters: 1 Aufträge";
        QTest::newRow("Lauf") << QStringList{"/AUFBEWAHRUNG", "ORT"} << 0 << "anonymisiert"
                              << "Name und Anschrift des Mieters: 1 Aufträge";
        QTest::newRow("keine Datenbank")
            << QStringList{"/aufbewahrung", "ORT.fehlt"} << 1 << kName << "";
        QTest::newRow("falscher Schalter")
            << QStringList{"/aufbewahrung", "ORT", "/jetzt"} << 2 << kName << "";
    }
    // "import /aufbewahrung": its exit codes, /probe changes nothing.
    void begleitprogramm() {
        QFETCH(QStringList, argumente);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, ausgabe);
        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                              "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"AuftragVom\", "
                              "\"Telefonisch\", \"Leerwohnung\", \"M_Privat\", \"A_ID\") VALUES "
                              "('%1', 'Bremen', 'Weg', '1', '0421', 1, '02.01.2001', 0, 0, 0, 1)")
                   .arg(kName));
        for (QString& a : argumente)
            if (a.startsWith(QLatin1String("ORT")))
                a.replace(0, 3, db.pfad());
        QProcess p;
        p.start(qEnvironmentVariable("VARDEL_BIN_DIR") + QStringLiteral("/import"), argumente);
        QVERIFY(p.waitForFinished(60000));
        const QString aus = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), code);
        QVERIFY2(aus.contains(ausgabe), qPrintable(aus));
        QCOMPARE(db.wert(QStringLiteral("SELECT \"M_Name\" FROM \"T_Gesamt\"")).toString(), name);
    }

    // "Aufbewahrung …": the stored periods shown, the preview follows the periods typed, storing
    // keeps them for the others, and the run asks with the counts before it erases.
    void fenster() {
        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                              "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"AuftragVom\", "
                              "\"Telefonisch\", \"Leerwohnung\", \"M_Privat\", \"A_ID\") VALUES "
                              "('%1', 'Bremen', 'Weg', '1', '0421', 1, '02.01.2016', 0, 0, 0, 1)")
                   .arg(kName));
        SkriptDialoge d;
        Aufbewahrungsfenster f(db.pfad(), QDate(2026, 12, 13));
        QCOMPARE(f.mieterJahre->value(), 6);
        QCOMPARE(f.vorschauMieter->text(), QString::fromUtf8("heute fällig: 1 Aufträge"));
        f.mieterJahre->setValue(10);
        f.vorschau();
        QCOMPARE(f.vorschauMieter->text(), QString::fromUtf8("heute fällig: 0 Aufträge"));
        QCOMPARE(f.vorschauKontakt->text(), QString::fromUtf8("heute fällig: 1 Aufträge"));
        QVERIFY(f.speichern());
        Verbindung v(db.pfad());
        QCOMPARE(aufbewahrung::lies(v).mieterJahre, 10);

        d.fragAntworten = {false};
        f.anwenden();
        QCOMPARE(db.wert(QStringLiteral("SELECT \"M_Telefon\" FROM \"T_Gesamt\"")).toString(),
                 QStringLiteral("0421"));
        f.anwenden(); // answered Yes
        QCOMPARE(db.wert(QStringLiteral("SELECT \"M_Telefon\" FROM \"T_Gesamt\"")).toString(),
                 QString());
        QCOMPARE(db.wert(QStringLiteral("SELECT \"M_Name\" FROM \"T_Gesamt\"")).toString(), kName);
        QVERIFY(d.aufrufe.at(0).text.contains(QString::fromUtf8("Bemerkung: 1 Aufträge")));
        QCOMPARE(d.aufrufe.last().text,
                 QString::fromUtf8("Anonymisiert: 1 Aufträge, 0 Privatkunden."));
        QCOMPARE(f.vorschauKontakt->text(), QString::fromUtf8("heute fällig: 0 Aufträge"));
    }

    // At start-up the first workstation of the day runs it in the background and reports a line;
    // a second start the same day does nothing.
    void beimStart() {
        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                              "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"AuftragVom\", "
                              "\"Telefonisch\", \"Leerwohnung\", \"M_Privat\", \"A_ID\") VALUES "
                              "('%1', 'Bremen', 'Weg', '1', '0421', 1, '02.01.2001', 0, 0, 0, 1)")
                   .arg(kName));
        QStringList zeilen;
        const auto bericht = [&](const QString& z, bool) { zeilen << z; };
        aufbewahrungslauf::automatisch(db.pfad(), 0, bericht);
        QTRY_COMPARE_WITH_TIMEOUT(zeilen.size(), 1, 20000);
        QCOMPARE(zeilen.first(),
                 QString::fromUtf8("Aufbewahrung: 1 Aufträge und 0 Privatkunden anonymisiert"));
        QCOMPARE(db.wert(QStringLiteral("SELECT \"M_Name\" FROM \"T_Gesamt\"")).toString(),
                 QStringLiteral("anonymisiert"));
        aufbewahrungslauf::automatisch(db.pfad(), 0, bericht);
        QTest::qWait(500);
        aufbewahrungslauf::beende();
        QCOMPARE(zeilen.size(), 1);
    }

    // The periods are kept in the database for every workstation; a longer one keeps more.
    void fristenGespeichert() {
        TestDatenbank db;
        Verbindung v(db.pfad());
        QCOMPARE(aufbewahrung::lies(v), aufbewahrung::Fristen{});
        aufbewahrung::Fristen f;
        f.kontaktMonate = 24;
        f.mieterJahre = 10;
        f.kundeJahre = 11;
        QVERIFY(!aufbewahrung::speichere(v, f).istFehler());
        Verbindung andere(db.pfad());
        QCOMPARE(aufbewahrung::lies(andere), f);
        const QDate nach13Monaten(2026, 1, 14);
        QVERIFY(!aufbewahrung::faellig("01.12.2024", "2024-12-13", nach13Monaten, f).kontakt);
        QVERIFY(aufbewahrung::faellig("01.12.2024", "2024-12-13", nach13Monaten, {}).kontakt);
    }

    // The first workstation of the day runs it; the others, and the same one again, do not.
    void einmalAmTag() {
        TestDatenbank db;
        Verbindung a(db.pfad()), b(db.pfad());
        const QDate heute(2026, 12, 13);
        QVERIFY(aufbewahrung::tageslaufFaellig(a, heute));
        QVERIFY(!aufbewahrung::tageslaufFaellig(b, heute));
        QVERIFY(!aufbewahrung::tageslaufFaellig(a, heute));
        QVERIFY(aufbewahrung::tageslaufFaellig(b, heute.addDays(1)));
        // A workstation whose clock is behind does not take the day back.
        QVERIFY(!aufbewahrung::tageslaufFaellig(a, heute));
    }
};

QTEST_MAIN(TestAufbewahrung)
#include "tst_aufbewahrung.moc"
