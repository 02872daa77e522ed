#pragma once

#include "dbfehler.h"
#include "ort.h"
#include "schritthaken.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;
class Treiber;

// A pattern without a fixed start looked for among a field's kept distinct values: probeSql
// gives one row (the values are kept and right; the rows that hold a matching value; sql is
// exact for them; about how many rows the table has). sql is the condition on the table's rows
// (all keys of the result read at once); seitenSql the same condition for reading the rows
// page by page in the order of their keys; zaehlSql the count of the rows (one value). All three
// take parameter.
struct WerteSuche {
    QString probeSql;
    QVariantList probeParameter;
    QString sql;
    QString seitenSql;
    QString zaehlSql;
    QVariantList parameter;
};

// One connection to the database at a place (Datenbankort): the shared file or a server.
// Opening never creates the database. Closed and removed when destroyed.
//
// The shared file (URI mode "rw"): every connection waits for a busy file (busy timeout), uses the
// rollback journal, and has the case-folding like() of the filters. Opening writes nothing: a
// missing path, a directory or a file that is not a database fails here already (fehler() set);
// an empty file (0 bytes) opens as a database without tables, so reading T_Version fails. The one
// change ever made on opening: a file found in WAL mode is switched back to the rollback journal
// (WAL does not work on network shares). A commit returns only once it is durable
// (synchronous=EXTRA). A file this user cannot change opens for reading only and gets nothing put
// beside it.
//
// A server: the database must use an ICU "de-DE" collation (letter case of umlauts and ß); every
// wait for a lock is bounded by the same waiting time as for the file. A connection that broke
// since the last action is opened again once before the next one (nochEinmalVerbunden()).
class Verbindung {
public:
    // wartezeitMs: how long this connection waits for a lock (< 0: wartezeitMs()).
    explicit Verbindung(const QString& ort, int wartezeitMs = -1);
    explicit Verbindung(const Datenbankort& ort, int wartezeitMs = -1);
    ~Verbindung();
    Verbindung(const Verbindung&) = delete;
    Verbindung& operator=(const Verbindung&) = delete;

    bool ok() const { return !m_fehler.istFehler(); }
    const DbFehler& fehler() const { return m_fehler; }
    const Datenbankort& ort() const { return m_ort; }
    QSqlDatabase& db() { return m_db; }
    // True when this user can only read the database (the file, or its folder that takes the
    // journal, cannot be changed): lookups work, every store fails.
    bool nurLesen() const { return m_nurLesen; }

    // Classifies a failure of this connection's engine.
    DbFehler fehlerVon(const QSqlError& e) const;
    DbFehler fehlerVon(const QSqlQuery& q) const;

    // Checks the connection before an action and opens it again once when it broke since the
    // last one. False (fehler() set) when it cannot be opened again.
    bool bereit();

    // SQL of the hidden key of every row (not one of the table's fields), e.g. for
    // "ORDER BY <key>" (the order of storing) and "WHERE <key> = ?".
    QString schluessel() const;
    // The table's fields in column order, the hidden key left out; empty when there is no such
    // table (fehler set) or on a failure.
    QList<Spalte> spalten(const QString& tabelle, DbFehler* fehler);
    // A condition that holds when the text in feldSql matches the LIKE pattern muster, ignoring
    // letter case (umlauts and ß included); escape: '\' escapes. Its values are appended to
    // parameter, in the order of the placeholders.
    QString musterVergleich(const QString& feldSql, const QString& muster, bool escape,
                            QVariantList& parameter) const;
    // The pattern muster (without a fixed start) in the field of tabelle, looked for among the
    // field's kept distinct values; nothing where none are kept.
    std::optional<WerteSuche> werteSuche(const QString& tabelle, const QString& feld,
                                         const QString& muster, bool escape) const;
    // A condition that holds when the German upper case of feldSql equals the text bound to the
    // one placeholder (already in German upper case, ß as SS); NULL agrees with nothing.
    QString grossGleich(const QString& feldSql) const;
    // Inside a Schreibtransaktion: keeps other workstations' duplicate tests out until the
    // transaction ends, so that a test and the insert after it are one step.
    DbFehler sperreDublettentest();
    // True when the search indexes use SQLite's NOCASE collation (prefix stretches serve them).
    bool nocaseIndexe() const;
    // A statement that gives the names of a table's indexes and triggers, and the name of the
    // table bound to its second placeholder where there is one (its substring index table), in
    // one text, one name a line (the table bound to the first placeholder).
    QString indexNamenSql() const;
    // True when the database may keep the tables' row counts (see schema::anzahlSql).
    bool fuehrtAnzahlen() const;
    // The statement that reads a kept count (see schema::anzahlSql).
    QString anzahlSql() const;
    // The value of feldSql, a text cut after n characters (other values as they are).
    QString gekuerzt(const QString& feldSql, int n) const;
    // The text column feldSql as the indexes order it, for a header sort.
    QString sortierung(const QString& feldSql) const;
    // The ORDER BY terms of the text field feld of tabelle in the grid's header sort: German
    // order (DIN 5007-1: Ä as A, Ö as O, Ü as U, ß as ss, letter case ignored), empty fields
    // (NULL) first ascending and last descending, on every engine.
    QString kopfOrdnung(const QString& tabelle, const QString& feld, bool absteigend) const;
    // What follows a column's direction in a header sort so that empty fields (NULL) come first
    // ascending and last descending, on every engine.
    QString leereZuerst(bool absteigend) const;

    // True when the database has the order number, the status and the history (a file made
    // before them gets them at start-up when it can; until then the program works without).
    // Asked once per connection.
    bool mitAuftragsnummer();
    // The statements that take the next order number inside a write transaction (the last one
    // returns it), read the last number given, and move the counter up to at least the bound
    // value.
    QStringList naechsteNummerSql() const;
    QString letzteNummerSql() const;
    QString nummerMindestensSql() const;
    // True while a transaction is open on this connection.
    bool inTransaktion();

    // How long a store waits for a lock, in milliseconds (default 10 000).
    static void setzeWartezeitMs(int ms);
    static int wartezeitMs();
    // How long a store on a server may take from its start to its end, in milliseconds (default
    // 15 000): a server that does not answer within it (frozen, or its host gone) fails the store
    // with a message instead of keeping the clerk waiting. Covers the lock wait above.
    static void setzeAntwortfristMs(int ms);
    static int antwortfristMs();

private:
    friend class Schreibtransaktion;
    friend class Lesetransaktion;
    friend class Anweisung;
    void oeffne();

    Datenbankort m_ort;
    std::unique_ptr<Treiber> m_treiber;
    QString m_name;
    QSqlDatabase m_db;
    DbFehler m_fehler;
    int m_warten = 10000;
    bool m_nurLesen = false;
    int m_mitNummer = -1; // -1: not asked yet
};

// One action of the clerk that opens several connections one after the other (start-up: the
// layout check and the two preset lists): while it lives, a server connection that is closed
// waits for the next Verbindung of the same thread to the same place and is taken over by it
// (with no transaction left open), so the action logs in once. Every connection still parked is
// closed when the outermost one ends: between two actions the workstation holds none. Nestable;
// the file is left as it is (opening it costs nothing).
class EineAktion {
public:
    EineAktion();
    ~EineAktion();
    EineAktion(const EineAktion&) = delete;
    EineAktion& operator=(const EineAktion&) = delete;
    // How many server logins this thread made so far (for tests).
    static int anmeldungen();
    // How many times this thread opened a database (a file or a server) so far (for tests).
    static int oeffnungen();
};

// A few reads that must see the same state of the database, ended (and its lock released) when
// destroyed; nothing when a transaction is already open.
class Lesetransaktion {
public:
    explicit Lesetransaktion(Verbindung& v);
    ~Lesetransaktion();
    Lesetransaktion(const Lesetransaktion&) = delete;
    Lesetransaktion& operator=(const Lesetransaktion&) = delete;

private:
    Verbindung& m_v;
    bool m_offen = false;
};

// One short write transaction, rolled back when destroyed unless committed. The file: BEGIN
// IMMEDIATE (waits for the file's write lock); a file without a database (0 bytes) is refused
// (26, "file is not a database") before anything is written. A server: a transaction whose lock
// waits are bounded, and so is the whole transaction (fristMs, < 0: Verbindung::antwortfristMs(),
// 0: no bound, for a copy of a whole database). A commit that was not confirmed is a failure;
// when a server's answer to COMMIT was lost with the connection, the server is asked anew whether
// the transaction took effect, and a failure it cannot rule out is marked ungewiss. A file's
// failure after the commit point (the change is in the database, only its safe arrival on the
// disk was not confirmed) counts as stored, with unbestaetigt() set.
class Schreibtransaktion {
public:
    explicit Schreibtransaktion(Verbindung& v, int fristMs = -1);
    ~Schreibtransaktion();
    Schreibtransaktion(const Schreibtransaktion&) = delete;
    Schreibtransaktion& operator=(const Schreibtransaktion&) = delete;

    bool ok() const { return !m_fehler.istFehler(); }
    const DbFehler& fehler() const { return m_fehler; }
    bool commit();
    // After a commit that returned true: the change is stored, but the disk did not confirm that
    // it arrived safely (the file's folder could not be synced); what the engine said.
    bool unbestaetigt() const { return m_unbestaetigt.istFehler(); }
    const DbFehler& unbestaetigtWeil() const { return m_unbestaetigt; }

private:
    Verbindung& m_v;
    bool m_offen = false;
    DbFehler m_fehler;
    DbFehler m_unbestaetigt;
};
