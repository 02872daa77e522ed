#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The layout of the database file: the five tables with their fields in the order the grid
// windows show them, and T_Version reading "2.0". Used by the import companion and the tests.
namespace schema {

inline const QString kVersion = QStringLiteral("2.0");

// SQL statements that create an empty database of the current layout.
QStringList erzeugeStatements();

// Creates a new database file at pfad with the layout above; demo also fills a few tub models,
// exchange times, clients and orders. Never touches an existing file (a dangling link counts as
// one): returns false with a German message in fehler when pfad exists or cannot be created. The
// file appears complete or not at all; its folder must exist.
bool erzeugeDatenbank(const QString& pfad, bool demo, QString* fehler);

// True when something is at pfad (a file, a folder, a dangling link): erzeugeDatenbank leaves it.
bool belegt(const QString& pfad);

// The first record of T_Version of an existing file, read without any lock or write; nullopt when
// pfad is no readable database with such a record (a null version reads as an empty text).
std::optional<QString> gefundeneVersion(const QString& pfad);

// Quotes an identifier for SQL ("Innen/Aussen", "L_Schlüssel").
QString q(const QString& name);

// "INSERT INTO tabelle (felder...) VALUES (?, ...)", names quoted, one placeholder per field.
QString einfuegen(const QString& tabelle, const QStringList& felder);

// A truth value as the file keeps it: -1 for true, 0 for false.
constexpr int wahrheit(bool b) {
    return b ? -1 : 0;
}

} // namespace schema
