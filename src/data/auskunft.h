#pragma once

#include "aufbewahrung.h"
#include "verbindung.h"
#include "verlauf.h"
#include "werte.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What the database holds about one person: a tenant, or a private client.
namespace auskunft {

struct Person {
    // A tenant is found by name, street and house number; a private client by its id, and as a
    // tenant by its name and address.
    qint64 kundeId = 0; // > 0: a private client
    QString name, strasse, hausnummer;
};

struct Fund {
    qint64 zeile = 0;  // the order's row key
    qint64 nummer = 0; // its order number (0 when it has none)
    QString rolle;     // "Mieter", "Auftraggeber" or both
    Auftrag auftrag;
    QList<verlauf::Eintrag> verlauf; // newest first
    QDate kontaktLoeschtag;          // when the rules erase its contact data (invalid: no date)
    QDate mieterLoeschtag;           // … its tenant's name and address
};

struct Ergebnis {
    Person person;
    std::optional<Kunde> kunde; // the private client's entry
    QDate kundeLoeschtag;       // when the rules erase it (invalid: an order has no date)
    QList<Fund> auftraege;      // in the order they were stored
    aufbewahrung::Fristen fristen;
    DbFehler fehler;
};

// Everything about p: the matching orders (names compared as the searches compare them: letter
// case ignored, umlauts included), their history and the days the retention rules erase them.
// Read through the indexes: the tenant's name index, the client id's index, the history's.
Ergebnis suche(Verbindung& v, const Person& p);

} // namespace auskunft
