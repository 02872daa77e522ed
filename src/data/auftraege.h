#pragma once

#include "verbindung.h"
#include "werte.h"

// Orders in T_Gesamt, as values.
namespace auftraege {

// Appends the order as a new record in one write transaction; on a failure nothing is stored.
// The fields are bound as parameters, each in the form its column keeps. unbestaetigt (when given)
// is set when the order was stored but the disk did not confirm it.
DbFehler speichere(Verbindung& v, const Auftrag& a, DbFehler* unbestaetigt = nullptr);

} // namespace auftraege
