#pragma once

#include <QString>
#include <optional>

class Datenbankort;

// What is done to a whole database above a single connection: creating it, copying it to
// another place, building the indexes an older file lacks, and reading its version without
// touching it. The check before the program works with a database: pruefung.h; backups:
// sicherung.h.
namespace schema {

// pfad may also be a server (postgresql://...): the layout is then created in that existing,
// empty database in one transaction; a database that already holds tables is refused unchanged.
//
// Creates a new database file at pfad with the layout of schema.h; demo also fills a few tub
// models, exchange times, clients and orders. Never touches an existing file (a dangling link
// counts as one): returns false with a German message in fehler when pfad exists or cannot be
// created. The file appears complete or not at all; its folder must exist.
bool erzeugeDatenbank(const QString& pfad, bool demo, QString* fehler);

// Copies all five tables from the database at quelle to a new one at ziel (a file that does not
// exist yet, or a server database without tables), rows in their stored order, in one transaction;
// then compares every row and the row counts. Nothing is left at ziel on a failure. Returns false
// with a German message in fehler; meldung receives what was copied.
bool kopiereDatenbank(const QString& quelle, const QString& ziel, QString* fehler,
                      QString* meldung = nullptr);

enum class IndexStand {
    Vollstaendig,  // every index is there (nothing was written)
    Angelegt,      // the missing ones were built now
    Teilweise,     // some were built, the time ran out before the rest
    Belegt,        // another program held the write lock: nothing built
    NichtMoeglich, // the file cannot be changed (read-only, gone, no database)
};
// How many of the indexes the file at pfad lacks (read only); -1 when it cannot be read.
int fehlendeIndexe(const QString& pfad);
// Builds the indexes an existing file lacks, one per short write transaction, only when the write
// lock is free at once, and each one only as long as budgetMs allows (a build that takes longer is
// undone, so another workstation waiting to store never waits much longer than that; its wait
// for a busy file is far longer). What is not built now is tried again at the next start.
IndexStand legeIndexeAn(const QString& pfad, int budgetMs = 5000);

// How a place is shown: a file as its absolute path, a server as given.
QString ortAnzeige(const QString& ort);

// True when something is at pfad (a file, a folder, a dangling link): erzeugeDatenbank leaves it.
bool belegt(const QString& pfad);

// The first record of T_Version of an existing file, read without any lock or write; nullopt when
// pfad is no readable database with such a record (a null version reads as an empty text).
std::optional<QString> gefundeneVersion(const QString& pfad);

} // namespace schema
