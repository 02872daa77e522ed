#pragma once

#include <QString>
#include <QVariant>

// The one settings entry of the program: application "Korvelin", section "Datenbank", key
// "Verzeichnis", holding the full path of the database file.
//
// The entry is read as one path exactly as it stands in the settings file: commas, semicolons,
// quotes and backslashes are parts of the path. A value the program wrote itself (the settings
// store quotes and escapes some characters) reads back exactly as it was given; a value in quotes
// is read the same way. A value that is no single text (a list in quotes, a typed value such as
// "@Variant(...)"), or a key given twice, cannot be read as one path.
namespace einstellung {

struct Pfadeintrag {
    QString pfad;   // empty when absent or empty
    QString fehler; // not empty: the entry cannot be read as one path (the message says why and
                    // names the settings file)
    QString roh;    // the value as it stands in the file
};
Pfadeintrag leseDatenbankPfad();

QString datenbankPfad(); // empty when absent (or unreadable: then the raw text)
void setzeDatenbankPfad(const QString& pfad); // stored exactly as given
// The database the program uses: the settings entry, or the default place (standardort.h) when the
// entry is absent or empty. Empty, with the reason in fehler, when the entry cannot be read as one
// path: never another file in its place.
QString wirksamerDatenbankPfad(const QString& appPfad, QString* fehler = nullptr);
// The file the settings entry is written to.
QString einstellungsDatei();

// How the clerk left a window (its size, column widths): section "Fenster/<fenster>" of the same
// settings file. An invalid value when nothing is kept. A value equal to the one kept is not
// written again (the file is left as it is).
QVariant fensterWert(const QString& fenster, const QString& schluessel);
void setzeFensterWert(const QString& fenster, const QString& schluessel, const QVariant& wert);
} // namespace einstellung
