#pragma once

#include "verbindung.h"
#include "werte.h"

#include <optional>

// Clients in T_Auftraggeber, as values.
namespace kunden {

// The first client in table order with this id; nullopt when there is none or on a failure
// (fehler set, when given).
std::optional<Kunde> mitId(Verbindung& v, qint64 id, DbFehler* fehler = nullptr);

// Looks for the first client in table order that agrees with kunde: its five texts in German
// upper case (ß as SS) and its kind; the id of kunde is not compared. False on a failure.
bool finde(Verbindung& v, const Kunde& kunde, std::optional<qint64>* treffer, DbFehler* fehler);

// Appends kunde (without its id) and returns the id the table gave it; 0 on a failure.
qint64 fuegeEin(Verbindung& v, const Kunde& kunde, DbFehler* fehler);

// Writes the texts and the kind of kunde into every register entry with its id, in one write
// transaction.
DbFehler aendere(Verbindung& v, const Kunde& kunde);

} // namespace kunden
