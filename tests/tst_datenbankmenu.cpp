/*
 * Tests the database menu: the prompt that sets the database location for the next start, copying
 * the two error files from the program's db folder to a removable medium, deleting them, and
 * choosing a removable medium from a list of mount points. Before every test, init points AppPfad
 * at a freshly emptied program folder holding only db/ and empties the medium folder; initTestCase
 * isolates the settings once. Most tests queue answers in a SkriptDialoge and then compare the
 * kind, title, text and default of each dialog it lists in aufrufe. One test drives the real input
 * dialog through a timer instead. The copy and delete tests plant files, links, pipes or folders,
 * then check the return value, the messages and what is left on disk.
 */
#include "datenbankmenu.h"
#include "einstellungen.h"
#include "startzustand.h"
#include "testhilfe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {

// Expected prompt text, compared character for character, including its CRLF line breaks.
const QString kPrompt = QStringLiteral("Geben Sie den Verzeichnispfad ein.\r\nFalls Sie Ihn nicht "
                                       "kennen,\r\nfragen Sie den Netzwerkadministrator");

} // namespace

// The menu "D&atenbank": location for the next start and the two error files, in temporary
// folders (program folder, settings, medium).
class TestDatenbankMenue : public QObject {
    Q_OBJECT

    QTemporaryDir m_app;    // AppPfad with db/
    // Both temporary folders live as long as the test object; init empties and recreates them
    // before each test, so no test sees another's files.
    QTemporaryDir m_medium; // root of the removable medium
    // Path of a file in the program's db folder, where the error files are read from and deleted.
    QString db(const QString& datei) const { return m_app.filePath(QStringLiteral("db/") + datei); }
    QString medium(const QString& datei) const { return m_medium.filePath(datei); }

private slots:
    // Runs once, before any test, so that storing a location never touches the real settings.
    void initTestCase() { isoliereEinstellungen(); }

    // AppPfad must be set before any menu call, because the error files are looked up under it.
    void init() {
        global().AppPfad = m_app.path();
        // The temporary folder itself is removed; mkpath of db recreates it together with db/.
        QDir(m_app.path()).removeRecursively();
        QDir().mkpath(m_app.filePath(QStringLiteral("db")));
        QDir(m_medium.path()).removeRecursively();
        QDir().mkpath(m_medium.path());
    }

    void verzeichnis_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<std::optional<QString>>("antwort");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("meldung");
        const QString gut =
            QStringLiteral("Beenden Sie das Programm, um die Einstellung zu übernehmen");
        const QString fehler = QStringLiteral("Fehler bei der Eingabe");
        QTest::newRow("neuer Pfad")
            << QString() << std::optional<QString>(QStringLiteral("/srv/x.dat"))
            << QStringLiteral("/srv/x.dat") << gut;
        // Tabs and blanks are trimmed only at the ends; the blank inside "Meine Daten" must
        // survive.
        QTest::newRow("Leerzeichen außen entfernt, innen bleiben")
            << QStringLiteral("/alt/vardel.dat")
            << std::optional<QString>(QStringLiteral(" \t//nas/Meine Daten/ "))
            << QStringLiteral("//nas/Meine Daten/") << gut;
        QTest::newRow("Server mit Leerzeichen außen")
            << QStringLiteral("/alt/vardel.dat")
            << std::optional<QString>(QStringLiteral(" postgresql://buero@db/vardel\n"))
            << QStringLiteral("postgresql://buero@db/vardel") << gut;
        QTest::newRow("nur Leerzeichen")
            << QStringLiteral("/alt/vardel.dat") << std::optional<QString>(QStringLiteral("   "))
            << QStringLiteral("/alt/vardel.dat") << fehler;
        QTest::newRow("leer") << QStringLiteral("/alt/vardel.dat")
                              << std::optional<QString>(QString())
                              << QStringLiteral("/alt/vardel.dat") << fehler;
        QTest::newRow("abgebrochen")
            << QStringLiteral("/alt/vardel.dat") << std::optional<QString>()
            << QStringLiteral("/alt/vardel.dat") << fehler;
    }

    // Each row expects exactly one prompt, prefilled with the old setting, followed by one notice,
    // even when the input is rejected or cancelled.
    void verzeichnis() {
        QFETCH(QString, vorher);
        QFETCH(std::optional<QString>, antwort);
        QFETCH(QString, nachher);
        QFETCH(QString, meldung);
        einstellung::setzeDatenbankPfad(vorher);
        // Set to a different path so the final check can tell the setting apart from the path the
        // running program uses.
        global().DbPfad = QStringLiteral("/beim/start/vardel.dat");
        SkriptDialoge d;
        d.eingabeAntworten << antwort;

        DatenbankMenue::Verzeichniseinstellungen();

        QCOMPARE(d.aufrufe.size(), 2);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("eingabe"));
        QCOMPARE(d.aufrufe[0].titel, QStringLiteral("Datenbank-Pfadeingabe"));
        QCOMPARE(d.aufrufe[0].text, kPrompt);
        QCOMPARE(d.aufrufe[0].vorgabe, vorher);
        QCOMPARE(d.aufrufe[1].art, QStringLiteral("hinweis"));
        QCOMPARE(d.aufrufe[1].titel, kAppTitel);
        QCOMPARE(d.aufrufe[1].text, meldung);
        QCOMPARE(einstellung::datenbankPfad(), nachher);
        // The running program keeps the database it opened at start-up.
        QCOMPARE(global().DbPfad, QStringLiteral("/beim/start/vardel.dat"));
    }

    // A folder is no database: without "vardel.dat" in it the clerk is told at once and asked
    // again with what was typed; with one, that file is taken.
    void verzeichnisOrdner_data() {
        QTest::addColumn<bool>("mitDatei");   // the folder holds vardel.dat
        QTest::addColumn<QString>("zweite");  // the second answer ("" cancels)
        QTest::addColumn<QString>("nachher"); // "<ordner>" stands for the typed folder
        QTest::addColumn<QStringList>("arten");
        QTest::newRow("Ordner mit vardel.dat")
            << true << ""
            << "<ordner>/vardel.dat" << QStringList{"eingabe", "hinweis"};
        QTest::newRow("leerer Ordner, dann die Datei")
            << false << "<ordner>/auftraege.dat"
            << "<ordner>/auftraege.dat" << QStringList{"eingabe", "hinweis", "eingabe", "hinweis"};
        QTest::newRow("leerer Ordner, dann abgebrochen")
            << false << ""
            << "/alt/vardel.dat" << QStringList{"eingabe", "hinweis", "eingabe", "hinweis"};
    }

    void verzeichnisOrdner() {
        QFETCH(bool, mitDatei);
        QFETCH(QString, zweite);
        QFETCH(QString, nachher);
        QFETCH(QStringList, arten);
        QTemporaryDir ordner;
        if (mitDatei) {
            QFile f(ordner.filePath(QStringLiteral("vardel.dat")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The temporary folder's path is only known at run time, so the placeholder in the data
        // rows is replaced here.
        zweite.replace(QStringLiteral("<ordner>"), ordner.path());
        nachher.replace(QStringLiteral("<ordner>"), ordner.path());
        einstellung::setzeDatenbankPfad(QStringLiteral("/alt/vardel.dat"));
        SkriptDialoge d;
        d.eingabeAntworten << ordner.path();
        // An empty second answer becomes nullopt, which stands for cancelling the second prompt.
        // In the first row the folder holds vardel.dat, so a second prompt is never shown.
        d.eingabeAntworten << (zweite.isEmpty() ? std::optional<QString>() : zweite);

        DatenbankMenue::Verzeichniseinstellungen();

        QStringList gezeigt;
        for (const auto& a : d.aufrufe)
            gezeigt << a.art;
        QCOMPARE(gezeigt, arten);
        QCOMPARE(einstellung::datenbankPfad(), nachher);
        if (!mitDatei) {
            // The notice about the folder must come right after the first prompt, before the clerk
            // is asked again.
            QVERIFY2(d.aufrufe[1].text.contains(QStringLiteral("ist ein Ordner")),
                     qPrintable(d.aufrufe[1].text));
            QCOMPARE(d.aufrufe[2].vorgabe, ordner.path()); // asked again with what was typed
        }
    }

    // A server's URI with a password, in any of its forms, never reaches the settings: the old
    // place stays, and the message says where a password belongs without repeating it.
    void kennwortNieGespeichert_data() {
        // Each row hides a password in a different way: after the user in the URI, with leading
        // blanks or a tab, with "postgres:" or a capital letter, without "//", as a password
        // parameter, or containing a blank that no URI allows.
        QTest::addColumn<QString>("antwort");
        QTest::newRow("URI") << "postgresql://buero:geheim@db/vardel";
        QTest::newRow("Leerzeichen davor") << " postgresql://buero:geheim@db/vardel";
        QTest::newRow("Tabulator davor, postgres://") << "\tpostgres://buero:geheim@db:5432/vardel";
        QTest::newRow("ohne //") << "postgresql:buero:geheim@db/vardel";
        QTest::newRow("ohne // mit Leerzeichen") << "  Postgresql:buero:geheim@db";
        QTest::newRow("Parameter") << "postgresql://buero@db/vardel?password=geheim";
        QTest::newRow("Parameter ohne //") << "postgres:db?password=geheim";
        QTest::newRow("Zeichen, die keine URI erlaubt") << "postgresql://buero:ge heim@db/vardel";
    }
    void kennwortNieGespeichert() {
        QFETCH(QString, antwort);
        einstellung::setzeDatenbankPfad(QStringLiteral("/alt/vardel.dat"));
        SkriptDialoge d;
        d.eingabeAntworten << antwort;
        DatenbankMenue::Verzeichniseinstellungen();
        QCOMPARE(d.aufrufe.size(), 2);
        QVERIFY2(d.aufrufe[1].text.contains(QLatin1String(".pgpass")),
                 qPrintable(d.aufrufe[1].text));
        // Neither spelling of the password may appear in the notice, not even the one with the
        // blank.
        QVERIFY(!d.aufrufe[1].text.contains(QLatin1String("geheim")));
        QVERIFY(!d.aufrufe[1].text.contains(QLatin1String("ge heim")));
        QCOMPARE(einstellung::datenbankPfad(), QStringLiteral("/alt/vardel.dat"));
        // The settings file is read as raw bytes, so a password written under any key would still
        // be found.
        QVERIFY(!liesDatei(einstellung::einstellungsDatei()).contains("geheim"));
    }

    // The real location prompt shows its whole title, its three lines and at least 80
    // characters of a path.
    void verzeichnisEingabeBreit() {
        // At least 80 characters long, so that the width check below measures a full 80
        // characters.
        const QString pfad = QStringLiteral("/srv/netzlaufwerk/buero-hamburg/auftragsverwaltung/"
                                            "datenbanken/Vardel-2026/vardel.dat");
        QVERIFY(pfad.size() >= 80);
        einstellung::setzeDatenbankPfad(pfad);
        QStringList gesehen;
        QTimer uhr;
        // Verzeichniseinstellungen blocks in the dialogs' own event loops. The timer fires inside
        // them, answers whichever modal dialog is showing and records what it saw.
        connect(&uhr, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dlg = qobject_cast<QInputDialog*>(modal)) {
                auto* feld = dlg->findChild<QLineEdit*>();
                auto* text = dlg->findChild<QLabel*>();
                QFont fett = dlg->font();
                fett.setBold(true);
                // The title is measured in bold, and the dialog must be at least 100 pixels wider
                // than that.
                const int titel = QFontMetrics(fett).horizontalAdvance(dlg->windowTitle());
                // The first 80 characters of the path plus 8 pixels must fit into the line edit.
                const int achtzig = feld->fontMetrics().horizontalAdvance(pfad.left(80));
                gesehen << dlg->windowTitle() << feld->text()
                        << QString::number(achtzig + 8 <= feld->width())
                        << QString::number(titel + 100 <= dlg->width())
                        << QString::number(text->width() >= text->sizeHint().width());
                // The answer differs from the default by a trailing "2", so the final check proves
                // the typed value was stored.
                dlg->setTextValue(pfad + QStringLiteral("2"));
                dlg->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                gesehen << box->text();
                box->accept();
            }
        });
        uhr.start(20);
        DatenbankMenue::Verzeichniseinstellungen();
        QCOMPARE(gesehen,
                 (QStringList{QStringLiteral("Datenbank-Pfadeingabe"), pfad, "1", "1", "1",
                              QStringLiteral(
                                  "Beenden Sie das Programm, um die Einstellung zu übernehmen")}));
        QCOMPARE(einstellung::datenbankPfad(), pfad + QStringLiteral("2"));
    }

    void kopierenUeberschreibtVorhandene() {
        // The old log on the medium is longer than the new one. Comparing exact contents
        // afterwards shows the target is replaced or truncated, not overwritten in place with old
        // bytes left at the end.
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.log")), "neues log"));
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "neue daten"));
        QVERIFY(schreibeDatei(medium(QStringLiteral("fehler.log")),
                              "altes log, das länger war als das neue"));
        QVERIFY(schreibeDatei(medium(QStringLiteral("fehler.dat")), "alt"));
        SkriptDialoge d;

        QVERIFY(DatenbankMenue::KopiereDatei(m_medium.path()));

        // A successful copy shows no dialog at all.
        QVERIFY(d.aufrufe.isEmpty());
        QCOMPARE(liesDatei(medium(QStringLiteral("fehler.log"))), QByteArray("neues log"));
        QCOMPARE(liesDatei(medium(QStringLiteral("fehler.dat"))), QByteArray("neue daten"));
        QVERIFY(QFile::exists(db(QStringLiteral("fehler.log")))); // copied, not moved
    }

    // What stands on the medium under an error file's name is replaced by a new regular file; a
    // link is never written through (its target, a user file or the shared database, stays as it
    // was), a pipe never blocks the copy. A folder of that name cannot be replaced: "Fehler beim
    // Kopieren", and no temporary file is left.
    void kopierenErsetztNurDenNamen_data() {
        QTest::addColumn<QString>("ziel"); // what stands at <medium>/fehler.log
        QTest::addColumn<bool>("ok");
        QTest::newRow("Verweis auf eine Benutzerdatei") << "verweis" << true;
        QTest::newRow("Verweis ins Leere") << "leerverweis" << true;
        QTest::newRow("Verweis auf einen Ordner") << "ordnerverweis" << true;
        QTest::newRow("benannte Pipe") << "pipe" << true;
        QTest::newRow("schreibgeschützte Datei") << "nurlesen" << true;
        QTest::newRow("Ordner") << "ordner" << false;
    }
    void kopierenErsetztNurDenNamen() {
        QFETCH(QString, ziel);
        QFETCH(bool, ok);
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.log")), "neues log"));
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "neue daten"));
        QTemporaryDir anderswo;
        const QString benutzerDatei = anderswo.filePath(QStringLiteral("wichtig.dat"));
        QVERIFY(schreibeDatei(benutzerDatei, "gemeinsame Datenbank"));
        const QString log = medium(QStringLiteral("fehler.log"));
        // POSIX calls need the path in the file system's encoding.
        const QByteArray name = QFile::encodeName(log);
        if (ziel == QLatin1String("verweis"))
            QVERIFY(QFile::link(benutzerDatei, log));
        else if (ziel == QLatin1String("leerverweis"))
            QVERIFY(QFile::link(anderswo.filePath(QStringLiteral("fehlt")), log));
        else if (ziel == QLatin1String("ordnerverweis"))
            QVERIFY(QFile::link(anderswo.path(), log));
        else if (ziel == QLatin1String("pipe"))
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        else if (ziel == QLatin1String("nurlesen"))
            QVERIFY(schreibeDatei(log, "alt") && ::chmod(name.constData(), 0444) == 0);
        else if (ziel == QLatin1String("ordner"))
            QVERIFY(QDir().mkpath(log + QStringLiteral("/inhalt")));
        SkriptDialoge d;

        QCOMPARE(DatenbankMenue::KopiereDatei(m_medium.path()), ok);

        // The link's target keeps its content, and no file appears beside it. That holds even for
        // the dangling link, which would otherwise create "fehlt".
        QCOMPARE(liesDatei(benutzerDatei), QByteArray("gemeinsame Datenbank"));
        QCOMPARE(QDir(anderswo.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("wichtig.dat")});
        // Hidden and System also list dot files and dangling links, so a leftover temporary file
        // or the old link would show up here.
        const QStringList aufMedium =
            QDir(m_medium.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (ok) {
            QVERIFY(d.aufrufe.isEmpty());
            struct stat st {};
            // lstat does not follow links, so this proves the name now holds a regular file and
            // not the old link or pipe.
            QVERIFY(::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode));
            QCOMPARE(liesDatei(log), QByteArray("neues log"));
            QCOMPARE(liesDatei(medium(QStringLiteral("fehler.dat"))), QByteArray("neue daten"));
            QCOMPARE(aufMedium,
                     (QStringList{QStringLiteral("fehler.dat"), QStringLiteral("fehler.log")}));
        } else {
            QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Kopieren")});
            QVERIFY(QFileInfo(log + QStringLiteral("/inhalt")).isDir());
            // Only the folder remains: after the log fails, fehler.dat is not written and no
            // temporary file stays behind.
            QCOMPARE(aufMedium, QStringList{QStringLiteral("fehler.log")});
        }
    }

    // The error files themselves must be regular files: a pipe in the data folder never blocks.
    void kopierenNurRegulaereQuelle() {
        // A FIFO as the source log must make the copy fail at once instead of blocking on an open
        // or read.
        QVERIFY(::mkfifo(QFile::encodeName(db(QStringLiteral("fehler.log"))).constData(), 0600) ==
                0);
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "daten"));
        SkriptDialoge d;
        QVERIFY(!DatenbankMenue::KopiereDatei(m_medium.path()));
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Kopieren")});
        QVERIFY(QDir(m_medium.path()).isEmpty());
    }

    // The log is copied before the missing fehler.dat is noticed. The result is false, yet the
    // copied log stays on the medium.
    void kopierenOhneZweiteDatei() {
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.log")), "log"));
        SkriptDialoge d;

        QVERIFY(!DatenbankMenue::KopiereDatei(m_medium.path()));

        QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Kopieren")});
        QCOMPARE(liesDatei(medium(QStringLiteral("fehler.log"))), QByteArray("log"));
        QVERIFY(!QFile::exists(medium(QStringLiteral("fehler.dat"))));
    }

    // The data file is not copied once the log is missing, so the medium stays empty.
    void kopierenOhneErsteDateiUeberspringtZweite() {
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "daten"));
        SkriptDialoge d;

        QVERIFY(!DatenbankMenue::KopiereDatei(m_medium.path()));

        QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Kopieren")});
        QVERIFY(QDir(m_medium.path()).isEmpty());
    }

    void kopierenOhneMedium_data() {
        QTest::addColumn<bool>("keinMedium");
        QTest::newRow("kein Datenträger eingehängt") << true;
        QTest::newRow("Datenträger verschwunden") << false;
    }

    void kopierenOhneMedium() {
        QFETCH(bool, keinMedium);
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.log")), "log"));
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "daten"));
        SkriptDialoge d;

        // An empty path stands for no medium being mounted; a subfolder that does not exist stands
        // for a medium that has disappeared.
        QVERIFY(!DatenbankMenue::KopiereDatei(
            keinMedium ? QString() : m_medium.filePath(QStringLiteral("weg"))));

        QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Kopieren")});
        QVERIFY(QDir(m_medium.path()).isEmpty());
    }

    void loeschen() {
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.log")), "log"));
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "daten"));
        SkriptDialoge d;

        QVERIFY(DatenbankMenue::LoescheFehler());

        QVERIFY(d.aufrufe.isEmpty());
        QVERIFY(!QFile::exists(db(QStringLiteral("fehler.log"))));
        QVERIFY(!QFile::exists(db(QStringLiteral("fehler.dat"))));
    }

    // The log is already deleted when the missing data file makes the call return false.
    void loeschenOhneZweiteDatei() {
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.log")), "log"));
        SkriptDialoge d;

        QVERIFY(!DatenbankMenue::LoescheFehler()); // the entries stay visible

        QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Löschen der Dateien")});
        QVERIFY(!QFile::exists(db(QStringLiteral("fehler.log"))));
    }

    // Deleting stops at the missing log, so fehler.dat stays in place.
    void loeschenOhneErsteDateiVersuchtZweiteNicht() {
        QVERIFY(schreibeDatei(db(QStringLiteral("fehler.dat")), "daten"));
        SkriptDialoge d;

        QVERIFY(!DatenbankMenue::LoescheFehler());

        QCOMPARE(d.texte(), QStringList{QStringLiteral("Fehler beim Löschen der Dateien")});
        QVERIFY(QFile::exists(db(QStringLiteral("fehler.dat"))));
    }

    // Accepted are folders directly under /media/<user>, /run/media/<user> or /media, in that
    // order of preference. Among equals the first by name wins, and a trailing slash is dropped.
    // For example, "/media/anna/Z" beats "/run/media/anna/A", and "/media/usb0/" yields
    // "/media/usb0". Another user's folder or anything deeper yields an empty string.
    void wechseldatentraeger_data() {
        QTest::addColumn<QStringList>("einhaengepunkte");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("keiner") << QStringList{QStringLiteral("/"), QStringLiteral("/home"),
                                               QStringLiteral("/run/user/1000")}
                                << QString();
        QTest::newRow("udisks") << QStringList{QStringLiteral("/"),
                                               QStringLiteral("/media/anna/STICK")}
                                << QStringLiteral("/media/anna/STICK");
        QTest::newRow("nach Name")
            << QStringList{QStringLiteral("/media/anna/ZWEI"), QStringLiteral("/media/anna/EINS")}
            << QStringLiteral("/media/anna/EINS");
        QTest::newRow("eigener Ordner vor /run/media und /media")
            << QStringList{QStringLiteral("/media/usb0"), QStringLiteral("/run/media/anna/A"),
                           QStringLiteral("/media/anna/Z")}
            << QStringLiteral("/media/anna/Z");
        QTest::newRow("/run/media vor /media")
            << QStringList{QStringLiteral("/media/usb0"), QStringLiteral("/run/media/anna/A")}
            << QStringLiteral("/run/media/anna/A");
        QTest::newRow("/media") << QStringList{QStringLiteral("/media/usb0/")}
                                << QStringLiteral("/media/usb0");
        QTest::newRow("fremder Benutzer")
            << QStringList{QStringLiteral("/media/bernd/STICK")} << QString();
        QTest::newRow("tiefer liegend")
            << QStringList{QStringLiteral("/media/usb0/innen/tief")} << QString();
    }

    void wechseldatentraeger() {
        QFETCH(QStringList, einhaengepunkte);
        QFETCH(QString, erwartet);
        // The user name is passed in, so that the rows can tell the user's own folder from a
        // foreign one.
        QCOMPARE(DatenbankMenue::ersterWechseldatentraeger(einhaengepunkte, QStringLiteral("anna")),
                 erwartet);
    }
};

// With QApplication included, QTEST_MAIN creates a widget application, which the real dialog test
// needs.
QTEST_MAIN(TestDatenbankMenue)
#include "tst_datenbankmenu.moc"
