#pragma once

#include "anweisung.h"
#include "datenbank.h"
#include "dbfehler.h"
#include "ort.h"
#include "pruefung.h"
#include "schritthaken.h"
#include "verbindung.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;
struct sqlite3;

// One prepared statement in an engine's own terms, behind an Anweisung (which converts the values
// it binds to what every engine stores: see anweisung.cpp). Finished when destroyed.
class Befehl {
public:
    virtual ~Befehl() = default;
    const DbFehler& fehler() const { return m_fehler; }
    // Binds a value already converted (null: an invalid QVariant) at stelle (1-based).
    virtual void binde(int stelle, const QVariant& wert) = 0;
    // Next row: true when one is ready; false at the end or on a failure (fehler() set). Once at
    // the end, the statement holds no lock any more.
    virtual bool naechsteZeile() = 0;
    virtual qint64 geaendert() const = 0;
    virtual QVariant wert(int spalte) const = 0; // null → QVariant(); whole numbers as qlonglong
    virtual qint64 ganzzahl(int spalte) const = 0;
    virtual int spalten() const = 0;
    // See Anweisung::roh and Anweisung::nochEinmal; an engine without them gives Anders for
    // every field and cannot run a statement again.
    virtual void roh(int /*ab*/, int anzahl, Rohwert* aus) const {
        std::fill(aus, aus + anzahl, Rohwert{});
    }
    virtual bool nochEinmal() { return false; }

protected:
    DbFehler m_fehler;
};

// What differs between the shared file and a server, one class per engine. Used only inside this
// folder: by the connection, and by the operations on a whole database (creating, checking,
// copying and backing up one). A driver never opens a Verbindung: what needs a connection above
// it gets an open one handed in.
class Treiber {
public:
    virtual ~Treiber() = default;

    // True when opening is a log-in to a server (a round trip or more): within one action such a
    // connection is handed on to the next one instead of being closed (see EineAktion).
    virtual bool meldetSichAn() const = 0;

    // Opens db (already added with qtTreiber()) at ort and prepares the session; lock waits last
    // at most wartezeitMs. nurLesen: set when this user can only read the database.
    virtual DbFehler oeffne(QSqlDatabase& db, const Datenbankort& ort, int wartezeitMs,
                            bool* nurLesen) = 0;
    virtual const char* qtTreiber() const = 0;
    virtual DbFehler fehler(const QSqlError& e) const = 0;
    // The check of a database before the program works with it (schema::pruefeDatenbank), on a
    // connection opened for it: what a failure to open it tells the clerk (set in b), and whether
    // the open database db holds the program's layout and version, within the time of frist.
    virtual void oeffnungFehlgeschlagen(const DbFehler&, schema::Befund&) const {}
    virtual bool passt(QSqlDatabase& db, const QDeadlineTimer& frist) const = 0;
    // How a place is shown to the clerk.
    virtual QString anzeige(const Datenbankort& ort) const = 0;
    // True when something is at ort that creating a database there must leave alone.
    virtual bool belegt(const Datenbankort& ort) const = 0;
    // Creates a new database at ort with the layout of anlage() and, when given, fills it with
    // fuelle in the same transaction (see schema::erzeugeDatenbank). False with a German message.
    using Fuellung = std::function<bool(QSqlDatabase& db, QString* fehler)>;
    virtual bool erzeuge(const Datenbankort& ort, const Fuellung& fuelle,
                         QString* fehler) const = 0;
    // A copy of a whole database into ziel (schema::kopiereDatenbank): the place of a new, empty
    // database the copy is written to (empty, with fehler, when none could be made); giving that
    // copy its place ziel once it is complete; and what a failed copy leaves: removed here, or the
    // statements that empty ziel again.
    virtual QString neueKopie(const Datenbankort& ziel, QString* fehler) const = 0;
    virtual bool gibKopieIhrenPlatz(const QString& neu, const Datenbankort& ziel,
                                    QString* fehler) const = 0;
    virtual QStringList verwirfKopie(const QString& neu) const = 0;
    // Why a database of this engine is not backed up by a copy of its file (sicherung.h); empty
    // for the file.
    virtual QString ohneDateisicherung() const { return {}; }
    // The version record of a database, read without a lock (see schema::gefundeneVersion).
    virtual std::optional<QString> gefundeneVersion(const Datenbankort& ort) const = 0;
    // The indexes an existing database lacks, and building them (see schema::fehlendeIndexe and
    // schema::legeIndexeAn). The file is read and written by the driver itself (db null); a
    // server, where indexeMitVerbindung(), on db: a connection opened for it above the driver
    // (within an action the one log-in), which nurLesen says this user cannot change.
    virtual bool indexeMitVerbindung() const { return false; }
    virtual int fehlendeIndexe(const Datenbankort& ort, QSqlDatabase* db) const = 0;
    virtual schema::IndexStand legeIndexeAn(const Datenbankort& ort, QSqlDatabase* db,
                                            bool nurLesen, int budgetMs) const = 0;
    // Copying a whole database into this engine (schema::kopiereDatenbank). Whether a table's
    // counter is its row key itself (the hidden key is then not copied as well); the statements
    // (each with its values) that set a table's counters past the rows copied in; the statements
    // before and after the rows of all tables go in, in the copy's transaction; and those run on
    // each table once the copy stands, whose failure is only reported.
    virtual bool zaehlerIstSchluessel(const QString& tabelle) const = 0;
    virtual QList<QPair<QString, QVariantList>> zaehlerNachKopie(const QString& tabelle) const = 0;
    virtual QStringList vorKopie() const = 0;
    virtual QStringList nachKopie() const = 0;
    virtual QStringList auffrischen(const QString& tabelle) const = 0;
    // Prepares sql on the open connection db (fehler() of the result set when that failed).
    virtual std::unique_ptr<Befehl> befehl(QSqlDatabase& db, const QString& sql) const = 0;
    // The failure of a statement that failed while Qt's driver gave no reason (it gives none when
    // the connection broke, or was closed): never "no failure".
    virtual DbFehler ohneGrund(const QSqlDatabase& db) const;
    // True when the connection still answers (file: always).
    virtual bool lebt(QSqlDatabase& db) = 0;
    // Starts a read transaction (one snapshot) unless one is open; true when it started.
    virtual bool beginneLesen(QSqlDatabase& db) = 0;
    // Starts a write transaction (the file refuses an empty file first).
    virtual DbFehler beginne(QSqlDatabase& db) = 0;
    virtual QString schluessel() const = 0;
    virtual QList<Spalte> spalten(QSqlDatabase& db, const QString& tabelle, DbFehler* f) = 0;
    virtual QString musterVergleich(const QString& feldSql, const QString& muster, bool escape,
                                    QVariantList& parameter) const = 0;
    // A pattern without a fixed start, looked for among a field's kept distinct values (see
    // WerteSuche); nothing where the database keeps no values of the field.
    virtual std::optional<WerteSuche> werteSuche(const QString&, const QString&, const QString&,
                                                 bool) const {
        return std::nullopt;
    }
    virtual QString grossGleich(const QString& feldSql) const = 0;
    virtual DbFehler sperreDublettentest(QSqlDatabase& db) = 0;
    virtual bool fuehrtAnzahlen() const = 0;
    // The row count a table's triggers keep (parameters: schema::anzahlParameter), or NULL.
    virtual QString anzahlSql() const = 0;
    // The statements that create the layout of schema.h in an empty database, T_Version's record
    // included.
    virtual QStringList anlage() const = 0;
    virtual QString gekuerzt(const QString& feldSql, int n) const = 0;
    // True when the search indexes are built with SQLite's NOCASE collation.
    virtual bool nocaseIndexe() const = 0;
    // A text column as the search indexes order it.
    virtual QString sortierung(const QString& feldSql) const = 0;
    // The names of a table's indexes and triggers in one text, one a line, with the name of the
    // table bound to the second placeholder where there is such a table (the table bound to the
    // first placeholder; the second names its substring index table).
    virtual QString indexNamenSql() const = 0;
    // The ORDER BY terms of a text column in a header sort: German order (umlauts with their base
    // letters, ß as ss, letter case ignored), empty fields (NULL) first ascending and last
    // descending.
    virtual QString kopfOrdnung(const QString& tabelle, const QString& feld,
                                bool absteigend) const = 0;
    // Appended after ASC/DESC: NULL as the smallest value.
    virtual QString leereZuerst(bool absteigend) const = 0;
    // The order number (schema::kAuftragsnummer): true when the database has it (a file made
    // before it gets it at start-up, when its write lock is free then). The statements, run in
    // order inside the storing transaction, whose last one returns the next number; the
    // statement that reads the last number given, and the one that moves the counter up to at
    // least the value bound to its placeholder (a copy carries the counter with the orders).
    virtual bool mitAuftragsnummer(QSqlDatabase& db) = 0;
    virtual QStringList naechsteNummerSql() const = 0;
    virtual QString letzteNummerSql() const = 0;
    virtual QString nummerMindestensSql() const = 0;
    // True while a transaction is open on db.
    virtual bool inTransaktion(QSqlDatabase& db) = 0;
    // A connection handed on within one action (servers only): its lock wait set anew, and
    // whatever transaction is still open ended; false when it cannot be handed on.
    virtual DbFehler setzeWartezeit(QSqlDatabase&, int) { return {}; }
    virtual bool schliesseTransaktion(QSqlDatabase&) { return false; }
    // True when a COMMIT that failed with f had passed its commit point: the change is in the
    // database, and only its safe arrival on the disk was not confirmed.
    virtual bool nachDemCommitPunkt(const DbFehler&) const { return false; }

    // Bounds the next write transaction, from its start to its end, to ms milliseconds (servers
    // only; <= 0: no bound); endeFrist() lifts the bound once the transaction is over.
    virtual void setzeFrist(QSqlDatabase&, int) {}
    virtual void endeFrist() {}
    // COMMIT ran without an error: false when the database still did not take the transaction
    // (a server answers a COMMIT of a failed transaction with ROLLBACK).
    virtual bool festgeschrieben(const QSqlQuery&) const { return true; }
    // Ends the write transaction without storing it.
    virtual void verwirf(QSqlDatabase& db);
    // After a COMMIT that failed with f: whether the transaction took effect. A server asked
    // anew when the answer to COMMIT was lost with the connection; otherwise not stored.
    enum class Ausgang { Gespeichert, Verworfen, Unbekannt };
    virtual Ausgang nachCommitFehler(const DbFehler&, const Datenbankort&) {
        return Ausgang::Verworfen;
    }
};

// Calls the test seam of schritthaken.h at a named step.
void meldeSchritt(const char* name, QSqlDatabase& db);

// How long a connection waits for a lock, and how long a store on a server may take (see
// Verbindung::wartezeitMs and Verbindung::antwortfristMs).
void setzeWartezeit(int ms);
int wartezeit();
void setzeAntwortfrist(int ms);
int antwortfrist();

// Classifies a failure of the file's engine (SQLite numbers).
DbFehler fehlerAus(const QSqlError& e);
DbFehler fehlerAus(const QSqlQuery& q);

std::unique_ptr<Treiber> dateiTreiber();
std::unique_ptr<Treiber> serverTreiber();
// The driver of a place's engine.
std::unique_ptr<Treiber> treiberFuer(const Datenbankort& ort);

// The file's engine handle of a connection opened by the file driver; null for any other.
sqlite3* sqliteHandle(const QSqlDatabase& db);
