#pragma once

#include "werte.h"

class Eingabe;

// The entry frames and the values of an order and its client. Which control shows which field
// comes from the records' field tables.

// The order as the frames hold it: tenant, order data, the client's id and kind. Texts stand as
// typed (a date that is no date stays a text); the vacant flat's contact only with "Leerwohnung"
// ticked.
Auftrag auftragAus(const Eingabe& e);

// The client as the client boxes hold it.
Kunde kundeAus(const Eingabe& e);

// Every field of the order into its control; a field without a value empties its control (a
// choice goes back to the one that stands for no value, a truth value to "no"). "Leerwohnung" is
// ticked when the order says so or names a contact. The client's id and kind are left to
// zeigeKunde.
void zeigeAuftrag(Eingabe& e, const Auftrag& a);

// Every field of the client into the client boxes and the kind options, empty where it has none.
void zeigeKunde(Eingabe& e, const Kunde& k);
