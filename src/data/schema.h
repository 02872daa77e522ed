#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The layout of the database file: the five tables with their fields in the order the grid
// windows show them, and T_Version reading "2.0". Used by the import companion and the tests.
namespace schema {

inline const QString kVersion = QStringLiteral("2.0");

// SQL statements that create an empty database of the current layout in the shared file (its
// indexes included), and the same on a server (with a hidden identity key per table and the
// server's search indexes).
QStringList erzeugeStatements();
QStringList serverStatements();
// The five tables, in the order above, and the fields of one in column order.
QStringList tabellenNamen();
QStringList feldNamen(const QString& tabelle);
// Whether a field of the layout holds whole numbers (truth values, option groups, client ids), and
// whether it is the clients' counter ("A_ID" of "T_Auftraggeber").
bool ganzzahlFeld(const QString& tabelle, const QString& feld);
bool zaehlerFeld(const QString& tabelle, const QString& feld);
// The hidden key column of every table on a server (the file uses its rowid).
inline const QString kServerSchluessel = QStringLiteral("_Zeile");
// Whether the database keeps an index for the header sort by this text field (the fields a clerk
// sorts by: name, town and street of orders and clients, the exchange and order dates).
bool kopfIndex(const QString& tabelle, const QString& feld);
// A text as German readers sort it (DIN 5007-1: Ä as A, Ö as O, Ü as U, ß as ss, letter case
// ignored), built from SQLite's own functions only, so that an index on it needs nothing of the
// program: the file's header sorts order by it, and its indexes hold it.
QString deutscherSchluessel(const QString& feldSql);

// The indexes that serve the filters of the two search windows, their header sorts and the
// duplicate test of the client register, and the row counts of the two large tables. Built with
// SQLite's own NOCASE collation and plain SQL triggers only, so any SQLite client (the sqlite3
// shell included) keeps reading and writing the file, and keeps the counts right as it does.
struct Index {
    QString tabelle;
    QString art;        // INDEX or TRIGGER
    QStringList namen;  // the objects that are there when it is complete
    QStringList sql;    // the statements that make it, each one on its own
    QStringList felder; // INDEX: its fields in order (each with NOCASE)
};
QList<Index> indexe();

// The row count of a table as its triggers keep it: one statement with the parameters of
// anzahlParameter(tabelle), giving the count or NULL when the file keeps none for the table
// (then COUNT(*) has to count).
QString anzahlSql();
QVariantList anzahlParameter(const QString& tabelle);
// The same on a server (the counts kept by statement triggers; NULL unless both are there and
// enabled), with the same parameters.
QString serverAnzahlSql();
// The tables whose row counts are kept.
QStringList gezaehlteTabellen();

enum class IndexStand {
    Vollstaendig,  // every index is there (nothing was written)
    Angelegt,      // the missing ones were built now
    Teilweise,     // some were built, the time ran out before the rest
    Belegt,        // another program held the write lock: nothing built
    NichtMoeglich, // the file cannot be changed (read-only, gone, no database)
};
// Builds the indexes an existing file lacks, one per short write transaction, only when the write
// lock is free at once, and each one only as long as budgetMs allows (a build that takes longer is
// undone, so another workstation waiting to store never waits much longer than that; its wait
// for a busy file is far longer). What is not built now is tried again at the next start.
// How many of the indexes the file at pfad lacks (read only); -1 when it cannot be read.
int fehlendeIndexe(const QString& pfad);
IndexStand legeIndexeAn(const QString& pfad, int budgetMs = 5000);

// pfad may also be a server (postgresql://...): the layout is then created in that existing,
// empty database in one transaction; a database that already holds tables is refused unchanged.
//
// Creates a new database file at pfad with the layout above; demo also fills a few tub models,
// exchange times, clients and orders. Never touches an existing file (a dangling link counts as
// one): returns false with a German message in fehler when pfad exists or cannot be created. The
// file appears complete or not at all; its folder must exist.
bool erzeugeDatenbank(const QString& pfad, bool demo, QString* fehler);

// Copies all five tables from the database at quelle to a new one at ziel (a file that does not
// exist yet, or a server database without tables), rows in their stored order, in one transaction;
// then compares every row and the row counts. Nothing is left at ziel on a failure. Returns false
// with a German message in fehler; meldung receives what was copied.
bool kopiereDatenbank(const QString& quelle, const QString& ziel, QString* fehler,
                      QString* meldung = nullptr);

// How a place is shown: a file as its absolute path, a server as given.
QString ortAnzeige(const QString& ort);

// True when something is at pfad (a file, a folder, a dangling link): erzeugeDatenbank leaves it.
bool belegt(const QString& pfad);

// The first record of T_Version of an existing file, read without any lock or write; nullopt when
// pfad is no readable database with such a record (a null version reads as an empty text).
std::optional<QString> gefundeneVersion(const QString& pfad);

// Quotes an identifier for SQL ("Innen/Aussen", "L_Schlüssel").
QString q(const QString& name);

// "INSERT INTO tabelle (felder...) VALUES (?, ...)", names quoted, one placeholder per field.
QString einfuegen(const QString& tabelle, const QStringList& felder);

// A truth value as the file keeps it: -1 for true, 0 for false.
constexpr int wahrheit(bool b) {
    return b ? -1 : 0;
}

} // namespace schema
