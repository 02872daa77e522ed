#pragma once

#include <QString>

struct sqlite3;

// Replaces SQLite's like() on a connection with one that ignores letter case for every letter
// (Köln = KÖLN = köln), not only for ASCII. Two and three arguments (pattern, value[, escape]),
// with % for any run of characters and _ for one character; NULL in any argument gives NULL.
// Returns false when SQLite refused the function.
bool registriereLike(sqlite3* db);

// The matcher behind it: pattern in LIKE syntax, optional escape character (null = none).
bool likeTrifft(const QString& muster, const QString& wert, QChar escape = QChar());

// The German upper case of a text (ß becomes SS), as the duplicate test of the clients compares.
QString grossDeutsch(const QString& text);
