#pragma once

#include "verbindung.h"
#include "werte.h"

// Orders in T_Gesamt, as values.
namespace auftraege {

// Appends the order as a new record in one write transaction; on a failure nothing is stored.
// The fields are bound as parameters, each in the form its column keeps.
DbFehler speichere(Verbindung& v, const Auftrag& a);

} // namespace auftraege
