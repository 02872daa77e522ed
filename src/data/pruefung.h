#pragma once

#include <QString>

// The check of a database file before the program works with it.
namespace schema {

struct Befund {
    bool passt = false;    // version "2.0" and every table and field the program needs
    bool nurLesen = false; // the file opens, but this user can only read it
    // Set when the database could not be reached at all (a server that does not answer, refuses
    // the login, a place that is no valid URI): the reason, to be shown before anything else.
    QString unerreichbar;
    // Set when the database was reached but cannot serve this program for a reason of its own
    // (a server database made without the German collation): the reason, for the clerk.
    QString grund;
};

// Opens the file at pfad (never creating it) and checks, within grenzeMs for the whole check (a
// busy file's wait included): T_Version is a table whose first record reads exactly "2.0"; the
// four data tables are tables (with a row id) holding every field the program reads and writes,
// each with a type that keeps what the program stores unchanged (texts stay texts, numbers stay
// numbers); the client id of T_Auftraggeber is the table's counter (INTEGER PRIMARY KEY). Any
// failure or a check that runs out of time gives passt = false; the file is released on return.
Befund pruefeDatenbank(const QString& pfad, int grenzeMs = 5000);

} // namespace schema
