#pragma once

#include "verbindung.h"

#include <QString>
#include <array>

// The client register T_Auftraggeber: finding a client that is there already and adding a new one.
namespace kundenregister {

// A client as typed in the client frame: name, town, street, house number, phone; private person
// or firm.
struct Kunde {
    std::array<QString, 5> felder;
    bool privat = false;
};

struct Ergebnis {
    enum class Art { Neu, Vorhanden, Gespeichert, Fehler };
    Art art = Art::Fehler;
    qint64 id = 0; // Vorhanden: the id of the client found; Gespeichert: the id just assigned
    DbFehler fehler;
};

// Upper case by German rules (ä → Ä, ß → SS): two clients are the same when their five texts agree
// after this on both sides and the kind agrees. Blanks count; a null field agrees with nothing.
QString gross(const QString& text);

// Looks for the client in the file at pfad; the first match in table order wins. With speichern,
// an absent client is added in the same write transaction, so that two workstations cannot add
// the same client twice. A failure leaves the table unchanged.
Ergebnis suche(const QString& pfad, const Kunde& kunde, bool speichern);

} // namespace kundenregister
