#pragma once

#include "verbindung.h"
#include "werte.h"

#include <QString>

// The client register T_Auftraggeber: finding a client that is there already and adding a new one.
namespace kundenregister {

struct Ergebnis {
    enum class Art { Neu, Vorhanden, Gespeichert, Fehler };
    Art art = Art::Fehler;
    qint64 id = 0; // Vorhanden: the id of the client found; Gespeichert: the id just assigned
    DbFehler fehler;
};

// Upper case by German rules (ä → Ä, ß → SS): two clients are the same when their five texts agree
// after this on both sides and the kind agrees. Blanks count; a null field agrees with nothing.
QString gross(const QString& text);

// Looks for the client in the database at ort, reading only; the first match in table order wins.
// Neu when there is none.
Ergebnis suche(const QString& ort, const Kunde& kunde);

// Adds the client unless it is there already: the test and the insert are one write transaction,
// so that two workstations cannot add the same client twice. Gespeichert with the new id, or
// Vorhanden with the id of the client found. A failure leaves the table unchanged.
Ergebnis registriere(const QString& ort, const Kunde& kunde);

} // namespace kundenregister
