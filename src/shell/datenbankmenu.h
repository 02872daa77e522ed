#pragma once

// Commands of the menu "D&atenbank": the database location for the next start, and the two error
// files of the data directory.
namespace DatenbankMenue {
// Location dialog: asks for the path and stores a non-empty answer for the next start.
void Verzeichniseinstellungen();
// Copies "fehler.log" then "fehler.dat" to the first removable medium; "Fehler beim Kopieren" on
// any failure. Returns true when both were copied.
bool KopiereDatei();
// Deletes both error files; "Fehler beim Löschen der Dateien" on failure. Returns true when both
// were deleted (the caller then hides the three error-file entries).
bool LoescheFehler();
} // namespace DatenbankMenue
