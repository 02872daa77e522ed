#pragma once

#include "werte.h"

#include <QString>

class QPrinter;
class QWidget;
class Zeichenflaeche;

// What the data pass prints: an order and its client, the number of a stored order (0: none)
// and whether it is cancelled.
struct DruckDaten {
    Auftrag auftrag;
    Kunde kunde;
    qint64 auftragsnummer = 0;
    bool storniert = false;
};

// The two passes on any drawing surface. Each draws its steps and, when flag is true, ends the
// document; with flag false the document stays open for the next pass (one sheet for both).
void DruckeFormular(Zeichenflaeche& z, bool flag);
void DruckeDaten(Zeichenflaeche& z, const DruckDaten& d, bool flag);

// The program's one printer (default printer, landscape A4), used by the print commands.
// "Leerformular": DruckeFormular(true); "Nur Daten": DruckeDaten(d, true); "Alles":
// DruckeFormular(false), then DruckeDaten(d, true). A printer that cannot be used is reported to
// the clerk once per document, and nothing half-drawn is printed.
namespace DruckModul {
void DruckeFormular(bool flag);
void DruckeDaten(const DruckDaten& d, bool flag);
// True when the last document reached the printer (false after a failure the clerk was told of).
bool letzterDruckGelungen();
// The printer set-up dialog on the program's printer; Cancel changes nothing.
void DruckerEinrichten(QWidget* parent);

// The printer the commands print on: the program's own (created at first use on the default
// printer, landscape A4), or the one a test installed.
QPrinter& drucker();
// Prints on d from now on (not owned; e.g. a PDF printer in a test); nullptr: the program's own.
void setzeDrucker(QPrinter* d);
} // namespace DruckModul
