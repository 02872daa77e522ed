#include "rueckspielen.h"

#include "arbeitsplatz.h"
#include "dateiwarten.h"
#include "ort.h"
#include "pruefung.h"
#include "schema.h"
#include "treiber.h"
#include "verbindung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rueckspielen {

namespace {

std::function<bool(const char*)> g_haken;

bool schritt(const char* name) {
    return !g_haken || g_haken(name);
}

const QString& nichtsGeaendert() {
    static const QString t = QStringLiteral("\r\n\r\nAn der Datenbank wurde nichts geändert.");
    return t;
}

class Roh {
public:
    ~Roh() {
        if (h) {
            if (!sqlite3_get_autocommit(h))
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(h);
        }
    }
    bool oeffne(const QString& pfad, int flags) {
        if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &h, flags, nullptr) != SQLITE_OK)
            return false;
        warteFairAufDatei(h, Verbindung::wartezeitMs());
        return true;
    }
    bool aus(const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == 0; }
    // One whole number of a query (with whole-number parameters); nullopt on failure, no row or
    // NULL.
    std::optional<qint64> zahl(const QString& sql, const QVariantList& parameter = {}) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            return std::nullopt;
        for (int i = 0; i < parameter.size(); ++i) {
            const QByteArray t = parameter.at(i).toString().toUtf8();
            sqlite3_bind_text(s, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        std::optional<qint64> r;
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
            r = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return r;
    }
    QString fehler() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString(); }
    sqlite3* h = nullptr;
};

qint64 auftraegeIn(Roh& db) {
    static const QString gefuehrt = dateiTreiber()->anzahlSql();
    if (const auto n = db.zahl(gefuehrt, schema::anzahlParameter(QStringLiteral("T_Gesamt"))))
        return *n;
    return db.zahl(QStringLiteral("SELECT count(*) FROM \"T_Gesamt\"")).value_or(-1);
}

// The highest order number a database ever gave: its counter, or a larger number in its orders.
qint64 hoechsteNummer(Roh& db) {
    const qint64 zaehler =
        db.zahl(QStringLiteral(
                    "SELECT \"Wert\" FROM \"vardel_zaehler\" WHERE \"Name\" = 'Auftragsnummer'"))
            .value_or(0);
    const qint64 vergeben =
        db.zahl(QStringLiteral("SELECT max(\"Auftragsnummer\") FROM \"T_Gesamt\"")).value_or(0);
    return std::max(zaehler, vergeben);
}

struct Deskriptor {
    int fd = -1;
    ~Deskriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool syncOrdner(const QString& ordner) {
    Deskriptor d{::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY)};
    return d.fd >= 0 && ::fsync(d.fd) == 0;
}

// Copies the file von byte for byte to the new name nach (never replacing one) through a hidden
// name in the same folder.
bool kopiereRoh(const QString& von, const QString& nach) {
    Deskriptor ein{::open(QFile::encodeName(von).constData(), O_RDONLY | O_CLOEXEC)};
    if (ein.fd < 0)
        return false;
    const QFileInfo ziel(nach);
    const QByteArray teil = QFile::encodeName(ziel.absolutePath() + QStringLiteral("/.") +
                                              ziel.fileName() + QStringLiteral(".teil"));
    Deskriptor aus{::open(teil.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
    if (aus.fd < 0)
        return false;
    bool ok = true;
    char puffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(ein.fd, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t geschrieben = 0; ok && geschrieben < n;) {
            const ssize_t w = ::write(aus.fd, puffer + geschrieben, size_t(n - geschrieben));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            geschrieben += std::max<ssize_t>(w, 0);
        }
        if (!ok)
            break;
    }
    ok = ok && ::fsync(aus.fd) == 0;
    ok = ok && ::renameat2(AT_FDCWD, teil.constData(), AT_FDCWD,
                           QFile::encodeName(nach).constData(), RENAME_NOREPLACE) == 0;
    if (!ok)
        ::unlink(teil.constData());
    return ok;
}

// Keeps the file at dbPfad (held by the caller, so it does not change) under a new name in
// ordner: a second name for the same file where the file system allows it, a copy otherwise.
QString bewahre(const QString& dbPfad, const QString& ordner, const QDateTime& jetzt) {
    const QString name = sicherung::dateiname(jetzt, sicherung::Art::VorRueckspielen);
    for (int n = 1; n < 1000; ++n) {
        QString ziel = QDir(ordner).filePath(name);
        if (n > 1)
            ziel.insert(ziel.size() - 4, QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(ziel) || QFileInfo(ziel).isSymLink())
            continue;
        if (::link(QFile::encodeName(dbPfad).constData(), QFile::encodeName(ziel).constData()) == 0)
            return ziel;
        if (errno == EEXIST)
            continue;
        return kopiereRoh(dbPfad, ziel) ? ziel : QString();
    }
    return {};
}

// Removes a file when it goes out of scope, unless kept.
struct Weg {
    QString pfad;
    ~Weg() {
        if (!pfad.isEmpty())
            QFile::remove(pfad);
    }
};

// Copies the backup to ziel and checks the copy: the engine's check of every page and the rows
// equal to the backup (sicherung::kopiere), then version and layout. Empty when it serves.
QString pruefeKopie(const QString& quelle, const QString& ziel, qint64* auftraege) {
    if (!QFileInfo(quelle).isFile())
        return QStringLiteral("Die Sicherung „%1“ wurde nicht gefunden.").arg(quelle);
    for (const char* rest : {"-journal", "-wal"}) {
        if (QFileInfo(quelle + QLatin1String(rest)).size() > 0)
            return QStringLiteral("Neben der Sicherung „%1“ liegt eine unvollendete Änderung "
                                  "(„%2“); sie wird so nicht zurückgespielt.")
                .arg(quelle, QFileInfo(quelle + QLatin1String(rest)).fileName());
    }
    if (!schritt("kopieren"))
        return QStringLiteral("Die Sicherung ließ sich nicht kopieren.");
    const sicherung::Ergebnis k = sicherung::kopiere(quelle, ziel);
    if (!k.ok)
        return QStringLiteral("Die Sicherung „%1“ ist beschädigt oder unlesbar: %2")
            .arg(quelle, k.meldung);
    if (!schritt("pruefen") || !schema::pruefeDatenbank(ziel).passt)
        return QStringLiteral("„%1“ ist keine Datenbank dieses Programms (Version 2.0 mit allen "
                              "Tabellen und Feldern).")
            .arg(quelle);
    Roh kopie;
    if (!kopie.oeffne(ziel, SQLITE_OPEN_READONLY))
        return kopie.fehler();
    *auftraege = auftraegeIn(kopie);
    return {};
}

} // namespace

void setzeHaken(std::function<bool(const char*)> haken) {
    g_haken = std::move(haken);
}

QList<Eintrag> sicherungen(const QString& dbPfad) {
    QList<Eintrag> r;
    const QString ordner = sicherung::ordnerNeben(dbPfad);
    if (ordner.isEmpty())
        return r;
    for (const QString& n : sicherung::vorhandene(ordner)) {
        Eintrag e;
        e.pfad = QDir(ordner).filePath(n);
        sicherung::leseName(n, &e.zeitpunkt, &e.art);
        Roh db;
        if (db.oeffne(e.pfad, SQLITE_OPEN_READONLY))
            e.auftraege = auftraegeIn(db);
        r << e;
    }
    return r;
}

Ergebnis spieleZurueck(const QString& dbPfad, const QString& quelle, const QDateTime& jetzt,
                       arbeitsplatz::Anmeldung* eigene) {
    Ergebnis e;
    if (Datenbankort::aus(dbPfad).istServer()) {
        e.meldung = QStringLiteral("Die Datenbank liegt auf einem Server.");
        return e;
    }
    const QFileInfo db(dbPfad);
    if (!db.isFile()) {
        e.meldung = QStringLiteral("Die Datenbank „%1“ wurde nicht gefunden.").arg(dbPfad) +
                    nichtsGeaendert();
        return e;
    }
    if (QFileInfo(quelle).canonicalFilePath() == db.canonicalFilePath()) {
        e.meldung = QStringLiteral("Das ist die Datenbank selbst, keine Sicherung.");
        return e;
    }

    // Alone at the file: no other workstation runs the program, and none starts until the end.
    std::optional<arbeitsplatz::Anmeldung> hier;
    arbeitsplatz::Anmeldung* anmeldung = eigene;
    if (!anmeldung)
        anmeldung = &hier.emplace(dbPfad);
    const QString anderer =
        QStringLiteral("Die Datenbank ist noch an einem anderen Arbeitsplatz geöffnet. Beenden "
                       "Sie das Programm an allen anderen Arbeitsplätzen und versuchen Sie es "
                       "dann noch einmal.");
    if (!anmeldung->angemeldet() || !anmeldung->alleinNehmen()) {
        e.meldung = anderer + nichtsGeaendert();
        return e;
    }
    struct Freigabe {
        arbeitsplatz::Anmeldung* a;
        ~Freigabe() { a->alleinFreigeben(); }
    } freigabe{anmeldung};

    // The backup is copied beside the database (the same file system, so that it can take the
    // database's name in one step) and checked there.
    const QString ordner = db.absolutePath();
    Weg neu{QDir(ordner).filePath(
        QStringLiteral(".%1.rueckspielen-%2-%3")
            .arg(db.fileName())
            .arg(qint64(::getpid()))
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))};
    if (const QString grund = pruefeKopie(quelle, neu.pfad, &e.auftraege); !grund.isEmpty()) {
        e.meldung = grund + nichtsGeaendert();
        return e;
    }

    // The current file held for writing: another program (the engine's own shell, a script)
    // that is reading or writing it now keeps the restore out. A file found in WAL mode goes
    // back to the rollback journal first, so that nothing of it is left in a "-wal" file.
    Roh jetzig;
    if (!schritt("sperren") || !jetzig.oeffne(dbPfad, SQLITE_OPEN_READWRITE) ||
        !jetzig.aus("PRAGMA journal_mode = DELETE") || !jetzig.aus("BEGIN EXCLUSIVE") ||
        !jetzig.zahl(QStringLiteral("SELECT count(*) FROM sqlite_schema"))) {
        e.meldung = QStringLiteral("Ein anderes Programm arbeitet gerade mit der Datenbank (%1).")
                        .arg(jetzig.fehler()) +
                    nichtsGeaendert();
        return e;
    }

    // The order numbers go on after the highest one the current file ever gave.
    {
        Roh kopie;
        const qint64 bisher = hoechsteNummer(jetzig);
        bool ok = schritt("zaehler") && kopie.oeffne(neu.pfad, SQLITE_OPEN_READWRITE) &&
                  kopie.aus("PRAGMA synchronous = FULL");
        e.nummerStand = ok ? std::max(bisher, hoechsteNummer(kopie)) : 0;
        if (ok && e.nummerStand > 0) {
            sqlite3_stmt* s = nullptr;
            ok = kopie.aus("BEGIN IMMEDIATE") &&
                 kopie.aus("CREATE TABLE IF NOT EXISTS \"vardel_zaehler\"(\"Name\" TEXT PRIMARY "
                           "KEY, \"Wert\" INTEGER NOT NULL)") &&
                 sqlite3_prepare_v2(kopie.h,
                                    "INSERT INTO \"vardel_zaehler\"(\"Name\", \"Wert\") "
                                    "VALUES('Auftragsnummer', ?) ON CONFLICT(\"Name\") DO "
                                    "UPDATE SET \"Wert\" = max(\"Wert\", excluded.\"Wert\")",
                                    -1, &s, nullptr) == SQLITE_OK &&
                 sqlite3_bind_int64(s, 1, e.nummerStand) == SQLITE_OK &&
                 sqlite3_step(s) == SQLITE_DONE;
            sqlite3_finalize(s);
            ok = ok && kopie.aus("COMMIT");
        }
        // The retention run of the next start erases again what the backup brings back.
        if (ok && kopie.zahl(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = "
                                            "'vardel_aufbewahrung'"))
                          .value_or(0) > 0)
            ok = kopie.aus("UPDATE \"vardel_aufbewahrung\" SET \"Wert\" = 0 WHERE \"Name\" = "
                           "'Letzter Lauf'");
        if (!ok) {
            e.meldung = QStringLiteral("Der Zähler der Auftragsnummern ließ sich in der Kopie der "
                                       "Sicherung nicht setzen (%1).")
                            .arg(kopie.fehler()) +
                        nichtsGeaendert();
            return e;
        }
    }

    // The current file is kept as a backup of its own.
    const QString sicherungen = sicherung::ordnerNeben(dbPfad);
    if (schritt("vorher") && QDir().mkpath(sicherungen))
        e.vorher = bewahre(dbPfad, sicherungen, jetzt);
    if (e.vorher.isEmpty()) {
        e.meldung = QStringLiteral("Die bisherige Datenbank ließ sich nicht im Ordner „%1“ "
                                   "aufbewahren.")
                        .arg(sicherungen) +
                    nichtsGeaendert();
        return e;
    }
    syncOrdner(sicherungen);

    // The copy takes the database's name in one step: every program that opens the database
    // from now on finds the backup's data, and until then the current file.
    if (!schritt("ersetzen") || ::rename(QFile::encodeName(neu.pfad).constData(),
                                         QFile::encodeName(dbPfad).constData()) != 0) {
        QFile::remove(e.vorher);
        e.vorher.clear();
        e.meldung = QStringLiteral("Die Datenbank ließ sich nicht ersetzen.") + nichtsGeaendert();
        return e;
    }
    neu.pfad.clear();
    syncOrdner(ordner);
    e.ok = true;
    return e;
}

QString serverNichtLeer(const Datenbankort& ort) {
    Verbindung v(ort);
    if (!v.ok())
        return QStringLiteral("Die Datenbank ist nicht erreichbar: %1")
            .arg(v.fehler().beschreibung);
    QSqlQuery z(v.db());
    if (!z.exec(
            QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")) ||
        !z.next())
        return v.fehlerVon(z).beschreibung;
    if (z.value(0).toLongLong() == 0)
        return {};
    return QStringLiteral("Die Datenbank auf dem Server enthält schon Tabellen. Eine Sicherung "
                          "wird nur in eine leere Datenbank auf dem Server zurückgespielt: Legen "
                          "Sie auf dem Server eine neue, leere Datenbank an, kopieren Sie die "
                          "Sicherung mit\r\n\r\n"
                          "    import /kopie SICHERUNG postgresql://SERVER/NEUE_DATENBANK\r\n\r\n"
                          "hinein und stellen Sie unter „Verzeichniseinstellungen“ die neue "
                          "Datenbank ein.") +
           nichtsGeaendert();
}

Ergebnis spieleAufServerZurueck(const Datenbankort& ort, const QString& quelle) {
    Ergebnis e;
    e.meldung = serverNichtLeer(ort);
    if (!e.meldung.isEmpty())
        return e;
    QTemporaryDir tmp;
    const QString kopie = tmp.filePath(QStringLiteral("sicherung.dat"));
    if (const QString grund = pruefeKopie(quelle, kopie, &e.auftraege); !grund.isEmpty()) {
        e.meldung = grund + nichtsGeaendert();
        return e;
    }
    QString fehler;
    if (!schema::kopiereDatenbank(kopie, ort.text(), &fehler)) {
        e.meldung = fehler + nichtsGeaendert();
        return e;
    }
    e.ok = true;
    return e;
}

} // namespace rueckspielen
