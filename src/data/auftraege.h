#pragma once

#include "verbindung.h"
#include "werte.h"

// Orders in T_Gesamt, as values.
namespace auftraege {

// Appends the order as a new record in one write transaction; on a failure nothing is stored.
// The fields are bound as parameters, each in the form its column keeps. unbestaetigt (when given)
// is set when the order was stored but the disk did not confirm it. Where the database has order
// numbers, the order gets the next one in the same transaction (in *nummer; 0 without) and its
// history the row "angelegt".
DbFehler speichere(Verbindung& v, const Auftrag& a, DbFehler* unbestaetigt = nullptr,
                   qint64* nummer = nullptr);

// The stored order with the number nummer; fehler (when given) tells a failure, or that there is
// no such order (kKeinAktuellerDatensatz).
Auftrag lies(Verbindung& v, qint64 nummer, DbFehler* fehler);

// Changes the stored order nummer from vorher (as it was read) to neu in one write transaction:
// only the fields that differ are written, each with its history row. Refused (Art::Abgelehnt,
// nothing written) when the stored order no longer equals vorher: the message names who changed
// it and when, as far as the history tells. Nothing to change writes nothing.
DbFehler aendere(Verbindung& v, qint64 nummer, const Auftrag& vorher, const Auftrag& neu,
                 DbFehler* unbestaetigt = nullptr);

} // namespace auftraege
