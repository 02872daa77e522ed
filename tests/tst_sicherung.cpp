// Backups of the shared file: a checked copy while another workstation keeps storing, the
// failures that leave nothing behind, the companion's "/sicherung", and the program's own
// backups (menu entry, automatic one, the newest 14 kept).

#include "sicherung.h"
#include "sicherungslauf.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QString importProgramm() {
    return qEnvironmentVariable("VARDEL_BIN_DIR") + QStringLiteral("/import");
}

// Rows of every table of the file, read on a connection of its own.
QList<QPair<QString, qint64>> zaehle(const QString& pfad) {
    QList<QPair<QString, qint64>> r;
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    q.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite%' ORDER BY name"));
    QStringList namen;
    while (q.next())
        namen << q.value(0).toString();
    for (const QString& t : namen) {
        QSqlQuery n(v.db());
        n.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t));
        n.next();
        r.append({t, n.value(0).toLongLong()});
    }
    return r;
}

QString pruefung(const QString& pfad) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
        return QStringLiteral("nicht lesbar");
    return q.value(0).toString();
}

// Orders enough for a file of several copy steps (about 12 MB).
void fuelle(TestDatenbank& db, int anzahl) {
    db.sql(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, M_Telefon, "
               "\"Innen/Aussen\", BemErkung, Telefonisch, Leerwohnung, M_Privat, A_ID) "
               "SELECT 'Mieter ' || i, 'Ort ' || (i % 97), 'Strasse ' || (i % 89), i, '0421 ' || "
               "i, 1 + i % 3, printf('%.40c', 'x'), 0, 0, 0, 1 + i % 5 FROM n")
               .arg(anzahl));
}

QStringList dateienIn(const QString& ordner) {
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestSicherung : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isoliereEinstellungen(); }

    // Another workstation stores orders in a loop all the while: none of its stores fails, the
    // copy passes the integrity check and holds the rows the source held when it was taken.
    void kopieUnterLast() {
        TestDatenbank db(true);
        fuelle(db, 120000);
        const qint64 vorher = db.wert("SELECT COUNT(*) FROM T_Gesamt").toLongLong();
        QTemporaryDir ziel;
        const QString stop = ziel.filePath(QStringLiteral("stop"));
        auto schreiber = starteHelfer(QStringLiteral("sicherung_schreiber"), {db.pfad(), stop});
        QVERIFY(!warteAufZeile(*schreiber, QStringLiteral("bereit")).isEmpty());

        const QString kopie = ziel.filePath(QStringLiteral("kopie.dat"));
        const sicherung::Ergebnis e = sicherung::kopiere(db.pfad(), kopie);
        QTest::qWait(200); // stores after the copy too
        QVERIFY(schreibeDatei(stop, ""));
        const QString ende = warteAufZeile(*schreiber, QStringLiteral("gespeichert"));
        QVERIFY(schreiber->waitForFinished(30000));
        QVERIFY2(e.ok, qPrintable(e.meldung));
        qInfo() << ende << "- längste Lesesperre" << e.laengsteSperreMs << "ms," << e.neustarts
                << "Neustarts";
        const QStringList teile = ende.split(' ');
        QCOMPARE(teile.value(3), QStringLiteral("0")); // no store failed
        QVERIFY(teile.value(1).toLongLong() > 1);

        QCOMPARE(pruefung(kopie), QStringLiteral("ok"));
        QCOMPARE(zaehle(kopie), e.anzahlen);
        qint64 inKopie = 0;
        for (const auto& [t, n] : e.anzahlen)
            if (t == QLatin1String("T_Gesamt"))
                inKopie = n;
        QVERIFY(inKopie >= vorher);
        QVERIFY(inKopie <= db.wert("SELECT COUNT(*) FROM T_Gesamt").toLongLong());
        QCOMPARE(dateienIn(ziel.path()), (QStringList{"kopie.dat", "stop"}));
    }

    void fehler_data() {
        QTest::addColumn<QString>("quelle"); // "db": the test database
        QTest::addColumn<QString>("ziel");   // relative to a fresh folder
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Ziel besteht") << "db"
                                      << "da.dat"
                                      << "besteht schon";
        QTest::newRow("Ordner fehlt") << "db"
                                      << "fehlt/k.dat"
                                      << "fehlt";
        QTest::newRow("Quelle fehlt") << "nichts.dat"
                                      << "k.dat"
                                      << "nicht gefunden";
        QTest::newRow("Quelle keine Datenbank") << "text.dat"
                                                << "k.dat"
                                                << "fehlgeschlagen";
    }
    void fehler() {
        QFETCH(QString, quelle);
        QFETCH(QString, ziel);
        QFETCH(QString, meldung);
        TestDatenbank db;
        QTemporaryDir dir;
        QVERIFY(schreibeDatei(dir.filePath("da.dat"), "alt"));
        QVERIFY(schreibeDatei(dir.filePath("text.dat"), QByteArray(8192, 'x')));
        const QString von = quelle == QLatin1String("db") ? db.pfad() : dir.filePath(quelle);
        const QStringList vorher = dateienIn(dir.path());
        const sicherung::Ergebnis e = sicherung::kopiere(von, dir.filePath(ziel));
        QVERIFY(!e.ok);
        QVERIFY2(e.meldung.contains(meldung), qPrintable(e.meldung));
        QCOMPARE(dateienIn(dir.path()), vorher);
        QCOMPARE(liesDatei(dir.filePath("da.dat")), QByteArray("alt"));
    }

    // The companion: the same copy from the command line; never over an existing ZIEL; a disk
    // that runs full (here: a file-size limit) leaves nothing.
    void companion() {
        TestDatenbank db(true);
        fuelle(db, 20000);
        QTemporaryDir dir;
        const QString ziel = dir.filePath(QStringLiteral("nacht.dat"));
        QProcess p;
        p.start(importProgramm(), {QStringLiteral("/sicherung"), db.pfad(), ziel});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(ziel));
        QCOMPARE(pruefung(ziel), QStringLiteral("ok"));
        QCOMPARE(zaehle(ziel), zaehle(db.pfad()));

        const QByteArray vorher = liesDatei(ziel);
        p.start(importProgramm(), {QStringLiteral("/sicherung"), db.pfad(), ziel});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("nicht überschrieben"));
        QCOMPARE(liesDatei(ziel), vorher);

        QTemporaryDir voll;
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("trap '' XFSZ; ulimit -f 256; exec \"$0\" "
                                "/sicherung \"$1\" \"$2\""),
                 importProgramm(), db.pfad(), voll.filePath(QStringLiteral("k.dat"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Keine Sicherung"));
        QCOMPARE(dateienIn(voll.path()), QStringList());
    }

    // "Sicherung erstellen …": a folder "Sicherungen" beside the database, the name after the
    // time, a message with the place; a folder that cannot be made gives a message.
    void ausDemMenue() {
        TestDatenbank db(true);
        SkriptDialoge d;
        QVERIFY(sicherungslauf::SicherungErstellen(db.pfad()));
        const QString ordner = QDir(db.verzeichnis()).filePath(QStringLiteral("db/Sicherungen"));
        const QStringList da = sicherung::vorhandene(ordner);
        QCOMPARE(da.size(), 1);
        QVERIFY(da[0].startsWith("vardel-" + QDate::currentDate().toString("yyyy-MM-dd") + "-"));
        QCOMPARE(d.aufrufe.size(), 1);
        QVERIFY(d.aufrufe[0].text.contains(QDir(ordner).filePath(da[0])));
        QCOMPARE(pruefung(QDir(ordner).filePath(da[0])), QStringLiteral("ok"));

        // "Sicherungen" is a file: no folder, no backup.
        TestDatenbank zweite;
        QVERIFY(schreibeDatei(QDir(zweite.verzeichnis()).filePath("db/Sicherungen"), "x"));
        QVERIFY(!sicherungslauf::SicherungErstellen(zweite.pfad()));
        QCOMPARE(d.aufrufe.size(), 2);
        QVERIFY(d.aufrufe[1].text.contains("nicht erstellt"));
    }

    // A database on a server is backed up by the server's tools: the menu says so, no automatic
    // backup is due, and nothing is created anywhere (a connection address is no path).
    void serverOhneDateisicherung() {
        QTemporaryDir arbeit;
        const QString vorher = QDir::currentPath();
        QVERIFY(QDir::setCurrent(arbeit.path()));
        const QString uri = QStringLiteral("postgresql://buero@server.firma.de:5432/vardel");
        SkriptDialoge d;
        const bool erstellt = sicherungslauf::SicherungErstellen(uri);
        const bool faellig =
            sicherungslauf::automatischFaellig(uri, QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        const QStringList angelegt =
            QDir(arbeit.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QDir::setCurrent(vorher);
        QVERIFY(!erstellt);
        QVERIFY(!faellig);
        QCOMPARE(sicherungslauf::ordner(uri), QString());
        QCOMPARE(angelegt, QStringList());
        QCOMPARE(d.aufrufe.size(), 1);
        QVERIFY2(d.aufrufe[0].text.contains(QStringLiteral("pg_dump")),
                 qPrintable(d.aufrufe[0].text));
    }

    // The automatic backup: due at the first start of a day when the newest one is older than a
    // day; a setting turns it off; the newest 14 are kept.
    void automatisch() {
        TestDatenbank db;
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Korvelin", "Korvelin");
        s.remove(QStringLiteral("Sicherung"));
        s.sync();
        const QDateTime jetzt(QDate(2026, 12, 13), QTime(8, 0));
        const QString ordner = sicherungslauf::ordner(db.pfad());
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt));
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(3600))); // same day
        QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt).ok);
        // The next day's first start: the newest backup is from an earlier day.
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(20 * 3600)));
        QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt.addSecs(20 * 3600)).ok);
        // A backup made today already (e.g. from the menu) counts.
        s.remove(QStringLiteral("Sicherung/LetzterTag"));
        s.sync();
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(21 * 3600)));
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt.addDays(2)));
        s.setValue(QStringLiteral("Sicherung/Automatisch"), false);
        s.sync();
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addDays(5)));
        s.remove(QStringLiteral("Sicherung"));
        s.sync();

        for (int i = 2; i <= 16; ++i)
            QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt.addDays(i)).ok);
        QCOMPARE(sicherung::raeumeAuf(ordner, sicherungslauf::kBehalten), 3);
        const QStringList bleibt = sicherung::vorhandene(ordner);
        QCOMPARE(bleibt.size(), 14);
        QCOMPARE(bleibt.first(), sicherung::dateiname(jetzt.addDays(16)));
        QCOMPARE(bleibt.last(), sicherung::dateiname(jetzt.addDays(3)));

        // In the background: the thread makes one and the program does not wait for it.
        s.remove(QStringLiteral("Sicherung"));
        s.sync();
        TestDatenbank dritte;
        QPointer<QThread> laeuft(sicherungslauf::automatisch(dritte.pfad()));
        QVERIFY(laeuft);
        QVERIFY(QTest::qWaitFor(
            [&] { return !sicherung::vorhandene(sicherungslauf::ordner(dritte.pfad())).isEmpty(); },
            30000));
        QVERIFY(!sicherungslauf::automatisch(dritte.pfad())); // once a day
        if (laeuft)
            laeuft->wait();
    }
};

QTEST_MAIN(TestSicherung)
#include "tst_sicherung.moc"
