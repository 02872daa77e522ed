/*
 * Tests registering a client through the input form. Each case fills the five client fields with
 * tippeKunde, stores them through neuerKunde or AuftSpeichern, and then checks three things: the
 * dialog texts recorded by SkriptDialoge, the row count of T_Auftraggeber, and the id shown in
 * Text1[5]. TestDatenbank supplies the database for each case, and its wert and sql calls, or a
 * separate Verbindung, read back what the form claims to have stored. The cases cover duplicate
 * matching and failures: case folding with umlauts and ß, exact blanks, the private flag, nulls,
 * table order, empty fields, unreadable files, ids without a counter, a held write lock and two
 * processes storing at once.
 */
#include "eingabe.h"
#include "register_prozess.h"
#include "registrierung.h"
#include "schema.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>

namespace {

// Dialog texts are compared whole, so these must match the program's messages character for
// character.
const QString kGespeichert = QStringLiteral("Datensatz gespeichert");
const QString kVorhanden = QStringLiteral("Datensatz bereits vorhanden");

// The row count is the test's proof of whether a store added a record; duplicate cases expect it
// unchanged.
qint64 anzahl(TestDatenbank& db) {
    return db.wert(QStringLiteral("SELECT count(*) FROM \"T_Auftraggeber\"")).toLongLong();
}

// Field order is name, town, street, house number, phone, matching Text1[0] to Text1[4] as the
// loop near the end of doppelt checks.
const QStringList kMeier = {QStringLiteral("Meier"), QStringLiteral("Köln"),
                            QStringLiteral("Domgasse"), QStringLiteral("3a"),
                            QStringLiteral("0221 98765")};

} // namespace

class TestRegistrierung : public QObject {
    Q_OBJECT
private slots:
    // Sets the connection wait to 10000 ms after every case, so a wait changed inside one case
    // does not carry into the next.
    void cleanup() { Verbindung::setzeWartezeitMs(10000); }

    // A client registered once; the second registration either finds it or stores a new one.
    void doppelt_data() {
        // Each row gives two registrations, each with its private flag, and whether the second
        // must be found as a duplicate of the first.
        QTest::addColumn<QStringList>("erster");
        QTest::addColumn<bool>("ersterPrivat");
        QTest::addColumn<QStringList>("zweiter");
        QTest::addColumn<bool>("zweiterPrivat");
        QTest::addColumn<bool>("doppelt");

        const QStringList meierGross = {QStringLiteral("MEIER"), QStringLiteral("KÖLN"),
                                        QStringLiteral("DOMGASSE"), QStringLiteral("3A"),
                                        QStringLiteral("0221 98765")};
        // Only letter case differs, including Ö, so the lookup must fold case beyond ASCII.
        QTest::newRow("Groß/klein mit Umlaut") << kMeier << true << meierGross << true << true;
        QTest::newRow("klein/groß bei Firma") << meierGross << false << kMeier << false << true;
        QStringList strasse = kMeier;
        strasse[2] = QStringLiteral("Hauptstraße");
        QStringList strasseGross = kMeier;
        strasseGross[2] = QStringLiteral("HAUPTSTRASSE");
        // Expected to match in both directions, so the comparison must treat ß and SS as equal
        // whichever of the two was stored first.
        QTest::newRow("ß gegen SS") << strasse << true << strasseGross << true << true;
        QTest::newRow("SS gegen ß") << strasseGross << true << strasse << true << true;
        QStringList muellerKlein = kMeier;
        muellerKlein[0] = QStringLiteral("müller, ärni");
        QStringList muellerGross = kMeier;
        muellerGross[0] = QStringLiteral("MÜLLER, ÄRNI");
        QTest::newRow("Umlaute im Namen") << muellerGross << true << muellerKlein << true << true;
        // Identical fields but a different kind (private versus company) must give a new record,
        // so the flag is part of the match.
        QTest::newRow("Art entscheidet") << kMeier << true << kMeier << false << false;
        QStringList blankHinten = kMeier;
        blankHinten[0] = QStringLiteral("Meier ");
        // A trailing or leading blank makes the fields differ: input is neither trimmed for
        // comparison nor matched loosely.
        QTest::newRow("Blank am Ende") << kMeier << true << blankHinten << true << false;
        QStringList blankVorn = kMeier;
        blankVorn[4] = QStringLiteral(" 0221 98765");
        QTest::newRow("Blank vorn") << kMeier << true << blankVorn << true << false;
        QStringList maier = kMeier;
        maier[0] = QStringLiteral("Maier");
        QTest::newRow("anderer Buchstabe") << kMeier << true << maier << true << false;
        QStringList koeln = kMeier;
        koeln[1] = QStringLiteral("Koeln");
        // "Koeln" must not match "Köln": case folding does not spell umlauts out.
        QTest::newRow("oe ist nicht ö") << kMeier << true << koeln << true << false;
    }
    void doppelt() {
        QFETCH(QStringList, erster);
        QFETCH(bool, ersterPrivat);
        QFETCH(QStringList, zweiter);
        QFETCH(bool, zweiterPrivat);
        QFETCH(bool, doppelt);
        TestDatenbank db(true); // three other clients stored before
        SkriptDialoge d;
        Eingabe e;
        tippeKunde(e, erster, ersterPrivat);
        neuerKunde(e);
        QCOMPARE(d.texte(), QStringList{kGespeichert});
        // The first store must show the highest id in the table, that is the record it just added
        // after the three already there.
        const QString ersteId = e.Text1[5]->text();
        QCOMPARE(
            ersteId,
            db.wert(QStringLiteral("SELECT max(\"A_ID\") FROM \"T_Auftraggeber\"")).toString());
        const qint64 vorher = anzahl(db);

        // Clears the recorded dialogs so that texte() below holds only what the second store
        // showed.
        d.aufrufe.clear();
        tippeKunde(e, zweiter, zweiterPrivat);
        neuerKunde(e);
        QCOMPARE(d.texte(), QStringList{doppelt ? kVorhanden : kGespeichert});
        QCOMPARE(d.aufrufe[0].titel, kAppTitel);
        // A duplicate adds nothing; a new client adds exactly one row.
        QCOMPARE(anzahl(db), vorher + (doppelt ? 0 : 1));
        // A duplicate puts the found record's id into the id box; a new record has a larger id
        // than the first.
        if (doppelt)
            QCOMPARE(e.Text1[5]->text(), ersteId);
        else
            QVERIFY(e.Text1[5]->text().toLongLong() > ersteId.toLongLong());
        // The client frame stays as typed.
        for (int i = 0; i <= 4; ++i)
            QCOMPARE(e.Text1[i]->text(), zweiter[i]);
        // The private option keeps the choice typed for the second store.
        QCOMPARE(e.Option1[0]->isChecked(), zweiterPrivat);
    }

    // Records written by other means: a null never agrees, and the first match in table order
    // wins.
    void vorhandeneSaetze_data() {
        // The string is appended directly after VALUES in one INSERT, so each row is a
        // parenthesised tuple and ids follow row order.
        QTest::addColumn<QString>(
            "saetze"); // VALUES of (name, town, street, no, phone, kind); ids 1, 2, ... in order
        QTest::addColumn<bool>("privat");
        QTest::addColumn<QString>("gefunden"); // id expected, empty = stored as new

        // A NULL kind is not equal to a typed company, so the typed client is stored as new.
        QTest::newRow("Art null, Firma getippt")
            << "('Meier', 'Köln', 'Domgasse', '3a', '0221 98765', NULL)" << false << "";
        // A NULL phone never matches a typed phone, even when all other fields agree.
        QTest::newRow("Telefon null")
            << "('Meier', 'Köln', 'Domgasse', '3a', NULL, -1)" << true << "";
        // Row 1 differs in house number ("3b"); rows 2 and 3 both match after case folding, and id
        // 2 is expected because the lookup takes the first match.
        QTest::newRow("erster Treffer zählt")
            << "('Meier', 'Köln', 'Domgasse', '3b', '0221 98765', -1), "
               "('meier', 'köln', 'domgasse', '3A', '0221 98765', -1), "
               "('MEIER', 'KÖLN', 'DOMGASSE', '3a', '0221 98765', -1)"
            << true << "2";
    }
    void vorhandeneSaetze() {
        QFETCH(QString, saetze);
        QFETCH(bool, privat);
        QFETCH(QString, gefunden);
        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, "
                              "A_Hausnummer, A_Telefon, A_Privat) VALUES ") +
               saetze);
        const qint64 vorher = anzahl(db);
        SkriptDialoge d;
        Eingabe e;
        tippeKunde(e, kMeier, privat);
        neuerKunde(e);
        // An empty expected id means no match: one new row and the stored message.
        if (gefunden.isEmpty()) {
            QCOMPARE(d.texte(), QStringList{kGespeichert});
            QCOMPARE(anzahl(db), vorher + 1);
        } else {
            QCOMPARE(d.texte(), QStringList{kVorhanden});
            QCOMPARE(e.Text1[5]->text(), gefunden);
            QCOMPARE(anzahl(db), vorher);
        }
    }

    // On an empty table the first client gets stored, and its fields must come back byte for byte.
    void ersterKundeLeererTabelle() {
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        QStringList felder = kMeier;
        // Leading and trailing blanks and "&" are stored unchanged, as the comparison with
        // felder[0] below checks.
        felder[0] = QStringLiteral(" Meier & Söhne ");
        tippeKunde(e, felder, true);
        neuerKunde(e);
        QCOMPARE(d.texte(), QStringList{kGespeichert});
        QCOMPARE(anzahl(db), 1);
        // Reads through a separate connection, so the values come from the file and not from the
        // form.
        Verbindung v(db.pfad());
        QSqlQuery q(v.db());
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM \"T_Auftraggeber\"")) && q.next());
        QCOMPARE(q.value("A_ID").toString(), e.Text1[5]->text());
        QCOMPARE(q.value("A_Name").toString(), felder[0]); // stored as typed
        QCOMPARE(q.value("A_Wohnort").toString(), felder[1]);
        QCOMPARE(q.value("A_Strasse").toString(), felder[2]);
        QCOMPARE(q.value("A_Hausnummer").toString(), felder[3]);
        QCOMPARE(q.value("A_Telefon").toString(), felder[4]);
        // A private client is stored with A_Privat -1.
        QCOMPARE(q.value("A_Privat").toInt(), -1);
    }

    // The id shown is that of the record this store added, even when the table's last record
    // is another one (here added by a trigger, as another workstation might).
    void idDesEigenenSatzes() {
        TestDatenbank db(true);
        // The trigger adds a second row named "Nachtrag" after each insert; the WHEN clause keeps
        // its own insert from firing it again.
        db.sql(
            QStringLiteral("CREATE TRIGGER nachtrag AFTER INSERT ON \"T_Auftraggeber\" "
                           "WHEN NEW.\"A_Name\" <> 'Nachtrag' BEGIN "
                           "INSERT INTO \"T_Auftraggeber\" (\"A_Name\") VALUES ('Nachtrag'); END"));
        SkriptDialoge d;
        Eingabe e;
        tippeKunde(e, kMeier, false);
        neuerKunde(e);
        QCOMPARE(d.texte(), QStringList{kGespeichert});
        QCOMPARE(
            e.Text1[5]->text(),
            db.wert(QStringLiteral("SELECT \"A_ID\" FROM \"T_Auftraggeber\" WHERE \"A_Name\" = "
                                   "'Meier'"))
                .toString());
        // The newest id belongs to the trigger's row, so the form must not take the largest id as
        // its own.
        QVERIFY(
            db.wert(QStringLiteral("SELECT max(\"A_ID\") FROM \"T_Auftraggeber\"")).toString() !=
            e.Text1[5]->text());
    }

    // An empty field is named before the database is touched: DbPfad here names no file.
    void leeresFeld_data() {
        // Indexes of the fields cleared before storing.
        QTest::addColumn<QList<int>>("leer");
        QTest::addColumn<QString>("meldung");
        // The message is the field label followed by two CRLF pairs and the fixed text.
        const QString nicht = QStringLiteral("\r\n\r\nwurde nicht eingegeben");
        QTest::newRow("Name") << QList<int>{0} << QStringLiteral("Name :") + nicht;
        QTest::newRow("Wohnort") << QList<int>{1} << QStringLiteral("Wohnort :") + nicht;
        QTest::newRow("Strasse") << QList<int>{2} << QStringLiteral("Strasse :") + nicht;
        QTest::newRow("Hausnummer") << QList<int>{3} << QStringLiteral("Hausnummer :") + nicht;
        QTest::newRow("Telefon") << QList<int>{4} << QStringLiteral("Tel. :") + nicht;
        // With phone (4) and town (1) both empty, only town is named, since fields are checked
        // from index 0 upward.
        QTest::newRow("nur das erste") << QList<int>{4, 1} << QStringLiteral("Wohnort :") + nicht;
    }
    void leeresFeld() {
        QFETCH(QList<int>, leer);
        QFETCH(QString, meldung);
        // DbPfad points at a file that does not exist; the check after the loop proves validation
        // stopped before any connection could create it.
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("fehlt.dat"));
        global().DbPfad = pfad;
        // Runs both entry points, the button path and AuftSpeichern called directly, with the same
        // expectations.
        for (const bool direkt : {false, true}) {
            SkriptDialoge d;
            Eingabe e;
            tippeKunde(e, kMeier, true);
            for (int i : leer)
                e.Text1[i]->clear();
            // The id box is preset to 7 so the test can see that a failed store leaves it alone.
            e.Text1[5]->setText(QStringLiteral("7"));
            if (direkt)
                AuftSpeichern(e);
            else
                neuerKunde(e);
            QCOMPARE(d.texte(), QStringList{meldung});
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
            QCOMPARE(d.aufrufe[0].titel, kAppTitel);
            QCOMPARE(e.Text1[5]->text(), QStringLiteral("7"));
            // The focus goes to the field the message names.
            QCOMPARE(e.nimmFokusDanach(), e.Text1[std::ranges::min(leer)]);
        }
        QVERIFY(!QFileInfo::exists(pfad));
    }

    // A file that cannot be read is reported with the engine's number and description; nothing
    // is claimed to exist and nothing is stored.
    void unlesbar_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("keine Datenbank") << "muell";
        QTest::newRow("Datei fehlt") << "fehlt";
        QTest::newRow("Tabelle fehlt") << "ohneTabelle";
    }
    void unlesbar() {
        QFETCH(QString, art);
        TestDatenbank db;
        if (art == QLatin1String("muell")) {
            // 4096 bytes of 'x' make a file the database engine cannot read as a database.
            QVERIFY(schreibeDatei(db.pfad(), QByteArray(4096, 'x')));
        } else if (art == QLatin1String("fehlt")) {
            QVERIFY(QFile::remove(db.pfad()));
        } else {
            db.sql(QStringLiteral("DROP TABLE \"T_Auftraggeber\""));
        }
        // Snapshot of the bytes, compared afterwards to show the failed store wrote nothing.
        const QByteArray vorher = liesDatei(db.pfad());
        SkriptDialoge d;
        Eingabe e;
        tippeKunde(e, kMeier, true);
        e.Text1[5]->setText(QStringLiteral("7"));
        neuerKunde(e);
        QCOMPARE(d.aufrufe.size(), 1);
        // Captures the engine's error code and description; static so the pattern is compiled
        // once.
        static const QRegularExpression box(
            QStringLiteral("^Fehler beim Speichern des Datensatzes\r\n\r\nCode: (-?[0-9]+)\r\n\r\n"
                           "Beschreibung: (.+)\r\n\r\n$"));
        const QRegularExpressionMatch m = box.match(d.aufrufe[0].text);
        QVERIFY2(m.hasMatch(), qPrintable(d.aufrufe[0].text));
        // A zero code would mean no real engine error was reported.
        QVERIFY(m.captured(1).toInt() != 0);
        QCOMPARE(e.Text1[5]->text(), QStringLiteral("7"));
        QCOMPARE(liesDatei(db.pfad()), vorher);
        // In the missing-file case the store must not create the file.
        QCOMPARE(QFileInfo::exists(db.pfad()), art != QLatin1String("fehlt"));
    }

    // A client table whose id does not count (a file made by other means): the store fails and
    // says why; no client without an id is left behind, and the id box keeps what it held.
    void idOhneZaehler_data() {
        QTest::addColumn<QString>("spalte");
        QTest::newRow("Text") << "\"A_ID\" TEXT";
        QTest::newRow("Text mit Vorgabe") << "\"A_ID\" TEXT DEFAULT 'x'";
        QTest::newRow("Ziffern als Text") << "\"A_ID\" TEXT DEFAULT '7'";
        QTest::newRow("Zahl ohne Schlüssel") << "\"A_ID\" INTEGER";
    }
    void idOhneZaehler() {
        QFETCH(QString, spalte);
        TestDatenbank db;
        // Rebuilds the table with the given A_ID definition in place of the original and keeps
        // every other column, quoted by schema::q, so A_ID no longer counts up on insert.
        QStringList felder{spalte};
        for (const QString& f : schema::feldNamen(QStringLiteral("T_Auftraggeber")))
            if (f != QLatin1String("A_ID"))
                felder << schema::q(f);
        db.sql(QStringLiteral("DROP TABLE \"T_Auftraggeber\""));
        db.sql(QStringLiteral("CREATE TABLE \"T_Auftraggeber\" (%1)")
                   .arg(felder.join(QStringLiteral(", "))));
        SkriptDialoge d;
        Eingabe e;
        tippeKunde(e, kMeier, true);
        e.Text1[5]->setText(QStringLiteral("3"));
        AuftSpeichern(e);
        QCOMPARE(d.aufrufe.size(), 1);
        // Expects engine code 1 and a description that mentions the A_ID column.
        QVERIFY2(d.aufrufe[0].text.startsWith(
                     QStringLiteral("Fehler beim Speichern des Datensatzes\r\n\r\nCode: 1\r\n")) &&
                     d.aufrufe[0].text.contains(QLatin1String("A_ID")),
                 qPrintable(d.aufrufe[0].text));
        QCOMPARE(e.Text1[5]->text(), QStringLiteral("3"));
        // Zero rows: no client was left behind without an id.
        QCOMPARE(anzahl(db), 0);
    }

    // Another workstation holds the write lock for two seconds: the store waits and succeeds;
    // when the wait runs out first, the failure is shown and nothing is stored.
    void belegteDatei_data() { register_prozess::belegteDateiFaelle(); }
    // Rows come from register_prozess::belegteDateiFaelle with the columns wartezeitMs and
    // gespeichert.
    void belegteDatei() {
        QFETCH(int, wartezeitMs);
        QFETCH(bool, gespeichert);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeKunde(e, kMeier, true);
        e.Text1[5]->setText(QStringLiteral("7"));
        // The store runs inside the lambda while register_prozess holds the lock on the file.
        register_prozess::speichereBeiSperre(db.pfad(), wartezeitMs, gespeichert,
                                             [&] { AuftSpeichern(e); });
        // Stops if the lock helper already failed, so the checks below do not add follow-on
        // failures.
        if (QTest::currentTestFailed())
            return;
        if (gespeichert) {
            QCOMPARE(d.texte(), QStringList{kGespeichert});
            QCOMPARE(anzahl(db), 1);
        } else {
            // 5 is SQLite's busy code; its description is given verbatim.
            QCOMPARE(d.texte(),
                     QStringList{QStringLiteral("Fehler beim Speichern des Datensatzes\r\n\r\n"
                                                "Code: 5\r\n\r\nBeschreibung: database is "
                                                "locked\r\n\r\n")});
            QCOMPARE(e.Text1[5]->text(), QStringLiteral("7"));
            QCOMPARE(anzahl(db), 0);
        }
    }

    // Two workstations press "&Neu" for the same client at once: both find nothing, both store,
    // and still the table ends with one record, whose id both windows show.
    void zweiStationenGleichzeitig() {
        TestDatenbank db(true);
        const qint64 vorher = anzahl(db);
        QStringList arg = {QStringLiteral("registriere"), db.pfad()};
        arg << kMeier << QStringLiteral("1");
        auto a = register_prozess::starte(arg);
        // The second process types the name as "MEIER", which differs only in case, so the two are
        // duplicates.
        arg[2] = QStringLiteral("MEIER");
        auto b = register_prozess::starte(arg);
        // "geprueft 0" from both shows each checked before either stored and found nothing; "los"
        // then lets both store.
        QCOMPARE(warteAufZeile(*a, QStringLiteral("geprueft")), QStringLiteral("geprueft 0"));
        QCOMPARE(warteAufZeile(*b, QStringLiteral("geprueft")), QStringLiteral("geprueft 0"));
        a->write("los\n");
        b->write("los\n");
        // Closing stdin signals each process that no more input follows.
        a->closeWriteChannel();
        b->closeWriteChannel();
        QStringList texte;
        QStringList ids;
        // Collects each process's "id " line and the text of every "text " line it printed before
        // finishing.
        for (QProcess* p : {a.get(), b.get()}) {
            QStringList zeilen;
            ids << warteAufZeile(*p, QStringLiteral("id "), &zeilen);
            QVERIFY(p->waitForFinished(30000));
            QCOMPARE(p->exitCode(), 0);
            for (const QString& z : zeilen)
                if (z.startsWith(QLatin1String("text ")))
                    texte << z.mid(5);
        }
        // Sorting removes the dependence on which process stored first; "Datensatz bereits …"
        // sorts before "Datensatz gespeichert" because 'b' < 'g'.
        texte.sort();
        QCOMPARE(texte, (QStringList{kVorhanden, kGespeichert}));
        QCOMPARE(anzahl(db), vorher + 1);
        // Both windows show the same id, the record that was actually added; mid(3) drops the "id
        // " prefix.
        QCOMPARE(ids[0], ids[1]);
        QCOMPARE(
            ids[0].mid(3),
            db.wert(QStringLiteral("SELECT max(\"A_ID\") FROM \"T_Auftraggeber\"")).toString());
    }
};

// Generates main(), which runs every private slot of TestRegistrierung as a test.
QTEST_MAIN(TestRegistrierung)
#include "tst_registrierung.moc"
