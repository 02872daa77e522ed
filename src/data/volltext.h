#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>

// The substring index of the search windows: "*straße*" is found without reading every row.
//
// In the shared file it is a table of the program's own, built with SQLite's built-in FTS5 and its
// trigram tokenizer over name, town and street, kept by three plain SQL triggers: the sqlite3 shell
// and any other SQLite client with FTS5 keep reading and writing the file, and keep the index right
// as they do. A server keeps a GIN index of pg_trgm on the folded field instead (its driver makes
// it), which the server's planner uses for the same LIKE the filter writes anyway.
namespace volltext {

// The index table of a table, and the fields it holds (empty: the table has none).
QString indexTabelle(const QString& tabelle);
QStringList felder(const QString& tabelle);

// The indexes in the form schema::indexe() lists them (one per table: the virtual table, its
// first filling and its triggers; the triggers tell that it is complete).
QList<schema::Index> indexe();

// The index's part of one prefix clause (the typed text as the search window takes it): an FTS5
// query for the clause's field that every row like() matches also matches. Empty when the typed
// text has no run of three characters between its wildcards (such a filter reads the table).
// genau: the query finds exactly the rows like() finds (a text "*abc*" whose letters fold alike
// for the index and for like()), so like() need not look at the rows again.
struct Suche {
    QString match;
    bool genau = false;
};
Suche suche(const QString& feld, const QString& getippt);

// Whether the rows the index finds for a table can be taken without like() looking at them:
// only where no conflict clause can replace a row behind the triggers' back (a table without a
// key of its own).
bool genauMoeglich(const QString& tabelle);

// The distinct values of the fields a clerk searches for a piece of text in (name, town and
// street of the orders), each with the number of rows that hold it, in a table of the program's
// own per field ("Wert" as stored, "Anzahl" > 0; NULL is not kept), with a trigram index of its
// own over the values. Kept by plain SQL triggers on the large table (an insert counts up, a
// delete counts down and drops a value nobody holds any more, an update does both), so the sqlite3
// shell keeps them right too. A substring filter counts its rows from the values that match
// (thousands, not hundreds of thousands of rows) and reads its rows page by page.
// Not for the clients: an INSERT OR REPLACE on their key would replace a row without the delete
// trigger, and the counts would drift.
QStringList werteFelder(const QString& tabelle);
QString werteTabelle(const QString& tabelle, const QString& feld);
QString werteIndex(const QString& tabelle, const QString& feld);
// The triggers on the large table that keep a field's counts ("neu", "weg", "anders"); while all
// three are there the counts are right.
QStringList werteTrigger(const QString& tabelle, const QString& feld);
// One entry per field in the form schema::indexe() lists them: the table, its first filling, its
// index with its two triggers, and the three triggers on the large table (made last).
QList<schema::Index> werteIndexe();

// For tests: the folding of one character as the index keeps it.
char32_t indexFaltung(char32_t c);

} // namespace volltext
