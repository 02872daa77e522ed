#pragma once

#include "werte.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class Eingabe;
class Verbindung;

// The take-overs of the search windows: one stored row into the main window's entry controls.
// Every field replaces its control; a field without a value empties it.
namespace lookup {

using Datensatz = QHash<QString, QVariant>;

// A client of T_Auftraggeber into the six client boxes and the kind options.
void uebernimmAuftraggeber(const Datensatz& kunde, Eingabe& e);

// The client of an order: the first client in table order with the order's A_ID; nullopt when the
// order names none, there is none or the table cannot be read.
std::optional<Kunde> kundeDesAuftrags(Verbindung& v, const Auftrag& a);

// What the client boxes show for an order: its client, or, where that is not found, the order's
// client id and kind with empty boxes.
Kunde kundenangabenDesAuftrags(const Auftrag& a, const std::optional<Kunde>& kunde);

// A whole order of T_Gesamt: its client (looked up on v, the order search's connection; on a
// connection of its own when there is none), tenant and order data.
void uebernimmAuftrag(const Datensatz& auftrag, Eingabe& e, Verbindung* v = nullptr);

} // namespace lookup
