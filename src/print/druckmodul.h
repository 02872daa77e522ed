#pragma once

#include <QString>
#include <array>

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

// The two passes on any drawing surface.
void DruckeFormular(Zeichenflaeche& z, bool flag);
void DruckeDaten(Zeichenflaeche& z, const DruckDaten& d, bool flag);

// The program's one printer (default printer, landscape), used by the print commands.
namespace DruckModul {
void DruckeFormular(bool flag);
void DruckeDaten(const DruckDaten& d, bool flag);
// The printer set-up dialog on the program's printer; Cancel changes nothing.
void DruckerEinrichten(QWidget* parent);
} // namespace DruckModul
