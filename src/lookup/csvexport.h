#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QDate;
class Zeilenquelle;

namespace lookup {

// The rows of a grid as a file that German spreadsheet programs open as it is: the field names as
// the header line, fields separated by semicolons, UTF-8 with a byte-order mark, CR LF line ends,
// quoting as in RFC 4180 (a field holding a semicolon, a quote or a line break is put in quotes,
// quotes inside doubled). Dates read dd.MM.yyyy, truth values "Ja"/"Nein", null is empty.
//
// A text that a spreadsheet would run as a formula (beginning with =, +, -, @, a tab or a carriage
// return) gets a leading apostrophe, which spreadsheets show as a text mark; so does a text that
// itself begins with an apostrophe, so that dropping one leading apostrophe from a text field
// gives back exactly what the table holds. Numbers are written as they are.
namespace csv {

enum class Art { Text, Datum, JaNein };

// How a column is written: by the kind its record's field table gives it (text for the columns
// no record names).
Art artVon(const QString& tabelle, const QString& spalte);

// One value as its field in the file (quoted where needed).
QString feld(const QVariant& wert, Art art);
// One line of fields, separated by semicolons, with CR LF.
QString zeile(const QStringList& felder);

enum class Ausgang { Gespeichert, Abgebrochen, Fehler };

// Writes the rows of the current result of a row source (filter and order as a grid shows them)
// with all its columns to ziel, reading them in pages. Dates and truth values are the fields of
// those kinds in the table's record. weiter(done, total) is asked after each page and cancels
// with false. The file appears complete or not at all (a cancel or a failure leaves an existing
// ziel as it was); fehler gets a German message on failure.
Ausgang exportiere(Zeilenquelle& q, const QString& ziel,
                   const std::function<bool(qint64, qint64)>& weiter, QString* fehler);

// "<title> <dd.MM.yyyy>.csv" in the user's documents folder.
QString vorschlag(const QString& titel, const QDate& tag);

} // namespace csv
} // namespace lookup
