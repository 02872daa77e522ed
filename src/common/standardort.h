#pragma once

#include <QString>

// The database the program and its companion use when the settings entry is empty. Run from a
// build folder, the program folder holds it: appPfad + "/db/vardel.dat". Installed, the program
// folder ("<prefix>/lib/vardel") belongs to the system and is read-only for the clerk, so the
// database lives in the user's data folder: $XDG_DATA_HOME/vardel/vardel.dat (by default
// ~/.local/share/vardel/vardel.dat). A program folder that exists but cannot be written counts as
// installed too.
QString standardDatenbankPfad(const QString& appPfad);
