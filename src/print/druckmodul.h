#pragma once

#include <QString>
#include <array>

class QPrinter;
class QWidget;
class Zeichenflaeche;

// What the data pass prints: the main window's controls as they stand.
struct DruckDaten {
    std::array<QString, 5> Text2; // tenant: name, town, street, house number, phone
    std::array<QString, 5> Text1; // client: name, town, street, house number, phone
    std::array<QString, 6>
        Text3; // key holder, flat, contact phone, measuring, order, exchange date
    QString CmbAusAb;
    QString CmbWanVor;
    QString rtbBemerkung;
    bool OptOrt1 = false;        // "Innen" chosen
    bool OptOrt2 = false;        // "Aussen" chosen
    bool OptTel0 = false;        // order came by phone
    bool ChkLeerwohnung = false; // vacant flat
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
