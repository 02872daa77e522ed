// Restoring a backup: refused with nothing changed while another workstation or another program
// holds the file, or when the backup is damaged; a good one replaces the file and keeps the
// previous one as a backup; the order numbers never go back.

#include "arbeitsplatz.h"
#include "aufbewahrung.h"
#include "datenbank.h"
#include "frmstart.h"
#include "ort.h"
#include "pruefung.h"
#include "rueckspielen.h"
#include "sicherung.h"
#include "sicherungswahl.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>

namespace {

const QDateTime kJetzt(QDate(2026, 12, 13), QTime(9, 30, 0));

qint64 auftraege(const QString& pfad) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM \"T_Gesamt\"")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void neueAuftraege(const QString& pfad, int anzahl, const QString& name) {
    Verbindung v(pfad);
    Schreibtransaktion t(v);
    QSqlQuery q(v.db());
    for (int i = 0; i < anzahl; ++i)
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, "
                                       "M_Hausnummer, M_Telefon, \"Innen/Aussen\", Telefonisch, "
                                       "Leerwohnung, M_Privat, A_ID) VALUES ('%1 %2', 'Bremen', "
                                       "'Weg', '1', '0421', 1, 0, 0, 0, 1)")
                            .arg(name)
                            .arg(i)),
                 qPrintable(q.lastError().text()));
    q.finish();
    QVERIFY(t.commit());
}

// What a restore that was refused must leave: the same bytes under the same file, nothing new
// in the folder and none in "Sicherungen".
struct Stand {
    QByteArray inhalt;
    ino_t inode = 0;
    QStringList ordner, sicherungen;
    static Stand von(const QString& pfad) {
        Stand s;
        s.inhalt = liesDatei(pfad);
        struct stat st {};
        ::stat(QFile::encodeName(pfad).constData(), &st);
        s.inode = st.st_ino;
        const QDir d = QFileInfo(pfad).absoluteDir();
        s.ordner = d.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // The workstations' lock file stays for good once a program has used the database.
        s.ordner.removeAll(QFileInfo(arbeitsplatz::sperrdatei(pfad)).fileName());
        s.sicherungen = QDir(d.filePath(QStringLiteral("Sicherungen")))
                            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        return s;
    }
};
void gleich(const Stand& a, const Stand& b) {
    QVERIFY(a.inhalt == b.inhalt);
    QCOMPARE(a.inode, b.inode);
    QCOMPARE(a.ordner, b.ordner);
    QCOMPARE(a.sicherungen, b.sicherungen);
}

// A backup of the database at pfad, with that many orders, in "Sicherungen".
QString sicherungVon(const QString& pfad, const QDateTime& wann) {
    const QString ordner = sicherung::ordnerNeben(pfad);
    QDir().mkpath(ordner);
    const sicherung::Ergebnis e = sicherung::kopiere(
        pfad, QDir(ordner).filePath(sicherung::dateiname(wann, sicherung::Art::Automatisch)));
    return e.ok ? e.ziel : QString();
}

void setzeZaehler(const QString& pfad, qint64 wert) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS vardel_zaehler(Name TEXT PRIMARY "
                                  "KEY, Wert INTEGER NOT NULL)")));
    QVERIFY(q.exec(QStringLiteral("INSERT OR REPLACE INTO vardel_zaehler VALUES "
                                  "('Auftragsnummer', %1)")
                       .arg(wert)));
}

qint64 zaehler(const QString& pfad) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    if (!q.exec(QStringLiteral("SELECT Wert FROM vardel_zaehler WHERE Name = 'Auftragsnummer'")) ||
        !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

class TestRueckspielen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        isoliereEinstellungen();
        Verbindung::setzeWartezeitMs(300);
    }
    void cleanup() { rueckspielen::setzeHaken({}); }

    void guteSicherung_data() {
        // The backup holds 3 orders, the file 7 (numbered 1 to 7 as they were stored); 0 leaves
        // a counter as storing left it, -1 takes it out of the backup (an older one).
        QTest::addColumn<qint64>("zaehlerJetzt");
        QTest::addColumn<qint64>("zaehlerSicherung");
        QTest::addColumn<qint64>("erwartet");
        QTest::newRow("Datei weiter als die Sicherung") << qint64(0) << qint64(0) << qint64(7);
        QTest::newRow("Zähler der Datei über ihren Nummern")
            << qint64(50) << qint64(0) << qint64(50);
        QTest::newRow("Sicherung ohne Zählerstand") << qint64(0) << qint64(-1) << qint64(7);
        QTest::newRow("Sicherung weiter") << qint64(0) << qint64(90) << qint64(90);
    }
    // The backup's data under the database's name, the previous file kept beside the backups,
    // the order numbers' counter at the larger of both.
    void guteSicherung() {
        QFETCH(qint64, zaehlerJetzt);
        QFETCH(qint64, zaehlerSicherung);
        QFETCH(qint64, erwartet);
        TestDatenbank db;
        neueAuftraege(db.pfad(), 3, QStringLiteral("Alt"));
        {
            // The backup was taken after the day's retention run.
            Verbindung v(db.pfad());
            QVERIFY(aufbewahrung::tageslaufFaellig(v, kJetzt.date()));
        }
        const QString quelle = sicherungVon(db.pfad(), kJetzt.addDays(-1));
        QVERIFY(!quelle.isEmpty());
        if (zaehlerSicherung > 0)
            setzeZaehler(quelle, zaehlerSicherung);
        if (zaehlerSicherung < 0) {
            Verbindung v(quelle);
            QSqlQuery q(v.db());
            QVERIFY(q.exec(QStringLiteral("DELETE FROM vardel_zaehler")));
        }
        neueAuftraege(db.pfad(), 4, QStringLiteral("Neu"));
        if (zaehlerJetzt > 0)
            setzeZaehler(db.pfad(), zaehlerJetzt);
        const QByteArray vorherInhalt = liesDatei(db.pfad());

        const rueckspielen::Ergebnis e =
            rueckspielen::spieleZurueck(db.pfad(), quelle, kJetzt, nullptr);
        QVERIFY2(e.ok, qPrintable(e.meldung));
        QCOMPARE(auftraege(db.pfad()), qint64(3));
        QCOMPARE(e.auftraege, qint64(3));
        QCOMPARE(QFileInfo(e.vorher).fileName(),
                 QStringLiteral("vardel-2026-12-13-093000-vor-rueckspielen.dat"));
        QVERIFY(liesDatei(e.vorher) == vorherInhalt);
        QCOMPARE(auftraege(e.vorher), qint64(7));
        QCOMPARE(zaehler(db.pfad()), erwartet);
        // The next order stored gets the number after it: none is given twice.
        neueAuftraege(db.pfad(), 1, QStringLiteral("Danach"));
        QCOMPARE(db.wert(QStringLiteral("SELECT Auftragsnummer FROM T_Gesamt WHERE M_Name = "
                                        "'Danach 0'"))
                     .toLongLong(),
                 erwartet + 1);
        // The next start's retention run erases again what the backup brought back.
        {
            Verbindung v(db.pfad());
            QVERIFY(aufbewahrung::tageslaufFaellig(v, kJetzt.date()));
        }
        // Nothing of the work is left beside the database; the backup itself stays.
        QCOMPARE(QDir(db.verzeichnis())
                     .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                     .size(),
                 0);
        QVERIFY(QFileInfo::exists(quelle));
        QVERIFY(schema::pruefeDatenbank(db.pfad()).passt);
    }

    void andererHaeltDieDatei_data() {
        QTest::addColumn<QString>("art");
        QTest::newRow("Programm an einem anderen Arbeitsplatz") << QStringLiteral("arbeitsplatz");
        QTest::newRow("anderes Programm mitten im Lesen") << QStringLiteral("lesend");
    }
    void andererHaeltDieDatei() {
        QFETCH(QString, art);
        TestDatenbank db;
        neueAuftraege(db.pfad(), 2, QStringLiteral("Alt"));
        const QString quelle = sicherungVon(db.pfad(), kJetzt.addDays(-1));
        neueAuftraege(db.pfad(), 2, QStringLiteral("Neu"));
        // This program is registered too, as the running program is.
        arbeitsplatz::Anmeldung eigene(db.pfad());
        QVERIFY(eigene.angemeldet());
        auto halter = starteHelfer(QStringLiteral("rueckspiel_halter"), {art, db.pfad()});
        QVERIFY(!warteAufZeile(*halter, QStringLiteral("bereit")).isEmpty());
        const Stand vorher = Stand::von(db.pfad());

        const rueckspielen::Ergebnis e =
            rueckspielen::spieleZurueck(db.pfad(), quelle, kJetzt, &eigene);
        QVERIFY(!e.ok);
        QVERIFY2(e.meldung.contains(art == QLatin1String("arbeitsplatz")
                                        ? QStringLiteral("an einem anderen Arbeitsplatz")
                                        : QStringLiteral("Ein anderes Programm")),
                 qPrintable(e.meldung));
        QVERIFY(e.meldung.contains(QStringLiteral("nichts geändert")));
        gleich(Stand::von(db.pfad()), vorher);

        // Once the other one has gone, the same restore goes through.
        halter->closeWriteChannel();
        QVERIFY(halter->waitForFinished(10000));
        const rueckspielen::Ergebnis danach =
            rueckspielen::spieleZurueck(db.pfad(), quelle, kJetzt, &eigene);
        QVERIFY2(danach.ok, qPrintable(danach.meldung));
        QCOMPARE(auftraege(db.pfad()), qint64(2));
    }

    // While one program is alone with the file (restoring), another one cannot register, and
    // can once it is done.
    void alleinHaeltAndereFern() {
        TestDatenbank db;
        arbeitsplatz::Anmeldung a(db.pfad());
        QVERIFY(a.alleinNehmen());
        arbeitsplatz::Anmeldung b(db.pfad(), 100);
        QVERIFY(!b.angemeldet());
        QVERIFY(b.besetzt());
        a.alleinFreigeben();
        arbeitsplatz::Anmeldung c(db.pfad());
        QVERIFY(c.angemeldet());
        QVERIFY(!a.alleinNehmen());
        // A workstation that puts nothing beside the database registers through an existing lock
        // file only.
        QTemporaryDir anderer;
        const QString ohne = anderer.filePath(QStringLiteral("vardel.dat"));
        arbeitsplatz::Anmeldung nurLesend(ohne, 0, false);
        QVERIFY(!nurLesend.angemeldet());
        QVERIFY(!QFileInfo::exists(arbeitsplatz::sperrdatei(ohne)));
        arbeitsplatz::Anmeldung lesend(db.pfad(), 0, false);
        QVERIFY(lesend.angemeldet());
        QVERIFY(!a.alleinNehmen());
    }

    void beschaedigteSicherung_data() {
        QTest::addColumn<QString>("schaden");
        QTest::addColumn<QString>("grund");
        QTest::newRow("Seiten überschrieben") << "seiten"
                                              << "beschädigt";
        QTest::newRow("abgeschnitten") << "kurz"
                                       << "beschädigt";
        QTest::newRow("keine Datenbank") << "text"
                                         << "beschädigt";
        QTest::newRow("andere Version") << "version"
                                        << "keine Datenbank dieses Programms";
        QTest::newRow("Tabelle fehlt") << "tabelle"
                                       << "keine Datenbank dieses Programms";
        QTest::newRow("nicht vorhanden") << "fehlt"
                                         << "nicht gefunden";
    }
    void beschaedigteSicherung() {
        QFETCH(QString, schaden);
        QFETCH(QString, grund);
        TestDatenbank db;
        neueAuftraege(db.pfad(), 300, QStringLiteral("Alt"));
        const QString quelle = sicherungVon(db.pfad(), kJetzt.addDays(-1));
        QVERIFY(!quelle.isEmpty());
        if (schaden == QLatin1String("version") || schaden == QLatin1String("tabelle")) {
            Verbindung v(quelle);
            QSqlQuery q(v.db());
            QVERIFY(q.exec(schaden == QLatin1String("version")
                               ? QStringLiteral("UPDATE T_Version SET Version = '1.0'")
                               : QStringLiteral("DROP TABLE T_Uhrzeit")));
        } else if (schaden == QLatin1String("fehlt")) {
            QFile::remove(quelle);
        } else {
            QByteArray b = liesDatei(quelle);
            if (schaden == QLatin1String("seiten"))
                for (int i = 4096 * 2; i < b.size() - 4096; i += 4096)
                    b.replace(i + 100, 200, QByteArray(200, '\x5a'));
            else if (schaden == QLatin1String("kurz"))
                b.truncate(b.size() / 2);
            else
                b = "Keine Datenbank, nur ein Text.\n";
            QVERIFY(schreibeDatei(quelle, b));
        }
        neueAuftraege(db.pfad(), 1, QStringLiteral("Neu"));
        const Stand vorher = Stand::von(db.pfad());
        const rueckspielen::Ergebnis e =
            rueckspielen::spieleZurueck(db.pfad(), quelle, kJetzt, nullptr);
        QVERIFY(!e.ok);
        QVERIFY2(e.meldung.contains(grund), qPrintable(e.meldung));
        gleich(Stand::von(db.pfad()), vorher);
    }

    void fehlerInEinemSchritt_data() {
        QTest::addColumn<QString>("schritt");
        for (const char* s : {"kopieren", "pruefen", "sperren", "zaehler", "vorher", "ersetzen"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    // A failure at any step leaves the current file as it was, and nothing of the attempt.
    void fehlerInEinemSchritt() {
        QFETCH(QString, schritt);
        TestDatenbank db;
        setzeZaehler(db.pfad(), 5);
        const QString quelle = sicherungVon(db.pfad(), kJetzt.addDays(-1));
        neueAuftraege(db.pfad(), 1, QStringLiteral("Neu"));
        const Stand vorher = Stand::von(db.pfad());
        rueckspielen::setzeHaken([schritt](const char* s) { return schritt != QLatin1String(s); });
        const rueckspielen::Ergebnis e =
            rueckspielen::spieleZurueck(db.pfad(), quelle, kJetzt, nullptr);
        QVERIFY(!e.ok);
        QVERIFY2(e.meldung.contains(QStringLiteral("nichts geändert")), qPrintable(e.meldung));
        gleich(Stand::von(db.pfad()), vorher);
    }

    // A server database: refused while it holds tables (the message says the way through an
    // empty one and /kopie), restored into an empty one.
    void aufServer() {
        if (!testAufServer())
            QSKIP("runs against the test cluster (tst_rueckspielen_server)");
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("sicherung.dat"));
        QString fehler;
        QVERIFY2(schema::erzeugeDatenbank(datei, true, &fehler), qPrintable(fehler));
        const qint64 soll = auftraege(datei);
        TestDatenbank belegt;
        const rueckspielen::Ergebnis nein =
            rueckspielen::spieleAufServerZurueck(Datenbankort::aus(belegt.pfad()), datei);
        QVERIFY(!nein.ok);
        QVERIFY2(nein.meldung.contains(QStringLiteral("import /kopie")), qPrintable(nein.meldung));
        const QString leer = neueServerDb();
        const rueckspielen::Ergebnis ja =
            rueckspielen::spieleAufServerZurueck(Datenbankort::aus(leer), datei);
        QVERIFY2(ja.ok, qPrintable(ja.meldung));
        QCOMPARE(auftraege(leer), soll);
        loescheServerDb(leer);
    }

    // The menu entry follows "Sicherung erstellen …"; the choice lists the backups newest first
    // with their orders; the command restores the one chosen and says where the old file is.
    void ausDemMenue() {
        TestDatenbank db;
        neueAuftraege(db.pfad(), 1, QStringLiteral("Erste"));
        const QString aelter = sicherungVon(db.pfad(), kJetzt.addDays(-2));
        neueAuftraege(db.pfad(), 2, QStringLiteral("Zweite"));
        const QString neuer = sicherungVon(db.pfad(), kJetzt.addDays(-1));
        neueAuftraege(db.pfad(), 1, QStringLiteral("Dritte"));

        frmStart haupt;
        const QList<QAction*> eintraege = haupt.mnuDatei[1]->actions();
        const int erstellen = int(eintraege.indexOf(haupt.mnuSicherung));
        QCOMPARE(eintraege.value(erstellen + 1)->text(),
                 QString::fromUtf8("Sicherung zurückspielen …"));

        const QList<rueckspielen::Eintrag> liste = rueckspielen::sicherungen(db.pfad());
        Sicherungswahl wahl(liste);
        QTreeWidget* t = wahl.liste();
        QCOMPARE(t->topLevelItemCount(), 2);
        QCOMPARE(t->topLevelItem(0)->text(0), QStringLiteral("12.12.2026"));
        QCOMPARE(t->topLevelItem(0)->text(1), QStringLiteral("09:30:00"));
        QCOMPARE(t->topLevelItem(0)->text(2), QStringLiteral("3"));
        QCOMPARE(t->topLevelItem(1)->text(2), QStringLiteral("1"));
        QCOMPARE(wahl.gewaehlt(), neuer);

        SkriptDialoge d;
        sicherungslauf::setzeAuswahl(
            [&](const QList<rueckspielen::Eintrag>&) { return std::optional<QString>(aelter); });
        global().DbPfad = db.pfad();
        haupt.mnuRueckspielen->trigger();
        sicherungslauf::setzeAuswahl({});
        QCOMPARE(auftraege(db.pfad()), qint64(1));
        QCOMPARE(d.aufrufe.size(), 2);
        QCOMPARE(d.aufrufe.at(0).art, QStringLiteral("frage"));
        QVERIFY(d.aufrufe.at(1).text.contains(QString::fromUtf8("vom 11.12.2026 um 09:30 Uhr (1 "
                                                                "Aufträge) ist zurückgespielt")));
        QVERIFY(d.aufrufe.at(1).text.contains(QStringLiteral("-vor-rueckspielen.dat")));
    }
};

QTEST_MAIN(TestRueckspielen)
#include "tst_rueckspielen.moc"
