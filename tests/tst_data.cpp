#include "anlage.h"
#include "anweisung.h"
#include "datenbank.h"
#include "einstellungen.h"
#include "filter.h"
#include "like.h"
#include "pruefung.h"
#include "schema.h"
#include "testhilfe.h"
#include "verbindung.h"
#include "volltext.h"
#include "waechter.h"
#include "zeilenquelle.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Everything below a folder: names, kinds, sizes, times and contents, to prove nothing changed.
QStringList bestand(const QString& dir) {
    // One line per entry: the path, then the modification time in milliseconds, then either the
    // link target or the SHA-256 of the contents. Two snapshots are equal only if no entry was
    // added, removed, touched or rewritten.
    QStringList b;
    // Hidden and System make dot-files and special entries count as well; NoDotAndDotDot keeps "."
    // and ".." out, and Subdirectories makes the walk cover the whole tree.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        QString zeile =
            f.filePath() + QLatin1Char(' ') + QString::number(f.lastModified().toMSecsSinceEpoch());
        // The link test comes first because QFileInfo::isFile follows links. A dangling link, as
        // the "link" kind makes, is still listed, with its target.
        if (f.isSymLink()) {
            zeile += QStringLiteral(" -> ") + f.symLinkTarget();
        } else if (f.isFile()) {
            QFile d(f.filePath());
            // A file that cannot be opened is listed by name and time only, without a hash.
            if (d.open(QIODevice::ReadOnly))
                zeile += QLatin1Char(' ') +
                         QCryptographicHash::hash(d.readAll(), QCryptographicHash::Sha256).toHex();
        }
        b << zeile;
    }
    // QDirIterator gives no fixed order, so the list is sorted before snapshots are compared.
    b.sort();
    return b;
}

// n random bytes. Uninitialized skips the zero fill, since the loop overwrites every byte.
QByteArray zufallsBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return b;
}

// The file at pfad in the given form (what a clerk might point the program at).
void lege(const QString& art, const QString& pfad) {
    // "fehlt" leaves nothing at pfad. The other kinds create the entry, and an unknown kind fails
    // the test.
    if (art == QLatin1String("fehlt"))
        return;
    // A failing QVERIFY here only returns from lege. The calling test has the failure recorded and
    // keeps running.
    if (art == QLatin1String("verzeichnis"))
        QVERIFY(QDir().mkpath(pfad));
    else if (art == QLatin1String("leer"))
        QVERIFY(schreibeDatei(pfad, {}));
    else if (art == QLatin1String("zufall"))
        QVERIFY(schreibeDatei(pfad, zufallsBytes(8192)));
    else if (art == QLatin1String("text"))
        QVERIFY(schreibeDatei(pfad, "Dies ist keine Datenbank.\n"));
    else if (art == QLatin1String("db") || art == QLatin1String("version15") ||
             art == QLatin1String("wal")) {
        QString fehler;
        // Every database kind starts as a freshly created current file. The two kinds below then
        // change it.
        QVERIFY2(schema::erzeugeDatenbank(pfad, false, &fehler), qPrintable(fehler));
        if (art == QLatin1String("version15")) {
            // "version15" keeps the current layout but rewrites the version row through the
            // program's own connection. The only difference from "db" is then the stored version
            // text.
            Verbindung v(pfad);
            QVERIFY(QSqlQuery(v.db()).exec(QStringLiteral("UPDATE T_Version SET Version = '1.5'")));
        } else if (art == QLatin1String("wal")) {
            // A raw handle, so that no setting of Verbindung interferes. WAL mode is stored in the
            // file header, so the file stays in WAL after sqlite3_close.
            sqlite3* roh = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &roh), SQLITE_OK);
            QCOMPARE(sqlite3_exec(roh, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(roh);
        }
    } else if (art == QLatin1String("link"))
        QVERIFY(QFile::link(pfad + QStringLiteral(".ziel-fehlt"), pfad));
    else
        QFAIL(qPrintable(art));
}

// Stores one record in a table, every field given by name, as the program's own statements do.
bool speichere(const QString& dbPfad, const QString& tabelle, const QVariantMap& felder) {
    // Each call opens its own connection and write transaction, so the row is committed and
    // visible to any later connection. keys() and values() of a QVariantMap come in the same
    // sorted key order, so the column list and the bound values line up.
    Verbindung v(dbPfad);
    Schreibtransaktion t(v);
    Anweisung ins(v, schema::einfuegen(tabelle, felder.keys()));
    ins.binde(felder.values());
    // The chain stops at the first failing step, so no commit is tried after a failed begin or
    // insert. It also demands that exactly one row was changed.
    const bool ok = t.ok() && ins.ausfuehren() && ins.geaendert() == 1 && t.commit();
    if (!ok)
        qWarning() << ins.fehler().beschreibung << t.fehler().beschreibung;
    return ok;
}

// Every field of the newest row of tabelle (the last stored), by name.
QVariantMap neuesteZeile(Verbindung& v, const QString& tabelle) {
    // Field names such as "Innen/Aussen" or "L_Schlüssel" are only valid SQL identifiers once
    // quoted, hence schema::q for every column and for the table.
    QStringList spalten;
    for (const QString& f : schema::feldNamen(tabelle))
        spalten << schema::q(f);
    // Descending by v.schluessel() with LIMIT 1 picks the row with the highest key, which is the
    // one just stored by speichere in the fresh databases used here.
    Anweisung a(v,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1")
                    .arg(spalten.join(QStringLiteral(", ")), schema::q(tabelle), v.schluessel()));
    QVariantMap r;
    // With no row the map stays empty. Otherwise values are taken by position and keyed by the
    // unquoted field names, in the order of schema::feldNamen.
    if (a.schritt())
        for (int i = 0; i < spalten.size(); ++i)
            r.insert(schema::feldNamen(tabelle).at(i), a.wert(i));
    return r;
}

// ---- reference matcher for like(): plain table of "first i pattern items match first j chars"
struct Stueck {
    enum Art { Zeichen, Eins, Lauf } art;
    uint c;
};

// An independent LIKE matcher, built as a table over code points. A null escape means no escape
// character. An escape at the very end of the pattern makes the pattern match nothing, so the
// result is false for every value.
bool referenz(const QString& muster, const QString& wert, QChar escape) {
    QList<Stueck> p;
    const QList<uint> m = muster.toUcs4();
    // Folds one code point by way of a one-character QString and keeps the first code point of the
    // result. Each pattern character therefore stays one item, and the "ß≠ss" row below expects ß
    // not to equal "ss".
    const auto falte = [](uint c) {
        const char32_t z = c;
        return QString::fromUcs4(&z, 1).toCaseFolded().toUcs4().first();
    };
    for (qsizetype i = 0; i < m.size(); ++i) {
        // The escape is a QChar, so it is compared as one UTF-16 unit against each code point.
        if (!escape.isNull() && m[i] == escape.unicode()) {
            if (++i == m.size())
                return false;
            // After the escape, the next character is literal, whether it is '%', '_' or the
            // escape itself.
            p.append({Stueck::Zeichen, falte(m[i])});
        } else if (m[i] == '%') {
            p.append({Stueck::Lauf, 0});
        } else if (m[i] == '_') {
            p.append({Stueck::Eins, 0});
        } else {
            p.append({Stueck::Zeichen, falte(m[i])});
        }
    }
    // The value is folded as a whole and then split into code points, so a character outside the
    // first plane counts as one. For example, "_" matches "😀".
    const QList<uint> s = wert.toCaseFolded().toUcs4();
    // vorher[j] is true when the items handled so far match exactly the first j characters. Before
    // any item, only the empty prefix matches.
    QList<bool> vorher(s.size() + 1, false);
    vorher[0] = true;
    for (const Stueck& st : p) {
        QList<bool> jetzt(s.size() + 1, false);
        for (qsizetype j = 0; j <= s.size(); ++j) {
            if (st.art == Stueck::Lauf)
                jetzt[j] = vorher[j] || (j > 0 && jetzt[j - 1]);
            else if (j > 0)
                jetzt[j] = vorher[j - 1] && (st.art == Stueck::Eins || s[j - 1] == st.c);
        }
        vorher = jetzt;
    }
    // True only when all items together cover the whole value. An empty pattern therefore matches
    // only the empty value.
    return vorher[s.size()];
}

// Patterns for the like() cross-check: a null string, bare and doubled wildcards, escapes in the
// middle and at the end, quotes and SQL text, brackets and glob characters that LIKE treats as
// literals, case pairs across Latin, German sharp s, Greek and emoji, and very long inputs such as
// 300 '%' before "x" and 2000 'a'. The null first entry is bound as "" later.
QStringList feindlicheMuster() {
    return {QString(),
            QStringLiteral("%"),
            QStringLiteral("_"),
            QStringLiteral("%%"),
            QStringLiteral("%_%"),
            QStringLiteral("_%_"),
            QStringLiteral("a%"),
            QStringLiteral("%a"),
            QStringLiteral("O'Brien%"),
            QStringLiteral("'"),
            QStringLiteral("\"x\"%"),
            QStringLiteral("\\"),
            QStringLiteral("\\\\%"),
            QStringLiteral("a\\%b"),
            QStringLiteral("a\\_b"),
            QStringLiteral("abc\\"),
            QStringLiteral("[a]%"),
            QStringLiteral("[%"),
            QStringLiteral("*"),
            QStringLiteral("a*b"),
            QStringLiteral("a?b"),
            QStringLiteral("%?%"),
            QStringLiteral("'; DROP TABLE T_Gesamt; --"),
            QStringLiteral("%' OR '1'='1"),
            QStringLiteral("köln"),
            QStringLiteral("KÖLN"),
            QStringLiteral("kö%"),
            QStringLiteral("%Ö%"),
            QStringLiteral("K_ln"),
            QStringLiteral("straße"),
            QStringLiteral("STRASSE"),
            QStringLiteral("ẞ%"),
            QStringLiteral("%ß"),
            QStringLiteral("😀%"),
            QStringLiteral("_ Smile"),
            QStringLiteral("%😀_%"),
            QStringLiteral("Ωμέγα%"),
            QStringLiteral("%ΣΟΦΙΑ"),
            QStringLiteral("%a%a%a%a%a%b"),
            QString(300, QLatin1Char('%')) + QStringLiteral("x"),
            QString(2000, QLatin1Char('a')),
            QString(1999, QLatin1Char('a')) + QStringLiteral("_"),
            QStringLiteral("%%%a__%_%%b%"),
            QStringLiteral("%straße%"),
            QStringLiteral("%köln"),
            QStringLiteral("%k%")};
}

// Values for the same cross-check, chosen to meet those patterns: case and umlaut variants,
// literal '%', '_' and '\\', quotes, long strings of 2000 and 5001 characters, the long s in
// "Hauptſtraße", and a Kelvin sign (U+212A) in place of K in the last entry.
QStringList feindlicheWerte() {
    return {QString(),
            QStringLiteral("a"),
            QStringLiteral("Köln"),
            QStringLiteral("KÖLN"),
            QStringLiteral("köln-Süd"),
            QStringLiteral("Kaln"),
            QStringLiteral("O'Brien"),
            QStringLiteral("O'BRIEN & Co"),
            QStringLiteral("\"x\" y"),
            QStringLiteral("\\"),
            QStringLiteral("\\\\ab"),
            QStringLiteral("a%b"),
            QStringLiteral("axb"),
            QStringLiteral("a_b"),
            QStringLiteral("[a]bc"),
            QStringLiteral("*"),
            QStringLiteral("a*b"),
            QStringLiteral("a?b"),
            QStringLiteral("Straße"),
            QStringLiteral("STRASSE"),
            QStringLiteral("straße 5"),
            QStringLiteral("😀 Smile"),
            QStringLiteral("x 😀y"),
            QStringLiteral("ΩΜΈΓΑ"),
            QStringLiteral("φιλοσοφια"),
            QStringLiteral("'; DROP TABLE T_Gesamt; --"),
            QString(2000, QLatin1Char('a')),
            QString(5000, QLatin1Char('a')) + QStringLiteral("b"),
            QStringLiteral("aaXaaYaa_b"),
            QStringLiteral("Hauptſtraße 1"),
            QStringLiteral("\u212Aöln")};
}

} // namespace

// The test slots. Qt runs each slot once per row of its _data function, with init() before each
// run and initTestCase() once at the start.
class TestData : public QObject {
    Q_OBJECT

private slots:

    // The watcher notices every writer of the database: another connection and the plain shell
    // of the engine (sqlite3, psql), which knows nothing of the program. A server names the table.
    void waechterBemerktSchreiber_data() {
        // The watcher is tested once with a write from another program connection and once with a
        // write from the engine's own command-line client.
        QTest::addColumn<bool>("shell");
        QTest::newRow("andere Verbindung") << false;
        QTest::newRow("Shell der Datenbank") << true;
    }
    void waechterBemerktSchreiber() {
        QFETCH(bool, shell);
        // A fresh database for this test, reached through db.pfad().
        TestDatenbank db;
        Aenderungswaechter w(db.pfad(), 50);
        // The spy records every emission of geaendert together with its arguments.
        QSignalSpy geaendert(&w, &Aenderungswaechter::geaendert);
        // A 300 ms pause gives the watcher time to fire without cause. The next line asserts that
        // it did not.
        QTest::qWait(300);
        QCOMPARE(geaendert.count(), 0); // nothing changed, nothing said
        const QString sql = QStringLiteral("INSERT INTO \"T_Wannen\" VALUES ('Neu')");
        if (shell) {
            // psql gets -qtAc with the statements; sqlite3 gets the path and the SQL. The trailing
            // SELECT 1 prints "1" only when the INSERT before it went through, so the output
            // proves the write happened.
            const QByteArray aus =
                ausgabeVon(testAufServer() ? "psql" : "sqlite3",
                           testAufServer() ? QStringList{db.pfad(), "-qtAc", sql + "; SELECT 1"}
                                           : QStringList{db.pfad(), sql + "; SELECT 1;"});
            QCOMPARE(aus.trimmed(), QByteArray("1"));
        } else {
            db.sql(sql);
        }
        // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running and checks again until the watcher
        // reports, for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(geaendert.count() > 0, 5000);
        // The first argument of the first emission holds the changed table names.
        const QStringList tabellen = geaendert.first().at(0).toStringList();
        QCOMPARE(tabellen, testAufServer() ? QStringList{"T_Wannen"} : QStringList{});
        QVERIFY(w.lesbar());
    }

    // A poll of the file with nothing changed reads no page of it, and one after another writer's
    // commit reads the first page only.
    void waechterLiestKeineSeite() {
        // The page counts below exist only for a file database.
        if (testAufServer())
            QSKIP("the file only");
        TestDatenbank db;
        Aenderungswaechter w(db.pfad(), 3600 * 1000);
        // seiten() returns the connection's current cache-miss count, which is the number of pages
        // this handle has had to read from the file. The high-water value is not used.
        const auto seiten = [&] {
            int jetzt = 0, hoch = 0;
            sqlite3_db_status(w.handle(), SQLITE_DBSTATUS_CACHE_MISS, &jetzt, &hoch, 0);
            return jetzt;
        };
        // The first pruefe() may read pages to set itself up, so the baseline is taken after it.
        w.pruefe();
        const int start = seiten();
        for (int i = 0; i < 10; ++i)
            w.pruefe();
        // Ten polls with nothing changed must not add a single cache miss.
        QCOMPARE(seiten() - start, 0);
        QSignalSpy geaendert(&w, &Aenderungswaechter::geaendert);
        db.sql("INSERT INTO T_Wannen VALUES ('Neu')");
        w.pruefe();
        QCOMPARE(geaendert.count(), 1);
        // After another writer's commit, the poll that reports it may read at most one page.
        QVERIFY(seiten() - start <= 1);
    }

    // A file another workstation keeps locked: the watcher says after a few polls that the
    // database cannot be read, once, and when the lock is gone that everything may have changed.
    void waechterBesetzt() {
        if (testAufServer())
            QSKIP("the file only");
        TestDatenbank db;
        // Polls come from explicit pruefe() calls, so the test controls exactly how many happen.
        Aenderungswaechter w(db.pfad(), 3600 * 1000);
        w.pruefe();
        QSignalSpy lesbar(&w, &Aenderungswaechter::lesbarkeit);
        QSignalSpy geaendert(&w, &Aenderungswaechter::geaendert);
        {
            Verbindung anderer(db.pfad());
            // BEGIN EXCLUSIVE keeps other connections from reading the file until COMMIT.
            Anweisung begin(anderer, "BEGIN EXCLUSIVE");
            QVERIFY(begin.ausfuehren());
            for (int i = 0; i < 5; ++i)
                w.pruefe();
            // Five blocked polls produce exactly one lesbarkeit signal, with false and the message
            // as its arguments.
            QCOMPARE(lesbar.count(), 1);
            QCOMPARE(lesbar.first().at(0).toBool(), false);
            QCOMPARE(lesbar.first().at(1).toString(), QStringLiteral("die Datenbank ist besetzt"));
            // any statement of the program meets the lock as a busy database
            Verbindung dritter(db.pfad(), 10);
            Anweisung lesen(dritter, "SELECT count(*) FROM T_Wannen");
            // schritt() fails and the error is classified as Besetzt rather than as a general
            // failure.
            QVERIFY(!lesen.schritt());
            QCOMPARE(lesen.fehler().art, DbFehler::Art::Besetzt);
            // The insert's result is not checked. The COMMIT must succeed so that the lock is
            // released.
            Anweisung(anderer, "INSERT INTO T_Wannen VALUES ('Neu')").ausfuehren();
            QVERIFY(Anweisung(anderer, "COMMIT").ausfuehren());
        }
        w.pruefe();
        // Once the lock is gone, a second lesbarkeit signal says true, and one geaendert follows,
        // because the watcher cannot know what changed while it was locked out.
        QCOMPARE(lesbar.count(), 2);
        QCOMPARE(lesbar.last().at(0).toBool(), true);
        QCOMPARE(geaendert.count(), 1);
        QVERIFY(w.lesbar());
    }
    // Runs once before all tests, so no test reads or writes the real settings.
    void initTestCase() { isoliereEinstellungen(); }
    // Runs before every test function and data row. It undoes the shorter waits that single tests
    // set with setzeWartezeitMs.
    void init() { Verbindung::setzeWartezeitMs(10000); }

    // ---- layout --------------------------------------------------------------------------------

    void felderDerTabellen_data() {
        // Each row gives a table and its program fields in their stored order.
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QStringList>("felder");
        QTest::newRow("T_Auftraggeber")
            << "T_Auftraggeber"
            << QStringList{"A_ID",         "A_Name",    "A_Wohnort", "A_Strasse",
                           "A_Hausnummer", "A_Telefon", "A_Privat"};
        // T_Gesamt lists exactly 20 program fields, including the odd spellings "Innen/Aussen",
        // "BemErkung" and "L_Schlüssel".
        QTest::newRow("T_Gesamt") << "T_Gesamt"
                                  << QStringList{"M_Name",          "M_Wohnort", "M_Strasse",
                                                 "M_Hausnummer",    "M_Telefon", "Innen/Aussen",
                                                 "Wannenvorschlag", "BemErkung", "AustauschAm",
                                                 "AustauschAb",     "Schutz",    "AuftragVom",
                                                 "Telefonisch",     "MessenAm",  "Leerwohnung",
                                                 "L_Schlüssel",     "L_Wohnung", "L_Tel",
                                                 "M_Privat",        "A_ID"};
        QTest::newRow("T_Wannen") << "T_Wannen" << QStringList{"Wannenvorschlag"};
        QTest::newRow("T_Uhrzeit") << "T_Uhrzeit" << QStringList{"Uhrzeit"};
        QTest::newRow("T_Version") << "T_Version" << QStringList{"Version"};
    }
    void felderDerTabellen() {
        QFETCH(QString, tabelle);
        QFETCH(QStringList, felder);
        TestDatenbank db;
        Verbindung v(db.pfad());
        DbFehler f;
        QStringList namen;
        // The column names as the open connection reports them, with any error placed in f.
        for (const Spalte& s : v.spalten(tabelle, &f))
            namen << s.name;
        QVERIFY2(!f.istFehler(), qPrintable(f.beschreibung));
        // The orders carry one column of the program's own after the fields: their number.
        QCOMPARE(namen, tabelle == QLatin1String("T_Gesamt")
                            ? felder + QStringList{QStringLiteral("Auftragsnummer")}
                            : felder);
        // schema::feldNamen gives the program fields only, without Auftragsnummer.
        QCOMPARE(schema::feldNamen(tabelle), felder);
        // A newly created file carries version "2.0".
        QCOMPARE(db.wert(QStringLiteral("SELECT Version FROM T_Version")).toString(),
                 QStringLiteral("2.0"));
    }

    // ---- values --------------------------------------------------------------------------------

    void rundreise_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QVariant>("geschrieben");
        QTest::addColumn<QVariant>("gelesen");
        // The expected typeof() of the stored value, as db.typ reports it.
        QTest::addColumn<QString>("typ"); // typeof() in the file
        // Each row names a field, the value handed to speichere, the value expected back, and the
        // stored SQL type. The conversions shown here: a null QString is stored as "", true as -1,
        // false as 0, a QDate as ISO text, and an invalid QDate or a null QVariant as NULL.
        QTest::newRow("Text") << "M_Name" << QVariant("Schröder") << QVariant("Schröder") << "text";
        QTest::newRow("Text leer") << "M_Name" << QVariant("") << QVariant("") << "text";
        QTest::newRow("Text null-QString")
            << "M_Telefon" << QVariant(QString()) << QVariant("") << "text";
        QTest::newRow("Text mit Leerzeichen")
            << "M_Strasse" << QVariant(" Am Ring ") << QVariant(" Am Ring ") << "text";
        QTest::newRow("Schrägstrich") << "Innen/Aussen" << QVariant(3) << QVariant(3) << "integer";
        QTest::newRow("Umlaut im Namen")
            << "L_Schlüssel" << QVariant("Frau Ünal") << QVariant("Frau Ünal") << "text";
        QTest::newRow("großes E, CR LF") << "BemErkung" << QVariant("Zeile 1\r\nZeile 2")
                                         << QVariant("Zeile 1\r\nZeile 2") << "text";
        QTest::newRow("wahr") << "Telefonisch" << QVariant(true) << QVariant(-1) << "integer";
        QTest::newRow("falsch") << "Leerwohnung" << QVariant(false) << QVariant(0) << "integer";
        QTest::newRow("-1 als Zahl") << "M_Privat" << QVariant(-1) << QVariant(-1) << "integer";
        QTest::newRow("Datum") << "AustauschAm" << QVariant(QDate(2026, 12, 21))
                               << QVariant("2026-12-21") << "text";
        QTest::newRow("ungültiges Datum")
            << "AustauschAm" << QVariant(QDate()) << QVariant() << "null";
        QTest::newRow("kleine Zahl") << "Schutz" << QVariant(2) << QVariant(2) << "integer";
        QTest::newRow("null") << "AuftragVom" << QVariant() << QVariant() << "null";
        QTest::newRow("null wie von QSqlQuery")
            << "MessenAm" << QVariant(QMetaType::fromType<QString>()) << QVariant() << "null";
        // A client number with no client row is stored as is.
        QTest::newRow("A_ID ohne Kunde")
            << "A_ID" << QVariant(987654) << QVariant(987654) << "integer";
        QTest::newRow("Anführungszeichen")
            << "Wannenvorschlag" << QVariant("Wanne \"Luxus\" 'XL'; --")
            << QVariant("Wanne \"Luxus\" 'XL'; --") << "text";
    }
    void rundreise() {
        QFETCH(QString, feld);
        QFETCH(QVariant, geschrieben);
        QFETCH(QVariant, gelesen);
        QFETCH(QString, typ);
        TestDatenbank db;
        // Stores a row with only the one field set.
        QVERIFY(speichere(db.pfad(), QStringLiteral("T_Gesamt"), {{feld, geschrieben}}));

        Verbindung v(db.pfad());
        const QVariantMap zeile = neuesteZeile(v, QStringLiteral("T_Gesamt"));
        // The row read back has every program field of T_Gesamt.
        QCOMPARE(zeile.size(), schema::feldNamen(QStringLiteral("T_Gesamt")).size());
        const QVariant w = zeile.value(feld);
        // Nullness is compared first, and the text only when a value is expected. true therefore
        // reads back as "-1".
        QCOMPARE(w.isNull(), gelesen.isNull());
        if (!gelesen.isNull())
            QCOMPARE(w.toString(), gelesen.toString());
        // Every field that was not written reads back as null, not as 0 or "".
        for (auto it = zeile.cbegin(); it != zeile.cend(); ++it)
            if (it.key() != feld)
                QVERIFY2(it.value().isNull() && !it.value().isValid(), qPrintable(it.key()));
        // typeof() of the stored field must match, for example "integer" for true and "text" for a
        // date.
        QCOMPARE(db.typ(QStringLiteral("T_Gesamt"), feld), typ);
    }

    // The clients' counter: given out by the database, always increasing, never given again.
    void zaehlerSteigtUndWirdNieWiederVergeben() {
        TestDatenbank db;
        const auto neuester = [&] {
            // max() of an empty table is NULL, which toLongLong turns into 0. That fits vorher
            // starting at 0.
            return db.wert(QStringLiteral("SELECT max(A_ID) FROM T_Auftraggeber")).toLongLong();
        };
        qint64 vorher = 0;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(speichere(db.pfad(), QStringLiteral("T_Auftraggeber"),
                              {{QStringLiteral("A_Name"), QStringLiteral("Kunde %1").arg(i)},
                               {QStringLiteral("A_Privat"), i % 2 == 0}}));
            const qint64 id = neuester();
            QVERIFY(id > vorher);
            vorher = id;
        }
        // The newest client is deleted: its number is still never given out again.
        db.sql(QStringLiteral("DELETE FROM T_Auftraggeber WHERE A_ID = %1").arg(vorher));
        QVERIFY(speichere(db.pfad(), QStringLiteral("T_Auftraggeber"),
                          {{QStringLiteral("A_Name"), QStringLiteral("Nach dem Löschen")}}));
        QVERIFY(neuester() > vorher);
        // The first client of a fresh database has A_ID 1, and its true flag reads back as -1.
        QCOMPARE(db.wert(QStringLiteral("SELECT A_Privat FROM T_Auftraggeber WHERE A_ID = 1")),
                 QVariant(qlonglong(-1)));
    }

    // ---- the rows behind a grid ----------------------------------------------------------------

    // Count, keys and rows of a result; rows read by key in one go (a key twice, a key of a row
    // gone, no key); one row written, changed and deleted; and between two calls the source holds
    // no lock, so another workstation stores at once.
    void zeilenquelle() {
        TestDatenbank db;
        // Four rows A to D, stored in that order, so their keys ascend.
        for (const char* w : {"A", "B", "C", "D"})
            db.sql(QStringLiteral("INSERT INTO T_Wannen VALUES ('%1')").arg(QLatin1String(w)));
        // The shorter wait lasts only for this test, because init() restores 10000.
        Verbindung::setzeWartezeitMs(300);
        Zeilenquelle z(QStringLiteral("T_Wannen"));
        QVERIFY2(z.oeffne(db.pfad()), qPrintable(z.fehler().beschreibung));
        // Fields as the source exposes them: the one program field of T_Wannen.
        QCOMPARE(z.felder(), QStringList{"Wannenvorschlag"});
        QCOMPARE(z.anzahl(), 4);
        QList<qint64> schluessel;
        for (qint64 r = 0; r < z.anzahl(); ++r)
            schluessel << z.schluessel(r);
        // A position past the end gives key 0, the same value the source uses for "no row".
        QCOMPARE(z.schluessel(4), 0);
        // Keys are non-zero and follow stored order.
        QVERIFY(schluessel.first() != 0 && schluessel.first() < schluessel.last());

        {
            // Another connection stores between two reads.
            Verbindung schreiber(db.pfad());
            Schreibtransaktion t(schreiber);
            QVERIFY2(t.ok(), qPrintable(t.fehler().beschreibung));
            Anweisung loeschen(schreiber, gequotet(QStringLiteral(
                                              "DELETE FROM T_Wannen WHERE Wannenvorschlag = 'C'")));
            QVERIFY(loeschen.ausfuehren());
            QVERIFY2(t.commit(), qPrintable(t.fehler().beschreibung));
        }
        std::vector<QVector<QVariant>> zeilen;
        // Asks for D, A, the deleted C, key 0 and A again. The answer has one entry per request,
        // in request order.
        QVERIFY(z.liesZeilen(
            QList<qint64>{schluessel[3], schluessel[0], schluessel[2], 0, schluessel[0]}, zeilen));
        QCOMPARE(zeilen.size(), size_t(5));
        QCOMPARE(zeilen[0], QVector<QVariant>{QVariant("D")});
        QCOMPARE(zeilen[1], QVector<QVariant>{QVariant("A")});
        // A key whose row is gone gives an empty row. So does key 0.
        QVERIFY(zeilen[2].isEmpty()); // gone
        QVERIFY(zeilen[3].isEmpty());
        // A key asked for twice gives the same row twice.
        QCOMPARE(zeilen[4], zeilen[1]);
        // The same rows by their place in the result.
        QVERIFY(z.liesZeilen(1, 3, zeilen));
        QCOMPARE(zeilen[0], QVector<QVariant>{QVariant("B")});
        QVERIFY(zeilen[1].isEmpty());

        // Writing one row: a change, a new row at the end of the result, a row that is gone.
        QVERIFY(z.schreibeZeile(schluessel[1], {{"Wannenvorschlag", "B2"}}));
        qint64 neu = 0;
        // Key 0 means a new row. Its key is returned through the pointer, and the row is added at
        // the end of the result, so the count becomes 5 and position 4 holds it.
        QVERIFY(z.schreibeZeile(0, {{"Wannenvorschlag", "E"}}, &neu));
        QVERIFY(neu > schluessel.last());
        QCOMPARE(z.anzahl(), 5);
        QCOMPARE(z.schluessel(4), neu);
        QCOMPARE(z.zeile(1).value("Wannenvorschlag"), QVariant("B2"));
        // Writing to C's key fails because the row is gone. Writing an unknown field fails too.
        // The SELECT after them proves that neither value reached the table.
        QVERIFY(!z.schreibeZeile(schluessel[2], {{"Wannenvorschlag", "weg"}}));
        QVERIFY(!z.schreibeZeile(schluessel[0], {{"Gibtsnicht", "x"}}));
        QVERIFY(!db.wert(gequotet(QStringLiteral(
                             "SELECT 1 FROM T_Wannen WHERE Wannenvorschlag IN ('weg', 'x')")))
                     .isValid());
        // loescheZeile takes a position: position 0 is A, so B's key moves to position 0. The
        // table then holds B2, D and E, three rows, because C was already deleted.
        QVERIFY(z.loescheZeile(0));
        QCOMPARE(z.anzahl(), 4);
        QCOMPARE(z.schluessel(0), schluessel[1]);
        QCOMPARE(db.wert(QStringLiteral("SELECT COUNT(*) FROM T_Wannen")).toLongLong(), 3);
    }

    // ---- opening -------------------------------------------------------------------------------

    void oeffnenVeraendertNichts_data() {
        QTest::addColumn<QString>("art");
        // false means the connection itself reports the failure. Only the 0-byte file opens,
        // because SQLite reads an empty file as an empty database.
        QTest::addColumn<bool>("verbindungOk"); // false: the failure shows on opening already
        QTest::newRow("fehlt") << "fehlt" << false;
        QTest::newRow("Verzeichnis") << "verzeichnis" << false;
        QTest::newRow("0 Bytes") << "leer" << true;
        QTest::newRow("Zufallsbytes") << "zufall" << false;
        QTest::newRow("Textdatei") << "text" << false;
        QTest::newRow("verwaister Verweis") << "link" << false;
    }
    void oeffnenVeraendertNichts() {
        QFETCH(QString, art);
        QFETCH(bool, verbindungOk);
        // The temporary folder and everything in it is removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("vardel.dat"));
        lege(art, pfad);
        // The snapshot is taken after the file was made and before it is opened, so the comparison
        // at the end covers only what opening did.
        const QStringList vorher = bestand(dir.path());
        {
            // The inner scope closes the connection before the second snapshot, so anything left
            // behind on closing is counted too.
            Verbindung v(pfad);
            QCOMPARE(v.ok(), verbindungOk);
            if (!v.ok())
                QVERIFY(v.fehler().nummer != 0 && !v.fehler().beschreibung.isEmpty());
            // Either way the version table cannot be read.
            Anweisung a(v, QStringLiteral("SELECT Version FROM T_Version"));
            QVERIFY(!a.schritt());
            QVERIFY(a.fehler().nummer != 0);
            // Where a handle was opened anyway, a plain QSqlQuery must fail as well, and not only
            // Anweisung.
            if (v.db().isOpen()) {
                QSqlQuery q(v.db());
                QVERIFY(!q.exec(QStringLiteral("SELECT Version FROM T_Version")));
            }
        }
        // Opening created nothing, changed nothing and removed nothing, not even a journal file or
        // the missing database.
        QCOMPARE(bestand(dir.path()), vorher);
    }

    // Paths that a URI could misread: spaces, '#', '?', '%', umlauts.
    void ungewoehnlicherPfad() {
        QTemporaryDir dir;
        // The folder name holds a space, a '#', a '?' with "=" and a "%41". A path read as a URI
        // could misread any of these.
        const QString ordner = dir.filePath(QStringLiteral("Büro #2 ?x=1 %41"));
        QVERIFY(QDir().mkpath(ordner));
        // "%20" must stay literal in the file name and not be read as a space.
        const QString pfad = ordner + QStringLiteral("/daten%20 #1.dat");
        QString fehler;
        QVERIFY2(schema::erzeugeDatenbank(pfad, true, &fehler), qPrintable(fehler));
        // The snapshot is taken after creation, so reading the version below must leave the folder
        // exactly as it was.
        const QStringList vorher = bestand(dir.path());
        {
            Verbindung v(pfad);
            QVERIFY2(v.ok(), qPrintable(v.fehler().beschreibung));
            Anweisung a(v, QStringLiteral("SELECT Version FROM T_Version"));
            QVERIFY(a.schritt());
            QCOMPARE(a.wert(0).toString(), QStringLiteral("2.0"));
        }
        QCOMPARE(bestand(dir.path()), vorher);
        // Under a missing neighbour nothing appears either.
        {
            // A name that differs only by the missing "%20": opening must fail and must not create
            // that file.
            Verbindung v(ordner + QStringLiteral("/daten #1.dat"));
            QVERIFY(!v.ok());
        }
        QCOMPARE(bestand(dir.path()), vorher);
    }

    // Byte 18 of the header: 1 = rollback journal, 2 = WAL.
    void walWirdZurueckgestellt() {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("vardel.dat"));
        lege(QStringLiteral("wal"), pfad);
        const auto format = [&] {
            QFile f(pfad);
            // Reads the first 20 header bytes and returns byte 18, or -1 if the file cannot be
            // opened.
            return f.open(QIODevice::ReadOnly) ? int(f.read(20).at(18)) : -1;
        };
        QCOMPARE(format(), 2);
        {
            // Opening through Verbindung alone turns the file back to rollback journal mode.
            Verbindung v(pfad);
            QVERIFY(v.ok());
        }
        QCOMPARE(format(), 1);
        // Only the database file remains in the folder.
        QCOMPARE(bestand(dir.path()).size(), 1); // no -wal or -shm left behind
    }

    // ---- the check before the program works with a file ----------------------------------------

    // A file of the right version must also hold every field the program writes, with a type
    // that keeps the stored value; anything else is the wrong-version path, never a false success.
    // "aendern" rebuilds one table from the current layout with one statement changed.
    void aufbauPruefen_data() {
        QTest::addColumn<QString>("tabelle"); // empty: the file as the companion makes it
        QTest::addColumn<QString>("create");  // the table's new CREATE statement
        QTest::addColumn<bool>("passt");
        // All fields of T_Auftraggeber except A_ID. The rows below put A_ID in front in different
        // forms.
        const QString ag = QStringLiteral("T_Auftraggeber");
        const QString felder = QStringLiteral(
            "\"A_Name\" TEXT, \"A_Wohnort\" TEXT, \"A_Strasse\" TEXT, \"A_Hausnummer\" TEXT, "
            "\"A_Telefon\" TEXT, \"A_Privat\" INTEGER");
        // An empty table name leaves the file as created, which must pass.
        QTest::newRow("wie angelegt") << QString() << QString() << true;
        // INTEGER PRIMARY KEY still makes A_ID the row counter, even without AUTOINCREMENT.
        QTest::newRow("Zähler ohne AUTOINCREMENT")
            << ag << "CREATE TABLE x (\"A_ID\" INTEGER PRIMARY KEY, " + felder + ")" << true;
        // Case of names and types does not matter. A longer type name, SMALLINT and an extra
        // column are accepted.
        QTest::newRow("Kleinschreibung, zusätzliche Spalte, VARCHAR")
            << ag
            << "CREATE TABLE x (\"a_id\" integer primary key, \"A_Name\" VARCHAR(50), "
               "\"A_Wohnort\" TEXT, \"A_Strasse\" TEXT, \"A_Hausnummer\" TEXT, \"A_Telefon\" "
               "TEXT, \"A_Privat\" SMALLINT, \"Notiz\" TEXT)"
            << true;
        // The failing rows: A_ID not text, not without a key, not INT PRIMARY KEY (only the exact
        // type INTEGER makes a key the rowid in SQLite), and not part of a two-field key.
        QTest::newRow("A_ID TEXT")
            << ag << "CREATE TABLE x (\"A_ID\" TEXT, " + felder + ")" << false;
        QTest::newRow("A_ID INTEGER ohne Schlüssel")
            << ag << "CREATE TABLE x (\"A_ID\" INTEGER, " + felder + ")" << false;
        QTest::newRow("A_ID INT PRIMARY KEY (kein Zähler)")
            << ag << "CREATE TABLE x (\"A_ID\" INT PRIMARY KEY, " + felder + ")" << false;
        QTest::newRow("A_ID Teil eines Schlüssels aus zwei Feldern")
            << ag
            << "CREATE TABLE x (\"A_ID\" INTEGER, " + felder +
                   ", PRIMARY KEY (\"A_ID\", \"A_Name\"))"
            << false;
        // A_Telefon is missing.
        QTest::newRow("Feld fehlt")
            << ag
            << "CREATE TABLE x (\"A_ID\" INTEGER PRIMARY KEY, \"A_Name\" TEXT, \"A_Wohnort\" "
               "TEXT, \"A_Strasse\" TEXT, \"A_Hausnummer\" TEXT, \"A_Privat\" INTEGER)"
            << false;
        QTest::newRow("Hausnummer als Zahl (007 würde 7)")
            << ag
            << "CREATE TABLE x (\"A_ID\" INTEGER PRIMARY KEY, \"A_Name\" TEXT, \"A_Wohnort\" "
               "TEXT, \"A_Strasse\" TEXT, \"A_Hausnummer\" NUMERIC, \"A_Telefon\" TEXT, "
               "\"A_Privat\" INTEGER)"
            << false;
        // A TEXT column would keep the truth value as text instead of -1 or 0.
        QTest::newRow("Wahrheitswert als Text")
            << ag
            << "CREATE TABLE x (\"A_ID\" INTEGER PRIMARY KEY, \"A_Name\" TEXT, \"A_Wohnort\" "
               "TEXT, \"A_Strasse\" TEXT, \"A_Hausnummer\" TEXT, \"A_Telefon\" TEXT, "
               "\"A_Privat\" TEXT)"
            << false;
        // The orders table without A_ID, or without almost anything else.
        QTest::newRow("Auftragstabelle ohne A_ID") << "T_Gesamt"
                                                   << "CREATE TABLE x (\"M_Name\" TEXT)" << false;
        // WITHOUT ROWID removes the row number the program relies on.
        QTest::newRow("Vorschläge ohne Zeilennummer")
            << "T_Wannen"
            << "CREATE TABLE x (\"Wannenvorschlag\" TEXT PRIMARY KEY) WITHOUT ROWID" << false;
        // A view with the right column name and value still fails the check.
        QTest::newRow("Uhrzeiten als Sicht")
            << "T_Uhrzeit"
            << "CREATE VIEW x AS SELECT '8:00' AS \"Uhrzeit\"" << false;
        QTest::newRow("T_Version als Sicht mit 2.0")
            << "T_Version"
            << "CREATE VIEW x AS SELECT '2.0' AS \"Version\"" << false;
        // Reading it never ends: the check must not hang (and must release the file).
        QTest::newRow("T_Version als endlose Sicht")
            << "T_Version"
            << "CREATE VIEW x AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
               "SELECT '2.0' AS \"Version\" FROM r WHERE n < 0"
            << false;
    }
    void aufbauPruefen() {
        QFETCH(QString, tabelle);
        QFETCH(QString, create);
        QFETCH(bool, passt);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("vardel.dat"));
        QString fehler;
        // Each row starts from a newly created file, with true as the second argument.
        QVERIFY2(schema::erzeugeDatenbank(pfad, true, &fehler), qPrintable(fehler));
        if (!tabelle.isEmpty()) {
            sqlite3* roh = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &roh), SQLITE_OK);
            const QString q = schema::q(tabelle);
            // DROP followed by the row's CREATE, with " x " replaced by the quoted table name. For
            // example, "CREATE TABLE x (" becomes "CREATE TABLE " + q + " (". The spaces around x
            // keep letters inside other words, such as "\"x\"", untouched.
            const QString sql =
                QStringLiteral("DROP TABLE %1; ").arg(q) +
                QString(create).replace(QStringLiteral(" x "), q + QLatin1Char(' ')) +
                QStringLiteral(";");
            // In this data set only views replace T_Version. Any other statement fails the row.
            if (tabelle == QLatin1String("T_Version") && !create.contains(QLatin1String("VIEW")))
                QFAIL("only views replace T_Version here");
            char* meldung = nullptr;
            // sqlite3_exec runs both statements. On failure it allocates the message, which is
            // copied and then freed with sqlite3_free.
            const int rc = sqlite3_exec(roh, sql.toUtf8().constData(), nullptr, nullptr, &meldung);
            const QString text = QString::fromUtf8(meldung ? meldung : "");
            sqlite3_free(meldung);
            sqlite3_close(roh);
            QVERIFY2(rc == SQLITE_OK, qPrintable(text + QStringLiteral(": ") + sql));
        }
        const QStringList vorher = bestand(dir.path());
        // The check reports whether the layout fits (passt) and whether the file is read-only
        // (nurLesen), which is never the case here.
        const schema::Befund b = schema::pruefeDatenbank(pfad);
        QCOMPARE(b.passt, passt);
        QVERIFY(!b.nurLesen);
        // The check itself changes nothing on disk, even for the endless view.
        QCOMPARE(bestand(dir.path()), vorher);
        // The file is free again: another connection writes at once.
        Verbindung::setzeWartezeitMs(0);
        Verbindung v(pfad);
        Schreibtransaktion t(v);
        QVERIFY2(t.ok(), qPrintable(t.fehler().beschreibung));
    }

    // A file another workstation holds locked longer than the check may wait: the check gives up
    // within its time (wrong-version path) and the holder's work is untouched.
    void aufbauPruefenGesperrt() {
        // The holder keeps an exclusive transaction with an uncommitted insert during the check.
        TestDatenbank db;
        Verbindung halter(db.pfad());
        QSqlQuery q(halter.db());
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"T_Wannen\" VALUES ('während der Prüfung')")));
        // With 200 as the second argument, the check gives up and reports a wrong layout instead
        // of waiting for the lock.
        QVERIFY(!schema::pruefeDatenbank(db.pfad(), 200).passt);
        // The holder can still commit its insert, so the check did not disturb it.
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        // With the lock gone, the same check passes.
        QVERIFY(schema::pruefeDatenbank(db.pfad(), 200).passt);
    }

    // Every connection makes a commit durable before it returns (the journal's deletion synced).
    void commitIstDauerhaft() {
        TestDatenbank db;
        Verbindung v(db.pfad());
        QSqlQuery q(v.db());
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 3); // EXTRA
    }

    // ---- like() and filters --------------------------------------------------------------------

    void likeReferenzSelbst_data() {
        QTest::addColumn<QString>("muster");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("passt");
        // Rows for both matchers: case folding across umlauts, "_" as one emoji, escaped
        // wildcards, brackets as literals, ẞ equal to ß but ß not equal to "ss", and an escape at
        // the end that matches nothing.
        QTest::newRow("Köln=KÖLN") << "köln"
                                   << "KÖLN" << true;
        QTest::newRow("kö%") << "kö%"
                             << "KÖLN-Süd" << true;
        QTest::newRow("_ ist ein Zeichen") << "_"
                                           << "😀" << true;
        QTest::newRow("_ nicht zwei") << "_"
                                      << "ab" << false;
        QTest::newRow("escape %") << "a\\%"
                                  << "a%" << true;
        QTest::newRow("escape % nicht x") << "a\\%"
                                          << "ax" << false;
        QTest::newRow("Klammer wörtlich") << "[a]%"
                                          << "a" << false;
        QTest::newRow("ẞ=ß") << "ẞ"
                             << "ß" << true;
        QTest::newRow("ß≠ss") << "ß"
                              << "ss" << false;
        QTest::newRow("Escape am Ende") << "abc\\"
                                        << "abc\\" << false;
    }
    void likeReferenzSelbst() {
        QFETCH(QString, muster);
        QFETCH(QString, wert);
        QFETCH(bool, passt);
        // Both the reference and the program's likeTrifft get a backslash as the escape and must
        // both give the expected result.
        QCOMPARE(referenz(muster, wert, QLatin1Char('\\')), passt);
        QCOMPARE(likeTrifft(muster, wert, QLatin1Char('\\')), passt);
    }

    // Every hostile pattern against every value, without and with an escape character: the
    // program's like() in SQL (pattern bound once per statement, and changing from row to row)
    // and likeTrifft() agree with the reference.
    void likeWieReferenz() {
        TestDatenbank db;
        Verbindung v(db.pfad());
        QSqlQuery q(v.db());
        // A temporary table of this connection holds every pattern and value pair, so one SELECT
        // can try them all.
        QVERIFY(q.exec(QStringLiteral("CREATE TEMP TABLE paare (m TEXT, w TEXT)")));
        // One transaction around all the inserts, 46 patterns times 31 values.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO paare VALUES (?, ?)")));
        const QStringList muster = feindlicheMuster();
        const QStringList werte = feindlicheWerte();
        for (const QString& m : muster)
            for (const QString& w : werte) {
                // A null string is bound as "", so no column is NULL. toString() later gives "" to
                // the reference as well.
                q.addBindValue(m.isNull() ? QStringLiteral("") : m);
                q.addBindValue(w.isNull() ? QStringLiteral("") : w);
                QVERIFY(q.exec());
            }
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        // Two rounds: first without an escape, then with a backslash.
        for (const QChar esc : {QChar(), QChar(u'\\')}) {
            // Adds the escape as the third argument of like() in the second round.
            const QString escSql = esc.isNull() ? QString() : QStringLiteral(", '\\'");
            // pattern from the row
            QVERIFY(q.exec(
                QStringLiteral("SELECT m, w, like(m, w%1) FROM paare ORDER BY rowid").arg(escSql)));
            int n = 0;
            while (q.next()) {
                const QString m = q.value(0).toString();
                const QString w = q.value(1).toString();
                const bool r = referenz(m, w, esc);
                // The failure message shows at most 40 characters of each side, because some
                // entries are thousands of characters long.
                QVERIFY2(q.value(2).toBool() == r, qPrintable(m.left(40) + " | " + w.left(40)));
                QVERIFY2(likeTrifft(m, w, esc) == r, qPrintable(m.left(40) + " | " + w.left(40)));
                ++n;
            }
            // Every pair was read once.
            QCOMPARE(n, muster.size() * werte.size());
            // pattern bound once for the whole statement
            QSqlQuery z(v.db());
            // m = ? keeps only the rows of one pattern, and LIKE ? binds that same pattern once
            // for the whole statement. The count must then equal the number of values the
            // reference matches.
            QVERIFY(
                z.prepare(QStringLiteral("SELECT count(*) FROM paare WHERE m = ? AND w LIKE ?%1")
                              .arg(esc.isNull() ? QString() : QStringLiteral(" ESCAPE '\\'"))));
            for (const QString& m : muster) {
                int erwartet = 0;
                for (const QString& w : werte)
                    erwartet += referenz(m, w, esc) ? 1 : 0;
                z.bindValue(0, m.isNull() ? QStringLiteral("") : m);
                // Both parameters get the same pattern. The first selects the rows and the second
                // is the LIKE pattern.
                z.bindValue(1, m.isNull() ? QStringLiteral("") : m);
                QVERIFY(z.exec() && z.next());
                QVERIFY2(z.value(0).toInt() == erwartet, qPrintable(m.left(40)));
                // finish() releases the result before the next parameters are bound.
                z.finish();
            }
        }
    }

    void likeSonderfaelle() {
        TestDatenbank db;
        Verbindung v(db.pfad());
        QSqlQuery q(v.db());
        // NULL in any argument gives NULL. 'KÖLN' LIKE 'köln' gives 1 even though SQLite's
        // built-in LIKE folds ASCII letters only. A number on the left is compared as the text
        // '5'.
        QVERIFY(q.exec(QStringLiteral("SELECT like(NULL, 'a'), like('a', NULL), "
                                      "like('a', 'a', NULL), 'KÖLN' LIKE 'köln', 5 LIKE '5'")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull());
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toInt(), 1);
        // The open result is finished before the next statements are run on the same query.
        q.finish();
        // An escape must be exactly one character. Two characters or none make the statement fail.
        QVERIFY(!q.exec(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'xy'")));
        QVERIFY(!q.exec(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE ''")));
    }

    void likeMuster_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("muster");
        // Typed text becomes a pattern that matches values starting with it: '*' becomes '%', '?'
        // becomes '_', and '%', '_' and '\\' are escaped with a backslash. A '%' is always
        // appended. For example, "M*r" becomes "M%r%" and "50%" becomes "50\\%%". Quotes and
        // brackets pass unchanged.
        QTest::newRow("leer") << ""
                              << "%";
        QTest::newRow("Anfang") << "Mü"
                                << "Mü%";
        QTest::newRow("Stern") << "M*r"
                               << "M%r%";
        QTest::newRow("Stern am Ende") << "Mü*"
                                       << "Mü%%";
        QTest::newRow("Fragezeichen") << "M?ller"
                                      << "M_ller%";
        QTest::newRow("Prozent") << "50%"
                                 << "50\\%%";
        QTest::newRow("Unterstrich") << "a_b"
                                     << "a\\_b%";
        QTest::newRow("Backslash") << "c:\\x"
                                   << "c:\\\\x%";
        QTest::newRow("Anführung, Klammer") << "O'[\"x"
                                            << "O'[\"x%";
    }
    void likeMuster() {
        QFETCH(QString, getippt);
        QFETCH(QString, muster);
        QCOMPARE(filter::likeMuster(getippt), muster);
    }

    void filterInSql_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QVariant>("privat");
        QTest::addColumn<QStringList>("treffer");
        // Each row gives the typed name and town, an optional private flag, and the names expected
        // in stored order.
        QTest::newRow("Köln klein") << "mü"
                                    << "kö" << QVariant() << QStringList{"Müller, Erika"};
        // Empty typed text becomes "%", so only the flag narrows the result.
        QTest::newRow("privat = wahr")
            << ""
            << "" << QVariant(true) << QStringList{"Müller, Erika", "Weiß, Günter"};
        QTest::newRow("privat = falsch, Stern")
            << "*bau*"
            << "" << QVariant(false) << QStringList{"Wohnbau Nord GmbH"};
        QTest::newRow("Fragezeichen") << "Wei?"
                                      << "" << QVariant() << QStringList{"Weiß, Günter"};
        // A typed '%' is a literal, and no name starts with one.
        QTest::newRow("Prozent wörtlich") << "%"
                                          << "" << QVariant() << QStringList{};
        // SQL text in the input is only a pattern and matches no name. The statement must still
        // run.
        QTest::newRow("Einbruch") << "' OR 1=1 --"
                                  << "" << QVariant() << QStringList{};
    }
    void filterInSql() {
        QFETCH(QString, name);
        QFETCH(QString, ort);
        QFETCH(QVariant, privat);
        QFETCH(QStringList, treffer);
        // The expected names rely on the rows this database is created with when given true.
        TestDatenbank db(true);
        QList<filter::Klausel> k{{QStringLiteral("A_Name"), filter::Klausel::Art::Beginnt, name},
                                 {QStringLiteral("A_Wohnort"), filter::Klausel::Art::Beginnt, ort}};
        // The private clause is added only when the row gives a flag.
        if (privat.isValid())
            k.append({QStringLiteral("A_Privat"), filter::Klausel::Art::Gleich, privat});
        Verbindung v(db.pfad());
        // The condition comes back as SQL with "?" placeholders and their values in order, bound
        // by position below.
        const filter::Bedingung b = filter::bedingung(k, v);
        QSqlQuery q(v.db());
        QVERIFY(q.prepare(
            gequotet(QStringLiteral("SELECT A_Name FROM T_Auftraggeber WHERE %1 ORDER BY %2"))
                .arg(b.sql, v.schluessel())));
        for (int i = 0; i < b.parameter.size(); ++i)
            q.bindValue(i, b.parameter.at(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList gefunden;
        while (q.next())
            gefunden << q.value(0).toString();
        QCOMPARE(gefunden, treffer);
    }

    // The stretches of the index a typed prefix needs: one per spelling NOCASE does not fold,
    // plus numbers and blobs; none without a fixed start.
    void bereicheEinesAnfangs_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QStringList>("texte"); // von, bis, ...
        // The fixed start ends at the first '*', and the stretch runs from its lower-case form to
        // the next text: "abc" to "abd".
        QTest::newRow("ASCII") << "Abc*d" << QStringList{"abc", "abd"};
        QTest::newRow("s auch als langes s")
            << "Sch" << QStringList{"sch", "sci", "\u017Fch", "\u017Fci"};
        // Ö gives Ö up to the next code point, ×, and ö up to its next code point, ÷.
        QTest::newRow("Umlaut") << "Ö" << QStringList{"Ö", "×", "ö", "÷"};
        QTest::newRow("@ am Ende") << "x@" << QStringList{"x@", "x["};
        // A wildcard at the front leaves no fixed start, so there is no stretch at all.
        QTest::newRow("Stern vorn") << "*ab" << QStringList{};
        QTest::newRow("Fragezeichen vorn") << "?ab" << QStringList{};
    }
    void bereicheEinesAnfangs() {
        QFETCH(QString, getippt);
        QFETCH(QStringList, texte);
        QStringList gefunden;
        // Only text stretches are compared. Number and blob stretches are counted by the isEmpty
        // check below.
        for (const filter::Bereich& b : filter::bereiche(getippt))
            if (b.art == filter::Bereich::Art::Text)
                gefunden << b.von << b.bis;
        QCOMPARE(gefunden, texte);
        // The full list, with every kind, is empty exactly when no text stretch is expected.
        QCOMPARE(filter::bereiche(getippt).isEmpty(), texte.isEmpty());
    }

    // The stretches look for the spellings of a character among the first two planes only: no
    // character above them has a case folding in Qt's tables.
    void keineFaltungUeberZweiEbenen() {
        // Every code point from the third plane up, about a million, must be its own case folding.
        for (char32_t c = 0x20000; c <= 0x10FFFF; ++c)
            QVERIFY2(QChar::toCaseFolded(c) == c, qPrintable(QString::number(uint(c), 16)));
    }

    // With the index stretches in front of like(), a filter finds exactly the rows like() alone
    // finds, also among values NOCASE sorts elsewhere (long s, Kelvin sign, numbers, blobs), and
    // the lookup reads the index, not the table.
    void filterMitIndexWieOhne_data() {
        QTest::addColumn<QString>("getippt");
        QTest::newRow("sch") << "sch";
        QTest::newRow("Kö") << "Kö";
        QTest::newRow("k") << "k";
        QTest::newRow("12") << "12";
        QTest::newRow("Ä?x") << "Ä?x";
        QTest::newRow("langes s") << "\u017F";
        QTest::newRow("Prozent") << "50%";
    }
    void filterMitIndexWieOhne() {
        QFETCH(QString, getippt);
        TestDatenbank db;
        // Names that NOCASE sorts elsewhere, or that are not text at all: a long-s name, a
        // Kelvin-sign name, case variants of "köhler", integers, a real number, blobs, a NULL, and
        // single 's' and 'ſ'.
        db.sql("INSERT INTO T_Gesamt (M_Name) VALUES ('Schmidt'), ('SCHULZ'), ('\u017Fchön'), "
               "('\u212Aöhler'), ('köhler'), ('KÖHLER'), ('kÖhler'), ('Kohl'), (12), (123.5), "
               "(x'536368'), (x'4bc3b6'), ('äbx'), ('ÄBX'), ('50% Rabatt'), ('500'), (NULL), "
               "('kelvin'), ('\u212Aelvin'), ('s'), ('ſ')");
        Verbindung v(db.pfad());
        // Returns the matching rowids in order, or {-1} if the statement fails, so a broken
        // condition can never compare equal.
        const auto treffer = [&](const filter::Bedingung& b) {
            QSqlQuery q(v.db());
            q.prepare("SELECT rowid FROM T_Gesamt WHERE " + b.sql + " ORDER BY rowid");
            for (int i = 0; i < b.parameter.size(); ++i)
                q.bindValue(i, b.parameter[i]);
            QList<qint64> ids;
            if (!q.exec())
                return QList<qint64>{-1};
            while (q.next())
                ids << q.value(0).toLongLong();
            return ids;
        };
        const QList<filter::Klausel> k{{"M_Name", filter::Klausel::Art::Beginnt, getippt}};
        // like() alone, as before the indexes
        const QString muster = filter::likeMuster(getippt);
        QSqlQuery q(v.db());
        q.prepare("SELECT rowid FROM T_Gesamt WHERE like(?, M_Name, '\\') ORDER BY rowid");
        q.addBindValue(muster);
        QVERIFY(q.exec());
        QList<qint64> ohne;
        while (q.next())
            ohne << q.value(0).toLongLong();
        // The condition built without any probe must find the same rows.
        QCOMPARE(treffer(filter::bedingung(k)), ohne);
        // The same with a probe. For each part of the condition, the callback runs it with LIMIT 1
        // and reports whether it finds anything, but only for M_Name. The rows found must not
        // change.
        QCOMPARE(treffer(filter::bedingung(k,
                                           [&](const QString& feld, const filter::Teil& t) {
                                               QSqlQuery p(v.db());
                                               p.prepare("SELECT 1 FROM T_Gesamt WHERE " + t.sql +
                                                         " LIMIT 1");
                                               for (int i = 0; i < t.parameter.size(); ++i)
                                                   p.bindValue(i, t.parameter[i]);
                                               return feld == "M_Name" && p.exec() && p.next();
                                           })),
                 ohne);
        // Only when the typed text has stretches: the query plan must show that an index is used.
        if (!filter::bereiche(getippt).isEmpty()) {
            const filter::Bedingung b = filter::bedingung(k);
            QSqlQuery plan(v.db());
            plan.prepare("EXPLAIN QUERY PLAN SELECT rowid FROM T_Gesamt WHERE " + b.sql);
            for (int i = 0; i < b.parameter.size(); ++i)
                plan.bindValue(i, b.parameter[i]);
            QVERIFY(plan.exec());
            QString text;
            while (plan.next())
                text += plan.value(3).toString() + '\n';
            QVERIFY2(text.contains("INDEX"), qPrintable(text));
        }
    }

    // Name and town typed together on a table where each name comes back many times: the index
    // is read by skipping from one name to the next and reading only the town's stretch under
    // each; where names hardly repeat it is read as one stretch. Either way the rows are exactly
    // those of like() alone, case variants, long s, numbers, blobs and empty towns included.
    void filterSprungWieOhne_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<int>("kopien");
        QTest::addColumn<bool>("sprung");
        // sprung says whether the condition must use the skip over names ("vardel_sprung" in the
        // SQL).
        QTest::newRow("dicht") << "schm"
                               << "ber" << 20 << true;
        QTest::newRow("dicht, groß") << "SCHU"
                                     << "BER" << 20 << true;
        QTest::newRow("dicht, Ort mit Stern") << "Schm"
                                              << "b*n" << 20 << true;
        // Long s, an umlaut in the name, long s in the town, or a town no row has: each of these
        // turns the skip off even on the dense table.
        QTest::newRow("dicht, langes s im Namen") << "sch"
                                                  << "ber" << 20 << false;
        QTest::newRow("dicht, Umlaut im Namen") << "Schä"
                                                << "ber" << 20 << false;
        QTest::newRow("dicht, langes s im Ort") << "schm"
                                                << "\u017F" << 20 << false;
        QTest::newRow("dicht, keine Zeile") << "schm"
                                            << "xyz" << 20 << false;
        // One copy per pair is too few repeats for the skip.
        QTest::newRow("dünn") << "schm"
                              << "ber" << 1 << false;
    }
    void filterSprungWieOhne() {
        QFETCH(QString, name);
        QFETCH(QString, ort);
        QFETCH(int, kopien);
        QFETCH(bool, sprung);
        TestDatenbank db;
        // Eleven names times eleven towns (ten plus NULL) times the copies: 2420 rows when dense,
        // 121 plus the four below when sparse.
        const QStringList namen{"Schmidt", "SCHMIDT", "schmidt", "Schulz", "\u017Fchön", "Schäfer",
                                "SCHÄFER", "Sch",     "Sci",     "Scg",    "Meier"};
        const QStringList orte{"Berlin", "BERLIN",       "bernau", "Bärlin", "ber",
                               "Bes",    "Be\u017Ftadt", "Bonn",   "12",     ""};
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // One transaction around all the inserts.
            q.exec("BEGIN");
            q.prepare("INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES (?, ?)");
            for (const QString& n : namen)
                for (const QString& o : orte + QStringList{QString()})
                    for (int i = 0; i < kopien; ++i) {
                        q.addBindValue(n);
                        q.addBindValue(o.isNull() ? QVariant() : QVariant(o));
                        QVERIFY(q.exec());
                    }
            // Numbers and blobs lie in stretches of their own, which turns the skip off.
            if (kopien == 1)
                q.exec("INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES (12, 'Berlin'), "
                       "(x'536368', 'Berlin'), ('Schmidt', x'626572'), ('Schmidt', 12)");
            QVERIFY(q.exec("COMMIT"));
        }
        Verbindung v(db.pfad());
        // Returns the matching rowids, or {-1} if the statement fails.
        const auto treffer = [&](const QString& bedingung, const QVariantList& parameter) {
            QSqlQuery q(v.db());
            q.prepare("SELECT rowid FROM T_Gesamt WHERE " + bedingung + " ORDER BY rowid");
            for (int i = 0; i < parameter.size(); ++i)
                q.bindValue(i, parameter[i]);
            QList<qint64> ids;
            if (!q.exec())
                return QList<qint64>{-1};
            while (q.next())
                ids << q.value(0).toLongLong();
            return ids;
        };
        // The reference: like() on name and on town, with the patterns likeMuster makes.
        const QList<qint64> ohne = treffer("like(?, M_Name, '\\') AND like(?, M_Wohnort, '\\')",
                                           {filter::likeMuster(name), filter::likeMuster(ort)});
        const filter::Bedingung b =
            filter::bedingung({{"M_Name", filter::Klausel::Art::Beginnt, name},
                               {"M_Wohnort", filter::Klausel::Art::Beginnt, ort}},
                              v, "T_Gesamt", ersteZeileAuf(v));
        // The rows must match the reference whichever plan was chosen.
        QCOMPARE(treffer(b.sql, b.parameter), ohne);
        QCOMPARE(b.sql.contains("vardel_sprung"), sprung);
        QSqlQuery plan(v.db());
        plan.prepare("EXPLAIN QUERY PLAN SELECT rowid FROM T_Gesamt WHERE " + b.sql);
        for (int i = 0; i < b.parameter.size(); ++i)
            plan.bindValue(i, b.parameter[i]);
        QVERIFY(plan.exec());
        QString text;
        while (plan.next())
            text += plan.value(3).toString() + '\n';
        if (sprung)
            QVERIFY2(text.contains("(M_Name=? AND M_Wohnort>? AND M_Wohnort<?)"), qPrintable(text));
        else if (b.sql != "0" && !b.sql.startsWith("0 AND"))
            QVERIFY2(text.contains("INDEX"), qPrintable(text));
    }

    // The substring index narrows a filter to the rows whose field holds the typed runs; the
    // rows found are exactly those of like() alone, across letters with several foldings (long
    // s, Kelvin sign, dotted İ, final sigma, ẞ), characters the index reads otherwise, numbers,
    // blobs and empty fields. A text "*abc*" whose letters fold alike in both is taken from the
    // index alone.
    void volltextWieLike_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<bool>("index"); // the substring index takes part
        QTest::addColumn<bool>("genau"); // like() is left out
        // Rows that the index alone answers (genau) need a run of at least three characters
        // between stars and nothing else. "zu kurz" has only two characters, "ße", which is too
        // short for the three-character terms.
        QTest::newRow("*straße*") << "*straße*" << true << true;
        QTest::newRow("*STRASSE*") << "*STRASSE*" << true << true;
        QTest::newRow("*STRAẞE") << "*STRAẞE" << true << true;
        QTest::newRow("*köln") << "*köln" << true << true;
        QTest::newRow("Kelvin") << "*\u212Aöl*" << true << true;
        QTest::newRow("*ΣΟΦ*") << "*ΣΟΦ*" << true << true;
        QTest::newRow("*ιας (Schluss-Sigma)") << "*ιας" << true << true;
        QTest::newRow("İ") << "*İst*" << true << true;
        // SQLite reads the noncharacters U+FFFE and U+FFFF as U+FFFD; like() keeps them apart.
        QTest::newRow("U+FFFE liest der Index als U+FFFD") << "*a\uFFFEb" << true << false;
        QTest::newRow("Prozent, Anführung") << "*0% \"x*" << true << true;
        QTest::newRow("Anfang ohne Stern") << "Haupt*" << true << false;
        QTest::newRow("zwei Läufe") << "*aup*aße" << true << false;
        QTest::newRow("Fragezeichen") << "*str?ße" << true << false;
        QTest::newRow("kurzer Lauf daneben") << "*ab*straße" << true << false;
        QTest::newRow("zu kurz") << "*ße*" << false << false;
        QTest::newRow("nur Sterne") << "**" << false << false;
        // A 1500-character run between stars.
        QTest::newRow("lang") << "*" + QString(1500, QLatin1Char('a')) + "*" << true << true;
    }
    void volltextWieLike() {
        QFETCH(QString, getippt);
        QFETCH(bool, index);
        QFETCH(bool, genau);
        TestDatenbank db;
        // The substring index exists only in the file.
        if (testAufServer())
            QSKIP("the file's index");
        // Street names across foldings and non-texts, including a 1600-character value.
        db.sql("INSERT INTO T_Gesamt (M_Strasse) VALUES ('Hauptstraße 1'), ('HAUPTSTRASSE'), "
               "('Hauptſtraße'), ('STRAẞE'), ('Straβe'), ('\u212Aöln'), ('KÖLN'), ('köln-Süd'), "
               "('ΣΟΦΙΑ'), ('σοφια'), ('Ιας'), ('μιας'), ('İstanbul'), ('istanbul'), "
               "('ISTANBUL'), ('ıst'), ('50% \"x\" y'), ('50 % x'), (NULL), (''), (12345), "
               "(x'53747261c39f65'), (x'ff00'), ('Bahnhofstr.'), ('xa\uFFFDbx'), ('xa\uFFFEbx'), "
               "('straße'), ('Aufstraße'), "
               "('" +
               QString(1600, QLatin1Char('A')) + "'), ('abstraße')");
        // A change and a delete after the inserts, so the index must also follow updates and
        // deletes.
        db.sql("UPDATE T_Gesamt SET M_Strasse = 'Gartenstraße' WHERE M_Strasse = 'straße'");
        db.sql("DELETE FROM T_Gesamt WHERE M_Strasse = 'Bahnhofstr.'");
        Verbindung v(db.pfad());
        const auto zeilen = [&](const QString& sql, const QVariantList& parameter) {
            QSqlQuery q(v.db());
            q.prepare(sql);
            for (int i = 0; i < parameter.size(); ++i)
                q.bindValue(i, parameter[i]);
            QList<qint64> ids;
            if (!q.exec())
                return QList<qint64>{-1};
            while (q.next())
                ids << q.value(0).toLongLong();
            return ids;
        };
        // The reference: like() alone over every row.
        const QList<qint64> ohne =
            zeilen("SELECT rowid FROM T_Gesamt WHERE like(?, M_Strasse, '\\') ORDER BY rowid",
                   {filter::likeMuster(getippt)});
        // The condition the program builds for the same typed text.
        const filter::Bedingung b =
            filter::bedingung({{"M_Strasse", filter::Klausel::Art::Beginnt, getippt}}, v,
                              "T_Gesamt", ersteZeileAuf(v));
        QCOMPARE(
            zeilen("SELECT rowid FROM T_Gesamt WHERE " + b.sql + " ORDER BY rowid", b.parameter),
            ohne);
        // The substring index's table name appears in the SQL exactly when the index takes part.
        QCOMPARE(b.sql.contains("vardel_volltext_T_Gesamt"), index);
        // nurQuelle is filled only when the index can answer alone. Then the main SQL has no LIKE.
        QCOMPARE(!b.nurQuelle.isEmpty(), genau);
        QCOMPARE(b.sql.contains("LIKE"), !genau);
        // In that case nurSql against nurQuelle must find exactly like()'s rows.
        if (genau)
            QCOMPARE(zeilen("SELECT rowid FROM " + b.nurQuelle + " WHERE " + b.nurSql +
                                " ORDER BY rowid",
                            b.nurParameter),
                     ohne);
    }

    // The letters of the first two planes fold in the index as like() folds them (but for the
    // two noncharacters SQLite reads as U+FFFD); the planes above fold in neither.
    void volltextFaltung() {
        int anders = 0;
        // Walks the first two planes from 1 to 0x1FFFF and jumps over the surrogate range 0xD800
        // to 0xDFFF.
        for (char32_t c = 1; c <= 0x1FFFF; ++c) {
            if (c == 0xD800)
                c = 0xE000;
            const char32_t i = volltext::indexFaltung(c);
            // Counts code points whose index folding folds differently from the code point itself.
            // Exactly two may differ.
            anders += QChar::toCaseFolded(i) != QChar::toCaseFolded(c) ? 1 : 0;
        }
        QCOMPARE(anders, 2);
        // Spot checks of letters with several foldings.
        for (char32_t c : {U'ſ', U'\u212A', U'ẞ', U'Ä', U'Σ'})
            QCOMPARE(QChar::toCaseFolded(volltext::indexFaltung(c)), QChar::toCaseFolded(c));
        // Above the first two planes SQLite's tokenizer keeps every character as it is.
        QString hoch;
        QList<char32_t> zeichen;
        // Every 97th code point from 0x20000 to 0x10FFFF: 10135 characters in one string.
        for (char32_t c = 0x20000; c <= 0x10FFFF; c += 97)
            zeichen << c;
        TestDatenbank db;
        if (testAufServer())
            QSKIP("the file's index");
        Verbindung v(db.pfad());
        QSqlQuery q(v.db());
        // A temporary trigram FTS5 table, into which the string goes as a single row.
        QVERIFY(q.exec("CREATE VIRTUAL TABLE temp.t USING fts5(x, tokenize='trigram')"));
        QVERIFY(q.prepare("INSERT INTO temp.t (x) VALUES (?)"));
        q.addBindValue(QString::fromUcs4(zeichen.constData(), zeichen.size()));
        QVERIFY(q.exec());
        // fts5vocab in 'row' mode lists every distinct term of that table.
        QVERIFY(q.exec("CREATE VIRTUAL TABLE temp.w USING fts5vocab(t, 'row')"));
        QVERIFY(q.exec("SELECT term FROM temp.w"));
        int n = 0;
        while (q.next()) {
            const QList<uint> t = q.value(0).toString().toUcs4();
            // Each term is three code points, all taken unchanged from the input.
            QCOMPARE(t.size(), 3);
            QVERIFY(zeichen.contains(t[0]) && zeichen.contains(t[1]) && zeichen.contains(t[2]));
            ++n;
        }
        // 10135 characters give 10133 trigrams. Getting all of them means no term was folded into
        // another.
        QCOMPARE(n, int(zeichen.size()) - 2);
    }

    // The plain sqlite3 shell writes the file with its substring and sort indexes: its inserts,
    // changes (a field, the rowid) and deletes keep the substring index exactly right.
    void volltextMitDerShell() {
        TestDatenbank db;
        if (testAufServer())
            QSKIP("the file");
        // A missing shell fails the test instead of skipping it.
        QVERIFY2(!sqlite3Shell().isEmpty(), "sqlite3 shell not installed");
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Strasse) VALUES ('Ärger', 'Hauptstraße'), "
               "('Otto', 'Ringweg')");
        // One script run by the sqlite3 shell: inserts, field changes, a rowid change, deletes in
        // both tables, then FTS5's integrity-check on both substring indexes, then a MATCH for
        // "straße" in M_Strasse.
        const Sqlite3Lauf l = imSqlite3(
            db.pfad(),
            "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) VALUES ('Öztürk', 'Köln', "
            "'Ringstraße'), ('Yılmaz', NULL, 'Am Hang');\n"
            "UPDATE T_Gesamt SET M_Strasse = 'Lindenstraße' WHERE M_Name = 'Otto';\n"
            "UPDATE T_Gesamt SET M_Strasse = 'Bergweg' WHERE M_Name = 'Ärger';\n"
            "UPDATE T_Gesamt SET rowid = 100 WHERE M_Name = 'Öztürk';\n"
            "DELETE FROM T_Gesamt WHERE M_Name = 'Yılmaz';\n"
            "INSERT INTO T_Auftraggeber (A_Name, A_Strasse) VALUES ('Weiß', 'Talstraße');\n"
            "DELETE FROM T_Auftraggeber WHERE A_Name = 'Weiß';\n"
            "INSERT INTO vardel_volltext_T_Gesamt (vardel_volltext_T_Gesamt, rank) VALUES "
            "('integrity-check', 1);\n"
            "INSERT INTO vardel_volltext_T_Auftraggeber (vardel_volltext_T_Auftraggeber, "
            "rank) VALUES ('integrity-check', 1);\n"
            "SELECT group_concat(rowid) FROM (SELECT rowid FROM vardel_volltext_T_Gesamt "
            "WHERE vardel_volltext_T_Gesamt MATCH 'M_Strasse : \"straße\"' ORDER BY rowid);\n");
        QVERIFY(l.gelaufen);
        QCOMPARE(l.fehler, QString());
        // The shell must exit cleanly, with nothing on its error output, so both integrity checks
        // passed.
        QCOMPARE(l.code, 0);
        // Row 2 (Otto) now has Lindenstraße, and Öztürk moved to rowid 100 with Ringstraße.
        // Ärger's street became Bergweg and Yılmaz was deleted, so only 2 and 100 match.
        QCOMPARE(l.ausgabe.trimmed(), QStringLiteral("2,100"));
    }

    // Each searched field of the orders keeps its distinct values with their counts, and the
    // values' own substring index: right after the program's stores, changes and deletes, and
    // after those of the plain sqlite3 shell (a value new, once more, once less, the last one
    // gone, NULL in and out, a number, the rowid changed, several rows at once).
    void werteZaehlerBleibenRichtig() {
        TestDatenbank db;
        if (testAufServer())
            QSKIP("the file's counts");
        // For each counted field, compares the real values and their counts (GROUP BY) with the
        // kept counts, in both directions with EXCEPT. Each field that differs is reported as
        // "name: number of differing rows".
        const auto abweichungen = [&] {
            QStringList a;
            for (const QString& f : volltext::werteFelder("T_Gesamt")) {
                const QString w = schema::q(volltext::werteTabelle("T_Gesamt", f));
                const QString gruppen =
                    QStringLiteral("SELECT %1, count(*) FROM T_Gesamt WHERE %1 IS "
                                   "NOT NULL GROUP BY 1")
                        .arg(schema::q(f));
                const QString werte = QStringLiteral("SELECT \"Wert\", \"Anzahl\" FROM %1").arg(w);
                const int n = db.wert(QStringLiteral("SELECT (SELECT count(*) FROM (%1 EXCEPT %2)) "
                                                     "+ (SELECT count(*) FROM (%2 EXCEPT %1))")
                                          .arg(gruppen, werte))
                                  .toInt();
                if (n != 0)
                    a << f + QStringLiteral(": ") + QString::number(n);
            }
            return a;
        };
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) VALUES ('Öztürk', 'Köln', "
               "'Ringstraße'), ('Otto', 'Köln', 'Ringstraße'), ('Weiß', NULL, 'Am Hang'), "
               "('Otto', 'Bonn', NULL)");
        QCOMPARE(abweichungen(), QStringList());
        // An older file without them, with orders stored meanwhile: they are built at start-up
        // from the orders there are.
        for (const QString& f : volltext::werteFelder("T_Gesamt")) {
            for (const QString& t : volltext::werteTrigger("T_Gesamt", f))
                db.sql("DROP TRIGGER " + schema::q(t));
            db.sql("DROP TABLE " + schema::q(volltext::werteIndex("T_Gesamt", f)));
            db.sql("DROP TABLE " + schema::q(volltext::werteTabelle("T_Gesamt", f)));
        }
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) VALUES ('Otto', 'Köln', 12), "
               "('Weiß', 'Ulm', x'4869')");
        // The build at start-up creates everything from the rows present, after which nothing is
        // missing.
        QCOMPARE(schema::legeIndexeAn(db.pfad()), schema::IndexStand::Angelegt);
        QCOMPARE(schema::fehlendeIndexe(db.pfad()), 0);
        QCOMPARE(abweichungen(), QStringList());
        // Köln now appears three times: Öztürk, Otto from the first insert, and Otto with street
        // 12.
        QCOMPARE(db.wert("SELECT \"Anzahl\" FROM vardel_werte_T_Gesamt_M_Wohnort WHERE \"Wert\" = "
                         "'Köln'")
                     .toInt(),
                 3);

        // The program: a new order, a changed street, a deleted order.
        Verbindung::setzeWartezeitMs(300);
        {
            Zeilenquelle z(QStringLiteral("T_Gesamt"));
            QVERIFY2(z.oeffne(db.pfad()), qPrintable(z.fehler().beschreibung));
            qint64 neu = 0;
            // A new row with key 0, which is appended to the result.
            QVERIFY2(z.schreibeZeile(
                         0, {{"M_Name", "Otto"}, {"M_Wohnort", "Ulm"}, {"M_Strasse", "Ringstraße"}},
                         &neu),
                     qPrintable(z.fehler().beschreibung));
            // Position 0 is Öztürk's row, whose street becomes Talweg.
            QVERIFY2(z.aendereZeile(z.schluessel(0), {{"M_Strasse", "Talweg"}}, {}, nullptr),
                     qPrintable(z.fehler().beschreibung));
            // Position 1's town is set to NULL, so Köln's count must drop.
            QVERIFY2(z.aendereZeile(z.schluessel(1), {{"M_Wohnort", QVariant()}}, {}, nullptr),
                     qPrintable(z.fehler().beschreibung));
            // Position 2 is Weiß with "Am Hang", which held that street's only occurrence, so the
            // value must leave the counts.
            QVERIFY2(z.loescheZeile(2), qPrintable(z.fehler().beschreibung));
        }
        QCOMPARE(abweichungen(), QStringList());
        QVERIFY(!db.wert("SELECT 1 FROM vardel_werte_T_Gesamt_M_Strasse WHERE \"Wert\" = 'Am "
                         "Hang'")
                     .isValid());

        // The plain sqlite3 shell.
        QVERIFY2(!sqlite3Shell().isEmpty(), "sqlite3 shell not installed");
        // The shell: three rows, then every row copied once more, then NULL, name and rowid
        // changes, a change that changes nothing, and a delete of all Ringstraße rows.
        QByteArray eingabe(
            "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) VALUES ('Yılmaz', 'Köln', "
            "'Lindenstraße'), ('Yılmaz', 'Köln', 12), ('Weiß', '', 'Lindenstraße');\n"
            "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) SELECT M_Name, M_Wohnort, "
            "M_Strasse FROM T_Gesamt;\n"
            "UPDATE T_Gesamt SET M_Strasse = NULL WHERE M_Strasse = 'Talweg';\n"
            "UPDATE T_Gesamt SET M_Wohnort = 'Bonn' WHERE M_Wohnort IS NULL;\n"
            "UPDATE T_Gesamt SET M_Name = 'Otto', M_Strasse = 'Lindenstraße' WHERE M_Name = "
            "'Öztürk';\n"
            "UPDATE T_Gesamt SET rowid = 1000 WHERE rowid = (SELECT max(rowid) FROM "
            "T_Gesamt);\n"
            "UPDATE T_Gesamt SET M_Name = M_Name;\n"
            "DELETE FROM T_Gesamt WHERE M_Strasse = 'Ringstraße';\n");
        // Each value index gets FTS5's integrity-check at the end of the script.
        for (const QString& f : volltext::werteFelder("T_Gesamt")) {
            const QString wi = volltext::werteIndex("T_Gesamt", f);
            eingabe += QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1);\n")
                           .arg(wi)
                           .toUtf8();
        }
        const Sqlite3Lauf l = imSqlite3(db.pfad(), eingabe);
        QVERIFY(l.gelaufen);
        QCOMPARE(l.fehler, QString());
        QCOMPARE(l.code, 0);
        QCOMPARE(abweichungen(), QStringList());
        // Every Ringstraße row was deleted, so the value is gone from the counts.
        QVERIFY(!db.wert("SELECT 1 FROM vardel_werte_T_Gesamt_M_Strasse WHERE \"Wert\" = "
                         "'Ringstraße'")
                     .isValid());
        // Two Lindenstraße rows from the script, doubled by the copy to 4. The two Öztürk rows,
        // whose Talweg had just been set to NULL, then became Lindenstraße: 6.
        QCOMPARE(db.wert("SELECT \"Anzahl\" FROM vardel_werte_T_Gesamt_M_Strasse WHERE \"Wert\" = "
                         "'Lindenstraße'")
                     .toInt(),
                 6);
    }

    // A search for a piece of text in one box of the orders is read page by page (its count from
    // the counted values); its rows are exactly those of like(), in stored order either way,
    // whether read from the start, from the end, jumping about or looked up by key. Texts the
    // index cannot answer alone (a fixed start, "?", two runs, a character the index reads
    // otherwise) and texts too short for it keep all their keys.
    void teilsucheSeitenweise_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<bool>("seitenweise");
        // Rows give the field, the typed text, and whether the search is read page by page. Only
        // the two-character run is not.
        QTest::newRow("*straße*") << "M_Strasse"
                                  << "*straße*" << true;
        QTest::newRow("*STRASSE*") << "M_Strasse"
                                   << "*STRASSE*" << true;
        QTest::newRow("Anfang ohne Stern") << "M_Strasse"
                                           << "Haupt*" << true;
        QTest::newRow("Fragezeichen") << "M_Strasse"
                                      << "*str?ße" << true;
        QTest::newRow("zwei Läufe") << "M_Strasse"
                                    << "*aup*aße" << true;
        QTest::newRow("U+FFFE") << "M_Strasse"
                                << "*a\uFFFEb" << true;
        QTest::newRow("nichts") << "M_Strasse"
                                << "*gibtsnicht*" << true;
        QTest::newRow("Name") << "M_Name"
                              << "*mann*" << true;
        QTest::newRow("Ort, Kelvin") << "M_Wohnort"
                                     << "*\u212Aöln" << true;
        QTest::newRow("zu kurz") << "M_Strasse"
                                 << "*ße*" << false;
    }
    void teilsucheSeitenweise() {
        QFETCH(QString, feld);
        QFETCH(QString, getippt);
        QFETCH(bool, seitenweise);
        TestDatenbank db;
        if (testAufServer())
            QSKIP("the file's counts");
        // 530 orders over several pages of keys, with gaps between the rowids.
        const QStringList strassen{"Hauptstraße 1", "HAUPTSTRASSE 2", "Ringweg",    "Hauptſtraße",
                                   "STRAẞE",        "xa\uFFFEbx",     "xa\uFFFDbx", "Lindenstraße",
                                   "Bahnhofstr.",   "Aufstraße"};
        const QStringList namen{"Hoffmann", "Müller", "MANNHEIMER", "Weiß", "Öztürk", "Neumann"};
        const QStringList orte{"Köln", "\u212Aöln", "Bonn", "KÖLN-Süd", "Ulm"};
        QStringList werte;
        // Row i gets name i mod 6, town (i / 3) mod 5, and street (i × 7) mod 10, except that
        // every 17th row gets a NULL street.
        for (int i = 0; i < 530; ++i)
            werte << QStringLiteral("('%1', '%2', %3)")
                         .arg(namen[i % namen.size()], orte[(i / 3) % orte.size()],
                              i % 17 == 0
                                  ? QStringLiteral("NULL")
                                  : QLatin1Char('\'') + strassen[(i * 7) % strassen.size()] +
                                        QLatin1Char('\''));
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) VALUES " +
               werte.join(QStringLiteral(", ")));
        // Deleting every 13th rowid leaves gaps, so positions and keys differ.
        db.sql("DELETE FROM T_Gesamt WHERE rowid % 13 = 0");
        Verbindung v(db.pfad());
        QList<qint64> erwartet;
        {
            QSqlQuery q(v.db());
            // The expected keys: like() on the chosen field, in stored order.
            QVERIFY(q.prepare(QStringLiteral("SELECT rowid FROM T_Gesamt WHERE like(?, %1, '\\') "
                                             "ORDER BY rowid")
                                  .arg(schema::q(feld))));
            q.addBindValue(filter::likeMuster(getippt));
            QVERIFY(q.exec());
            while (q.next())
                erwartet << q.value(0).toLongLong();
        }
        // Every row except "nichts" must find something, so the comparisons below are not empty.
        QVERIFY(getippt == "*gibtsnicht*" || erwartet.size() > 0);
        const qint64 n = erwartet.size();
        Verbindung::setzeWartezeitMs(300);
        Zeilenquelle z(QStringLiteral("T_Gesamt"));
        int abweichungen = 0; // none: the counts are right, whatever the order of reading
        z.beiAbweichung([&] { ++abweichungen; });
        QVERIFY2(z.oeffne(db.pfad()), qPrintable(z.fehler().beschreibung));
        const QList<filter::Klausel> klausel{{feld, filter::Klausel::Art::Beginnt, getippt}};
        // The keys at the given positions, in that order.
        const auto alle = [&](const QList<qint64>& reihe) {
            QList<qint64> k;
            for (qint64 r : reihe)
                k << z.schluessel(r);
            return k;
        };
        QList<qint64> vorwaerts, rueckwaerts, springend;
        for (qint64 r = 0; r < n; ++r)
            vorwaerts << r;
        for (qint64 r = n - 1; r >= 0; --r)
            rueckwaerts << r;
        // Odd steps read from the end backwards. Even steps move out from the middle, forward when
        // (r / 2) mod 3 is not 0 and backward otherwise. For n = 10, this gives 5, 9, 6, 8, 7, 7,
        // 2, 6, 9, 5.
        for (qint64 r = 0; r < n; ++r)
            springend << (r % 2 ? n - 1 - r / 2 : n / 2 + (r / 2) * ((r / 2) % 3 ? 1 : -1));
        // Pulls each position into 0 to n − 1 (0 when n is 0).
        for (qint64& r : springend)
            r = std::clamp<qint64>(r, 0, std::max<qint64>(0, n - 1));
        for (const QList<qint64>& reihe : {vorwaerts, rueckwaerts, springend}) {
            // Each reading order starts from the whole table and filters again, so no page read
            // earlier helps.
            QVERIFY2(z.ganzeTabelle() && z.filtere(klausel), qPrintable(z.fehler().beschreibung));
            QCOMPARE(z.seitenweise(), seitenweise);
            QCOMPARE(z.anzahl(), n);
            QList<qint64> soll;
            for (qint64 r : reihe)
                soll << erwartet.value(r);
            QCOMPARE(alle(reihe), soll);
            // Position n is past the end and gives key 0.
            QCOMPARE(z.schluessel(n), 0);
        }
        // A row looked up by its key far from where it is looked for first.
        QVERIFY(z.ganzeTabelle() && z.filtere(klausel));
        if (n > 0)
            QCOMPARE(z.zeileVon(erwartet[n * 3 / 4], 0), n * 3 / 4);
        QCOMPARE(z.zeileVon(1000000, 0), -1);
        // Stored order backwards, and back again.
        QVERIFY(z.sortiere(-1, true));
        QCOMPARE(z.seitenweise(), seitenweise);
        QList<qint64> rueck = erwartet;
        std::reverse(rueck.begin(), rueck.end());
        // Reading positions from the end must give the expected keys in ascending order again.
        QCOMPARE(alle(rueckwaerts), QList<qint64>(rueck.crbegin(), rueck.crend()));
        QCOMPARE(alle(vorwaerts), rueck);
        // A header sort keeps all its keys.
        QVERIFY(z.sortiere(z.felder().indexOf("M_Name"), false));
        QVERIFY(!z.seitenweise());
        QCOMPARE(z.anzahl(), n);
        QCOMPARE(abweichungen, 0);
    }

    // Another workstation (the plain sqlite3 shell) stores, changes and deletes while a search
    // read page by page is open: its pages read meanwhile never name a row outside the table,
    // and after auffrischen the count and the rows are those of like() again.
    void teilsucheAuffrischen() {
        TestDatenbank db;
        if (testAufServer())
            QSKIP("the file's counts");
        QStringList werte;
        // 260 rows. Those with i mod 3 ≠ 0 are Lindenstraße, which makes 173, with Ringweg in
        // between.
        for (int i = 0; i < 260; ++i)
            werte << (i % 3 ? QStringLiteral("('Lindenstraße %1')").arg(i)
                            : QStringLiteral("('Ringweg %1')").arg(i));
        db.sql("INSERT INTO T_Gesamt (M_Strasse) VALUES " + werte.join(QStringLiteral(", ")));
        Verbindung::setzeWartezeitMs(300);
        Zeilenquelle z(QStringLiteral("T_Gesamt"));
        QVERIFY2(z.oeffne(db.pfad()), qPrintable(z.fehler().beschreibung));
        QVERIFY(z.filtere({{"M_Strasse", filter::Klausel::Art::Beginnt, "*straße*"}}));
        QVERIFY(z.seitenweise());
        QCOMPARE(z.anzahl(), 173);
        // The key at position 150, used again after the refresh.
        const qint64 gemerkt = z.schluessel(150);

        QVERIFY2(!sqlite3Shell().isEmpty(), "sqlite3 shell not installed");
        // The shell deletes rows below 40, turns 100 to 110 into Talweg, turns Ringweg above 200
        // into Bergstraße, and adds two rows, while the source keeps its pages.
        const Sqlite3Lauf l = imSqlite3(
            db.pfad(),
            "DELETE FROM T_Gesamt WHERE rowid < 40;\n"
            "UPDATE T_Gesamt SET M_Strasse = 'Talweg' WHERE rowid BETWEEN 100 AND 110;\n"
            "UPDATE T_Gesamt SET M_Strasse = 'Bergstraße' WHERE M_Strasse LIKE 'Ringweg%' "
            "AND rowid > 200;\n"
            "INSERT INTO T_Gesamt (M_Strasse) VALUES ('Neue Straße'), ('Ringweg');\n");
        QVERIFY(l.gelaufen);
        QCOMPARE(l.code, 0);

        // The rows like() finds after the shell's changes.
        QList<qint64> erwartet;
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            QVERIFY(q.exec("SELECT rowid FROM T_Gesamt WHERE like('%straße%', M_Strasse) ORDER "
                           "BY rowid"));
            while (q.next())
                erwartet << q.value(0).toLongLong();
        }
        // Read before the refresh: gaps at worst, never a row that is not there.
        for (qint64 r = z.anzahl() - 1; r >= 0; r -= 7) {
            const qint64 k = z.schluessel(r);
            QVERIFY(k == 0 || erwartet.contains(k) || k <= 110);
        }
        // The refresh reads the current state, so the count and every key match like() again.
        QVERIFY2(z.auffrischen(), qPrintable(z.fehler().beschreibung));
        QVERIFY(z.seitenweise());
        QCOMPARE(z.anzahl(), qint64(erwartet.size()));
        QList<qint64> gelesen;
        // Read backwards and prepended, so the list ends in ascending order.
        for (qint64 r = z.anzahl() - 1; r >= 0; --r)
            gelesen.prepend(z.schluessel(r));
        QCOMPARE(gelesen, erwartet);
        // The remembered key is looked up from its old position, 150, and found where it is now.
        QCOMPARE(z.zeileVon(gemerkt, 150), qint64(erwartet.indexOf(gemerkt)));
        // A row stored here joins the end of the result; one deleted here leaves it.
        qint64 neu = 0;
        // A row stored through the source goes to the end of the result.
        QVERIFY(z.schreibeZeile(0, {{"M_Strasse", "Hafenstraße"}}, &neu));
        QCOMPARE(z.schluessel(z.anzahl() - 1), neu);
        // Deleting position 5 removes it from the source. Removing the same entry from erwartet
        // keeps the two aligned, and the new row adds one to the count.
        QVERIFY(z.loescheZeile(5));
        erwartet.removeAt(5);
        QCOMPARE(z.anzahl(), qint64(erwartet.size()) + 1);
        for (qint64 r = 0; r < qint64(erwartet.size()); ++r)
            QCOMPARE(z.schluessel(r), erwartet[r]);
    }

    // Counts a client wrote past (too many, too few): a small result notices at once and keeps
    // all its keys; a larger one notices on the page that disagrees, says so once, and after
    // auffrischen holds exactly like()'s rows with all their keys.
    void teilsucheAbweichung_data() {
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<int>("abweichung");
        // Row count and the error added to Lindenstraße's kept count. A deviation of 150 puts the
        // count off by at least a whole page.
        QTest::newRow("klein, zu viele") << 40 << 3;
        QTest::newRow("klein, zu wenige") << 40 << -3;
        QTest::newRow("groß, zu viele") << 260 << 3;
        QTest::newRow("groß, zu wenige") << 260 << -3;
        QTest::newRow("groß, eine Seite zu viel") << 260 << 150;
    }
    void teilsucheAbweichung() {
        QFETCH(int, zeilen);
        QFETCH(int, abweichung);
        TestDatenbank db;
        if (testAufServer())
            QSKIP("the file's counts");
        QStringList werte;
        for (int i = 0; i < zeilen; ++i)
            werte << QStringLiteral("('Lindenstraße'), ('Ringweg')");
        db.sql("INSERT INTO T_Gesamt (M_Strasse) VALUES " + werte.join(QStringLiteral(", ")));
        // Makes the kept count disagree with the rows by the given amount.
        db.sql(QStringLiteral("UPDATE vardel_werte_T_Gesamt_M_Strasse SET \"Anzahl\" = \"Anzahl\" "
                              "+ %1 WHERE \"Wert\" = 'Lindenstraße'")
                   .arg(abweichung));
        QList<qint64> erwartet;
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // The true Lindenstraße rows in stored order.
            QVERIFY(q.exec("SELECT rowid FROM T_Gesamt WHERE M_Strasse = 'Lindenstraße' ORDER BY "
                           "rowid"));
            while (q.next())
                erwartet << q.value(0).toLongLong();
        }
        Verbindung::setzeWartezeitMs(300);
        Zeilenquelle z(QStringLiteral("T_Gesamt"));
        int gemeldet = 0;
        z.beiAbweichung([&] { ++gemeldet; });
        QVERIFY2(z.oeffne(db.pfad()), qPrintable(z.fehler().beschreibung));
        QVERIFY(z.filtere({{"M_Strasse", filter::Klausel::Art::Beginnt, "*straße*"}}));
        const auto alle = [&] {
            QList<qint64> k;
            for (qint64 r = 0; r < z.anzahl(); ++r)
                k << z.schluessel(r);
            return k;
        };
        // The small case must not read page by page, must have all keys right, and must report
        // nothing.
        if (zeilen < 100) {
            QVERIFY(!z.seitenweise());
            QCOMPARE(alle(), erwartet);
            QCOMPARE(gemeldet, 0);
            return;
        }
        QVERIFY(z.seitenweise());
        // The paged count comes from the kept count, so it is wrong by the amount added.
        QCOMPARE(z.anzahl(), qint64(zeilen + abweichung));
        // From the end and from the start: each read tells it once at most.
        z.schluessel(z.anzahl() - 1);
        alle();
        QCOMPARE(gemeldet, 1);
        // After the refresh, the result holds all keys and is no longer paged. No further report
        // follows.
        QVERIFY(z.auffrischen());
        QVERIFY(!z.seitenweise());
        QCOMPARE(alle(), erwartet);
        QCOMPARE(gemeldet, 1);
        // A new filter tries the counts again.
        QVERIFY(z.ganzeTabelle() &&
                z.filtere({{"M_Strasse", filter::Klausel::Art::Beginnt, "*ringweg*"}}));
        QVERIFY(z.seitenweise());
        QCOMPARE(z.anzahl(), qint64(zeilen));
    }

    // A new file has the indexes and the kept counts; an older file gets them at start-up only
    // when its write lock is free at once, never when it is read-only, and the counts the
    // triggers keep stay right whoever stores or deletes.
    void indexeUndZaehler() {
        QTemporaryDir dir;
        const QString pfad = dir.filePath("alt.dat");
        // A new file has nothing missing, so the build reports that everything is complete.
        QVERIFY(schema::erzeugeDatenbank(pfad, true, nullptr));
        QCOMPARE(schema::fehlendeIndexe(pfad), 0);
        QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::Vollstaendig);
        // An older file: the same layout without them.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &db), SQLITE_OK);
        // Drops every index object, each with its own kind (art) in the DROP statement, through a
        // raw handle so that the program is not involved.
        for (const schema::Index& i : schema::indexe())
            for (const QString& n : i.namen)
                QCOMPARE(
                    sqlite3_exec(
                        db,
                        QStringLiteral("DROP %1 %2").arg(i.art, schema::q(n)).toUtf8().constData(),
                        nullptr, nullptr, nullptr),
                    SQLITE_OK);
        sqlite3_exec(db, "DROP TABLE vardel_anzahl", nullptr, nullptr, nullptr);
        // The number of missing items must equal the number of index definitions.
        const int alle = int(schema::indexe().size());
        QCOMPARE(schema::fehlendeIndexe(pfad), alle);
        // Another program holds the write lock: nothing is built, nothing waits.
        QCOMPARE(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer uhr;
        uhr.start();
        // Belegt comes back within 5 seconds, instead of waiting for the lock.
        QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::Belegt);
        QVERIFY(uhr.elapsed() < 5000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Nothing was built while the lock was held.
        QCOMPARE(schema::fehlendeIndexe(pfad), alle);
        // Read-only: nothing changes, nothing is left beside the file.
        QFile::setPermissions(pfad, QFile::ReadOwner);
        // The check runs only if the permission change took effect, which it does not for a user
        // who may write anyway.
        if (!QFileInfo(pfad).isWritable()) {
            QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::NichtMoeglich);
            // Only the database file is in the folder: no journal was left behind.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"alt.dat"});
        }
        // Writable again, and nothing holds the lock, so the build creates everything.
        QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(schema::legeIndexeAn(pfad), schema::IndexStand::Angelegt);
        QCOMPARE(schema::fehlendeIndexe(pfad), 0);
        // The counts follow every insert and delete, also those of a plain SQLite client.
        QCOMPARE(
            sqlite3_exec(db,
                         "INSERT INTO T_Gesamt (M_Name) VALUES ('a'), ('b'), ('c'); DELETE FROM "
                         "T_Gesamt WHERE M_Name = 'b'; DELETE FROM T_Auftraggeber WHERE A_ID = "
                         "1; INSERT INTO vardel_verlauf (Auftragsnummer, Zeit, Feld) VALUES "
                         "(1, 'x', 'M_Name'), (1, 'y', 'M_Name'), (2, 'x', 'M_Name'); DELETE "
                         "FROM vardel_verlauf WHERE Zeit = 'x'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        Verbindung v(pfad);
        // For each table, the program's count query, with its parameters bound by position, must
        // equal COUNT(*).
        for (const QString t : {"T_Gesamt", "T_Auftraggeber", "vardel_verlauf"}) {
            QSqlQuery q(v.db());
            QVERIFY(q.prepare(v.anzahlSql()));
            const QVariantList p = schema::anzahlParameter(t);
            for (int i = 0; i < p.size(); ++i)
                q.bindValue(i, p[i]);
            QVERIFY(q.exec() && q.next());
            const qint64 gehalten = q.value(0).toLongLong();
            // Finishes the count result before the same query object runs COUNT(*).
            q.finish();
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::q(t))) &&
                    q.next());
            QCOMPARE(gehalten, q.value(0).toLongLong());
        }
    }

    // ---- the companion "import" ----------------------------------------------------------------

    void importNeu_data() {
        QTest::addColumn<bool>("demo");
        QTest::newRow("leer") << false;
        QTest::newRow("/demo") << true;
    }
    void importNeu() {
        QFETCH(bool, demo);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("neu.dat"));
        QProcess p;
        // "/neu" with a path creates a database. "/demo" also fills it with sample rows.
        QStringList args{QStringLiteral("/neu"), pfad};
        if (demo)
            args << QStringLiteral("/demo");
        p.start(importProgramm(), args);
        // Waits at most 30 seconds for the program to end.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The program names the new file on standard output.
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(pfad));
        QCOMPARE(bestand(dir.path()).size(), 1); // the database and nothing else
        // The created file reports version 2.0.
        QCOMPARE(schema::gefundeneVersion(pfad), std::optional<QString>(QStringLiteral("2.0")));
        Verbindung v(pfad);
        QSqlQuery q(v.db());
        QVERIFY(q.exec(QStringLiteral(
            "SELECT (SELECT count(*) FROM T_Wannen), (SELECT count(*) FROM T_Uhrzeit), "
            "(SELECT count(*) FROM T_Auftraggeber), (SELECT count(*) FROM T_Gesamt), "
            "(SELECT count(*) FROM T_Version), "
            // truth values only -1/0, dates as ISO text, every order's client present
            "(SELECT count(*) FROM T_Gesamt WHERE Telefonisch NOT IN (-1, 0) OR "
            " Leerwohnung NOT IN (-1, 0) OR M_Privat NOT IN (-1, 0) OR "
            " AustauschAm IS NOT NULL AND date(AustauschAm) IS NOT AustauschAm OR "
            " A_ID NOT IN (SELECT A_ID FROM T_Auftraggeber)), "
            "(SELECT count(*) FROM T_Auftraggeber WHERE A_Privat NOT IN (-1, 0)), "
            "(SELECT count(*) FROM T_Gesamt g JOIN T_Auftraggeber a USING (A_ID) "
            " WHERE g.M_Privat <> a.A_Privat)")));
        QVERIFY(q.next());
        // The first four counts are non-zero only with demo data. T_Version has one row in both
        // cases.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(q.value(i).toInt() > 0, demo);
        QCOMPARE(q.value(4).toInt(), 1);
        // Columns 5 to 7 count rule violations: truth values other than -1 or 0, dates that are
        // not ISO, orders without a client, and orders whose private flag differs from their
        // client's. All must be zero.
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toInt(), 0);
    }

    void importNeuVorhanden_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("grund");
        // Each row gives a kind of existing entry and the reason expected in the message. A 1.5
        // file is named by its quoted version text.
        QTest::newRow("Datenbank 2.0") << "db"
                                       << "Version 2.0";
        QTest::newRow("Datenbank 1.5") << "version15"
                                       << "\"1.5\"";
        QTest::newRow("Datenbank im WAL-Modus") << "wal"
                                                << "Version 2.0";
        QTest::newRow("Textdatei") << "text"
                                   << "keine Datenbank";
        QTest::newRow("0 Bytes") << "leer"
                                 << "keine Datenbank";
        QTest::newRow("Zufallsbytes") << "zufall"
                                      << "keine Datenbank";
        QTest::newRow("Verzeichnis") << "verzeichnis"
                                     << "Verzeichnis";
        QTest::newRow("verwaister Verweis") << "link"
                                            << "keine Datenbank";
    }
    void importNeuVorhanden() {
        QFETCH(QString, art);
        QFETCH(QString, grund);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("vardel.dat"));
        lege(art, pfad);
        const QStringList vorher = bestand(dir.path());
        QProcess p;
        // "/neu" on a path that already exists must refuse, even with demo data requested.
        p.start(importProgramm(), {QStringLiteral("/neu"), pfad, QStringLiteral("/demo")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        const QString fehler = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(fehler.contains(QStringLiteral("bereits vorhanden und wird nicht verändert")),
                 qPrintable(fehler));
        QVERIFY2(fehler.contains(grund), qPrintable(fehler));
        // The refusal left the folder exactly as it was.
        QCOMPARE(bestand(dir.path()), vorher);
    }

    void importFalscherAufruf_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("ohne") << QStringList{};
        QTest::newRow("/neu ohne Pfad") << QStringList{"/neu"};
        QTest::newRow("unbekannt") << QStringList{"/x", "y"};
        // "@" is replaced by the temporary folder, so the parent folder of the path is missing.
        QTest::newRow("Ordner fehlt") << QStringList{"/neu", "@/fehlt/vardel.dat"};
    }
    void importFalscherAufruf() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        args.replaceInStrings(QStringLiteral("@"), dir.path());
        QProcess p;
        // The working directory is the empty temporary folder, so relative output would land there
        // and be caught by the check below.
        p.setWorkingDirectory(dir.path());
        p.start(importProgramm(), args);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(!p.readAllStandardError().isEmpty());
        // No wrong call leaves anything behind in the folder.
        QVERIFY(bestand(dir.path()).isEmpty());
    }

    // "/i": where the program looks, told through the dialogs.
    void importInteraktiv_data() {
        // Each row gives the settings entry (empty for the default), what exists at the target,
        // the expected target, the return code, and a text the one dialog must contain.
        QTest::addColumn<QString>("eintrag"); // settings entry, "@" = temp folder
        QTest::addColumn<QString>("art");     // what is there beforehand
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("Vorgabe, db-Ordner fehlt") << ""
                                                  << "fehlt"
                                                  << "@/db/vardel.dat" << 0 << "wurde angelegt";
        QTest::newRow("Eintrag") << "@/anders/daten.dat"
                                 << "fehlt"
                                 << "@/anders/daten.dat" << 0 << "wurde angelegt";
        QTest::newRow("Eintrag, Ordner fehlt")
            << "@/gibtsnicht/daten.dat"
            << "keinOrdner"
            << "@/gibtsnicht/daten.dat" << 1 << "nicht vorhanden";
        QTest::newRow("vorhanden 2.0") << ""
                                       << "db"
                                       << "@/db/vardel.dat" << 1 << "Version 2.0";
        QTest::newRow("vorhanden 1.5") << ""
                                       << "version15"
                                       << "@/db/vardel.dat" << 1 << "Version \"1.5\"";
        QTest::newRow("vorhanden, keine Datenbank")
            << "@/anders/daten.dat"
            << "zufall"
            << "@/anders/daten.dat" << 1 << "keine Datenbank";
    }
    void importInteraktiv() {
        QFETCH(QString, eintrag);
        QFETCH(QString, art);
        QFETCH(QString, ziel);
        QFETCH(int, code);
        QFETCH(QString, text);
        QTemporaryDir app;
        // The "@" placeholders become the application folder in both the entry and the expected
        // target.
        eintrag.replace(QLatin1Char('@'), app.path());
        ziel.replace(QLatin1Char('@'), app.path());
        einstellung::setzeDatenbankPfad(eintrag);
        // For "keinOrdner", and for the default entry with nothing there, the target's folder must
        // not be created beforehand.
        const bool keinOrdner = art == QLatin1String("keinOrdner") ||
                                (art == QLatin1String("fehlt") && eintrag.isEmpty());
        if (!keinOrdner)
            QVERIFY(QDir().mkpath(QFileInfo(ziel).absolutePath()));
        // "keinOrdner" is not a kind lege knows, so it is handled here and nothing is created.
        if (art != QLatin1String("keinOrdner"))
            lege(art, ziel);
        const QStringList vorher = bestand(app.path());

        // SkriptDialoge records every dialog shown, with its text and symbol, while it exists.
        SkriptDialoge d;
        QCOMPARE(anlage::zielPfad(app.path()), ziel);
        QCOMPARE(anlage::interaktiv(app.path()), code);
        // Resets the settings entry right after the call, before the checks, any of which may end
        // the test early.
        einstellung::setzeDatenbankPfad(QString());
        QCOMPARE(d.aufrufe.size(), 1);
        // Exactly one dialog, whose text holds the expected phrase and the target's file name.
        QVERIFY2(d.aufrufe.first().text.contains(text), qPrintable(d.aufrufe.first().text));
        QVERIFY2(d.aufrufe.first().text.contains(QFileInfo(ziel).fileName()),
                 qPrintable(d.aufrufe.first().text));
        if (code == 0) {
            QCOMPARE(d.aufrufe.first().symbol, Dialoge::Symbol::Information);
            QCOMPARE(schema::gefundeneVersion(ziel), std::optional<QString>(QStringLiteral("2.0")));
            // A newly created target has no orders.
            QCOMPARE(db(ziel, QStringLiteral("SELECT count(*) FROM T_Gesamt")), 0);
        } else {
            // A refusal left the application folder unchanged.
            QCOMPARE(bestand(app.path()), vorher);
        }
    }

    void importInstalliert() {
        // Installed, the program folder is the system's: "import /i" creates the database in the
        // user's data folder, making the folder, and leaves the program folder alone. A second
        // call finds it and changes nothing.
        QTemporaryDir wurzel;
        // An application folder made like a system one, separate from the data folder set below.
        const QString app = wurzel.filePath(QStringLiteral("usr/lib/vardel"));
        QVERIFY(QDir().mkpath(app));
        const QString daten = wurzel.filePath(QStringLiteral("daten"));
        // XDG_DATA_HOME is saved and pointed into the temporary root, so the user's data folder
        // lies inside the test. It is restored before any check.
        const QByteArray xdgVorher = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", daten.toUtf8());
        einstellung::setzeDatenbankPfad(QString());
        // The expected target under the data folder. Its folder does not exist yet.
        const QString ziel = daten + QStringLiteral("/vardel/vardel.dat");

        SkriptDialoge d;
        const int erster = anlage::interaktiv(app);
        // The snapshot after the first call, to prove the second call changed nothing.
        const QStringList nachErstem = bestand(daten);
        const int zweiter = anlage::interaktiv(app);
        if (xdgVorher.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdgVorher);

        QCOMPARE(erster, 0);
        QCOMPARE(schema::gefundeneVersion(ziel), std::optional<QString>(QStringLiteral("2.0")));
        // The application folder is still empty.
        QCOMPARE(bestand(app), QStringList());
        QCOMPARE(zweiter, 1);
        QCOMPARE(bestand(daten), nachErstem);
        // Two dialogs: the first names the created file, and the second reports that version 2.0
        // is already there.
        QCOMPARE(d.aufrufe.size(), 2);
        QVERIFY2(d.aufrufe.at(0).text.contains(ziel), qPrintable(d.aufrufe.at(0).text));
        QVERIFY2(d.aufrufe.at(1).text.contains(QStringLiteral("Version 2.0")),
                 qPrintable(d.aufrufe.at(1).text));
    }

private:
    // The import program's path comes from VARDEL_BIN_DIR. qFatal aborts the whole test run if it
    // is missing.
    static QString importProgramm() {
        const QString bin = qEnvironmentVariable("VARDEL_BIN_DIR");
        if (bin.isEmpty())
            qFatal("VARDEL_BIN_DIR is not set");
        return bin + QStringLiteral("/import");
    }
    // Runs a query and returns the first column of its first row as an int, or -1 if it fails or
    // has no row.
    static int db(const QString& pfad, const QString& abfrage) {
        Verbindung v(pfad);
        QSqlQuery q(v.db());
        return q.exec(abfrage) && q.next() ? q.value(0).toInt() : -1;
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestData)
#include "tst_data.moc"
