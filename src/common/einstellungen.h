#pragma once

#include <QString>

// The one settings entry of the program: application "Korvelin", section "Datenbank", key
// "Verzeichnis", holding the full path of the database file.
namespace einstellung {
QString datenbankPfad();                      // empty when absent
void setzeDatenbankPfad(const QString& pfad); // stored exactly as given
// The database the program uses: the settings entry, or the default place (standardort.h) when
// the entry is absent or empty.
QString wirksamerDatenbankPfad(const QString& appPfad);
} // namespace einstellung
