#pragma once

#include "auskunft.h"

#include <QDateTime>
#include <QString>

// The information for a person who asks what the firm holds about them: one readable PDF and one
// CSV of the same data.
namespace lookup::auskunftsbericht {

// The report as a document: the person, each order with all its fields and its history, and when
// the retention rules erase what.
QString html(const auskunft::Ergebnis& e, const QDateTime& erstellt);

// The same data for machines, one value a line (semicolons, UTF-8 with a byte-order mark):
// "Bereich;Auftragsnummer;Feld;Wert;Zeit;Benutzer;Arbeitsplatz;Alt;Neu".
QString csv(const auskunft::Ergebnis& e, const QDateTime& erstellt);

// Writes both files: pdf and, beside it, the same name ending in ".csv". Each appears complete or
// not at all. False with a German message in fehler.
bool schreibe(const auskunft::Ergebnis& e, const QDateTime& erstellt, const QString& pdf,
              QString* fehler);

// "Auskunft <name> <dd.MM.yyyy>.pdf" in the user's documents folder.
QString vorschlag(const auskunft::Ergebnis& e, const QDate& tag);

} // namespace lookup::auskunftsbericht
