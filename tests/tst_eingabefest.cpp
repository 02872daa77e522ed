// Hostile and broken input: database files the program must refuse without touching them, filter
// boxes that may hold anything, and entry texts that must come back exactly as typed.
#include "auftrag.h"
#include "datenbank.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "frmstart.h"
#include "gitterfenster.h"
#include "schema.h"
#include "start.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "tabellenmodell.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <array>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace lookup;

namespace {

// ---- files ------------------------------------------------------------------------------------

// Everything at and below a folder: names, kinds, sizes, modification times to the nanosecond
// and contents. Equal before and after means nothing was created, changed or removed, not even
// for a moment (a journal created and deleted again changes the folder's time).
QStringList bestand(const QString& dir) {
    QStringList b;
    const auto zeile = [&b](const QString& pfad) {
        struct stat st {};
        if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0) {
            b << pfad + QStringLiteral(" ?");
            return;
        }
        QString z = QStringLiteral("%1 %2 %3.%4")
                        .arg(pfad)
                        .arg(st.st_size)
                        .arg(qlonglong(st.st_mtim.tv_sec))
                        .arg(qlonglong(st.st_mtim.tv_nsec));
        if (S_ISREG(st.st_mode)) {
            QFile f(pfad);
            if (f.open(QIODevice::ReadOnly))
                z += QLatin1Char(' ') +
                     QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        }
        b << z;
    };
    zeile(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        zeile(it.next());
    b.sort();
    return b;
}

// Makes a file or folder unwritable for this process. Root ignores permission bits, so the
// immutable flag (chattr +i) is set where the file system has it; the permission bits otherwise.
// wirkt() proves that writing really fails. Lifted when destroyed.
class Schreibschutz {
public:
    explicit Schreibschutz(const QString& pfad) : m_pfad(QFile::encodeName(pfad)) {
        if (setzeFlagge(true)) {
            m_art = QStringLiteral("chattr +i");
            return;
        }
        struct stat st {};
        if (::stat(m_pfad.constData(), &st) == 0 &&
            ::chmod(m_pfad.constData(), st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            m_modus = st.st_mode;
            m_art = QStringLiteral("chmod a-w");
        }
    }
    ~Schreibschutz() {
        if (m_art == QLatin1String("chattr +i"))
            setzeFlagge(false);
        else if (!m_art.isEmpty())
            ::chmod(m_pfad.constData(), m_modus);
    }
    Schreibschutz(const Schreibschutz&) = delete;
    Schreibschutz& operator=(const Schreibschutz&) = delete;

    const QString& art() const { return m_art; }
    bool wirkt() const {
        struct stat st {};
        if (m_art.isEmpty() || ::stat(m_pfad.constData(), &st) != 0)
            return false;
        if (S_ISDIR(st.st_mode)) {
            const QByteArray probe = m_pfad + "/.probe";
            const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                return true;
            ::close(fd);
            ::unlink(probe.constData());
            return false;
        }
        const int fd = ::open(m_pfad.constData(), O_WRONLY);
        if (fd < 0)
            return true;
        ::close(fd);
        return false;
    }

private:
    bool setzeFlagge(bool an) {
        const int fd = ::open(m_pfad.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = an ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QByteArray m_pfad;
    QString m_art;
    mode_t m_modus = 0;
};

// Runs SQL on a file of any layout, with SQLite alone (creates the file).
void roh(const QString& pfad, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(pfad).constData(), &db), SQLITE_OK);
    char* fehler = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &fehler);
    const QString text = QString::fromUtf8(fehler ? fehler : "");
    sqlite3_free(fehler);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

void schreibe(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QCOMPARE(f.write(inhalt), inhalt.size());
}

// ---- grid windows -------------------------------------------------------------------------------

QAction* knopf(GitterFenster* w, const QString& key) {
    for (QAction* a : w->Toolbar1->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// Clicks a toolbar button of a grid window; leaving also lets the window's deletion run.
void klicke(GitterFenster* w, const QString& key) {
    QAction* a = knopf(w, key);
    QVERIFY2(a, qPrintable(key));
    a->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A record of a table by rowid, field by field in column order.
QVariantList datensatz(const QString& pfad, const QString& tabelle, qint64 rowid) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    QVariantList werte;
    QStringList felder;
    for (const QString& f : schema::feldNamen(tabelle))
        felder << schema::q(f);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                  .arg(felder.join(QStringLiteral(", ")), schema::q(tabelle), v.schluessel()));
    q.addBindValue(rowid);
    if (!q.exec() || !q.next())
        return werte;
    for (int i = 0; i < q.record().count(); ++i)
        werte << q.value(i);
    return werte;
}

// ---- filters ------------------------------------------------------------------------------------

// One character of a text, case-folded on its own.
QStringList gefaltet(const QString& text) {
    QStringList z;
    for (const char32_t c : text.toUcs4())
        z << QString::fromUcs4(&c, 1).toCaseFolded();
    return z;
}

// The plain meaning of a typed filter text against one stored value (given case-folded, as
// gefaltet() makes it): "*" any run of characters, "?" exactly one, every other character itself,
// ignoring letter case character by character; the value must begin with what the text
// describes. A null value matches nothing.
bool trifft(const QString& getippt, const std::optional<QStringList>& w) {
    if (!w)
        return false;
    static QHash<QString, QStringList> schonGefaltet; // the same texts come again and again
    if (!schonGefaltet.contains(getippt))
        schonGefaltet.insert(getippt, gefaltet(getippt));
    const QStringList& m = *schonGefaltet.constFind(getippt);
    const QList<uint> roh = getippt.toUcs4();
    const int n = int(m.size());
    // The positions in the typed text reachable after each character of the value.
    std::vector<int> aktiv, neu;
    std::vector<qsizetype> marke(size_t(n) + 1, -1);
    const auto fuege = [&](std::vector<int>& liste, int p, qsizetype schritt) {
        for (; p <= n && marke[size_t(p)] != schritt; ++p) {
            marke[size_t(p)] = schritt;
            liste.push_back(p);
            if (p == n || roh[p] != '*')
                break; // only "*" may also match nothing
        }
    };
    fuege(aktiv, 0, 0);
    for (qsizetype i = 0;; ++i) {
        for (int p : aktiv)
            if (p == n)
                return true; // the whole text is matched; the rest of the value is free
        if (aktiv.empty() || i == w->size())
            return false;
        neu.clear();
        for (int p : aktiv) {
            if (roh[p] == '*')
                fuege(neu, p, i + 1);
            else if (roh[p] == '?' || m[p] == w->at(i))
                fuege(neu, p + 1, i + 1);
        }
        aktiv.swap(neu);
    }
}

// Pieces that texts and typed filters are made of, chosen to collide: wildcards of every SQL
// dialect, quotes, SQL fragments, and letters whose case folding is special (Kelvin sign, long s,
// ß/ẞ, Turkish i, final sigma, a case pair outside the BMP), emoji and joiners.
// clang-format off
const QStringList& atome() {
    static const QStringList a = {
        "a", "A", "b", "e", "\u0301", "é", "K", "k", "\u212A", "s", "S", "ſ", "ß", "ẞ", "ss", "SS",
        "ä", "Ä", "ö", "Ö", "ü", "Ü", "i", "I", "İ", "ı", "σ", "Σ", "ς", "Ω", "ω", "ж", "Ж", "ё",
        "Ё", "😀", "👍🏽", "👨‍👩‍👧", "🇩🇪", "𐐀", "𐐨", " ", "  ", "\u00A0",
        "'", "''", "\"", "`", "\\", "\\\\", "%", "_", "[", "]", "[a-z]", "^", "-", "!", "#", ";",
        "(", ")", "/*", "*/", "--", "\\%", "\\_", "*", "?", "**", "?*",
        "Köln", "Straße", "Yılmaz", "İstanbul", "ΣΟΦΙΑ", "Москва",
        "'; DROP TABLE T_Gesamt; --", "\" OR \"1\"=\"1", "' OR 1=1 --"};
    return a;
}
// clang-format on

// A seeded generator of typed filters and of stored values that (nearly) match them.
class Erzeuger {
public:
    explicit Erzeuger(quint32 saat) : m_r(saat) {}

    int zahl(int bis) { return int(m_r.bounded(bis)); }
    bool wurf(int prozent) { return zahl(100) < prozent; }
    QString atom() { return atome().at(zahl(int(atome().size()))); }

    QString text(int min, int max) {
        QString t;
        for (int i = min + zahl(max - min + 1); i > 0; --i)
            t += atom();
        return t;
    }

    // A typed filter: pieces, often with a wildcard between them.
    QString muster() {
        if (!wurf(40))
            return text(1, 4);
        return text(0, 2) + (wurf(50) ? QStringLiteral("*") : QStringLiteral("?")) + text(0, 2);
    }

    // About 10 000 characters of pieces, never cutting a character in two.
    QString lang() {
        QString t;
        while (t.size() < 10000)
            t += atom();
        const QList<uint> z = t.toUcs4();
        QString r;
        for (const uint c : z) {
            if (r.size() >= 10000)
                break;
            const char32_t cc = c;
            r += QString::fromUcs4(&cc, 1);
        }
        return r;
    }

    // A value the typed text matches: each "*" filled with a run, each "?" with one character,
    // letters in a random case, and a tail. With daneben one character is changed afterwards, so
    // that it nearly matches.
    QString wertZu(const QString& getippt, bool daneben) {
        QList<uint> w;
        for (const uint c : getippt.toUcs4()) {
            if (c == '*')
                w += text(0, 2).toUcs4();
            else if (c == '?')
                w += atom().toUcs4().value(0, 'x');
            else if (wurf(30))
                w << (wurf(50) ? QChar::toUpper(c) : QChar::toLower(c));
            else
                w << c;
        }
        if (daneben && !w.isEmpty())
            w[zahl(int(w.size()))] = atom().toUcs4().value(0, 'x');
        if (wurf(60))
            w += text(0, 2).toUcs4();
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(w.constData()), w.size());
    }

private:
    QRandomGenerator m_r;
};

// Typed filters every run tries, besides the generated ones.
QStringList pflichtFilter() {
    // clang-format off
    return {"'", "\"", "\\", "%", "_", "[", "[a-z]", "*", "?", "%_", "a\\%b",
            "'; DROP TABLE T_Gesamt; --", "\" OR \"1\"=\"1",
            QString(10000, QLatin1Char('a')), QString(9999, QLatin1Char('a')) + QStringLiteral("*"),
            "ΣΟΦΙΑ", "σοφια", "Москва", "МОСКВА", "İstanbul", "ıSPARTA", "Straße", "STRASSE", "ẞ",
            "😀", "👍🏽*", "?😀", "\u212A", "ſ", "𐐨", "e\u0301"};
    // clang-format on
}

// Types a text into a box key by key, one character per key as a keyboard delivers it; a long
// text arrives at once, as a paste or an input method would.
void tippe(QLineEdit* box, const QString& text) {
    box->clear();
    if (text.size() > 200) {
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
    } else {
        for (const char32_t c : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
    }
}

quint32 saat() {
    bool ok = false;
    const quint32 s = qEnvironmentVariable("VARDEL_SAAT").toUInt(&ok);
    return ok ? s : 20261224u;
}

// ---- entry texts --------------------------------------------------------------------------------

// Twenty texts of one kind, each different, for the fields of a client and an order.
QStringList texte(const QString& art) {
    QStringList t;
    for (int i = 0; i < 20; ++i) {
        const QString n = QString::number(i);
        if (art == QLatin1String("lang")) {
            QString s;
            while (s.size() < 10000)
                s += QStringLiteral("Feld %1 Ä😀 ").arg(i);
            t << s.left(10000);
        } else if (art == QLatin1String("Tabulatoren")) {
            t << QStringLiteral("\t") + n + QStringLiteral("\tA\t\tB\t");
        } else if (art == QLatin1String("Umlaute")) {
            t << QStringLiteral("Ärger Öl Übel äöü ß ẞ ") + n;
        } else if (art == QLatin1String("Emoji")) {
            t << QStringLiteral("😀 👍🏽 👨‍👩‍👧 🇩🇪 ") + n;
        } else if (art == QLatin1String("Leerzeichen")) {
            t << QStringLiteral("  Nr.\u00A0") + n + QStringLiteral(" \u2009 z.\u202FB.  ");
        } else if (art == QLatin1String("nicht lateinisch")) {
            t << QStringLiteral("Σοφία Москва İı مرحبا 東京 e\u0301 ") + n;
        } else if (art == QLatin1String("SQL und Zeichen")) {
            t << QStringLiteral("O'Neil \"x\" \\ % _ [a] * ? '; DROP TABLE T_Gesamt; -- ") + n;
        } else {
            t << art + n;
        }
    }
    return t;
}

} // namespace

class TestEingabefest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isoliereEinstellungen(); }
    void cleanup() { Verbindung::setzeWartezeitMs(10000); }

    // ---- 1. broken database files ---------------------------------------------------------------

    // Every way in: the version check, registering a client, storing an order, and the order grid
    // (loading it, and on a readable file changing a row). Each gives its own clear outcome, and
    // the folder is exactly as before, down to the nanosecond.
    void kaputteDatei_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("version"); // what VersionPruefen finds
        // The engine's number in the messages of registration, order and grid. A folder that
        // refuses the journal gives 1544 (SQLITE_READONLY_DIRECTORY) under permission bits and
        // 14 (cannot open) under the immutable flag.
        QTest::addColumn<QList<int>>("codes");
        // The grid's message: "Error:" (load), "Fehler: " (writing a row); empty: none.
        QTest::addColumn<QString>("gitter");
        QTest::newRow("fehlt") << "fehlt" << false << QList<int>{14} << "Error:";
        QTest::newRow("Verzeichnis") << "verzeichnis" << false << QList<int>{14} << "Error:";
        QTest::newRow("0 Bytes") << "leer" << false << QList<int>{1, 26} << "Error:";
        QTest::newRow("Zufallsbytes") << "zufall" << false << QList<int>{26} << "Error:";
        QTest::newRow("fremdes Schema") << "fremd" << false << QList<int>{1} << "Error:";
        QTest::newRow("fremdes Schema mit Version 2.0")
            << "fremd20" << false << QList<int>{1} << "";
        QTest::newRow("schreibgeschützte Datei")
            << "roDatei" << true << QList<int>{8} << "Fehler: ";
        QTest::newRow("schreibgeschützter Ordner")
            << "roOrdner" << true << QList<int>{14, 1544} << "Fehler: ";
        // Reading a file in WAL mode would put "-wal" and "-shm" files of this user beside it.
        QTest::newRow("schreibgeschützte Datei im WAL-Modus")
            << "roWal" << true << QList<int>{8} << "Fehler: ";
    }
    void kaputteDatei() {
        QFETCH(QString, art);
        QFETCH(bool, version);
        QFETCH(QList<int>, codes);
        QFETCH(QString, gitter);
        QTemporaryDir dir;
        const QString ordner = dir.filePath(QStringLiteral("db"));
        QVERIFY(QDir().mkpath(ordner));
        const QString pfad = ordner + QStringLiteral("/vardel.dat");
        global().AppPfad = dir.path();
        global().DbPfad = pfad;
        QString fehler;
        if (art == QLatin1String("verzeichnis")) {
            QVERIFY(QDir().mkpath(pfad));
        } else if (art == QLatin1String("leer")) {
            schreibe(pfad, {});
        } else if (art == QLatin1String("zufall")) {
            QByteArray b(8192, Qt::Uninitialized);
            QRandomGenerator r(saat());
            for (char& c : b)
                c = char(r.bounded(256));
            schreibe(pfad, b);
        } else if (art == QLatin1String("fremd")) {
            roh(pfad, "CREATE TABLE kunden (id INTEGER PRIMARY KEY, name TEXT);"
                      "INSERT INTO kunden (name) VALUES ('Meier');"
                      "CREATE TABLE version (v TEXT); INSERT INTO version VALUES ('2.0');");
        } else if (art == QLatin1String("fremd20")) {
            roh(pfad, "CREATE TABLE \"T_Version\" (\"Version\" TEXT);"
                      "INSERT INTO \"T_Version\" VALUES ('2.0');"
                      "CREATE TABLE \"T_Auftraggeber\" (\"A_ID\" INTEGER PRIMARY KEY, "
                      "\"A_Name\" TEXT);"
                      "CREATE TABLE \"T_Gesamt\" (\"M_Name\" TEXT);");
        } else if (art.startsWith(QLatin1String("ro"))) {
            QVERIFY2(schema::erzeugeDatenbank(pfad, true, &fehler), qPrintable(fehler));
            if (art == QLatin1String("roWal"))
                roh(pfad, "PRAGMA journal_mode=WAL;");
        }
        if (QTest::currentTestFailed())
            return;
        std::unique_ptr<Schreibschutz> schutz;
        if (art.startsWith(QLatin1String("ro"))) {
            schutz =
                std::make_unique<Schreibschutz>(art == QLatin1String("roOrdner") ? ordner : pfad);
            if (!schutz->wirkt())
                QSKIP(qPrintable(
                    QStringLiteral("Schreibschutz nicht herstellbar (%1)")
                        .arg(schutz->art().isEmpty() ? QStringLiteral("keiner") : schutz->art())));
            qInfo("Schreibschutz durch %s", qPrintable(schutz->art()));
        }
        const QStringList vorher = bestand(dir.path());
        SkriptDialoge d;

        bool nurLesen = false;
        QCOMPARE(VersionPruefen(&nurLesen), version);
        QCOMPARE(nurLesen, art.startsWith(QLatin1String("ro")));
        QCOMPARE(d.aufrufe.size(), 0);

        // Registering a client: the test or the store reports the engine's failure.
        {
            Eingabe e;
            const QStringList kunde{"Brandt & Söhne", "Kiel", "Förde", "1", "0431 1"};
            for (int i = 0; i <= 4; ++i)
                e.Text1[i]->setText(kunde[i]);
            e.Text1[5]->setText(QStringLiteral("7"));
            neuerKunde(e);
            QCOMPARE(d.aufrufe.size(), 1);
            static const QRegularExpression box(QStringLiteral(
                "^Fehler beim Speichern des Datensatzes\r\n\r\nCode: (-?[0-9]+)\r\n\r\n"
                "Beschreibung: (.+)\r\n\r\n$"));
            const QRegularExpressionMatch m = box.match(d.aufrufe[0].text);
            QVERIFY2(m.hasMatch(), qPrintable(d.aufrufe[0].text));
            QVERIFY2(codes.contains(m.captured(1).toInt()), qPrintable(d.aufrufe[0].text));
            QCOMPARE(e.Text1[5]->text(), QStringLiteral("7"));
        }
        // Storing an order: the question, then the failure with number and description.
        {
            d.aufrufe.clear();
            Eingabe e;
            for (int i = 0; i <= 4; ++i)
                e.Text2[i]->setText(QStringLiteral("Mieter %1").arg(i));
            e.Text1[5]->setText(QStringLiteral("7"));
            DSspeichern(e);
            QCOMPARE(d.aufrufe.size(), 2);
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("frage"));
            static const QRegularExpression box(
                QStringLiteral("^Fehler beim Speichern\r\n(-?[0-9]+):(.+)$"));
            const QRegularExpressionMatch m = box.match(d.aufrufe[1].text);
            QVERIFY2(m.hasMatch() && codes.contains(m.captured(1).toInt()),
                     qPrintable(d.aufrufe[1].text));
        }
        // The order grid: a file it cannot read fails the load; on a readable one a changed row
        // is confirmed and its failed write reported.
        {
            d.aufrufe.clear();
            Haupt h;
            auto* w = lade(Fenster::Alles, h.eingabe);
            QVERIFY(w);
            QPointer<GitterFenster> p(w);
            QSignalSpy verlassen(w, &GitterFenster::verlassen);
            Tabellenmodell* m = w->modell();
            if (!w->ladeFehlgeschlagen() && m->anzahl() > 0) {
                QVERIFY(m->setData(m->index(0, m->spalteVon(QStringLiteral("M_Name"))),
                                   QStringLiteral("Geändert")));
                klicke(w, QStringLiteral("verlassen")); // asks, and writes on Yes
                QCOMPARE(d.aufrufe.size(), 2);
                QCOMPARE(d.aufrufe[0].text, QStringLiteral("Änderungen Speichern?"));
                d.aufrufe.removeFirst();
            } else {
                QCOMPARE(w->ladeFehlgeschlagen(), !gitter.isEmpty());
                klicke(w, QStringLiteral("verlassen"));
            }
            QVERIFY(p.isNull());
            QCOMPARE(verlassen.count(), 1);
            if (gitter.isEmpty()) {
                QCOMPARE(d.aufrufe.size(), 0);
            } else {
                QCOMPARE(d.aufrufe.size(), 1);
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("^%1(-?[0-9]+) (.+)$")
                                           .arg(QRegularExpression::escape(gitter)))
                        .match(d.aufrufe[0].text);
                QVERIFY2(m.hasMatch() && codes.contains(m.captured(1).toInt()),
                         qPrintable(d.aufrufe[0].text));
            }
        }
        QCOMPARE(bestand(dir.path()), vorher);
    }

    // A file this user can only read: start-up says so once, after the main window shows, and
    // the program runs (lookups and printing read it); nothing appears beside the file.
    void startMitNurLesbarerDatei() {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("vardel.dat"));
        QString fehler;
        QVERIFY2(schema::erzeugeDatenbank(pfad, true, &fehler), qPrintable(fehler));
        Schreibschutz schutz(pfad);
        if (!schutz.wirkt())
            QSKIP("Schreibschutz nicht herstellbar");
        const QStringList vorher = bestand(dir.path());
        einstellung::setzeDatenbankPfad(pfad);
        SkriptDialoge d;
        Programmstart s(
            dir.path(),
            QStringLiteral("eingabefest_%1_nurlesen").arg(QCoreApplication::applicationPid()));
        QVERIFY(s.Form_Load());
        QVERIFY(s.hauptfenster()->isVisible());
        QVERIFY(s.hauptfenster()->eingabe->CmbWanVor->count() > 0); // the preset lists were read
        QCOMPARE(d.texte(), QStringList{nurLesenText(pfad)});
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
        QCOMPARE(bestand(dir.path()), vorher);
    }

    // ---- 2. filter boxes ------------------------------------------------------------------------

    // Generated filters typed into the boxes of a search window and applied with the toolbar or
    // the menu, now and then narrowing the previous result: the grid shows exactly the rows the
    // plain matcher above finds among all rows, in stored order, with no message, and the file is
    // not touched. VARDEL_SAAT chooses another run; a failure names the seed.
    // With every row stored twenty times, the order search reads name and town by skipping from
    // one name to the next (tenants' surnames come back often).
    void filterWieReferenz_data() {
        QTest::addColumn<int>("fenster");
        QTest::addColumn<int>("kopien");
        QTest::newRow("frmAufgeber") << int(Fenster::Aufgeber) << 1;
        QTest::newRow("frmAlles") << int(Fenster::Alles) << 1;
        QTest::newRow("frmAlles, jede Zeile zwanzigmal") << int(Fenster::Alles) << 20;
    }
    void filterWieReferenz() {
        QFETCH(int, fenster);
        QFETCH(int, kopien);
        const Fenster f = Fenster(fenster);
        const bool kunden = f == Fenster::Aufgeber;
        const QString tabelle =
            kunden ? QStringLiteral("T_Auftraggeber") : QStringLiteral("T_Gesamt");
        const QStringList felder = kunden ? QStringList{"A_Name", "A_Wohnort", "A_Strasse"}
                                          : QStringList{"M_Name", "M_Wohnort", "M_Strasse"};
        const quint32 s = saat() + quint32(fenster);
        Erzeuger g(s);

        QStringList vorrat = pflichtFilter();
        for (int i = 0; i < 40; ++i)
            vorrat << g.muster();
        vorrat << g.lang() << g.lang();

        // Rows built from the filters: for each one a value it matches and one it nearly does,
        // plus free texts and empty fields.
        TestDatenbank db;
        struct Zeile {
            qint64 rowid;
            std::array<std::optional<QString>, 3> werte; // nullopt: the field is null
            std::array<std::optional<QStringList>, 3> gefaltet;
        };
        std::vector<Zeile> zeilen;
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            q.exec(QStringLiteral("BEGIN"));
            QVERIFY(q.prepare(
                QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?) RETURNING %5")
                    .arg(schema::q(tabelle), schema::q(felder[0]), schema::q(felder[1]),
                         schema::q(felder[2]), v.schluessel())));
            const int n = int(vorrat.size()) * 2 + 30;
            for (int i = 0; i < n; ++i) {
                Zeile z;
                for (int k = 0; k < 3; ++k) {
                    if (g.wurf(5))
                        continue;
                    // Every filter has a matching and a nearly matching value in each field.
                    const QString& basis = i < 2 * vorrat.size()
                                               ? vorrat[(i / 2 + 7 * k) % vorrat.size()]
                                               : vorrat[g.zahl(int(vorrat.size()))];
                    QString wert = i >= 2 * vorrat.size() && g.wurf(50)
                                       ? g.text(0, 4)
                                       : g.wertZu(basis, i % 2 == 1);
                    if (wert.isNull())
                        wert = QStringLiteral(""); // a null QString would be stored as null
                    z.werte[size_t(k)] = wert;
                    z.gefaltet[size_t(k)] = gefaltet(wert);
                }
                for (int c = 0; c < kopien; ++c) {
                    for (const std::optional<QString>& w : z.werte)
                        q.addBindValue(w ? QVariant(*w) : QVariant());
                    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
                    z.rowid = q.value(0).toLongLong();
                    q.finish();
                    zeilen.push_back(z);
                }
            }
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        const QStringList dateiVorher = bestand(db.verzeichnis());

        SkriptDialoge d;
        Haupt h;
        auto* w = qobject_cast<SuchFenster*>(lade(f, h.eingabe));
        QVERIFY(w && !w->ladeFehlgeschlagen());
        std::vector<qint64> erwartet;
        for (const Zeile& z : zeilen)
            erwartet.push_back(z.rowid);
        bool aktiv = false;
        int treffer = 0;
        // First each of the fixed filters alone, then free combinations.
        const QStringList pflicht = pflichtFilter();
        for (int fall = 0; fall < pflicht.size() + 80; ++fall) {
            const bool allein = fall < pflicht.size();
            const bool enger = !allein && aktiv && g.wurf(30);
            if (!enger && aktiv) {
                klicke(w, QStringLiteral("kfiltern"));
                erwartet.clear();
                for (const Zeile& z : zeilen)
                    erwartet.push_back(z.rowid);
                aktiv = false;
            }
            QStringList getippt;
            for (int k = 0; k < 3; ++k)
                getippt << (allein       ? (fall % 3 == k ? pflicht[fall] : QString())
                            : g.wurf(45) ? vorrat[g.zahl(int(vorrat.size()))]
                                         : QString());
            for (int k = 0; k < 3; ++k) {
                tippe(w->Text1[size_t(k)], getippt[k]);
                QCOMPARE(w->Text1[size_t(k)]->text(), getippt[k]);
            }
            const QString wie =
                !aktiv && g.wurf(30) ? QStringLiteral("Menü &An") : QStringLiteral("filtern");
            if (wie == QLatin1String("filtern"))
                klicke(w, wie);
            else
                w->M_K1[0]->trigger();

            const bool leer = getippt.join(QString()).isEmpty();
            if (!leer) {
                std::vector<qint64> rest;
                for (const Zeile& z : zeilen) {
                    // erwartet is in stored order
                    if (!std::binary_search(erwartet.begin(), erwartet.end(), z.rowid))
                        continue;
                    bool ok = true;
                    for (int k = 0; k < 3 && ok; ++k)
                        ok = getippt[k].isEmpty() || trifft(getippt[k], z.gefaltet[size_t(k)]);
                    if (ok)
                        rest.push_back(z.rowid);
                }
                erwartet = rest;
                aktiv = true;
            }
            std::vector<qint64> gezeigt;
            for (int r = 0; r < w->modell()->anzahl(); ++r)
                gezeigt.push_back(w->modell()->rowidVon(r));
            QStringList kurz;
            for (const QString& t : getippt)
                kurz << (t.size() > 40 ? t.left(40) + QStringLiteral("…(%1)").arg(t.size()) : t);
            const QString was = QStringLiteral("Saat %1, Fall %2 (%3%4): [%5]")
                                    .arg(s)
                                    .arg(fall)
                                    .arg(wie, enger ? QStringLiteral(", enger") : QString(),
                                         kurz.join(QStringLiteral("] [")));
            QVERIFY2(gezeigt == erwartet, qPrintable(was + QStringLiteral(": %1 Zeilen statt %2")
                                                               .arg(gezeigt.size())
                                                               .arg(erwartet.size())));
            QVERIFY2(d.aufrufe.isEmpty(), qPrintable(was + QLatin1Char(' ') + d.texte().join('|')));
            QCOMPARE(w->windowTitle().endsWith(QStringLiteral("[Filter aktiv]")), aktiv);
            if (!leer && !erwartet.empty() && erwartet.size() < zeilen.size())
                ++treffer;
        }
        // The run was worth it: many filters found some rows but not all.
        QVERIFY2(treffer >= 40, qPrintable(QString::number(treffer)));
        klicke(w, QStringLiteral("verlassen"));
        QCOMPARE(bestand(db.verzeichnis()), dateiVorher);
    }

    // ---- 3. entry texts -------------------------------------------------------------------------

    // Texts of every kind through the whole road of an order: registered and stored, read back
    // from the file exactly, taken over by the order search into an empty main window (which then
    // shows what the first one showed), stored from there again as an identical record, taken
    // over by the client search, and found there as the same client.
    void rundreise_data() {
        QTest::addColumn<QString>("art");
        for (const char* a : {"lang", "Tabulatoren", "Umlaute", "Emoji", "Leerzeichen",
                              "nicht lateinisch", "SQL und Zeichen"})
            QTest::newRow(a) << QString::fromUtf8(a);
    }
    void rundreise() {
        QFETCH(QString, art);
        const QStringList t = texte(art);
        TestDatenbank db;
        SkriptDialoge d;

        // Typed by the clerk; the remark with line breaks, an empty line and a break at the end.
        Haupt h1;
        Eingabe& e = *h1.eingabe;
        for (int i = 0; i <= 4; ++i)
            e.Text1[i]->setText(t[i]);
        e.Option1[0]->setChecked(true);
        neuerKunde(e);
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Datensatz gespeichert")});
        const QString id = e.Text1[5]->text();
        const QVariantList kunde =
            datensatz(db.pfad(), QStringLiteral("T_Auftraggeber"), id.toLongLong());
        QCOMPARE(kunde, (QVariantList{id.toLongLong(), t[0], t[1], t[2], t[3], t[4], -1}));

        for (int i = 0; i <= 4; ++i)
            e.Text2[i]->setText(t[5 + i]);
        e.OptOrt[2]->setChecked(true);
        e.OptTel[0]->setChecked(true);
        e.ChkSchutz[3]->setChecked(true);
        e.ChkLeerwohnung->setChecked(true);
        for (int i = 0; i <= 4; ++i)
            e.Text3[i]->setText(t[10 + i]);
        e.Text3[5]->setText(QStringLiteral("24.12.2026"));
        e.CmbWanVor->setEditText(t[15]);
        e.CmbAusAb->setEditText(t[16]);
        const QString bemerkung = t[17] + QStringLiteral("\n") + t[18] + QStringLiteral("\n\n") +
                                  t[19] + QStringLiteral("\n");
        e.rtbBemerkung->setPlainText(bemerkung);
        const QStringList getippt = fensterStand(e);
        d.aufrufe.clear();
        DSspeichern(e);
        QCOMPARE(d.aufrufe.last().text, QStringLiteral("Daten wurden erfolgreich eingetragen"));
        QCOMPARE(fensterStand(e), getippt);
        QString bemerkungGespeichert = bemerkung;
        bemerkungGespeichert.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        const QVariantList auftrag = datensatz(db.pfad(), QStringLiteral("T_Gesamt"), 1);
        QCOMPARE(auftrag, (QVariantList{t[5],         t[6],  t[7],  t[8],
                                        t[9],         2,     t[15], bemerkungGespeichert,
                                        "2026-12-24", t[16], 3,     t[14],
                                        -1,           t[13], -1,    t[10],
                                        t[11],        t[12], -1,    id.toLongLong()}));

        // Taken over by the order search into an empty main window.
        Haupt h2;
        auto* w = lade(Fenster::Alles, h2.eingabe);
        QVERIFY(w && !w->ladeFehlgeschlagen());
        w->setzeAktuelleZeile(0);
        klicke(w, QStringLiteral("zuordnen"));
        QCOMPARE(fensterStand(*h2.eingabe), getippt);
        d.aufrufe.clear();
        d.wahlAntworten << 1; // stored as a new order rather than a change of the one taken over
        DSspeichern(*h2.eingabe);
        QCOMPARE(d.aufrufe.last().text, QStringLiteral("Daten wurden erfolgreich eingetragen"));
        QCOMPARE(datensatz(db.pfad(), QStringLiteral("T_Gesamt"), 2), auftrag);

        // Taken over by the client search; registering it again finds it.
        Haupt h3;
        w = lade(Fenster::Aufgeber, h3.eingabe);
        QVERIFY(w && !w->ladeFehlgeschlagen());
        w->setzeAktuelleZeile(0);
        klicke(w, QStringLiteral("zuordnen"));
        for (int i = 0; i <= 5; ++i)
            QCOMPARE(h3.eingabe->Text1[i]->text(), e.Text1[i]->text());
        QVERIFY(h3.eingabe->Option1[0]->isChecked());
        d.aufrufe.clear();
        h3.eingabe->Text1[5]->clear();
        neuerKunde(*h3.eingabe);
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Datensatz bereits vorhanden")});
        QCOMPARE(h3.eingabe->Text1[5]->text(), id);
        QCOMPARE(db.wert(QStringLiteral("SELECT count(*) FROM T_Auftraggeber")).toInt(), 1);
    }

    // "Austausch am :" holding text that only looks like a date, or far too much of it: refused
    // before the question, the message names the field and quotes the text (a long one cut, so
    // that the box fits on the screen), and nothing is stored.
    void datumFeindlich_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("zitiert");
        QString lang;
        while (lang.size() < 10000)
            lang += QStringLiteral("24.12.2026 ");
        QTest::newRow("10 000 Zeichen") << lang << lang.left(50) + QStringLiteral("…");
        QTest::newRow("50 Zeichen, Emoji am Schnitt")
            << QString(49, QLatin1Char('1')) + QStringLiteral("😀😀")
            << QString(49, QLatin1Char('1')) + QStringLiteral("…");
        QTest::newRow("Ziffern voller Breite") << "２４.１２.２０２６"
                                               << "２４.１２.２０２６";
        QTest::newRow("arabisch-indische Ziffern") << "٢٤.١٢.٢٠٢٦"
                                                   << "٢٤.١٢.٢٠٢٦";
        QTest::newRow("SQL dahinter") << "24.12.2026'; DROP TABLE T_Gesamt; --"
                                      << "24.12.2026'; DROP TABLE T_Gesamt; --";
    }
    void datumFeindlich() {
        QFETCH(QString, getippt);
        QFETCH(QString, zitiert);
        TestDatenbank db;
        SkriptDialoge d;
        Eingabe e;
        for (int i = 0; i <= 4; ++i)
            e.Text2[i]->setText(QStringLiteral("Mieter %1").arg(i));
        e.Text1[5]->setText(QStringLiteral("7"));
        e.Text3[5]->setText(getippt);
        QCOMPARE(e.Text3[5]->text(), getippt);
        DSspeichern(e);
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Austausch am :\r\n\r\n»") + zitiert +
                                        QStringLiteral("« ist kein gültiges Datum.")});
        QCOMPARE(db.wert(QStringLiteral("SELECT count(*) FROM T_Gesamt")).toInt(), 0);
        QCOMPARE(e.Text3[5]->text(), getippt);
    }
};

QTEST_MAIN(TestEingabefest)
#include "tst_eingabefest.moc"
