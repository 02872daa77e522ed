#pragma once

#include <QString>

// A failure of the database engine: its number and description. The number keeps the meaning it
// has for the shared file (5 busy, 14 cannot open, 19 constraint, 1 other) on every engine; a
// server's own code (SQLSTATE) leads the description.
struct DbFehler {
    // Besetzt: a lock wait ran out. Verbindung: the database could not be reached or the
    // connection broke. Abgelehnt: a rule of the program refused the change (a status step that
    // is not allowed, an order changed meanwhile); nothing was written.
    enum class Art { Andere, Besetzt, Verbindung, Abgelehnt };
    int nummer = 0;
    QString beschreibung;
    Art art = Art::Andere;
    // A store whose outcome nobody can tell: the connection broke after COMMIT was sent, and the
    // database could not be asked afterwards whether it took the transaction. The clerk must look
    // before entering it again.
    bool ungewiss = false;
    bool istFehler() const { return nummer != 0 || !beschreibung.isEmpty(); }
};

// Number of the failure for a cursor without a current record (empty table, past the end).
inline constexpr int kKeinAktuellerDatensatz = 3021;

// A column of a table as the grid shows it.
struct Spalte {
    QString name;
    bool ganzzahl = false;
};
