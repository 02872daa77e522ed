/*
 * Tests how the order-entry window stores a new or changed order: each test builds a fresh
 * TestDatenbank, a SkriptDialoge that answers the questions asked and records each dialog shown,
 * and an Eingabe window, then calls DSspeichern and checks the recorded dialogs, the window and
 * the rows read back from T_Gesamt. The helpers in the anonymous namespace type a standard tenant
 * and client, read the single stored order as a field map, and build and compare the expected
 * values. A step hook closes the connection partway through a store, and a registered SQLite VFS
 * makes the folder sync fail after a commit. Within a test the database must exist before the
 * window stores, and the dialog script must be set before DSspeichern runs.
 */
#include "auftraege.h"
#include "auftrag.h"
#include "eingabe.h"
#include "register_prozess.h"
#include "schema.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "uebernahme.h"
#include "verbindung.h"
#include "vorgaben.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariantMap>
#include <sqlite3.h>

namespace {

// The last dialog text a successful new-order store shows; several tests compare against it.
const QString kErfolg = QStringLiteral("Daten wurden erfolgreich eingetragen");
// Base message for missing required fields; the case without a client id appends a hint line to
// it.
const QString kUnvollstaendig = QStringLiteral("Es wurden nicht alle Datenfelder ausgefüllt");
// Tenant values in the order of the boxes Text2[0..4] (name, town, street, house number, phone).
// immer() expects them in the M_ fields under the same indices.
const QStringList kMieter = {QStringLiteral("Schröder"), QStringLiteral("Hamburg"),
                             QStringLiteral("Elbchaussee"), QStringLiteral("7"),
                             QStringLiteral("040 777888")};

// A window with the tenant typed, client 42 chosen and the order data at their start values.
void tippeMieter(Eingabe& e) {
    // Fills all five tenant boxes, indices 0 through 4 inclusive, matching the five entries of
    // kMieter.
    for (int i = 0; i <= 4; ++i)
        e.Text2[i]->setText(kMieter[i]);
    // Client name and id. Text1[5] holds the id, and 42 reappears as A_ID in immer(), so the
    // stored order must carry the id as typed.
    e.Text1[0]->setText(QStringLiteral("Wohnbau Nord GmbH"));
    e.Text1[5]->setText(QStringLiteral("42"));
}

// Number of stored orders. Tests use 0 to prove a failed or cancelled store wrote nothing.
qint64 anzahl(TestDatenbank& db) {
    // The quoted table name matches how the other queries in this file address T_Gesamt.
    return db.wert(QStringLiteral("SELECT count(*) FROM \"T_Gesamt\"")).toLongLong();
}

// The only order of the table, field by field.
QVariantMap gespeicherterAuftrag(TestDatenbank& db) {
    // Opens its own connection to the test file, so it sees only what the store actually
    // committed.
    Verbindung v(db.pfad());
    QSqlQuery q(v.db());
    QVariantMap m;
    QStringList felder;
    // Selects the schema's field names explicitly and quotes each one, since some names contain
    // '/' or umlauts (Innen/Aussen, L_Schlüssel) that would break an unquoted SELECT.
    for (const QString& f : schema::feldNamen(QStringLiteral("T_Gesamt")))
        felder << schema::q(f);
    // On a failing query or an empty table the map stays empty. vergleiche then fails on the size
    // check instead of reading garbage.
    if (!q.exec(
            QStringLiteral("SELECT %1 FROM \"T_Gesamt\"").arg(felder.join(QStringLiteral(", ")))) ||
        !q.next())
        return m;
    // Keys are the record's field names, so the map can be compared by name with the expected
    // values from immer().
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i), r.value(i));
    return m;
}

// Compares the stored record with the expected values; fields not named must be null.
void vergleiche(const QVariantMap& ist, const QVariantMap& soll) {
    // The stored record must have exactly 20 fields. A mismatch means the selected column list and
    // the expectation have drifted apart.
    QCOMPARE(ist.size(), 20);
    // Walks the stored fields rather than the expected ones, so every column is checked. Columns
    // absent from soll must be NULL, which catches a store that writes a field it should leave
    // empty.
    for (auto it = ist.begin(); it != ist.end(); ++it) {
        if (!soll.contains(it.key())) {
            QVERIFY2(it.value().isNull(), qPrintable(it.key() + QLatin1String(" nicht null")));
            continue;
        }
        // A named field must not be NULL; an empty string would pass this but fail the text
        // comparison below if a value was expected.
        QVERIFY2(!it.value().isNull(), qPrintable(it.key() + QLatin1String(" ist null")));
        // Compared as text so 3, -1 or a date string match whatever type the driver returns.
        QCOMPARE(it.value().toString(), soll.value(it.key()).toString());
    }
}

// Builds the values every store of tippeMieter's window writes; mehr adds fields or overrides
// these. Example: immer({{"Innen/Aussen", 2}}) keeps the tenant and A_ID 42 but expects 2 in place
// of the start value 3.
QVariantMap immer(const QVariantMap& mehr = {}) {
    // Unchecked boxes are expected as 0 and, in the tests below, checked ones as -1. Innen/Aussen
    // 3 is the value of the options' start state.
    QVariantMap m{{"M_Name", kMieter[0]},    {"M_Wohnort", kMieter[1]},
                  {"M_Strasse", kMieter[2]}, {"M_Hausnummer", kMieter[3]},
                  {"M_Telefon", kMieter[4]}, {"Innen/Aussen", 3},
                  {"Telefonisch", 0},        {"Leerwohnung", 0},
                  {"M_Privat", 0},           {"A_ID", 42}};
    // insert replaces existing keys, which is how the overrides take effect.
    for (auto it = mehr.begin(); it != mehr.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// A share whose folder cannot be synced: the journal is deleted (the commit), and then the sync
// of its folder fails. Every connection opened meanwhile uses it.
class OrdnerSyncScheitert {
public:
    // Registering makes this VFS the default, so every connection opened while the object lives
    // goes through the changed delete.
    OrdnerSyncScheitert() {
        // sqlite3_vfs_find with a null name returns the current default VFS. It is kept as the
        // layer underneath that does the real work.
        s_unten = sqlite3_vfs_find(nullptr);
        // Copies every method and size of the underlying VFS, so only the name and xDelete differ.
        m_vfs = *s_unten;
        m_vfs.zName = "ordnersync_scheitert";
        // The lambda has no captures, so it converts to the C function pointer the struct needs.
        // That is why the underlying VFS is held in a static rather than a member.
        m_vfs.xDelete = [](sqlite3_vfs*, const char* name, int ordnerSync) {
            // Deletes the file through the underlying VFS with the directory sync turned off, so
            // the file really is gone.
            const int rc = s_unten->xDelete(s_unten, name, 0);
            // Reports SQLITE_IOERR_DIR_FSYNC only when the caller asked for a directory sync and
            // the delete itself worked. A failed delete still returns its own code.
            return rc == SQLITE_OK && ordnerSync ? SQLITE_IOERR_DIR_FSYNC : rc;
        };
        // The second argument 1 makes this the default VFS.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    // Unregisters so connections opened after the scope ends no longer get the failing sync.
    ~OrdnerSyncScheitert() { sqlite3_vfs_unregister(&m_vfs); }
    // Copying is forbidden because SQLite holds the address of m_vfs while it is registered.
    OrdnerSyncScheitert(const OrdnerSyncScheitert&) = delete;
    OrdnerSyncScheitert& operator=(const OrdnerSyncScheitert&) = delete;

private:
    // Shared by all instances; it is set again by each constructor.
    static inline sqlite3_vfs* s_unten = nullptr;
    sqlite3_vfs m_vfs{};
};

} // namespace

class TestAuftrag : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. It restores the connection wait time and removes any step
    // hook, so a test that failed midway cannot leave them set for the next one.
    void cleanup() {
        Verbindung::setzeWartezeitMs(10000);
        setzeSchritthaken({});
    }

    // The connection goes away in the middle of the store (Qt's driver closed it): every
    // statement after that fails without a text of its own. The store fails, names a number and
    // a reason, and nothing is stored.
    void verbindungWeg_data() {
        // The step name the hook compares against the store's step names. The row names describe
        // the position in words.
        QTest::addColumn<QString>("schritt");
        QTest::newRow("vor BEGIN") << "vor BEGIN";
        QTest::newRow("vor dem Einfügen") << "nach BEGIN";
        QTest::newRow("vor COMMIT") << "vor COMMIT";
    }
    // The hook closes the QSqlDatabase when the store reaches the chosen step, so every later
    // statement fails on a closed connection.
    void verbindungWeg() {
        QFETCH(QString, schritt);
        TestDatenbank db;
        setzeSchritthaken([schritt](const char* s, QSqlDatabase& v) {
            if (schritt == QLatin1String(s))
                v.close();
        });
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        DSspeichern(e);
        // The hook is removed at once, before the checks, so the connections opened by anzahl
        // below are not closed by it.
        setzeSchritthaken({});
        // Two dialogs are expected: the confirmation question, then the error.
        QCOMPARE(d.aufrufe.size(), 2);
        // The error text must carry a nonzero number, optionally negative, then a colon directly
        // followed by a non-blank reason. An empty reason or a code of 0 would not match.
        static const QRegularExpression fehler(
            QStringLiteral("^Fehler beim Speichern\r\n-?[1-9][0-9]*:\\S"));
        QVERIFY2(fehler.match(d.aufrufe[1].text).hasMatch(), qPrintable(d.aufrufe[1].text));
        // Nothing may be left behind in the table after any of the three interruption points.
        QCOMPARE(anzahl(db), 0);
    }

    // Order-data frame left empty, options at their start values; also the first order of an
    // empty table.
    void leererRahmen() {
        // The table starts empty, so this also covers storing the very first order.
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        DSspeichern(e);
        QCOMPARE(d.aufrufe.size(), 2);
        QCOMPARE(d.aufrufe[1].art, QStringLiteral("meldung"));
        QCOMPARE(d.aufrufe[1].text, kErfolg);
        QCOMPARE(anzahl(db), 1);
        // Only the tenant, client id and the start values may be set; all other order fields must
        // be NULL.
        vergleiche(gespeicherterAuftrag(db), immer());
    }

    // Checks the wording of the confirmation question: the tenant's values follow their labels
    // unchanged, joined by CRLF.
    void frage() {
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        // Leading and inner blanks in the house number must appear in the question exactly as
        // typed.
        e.Text2[3]->setText(QStringLiteral(" 7 b"));
        DSspeichern(e);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("frage"));
        QCOMPARE(d.aufrufe[0].titel, QStringLiteral("Sicherheitsabfrage"));
        QCOMPARE(d.aufrufe[0].symbol, Dialoge::Symbol::Frage);
        // Yes is the default button of this question.
        QVERIFY(d.aufrufe[0].jaIstStandard);
        QCOMPARE(
            d.aufrufe[0].text,
            QStringLiteral("Sind Sie sicher, daß Sie folgenden Auftrag neu anlegen wollen :"
                           "\r\n\r\nName :Schröder\r\nWohnort :Hamburg\r\n"
                           "Strasse :Elbchaussee\r\nHausnummer : 7 b\r\nTel. :040 777888\r\n"));
    }

    // A whole page pasted into a box: the question shows the beginning of each box with "…",
    // and the order still stores the whole text.
    void frageGekuerzt_data() {
        // Index into Text2: the first and last tenant boxes.
        QTest::addColumn<int>("box");
        QTest::newRow("Name") << 0;
        QTest::newRow("Tel.") << 4;
    }
    void frageGekuerzt() {
        QFETCH(int, box);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        // About a million characters, built from a repeating phrase with umlauts.
        QString riesig;
        while (riesig.size() < 1000000)
            riesig += QStringLiteral("Text ohne Ende äöü ");
        // Raises the box's limit first; otherwise QLineEdit would cut the text to its maximum
        // length.
        e.Text2[box]->setMaxLength(riesig.size());
        e.Text2[box]->setText(riesig);
        DSspeichern(e);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("frage"));
        const QString frage = d.aufrufe[0].text;
        // The whole question, with all five boxes, must stay under 500 characters despite the one
        // huge box.
        QVERIFY2(frage.size() < 500, qPrintable(QString::number(frage.size())));
        // The label text directly followed by the first 49 characters of the box's content must
        // appear, so the question is cut after that beginning.
        QVERIFY(frage.contains(e.Mieter[box]->text() + riesig.left(49)));
        // U+2026 is the ellipsis that marks the cut.
        QVERIFY(frage.contains(QChar(0x2026)));
        QCOMPARE(d.aufrufe.last().text, kErfolg);
        const QString feld = box == 0 ? QStringLiteral("M_Name") : QStringLiteral("M_Telefon");
        // The stored field holds the full million-character text, not the shortened one shown in
        // the question.
        QCOMPARE(gespeicherterAuftrag(db).value(feld).toString(), riesig);
    }

    void nein() {
        TestDatenbank db;
        SkriptDialoge d;
        // The first question is answered No; the store must then show nothing more and write
        // nothing.
        d.fragAntworten = {false};
        Eingabe e;
        tippeMieter(e);
        DSspeichern(e);
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("frage"));
        QCOMPARE(anzahl(db), 0);
    }

    void unvollstaendig_data() {
        // Which box is emptied. The row named Telefon empties Text2[4], the tenant's phone.
        QTest::addColumn<int>("mieterLeer"); // -1: the A_ID box is empty instead
        QTest::newRow("A_ID") << -1;
        QTest::newRow("Name") << 0;
        QTest::newRow("Telefon") << 4;
    }
    // Each case checks the missing-fields message, the box that gets the focus afterwards, and
    // that nothing was stored.
    void unvollstaendig() {
        QFETCH(int, mieterLeer);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        (mieterLeer < 0 ? e.Text1[5] : e.Text2[mieterLeer])->clear();
        DSspeichern(e);
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("meldung"));
        QCOMPARE(d.aufrufe[0].titel, QStringLiteral("Mitteilung!"));
        // Without a client id a line says how to get one; the focus goes to the first empty
        // field the clerk can type into (the client's name box stands for the id).
        if (mieterLeer < 0) {
            QCOMPARE(d.aufrufe[0].text,
                     kUnvollstaendig +
                         QStringLiteral("\r\n\r\nDer Auftraggeber muss zuerst angelegt („Neu“) "
                                        "oder über „Suchen“ übernommen werden."));
            // With the id box empty the focus goes to the client's name box Text1[0], not to
            // Text1[5].
            QCOMPARE(e.nimmFokusDanach(), e.Text1[0]);
        } else {
            QCOMPARE(d.aufrufe[0].text, kUnvollstaendig);
            QCOMPARE(e.nimmFokusDanach(), e.Text2[mieterLeer]);
        }
        // A second call returns nullptr, so the focus target is given out only once.
        QCOMPARE(e.nimmFokusDanach(), nullptr); // handed out once
        QCOMPARE(anzahl(db), 0);
    }

    // Every field filled; the client frame holds other names than the tenant.
    void vollerAuftrag() {
        // Fills every order box and option. Expected values below show the conversions the store
        // applies.
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        // Blanks around the tenant name are kept: M_Name is expected with them.
        e.Text2[0]->setText(QStringLiteral(" Schröder "));
        e.Option1[0]->setChecked(true);
        e.OptOrt[2]->setChecked(true);
        e.OptTel[0]->setChecked(true);
        e.ChkLeerwohnung->setChecked(true);
        e.Text3[0]->setText(QStringLiteral("Hausmeister Becker"));
        e.Text3[1]->setText(QStringLiteral("EG links"));
        e.Text3[2]->setText(QStringLiteral("040 111222"));
        e.Text3[3]->setText(QStringLiteral("15.12."));
        e.Text3[4]->setText(QStringLiteral("gestern"));
        // A two-part year is stored as ISO: 1.2.27 becomes 2027-02-01.
        e.Text3[5]->setText(QStringLiteral("1.2.27"));
        e.CmbWanVor->setEditText(QStringLiteral("Stahlwanne 170 x 75"));
        e.CmbAusAb->setEditText(QStringLiteral("ganztägig"));
        e.ChkSchutz[1]->setChecked(true);
        // The single \n line break is expected as \r\n in BemErkung.
        e.rtbBemerkung->setPlainText(QStringLiteral("Bitte anrufen.\nHund im Hof."));
        // Snapshot of the window before storing; a successful store must leave the window
        // unchanged.
        const QStringList vorher = fensterStand(e);
        DSspeichern(e);
        QCOMPARE(d.aufrufe.last().text, kErfolg);
        // Checked boxes are expected as -1. Schutz is 1 because only ChkSchutz[1] is checked. The
        // option choices give Innen/Aussen 2.
        QVariantMap soll = immer({{"Innen/Aussen", 2},
                                  {"Wannenvorschlag", "Stahlwanne 170 x 75"},
                                  {"BemErkung", "Bitte anrufen.\r\nHund im Hof."},
                                  {"AustauschAm", "2027-02-01"},
                                  {"AustauschAb", "ganztägig"},
                                  {"Schutz", 1},
                                  {"AuftragVom", "gestern"},
                                  {"Telefonisch", -1},
                                  {"MessenAm", "15.12."},
                                  {"Leerwohnung", -1},
                                  {"L_Schlüssel", "Hausmeister Becker"},
                                  {"L_Wohnung", "EG links"},
                                  {"L_Tel", "040 111222"},
                                  {"M_Privat", -1}});
        // Overrides the trimmed tenant name from immer() with the typed one, blanks included.
        soll.insert(QStringLiteral("M_Name"), QStringLiteral(" Schröder "));
        vergleiche(gespeicherterAuftrag(db), soll);
        QCOMPARE(fensterStand(e), vorher);
    }

    // The three vacant-flat fields depend on the vacant-flat box.
    void leerwohnung_data() {
        QTest::addColumn<bool>("leer");
        QTest::addColumn<QStringList>("texte"); // key holder, flat, phone
        QTest::addColumn<QVariantMap>("soll");
        // When checked, only the filled boxes are stored; the empty flat and phone stay NULL.
        QTest::newRow("nur Schlüssel")
            << true << QStringList{QStringLiteral("Hausmeister"), {}, {}}
            << QVariantMap{{"Leerwohnung", -1}, {"L_Schlüssel", "Hausmeister"}};
        // When unchecked, the typed texts are not stored: only Leerwohnung 0 is expected, so the
        // three fields must be NULL.
        QTest::newRow("nicht angehakt")
            << false << QStringList{QStringLiteral("Hausmeister"), "EG", "040 1"}
            << QVariantMap{{"Leerwohnung", 0}};
    }
    void leerwohnung() {
        QFETCH(bool, leer);
        QFETCH(QStringList, texte);
        QFETCH(QVariantMap, soll);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        e.ChkLeerwohnung->setChecked(leer);
        for (int i = 0; i < 3; ++i)
            e.Text3[i]->setText(texte[i]);
        DSspeichern(e);
        vergleiche(gespeicherterAuftrag(db), immer(soll));
    }

    // The Schutz field stores one number, and where several boxes are checked the expected value
    // is the highest checked index. For example, 1 and 3 give 3.
    void schutz_data() {
        QTest::addColumn<QList<int>>("angehakt");
        QTest::addColumn<QVariant>("soll");
        // An invalid QVariant stands for no box checked: then Schutz must stay NULL.
        QTest::newRow("keins") << QList<int>{} << QVariant();
        QTest::newRow("Ja") << QList<int>{1} << QVariant(1);
        QTest::newRow("Nein") << QList<int>{2} << QVariant(2);
        QTest::newRow("neu angelegt") << QList<int>{3} << QVariant(3);
        QTest::newRow("Ja und Nein") << QList<int>{1, 2} << QVariant(2);
        QTest::newRow("Ja und neu") << QList<int>{1, 3} << QVariant(3);
        QTest::newRow("alle drei") << QList<int>{1, 2, 3} << QVariant(3);
    }
    void schutz() {
        QFETCH(QList<int>, angehakt);
        QFETCH(QVariant, soll);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        for (int k : angehakt)
            e.ChkSchutz[k]->setChecked(true);
        DSspeichern(e);
        // immer() without Schutz makes vergleiche require the field to be NULL.
        vergleiche(gespeicherterAuftrag(db), soll.isValid() ? immer({{"Schutz", soll}}) : immer());
    }

    // Client boxes changed after a take-over: the clerk is told before anything is stored and
    // chooses whether the register entry with that id takes the boxes' values (Ja), stays (Nein),
    // or nothing is stored yet (Abbrechen). Boxes as registered ask nothing.
    void kundeGeaendert_data() {
        // The register row below has the phone 0421 1. Typing 0421 2 makes the client differ from
        // it.
        QTest::addColumn<QString>("telefon");  // typed into the client's phone box
        // A non-null value is the Ja or Nein answer of the three-button question.
        QTest::addColumn<QVariant>("antwort"); // null: Abbrechen
        QTest::addColumn<bool>("gefragt");
        QTest::addColumn<qint64>("auftraege");
        QTest::addColumn<QString>("imRegister");
        QTest::newRow("unverändert") << "0421 1" << QVariant() << false << qint64(1) << "0421 1";
        QTest::newRow("Ja: Eintrag ändern")
            << "0421 2" << QVariant(true) << true << qint64(1) << "0421 2";
        QTest::newRow("Nein: Eintrag lassen")
            << "0421 2" << QVariant(false) << true << qint64(1) << "0421 1";
        QTest::newRow("Abbrechen") << "0421 2" << QVariant() << true << qint64(0) << "0421 1";
    }
    void kundeGeaendert() {
        QFETCH(QString, telefon);
        QFETCH(QVariant, antwort);
        QFETCH(bool, gefragt);
        QFETCH(qint64, auftraege);
        QFETCH(QString, imRegister);
        TestDatenbank db;
        // Registers the client whose values the window will show, so its id can be typed as if
        // taken over from the register.
        db.sql("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, A_Hausnummer, "
               "A_Telefon, A_Privat) VALUES ('Wohnbau Nord GmbH', 'Bremen', 'Hafen', '1', "
               "'0421 1', 0)");
        // The newly generated id, read back rather than assumed.
        const QString id = db.wert("SELECT max(A_ID) FROM T_Auftraggeber").toString();
        SkriptDialoge d;
        // Scripts the three-way answer: std::nullopt is Abbrechen, true is Ja, false is Nein.
        d.dreiAntworten << (antwort.isNull() ? std::nullopt
                                             : std::optional<bool>(antwort.toBool()));
        Eingabe e;
        tippeMieter(e);
        // Same values as the register row except possibly the phone. The unchanged row asks
        // nothing.
        const QStringList kunde = {"Wohnbau Nord GmbH", "Bremen", "Hafen", "1", telefon};
        for (int i = 0; i < 5; ++i)
            e.Text1[i]->setText(kunde[i]);
        e.Text1[5]->setText(id);
        DSspeichern(e);

        QStringList arten;
        for (const auto& a : d.aufrufe)
            arten << a.art;
        // The three-way question comes first and names the changed field with both values and the
        // client's number.
        if (gefragt) {
            QCOMPARE(arten.first(), QStringLiteral("frage3"));
            QCOMPARE(d.aufrufe[0].titel, QStringLiteral("Auftraggeber geändert"));
            QVERIFY2(
                d.aufrufe[0].text.contains(QStringLiteral("Tel. : 0421 2 (im Register: 0421 1)")),
                qPrintable(d.aufrufe[0].text));
            QVERIFY(d.aufrufe[0].text.contains(QStringLiteral("Nr. ") + id));
        } else {
            QVERIFY(!arten.contains(QStringLiteral("frage3")));
        }
        // After Abbrechen the clerk is back at the order: no confirmation, no message.
        QCOMPARE(arten.contains(QStringLiteral("frage")), auftraege == 1);
        // Abbrechen stores no order; Ja and Nein both go on to store the order.
        QCOMPARE(anzahl(db), auftraege);
        // Only Ja updates the register row's phone. Nein and Abbrechen leave 0421 1.
        QCOMPARE(db.wert("SELECT A_Telefon FROM T_Auftraggeber").toString(), imRegister);
        // The client is never added again as a second register row.
        QCOMPARE(db.wert("SELECT count(*) FROM T_Auftraggeber").toInt(), 1);
    }

    // "Austausch am :" as a clerk types it; what is no date is named and nothing is stored.
    void austauschAm_data() {
        QTest::addColumn<QString>("getippt");
        // The ISO date expected in AustauschAm; an empty value means the text must be refused.
        QTest::addColumn<QString>("iso"); // empty: no date
        QTest::newRow("TT.MM.JJJJ") << "24.12.2026"
                                    << "2026-12-24";
        QTest::newRow("TT.MM.JJ") << "24.12.26"
                                  << "2026-12-24";
        QTest::newRow("T.M.JJJJ") << "1.2.2027"
                                  << "2027-02-01";
        // Two-digit years follow the window shown by these rows: 00 to 29 give 20xx, and 30 to 99
        // give 19xx. For example, 29 gives 2029 and 30 gives 1930.
        QTest::newRow("0T.0M.JJ, 99 ist 1999") << "01.02.99"
                                               << "1999-02-01";
        QTest::newRow("T.M.JJ, 99 ist 1999") << "1.1.99"
                                             << "1999-01-01";
        QTest::newRow("JJ 00 ist 2000") << "1.1.00"
                                        << "2000-01-01";
        QTest::newRow("JJ 29 ist 2029") << "31.12.29"
                                        << "2029-12-31";
        QTest::newRow("JJ 30 ist 1930") << "1.1.30"
                                        << "1930-01-01";
        // Blanks around the date are ignored.
        QTest::newRow("Blanks außen") << " 24.12.2026 "
                                      << "2026-12-24";
        QTest::newRow("Schalttag") << "29.2.2028"
                                   << "2028-02-29";
        // Day and month are checked against the calendar: 31 February and 29 February of a
        // non-leap year are refused.
        QTest::newRow("31. Februar") << "31.02.2027"
                                     << "";
        QTest::newRow("29.2. ohne Schaltjahr") << "29.2.2027"
                                               << "";
        QTest::newRow("Monat 13") << "1.13.2026"
                                  << "";
        QTest::newRow("ohne Jahr") << "24.12."
                                   << "";
        QTest::newRow("dreistelliges Jahr") << "24.12.202"
                                            << "";
        // ISO input is accepted only with two-digit month and day: 2026-1-2 is refused.
        QTest::newRow("ISO wie im Gitter") << "2026-12-24"
                                           << "2026-12-24";
        QTest::newRow("ISO ohne führende Nullen") << "2026-1-2"
                                                  << "";
        QTest::newRow("ISO 30. Februar") << "2027-02-30"
                                         << "";
        QTest::newRow("Schrägstriche") << "24/12/2026"
                                       << "";
        QTest::newRow("Wort") << "morgen"
                              << "";
        QTest::newRow("Blank") << " "
                               << "";
    }
    void austauschAm() {
        QFETCH(QString, getippt);
        QFETCH(QString, iso);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        e.Text3[5]->setText(getippt);
        const QStringList vorher = fensterStand(e);
        DSspeichern(e);
        // A valid date is stored as ISO and only this field differs from immer().
        if (!iso.isEmpty()) {
            QCOMPARE(d.aufrufe.last().text, kErfolg);
            vergleiche(gespeicherterAuftrag(db), immer({{"AustauschAm", iso}}));
            return;
        }
        // An invalid date gives exactly one dialog, naming the field and quoting the typed text in
        // » «, before any question is asked.
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Austausch am :\r\n\r\n»") + getippt +
                                        QStringLiteral("« ist kein gültiges Datum.")});
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
        QCOMPARE(e.nimmFokusDanach(), e.Text3[5]); // the clerk corrects it where it stands
        QCOMPARE(anzahl(db), 0);
        // The refused text stays in the box and the window is unchanged.
        QCOMPARE(fensterStand(e), vorher);
    }

    // A text longer than a line edit's usual limit (32 767 characters), pasted into a box, is
    // stored whole: no box cuts it silently.
    void langerTextGanz_data() {
        // The object name of the line edit, or the name of the combo box whose line edit is used.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("feld");
        QTest::newRow("Text2(0) Mieter") << "Text2_0"
                                         << "M_Name";
        QTest::newRow("Text2(2) Straße") << "Text2_2"
                                         << "M_Strasse";
        QTest::newRow("Text3(0) Schlüssel") << "Text3_0"
                                            << "L_Schlüssel";
        QTest::newRow("Text3(4) Auftrag vom") << "Text3_4"
                                              << "AuftragVom";
        QTest::newRow("CmbWanVor") << "CmbWanVor"
                                   << "Wannenvorschlag";
        QTest::newRow("CmbAusAb") << "CmbAusAb"
                                  << "AustauschAb";
    }
    void langerTextGanz() {
        QFETCH(QString, box);
        QFETCH(QString, feld);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        // Checks the vacant-flat box so the Text3 boxes are enabled and their values are stored.
        e.ChkLeerwohnung->setChecked(true);
        // For the combo boxes the editable line edit is the target; the other boxes are found by
        // object name.
        QLineEdit* ziel = box == QLatin1String("CmbWanVor")  ? e.CmbWanVor->lineEdit()
                          : box == QLatin1String("CmbAusAb") ? e.CmbAusAb->lineEdit()
                                                             : e.findChild<QLineEdit*>(box);
        QVERIFY(ziel);
        QVERIFY(ziel->isEnabled());
        QString lang;
        // Builds a text of at least 40 000 characters, above the 32 767 default limit of
        // QLineEdit.
        for (int i = 0; lang.size() < 40000; ++i)
            lang += QStringLiteral("Zeile %1 äöü; ").arg(i);
        ziel->clear();
        QGuiApplication::clipboard()->setText(lang);
        ziel->setFocus();
        // Pastes as a keyboard shortcut would, so the box's own length limit applies to the pasted
        // text.
        QTest::keySequence(ziel, QKeySequence::Paste);
        // The full length must arrive; a cut at the default limit would show here.
        QCOMPARE(ziel->text().size(), lang.size());
        // A take-over writes the boxes the same way.
        ziel->setText(lang + QStringLiteral("!"));
        QCOMPARE(ziel->text().size(), lang.size() + 1);
        DSspeichern(e);
        QCOMPARE(d.aufrufe.last().text, kErfolg);
        QCOMPARE(gespeicherterAuftrag(db).value(feld).toString(), lang + QStringLiteral("!"));
    }

    // A huge preset: the list shows a short beginning of it, the choice puts the whole text into
    // the box, and the order stores it whole.
    void riesigeVorgabe() {
        TestDatenbank db;
        // A preset of at least 200 000 characters that sorts before Blech and Zink.
        QString riesig = QStringLiteral("Acryl ");
        while (riesig.size() < 200000)
            riesig += QStringLiteral("sehr lange Beschreibung ");
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // Short presets first, then the long one through a bound value, since it is far too
            // long to write inline.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO \"T_Wannen\" VALUES ('Zink'), ('Blech')")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO \"T_Wannen\" VALUES (?)")));
            q.addBindValue(riesig);
            QVERIFY(q.exec());
        }
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        // Fills the combo box from T_Wannen, sorted, so the long Acryl entry is index 0.
        WannenEinrichten(e.CmbWanVor);
        QCOMPARE(e.CmbWanVor->count(), 3);
        QCOMPARE(e.CmbWanVor->itemText(1), QStringLiteral("Blech"));
        QCOMPARE(e.CmbWanVor->itemText(2), QStringLiteral("Zink"));
        const QString gezeigt = e.CmbWanVor->itemText(0);
        // The list item shows at most 201 characters: a beginning of the preset plus one closing
        // character, checked by chopping that character off.
        QVERIFY(gezeigt.size() <= 201);
        QVERIFY(riesig.startsWith(gezeigt.chopped(1)));
        // Chosen from the list, by keyboard as a clerk does it.
        e.CmbWanVor->setFocus();
        // Ctrl+Home moves to the start, as a clerk would before choosing.
        QTest::keyClick(e.CmbWanVor, Qt::Key_Home, Qt::ControlModifier);
        // Choosing the shortened item must put the whole preset into the edit text, not the shown
        // beginning.
        e.CmbWanVor->setCurrentIndex(0);
        QCOMPARE(e.CmbWanVor->currentText(), riesig);
        // Another item in between, so the next step proves that activated() itself restores the
        // whole text.
        e.CmbWanVor->setCurrentIndex(2);
        QCOMPARE(e.CmbWanVor->currentText(), QStringLiteral("Zink"));
        // activated is the signal a user's choice from the list emits.
        emit e.CmbWanVor->activated(0);
        QCOMPARE(e.CmbWanVor->currentText(), riesig);
        DSspeichern(e);
        QCOMPARE(d.aufrufe.last().text, kErfolg);
        QCOMPARE(gespeicherterAuftrag(db).value(QStringLiteral("Wannenvorschlag")).toString(),
                 riesig);
        // Filling the list again keeps the whole text behind the short one.
        fuegeSortiertEin(e.CmbWanVor, {QStringLiteral("Acryl")});
        QCOMPARE(e.CmbWanVor->count(), 4);
        for (int i = 0; i < e.CmbWanVor->count(); ++i)
            if (e.CmbWanVor->itemText(i) == gezeigt)
                QCOMPARE(e.CmbWanVor->itemData(i).toString(), riesig);
    }

    void speicherFehler_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("meldung");
        // 26 and 1 are SQLite's codes SQLITE_NOTADB and SQLITE_ERROR; the message is the code, a
        // colon and SQLite's text.
        QTest::newRow("keine Datenbank")
            << "muell" << QStringLiteral("Fehler beim Speichern\r\n26:file is not a database");
        QTest::newRow("Tabelle fehlt")
            << "ohneTabelle"
            << QStringLiteral("Fehler beim Speichern\r\n1:no such table: T_Gesamt");
    }
    void speicherFehler() {
        QFETCH(QString, art);
        QFETCH(QString, meldung);
        TestDatenbank db;
        // Overwrites the file with 4096 bytes of 'x', which SQLite does not recognise as a
        // database.
        if (art == QLatin1String("muell"))
            QVERIFY(schreibeDatei(db.pfad(), QByteArray(4096, 'x')));
        else
            db.sql(QStringLiteral("DROP TABLE \"T_Gesamt\""));
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        const QStringList vorher = fensterStand(e);
        DSspeichern(e);
        // The confirmation comes first; the second dialog is the error under the application's
        // title.
        QCOMPARE(d.aufrufe.size(), 2);
        QCOMPARE(d.aufrufe[1].art, QStringLiteral("hinweis"));
        QCOMPARE(d.aufrufe[1].titel, kAppTitel);
        QCOMPARE(d.aufrufe[1].text, meldung);
        // A failed store leaves everything the clerk typed in the window.
        QCOMPARE(fensterStand(e), vorher);
    }

    // The folder sync after the commit fails: the order is in the file, so the clerk is told it
    // was stored (and not to enter it again), not that storing failed.
    void ordnerSyncScheitert() {
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        {
            // The VFS is active only while the store runs. The checks afterwards use the normal
            // default again.
            OrdnerSyncScheitert share;
            DSspeichern(e);
        }
        // The commit reached the file, so the order is there despite the reported error.
        QCOMPARE(anzahl(db), 1);
        QCOMPARE(d.aufrufe.size(), 2);
        QCOMPARE(d.aufrufe[1].art, QStringLiteral("hinweis"));
        QVERIFY2(d.aufrufe[1].text.startsWith(
                     QStringLiteral("Daten wurden gespeichert, aber nicht sicher auf dem "
                                    "Datenträger bestätigt.")),
                 qPrintable(d.aufrufe[1].text));
        // 1290 is the extended SQLite code SQLITE_IOERR_DIR_FSYNC that the VFS returns.
        QVERIFY(d.aufrufe[1].text.contains(QStringLiteral("1290")));
        // The stored values are the same as in a normal store.
        vergleiche(gespeicherterAuftrag(db), immer());
    }

    // Frames that hold a stored order (taken over from the order search, or just stored): storing
    // offers to change that order; changing writes the changed fields with their history and
    // refuses when another workstation changed the order after it was read; storing the same new
    // order again asks before it appends a copy.
    void auftragInDerEingabe_data() {
        QTest::addColumn<QString>("fall");
        // 0 change, 1 new order, 2 cancel. Negative values use the yes/no question instead: -1
        // answers No and -2 answers Yes.
        QTest::addColumn<int>("wahl");         // button of the change-or-new question
        QTest::addColumn<qint64>("auftraege"); // orders stored afterwards
        QTest::addColumn<QString>("telefon");  // tenant's phone of the first order afterwards
        QTest::addColumn<QString>("letzteMeldung");
        // Changing writes only to order 1 and reports it by number.
        QTest::newRow("ändern") << "übernommen" << 0 << qint64(1) << "040 999"
                                << "Die Änderungen an Auftrag 1 wurden gespeichert.";
        QTest::newRow("neuer Auftrag") << "übernommen" << 1 << qint64(2) << "040 777888" << kErfolg;
        QTest::newRow("Abbrechen") << "übernommen" << 2 << qint64(1) << "040 777888"
                                   << "";
        // The message must name the workstation from the history row that another workstation
        // wrote, and that workstation's phone stays.
        QTest::newRow("inzwischen geändert") << "anderswo geändert" << 0 << qint64(1) << "030 123"
                                             << "BUERO2";
        QTest::newRow("unverändert ändern") << "unverändert" << 0 << qint64(1) << "040 777888"
                                            << "Am Auftrag 1 wurde nichts geändert.";
        // Storing the same new order again asks first; No stores no copy and shows nothing more.
        QTest::newRow("eben gespeichert: keine Kopie")
            << "eben gespeichert" << -1 << qint64(1) << "040 777888"
            << "";
        QTest::newRow("eben gespeichert: Kopie")
            << "eben gespeichert" << -2 << qint64(2) << "040 777888" << kErfolg;
    }
    void auftragInDerEingabe() {
        QFETCH(QString, fall);
        QFETCH(int, wahl);
        QFETCH(qint64, auftraege);
        QFETCH(QString, telefon);
        QFETCH(QString, letzteMeldung);
        TestDatenbank db;
        Eingabe e;
        QStringList status;
        // Collects the window's status messages so the order numbers they report can be checked.
        connect(&e, &Eingabe::statusmeldung, this, [&](const QString& t) { status << t; });
        {
            // The first store has its own dialog script and ends before the case's script is set
            // up.
            SkriptDialoge erst;
            tippeMieter(e);
            DSspeichern(e);
            QCOMPARE(erst.aufrufe.last().text, kErfolg);
        }
        // After a new store the window remembers the new order's number.
        QCOMPARE(e.auftragsnummer(), std::optional<qint64>(1));
        QCOMPARE(status, QStringList{QStringLiteral("Auftrag 1 gespeichert")});
        if (fall != QStringLiteral("eben gespeichert")) {
            // Taken over from the order search, as a grid row hands it on.
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // Reads the whole stored row as the order search hands it on.
            QVERIFY(q.exec(gequotet(QStringLiteral("SELECT * FROM T_Gesamt"))) && q.next());
            lookup::Datensatz zeile;
            for (int i = 0; i < q.record().count(); ++i)
                zeile.insert(q.record().fieldName(i), q.value(i));
            // Clears the remembered number first, so the number seen afterwards can only come from
            // the taken-over row.
            e.merkeAuftrag(std::nullopt);
            lookup::uebernimmAuftrag(zeile, e);
            QCOMPARE(e.auftragsnummer(), std::optional<qint64>(1));
        }
        if (fall == QStringLiteral("übernommen"))
            e.Text2[4]->setText(QStringLiteral("040 999"));
        if (fall == QStringLiteral("anderswo geändert")) {
            e.Text2[4]->setText(QStringLiteral("040 999"));
            // Another workstation changes the phone after this window read it.
            db.sql(gequotet(QStringLiteral(
                "UPDATE T_Gesamt SET M_Telefon = '030 123' WHERE \"Auftragsnummer\" = 1")));
            db.sql(QStringLiteral(
                "INSERT INTO vardel_verlauf (\"Auftragsnummer\", \"Zeit\", \"Benutzer\", "
                "\"Arbeitsplatz\", \"Feld\", \"Alt\", \"Neu\") VALUES (1, "
                "'2026-12-13T10:42:00+01:00', 'buero2', 'BUERO2', 'M_Telefon', '040 777888', "
                "'030 123')"));
        }
        SkriptDialoge d;
        // A change-or-new choice is scripted for cases with a stored order taken over. The second
        // yes in the else branch answers the confirmation that follows a Yes.
        if (wahl >= 0)
            d.wahlAntworten << wahl;
        else
            d.fragAntworten << (wahl == -2) << true;
        DSspeichern(e);
        QVERIFY(!d.aufrufe.isEmpty());
        if (wahl >= 0) {
            // The button list starts with the change button for order 1. & marks its shortcut
            // letter.
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("wahl"));
            QVERIFY2(d.aufrufe[0].vorgabe.startsWith(QStringLiteral("Auftrag 1 &ändern|")),
                     qPrintable(d.aufrufe[0].vorgabe));
        } else {
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("frage"));
            QCOMPARE(d.aufrufe[0].titel, QStringLiteral("Auftrag schon gespeichert"));
            // No is the default of the repeat question, so Enter does not append a copy.
            QVERIFY(!d.aufrufe[0].jaIstStandard);
        }
        QCOMPARE(anzahl(db), auftraege);
        QCOMPARE(db.wert(gequotet(QStringLiteral(
                             "SELECT M_Telefon FROM T_Gesamt WHERE \"Auftragsnummer\" = 1")))
                     .toString(),
                 telefon);
        // With no final message expected, the only dialog is the first question (cancel, or No to
        // the copy).
        if (letzteMeldung.isEmpty())
            QCOMPARE(d.aufrufe.size(), 1);
        else
            QVERIFY2(d.aufrufe.last().text.contains(letzteMeldung),
                     qPrintable(d.aufrufe.last().text));
        // History rows for the tenant's phone of order 1.
        const qint64 verlaufTelefon =
            db.wert(
                  QStringLiteral("SELECT count(*) FROM vardel_verlauf WHERE \"Auftragsnummer\" = 1 "
                                 "AND \"Feld\" = 'M_Telefon'"))
                .toLongLong();
        // A row is expected only when this window changed the phone, or when the inserted foreign
        // row exists. A refused change adds none.
        QCOMPARE(verlaufTelefon, qint64(fall == QStringLiteral("anderswo geändert") ||
                                        (fall == QStringLiteral("übernommen") && wahl == 0)));
        if (fall == QStringLiteral("übernommen") && wahl == 0)
            QCOMPARE(status.last(), QStringLiteral("Auftrag 1 geändert"));
        // A second order reports its own number, 2.
        if (auftraege == 2)
            QCOMPARE(status.last(), QStringLiteral("Auftrag 2 gespeichert"));
    }

    // Another workstation holds the write lock for two seconds.
    void belegteDatei_data() { register_prozess::belegteDateiFaelle(); }
    // The data rows give the connection's wait time and whether the store must succeed while
    // another process holds the lock.
    void belegteDatei() {
        QFETCH(int, wartezeitMs);
        QFETCH(bool, gespeichert);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        tippeMieter(e);
        // Runs the store while another process holds the write lock on the file.
        register_prozess::speichereBeiSperre(db.pfad(), wartezeitMs, gespeichert,
                                             [&] { DSspeichern(e); });
        // The helper may already have failed; the checks below would then only add noise.
        if (QTest::currentTestFailed())
            return;
        if (gespeichert) {
            QCOMPARE(d.aufrufe.last().text, kErfolg);
            vergleiche(gespeicherterAuftrag(db), immer());
        } else {
            // 5 is SQLITE_BUSY: the store gave up waiting, and no order was written.
            QCOMPARE(d.aufrufe.last().text,
                     QStringLiteral("Fehler beim Speichern\r\n5:database is locked"));
            QCOMPARE(anzahl(db), 0);
        }
    }
};

QTEST_MAIN(TestAuftrag)
#include "tst_auftrag.moc"
