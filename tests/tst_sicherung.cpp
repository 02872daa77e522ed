// Backups of the shared file: a checked copy while another workstation keeps storing, the
// failures that leave nothing behind, the companion's "/sicherung", and the program's own
// backups (menu entry, automatic one, the newest 14 kept).

#include "frmstart.h"
#include "schema.h"
#include "sicherung.h"
#include "sicherungslauf.h"
#include "testhilfe.h"
#include "verbindung.h"

#include "startzustand.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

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
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a backup run reported through its signal.
sicherung::Ergebnis warteAuf(sicherungslauf::Lauf* lauf) {
    std::optional<sicherung::Ergebnis> r;
    QObject kontext;
    QObject::connect(lauf, &sicherungslauf::Lauf::fertig, &kontext,
                     [&r](const sicherung::Ergebnis& e) { r = e; });
    if (!QTest::qWaitFor([&] { return r.has_value(); }, 60000)) {
        sicherung::Ergebnis e;
        e.meldung = QStringLiteral("keine Meldung");
        return e;
    }
    return *r;
}

QSettings einstellungen() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Korvelin", "Korvelin");
}

// A left-over of a killed backup: a hidden copy under the temporary name nobody holds.
QString
legeRestAn(const QString& ordner,
           const QString& name = QStringLiteral(".vardel-2026-12-12-080000-automatisch.dat.teil-"
                                                "4242-0badf00d")) {
    const QString pfad = QDir(ordner).filePath(name);
    schreibeDatei(pfad, QByteArray(65536, 'x'));
    return pfad;
}

// A file held the way a backup in progress holds its copy.
struct GehalteneDatei {
    explicit GehalteneDatei(const QString& pfad)
        : fd(::open(QFile::encodeName(pfad).constData(), O_RDWR | O_CLOEXEC)) {
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~GehalteneDatei() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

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
                << "Neustarts," << e.zwischenSyncs << "Zwischen-Syncs";
        // Seeing the stores, the copy made what it wrote durable bit by bit.
        QVERIFY(e.zwischenSyncs > 0);
        const QStringList teile = ende.split(' ');
        QCOMPARE(teile.value(3), QStringLiteral("0")); // no store failed
        QVERIFY(teile.value(1).toLongLong() > 1);

        QCOMPARE(pruefung(kopie), QStringLiteral("ok"));
        // Every count reported is the copy's, and the layout's tables and the program's own
        // (the history among them) are counted; the search indexes' tables need not be.
        const QList<QPair<QString, qint64>> alle = zaehle(kopie);
        QStringList gezaehlt;
        for (const auto& t : e.anzahlen) {
            QVERIFY2(alle.contains(t), qPrintable(t.first));
            gezaehlt << t.first;
        }
        for (const QString& t : schema::tabellenNamen() + schema::eigeneTabellen())
            QVERIFY2(gezaehlt.contains(t), qPrintable(t));
        qint64 inKopie = 0;
        for (const auto& [t, n] : e.anzahlen)
            if (t == QLatin1String("T_Gesamt"))
                inKopie = n;
        QVERIFY(inKopie >= vorher);
        QVERIFY(inKopie <= db.wert("SELECT COUNT(*) FROM T_Gesamt").toLongLong());
        QCOMPARE(dateienIn(ziel.path()), (QStringList{"kopie.dat", "stop"}));
    }

    // The history's rows are checked against the count kept beside them in the copy (the source
    // is not counted while it is held): a copy whose history disagrees with that count is
    // refused, one that agrees is kept.
    void verlaufGezaehlt_data() {
        QTest::addColumn<int>("verschoben");
        QTest::newRow("stimmt") << 0;
        QTest::newRow("eine Zeile zu viel gezählt") << 1;
    }
    void verlaufGezaehlt() {
        QFETCH(int, verschoben);
        TestDatenbank db(true);
        db.sql(QStringLiteral("INSERT INTO vardel_verlauf (Auftragsnummer, Zeit, Feld) VALUES (1, "
                              "'2026-12-13T10:00:00+01:00', 'M_Name'), (1, "
                              "'2026-12-13T10:01:00+01:00', 'M_Wohnort')"));
        db.sql(QStringLiteral("UPDATE vardel_anzahl SET anzahl = anzahl + %1 WHERE tabelle = "
                              "'vardel_verlauf'")
                   .arg(verschoben));
        QTemporaryDir ziel;
        const sicherung::Ergebnis e = sicherung::kopiere(db.pfad(), ziel.filePath("k.dat"));
        QCOMPARE(e.ok, verschoben == 0);
        if (verschoben) {
            QVERIFY2(e.meldung.contains(QStringLiteral("nicht dieselbe Zahl")),
                     qPrintable(e.meldung));
            QCOMPARE(dateienIn(ziel.path()), QStringList());
            return;
        }
        QCOMPARE(e.zwischenSyncs, 0); // nobody stored: the copy is synced once, at its end
        const qint64 rows = db.wert("SELECT COUNT(*) FROM vardel_verlauf").toLongLong();
        QVERIFY(rows >= 2);
        QVERIFY(e.anzahlen.contains(qMakePair(QStringLiteral("vardel_verlauf"), rows)));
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
        QTest::newRow("Quelle beschädigt") << "kaputt.dat"
                                           << "k.dat"
                                           << "beschädigt";
    }
    void fehler() {
        QFETCH(QString, quelle);
        QFETCH(QString, ziel);
        QFETCH(QString, meldung);
        TestDatenbank db;
        QTemporaryDir dir;
        QVERIFY(schreibeDatei(dir.filePath("da.dat"), "alt"));
        QVERIFY(schreibeDatei(dir.filePath("text.dat"), QByteArray(8192, 'x')));
        // A database whose second page (the root of a table) was overwritten.
        QByteArray kaputt = liesDatei(db.pfad());
        QVERIFY(kaputt.size() >= 3 * 4096);
        kaputt.replace(4096, 4096, QByteArray(4096, '\xff'));
        QVERIFY(schreibeDatei(dir.filePath("kaputt.dat"), kaputt));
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
    // time and marked as made by hand, a message with the place, reported through the run's
    // signal; a second one in the same second gets a name of its own; "Sicherungen" being a file
    // gives a message.
    void ausDemMenue() {
        TestDatenbank db(true);
        SkriptDialoge d;
        sicherungslauf::Lauf* lauf = sicherungslauf::SicherungErstellen(db.pfad());
        QVERIFY(lauf);
        const sicherung::Ergebnis e = warteAuf(lauf);
        QVERIFY2(e.ok, qPrintable(e.meldung));
        const QString ordner = QDir(db.verzeichnis()).filePath(QStringLiteral("db/Sicherungen"));
        const QStringList da = sicherung::vorhandene(ordner);
        QCOMPARE(da.size(), 1);
        QVERIFY(da[0].startsWith("vardel-" + QDate::currentDate().toString("yyyy-MM-dd") + "-"));
        QVERIFY(da[0].endsWith("-manuell.dat"));
        QCOMPARE(d.aufrufe.size(), 1);
        QVERIFY(d.aufrufe[0].text.contains(QDir(ordner).filePath(da[0])));
        QCOMPARE(pruefung(QDir(ordner).filePath(da[0])), QStringLiteral("ok"));

        const QDateTime jetzt = QDateTime::currentDateTime();
        const sicherung::Ergebnis eins = sicherungslauf::erstelle(db.pfad(), jetzt);
        const sicherung::Ergebnis zwei = sicherungslauf::erstelle(db.pfad(), jetzt);
        QVERIFY2(eins.ok && zwei.ok, qPrintable(eins.meldung + zwei.meldung));
        QVERIFY(eins.ziel != zwei.ziel);
        QCOMPARE(sicherung::vorhandene(ordner).size(), 3);

        // "Sicherungen" is a file: no folder, no backup.
        TestDatenbank zweite;
        QVERIFY(schreibeDatei(QDir(zweite.verzeichnis()).filePath("db/Sicherungen"), "x"));
        const sicherung::Ergebnis nicht =
            warteAuf(sicherungslauf::SicherungErstellen(zweite.pfad()));
        QVERIFY(!nicht.ok);
        QCOMPARE(d.aufrufe.size(), 2);
        QVERIFY(d.aufrufe[1].text.contains("nicht erstellt"));
        QVERIFY2(d.aufrufe[1].text.contains("kein Ordner"), qPrintable(d.aufrufe[1].text));
    }

    // A database on a server is backed up by the server's tools: the menu says so, no automatic
    // backup is due, and nothing is created anywhere (a connection address is no path).
    void serverOhneDateisicherung() {
        QTemporaryDir arbeit;
        const QString vorher = QDir::currentPath();
        QVERIFY(QDir::setCurrent(arbeit.path()));
        const QString uri = QStringLiteral("postgresql://buero@server.firma.de:5432/vardel");
        SkriptDialoge d;
        const sicherung::Ergebnis e = warteAuf(sicherungslauf::SicherungErstellen(uri));
        const bool faellig =
            sicherungslauf::automatischFaellig(uri, QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        const bool gestartet = sicherungslauf::automatisch(uri, 0) != nullptr;
        const QStringList angelegt =
            QDir(arbeit.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QDir::setCurrent(vorher);
        QVERIFY(!e.ok);
        QVERIFY(!faellig);
        QVERIFY(!gestartet);
        QCOMPARE(sicherungslauf::ordner(uri), QString());
        QCOMPARE(angelegt, QStringList());
        QCOMPARE(d.aufrufe.size(), 1);
        QVERIFY2(d.aufrufe[0].text.contains(QStringLiteral("pg_dump")),
                 qPrintable(d.aufrufe[0].text));
    }

    // The automatic backup: due at the first start of a day until a checked backup of that day
    // exists; a setting turns it off; the newest 14 automatic ones are kept, those made by hand
    // and those of earlier versions stay.
    void automatisch() {
        TestDatenbank db;
        QSettings s = einstellungen();
        s.remove(QStringLiteral("Sicherung"));
        s.sync();
        const QDateTime jetzt(QDate(2026, 12, 13), QTime(8, 0));
        const QString ordner = sicherungslauf::ordner(db.pfad());
        const auto automatisch = sicherung::Art::Automatisch;
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt));
        // Asking does not mark the day: without a backup it is still due.
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(3600)));
        QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt, automatisch).ok);
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(3600))); // same day
        // The next day's first start: the newest backup is from an earlier day.
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(20 * 3600)));
        // A backup made by hand today counts.
        QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt.addSecs(20 * 3600)).ok);
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(21 * 3600)));
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt.addDays(2)));
        s.setValue(QStringLiteral("Sicherung/Automatisch"), false);
        s.sync();
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addDays(5)));
        s.remove(QStringLiteral("Sicherung"));
        s.sync();

        // One of an earlier version (name without seconds or kind) stays as well.
        QVERIFY(QFile::copy(QDir(ordner).filePath(sicherung::vorhandene(ordner).last()),
                            QDir(ordner).filePath("vardel-2026-11-01-0800.dat")));
        for (int i = 2; i <= 16; ++i)
            QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt.addDays(i), automatisch).ok);
        // 16 automatic ones: the two oldest go.
        QCOMPARE(sicherung::raeumeAuf(ordner, sicherungslauf::kBehalten), 2);
        const QStringList bleibt = sicherung::vorhandene(ordner);
        QCOMPARE(bleibt.size(), 16);
        QCOMPARE(bleibt.first(), sicherung::dateiname(jetzt.addDays(16), automatisch));
        QVERIFY(bleibt.contains(
            sicherung::dateiname(jetzt.addSecs(20 * 3600), sicherung::Art::VonHand)));
        QVERIFY(bleibt.contains("vardel-2026-11-01-0800.dat"));
        QVERIFY(!bleibt.contains(sicherung::dateiname(jetzt, automatisch)));
        QVERIFY(!bleibt.contains(sicherung::dateiname(jetzt.addDays(2), automatisch)));
        QCOMPARE(bleibt.last(), QStringLiteral("vardel-2026-11-01-0800.dat"));

        // In the background: the run makes one, reports it, and the program does not wait.
        TestDatenbank dritte;
        sicherungslauf::Lauf* lauf = sicherungslauf::automatisch(dritte.pfad(), 0);
        QVERIFY(lauf);
        const sicherung::Ergebnis e = warteAuf(lauf);
        QVERIFY2(e.ok, qPrintable(e.meldung));
        QVERIFY(e.ziel.endsWith("-automatisch.dat"));
        QVERIFY(sicherungslauf::statuszeile(e).contains(QFileInfo(e.ziel).fileName()));
        QCOMPARE(sicherung::vorhandene(sicherungslauf::ordner(dritte.pfad())).size(), 1);
        QVERIFY(!sicherungslauf::automatisch(dritte.pfad(), 0)); // once a day
    }

    // A backup that fails marks nothing: the error file and the status line say why, and the
    // next start tries again and succeeds once the cause is gone.
    void fehlschlagWirdWiederholt() {
        TestDatenbank db; // its folder is the program's data folder as well
        QVERIFY(QDir().mkpath(global().datenVerzeichnis()));
        const QString fehlerLog = global().datenVerzeichnis() + global().FehlerLog;
        const QString ordner = sicherungslauf::ordner(db.pfad());
        QVERIFY(schreibeDatei(ordner, "kein Ordner"));

        sicherungslauf::Lauf* lauf = sicherungslauf::automatisch(db.pfad(), 0);
        QVERIFY(lauf);
        const sicherung::Ergebnis e = warteAuf(lauf);
        QVERIFY(!e.ok);
        const QString zeile = sicherungslauf::statuszeile(e);
        QVERIFY2(zeile.contains("fehlgeschlagen") && zeile.contains("kein Ordner"),
                 qPrintable(zeile));
        QVERIFY(zeile.contains("nächsten Start"));
        const QString log = QString::fromUtf8(liesDatei(fehlerLog));
        QVERIFY2(log.contains("tägliche Sicherung ist fehlgeschlagen") &&
                     log.contains("kein Ordner"),
                 qPrintable(log));
        QCOMPARE(log.count('\n'), 1);

        QVERIFY(QFile::remove(ordner));
        lauf = sicherungslauf::automatisch(db.pfad(), 0);
        QVERIFY(lauf);
        QVERIFY(warteAuf(lauf).ok);
        QVERIFY(!sicherungslauf::automatisch(db.pfad(), 0));
    }

    // The main window shows the outcome in its status bar; a failure stays and brings out the
    // error-file entries, since the reason went into "fehler.log".
    void statusleiste() {
        TestDatenbank db;
        frmStart f;
        f.setzeFehlerEintraegeSichtbar(false);
        sicherung::Ergebnis e;
        e.meldung = QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Sicherung.");
        QVERIFY(QDir().mkpath(global().datenVerzeichnis()));
        QVERIFY(sicherungslauf::schreibeFehlerdatei(e.meldung));
        f.zeigeSicherungsstand(sicherungslauf::statuszeile(e), true);
        auto* zeile = f.findChild<QLabel*>(QStringLiteral("Sicherungsstand"));
        QVERIFY(zeile);
        QVERIFY(!zeile->isHidden());
        QVERIFY(zeile->text().startsWith("Tägliche Sicherung fehlgeschlagen: Auf dem Datenträger"));
        QVERIFY(!zeile->text().contains('\n'));
        QVERIFY(f.mnuDB[4]->isVisible());
        e.ok = true;
        e.meldung.clear();
        e.ziel = QStringLiteral("/x/Sicherungen/vardel-2026-12-13-080000-automatisch.dat");
        f.zeigeSicherungsstand(sicherungslauf::statuszeile(e), false);
        QCOMPARE(zeile->text(), QStringLiteral("Tägliche Sicherung erstellt: "
                                               "vardel-2026-12-13-080000-automatisch.dat"));
        // Nothing to say after a stopped run.
        sicherung::Ergebnis halt;
        halt.abgebrochen = true;
        QCOMPARE(sicherungslauf::statuszeile(halt), QString());
    }

    // A workstation whose clock ran ahead left a backup "from the future": it does not stop the
    // backups of the days before it.
    void nameInDerZukunft() {
        TestDatenbank db;
        const QDateTime jetzt(QDate(2026, 12, 13), QTime(8, 0));
        QVERIFY(sicherungslauf::erstelle(db.pfad(), QDateTime(QDate(2099, 1, 1), QTime(9, 0)),
                                         sicherung::Art::Automatisch)
                    .ok);
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt));
        QVERIFY(sicherungslauf::erstelle(db.pfad(), jetzt, sicherung::Art::Automatisch).ok);
        QVERIFY(!sicherungslauf::automatischFaellig(db.pfad(), jetzt.addSecs(60)));
        QVERIFY(sicherungslauf::automatischFaellig(db.pfad(), jetzt.addDays(1)));
    }

    // The rotation deletes only its own: automatic backups that are regular files holding a
    // database, in a folder that is no link.
    void aufraeumenNurEigenes_data() {
        QTest::addColumn<QString>("fremd"); // what else stands in the folder
        QTest::addColumn<bool>("ordnerAlsLink");
        QTest::addColumn<int>("geloescht");
        QTest::newRow("Link mit dem Namen einer Sicherung") << "link" << false << 1;
        QTest::newRow("Textdatei mit dem Namen einer Sicherung") << "text" << false << 1;
        QTest::newRow("Ordner ist ein Link") << "" << true << -1;
    }
    void aufraeumenNurEigenes() {
        QFETCH(QString, fremd);
        QFETCH(bool, ordnerAlsLink);
        QFETCH(int, geloescht);
        TestDatenbank db;
        QTemporaryDir woanders;
        const QString nutzerDatei = woanders.filePath("brief.odt");
        QVERIFY(schreibeDatei(nutzerDatei, "Brief"));
        const QString echt = sicherungslauf::ordner(db.pfad());
        QString ordner = echt;
        if (ordnerAlsLink) {
            ordner = woanders.filePath("Sicherungen");
            QVERIFY(QDir().mkpath(ordner));
            QVERIFY(QFile::link(ordner, echt));
        }
        const QDateTime t(QDate(2026, 12, 1), QTime(8, 0));
        const auto automatisch = sicherung::Art::Automatisch;
        for (int i = 0; i < 3; ++i)
            QVERIFY(sicherungslauf::erstelle(db.pfad(), t.addDays(i), automatisch).ok);
        // The oldest names, so that a rotation that took them for backups would delete them.
        const QString alt1 = QDir(echt).filePath(sicherung::dateiname(t.addDays(-2), automatisch));
        const QString alt2 = QDir(echt).filePath(sicherung::dateiname(t.addDays(-1), automatisch));
        if (fremd == QLatin1String("link")) {
            QVERIFY(QFile::link(nutzerDatei, alt1));
            QVERIFY(QFile::link(nutzerDatei, alt2));
        } else if (fremd == QLatin1String("text")) {
            QVERIFY(schreibeDatei(alt1, "Notizen"));
            QVERIFY(schreibeDatei(alt2, QByteArray(8192, 'y')));
        }
        const QStringList vorher = dateienIn(ordner);
        QCOMPARE(sicherung::raeumeAuf(echt, 2), geloescht);
        QCOMPARE(liesDatei(nutzerDatei), QByteArray("Brief"));
        if (ordnerAlsLink) {
            QCOMPARE(dateienIn(ordner), vorher);
            return;
        }
        QVERIFY(QFileInfo(alt1).isSymLink() || QFileInfo(alt1).isFile());
        QVERIFY(QFileInfo(alt2).isSymLink() || QFileInfo(alt2).isFile());
        QVERIFY(!QFile::exists(QDir(echt).filePath(sicherung::dateiname(t, automatisch))));
        if (fremd == QLatin1String("text"))
            QCOMPARE(liesDatei(alt1), QByteArray("Notizen"));
    }

    // A killed backup leaves its hidden copy behind: the next start removes it (and only it);
    // a copy that a backup in progress holds stays, and no second backup starts beside it.
    void resteGetoeteterLaeufe() {
        TestDatenbank db;
        const QString ordner = sicherungslauf::ordner(db.pfad());
        QVERIFY(QDir().mkpath(ordner));
        const QString rest = legeRestAn(ordner);
        const QString fremd = QDir(ordner).filePath(".versteckt.teil");
        QVERIFY(schreibeDatei(fremd, "fremd"));
        const QString inArbeit =
            legeRestAn(ordner, ".vardel-2026-12-13-080000-automatisch.dat.teil-777-deadbeef");
        {
            GehalteneDatei gehalten(inArbeit);
            QVERIFY(gehalten.fd >= 0);
            QVERIFY(!sicherungslauf::automatisch(db.pfad(), 0));
            QVERIFY(!QFile::exists(rest));
            QVERIFY(QFile::exists(inArbeit));
        }
        QCOMPARE(sicherung::entferneReste(ordner), 1);
        QCOMPARE(dateienIn(ordner), QStringList{".versteckt.teil"});

        // The companion's copy into any folder clears what a killed run left there.
        QTemporaryDir ziel;
        legeRestAn(ziel.path(), ".nacht.dat.teil-1-00000001");
        QVERIFY(sicherung::kopiere(db.pfad(), ziel.filePath("nacht.dat")).ok);
        QCOMPARE(dateienIn(ziel.path()), QStringList{"nacht.dat"});
    }

    // A real kill: the companion killed in the middle of a copy leaves its hidden copy; the next
    // backup into that folder removes it.
    void getoetet() {
        TestDatenbank db(true);
        fuelle(db, 150000);
        QTemporaryDir ziel;
        QProcess p;
        p.start(importProgramm(),
                {QStringLiteral("/sicherung"), db.pfad(), ziel.filePath(QStringLiteral("k.dat"))});
        QVERIFY(p.waitForStarted());
        const bool gesehen = QTest::qWaitFor(
            [&] {
                for (const QString& n : dateienIn(ziel.path()))
                    if (n.contains(".teil-") && QFileInfo(ziel.filePath(n)).size() > 0)
                        return true;
                return false;
            },
            30000);
        p.kill();
        p.waitForFinished();
        if (!gesehen || dateienIn(ziel.path()).contains("k.dat"))
            QSKIP("the copy ended before it could be killed");
        QCOMPARE(dateienIn(ziel.path()).size(), 1);
        QCOMPARE(sicherung::entferneReste(ziel.path()), 1);
        QCOMPARE(dateienIn(ziel.path()), QStringList());
    }

    // A stopped backup (the clerk's button, or the program's end) leaves nothing behind.
    void abbruch() {
        TestDatenbank db(true);
        fuelle(db, 60000);
        std::atomic_bool halt{true};
        const sicherung::Ergebnis e = sicherungslauf::erstelle(
            db.pfad(), QDateTime::currentDateTime(), sicherung::Art::VonHand, &halt);
        QVERIFY(!e.ok);
        QVERIFY(e.abgebrochen);
        QCOMPARE(dateienIn(sicherungslauf::ordner(db.pfad())), QStringList());

        // The program's end while the automatic one waits or runs.
        sicherungslauf::Lauf* lauf = sicherungslauf::automatisch(db.pfad(), 0);
        QVERIFY(lauf);
        QTest::qWait(50);
        sicherungslauf::Lauf::beendeAlle();
        const sicherung::Ergebnis ende = warteAuf(lauf);
        QVERIFY2(ende.ok || ende.abgebrochen, qPrintable(ende.meldung));
        for (const QString& n : dateienIn(sicherungslauf::ordner(db.pfad())))
            QVERIFY2(!n.contains(".teil-"), qPrintable(n));
    }

    // The source in WAL mode: the copy is a file in the rollback journal with nothing beside it.
    // A source left by an interrupted store (a hot journal beside it) is named as the cause.
    void quelleImWalModus() {
        TestDatenbank db(true);
        {
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(db.pfad()).constData(), &h), SQLITE_OK);
            QCOMPARE(sqlite3_exec(h,
                                  "PRAGMA journal_mode=WAL; INSERT INTO T_Wannen VALUES "
                                  "('Wal');",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            // Kept open: the "-wal" file holds the last insert.
            QTemporaryDir ziel;
            const QString k = ziel.filePath("k.dat");
            const sicherung::Ergebnis e = sicherung::kopiere(db.pfad(), k);
            sqlite3_close(h);
            QVERIFY2(e.ok, qPrintable(e.meldung));
            QCOMPARE(dateienIn(ziel.path()), QStringList{"k.dat"});
            QCOMPARE(liesDatei(k).mid(18, 2), QByteArray("\x01\x01", 2));
            Verbindung v(k);
            QSqlQuery q(v.db());
            QVERIFY(q.exec("SELECT count(*) FROM T_Wannen WHERE Wannenvorschlag = 'Wal'") &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
    }

    void quelleMitHeissemJournal() {
        TestDatenbank db(true);
        fuelle(db, 20000);
        QTemporaryDir kopie;
        const QString quelle = kopie.filePath("q.dat");
        {
            // A store caught in the middle: the file and its journal as a killed workstation
            // leaves them.
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(db.pfad()).constData(), &h), SQLITE_OK);
            sqlite3_exec(h,
                         "PRAGMA cache_size=10; BEGIN; UPDATE T_Gesamt SET M_Name = M_Name || "
                         "'x';",
                         nullptr, nullptr, nullptr);
            QVERIFY(QFile::exists(db.pfad() + "-journal"));
            QVERIFY(QFile::copy(db.pfad(), quelle));
            QVERIFY(QFile::copy(db.pfad() + "-journal", quelle + "-journal"));
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        }
        const sicherung::Ergebnis e = sicherung::kopiere(quelle, kopie.filePath("k.dat"));
        QVERIFY(!e.ok);
        QVERIFY2(e.meldung.contains("q.dat-journal") && e.meldung.contains("abgebrochenen"),
                 qPrintable(e.meldung));
        QVERIFY(!e.meldung.contains("nicht schreiben"));
        QCOMPARE(dateienIn(kopie.path()), (QStringList{"q.dat", "q.dat-journal"}));
    }
};

QTEST_MAIN(TestSicherung)
#include "tst_sicherung.moc"
