#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;
class QSqlError;
class QSqlQuery;

// A failure of the database engine: its number and description.
struct DbFehler {
    int nummer = 0;
    QString beschreibung;
    bool istFehler() const { return nummer != 0 || !beschreibung.isEmpty(); }
};

DbFehler fehlerAus(const QSqlError& e);
DbFehler fehlerAus(const QSqlQuery& q);

// Number of the failure for a cursor without a current record (empty table, past the end).
inline constexpr int kKeinAktuellerDatensatz = 3021;

// One connection to the shared database file. Opening never creates the file (URI mode "rw"); every
// connection waits for a busy file (busy timeout), uses the rollback journal, and has the
// case-folding like() of the filters. Closed and removed when destroyed.
//
// Opening writes nothing: a missing path, a directory or a file that is not a database fails here
// already (fehler() set); an empty file (0 bytes) opens as a database without tables, so reading
// T_Version fails. The one change ever made on opening: a file found in WAL mode is switched back
// to the rollback journal (WAL does not work on network shares). A commit returns only once it is
// durable (synchronous=EXTRA). A file this user cannot change opens for reading only and gets
// nothing put beside it.
class Verbindung {
public:
    // wartezeitMs: how long this connection waits for a busy file (< 0: wartezeitMs()).
    explicit Verbindung(const QString& pfad, int wartezeitMs = -1);
    ~Verbindung();
    Verbindung(const Verbindung&) = delete;
    Verbindung& operator=(const Verbindung&) = delete;

    bool ok() const { return !m_fehler.istFehler(); }
    const DbFehler& fehler() const { return m_fehler; }
    QSqlDatabase& db() { return m_db; }
    sqlite3* handle() const;
    // True when this user can only read the file (the file, or its folder that takes the
    // journal, cannot be changed): lookups work, every store fails.
    bool nurLesen() const { return m_nurLesen; }

    // How long a store waits for a busy file, in milliseconds (default 10 000).
    static void setzeWartezeitMs(int ms);
    static int wartezeitMs();

private:
    QString m_name;
    QSqlDatabase m_db;
    DbFehler m_fehler;
    bool m_nurLesen = false;
};

// One short write transaction: BEGIN IMMEDIATE (waits for the file's write lock), rolled back
// when destroyed unless committed. A file without a database (0 bytes) is refused (26, "file is
// not a database") before anything is written.
class Schreibtransaktion {
public:
    explicit Schreibtransaktion(Verbindung& v);
    ~Schreibtransaktion();
    Schreibtransaktion(const Schreibtransaktion&) = delete;
    Schreibtransaktion& operator=(const Schreibtransaktion&) = delete;

    bool ok() const { return !m_fehler.istFehler(); }
    const DbFehler& fehler() const { return m_fehler; }
    bool commit();

private:
    Verbindung& m_v;
    bool m_offen = false;
    DbFehler m_fehler;
};
