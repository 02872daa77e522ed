// The shared database file (SQLite).
#include "dateiwarten.h"
#include "like.h"
#include "planung.h"
#include "pruefung.h"
#include "schema.h"
#include "treiber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Waiting for a busy file: another try every 2 to 15 ms (random, so that waiting workstations do
// not wake in step) until the waiting time has run out. SQLite's own wait sleeps ever longer, up to
// 100 ms between tries; under steady load the workstation that has just stored takes the lock
// again long before a sleeping one looks, and that one waits in vain until its time runs out.
// Much shorter pauses fail the other way on a busy computer: the waiting programs, woken all the
// time, keep the one holding the lock from finishing. SQLite calls this once per failed try of one
// lock (versuch 0, 1, 2, ...) and in one thread at a time, so the start of the wait is kept per
// thread.
int warteAufDatei(void* grenzeMs, int versuch) {
    thread_local QElapsedTimer seit;
    if (versuch == 0)
        seit.start();
    if (seit.elapsed() >= reinterpret_cast<qintptr>(grenzeMs))
        return 0; // SQLITE_BUSY: "database is locked"
    sqlite3_sleep(2 + int(QRandomGenerator::global()->bounded(14)));
    return 1;
}

const char* const kGrossGleich = "vardel_gross_gleich";

// vardel_gross_gleich(wert, schluessel): 1 when the German upper case of wert equals schluessel
// (already upper case), 0 otherwise, NULL for a NULL value. Runs once per client and field during
// the duplicate test, so the common case of a pure ASCII value is compared byte by byte without
// any conversion: for ASCII, German upper case only maps a-z to A-Z.
void sqlGrossGleich(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL agrees with nothing
    const auto* w = sqlite3_value_text(argv[0]);
    const int wn = sqlite3_value_bytes(argv[0]);
    const auto* s = sqlite3_value_text(argv[1]);
    const int sn = sqlite3_value_bytes(argv[1]);
    if (!w || !s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    int i = 0;
    for (; i < wn && w[i] < 0x80; ++i) {
        const unsigned char c = w[i];
        const unsigned char g = (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
        // Upper case maps every character on its own, so an ASCII prefix of the value stays the
        // prefix of its upper case: a difference here is final.
        if (i >= sn || s[i] != g) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    if (i == wn) {
        sqlite3_result_int(ctx, wn == sn ? 1 : 0);
        return;
    }
    const QByteArray g =
        grossDeutsch(QString::fromUtf8(reinterpret_cast<const char*>(w), wn)).toUtf8();
    sqlite3_result_int(ctx, g == QByteArrayView(reinterpret_cast<const char*>(s), sn) ? 1 : 0);
}

// True when the file's header marks it as kept in WAL mode (read and write version 2).
bool imWalModus(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray kopf = f.read(20);
    return kopf.size() == 20 && kopf.startsWith("SQLite format 3") && kopf.at(18) == 2 &&
           kopf.at(19) == 2;
}

bool schreibbar(const QString& pfad) {
    return ::access(QFile::encodeName(pfad).constData(), W_OK) == 0;
}

sqlite3* handleVon(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

// ---- the check of a file before the program works with it

struct Pruefling {
    QString name;
    QList<schema::Feld> felder;
};

// The program's layout with what each field must hold, taken from the schema's one list.
const QList<Pruefling>& tabellen() {
    static const QList<Pruefling> t = [] {
        QList<Pruefling> r;
        for (const QString& name : schema::tabellenNamen()) {
            r.append({name, schema::felder(name)});
        }
        return r;
    }();
    return t;
}

enum class Affinitaet { Integer, Text, Blob, Real, Numeric };

// The column affinity SQLite derives from a declared type.
Affinitaet affinitaet(const QString& typ) {
    const QString t = typ.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinitaet::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return Affinitaet::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return Affinitaet::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return Affinitaet::Real;
    return Affinitaet::Numeric;
}

// A text field must keep "007" as typed (no numeric affinity); a number field must keep -1 a
// number (no text affinity).
bool passtArt(schema::Art art, const QString& typ, int pk, int pkAnzahl) {
    const Affinitaet a = affinitaet(typ);
    switch (art) {
    case schema::Art::Text:
        return a == Affinitaet::Text || a == Affinitaet::Blob;
    case schema::Art::Zahl:
        return a != Affinitaet::Text;
    case schema::Art::Zaehler:
        // Only "INTEGER PRIMARY KEY" makes the field the row id, which SQLite fills itself.
        return typ.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 && pk == 1 &&
               pkAnzahl == 1;
    }
    return false;
}

// Called by SQLite every few hundred steps of a statement: stops it once the time has run out.
int fristAbgelaufen(void* frist) {
    return static_cast<const QDeadlineTimer*>(frist)->hasExpired() ? 1 : 0;
}

bool pruefeTabelle(QSqlDatabase& db, const Pruefling& t, const QHash<QString, QString>& arten) {
    if (arten.value(t.name.toCaseFolded()) != QLatin1String("table"))
        return false; // missing, or a view
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(schema::q(t.name))))
        return false;
    struct Spalte {
        QString typ;
        int pk;
    };
    QHash<QString, Spalte> spalten;
    int pkAnzahl = 0;
    while (q.next()) {
        const int pk = q.value(5).toInt();
        if (pk > 0)
            ++pkAnzahl;
        spalten.insert(q.value(1).toString().toCaseFolded(), {q.value(2).toString(), pk});
    }
    if (q.lastError().isValid())
        return false;
    q.finish();
    for (const schema::Feld& f : t.felder) {
        const auto it = spalten.constFind(f.name.toCaseFolded());
        if (it == spalten.constEnd() || !passtArt(f.art, it->typ, it->pk, pkAnzahl))
            return false;
    }
    // The grids and the first record rely on the row id (a table WITHOUT ROWID has none).
    QSqlQuery rowid(db);
    return rowid.prepare(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(schema::q(t.name)));
}

bool pruefe(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view')")))
        return false;
    QHash<QString, QString> arten;
    while (q.next())
        arten.insert(q.value(0).toString().toCaseFolded(), q.value(1).toString());
    if (q.lastError().isValid())
        return false;
    q.finish();
    for (const Pruefling& t : tabellen()) {
        if (!pruefeTabelle(db, t, arten))
            return false;
    }
    QSqlQuery version(db);
    version.setForwardOnly(true);
    if (!version.exec(
            QStringLiteral("SELECT \"Version\" FROM \"T_Version\" ORDER BY rowid LIMIT 1")) ||
        !version.next())
        return false;
    const QVariant wert = version.value(0);
    version.finish();
    return wert.typeId() == QMetaType::QString && wert.toString() == schema::kVersion;
}

bool passtDatei(QSqlDatabase& db, const QDeadlineTimer& frist) {
    sqlite3* h = handleVon(db);
    if (!h)
        return false;
    // Nothing of the check may run unbounded: not a statement, not the wait for a file another
    // workstation holds (the connection waits at most the whole time at a time).
    sqlite3_progress_handler(h, 1000, fristAbgelaufen, const_cast<QDeadlineTimer*>(&frist));
    const bool passt = pruefe(db) && !frist.hasExpired();
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    return passt;
}

// ---- the indexes an older file lacks

// Stops a statement once its time has run out.
int abgelaufen(void* uhr) {
    const auto* u = static_cast<const std::pair<QElapsedTimer, qint64>*>(uhr);
    return u->first.elapsed() > u->second ? 1 : 0;
}

bool fuehreAus(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The indexes the open file lacks; false when that cannot be read.
bool fehlendIn(sqlite3* db, QList<schema::Index>& fehlend) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    bool gelesen = sqlite3_prepare_v2(db,
                                      "SELECT 1 FROM sqlite_master WHERE type IN ('index', "
                                      "'trigger', 'table') AND name = ? AND tbl_name = ?",
                                      -1, &st, nullptr) == SQLITE_OK;
    for (const schema::Index& i : schema::indexe()) {
        bool da = true;
        for (const QString& n : i.namen) {
            if (!gelesen)
                break;
            const QByteArray name = n.toUtf8();
            const QByteArray t = i.tabelle.toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE)
                da = false;
            else if (rc != SQLITE_ROW)
                gelesen = false;
            sqlite3_reset(st);
        }
        if (!da)
            fehlend << i;
    }
    sqlite3_finalize(st);
    return gelesen;
}

// Whether the table has the column (spalte as its definition names it, quoted or not).
bool hatSpalte(sqlite3* db, const QString& tabelle, QString spalte) {
    if (spalte.startsWith(QLatin1Char('"')))
        spalte =
            spalte.mid(1, spalte.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    sqlite3_stmt* st = nullptr;
    bool da = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?", -1, &st,
                           nullptr) == SQLITE_OK) {
        const QByteArray t = tabelle.toUtf8();
        const QByteArray s = spalte.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        da = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return da;
}

sqlite3* oeffneRoh(const QString& pfad, bool schreiben) {
    const QFileInfo info(pfad);
    if (!info.isFile())
        return nullptr;
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(schreiben ? QStringLiteral("mode=rw") : QStringLiteral("mode=ro"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(url.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                        (schreiben ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                            SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

int fehlendeIndexeIn(const QString& pfad) {
    sqlite3* db = oeffneRoh(pfad, false);
    if (!db)
        return -1;
    QList<schema::Index> fehlend;
    const bool ok = fehlendIn(db, fehlend);
    sqlite3_close(db);
    return ok ? int(fehlend.size()) : -1;
}

schema::IndexStand legeIndexeIn(const QString& pfad, int budgetMs) {
    using schema::IndexStand;
    sqlite3* db = oeffneRoh(pfad, true);
    if (!db)
        return IndexStand::NichtMoeglich;
    QList<schema::Index> fehlend;
    if (!fehlendIn(db, fehlend)) {
        sqlite3_close(db);
        return IndexStand::NichtMoeglich;
    }
    if (fehlend.isEmpty()) {
        sqlite3_close(db);
        return IndexStand::Vollstaendig;
    }
    // The write lock only when it is free at once; room in memory so that building an index
    // rarely has to write (and lock the file for readers) before its commit.
    sqlite3_busy_timeout(db, 0);
    fuehreAus(db, "PRAGMA cache_size=-32768");
    std::pair<QElapsedTimer, qint64> uhr;
    uhr.second = budgetMs;
    int gebaut = 0;
    IndexStand stand = IndexStand::Angelegt;
    // One short write transaction: only when the write lock is free at once, and undone when it
    // would take longer than the budget allows.
    enum class Ausgang { Gemacht, Belegt, Zeit, Fehler };
    const auto kurz = [&](const std::function<bool()>& arbeit) {
        sqlite3_busy_timeout(db, 0);
        uhr.first.start();
        sqlite3_progress_handler(db, 20000, abgelaufen, &uhr);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const int rc = sqlite3_errcode(db) & 0xFF;
            return rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_INTERRUPT
                       ? Ausgang::Belegt
                       : Ausgang::Fehler;
        }
        // Readers that are still at work may delay writing the index out, for a moment only.
        sqlite3_busy_timeout(db, 1000);
        if (arbeit() && fuehreAus(db, "COMMIT"))
            return Ausgang::Gemacht;
        fuehreAus(db, "ROLLBACK");
        return uhr.first.elapsed() > budgetMs ? Ausgang::Zeit : Ausgang::Fehler;
    };
    const auto alle = [&](const QStringList& anweisungen) {
        for (const QString& anweisung : anweisungen) {
            const QByteArray sql = anweisung.toUtf8();
            if (!fuehreAus(db, sql.constData()))
                return false;
        }
        return true;
    };
    QElapsedTimer seitBeginn;
    seitBeginn.start();
    for (const schema::Index& i : std::as_const(fehlend)) {
        Ausgang a = Ausgang::Gemacht;
        const bool neueSpalte =
            !i.neueSpalte.isEmpty() && !hatSpalte(db, i.tabelle, i.neueSpalte.section(' ', 0, 0));
        if (neueSpalte || !i.vorab.isEmpty()) {
            a = kurz([&] {
                if (neueSpalte) {
                    const QByteArray sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                               .arg(schema::q(i.tabelle), i.neueSpalte)
                                               .toUtf8();
                    if (!fuehreAus(db, sql.constData()))
                        return false;
                }
                return alle(i.vorab);
            });
        }
        // Step by step, each step its own transaction, until nothing is left or the start-up's
        // time for it has run out (the next start goes on).
        while (a == Ausgang::Gemacht && i.schritt.size() == 2) {
            qint64 geaendert = 0;
            a = kurz([&] {
                if (!alle({i.schritt.at(0)}))
                    return false;
                geaendert = sqlite3_changes64(db);
                sqlite3_stmt* st = nullptr;
                const QByteArray sql = i.schritt.at(1).toUtf8();
                bool ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
                          sqlite3_bind_int64(st, 1, geaendert) == SQLITE_OK &&
                          sqlite3_step(st) == SQLITE_DONE;
                sqlite3_finalize(st);
                return ok;
            });
            if (a != Ausgang::Gemacht || geaendert == 0)
                break;
            if (seitBeginn.elapsed() > budgetMs) {
                a = Ausgang::Zeit;
                ++gebaut; // what was numbered stays
                break;
            }
        }
        if (a == Ausgang::Gemacht)
            a = kurz([&] { return alle(i.sql); });
        if (a != Ausgang::Gemacht) {
            stand = a == Ausgang::Belegt ? IndexStand::Belegt
                    : a == Ausgang::Zeit ? IndexStand::Teilweise
                                         : IndexStand::NichtMoeglich;
            break;
        }
        ++gebaut;
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_close(db);
    if (stand != IndexStand::Angelegt && gebaut > 0)
        return IndexStand::Teilweise;
    return stand;
}

std::optional<QString> versionIn(const QString& pfad) {
    const QFileInfo info(pfad);
    if (!info.isFile())
        return std::nullopt;
    // Read-only and "immutable": SQLite takes no lock and writes nothing, not even a journal.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    sqlite3* db = nullptr;
    std::optional<QString> version;
    if (sqlite3_open_v2(url.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT \"Version\" FROM \"T_Version\" ORDER BY rowid LIMIT 1",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            version = t ? QString::fromUtf8(t, sqlite3_column_bytes(st, 0)) : QString();
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return version;
}

// ---- creating a new file

// True when something is at pfad (a file, a folder, a dangling link).
bool belegtIn(const QString& pfad) {
    const QFileInfo info(pfad);
    return info.exists() || info.isSymLink();
}

bool ausfuehren(QSqlDatabase& db, const QString& sql, QString* fehler) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    *fehler = query.lastError().text();
    return false;
}

// Writes the complete database into the new file neu (which exists, empty).
bool schreibe(const QString& neu, const QStringList& anlage, const Treiber::Fuellung& fuelle,
              QString* fehler) {
    const QString name = QStringLiteral("erzeugen-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(neu);
        if (!db.open()) {
            *fehler = db.lastError().text();
        } else {
            ok = ausfuehren(db, QStringLiteral("PRAGMA journal_mode=DELETE"), fehler) &&
                 ausfuehren(db, QStringLiteral("BEGIN IMMEDIATE"), fehler);
            for (const QString& sql : anlage)
                ok = ok && ausfuehren(db, sql, fehler);
            ok = ok && (!fuelle || fuelle(db, fehler));
            ok = ok && ausfuehren(db, QStringLiteral("COMMIT"), fehler);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

enum class Umbenannt { Ja, Vorhanden, NichtMoeglich };

// Gives the file neu the name pfad in one step that never replaces anything, a dangling link
// included: renameat2 with RENAME_NOREPLACE, else a hard link.
Umbenannt umbenennen(const QString& neu, const QString& pfad) {
    const QByteArray von = QFile::encodeName(neu);
    const QByteArray nach = QFile::encodeName(pfad);
    if (::renameat2(AT_FDCWD, von.constData(), AT_FDCWD, nach.constData(), RENAME_NOREPLACE) == 0)
        return Umbenannt::Ja;
    if (errno == EEXIST)
        return Umbenannt::Vorhanden;
    if (::link(von.constData(), nach.constData()) == 0) {
        ::unlink(von.constData());
        return Umbenannt::Ja;
    }
    return errno == EEXIST ? Umbenannt::Vorhanden : Umbenannt::NichtMoeglich;
}

QString vorhanden(const QString& pfad) {
    return QStringLiteral("Die Datei %1 ist bereits vorhanden und wird nicht verändert.").arg(pfad);
}

// A new database file at pfad (see schema::erzeugeDatenbank).
bool erzeugeDatei(const QString& pfad, const QStringList& anlage, const Treiber::Fuellung& fuelle,
                  QString* fehler) {
    QString grund;
    const QFileInfo info(pfad);
    if (pfad.isEmpty())
        grund = QStringLiteral("Es wurde kein Pfad für die Datenbank angegeben.");
    else if (belegtIn(pfad))
        grund = vorhanden(pfad);
    else if (!info.absoluteDir().exists())
        grund = QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: Das Verzeichnis %2 "
                               "ist nicht vorhanden.")
                    .arg(pfad, info.absolutePath());
    if (!grund.isEmpty()) {
        if (fehler)
            *fehler = grund;
        return false;
    }
    // The database is built under a name of its own beside the target and then given the target's
    // name in one step that never replaces a file: nobody ever sees half a database, and a file
    // that appeared meanwhile stays as it was. A file system without such a step gets the file
    // claimed under its final name first (never opened when it exists) and written there.
    const QString neu = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".neu-") +
                        QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QString meldung;
    bool ok = false;
    for (const QString& ziel : {neu, pfad}) {
        QFile datei(ziel);
        if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            meldung = ziel == pfad && belegtIn(pfad) ? vorhanden(pfad) : datei.errorString();
            break;
        }
        datei.close();
        ok = schreibe(ziel, anlage, fuelle, &meldung);
        const Umbenannt u = !ok || ziel == pfad ? Umbenannt::Ja : umbenennen(neu, pfad);
        if (!ok || u != Umbenannt::Ja) {
            QFile::remove(ziel);
            QFile::remove(ziel + QStringLiteral("-journal"));
        }
        if (u == Umbenannt::Vorhanden) {
            ok = false;
            meldung = vorhanden(pfad);
        }
        if (u != Umbenannt::NichtMoeglich)
            break;
        ok = false;
    }
    if (!ok && fehler)
        *fehler = meldung == vorhanden(pfad)
                      ? meldung
                      : QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2")
                            .arg(pfad, meldung);
    return ok;
}

// A statement of the file in SQLite's own terms (fast for large results). Reset as soon as it is
// done, so that it holds no lock while it waits for its destructor.
class DateiBefehl final : public Befehl {
public:
    DateiBefehl(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray text = sql.toUtf8();
        if (!m_db ||
            sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
                SQLITE_OK ||
            !m_stmt)
            setzeFehler();
    }
    ~DateiBefehl() override { sqlite3_finalize(m_stmt); }

    void binde(int stelle, const QVariant& wert) override {
        if (!m_stmt)
            return;
        int rc = SQLITE_OK;
        if (!wert.isValid()) {
            rc = sqlite3_bind_null(m_stmt, stelle);
        } else {
            switch (wert.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(m_stmt, stelle, wert.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, stelle, wert.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = wert.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, stelle, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = wert.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, stelle, t.constData(), sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK && !m_fehler.istFehler())
            setzeFehler();
    }

    bool naechsteZeile() override {
        if (!m_stmt || m_fehler.istFehler())
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            setzeFehler();
        else
            m_geaendert = sqlite3_changes(m_db);
        sqlite3_reset(m_stmt);
        return false;
    }

    qint64 geaendert() const override { return m_geaendert; }

    QVariant wert(int spalte) const override {
        switch (sqlite3_column_type(m_stmt, spalte)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, spalte)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, spalte));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, spalte)),
                sqlite3_column_bytes(m_stmt, spalte)));
        case SQLITE_BLOB:
            return QVariant(
                QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, spalte)),
                           sqlite3_column_bytes(m_stmt, spalte)));
        default:
            return QVariant();
        }
    }

    qint64 ganzzahl(int spalte) const override { return sqlite3_column_int64(m_stmt, spalte); }
    int spalten() const override { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

    void roh(int ab, int anzahl, Rohwert* aus) const override {
        for (int i = 0; i < anzahl; ++i) {
            Rohwert& r = aus[i];
            const int c = ab + i;
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_NULL:
                r.art = Rohwert::Art::Null;
                break;
            case SQLITE_INTEGER:
                r.art = Rohwert::Art::Ganz;
                r.ganz = sqlite3_column_int64(m_stmt, c);
                break;
            case SQLITE_TEXT:
                r.art = Rohwert::Art::Text;
                r.text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
                r.laenge = sqlite3_column_bytes(m_stmt, c);
                break;
            default:
                r.art = Rohwert::Art::Anders;
                break;
            }
        }
    }

    // A statement at its end is already reset (naechsteZeile); its old values go.
    bool nochEinmal() override {
        if (!m_stmt || m_fehler.istFehler())
            return false;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return true;
    }

private:
    void setzeFehler() {
        m_fehler.nummer = m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
        if (m_fehler.nummer == SQLITE_OK)
            m_fehler.nummer = SQLITE_ERROR;
        m_fehler.beschreibung = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(SQLITE_MISUSE));
        // A lock another workstation held past the waiting time, as every other failure of the
        // file's engine is classified (fehlerAus).
        if ((m_fehler.nummer & 0xFF) == SQLITE_BUSY || (m_fehler.nummer & 0xFF) == SQLITE_LOCKED)
            m_fehler.art = DbFehler::Art::Besetzt;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    qint64 m_geaendert = 0;
};

class DateiTreiber final : public Treiber {
public:
    const char* qtTreiber() const override { return "QSQLITE"; }

    DbFehler fehler(const QSqlError& e) const override { return fehlerAus(e); }

    std::unique_ptr<Befehl> befehl(QSqlDatabase& db, const QString& sql) const override {
        return std::make_unique<DateiBefehl>(handleVon(db), sql);
    }

    bool meldetSichAn() const override { return false; }

    bool passt(QSqlDatabase& db, const QDeadlineTimer& frist) const override {
        return passtDatei(db, frist);
    }
    QString anzeige(const Datenbankort& ort) const override {
        return QDir::toNativeSeparators(QFileInfo(ort.pfad()).absoluteFilePath());
    }
    bool belegt(const Datenbankort& ort) const override { return belegtIn(ort.pfad()); }
    bool erzeuge(const Datenbankort& ort, const Fuellung& fuelle, QString* fehler) const override {
        return erzeugeDatei(ort.pfad(), anlage(), fuelle, fehler);
    }

    // A copy is built under a name of its own beside the target and takes its name only when
    // complete.
    QString neueKopie(const Datenbankort& ziel, QString* fehler) const override {
        if (belegtIn(ziel.pfad())) {
            *fehler = vorhanden(ziel.pfad());
            return {};
        }
        const QFileInfo info(ziel.pfad());
        const QString neu = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".kopie-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        if (!erzeugeDatei(neu, anlage(), {}, fehler))
            return {};
        return neu;
    }
    bool gibKopieIhrenPlatz(const QString& neu, const Datenbankort& ziel,
                            QString* fehler) const override {
        if (::renameat2(AT_FDCWD, QFile::encodeName(neu).constData(), AT_FDCWD,
                        QFile::encodeName(ziel.pfad()).constData(), RENAME_NOREPLACE) == 0)
            return true;
        *fehler = QStringLiteral("Die Datei %1 konnte nicht angelegt werden.").arg(ziel.pfad());
        return false;
    }
    QStringList verwirfKopie(const QString& neu) const override {
        QFile::remove(neu);
        QFile::remove(neu + QStringLiteral("-journal"));
        return {};
    }
    // The clients' counter A_ID is the rowid itself and counts on from the highest one.
    bool zaehlerIstSchluessel(const QString& tabelle) const override {
        return schema::felder(tabelle).value(0).art == schema::Art::Zaehler;
    }
    // The fitters' number goes on past every number an order still names.
    QList<QPair<QString, QVariantList>> zaehlerNachKopie(const QString& tabelle) const override {
        QList<QPair<QString, QVariantList>> r;
        if (tabelle == planung::kMonteur)
            for (const QString& sql : planung::zaehlerNachKopie(false))
                r.append({sql, {}});
        return r;
    }
    // The count triggers keep the counts right row by row.
    QStringList vorKopie() const override { return {}; }
    QStringList nachKopie() const override { return {}; }
    QStringList auffrischen(const QString&) const override { return {}; }

    std::optional<QString> gefundeneVersion(const Datenbankort& ort) const override {
        return versionIn(ort.pfad());
    }
    int fehlendeIndexe(const Datenbankort& ort, QSqlDatabase*) const override {
        return fehlendeIndexeIn(ort.pfad());
    }
    schema::IndexStand legeIndexeAn(const Datenbankort& ort, QSqlDatabase*, bool,
                                    int budgetMs) const override {
        return legeIndexeIn(ort.pfad(), budgetMs);
    }

    DbFehler oeffne(QSqlDatabase& db, const Datenbankort& ort, int warten,
                    bool* nurLesen) override {
        const QString pfad = ort.pfad();
        *nurLesen = false;
        if (pfad.isEmpty())
            return {14, QStringLiteral("unable to open database file"), DbFehler::Art::Verbindung};
        // "mode=rw": a missing file fails instead of becoming a new, empty database. A file this
        // user cannot change (or whose folder takes no journal) is opened for reading only, so
        // that no store gets as far as a journal. SQLite reading a file in WAL mode puts "-wal"
        // and "-shm" files beside it when there are none; for a file this user cannot change
        // that would leave files of this user beside the shared file, so such a file is read as
        // unchanging (no lock, nothing written). With no "-shm" file nobody works on it in WAL
        // mode at this moment, and the next workstation that may write switches it back to the
        // rollback journal.
        const QFileInfo info(pfad);
        const bool dateiSchreibbar = schreibbar(pfad);
        *nurLesen = info.isFile() && (!dateiSchreibbar || !schreibbar(info.absolutePath()));
        QString modus = QStringLiteral("mode=rw");
        if (info.isFile() && !dateiSchreibbar) {
            modus = QStringLiteral("mode=ro");
            if (imWalModus(pfad) && !QFileInfo::exists(pfad + QStringLiteral("-shm")))
                modus += QStringLiteral("&immutable=1");
        }
        QUrl url = QUrl::fromLocalFile(pfad);
        url.setQuery(modus);
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(warten));
        if (!db.open()) {
            DbFehler f = fehlerAus(db.lastError());
            if (!f.istFehler())
                f = {14, QStringLiteral("unable to open database file")};
            return f;
        }
        sqlite3* h = handleVon(db);
        // Replaces the driver's plain busy timeout by the fair wait above (same waiting time).
        if (h)
            warteFairAufDatei(h, warten);
        if (!registriereLike(h) ||
            sqlite3_create_function_v2(h, kGrossGleich, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, sqlGrossGleich, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            return {-1, QStringLiteral("Die Suchfunktionen ließen sich nicht einrichten.")};
        // A store is reported only once it survives a power cut: with the rollback journal the
        // commit is the journal's deletion, and "EXTRA" makes that deletion durable (the folder
        // is synced) before COMMIT returns.
        QSqlQuery sync(db);
        sync.exec(QStringLiteral("PRAGMA synchronous=EXTRA"));
        sync.finish();
        // Reading the journal mode also proves the file is a database. A file left in WAL mode
        // goes back to the rollback journal, which works on network shares.
        QSqlQuery journal(db);
        if (!journal.exec(QStringLiteral("PRAGMA journal_mode")) || !journal.next())
            return fehlerAus(journal);
        const bool wal =
            journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        journal.finish();
        if (h && sqlite3_db_readonly(h, "main") == 1)
            *nurLesen = true;
        if (wal && !*nurLesen) {
            QSqlQuery umstellen(db);
            umstellen.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        return {};
    }

    bool lebt(QSqlDatabase&) override { return true; }

    bool mitAuftragsnummer(QSqlDatabase& db) override {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? "
                                 "AND tbl_name = 'T_Gesamt'"));
        q.addBindValue(schema::kNummernIndex);
        return q.exec() && q.next();
    }
    // The number is taken from the counter while the write transaction holds the file: two
    // workstations never get the same one, and a number once given is never given again.
    QStringList naechsteNummerSql() const override {
        return {QStringLiteral("INSERT OR IGNORE INTO \"vardel_zaehler\" (\"Name\", \"Wert\") "
                               "VALUES ('Auftragsnummer', 0)"),
                QStringLiteral("UPDATE \"vardel_zaehler\" SET \"Wert\" = max(\"Wert\", (SELECT "
                               "coalesce(max(\"Auftragsnummer\"), 0) FROM \"T_Gesamt\")) + 1 "
                               "WHERE \"Name\" = 'Auftragsnummer' RETURNING \"Wert\"")};
    }
    QString letzteNummerSql() const override {
        return QStringLiteral("SELECT max(coalesce((SELECT \"Wert\" FROM \"vardel_zaehler\" WHERE "
                              "\"Name\" = 'Auftragsnummer'), 0), coalesce((SELECT "
                              "max(\"Auftragsnummer\") FROM \"T_Gesamt\"), 0))");
    }
    QString nummerMindestensSql() const override {
        return QStringLiteral("UPDATE \"vardel_zaehler\" SET \"Wert\" = max(\"Wert\", ?) WHERE "
                              "\"Name\" = 'Auftragsnummer'");
    }
    bool inTransaktion(QSqlDatabase& db) override {
        sqlite3* h = handleVon(db);
        return h && !sqlite3_get_autocommit(h);
    }

    bool beginneLesen(QSqlDatabase& db) override {
        sqlite3* h = handleVon(db);
        return h && sqlite3_get_autocommit(h) &&
               sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    DbFehler beginne(QSqlDatabase& db) override {
        QSqlQuery q(db);
        // An empty file (0 bytes) holds no database, and a write transaction would start one:
        // SQLite puts a journal beside it at once. The program never creates a database, so such
        // a file is refused before anything is written.
        if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next())
            return fehlerAus(q);
        if (q.value(0).toLongLong() == 0)
            return {SQLITE_NOTADB, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))};
        q.finish();
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fehlerAus(q);
        return {};
    }

    QString schluessel() const override { return QStringLiteral("rowid"); }

    QList<Spalte> spalten(QSqlDatabase& db, const QString& tabelle, DbFehler* f) override {
        QList<Spalte> s;
        QSqlQuery info(db);
        info.setForwardOnly(true);
        if (!info.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"))) {
            *f = fehlerAus(info);
            return s;
        }
        info.addBindValue(tabelle);
        if (!info.exec()) {
            *f = fehlerAus(info);
            return s;
        }
        while (info.next())
            s.append({info.value(0).toString(), info.value(1).toString().contains(
                                                    QLatin1String("INT"), Qt::CaseInsensitive)});
        if (info.lastError().isValid())
            *f = fehlerAus(info);
        else if (s.isEmpty())
            *f = {SQLITE_ERROR, QStringLiteral("no such table: %1").arg(tabelle)};
        return s;
    }

    QString musterVergleich(const QString& feldSql, const QString& muster, bool escape,
                            QVariantList& parameter) const override {
        parameter << muster;
        // The escape clause costs time on every row (nearly a tenth of a filter over a large
        // table); a pattern without an escaped character needs none.
        return feldSql +
               (escape ? QStringLiteral(" LIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ?"));
    }

    QString grossGleich(const QString& feldSql) const override {
        return QStringLiteral("%1(%2, ?)").arg(QLatin1String(kGrossGleich), feldSql);
    }

    bool nocaseIndexe() const override { return true; }
    QString sortierung(const QString& feldSql) const override {
        return feldSql + QStringLiteral(" COLLATE NOCASE");
    }
    QString indexNamenSql() const override {
        return QStringLiteral("SELECT group_concat(name, char(10)) FROM sqlite_master WHERE (type "
                              "IN ('index', 'trigger') AND tbl_name = ?) OR (type = 'table' AND "
                              "name = ?)");
    }
    // German order (schema::deutscherSchluessel); the fields a clerk sorts by have an index on
    // exactly this expression.
    QString kopfOrdnung(const QString&, const QString& feld, bool absteigend) const override {
        return schema::deutscherSchluessel(schema::q(feld)) +
               (absteigend ? QStringLiteral(" DESC") : QString());
    }
    // SQLite orders NULL before every value.
    QString leereZuerst(bool) const override { return {}; }
    bool fuehrtAnzahlen() const override { return true; }
    // Only while both triggers are there: without them the stored count may be stale.
    QString anzahlSql() const override {
        return QStringLiteral(
            "SELECT (SELECT \"anzahl\" FROM \"vardel_anzahl\" WHERE \"tabelle\" = ?) WHERE "
            "(SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? AND name "
            "IN (?, ?)) = 2");
    }

    // The layout in the file: the counter is the rowid itself, the indexes and kept counts as
    // schema::indexe() makes them.
    QStringList anlage() const override {
        QStringList s;
        for (const QString& t : schema::tabellenNamen()) {
            QStringList spalten;
            for (const schema::Feld& f : schema::felder(t))
                spalten << schema::q(f.name) +
                               (f.art == schema::Art::Zaehler
                                    ? QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                : f.art == schema::Art::Zahl ? QStringLiteral(" INTEGER")
                                                             : QStringLiteral(" TEXT"));
            s << QStringLiteral("CREATE TABLE %1 (%2)")
                     .arg(schema::q(t), spalten.join(QStringLiteral(", ")));
        }
        s << schema::versionEintragen();
        for (const schema::Index& i : schema::indexe()) {
            if (!i.neueSpalte.isEmpty())
                s << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                         .arg(schema::q(i.tabelle), i.neueSpalte);
            s << i.sql;
        }
        return s;
    }

    // A field of the file may hold any type, whatever its column says.
    QString gekuerzt(const QString& feldSql, int n) const override {
        return QStringLiteral("CASE WHEN typeof(%1) IN ('text', 'blob') THEN substr(%1, 1, %2) "
                              "ELSE %1 END")
            .arg(feldSql)
            .arg(n);
    }

    // The write transaction (BEGIN IMMEDIATE) already keeps every other writer out.
    DbFehler sperreDublettentest(QSqlDatabase&) override { return {}; }

    // The rollback journal's deletion is the commit; only after it does SQLite sync the folder
    // (synchronous=EXTRA), and only that sync reports SQLITE_IOERR_DIR_FSYNC. Every reader already
    // sees the change then.
    bool nachDemCommitPunkt(const DbFehler& f) const override {
        return f.nummer == SQLITE_IOERR_DIR_FSYNC;
    }
};

} // namespace

DbFehler fehlerAus(const QSqlError& e) {
    DbFehler f;
    bool ok = false;
    f.nummer = e.nativeErrorCode().toInt(&ok);
    if (!ok || f.nummer == 0)
        f.nummer = e.type() == QSqlError::NoError ? 0 : -1;
    f.beschreibung = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if ((f.nummer & 0xFF) == 5 || (f.nummer & 0xFF) == 6) // SQLITE_BUSY, SQLITE_LOCKED
        f.art = DbFehler::Art::Besetzt;
    return f;
}

DbFehler fehlerAus(const QSqlQuery& q) {
    return fehlerAus(q.lastError());
}

void warteFairAufDatei(sqlite3* h, int grenzeMs) {
    sqlite3_busy_handler(h, warteAufDatei, reinterpret_cast<void*>(qintptr(grenzeMs)));
}

std::unique_ptr<Treiber> dateiTreiber() {
    return std::make_unique<DateiTreiber>();
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    return handleVon(db);
}
