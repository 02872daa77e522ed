#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The layout of the database: the five tables with their fields in the order the grid windows
// show them, the kind of every field, the indexes that serve the searches, and T_Version reading
// "2.0". Names and kinds only: nothing here opens a database or knows an engine; each driver makes
// its statements from these.
namespace schema {

inline const QString kVersion = QStringLiteral("2.0");

// What a field holds: text (dates as ISO text included), a whole number (truth values -1/0,
// option groups, client ids), or the clients' counter ("A_ID" of "T_Auftraggeber"), which the
// database gives out itself, always increasing and never again.
enum class Art { Text, Zahl, Zaehler };
struct Feld {
    QString name;
    Art art;
};

// The five tables, in the order above, and the fields of one in column order.
QStringList tabellenNamen();
QList<Feld> felder(const QString& tabelle);
QStringList feldNamen(const QString& tabelle);
// Whether a field holds whole numbers (the counter included), and whether it is the counter.
bool ganzzahlFeld(const QString& tabelle, const QString& feld);
bool zaehlerFeld(const QString& tabelle, const QString& feld);
// The hidden key column of every table on a server (the file uses its rowid).
inline const QString kServerSchluessel = QStringLiteral("_Zeile");

// The fields the search windows filter by, one entry per index (several fields: one index on all
// of them, in that order).
QList<QPair<QString, QStringList>> gesuchteFelder();
// The text fields a clerk sorts the grids by (name, town and street of orders and clients, the
// exchange and order dates): every engine keeps an index for the header sort by each; and whether
// a field is one of them.
QList<QPair<QString, QString>> sortierteFelder();
bool kopfIndex(const QString& tabelle, const QString& feld);
// A text as German readers sort it (DIN 5007-1: Ä as A, Ö as O, Ü as U, ß as ss, letter case
// ignored), built from SQLite's own functions only, so that an index on it needs nothing of the
// program: the file's header sorts order by it, and its indexes hold it.
QString deutscherSchluessel(const QString& feldSql);

// The indexes that serve the filters of the two search windows, their header sorts and the
// duplicate test of the client register, and the row counts of the two large tables, as the
// shared file keeps them. Built with SQLite's own NOCASE collation and plain SQL triggers only, so
// any SQLite client (the sqlite3 shell included) keeps reading and writing the file, and keeps the
// counts right as it does.
struct Index {
    QString tabelle;
    QString art;        // INDEX or TRIGGER
    QStringList namen;  // the objects that are there when it is complete
    QStringList sql;    // the statements that make it, each one on its own
    QStringList felder; // INDEX: its fields in order (each with NOCASE)
    // A column appended to tabelle before the statements run, unless the table has it ("name
    // TYPE"); empty: none.
    QString neueSpalte = {};
};
QList<Index> indexe();

// ---- The order number, the order's status and its history (tables of the program's own)
//
// T_Gesamt gets one appended column, the order number: unique, given once from a counter that
// never goes back (the file: the row 'Auftragsnummer' of vardel_zaehler; a server: a sequence).
// Every other table of the program names an order by it, never by the row key. A file made before
// it gets it at start-up with the indexes above (its orders numbered once, in stored order); until
// then the program works without numbers.
inline const QString kAuftragsnummer = QStringLiteral("Auftragsnummer");
inline const QString kNummernIndex = QStringLiteral("vardel_gesamt_auftragsnummer");
inline const QString kZaehlerTabelle = QStringLiteral("vardel_zaehler");
inline const QString kAuftragTabelle = QStringLiteral("vardel_auftrag");
inline const QString kVerlaufTabelle = QStringLiteral("vardel_verlauf");
inline const QString kNummernFolge = QStringLiteral("vardel_auftragsnummer"); // server sequence
// True for a column the program fills itself and a clerk never edits (the order number).
bool eigenesFeld(const QString& tabelle, const QString& feld);
// The tables of the program's own that a copy of the database carries with the five tables (rows
// in the order of their first column, every column as it is).
QStringList eigeneTabellen();

// The tables whose row counts are kept, and the name of the trigger that keeps a table's count on
// an insert ("neu") or a delete ("weg"), in the file and on a server alike.
QStringList gezaehlteTabellen();
QString anzahlTrigger(const QString& tabelle, QLatin1String art);
// The parameters of the statement that reads a kept count (Verbindung::anzahlSql()).
QVariantList anzahlParameter(const QString& tabelle);

// The statement that writes the version record of a new database.
QString versionEintragen();

// Quotes an identifier for SQL ("Innen/Aussen", "L_Schlüssel").
QString q(const QString& name);

// "INSERT INTO tabelle (felder...) VALUES (?, ...)", names quoted, one placeholder per field.
QString einfuegen(const QString& tabelle, const QStringList& felder);

// A truth value as the database keeps it: -1 for true, 0 for false.
constexpr int wahrheit(bool b) {
    return b ? -1 : 0;
}

} // namespace schema
