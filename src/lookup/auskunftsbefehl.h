#pragma once

#include "auskunft.h"
#include "uebernahme.h"

#include <QDateTime>
#include <QString>

namespace lookup {

// The person of a row of the order search (its tenant) or the client search (a private client;
// nullopt for a firm, which is no person).
std::optional<auskunft::Person> personAusAuftrag(const Datensatz& zeile);
std::optional<auskunft::Person> personAusKunde(const Datensatz& zeile);

// "Auskunft zur Person …": finds everything the database at ort holds about p, asks where to
// save, writes the PDF and the CSV in one step and says where they are; the answer offers
// "Personendaten jetzt löschen …", which, after a confirmation naming the number of orders,
// erases the person's data in all of them at once (history row "anonymisiert auf Verlangen").
// True when the files were written.
bool AuskunftZurPerson(const QString& ort, const auskunft::Person& p, const QDateTime& jetzt);

} // namespace lookup
