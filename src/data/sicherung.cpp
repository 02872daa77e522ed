#include "sicherung.h"

#include "dateiwarten.h"
#include "ort.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace sicherung {

namespace {

// Pages copied per step (4 MiB at the usual page size) and the pause that lets waiting stores in.
constexpr int kSeitenProSchritt = 1024;
constexpr int kPauseMs = 5;
// Fresh starts of the stepwise copy before the rest is taken in one go.
constexpr int kNeustartsHoechstens = 3;
constexpr int kWartezeitMs = 10000;

const QRegularExpression& namensMuster() {
    static const QRegularExpression m(
        QStringLiteral("^vardel-(\\d{4}-\\d{2}-\\d{2}-\\d{4})\\.dat$"));
    return m;
}

class Db {
public:
    Db() = default;
    ~Db() {
        if (h)
            sqlite3_close_v2(h);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    bool oeffne(const QString& pfad, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(pfad).constData(), &h, flags, nullptr);
        // The same wait as the program's stores: SQLite's own wait, sleeping ever longer, loses
        // every race against a workstation that stores again and again.
        if (rc == SQLITE_OK)
            warteFairAufDatei(h, kWartezeitMs);
        return rc == SQLITE_OK;
    }
    bool fuehreAus(const char* sql) {
        return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString fehler() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString(); }
    int code() const { return h ? sqlite3_errcode(h) : SQLITE_CANTOPEN; }
    void schliesse() {
        if (h)
            sqlite3_close_v2(h);
        h = nullptr;
    }
    sqlite3* h = nullptr;
};

// One integer from a query; false on failure.
bool zahl(sqlite3* h, const QString& sql, qint64& wert) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        return false;
    const bool ok = sqlite3_step(s) == SQLITE_ROW;
    if (ok)
        wert = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return ok;
}

QStringList tabellen(sqlite3* h) {
    QStringList r;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h,
                           "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                           -1, &s, nullptr) != SQLITE_OK)
        return r;
    while (sqlite3_step(s) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return r;
}

QString zitiert(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool zaehle(sqlite3* h, const QStringList& namen, QList<QPair<QString, qint64>>& anzahlen) {
    anzahlen.clear();
    for (const QString& t : namen) {
        qint64 n = 0;
        if (!zahl(h, QStringLiteral("SELECT COUNT(*) FROM %1").arg(zitiert(t)), n))
            return false;
        anzahlen.append({t, n});
    }
    return true;
}

QString klartext(int code, const QString& text) {
    switch (code) {
    case SQLITE_FULL:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Sicherung.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbank war zu lange von einem anderen Arbeitsplatz belegt.");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("Die Sicherung ließ sich nicht schreiben (%1).").arg(text);
    default:
        return QStringLiteral("Die Sicherung ist fehlgeschlagen (%1 %2).").arg(code).arg(text);
    }
}

bool syncDatei(const QString& pfad) {
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames von to nach unless nach exists (atomically where the file system allows it).
bool umbenennenOhneErsetzen(const QString& von, const QString& nach, bool& belegt) {
    belegt = false;
    const QByteArray a = QFile::encodeName(von);
    const QByteArray b = QFile::encodeName(nach);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        belegt = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the atomic form: a hard link fails on an existing name too.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (errno == EEXIST) {
        belegt = true;
        return false;
    }
    if (QFileInfo::exists(nach)) {
        belegt = true;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

} // namespace

QString dateiname(const QDateTime& zeitpunkt) {
    return QStringLiteral("vardel-%1.dat")
        .arg(zeitpunkt.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

QStringList vorhandene(const QString& ordner) {
    QStringList r;
    for (const QString& n : QDir(ordner).entryList({QStringLiteral("vardel-*.dat")}, QDir::Files))
        if (namensMuster().match(n).hasMatch())
            r << n;
    // The name sorts like the time it was taken.
    std::sort(r.begin(), r.end(), std::greater<QString>());
    return r;
}

int raeumeAuf(const QString& ordner, int behalten) {
    const QStringList alle = vorhandene(ordner);
    int weg = 0;
    for (int i = std::max(0, behalten); i < alle.size(); ++i)
        if (QFile::remove(QDir(ordner).filePath(alle[i])))
            ++weg;
    return weg;
}

QString ordnerNeben(const QString& dbPfad) {
    if (dbPfad.isEmpty() || Datenbankort::aus(dbPfad).istServer())
        return {};
    return QFileInfo(dbPfad).absoluteDir().filePath(QStringLiteral("Sicherungen"));
}

Ergebnis kopiere(const QString& quelle, const QString& ziel) {
    Ergebnis e;
    if (Datenbankort::aus(quelle).istServer()) {
        e.meldung = QStringLiteral("Eine Datenbank auf einem PostgreSQL-Server wird mit den "
                                   "Werkzeugen des Servers gesichert (pg_dump).");
        return e;
    }
    const QFileInfo zielInfo(ziel);
    if (zielInfo.exists() || zielInfo.isSymLink()) {
        e.meldung = QStringLiteral("„%1“ besteht schon und wird nicht überschrieben.").arg(ziel);
        return e;
    }
    const QString ordner = zielInfo.absolutePath();
    if (!QFileInfo(ordner).isDir()) {
        e.meldung = QStringLiteral("Der Ordner „%1“ für die Sicherung fehlt.").arg(ordner);
        return e;
    }
    if (!QFileInfo(quelle).isFile()) {
        e.meldung = QStringLiteral("Die Datenbank „%1“ wurde nicht gefunden.").arg(quelle);
        return e;
    }

    Db von;
    if (!von.oeffne(quelle, SQLITE_OPEN_READONLY)) {
        e.meldung = QStringLiteral("Die Datenbank „%1“ lässt sich nicht öffnen (%2).")
                        .arg(quelle, von.fehler());
        return e;
    }
    const QString teil = QDir(ordner).filePath(
        QStringLiteral(".%1.teil-%2-%3")
            .arg(zielInfo.fileName())
            .arg(qint64(::getpid()))
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    // From here on, a failure removes the unfinished copy.
    struct Aufraeumer {
        QString pfad;
        bool behalten = false;
        ~Aufraeumer() {
            if (!behalten)
                QFile::remove(pfad);
        }
    } weg{teil};

    Db nach;
    if (!nach.oeffne(teil, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE)) {
        e.meldung = QStringLiteral("Im Ordner „%1“ lässt sich keine Datei anlegen (%2).")
                        .arg(ordner, nach.fehler());
        return e;
    }
    // The copy is a new private file: no journal while it is written; it is synced once at the end.
    nach.fuehreAus("PRAGMA journal_mode=OFF");
    nach.fuehreAus("PRAGMA synchronous=OFF");

    sqlite3_backup* b = sqlite3_backup_init(nach.h, "main", von.h, "main");
    if (!b) {
        e.meldung = klartext(nach.code(), nach.fehler());
        return e;
    }
    QStringList namen;
    qint64 version = -1;
    int rc = SQLITE_OK;
    bool erster = true;
    while (true) {
        QElapsedTimer uhr;
        // One read transaction per step: the rows are counted in the same snapshot the copy
        // is taken from. Another workstation's store in between makes SQLite start the copy
        // afresh, and the counts are read again.
        if (!von.fuehreAus("BEGIN")) {
            rc = von.code();
            break;
        }
        qint64 v = 0;
        // The first read waits for a store in progress; from then on the source is held.
        const bool gelesen = zahl(von.h, QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"), v);
        uhr.start();
        if (!gelesen || !zahl(von.h, QStringLiteral("PRAGMA data_version"), v)) {
            rc = von.code();
            von.fuehreAus("ROLLBACK");
            break;
        }
        if (erster || v != version) {
            if (!erster)
                ++e.neustarts;
            erster = false;
            version = v;
            namen = tabellen(von.h);
            if (!zaehle(von.h, namen, e.anzahlen)) {
                rc = von.code();
                von.fuehreAus("ROLLBACK");
                break;
            }
        }
        const int seiten = e.neustarts >= kNeustartsHoechstens ? -1 : kSeitenProSchritt;
        rc = sqlite3_backup_step(b, seiten);
        von.fuehreAus("COMMIT");
        e.laengsteSperreMs = std::max(e.laengsteSperreMs, uhr.elapsed());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(kPauseMs);
    }
    const int rcEnde = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || rcEnde != SQLITE_OK) {
        const int code = rc != SQLITE_DONE && rc != SQLITE_OK ? rc : rcEnde;
        e.meldung = klartext(code, QString::fromUtf8(sqlite3_errstr(code)));
        return e;
    }
    von.schliesse();
    nach.schliesse();

    // Check the copy as it lies on the disk.
    {
        Db pruef;
        if (!pruef.oeffne(teil, SQLITE_OPEN_READONLY)) {
            e.meldung = klartext(pruef.code(), pruef.fehler());
            return e;
        }
        sqlite3_stmt* s = nullptr;
        QString befund;
        if (sqlite3_prepare_v2(pruef.h, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                befund +=
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        }
        if (befund != QLatin1String("ok")) {
            e.meldung = QStringLiteral("Die Prüfung der Sicherung ist fehlgeschlagen (%1).")
                            .arg(befund.isEmpty() ? pruef.fehler() : befund.left(200));
            return e;
        }
        QList<QPair<QString, qint64>> kopie;
        if (!zaehle(pruef.h, namen, kopie) || kopie != e.anzahlen) {
            e.meldung = QStringLiteral("Die Sicherung enthält nicht dieselbe Zahl von Datensätzen "
                                       "wie die Datenbank.");
            return e;
        }
    }
    if (!syncDatei(teil)) {
        e.meldung = QStringLiteral("Die Sicherung ließ sich nicht auf den Datenträger schreiben.");
        return e;
    }
    bool belegt = false;
    if (!umbenennenOhneErsetzen(teil, ziel, belegt)) {
        e.meldung =
            belegt ? QStringLiteral("„%1“ besteht schon und wird nicht überschrieben.").arg(ziel)
                   : QStringLiteral("Die Sicherung ließ sich nicht in „%1“ umbenennen.").arg(ziel);
        return e;
    }
    weg.behalten = true;
    syncDatei(ordner);
    e.ok = true;
    e.ziel = ziel;
    return e;
}

} // namespace sicherung
