#include "verbindung.h"

#include "like.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <sqlite3.h>
#include <unistd.h>

namespace {
int g_wartezeitMs = 10000;
QAtomicInt g_zaehler;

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
} // namespace

DbFehler fehlerAus(const QSqlError& e) {
    DbFehler f;
    bool ok = false;
    f.nummer = e.nativeErrorCode().toInt(&ok);
    if (!ok || f.nummer == 0)
        f.nummer = e.type() == QSqlError::NoError ? 0 : -1;
    f.beschreibung = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return f;
}

DbFehler fehlerAus(const QSqlQuery& q) {
    return fehlerAus(q.lastError());
}

void Verbindung::setzeWartezeitMs(int ms) {
    g_wartezeitMs = ms;
}
int Verbindung::wartezeitMs() {
    return g_wartezeitMs;
}

Verbindung::Verbindung(const QString& pfad, int wartezeitMs)
    : m_name(QStringLiteral("vardel-%1").arg(g_zaehler.fetchAndAddRelaxed(1))) {
    const int warten = wartezeitMs < 0 ? g_wartezeitMs : wartezeitMs;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (pfad.isEmpty()) {
        m_fehler = {14, QStringLiteral("unable to open database file")};
        return;
    }
    // "mode=rw": a missing file fails instead of becoming a new, empty database. A file this user
    // cannot change (or whose folder takes no journal) is opened for reading only, so that no
    // store gets as far as a journal. SQLite reading a file in WAL mode puts "-wal" and "-shm"
    // files beside it when there are none; for a file this user cannot change that would leave
    // files of this user beside the shared file, so such a file is read as unchanging (no lock,
    // nothing written). With no "-shm" file nobody works on it in WAL mode at this moment, and
    // the next workstation that may write switches it back to the rollback journal.
    const QFileInfo info(pfad);
    const bool dateiSchreibbar = schreibbar(pfad);
    m_nurLesen = info.isFile() && (!dateiSchreibbar || !schreibbar(info.absolutePath()));
    QString modus = QStringLiteral("mode=rw");
    if (info.isFile() && !dateiSchreibbar) {
        modus = QStringLiteral("mode=ro");
        if (imWalModus(pfad) && !QFileInfo::exists(pfad + QStringLiteral("-shm")))
            modus += QStringLiteral("&immutable=1");
    }
    QUrl url = QUrl::fromLocalFile(pfad);
    url.setQuery(modus);
    m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(warten));
    if (!m_db.open()) {
        m_fehler = fehlerAus(m_db.lastError());
        if (!m_fehler.istFehler())
            m_fehler = {14, QStringLiteral("unable to open database file")};
        return;
    }
    // Replaces the driver's plain busy timeout by the fair wait above (same waiting time).
    if (sqlite3* h = handle())
        sqlite3_busy_handler(h, warteAufDatei, reinterpret_cast<void*>(qintptr(warten)));
    if (!registriereLike(handle())) {
        m_fehler = {-1, QStringLiteral("Die Suchfunktion like() ließ sich nicht einrichten.")};
        return;
    }
    // A store is reported only once it survives a power cut: with the rollback journal the commit
    // is the journal's deletion, and "EXTRA" makes that deletion durable (the folder is synced)
    // before COMMIT returns.
    QSqlQuery sync(m_db);
    sync.exec(QStringLiteral("PRAGMA synchronous=EXTRA"));
    sync.finish();
    // Reading the journal mode also proves the file is a database. A file left in WAL mode goes
    // back to the rollback journal, which works on network shares.
    QSqlQuery journal(m_db);
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode")) || !journal.next()) {
        m_fehler = fehlerAus(journal);
        return;
    }
    const bool wal =
        journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    journal.finish();
    if (sqlite3* h = handle(); h && sqlite3_db_readonly(h, "main") == 1)
        m_nurLesen = true;
    if (wal && !m_nurLesen) {
        QSqlQuery umstellen(m_db);
        umstellen.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
}

Verbindung::~Verbindung() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

sqlite3* Verbindung::handle() const {
    const QVariant v = m_db.driver() ? m_db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

Schreibtransaktion::Schreibtransaktion(Verbindung& v) : m_v(v) {
    if (!v.ok()) {
        m_fehler = v.fehler();
        return;
    }
    QSqlQuery q(v.db());
    // An empty file (0 bytes) holds no database, and a write transaction would start one: SQLite
    // puts a journal beside it at once. The program never creates a database, so such a file is
    // refused before anything is written.
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next()) {
        m_fehler = fehlerAus(q);
        return;
    }
    if (q.value(0).toLongLong() == 0) {
        m_fehler = {SQLITE_NOTADB, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))};
        return;
    }
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_fehler = fehlerAus(q);
        return;
    }
    m_offen = true;
}

Schreibtransaktion::~Schreibtransaktion() {
    if (m_offen) {
        QSqlQuery q(m_v.db());
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

bool Schreibtransaktion::commit() {
    if (!m_offen)
        return false;
    QSqlQuery q(m_v.db());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        m_fehler = fehlerAus(q);
        return false; // the destructor rolls back
    }
    m_offen = false;
    return true;
}
