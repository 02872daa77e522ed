#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Verbindung;

// Filters of the search windows, kept as clauses and turned into a parameterised condition: the
// typed text reaches SQL only as a bound value.
namespace filter {

struct Klausel {
    // Status: orders whose state (kept apart from T_Gesamt, by order number) is wert: one of the
    // state names, or kOffen for every order not yet accepted or cancelled; feld is ignored.
    enum class Art { Beginnt, Gleich, Status };
    QString feld; // field name, quoted when the SQL is built
    Art art = Art::Beginnt;
    QVariant wert; // Beginnt: the typed text; Gleich: the value compared with = (bool → -1/0)
};
inline const QString kOffen = QStringLiteral("offen");

// Typed text → LIKE pattern (escape character '\'): "*" is any run of characters, "?" one
// character, every other character stands for itself; a trailing "%" makes it a prefix match.
QString likeMuster(const QString& getippt);

// The typed characters before the first "*" or "?": every value the clause matches starts with
// them (letter case ignored).
QString festerAnfang(const QString& getippt);

// A stretch of a field's index that holds every value a prefix clause can match, in the order of
// SQLite's NOCASE collation (ASCII letters folded, every other character compared as it is).
// A text prefix needs one stretch per spelling that NOCASE does not fold (Köln, KÖln, kÖln, ...;
// "s" also as the long s, "k" also as the Kelvin sign). Values that are no text at all (numbers,
// blobs) lie apart in the index and get a stretch of their own.
struct Bereich {
    enum class Art { Text, Zahl, Blob };
    Art art = Art::Text;
    QString von; // Text: the spelling, ASCII in lower case
    QString bis; // Text: the first text past every value that starts with von; empty: none
};
// The stretches for a typed prefix; empty when the prefix has no fixed start (the whole field must
// be read). At most maxTexte spellings: a longer prefix is shortened until it fits.
QList<Bereich> bereiche(const QString& getippt, int maxTexte = 32);

// The SQL of one stretch of a field, with its parameters, in the collation of the file's indexes
// (NOCASE).
struct Teil {
    QString sql;
    QVariantList parameter;
};
Teil bereichSql(const QString& feld, const Bereich& b);

struct Bedingung {
    QString sql;            // e.g. "\"A_Name\" LIKE ? ESCAPE '\\' AND \"A_Privat\" = ?"
    QVariantList parameter; // bound in order
    // Where the substring index alone finds exactly the rows of every clause: the keys of those
    // rows can be read from it without the table ("SELECT rowid FROM nurQuelle WHERE nurSql",
    // in the order of the keys either way). Empty otherwise.
    QString nurQuelle;
    QString nurSql;
    QVariantList nurParameter;
    // Where the only clause searches a piece of text in a field whose distinct values the file
    // counts (volltext::werteIndexe): the count of the result from the values that match
    // (zaehlSql, one row and column), and the rows in stored order page by page, "SELECT
    // seitenSchluessel FROM seitenQuelle WHERE seitenSql AND seitenSchluessel ... ORDER BY
    // seitenSchluessel LIMIT ?", without reading every key of the result. Empty otherwise.
    QString zaehlSql;
    QVariantList zaehlParameter;
    QString seitenQuelle;
    QString seitenSql;
    QString seitenSchluessel;
    QVariantList seitenParameter;
};

// Tells whether a stretch of a field holds any row at all (a look into the index); stretches that
// hold none are left out of the condition.
using BereichBelegt = std::function<bool(const QString& feld, const Teil& bereich)>;

// Joins the clauses with " AND " in their order; an empty list gives an empty condition. A prefix
// clause with a fixed start is preceded by its index stretches, which only narrow the rows that
// like() then decides on: the rows found are exactly those of like() alone. With belegt, empty
// stretches are left out (a clause with none left matches no row).
Bedingung bedingung(const QList<Klausel>& klauseln, const BereichBelegt& belegt = {});

// Asks the database, in the caller's read transaction: the first row of a query's result, empty
// when there is none.
using Probe = std::function<QVariantList(const QString& sql, const QVariantList& parameter)>;

// The condition for the search window of a table, built to read as little of the file as it can:
// every prefix clause on an indexed field is narrowed to the stretches of its index that hold rows
// (asked with probe). Where two such clauses meet in one index (name and town) and its first
// field repeats its values a lot (tenants' surnames), the index is read by skipping from one
// distinct value of the first field to the next and reading only the second field's stretch
// under each, instead of the whole stretch of the first field. A clause no stretch narrows is
// narrowed by the substring index (volltext.h) where its text allows. like() still decides every
// row, but where the substring index finds exactly its rows.
Bedingung bedingung(const QList<Klausel>& klauseln, const Verbindung& v, const QString& tabelle,
                    const Probe& probe);
// The same on a connection: its database's case-folding match, and the NOCASE stretches only
// where its indexes are built that way (the shared file).
Bedingung bedingung(const QList<Klausel>& klauseln, const Verbindung& v,
                    const BereichBelegt& belegt = {});

} // namespace filter
