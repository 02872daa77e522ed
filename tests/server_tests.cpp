// The program on a PostgreSQL server: the place as a value, what only a server can do wrong (a
// restart, a lock held by another session, a password in the settings), and the companion's copy.
// Runs against the throw-away test cluster only.
#include "auftrag.h"
#include "datenbank.h"
#include "datenbankmenu.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "filter.h"
#include "frmstart.h"
#include "kundenregister.h"
#include "like.h"
#include "ort.h"
#include "pruefung.h"
#include "registrierung.h"
#include "schema.h"
#include "start.h"
#include "tabellenmodell.h"
#include "testhilfe.h"
#include "treiber.h"
#include "verbindung.h"
#include "waechter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

qint64 zahl(TestDatenbank& db, const QString& tabelle) {
    return db.wert(QStringLiteral("SELECT count(*) FROM %1").arg(schema::q(tabelle))).toLongLong();
}

Kunde meier() {
    Kunde k;
    k.setze(Kunde::AName, QStringLiteral("Meier"));
    k.setze(Kunde::AWohnort, QStringLiteral("Köln"));
    k.setze(Kunde::AStrasse, QStringLiteral("Domgasse"));
    k.setze(Kunde::AHausnummer, QStringLiteral("3a"));
    k.setze(Kunde::ATelefon, QStringLiteral("0221 98765"));
    k.setze(Kunde::APrivat, false);
    return k;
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

// How a test breaks a store's server connection at one step.
enum class Eingriff {
    Beenden,    // an administrator ends the session (pg_terminate_backend)
    Neustart,   // the server restarts (pg_ctl restart -m fast)
    Absturz,    // the server restarts as after a crash (-m immediate)
    Schliessen, // Qt's driver closes the connection: every statement then fails without a text
    Einfrieren, // the session stands still (SIGSTOP) until the store has returned
    Aufwachen,  // the session stands still and wakes just after the store gave up waiting
};

// Breaks the connection the first time the store reaches the step, then stands aside. Ends with
// the frozen session woken and gone.
class Schnitt {
public:
    Schnitt(const QString& schritt, Eingriff art) : m_schritt(schritt), m_art(art) {
        setzeSchritthaken([this](const char* s, QSqlDatabase& db) {
            if (m_pid != 0 || m_schritt != QLatin1String(s))
                return;
            m_pid = serverProzess(db);
            greifeEin(db);
        });
    }
    ~Schnitt() {
        setzeSchritthaken({});
        if (m_wecker.joinable())
            m_wecker.join();
        if (m_art == Eingriff::Einfrieren || m_art == Eingriff::Aufwachen) {
            ::kill(m_pid, SIGCONT);
            warteBisBeendet();
        }
    }
    bool ausgeloest() const { return m_pid != 0; }

private:
    void greifeEin(QSqlDatabase& db) {
        switch (m_art) {
        case Eingriff::Beenden: {
            Verbindung v(testServerUri());
            QSqlQuery q(v.db());
            q.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(m_pid));
            warteBisBeendet();
            break;
        }
        case Eingriff::Neustart:
        case Eingriff::Absturz:
            starteServerNeu(m_art == Eingriff::Absturz);
            break;
        case Eingriff::Schliessen:
            db.close();
            break;
        case Eingriff::Einfrieren:
            ::kill(m_pid, SIGSTOP);
            break;
        case Eingriff::Aufwachen: {
            ::kill(m_pid, SIGSTOP);
            // The store gives up once its time is over (counted from BEGIN, before this step);
            // the session then takes the COMMIT it was sent while its client asks about it.
            const int pid = m_pid;
            const int ms = Verbindung::antwortfristMs() + 300;
            m_wecker = std::thread([pid, ms] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                ::kill(pid, SIGCONT);
            });
            break;
        }
        }
    }
    void warteBisBeendet() {
        Verbindung v(testServerUri());
        QSqlQuery q(v.db());
        for (int i = 0; i < 200; ++i) {
            if (q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                           .arg(m_pid)) &&
                q.next() && q.value(0).toInt() == 0)
                return;
            QThread::msleep(25);
        }
    }

    QString m_schritt;
    Eingriff m_art;
    int m_pid = 0;
    std::thread m_wecker;
};

// What a store told the clerk. OhneGrund: a failure without its number or reason.
enum class Ausgang { Gespeichert, Fehler, Ungewiss, OhneGrund };

// Stores an order whose tenant is named marke, through the entry window; the outcome as shown.
Ausgang speichereAuftrag(const QString& marke, QString* text) {
    SkriptDialoge d;
    Eingabe e;
    e.Text2[0]->setText(marke);
    for (int i = 1; i <= 4; ++i)
        e.Text2[i]->setText(QStringLiteral("m%1").arg(i));
    e.Text1[5]->setText(QStringLiteral("1"));
    DSspeichern(e);
    *text = d.aufrufe.isEmpty() ? QString() : d.aufrufe.last().text;
    if (*text == QLatin1String("Daten wurden erfolgreich eingetragen"))
        return Ausgang::Gespeichert;
    // The number and the reason are always there.
    static const QRegularExpression fehler(
        QStringLiteral("^Fehler beim Speichern\r\n(-?[1-9][0-9]*):\\S"));
    if (!fehler.match(*text).hasMatch())
        return Ausgang::OhneGrund;
    return text->contains(QStringLiteral("möglicherweise")) ? Ausgang::Ungewiss : Ausgang::Fehler;
}

// Registers a client named marke through the client frame; the outcome as shown.
Ausgang speichereKunde(const QString& marke, QString* text) {
    SkriptDialoge d;
    Eingabe e;
    tippeKunde(e,
               {marke, QStringLiteral("Köln"), QStringLiteral("Domgasse"), QStringLiteral("3a"),
                QStringLiteral("0221")},
               true);
    AuftSpeichern(e);
    *text = d.aufrufe.isEmpty() ? QString() : d.aufrufe.last().text;
    if (*text == QLatin1String("Datensatz gespeichert"))
        return e.Text1[5]->text().toLongLong() > 0 ? Ausgang::Gespeichert : Ausgang::OhneGrund;
    static const QRegularExpression fehler(
        QStringLiteral("^Fehler beim Speichern des Datensatzes\r\n\r\nCode: -?[1-9][0-9]*"
                       "\r\n\r\nBeschreibung: \\S"));
    if (!fehler.match(*text).hasMatch())
        return Ausgang::OhneGrund;
    return text->contains(QStringLiteral("möglicherweise")) ? Ausgang::Ungewiss : Ausgang::Fehler;
}

// Everything written to the process's standard error (where libpq puts the server's warnings)
// while it lives.
class Mitschnitt {
public:
    Mitschnitt() {
        m_datei.open();
        std::fflush(stderr);
        m_alt = ::dup(2);
        ::dup2(m_datei.handle(), 2);
    }
    ~Mitschnitt() { ende(); }
    QByteArray ende() {
        if (m_alt >= 0) {
            std::fflush(stderr);
            ::dup2(m_alt, 2);
            ::close(m_alt);
            m_alt = -1;
        }
        m_datei.seek(0);
        return m_datei.readAll();
    }

private:
    QTemporaryFile m_datei;
    int m_alt = -1;
};

} // namespace

Q_DECLARE_METATYPE(Eingriff)
Q_DECLARE_METATYPE(Ausgang)

// The count each large table's triggers keep is its true count, and the grid shows it.
bool gehalteneAnzahlStimmt(const QString& ort) {
    Verbindung v(ort);
    for (const QString& t : schema::gezaehlteTabellen()) {
        QSqlQuery q(v.db());
        q.prepare(v.anzahlSql());
        const QVariantList p = schema::anzahlParameter(t);
        for (int i = 0; i < p.size(); ++i)
            q.bindValue(i, p[i]);
        if (!v.fuehrtAnzahlen() || !q.exec() || !q.next() || q.value(0).isNull())
            return false;
        const qint64 gehalten = q.value(0).toLongLong();
        if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(schema::q(t))) || !q.next() ||
            q.value(0).toLongLong() != gehalten)
            return false;
        lookup::Tabellenmodell m(t, {}, {});
        if (!m.binde(ort) || m.anzahl() != gehalten)
            return false;
    }
    return true;
}

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isoliereEinstellungen(); }
    void cleanup() {
        Verbindung::setzeWartezeitMs(10000);
        Verbindung::setzeAntwortfristMs(15000);
        setzeSchritthaken({});
    }

    // The server restarts while a workstation watches: it says the database cannot be read, logs
    // in again by itself, reports every table as changed once (notices sent meanwhile are lost),
    // and hears the next change again.
    void waechterNachNeustart() {
        TestDatenbank db;
        Aenderungswaechter w(db.pfad(), 100);
        QSignalSpy lesbar(&w, &Aenderungswaechter::lesbarkeit);
        QSignalSpy geaendert(&w, &Aenderungswaechter::geaendert);
        QVERIFY(w.lesbar());
        QVERIFY(starteServerNeu());
        QTRY_VERIFY_WITH_TIMEOUT(lesbar.size() >= 2, 30000);
        QCOMPARE(lesbar.first().at(0).toBool(), false);
        QCOMPARE(lesbar.first().at(1).toString(), QStringLiteral("keine Verbindung zur Datenbank"));
        QTRY_VERIFY_WITH_TIMEOUT(w.lesbar(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!geaendert.isEmpty(), 5000);
        QCOMPARE(geaendert.last().at(0).toStringList(), QStringList{});
        geaendert.clear();
        db.sql("INSERT INTO T_Uhrzeit VALUES ('6:00')");
        QTRY_VERIFY_WITH_TIMEOUT(!geaendert.isEmpty(), 5000);
        QCOMPARE(geaendert.last().at(0).toStringList(), QStringList{"T_Uhrzeit"});
    }

    // The connection breaks at each step of the log-in and of a store, in each way a server can
    // cut it: every store reported as done is in the database, every store reported as failed is
    // not, each failure has a number and a reason, and a store the server may or may not have
    // taken says so. The next store works again.
    void schnittBeimSpeichern_data() {
        QTest::addColumn<QString>("schritt");
        QTest::addColumn<Eingriff>("eingriff");
        QTest::addColumn<Ausgang>("erwartet");
        const auto zeile = [](const char* schritt, const char* name, Eingriff e, Ausgang a) {
            QTest::addRow("%s, %s", schritt, name) << QString::fromUtf8(schritt) << e << a;
        };
        zeile("angemeldet", "beendet", Eingriff::Beenden, Ausgang::Fehler);
        zeile("angemeldet", "Neustart", Eingriff::Neustart, Ausgang::Fehler);
        zeile("angemeldet", "geschlossen", Eingriff::Schliessen, Ausgang::Fehler);
        zeile("vor BEGIN", "beendet", Eingriff::Beenden, Ausgang::Fehler);
        zeile("vor BEGIN", "geschlossen", Eingriff::Schliessen, Ausgang::Fehler);
        zeile("nach BEGIN", "beendet", Eingriff::Beenden, Ausgang::Fehler);
        zeile("nach BEGIN", "geschlossen", Eingriff::Schliessen, Ausgang::Fehler);
        zeile("nach BEGIN", "eingefroren", Eingriff::Einfrieren, Ausgang::Fehler);
        zeile("vor COMMIT", "beendet", Eingriff::Beenden, Ausgang::Fehler);
        zeile("vor COMMIT", "Absturz", Eingriff::Absturz, Ausgang::Fehler);
        zeile("vor COMMIT", "geschlossen", Eingriff::Schliessen, Ausgang::Fehler);
        zeile("vor COMMIT", "eingefroren", Eingriff::Einfrieren, Ausgang::Ungewiss);
        zeile("vor COMMIT", "eingefroren und aufgewacht", Eingriff::Aufwachen,
              Ausgang::Gespeichert);
        zeile("nach COMMIT", "beendet", Eingriff::Beenden, Ausgang::Gespeichert);
        zeile("nach COMMIT", "Neustart", Eingriff::Neustart, Ausgang::Gespeichert);
    }
    void schnittBeimSpeichern() {
        QFETCH(QString, schritt);
        QFETCH(Eingriff, eingriff);
        QFETCH(Ausgang, erwartet);
        TestDatenbank db;
        const bool eingefroren =
            eingriff == Eingriff::Einfrieren || eingriff == Eingriff::Aufwachen;
        struct Art {
            const char* tabelle;
            const char* feld;
            Ausgang (*speichere)(const QString&, QString*);
        };
        for (const Art& art : {Art{"T_Gesamt", "M_Name", speichereAuftrag},
                               Art{"T_Auftraggeber", "A_Name", speichereKunde}}) {
            const QString marke = QStringLiteral("Schnitt %1").arg(QLatin1String(art.tabelle));
            Verbindung::setzeAntwortfristMs(eingefroren ? 1500 : 15000);
            QString text;
            Ausgang ausgang;
            {
                Schnitt schnitt(schritt, eingriff);
                ausgang = art.speichere(marke, &text);
                QVERIFY2(schnitt.ausgeloest(), art.tabelle);
            }
            Verbindung::setzeAntwortfristMs(15000);
            const qint64 da =
                db.wert(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = '%3'")
                            .arg(QLatin1String(art.tabelle), QLatin1String(art.feld), marke))
                    .toLongLong();
            const QString wo = QStringLiteral("%1: %2").arg(QLatin1String(art.tabelle), text);
            if (ausgang == Ausgang::Gespeichert)
                QVERIFY2(da == 1, qPrintable(QStringLiteral("gemeldet, aber nicht da: ") + wo));
            if (ausgang == Ausgang::Fehler)
                QVERIFY2(da == 0, qPrintable(QStringLiteral("Fehler, aber da: ") + wo));
            QVERIFY2(ausgang == erwartet, qPrintable(wo));
            // The next store finds the server as it is now.
            QCOMPARE(art.speichere(marke + QStringLiteral(" danach"), &text), Ausgang::Gespeichert);
        }
    }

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
        QTest::newRow("Leerzeichen außen")
            << " \tpostgresql://buero@db:5433/vardel " << true << true << "db" << 5433 << "buero"
            << "vardel";
        QTest::newRow("Kennwort hinter Leerzeichen")
            << "  postgresql://buero:geheim@db/vardel" << true << false << "" << -1 << ""
            << "";
        QTest::newRow("Kennwort ohne //")
            << "postgresql:buero:geheim@db/vardel" << true << false << "" << -1 << ""
            << "";
        QTest::newRow("Kennwort ohne // in Großbuchstaben")
            << " POSTGRES:buero:geheim@db" << true << false << "" << -1 << ""
            << "";
        QTest::newRow("Kennwort als Parameter ohne //")
            << "postgresql:db?password=geheim" << true << false << "" << -1 << ""
            << "";
        QTest::newRow("ohne // und ohne Kennwort")
            << "postgresql:db/vardel" << true << false << "" << -1 << ""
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

        // At start-up the reason is named and the clerk may try again: twice "Wiederholen",
        // then "Beenden"; the program ends without a wrong-version question.
        einstellung::setzeDatenbankPfad(uri);
        SkriptDialoge d;
        d.wahlAntworten = {0, 0, 3};
        Programmstart s(
            QDir::tempPath(),
            QStringLiteral("server_%1_gestoppt").arg(QCoreApplication::applicationPid()));
        QVERIFY(!s.Form_Load());
        QCOMPARE(d.aufrufe.size(), 3);
        for (const auto& a : d.aufrufe) {
            QCOMPARE(a.art, QStringLiteral("wahl"));
            QVERIFY2(a.text.startsWith(QStringLiteral("Die Datenbank ist nicht erreichbar:")) &&
                         a.text.contains(b.unerreichbar),
                     qPrintable(a.text));
            QCOMPARE(a.vorgabe,
                     QStringLiteral("&Wiederholen|&Importieren|&Pfad eingeben|&Beenden"));
        }
        QVERIFY(!s.hauptfenster()->isVisible());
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
        // Start-up names the reason before it asks the wrong-version question.
        {
            const schema::Befund b = schema::pruefeDatenbank(uri + name);
            QVERIFY(!b.passt);
            QVERIFY(b.unerreichbar.isEmpty());
            QVERIFY2(b.grund.contains(QLatin1String("de-DE")), qPrintable(b.grund));
            einstellung::setzeDatenbankPfad(uri + name);
            SkriptDialoge d;
            d.fragAntworten = {false};
            Programmstart s(
                QDir::tempPath(),
                QStringLiteral("server_%1_sortierung").arg(QCoreApplication::applicationPid()));
            QVERIFY(!s.Form_Load());
            QVERIFY(d.aufrufe.size() >= 2);
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
            QVERIFY2(d.aufrufe[0].text.contains(QLatin1String("ICU \"de-DE\"")),
                     qPrintable(d.aufrufe[0].text));
            QCOMPARE(d.aufrufe[1].art, QStringLiteral("frage"));
            QVERIFY(d.aufrufe[1].text.startsWith(QLatin1String("Falsche Version")));
        }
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
        const kundenregister::Ergebnis e = kundenregister::registriere(db.pfad(), meier());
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

    // Start-up logs in to the server once for the version check and both preset lists; after it
    // no connection of the start-up stays.
    void startMeldetSichEinmalAn() {
        TestDatenbank db(true);
        einstellung::setzeDatenbankPfad(db.pfad());
        SkriptDialoge d;
        const QString name = Datenbankort::aus(db.pfad()).datenbank();
        const QString offen = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                             "datname = '%1' AND application_name = 'vardel'")
                                  .arg(name);
        const int vorherOffen = db.wert(offen).toInt();
        const int vorher = EineAktion::anmeldungen();
        {
            Programmstart s(
                db.verzeichnis(),
                QStringLiteral("server_%1_anmeldung").arg(QCoreApplication::applicationPid()));
            QVERIFY(s.Form_Load());
            QVERIFY(s.hauptfenster()->eingabe->CmbWanVor->count() > 0);
            QVERIFY(s.hauptfenster()->eingabe->CmbAusAb->count() > 0);
            QCOMPARE(EineAktion::anmeldungen() - vorher, 1);
        }
        QCOMPARE(db.wert(offen).toInt(), vorherOffen);
    }

    // The server ends a store's statements itself a little before the store's time is over (a
    // busy server then says why, and no statement runs on after the guard cut its client off);
    // other statements of the same session, such as a long read, are not bounded.
    void speicherFristAufDemServer() {
        TestDatenbank db;
        Verbindung::setzeAntwortfristMs(4000);
        QStringList gesehen;
        setzeSchritthaken([&gesehen](const char* schritt, QSqlDatabase& v) {
            QSqlQuery q(v);
            if ((qstrcmp(schritt, "nach BEGIN") == 0 || qstrcmp(schritt, "nach COMMIT") == 0) &&
                q.exec(QStringLiteral("SHOW statement_timeout")) && q.next())
                gesehen << QString::fromUtf8(schritt) + QLatin1Char('=') + q.value(0).toString();
        });
        QString text;
        QVERIFY2(speichereAuftrag(QStringLiteral("Frist"), &text) == Ausgang::Gespeichert,
                 qPrintable(text));
        QCOMPARE(gesehen,
                 (QStringList{QStringLiteral("nach BEGIN=3s"), QStringLiteral("nach COMMIT=0")}));
    }

    // Start-up, a store and a registration draw no warning from the server: no transaction is
    // ended where none is open (the server answers that with "there is no transaction in
    // progress", which libpq prints on the terminal).
    void keineWarnungenDesServers() {
        TestDatenbank db(true);
        einstellung::setzeDatenbankPfad(db.pfad());
        Mitschnitt m;
        {
            SkriptDialoge d;
            Programmstart s(
                db.verzeichnis(),
                QStringLiteral("server_%1_warnungen").arg(QCoreApplication::applicationPid()));
            QVERIFY(s.Form_Load());
        }
        QString text;
        QVERIFY2(speichereAuftrag(QStringLiteral("Ohne Warnung"), &text) == Ausgang::Gespeichert,
                 qPrintable(text));
        QVERIFY2(speichereKunde(QStringLiteral("Ohne Warnung"), &text) == Ausgang::Gespeichert,
                 qPrintable(text));
        const QByteArray aus = m.ende();
        QVERIFY2(!aus.contains("WARNING") && !aus.contains("transaction in progress"),
                 aus.constData());
    }

    // A connection handed on within an action leaves nothing of its transaction behind and
    // waits for locks as long as its new owner says.
    void weitergegebeneVerbindung() {
        TestDatenbank db(true);
        const int vorher = EineAktion::anmeldungen();
        EineAktion aktion;
        {
            Verbindung v(db.pfad(), 2000);
            QSqlQuery q(v.db());
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM \"T_Wannen\"")));
        } // left without a commit
        Verbindung w(db.pfad(), 3000);
        QCOMPARE(EineAktion::anmeldungen() - vorher, 1);
        QSqlQuery q(w.db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM \"T_Wannen\"")) && q.next());
        QVERIFY(q.value(0).toInt() > 0);
        QVERIFY(q.exec(QStringLiteral("SHOW lock_timeout")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("3s"));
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

    // Orders and clients enough that the server reads an index where a large table needs one
    // (a table of a few rows is read whole), with statistics and the visibility map set.
    static void fuelleViele(TestDatenbank& db) {
        db.sql(QStringLiteral(
            "INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"A_ID\") SELECT "
            "(ARRAY['Schröder','Schmidt','Müller','Weber','Öztürk','Becker','Hoffmann','Wagner'])"
            "[1 + i % 8] || ' ' || i, (ARRAY['Hamburg','Berlin','Köln','Bremen','Kiel','Essen',"
            "'Bonn'])[1 + i % 7], 1 FROM generate_series(1, 20000) i"));
        db.sql(QStringLiteral(
            "INSERT INTO \"T_Auftraggeber\" (\"A_Name\", \"A_Wohnort\", \"A_Privat\") SELECT "
            "(ARRAY['Wohnbau','Schmidt','Müller','Weber'])[1 + i % 4] || ' ' || i, 'Köln', 0 "
            "FROM generate_series(1, 5000) i"));
        db.sql(QStringLiteral("VACUUM (ANALYZE)"));
    }

    // The plan of a statement, its values written in as the driver quotes them (EXPLAIN takes no
    // parameters), with the table scan ruled out: which index serves it, and how.
    static QString plan(Verbindung& v, QString sql, const QVariantList& parameter) {
        QSqlQuery q(v.db());
        if (!q.exec(QStringLiteral("SET enable_seqscan = off")))
            return q.lastError().text();
        for (const QVariant& p : parameter) {
            QSqlField feld(QString(), p.metaType());
            feld.setValue(p);
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, v.db().driver()->formatValue(feld));
        }
        if (!q.exec(QStringLiteral("EXPLAIN ") + sql))
            return q.lastError().text();
        QString text;
        while (q.next())
            text += q.value(0).toString() + QLatin1Char('\n');
        return text;
    }

    // A prefix filter reads a range of its index; the name and the town of the order search are
    // both narrowed in the one index that holds them (the rows read from the table are the
    // matches only). The name typed is the more selective one, so that the planner's choice
    // between this index and the town's alone does not hang on a row or two of its estimate.
    // The typed texts being fixed starts only, the keys of the result come from the index alone
    // and no row of the table is read.
    void filterLiestIndexbereich_data() {
        QTest::addColumn<QList<filter::Klausel>>("klauseln");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("bereiche");
        using K = filter::Klausel;
        QTest::newRow("Name") << QList<K>{{QStringLiteral("M_Name"), K::Art::Beginnt,
                                           QStringLiteral("Schr")}}
                              << QStringLiteral("T_Gesamt_M_Name_M_Wohnort_klein")
                              << QStringList{QStringLiteral("'schr'")};
        QTest::newRow("Name mit Umlaut")
            << QList<K>{{QStringLiteral("M_Name"), K::Art::Beginnt, QStringLiteral("Ö")}}
            << QStringLiteral("T_Gesamt_M_Name_M_Wohnort_klein")
            << QStringList{QStringLiteral("'ö'")};
        QTest::newRow("Name und Ort")
            << QList<K>{{QStringLiteral("M_Name"), K::Art::Beginnt, QStringLiteral("Schröder 1")},
                        {QStringLiteral("M_Wohnort"), K::Art::Beginnt, QStringLiteral("HAM")}}
            << QStringLiteral("T_Gesamt_M_Name_M_Wohnort_klein")
            << QStringList{QStringLiteral("'schröder 1'"), QStringLiteral("'ham'")};
        QTest::newRow("Ort") << QList<K>{{QStringLiteral("M_Wohnort"), K::Art::Beginnt,
                                          QStringLiteral("Kö")}}
                             << QStringLiteral("T_Gesamt_M_Wohnort_klein")
                             << QStringList{QStringLiteral("'kö'")};
        QTest::newRow("Kunde") << QList<K>{{QStringLiteral("A_Name"), K::Art::Beginnt,
                                            QStringLiteral("Wohn*")}}
                               << QStringLiteral("T_Auftraggeber_A_Name_klein")
                               << QStringList{QStringLiteral("'wohn'")};
    }
    void filterLiestIndexbereich() {
        QFETCH(QList<filter::Klausel>, klauseln);
        QFETCH(QString, index);
        QFETCH(QStringList, bereiche);
        TestDatenbank db(true);
        fuelleViele(db);
        Verbindung v(db.pfad());
        const filter::Bedingung b = filter::bedingung(klauseln, v);
        const QString tabelle = index.section(QLatin1Char('_'), 0, 1);
        // As the grid reads a filter's result: the keys in stored order.
        const QString p = plan(v,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1")
                                   .arg(v.schluessel(), schema::q(tabelle), b.sql),
                               b.parameter);
        QVERIFY2(p.contains(QStringLiteral("Index Only Scan using \"%1\"").arg(index)),
                 qPrintable(p));
        // The index's own condition: every range begins (~>=~) in it, none is left to a filter
        // on the rows read.
        const qsizetype scan = p.indexOf(QLatin1Char('"') + index + QLatin1Char('"'));
        const qsizetype bedingung = p.indexOf(QLatin1String("Index Cond:"), scan);
        QVERIFY2(scan >= 0 && bedingung >= 0, qPrintable(p));
        const QString indexBedingung = p.mid(bedingung).section(QLatin1Char('\n'), 0, 0);
        for (const QString& von : bereiche)
            QVERIFY2(indexBedingung.contains(QStringLiteral("~>=~ ") + von), qPrintable(p));
    }

    // A text with a run of three characters at no fixed place ("*straße*") reads the field's
    // trigram index instead of the whole table.
    void teilwortLiestTrigrammIndex_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("getippt");
        QTest::newRow("Name") << QStringLiteral("M_Name") << QStringLiteral("*RÖDE*");
        QTest::newRow("Ort") << QStringLiteral("M_Wohnort") << QStringLiteral("*ambu");
        QTest::newRow("Straße") << QStringLiteral("M_Strasse") << QStringLiteral("*straße*");
        QTest::newRow("Kunde") << QStringLiteral("A_Name") << QStringLiteral("*ohnba*");
    }
    void teilwortLiestTrigrammIndex() {
        QFETCH(QString, feld);
        QFETCH(QString, getippt);
        TestDatenbank db(true);
        fuelleViele(db);
        Verbindung v(db.pfad());
        const filter::Bedingung b =
            filter::bedingung({{feld, filter::Klausel::Art::Beginnt, getippt}}, v);
        const QString tabelle = feld.startsWith(QLatin1String("A_"))
                                    ? QStringLiteral("T_Auftraggeber")
                                    : QStringLiteral("T_Gesamt");
        const QString p = plan(v,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                   .arg(v.schluessel(), schema::q(tabelle), b.sql),
                               b.parameter);
        QVERIFY2(p.contains(QStringLiteral("\"%1_%2_teil\"").arg(tabelle, feld)), qPrintable(p));
    }

    // The kept values of the orders' searched fields agree with the orders after every kind of
    // change: several rows in one statement, deletes that leave a value or take its last row,
    // a changed field (to another value, to NULL, from NULL), a change of another field only.
    void gehalteneWerte_data() {
        QTest::addColumn<QStringList>("anweisungen");
        const QString g = QStringLiteral("\"T_Gesamt\"");
        const QStringList einfuegen = {
            QStringLiteral("INSERT INTO %1 (\"M_Name\", \"M_Wohnort\", \"M_Strasse\") VALUES "
                           "('Öztürk', 'Köln', 'Lindenstraße'), ('Öztürk', NULL, 'Lindenstraße'), "
                           "('Weber', 'Bonn', ''), (NULL, 'Köln', 'Am Markt')")
                .arg(g)};
        QTest::newRow("mehrere Zeilen") << einfuegen;
        QTest::newRow("löschen")
            << einfuegen +
                   QStringList{
                       QStringLiteral("DELETE FROM %1 WHERE \"M_Wohnort\" = 'Köln'").arg(g)};
        QTest::newRow("ändern")
            << einfuegen +
                   QStringList{
                       QStringLiteral("UPDATE %1 SET \"M_Name\" = 'Weber' WHERE \"M_Name\" = "
                                      "'Öztürk' AND \"M_Wohnort\" IS NULL")
                           .arg(g),
                       QStringLiteral("UPDATE %1 SET \"M_Strasse\" = NULL WHERE \"M_Strasse\" = "
                                      "'Am Markt'")
                           .arg(g),
                       QStringLiteral("UPDATE %1 SET \"M_Name\" = 'Neu' WHERE \"M_Name\" IS NULL")
                           .arg(g),
                       QStringLiteral("UPDATE %1 SET \"M_Telefon\" = '0221'").arg(g)};
        QTest::newRow("alles weg")
            << einfuegen + QStringList{QStringLiteral("DELETE FROM %1").arg(g)};
    }
    // The values kept for the orders' searched fields that differ from the orders' own (0: all
    // agree), on the database at ort.
    static int abweichendeWerte(const QString& ort) {
        Verbindung v(ort);
        int n = 0;
        for (const QString& f :
             {QStringLiteral("M_Name"), QStringLiteral("M_Wohnort"), QStringLiteral("M_Strasse")}) {
            const QString w = QStringLiteral("\"vardel_werte_T_Gesamt_%1\"").arg(f);
            const QString gezaehlt = QStringLiteral("SELECT %1, count(*) FROM \"T_Gesamt\" WHERE "
                                                    "%1 IS NOT NULL GROUP BY %1")
                                         .arg(schema::q(f));
            QSqlQuery q(v.db());
            if (!q.exec(QStringLiteral("SELECT count(*) FROM ((%1 EXCEPT SELECT * FROM %2) UNION "
                                       "ALL (SELECT * FROM %2 EXCEPT %1)) AS x")
                            .arg(gezaehlt, w)) ||
                !q.next())
                return -1;
            n += q.value(0).toInt();
        }
        return n;
    }
    void gehalteneWerte() {
        QFETCH(QStringList, anweisungen);
        TestDatenbank db(true);
        for (const QString& a : anweisungen)
            db.sql(a);
        QCOMPARE(abweichendeWerte(db.pfad()), 0);
    }

    // A text looked for anywhere in the street of the orders is looked for among the kept
    // streets, and the keys of the orders come from the search index alone, with the rows
    // exactly those of the program's like(). A matching street as long as the indexed start (or
    // longer) could share that start with one that does not match: the streets themselves are
    // then compared, and so are they while the values are not kept.
    void teilwortAusGehaltenenWerten_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<bool>("ausWerten");
        QTest::newRow("Straße") << QString() << QStringLiteral("*straße*") << true;
        QTest::newRow("Groß und klein") << QString() << QStringLiteral("*STRASSE*") << true;
        QTest::newRow("nichts") << QString() << QStringLiteral("*xyzzy*") << true;
        QTest::newRow("Platzhalter") << QString() << QStringLiteral("*lind?nst*") << true;
        QTest::newRow("langer Wert")
            << QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Strasse\") VALUES (repeat('a', "
                              "500) || 'straße'), (repeat('a', 500) || 'weg')")
            << QStringLiteral("*straße*") << false;
        QTest::newRow("Werte ruhen") << QStringLiteral("ALTER TABLE \"T_Gesamt\" DISABLE TRIGGER "
                                                       "\"vardel_werte_T_Gesamt_M_Strasse_neu\"")
                                     << QStringLiteral("*straße*") << false;
    }
    void teilwortAusGehaltenenWerten() {
        QFETCH(QString, vorher);
        QFETCH(QString, getippt);
        QFETCH(bool, ausWerten);
        TestDatenbank db(true);
        db.sql(QStringLiteral(
            "INSERT INTO \"T_Gesamt\" (\"M_Strasse\", \"A_ID\") SELECT (ARRAY['Lindenstraße', "
            "'Hauptstrasse', 'Am Markt', 'STRASSE DES 17. JUNI', 'Lindenweg', 'Bahnhofstr.', "
            "NULL, ''])[1 + i % 8] || CASE WHEN i % 8 < 6 THEN ' ' || i % 50 ELSE '' END, 1 FROM "
            "generate_series(1, 20000) i"));
        if (!vorher.isEmpty())
            db.sql(vorher);
        db.sql(QStringLiteral("VACUUM (ANALYZE)"));
        Verbindung v(db.pfad());
        const filter::Bedingung b = filter::bedingung(
            {{QStringLiteral("M_Strasse"), filter::Klausel::Art::Beginnt, getippt}}, v,
            QStringLiteral("T_Gesamt"), ersteZeileAuf(v));
        const QString sql = QStringLiteral("SELECT %1 FROM \"T_Gesamt\" WHERE %2 ORDER BY %1")
                                .arg(v.schluessel(), b.sql);
        QCOMPARE(b.sql.contains(QLatin1String("vardel_werte_T_Gesamt_M_Strasse")), ausWerten);
        if (ausWerten) {
            const QString p = plan(v, sql, b.parameter);
            QVERIFY2(
                p.contains(QLatin1String("Index Only Scan using \"T_Gesamt_M_Strasse_klein\"")),
                qPrintable(p));
        }
        // The rows against the program's like() on every street.
        QSqlQuery q(v.db());
        QVERIFY(q.prepare(sql));
        for (int i = 0; i < b.parameter.size(); ++i)
            q.bindValue(i, b.parameter[i]);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QList<qint64> gefunden;
        while (q.next())
            gefunden << q.value(0).toLongLong();
        QVERIFY(q.exec(QStringLiteral("SELECT %1, \"M_Strasse\" FROM \"T_Gesamt\" ORDER BY %1")
                           .arg(v.schluessel())));
        QList<qint64> erwartet;
        const QString muster = filter::likeMuster(getippt);
        while (q.next())
            if (!q.value(1).isNull() &&
                likeTrifft(muster, q.value(1).toString(), QLatin1Char('\\')))
                erwartet << q.value(0).toLongLong();
        QVERIFY(!erwartet.isEmpty() || getippt == QLatin1String("*xyzzy*"));
        QCOMPARE(gefunden, erwartet);
    }

    // The header sort of all orders by a field a clerk sorts by, both ways, reads its first page
    // from an index instead of ordering every order.
    void kopfSortierungLiestIndex_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<bool>("absteigend");
        for (const QString& f :
             {QStringLiteral("M_Name"), QStringLiteral("M_Wohnort"), QStringLiteral("M_Strasse"),
              QStringLiteral("AustauschAm"), QStringLiteral("AuftragVom")}) {
            QTest::addRow("%s A bis Z", qPrintable(f)) << f << false;
            QTest::addRow("%s Z bis A", qPrintable(f)) << f << true;
        }
    }
    void kopfSortierungLiestIndex() {
        QFETCH(QString, feld);
        QFETCH(bool, absteigend);
        TestDatenbank db(true);
        fuelleViele(db);
        Verbindung v(db.pfad());
        const QString k = v.schluessel();
        const QString richtung = absteigend ? QStringLiteral(" DESC") : QString();
        const QString p =
            plan(v,
                 QStringLiteral("SELECT %1 FROM \"T_Gesamt\" WHERE %1 <= ? ORDER BY %2, %1%3 "
                                "LIMIT ?")
                     .arg(k, v.kopfOrdnung(QStringLiteral("T_Gesamt"), feld, absteigend), richtung),
                 {qint64(1000000), 50});
        QVERIFY2(p.contains(QStringLiteral("\"T_Gesamt_%1_kopf\"").arg(feld)) &&
                     !p.contains(QRegularExpression(QStringLiteral("^(\\s*->)?\\s*Sort  \\("),
                                                    QRegularExpression::MultilineOption)),
                 qPrintable(p));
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
        const kundenregister::Ergebnis e = kundenregister::registriere(server, meier());
        QCOMPARE(e.art, kundenregister::Ergebnis::Art::Gespeichert);
        QCOMPARE(e.id, qint64(6));
        // The kept counts start with the copied rows and follow the store; so do the kept
        // values (the copy fills them once, its rows went in without their triggers).
        QVERIFY(gehalteneAnzahlStimmt(server));
        QCOMPARE(abweichendeWerte(server), 0);
        loescheServerDb(server);
    }

    // A copy that failed after the layout was made leaves the database without tables, the
    // program's own included, and the layout with its functions can be made there again.
    void verworfeneKopieHinterlaesstNichts() {
        const QString server = neueServerDb();
        const std::unique_ptr<Treiber> t = serverTreiber();
        const Datenbankort ort = Datenbankort::aus(server);
        QString fehler;
        QVERIFY2(t->erzeuge(ort, {}, &fehler), qPrintable(fehler));
        {
            Verbindung v(server);
            QSqlQuery q(v.db());
            for (const QString& sql : t->verwirfKopie(server))
                QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral(
                "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QVERIFY2(t->erzeuge(ort, {}, &fehler), qPrintable(fehler));
        loescheServerDb(server);
    }

    // The planning tables travel with a copy both ways, each row under its own key (a fitter's
    // number, the order number), also where the rows were stored in another order; a fitter
    // entered after a copy never gets the number of a deleted one whose orders are left.
    void kopieTraegtPlanung() {
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("quelle.dat"));
        const QString zurueck = dir.filePath(QStringLiteral("zurueck.dat"));
        QString fehler;
        QVERIFY(schema::erzeugeDatenbank(datei, true, &fehler));
        {
            Verbindung v(datei);
            QSqlQuery q(v.db());
            for (const char* sql :
                 {"INSERT INTO vardel_firma (Nr, Name, Frist) VALUES (1, 'Wannen GmbH', 10)",
                  "INSERT INTO vardel_monteur (Name) VALUES ('A'), ('B'), ('C')",
                  "INSERT INTO vardel_einsatz VALUES (500, 2), (3, 1), (42, 2), (7, 3)",
                  "DELETE FROM vardel_monteur WHERE Name = 'C'"})
                QVERIFY2(q.exec(QString::fromUtf8(sql)), sql);
        }
        const QString server = neueServerDb();
        QVERIFY2(schema::kopiereDatenbank(datei, server, &fehler), qPrintable(fehler));
        {
            // Stored on the server in another order than their keys.
            Verbindung v(server);
            QSqlQuery q(v.db());
            QVERIFY(
                q.exec(QStringLiteral("DELETE FROM vardel_einsatz WHERE \"Auftragsnummer\" = 3")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO vardel_einsatz (\"Auftragsnummer\", "
                                          "\"Monteur\") VALUES (3, 2)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO vardel_monteur (\"Name\") VALUES ('D') "
                                          "RETURNING \"Nr\"")) &&
                    q.next());
            QCOMPARE(q.value(0).toLongLong(), qint64(4)); // C's order 7 still names 3
            QVERIFY(q.exec(QStringLiteral("INSERT INTO vardel_einsatz (\"Auftragsnummer\", "
                                          "\"Monteur\") VALUES (8, 4)")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM vardel_monteur WHERE \"Name\" = 'D'")));
        }
        QVERIFY2(schema::kopiereDatenbank(server, zurueck, &fehler), qPrintable(fehler));
        Verbindung b(zurueck);
        QSqlQuery q(b.db());
        QStringList zeilen;
        QVERIFY(q.exec(QStringLiteral("SELECT Nr, Name FROM vardel_monteur ORDER BY rowid")));
        while (q.next())
            zeilen << q.value(0).toString() + q.value(1).toString();
        QCOMPARE(zeilen, (QStringList{"1A", "2B"}));
        zeilen.clear();
        QVERIFY(q.exec(QStringLiteral("SELECT Auftragsnummer, Monteur FROM vardel_einsatz")));
        while (q.next())
            zeilen << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        QCOMPARE(zeilen, (QStringList{"3:2", "7:3", "8:4", "42:2", "500:2"}));
        QVERIFY(q.exec(QStringLiteral("SELECT Name, Frist FROM vardel_firma")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Wannen GmbH"));
        QCOMPARE(q.value(1).toInt(), 10);
        // The file's counter goes on after D's number, which order 8 still names.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO vardel_monteur (Name) VALUES ('E')")));
        QVERIFY(q.exec(QStringLiteral("SELECT max(Nr) FROM vardel_monteur")) && q.next());
        QCOMPARE(q.value(0).toLongLong(), qint64(5));
        loescheServerDb(server);
    }

    // The counts the server keeps follow every insert and delete of any client, several rows in
    // one statement included; the grid shows the true count, also once a trigger is switched off
    // (the kept count is then not used).
    void gehalteneAnzahlen() {
        TestDatenbank db(true);
        QVERIFY(gehalteneAnzahlStimmt(db.pfad()));
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\") VALUES ('a'), ('b'), ('c')"));
        db.sql(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"M_Name\" IN ('a', 'b')"));
        db.sql(QStringLiteral("DELETE FROM \"T_Auftraggeber\" WHERE \"A_ID\" = 1"));
        QVERIFY(gehalteneAnzahlStimmt(db.pfad()));
        db.sql(QStringLiteral(
            "ALTER TABLE \"T_Gesamt\" DISABLE TRIGGER \"vardel_anzahl_T_Gesamt_neu\""));
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\") VALUES ('d')"));
        lookup::Tabellenmodell m(QStringLiteral("T_Gesamt"), {}, {});
        QVERIFY(m.binde(db.pfad()));
        QCOMPARE(m.anzahl(),
                 db.wert(QStringLiteral("SELECT count(*) FROM \"T_Gesamt\"")).toLongLong());
    }
};

QTEST_MAIN(TestServer)
#include "server_tests.moc"
