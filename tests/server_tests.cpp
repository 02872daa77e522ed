// The program on a PostgreSQL server: the place as a value, what only a server can do wrong (a
// restart, a lock held by another session, a password in the settings), and the companion's copy.
// Runs against the throw-away test cluster only.
#include "datenbankmenu.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "filter.h"
#include "frmstart.h"
#include "kundenregister.h"
#include "ort.h"
#include "pruefung.h"
#include "schema.h"
#include "start.h"
#include "tabellenmodell.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUuid>

namespace {

qint64 zahl(TestDatenbank& db, const QString& tabelle) {
    return db.wert(QStringLiteral("SELECT count(*) FROM %1").arg(schema::q(tabelle))).toLongLong();
}

kundenregister::Kunde meier() {
    return {{QStringLiteral("Meier"), QStringLiteral("Köln"), QStringLiteral("Domgasse"),
             QStringLiteral("3a"), QStringLiteral("0221 98765")},
            false};
}

// Another session that holds a table locked for ms milliseconds, from its own thread.
class Sperre {
public:
    Sperre(const QString& ort, const QString& tabelle, int ms) {
        m_faden = QThread::create([this, ort, tabelle, ms] {
            {
                Verbindung v(ort);
                QSqlQuery q(v.db());
                m_ok =
                    q.exec(QStringLiteral("BEGIN")) &&
                    q.exec(
                        QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(schema::q(tabelle)));
                m_bereit.release();
                QThread::msleep(ulong(ms));
                q.exec(QStringLiteral("COMMIT"));
            }
        });
        m_faden->start();
        m_bereit.acquire();
    }
    ~Sperre() {
        m_faden->wait();
        delete m_faden;
    }
    bool ok() const { return m_ok; }

private:
    QThread* m_faden = nullptr;
    QSemaphore m_bereit;
    bool m_ok = false;
};

} // namespace

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isoliereEinstellungen(); }
    void cleanup() { Verbindung::setzeWartezeitMs(10000); }

    // The place: a path stays a path; a URI is read once; a password is refused with a message
    // that says where it belongs and never repeats it.
    void ortLesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("gueltig");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("datenbank");
        QTest::newRow("Datei") << "/srv/daten/vardel.dat" << false << true << "" << -1 << ""
                               << "";
        QTest::newRow("Datei mit Doppelpunkt")
            << "/srv/a:b/postgresql.dat" << false << true << "" << -1 << ""
            << "";
        QTest::newRow("Server") << "postgresql://buero@db.firma.de:5433/vardel?sslmode=require"
                                << true << true << "db.firma.de" << 5433 << "buero"
                                << "vardel";
        QTest::newRow("ohne Benutzer und Port")
            << "postgres://db.firma.de/vardel" << true << true << "db.firma.de" << -1 << ""
            << "vardel";
        QTest::newRow("Kennwort") << "postgresql://buero:geheim@db/vardel" << true << false << ""
                                  << -1 << ""
                                  << "";
        QTest::newRow("Kennwort als Parameter")
            << "postgresql://buero@db/vardel?password=geheim" << true << false << "" << -1 << ""
            << "";
        QTest::newRow("Parameter mit Leerzeichen")
            << "postgresql://buero@db/vardel?sslmode=require%20host%3Dboese" << true << false << ""
            << -1 << ""
            << "";
        QTest::newRow("ohne Datenbank")
            << "postgresql://buero@db/" << true << false << "" << -1 << ""
            << "";
    }
    void ortLesen() {
        QFETCH(QString, text);
        QFETCH(bool, server);
        QFETCH(bool, gueltig);
        const Datenbankort o = Datenbankort::aus(text);
        QCOMPARE(o.istServer(), server);
        QCOMPARE(o.gueltig(), gueltig);
        QVERIFY(!o.fehler().contains(QLatin1String("geheim")));
        if (text.contains(QLatin1String("geheim")))
            QVERIFY2(o.fehler().contains(QLatin1String(".pgpass")), qPrintable(o.fehler()));
        if (!gueltig || !server)
            return;
        QTEST(o.host(), "host");
        QTEST(o.port(), "port");
        QTEST(o.benutzer(), "benutzer");
        QTEST(o.datenbank(), "datenbank");
    }

    // The location prompt never stores a password: the old place stays, the clerk reads why.
    void kennwortNieInDenEinstellungen() {
        einstellung::setzeDatenbankPfad(QStringLiteral("/alt/vardel.dat"));
        SkriptDialoge d;
        d.eingabeAntworten << QStringLiteral("postgresql://buero:geheim@db/vardel");
        QVERIFY(!DatenbankMenue::DatenbankPfadAbfragen());
        QCOMPARE(einstellung::datenbankPfad(), QStringLiteral("/alt/vardel.dat"));
        QCOMPARE(d.aufrufe.size(), 2);
        QVERIFY(d.aufrufe[1].text.contains(QLatin1String(".pgpass")));
        QVERIFY(!d.aufrufe[1].text.contains(QLatin1String("geheim")));
    }

    // A server that does not answer: the reason, never a crash and never a wrong version alone.
    void serverNichtErreichbar() {
        QString uri = testServerUri();
        uri.replace(QRegularExpression(QStringLiteral(":[0-9]+/")), QStringLiteral(":1/"));
        Verbindung v(uri);
        QVERIFY(!v.ok());
        QCOMPARE(v.fehler().art, DbFehler::Art::Verbindung);
        const schema::Befund b = schema::pruefeDatenbank(uri);
        QVERIFY(!b.passt);
        QVERIFY2(!b.unerreichbar.isEmpty(), "no reason");
    }

    // A database created without the ICU German collation is refused with a clear message.
    void ohneIcuAbgelehnt() {
        const QString name = QStringLiteral("c_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            Verbindung verwaltung(testServerUri());
            QSqlQuery q(verwaltung.db());
            QVERIFY(q.exec(QStringLiteral("CREATE DATABASE %1 LOCALE_PROVIDER libc LOCALE 'C' "
                                          "TEMPLATE template0")
                               .arg(name)));
        }
        QString uri = testServerUri();
        uri.truncate(uri.lastIndexOf(QLatin1Char('/')) + 1);
        Verbindung v(uri + name);
        QVERIFY(!v.ok());
        QVERIFY2(v.fehler().beschreibung.contains(QLatin1String("de-DE")),
                 qPrintable(v.fehler().beschreibung));
        loescheServerDb(uri + name);
    }

    // A restart between two actions: the grid's next action opens its connection again once.
    void neustartZwischenZweiAktionen() {
        TestDatenbank db(true);
        lookup::Tabellenmodell m(QStringLiteral("T_Gesamt"), {}, {});
        QVERIFY2(m.binde(db.pfad()), qPrintable(m.fehler().beschreibung));
        const qint64 n = m.anzahl();
        QVERIFY(n > 0);
        QVERIFY(starteServerNeu());
        QVERIFY2(m.ganzeTabelle(), qPrintable(m.fehler().beschreibung));
        QCOMPARE(m.anzahl(), n);
        QVERIFY(starteServerNeu());
        QVERIFY2(m.filtere({{QStringLiteral("M_Name"), filter::Klausel::Art::Beginnt,
                             QStringLiteral("schr")}}),
                 qPrintable(m.fehler().beschreibung));
        QCOMPARE(m.anzahl(), qint64(1));
    }

    // Another session holds the table: a store waits; it succeeds when the lock goes within the
    // waiting time and fails with the server's code and text (nothing stored) when it does not.
    void sperreAndererSitzung_data() {
        QTest::addColumn<int>("gehaltenMs");
        QTest::addColumn<bool>("gespeichert");
        QTest::newRow("2 s") << 2000 << true;
        QTest::newRow("12 s") << 12000 << false;
    }
    void sperreAndererSitzung() {
        QFETCH(int, gehaltenMs);
        QFETCH(bool, gespeichert);
        TestDatenbank db;
        const QString t = QStringLiteral("T_Auftraggeber");
        Sperre sperre(db.pfad(), t, gehaltenMs);
        QVERIFY(sperre.ok());
        const kundenregister::Ergebnis e = kundenregister::suche(db.pfad(), meier(), true);
        if (gespeichert) {
            QVERIFY2(!e.fehler.istFehler(), qPrintable(e.fehler.beschreibung));
            QCOMPARE(e.art, kundenregister::Ergebnis::Art::Gespeichert);
            QCOMPARE(zahl(db, t), qint64(1));
        } else {
            QCOMPARE(e.art, kundenregister::Ergebnis::Art::Fehler);
            QCOMPARE(e.fehler.art, DbFehler::Art::Besetzt);
            QCOMPARE(e.fehler.nummer, 5);
            QVERIFY2(e.fehler.beschreibung.startsWith(QLatin1String("SQLSTATE 55P03")),
                     qPrintable(e.fehler.beschreibung));
            QCOMPARE(zahl(db, t), qint64(0));
        }
    }

    // A role that may only read, or a database whose sessions are read-only: start-up says once
    // that the database can only be read, as for a file this user cannot write; the program runs.
    void nurLesenderZugang_data() {
        QTest::addColumn<QStringList>("rechte"); // run as the owner in the test's database
        QTest::addColumn<bool>("eigeneRolle");   // connect as the role "leser"
        QTest::addColumn<bool>("nurLesen");
        QTest::newRow("Eigentümer") << QStringList{} << false << false;
        QTest::newRow("alle Rechte")
            << QStringList{QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO <rolle>"),
                           QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO <rolle>")}
            << true << false;
        QTest::newRow("nur SELECT")
            << QStringList{QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO <rolle>")}
            << true << true;
        QTest::newRow("INSERT nur auf Auftraggeber")
            << QStringList{QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO <rolle>"),
                           QStringLiteral("GRANT INSERT ON \"T_Auftraggeber\" TO <rolle>")}
            << true << true;
        QTest::newRow("lesende Sitzungen")
            << QStringList{QStringLiteral(
                   "ALTER DATABASE <db> SET default_transaction_read_only = on")}
            << false << true;
    }
    void nurLesenderZugang() {
        QFETCH(QStringList, rechte);
        QFETCH(bool, eigeneRolle);
        QFETCH(bool, nurLesen);
        const QString rolle = QStringLiteral("leser_") + QUuid::createUuid().toString(QUuid::Id128);
        TestDatenbank db(true);
        const Datenbankort ort = Datenbankort::aus(db.pfad());
        db.sql(QStringLiteral("CREATE ROLE %1 LOGIN").arg(rolle));
        for (const QString& r : rechte)
            db.sql(QString(r)
                       .replace(QStringLiteral("<rolle>"), rolle)
                       .replace(QStringLiteral("<db>"), ort.datenbank()));
        const QString zugang = eigeneRolle ? QStringLiteral("postgresql://%1@%2:%3/%4")
                                                 .arg(rolle, ort.host())
                                                 .arg(ort.port())
                                                 .arg(ort.datenbank())
                                           : db.pfad();
        {
            const schema::Befund b = schema::pruefeDatenbank(zugang);
            QVERIFY(b.passt);
            QCOMPARE(b.nurLesen, nurLesen);
            einstellung::setzeDatenbankPfad(zugang);
            SkriptDialoge d;
            Programmstart s(
                db.verzeichnis(),
                QStringLiteral("server_%1_nurlesen").arg(QCoreApplication::applicationPid()));
            QVERIFY(s.Form_Load());
            QVERIFY(s.hauptfenster()->isVisible());
            QVERIFY(s.hauptfenster()->eingabe->CmbWanVor->count() > 0); // the presets were read
            QCOMPARE(d.texte(), nurLesen ? QStringList{nurLesenText(zugang)} : QStringList{});
        }
        loescheServerDb(db.pfad());
        Verbindung verwaltung(testServerUri());
        QSqlQuery q(verwaltung.db());
        QVERIFY(q.exec(QStringLiteral("DROP ROLE %1").arg(rolle)));
    }

    // A grid never keeps a transaction open between two actions.
    void gitterOhneOffeneTransaktion() {
        TestDatenbank db(true);
        lookup::Tabellenmodell m(QStringLiteral("T_Gesamt"), {}, {});
        QVERIFY(m.binde(db.pfad()));
        QVERIFY(m.sortiere(0, true));
        QVERIFY(m.data(m.index(0, 0)).isValid());
        const QString name = Datenbankort::aus(db.pfad()).datenbank();
        QCOMPARE(db.wert(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                        "'%1' AND state LIKE 'idle in transaction%%'")
                             .arg(name))
                     .toInt(),
                 0);
    }

    // A prefix filter reads a range of its index.
    void filterLiestIndexbereich() {
        TestDatenbank db(true);
        Verbindung v(db.pfad());
        const filter::Bedingung b = filter::bedingung(
            {{QStringLiteral("M_Name"), filter::Klausel::Art::Beginnt, QStringLiteral("Schr")}}, v);
        QSqlQuery q(v.db());
        QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
        // EXPLAIN takes no parameters: the values go in as the driver quotes them.
        QString sql =
            QStringLiteral("EXPLAIN SELECT %1 FROM \"T_Gesamt\" WHERE ").arg(v.schluessel()) +
            b.sql;
        for (const QVariant& p : b.parameter) {
            QSqlField feld(QString(), p.metaType());
            feld.setValue(p);
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, v.db().driver()->formatValue(feld));
        }
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QString plan;
        while (q.next())
            plan += q.value(0).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(QLatin1String("T_Gesamt_M_Name_klein")) &&
                     plan.contains(QLatin1String("~>=~")),
                 qPrintable(plan));
    }

    // The companion copies a file to a server and back, row for row, and never into a database
    // that holds tables.
    void kopieHinUndZurueck() {
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("quelle.dat"));
        const QString zurueck = dir.filePath(QStringLiteral("zurueck.dat"));
        QString fehler;
        QVERIFY(schema::erzeugeDatenbank(datei, true, &fehler));
        const QString server = neueServerDb();
        QVERIFY2(schema::kopiereDatenbank(datei, server, &fehler), qPrintable(fehler));
        QVERIFY(!schema::kopiereDatenbank(datei, server, &fehler));
        QVERIFY2(fehler.contains(QLatin1String("bereits Tabellen")), qPrintable(fehler));
        QVERIFY2(schema::kopiereDatenbank(server, zurueck, &fehler), qPrintable(fehler));
        for (const QString& t : schema::tabellenNamen()) {
            QStringList f;
            for (const QString& n : schema::feldNamen(t))
                f << schema::q(n);
            const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                    .arg(f.join(QStringLiteral(", ")), schema::q(t));
            Verbindung a(datei), b(zurueck);
            QSqlQuery qa(a.db()), qb(b.db());
            QVERIFY(qa.exec(sql) && qb.exec(sql));
            int n = 0;
            while (qa.next()) {
                QVERIFY(qb.next());
                for (int i = 0; i < f.size(); ++i)
                    QCOMPARE(qb.value(i), qa.value(i));
                ++n;
            }
            QVERIFY(!qb.next());
            QVERIFY(n > 0);
        }
        // The counter goes on after the copied clients.
        const kundenregister::Ergebnis e = kundenregister::suche(server, meier(), true);
        QCOMPARE(e.art, kundenregister::Ergebnis::Art::Gespeichert);
        QCOMPARE(e.id, qint64(6));
        loescheServerDb(server);
    }
};

QTEST_MAIN(TestServer)
#include "server_tests.moc"
