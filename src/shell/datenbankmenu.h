#pragma once

#include <QString>
#include <QStringList>

// Commands of the menu "D&atenbank": the database location for the next start, and the two error
// files of the data directory.
namespace DatenbankMenue {
// Asks for the path of the database file ("Datenbank-Pfadeingabe", pre-filled with the settings
// entry) and stores a non-empty answer exactly as typed; an empty or cancelled answer shows
// "Fehler bei der Eingabe" and leaves the entry as it was. A folder is not taken: the file
// "vardel.dat" in it is stored instead, or (without one) the clerk is told and asked again. True
// when a path was stored.
bool DatenbankPfadAbfragen();
// Location dialog: asks for the path and stores a non-empty answer for the next start. The running
// program keeps the database it opened at start-up.
void Verzeichniseinstellungen();

// Copies "fehler.log" then "fehler.dat" to the first removable medium; "Fehler beim Kopieren" on
// any failure. Returns true when both were copied.
bool KopiereDatei();
// The same onto the medium whose root folder is given; an empty root means no medium.
bool KopiereDatei(const QString& medium);

// Deletes both error files; "Fehler beim Löschen der Dateien" on failure. Returns true when both
// were deleted (the caller then hides the three error-file entries).
bool LoescheFehler();

// Root folder of the first mounted removable medium, or empty when there is none.
QString ersterWechseldatentraeger();
// The choice among the given mount points: one directly under /media/<benutzer>, then under
// /run/media/<benutzer>, then under /media; within one folder by name.
QString ersterWechseldatentraeger(const QStringList& einhaengepunkte, const QString& benutzer);
} // namespace DatenbankMenue
