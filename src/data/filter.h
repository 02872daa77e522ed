#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Verbindung;

// Filters of the search windows, kept as clauses and turned into a parameterised condition: the
// typed text reaches SQL only as a bound value.
namespace filter {

struct Klausel {
    enum class Art { Beginnt, Gleich };
    QString feld; // field name, quoted when the SQL is built
    Art art = Art::Beginnt;
    QVariant wert; // Beginnt: the typed text; Gleich: the value compared with = (bool → -1/0)
};

// Typed text → LIKE pattern (escape character '\'): "*" is any run of characters, "?" one
// character, every other character stands for itself; a trailing "%" makes it a prefix match.
QString likeMuster(const QString& getippt);

struct Bedingung {
    QString sql;            // e.g. "\"A_Name\" LIKE ? ESCAPE '\\' AND \"A_Privat\" = ?"
    QVariantList parameter; // bound in order
};

// Joins the clauses with " AND " in their order; an empty list gives an empty condition. The
// case-folding match is the one of the connection's database (the shared file without one).
Bedingung bedingung(const QList<Klausel>& klauseln);
Bedingung bedingung(const QList<Klausel>& klauseln, const Verbindung& v);

} // namespace filter
