// The main window's order on the form: values beside their labels, X rows over the alternatives
// that do not apply, the remarks in their box. No lines, no labels.
#include "druckmodul.h"
#include "zeichenflaeche.h"

namespace {

// Remarks box in printer dots (left, top, width, height): twips 4320,6000 to 7200,6960.
constexpr QRect kBemerkung(900, 1250, 600, 200);

} // namespace

void DruckeDaten(Zeichenflaeche& z, const DruckDaten& d, bool flag) {
    const auto schreibe = [&z](int x, int y, const QString& t) {
        z.position(x, y);
        z.text(t);
    };
    // A person (name, town, street, house number, phone): the name large and bold, then town,
    // street and phone down the left column and the house number beside the street.
    const auto person = [&](const std::array<QString, 5>& t, QPoint name, int yOrt, int yStrasse,
                            int yTel) {
        z.schriftGroesse(14);
        z.fett(true);
        schreibe(name.x(), name.y(), t[0]);
        z.schriftGroesse(12);
        z.fett(false);
        schreibe(1350, yOrt, t[1]);
        schreibe(1350, yStrasse, t[2]);
        schreibe(1350, yTel, t[4]);
        schreibe(5550, yStrasse, t[3]);
    };

    // Tenant
    z.schriftName(QStringLiteral("Arial"));
    z.unterstrichen(false);
    person(d.Text2, {1350, 380}, 800, 1200, 1600);
    if (d.OptOrt1)
        schreibe(4950, 1600, QStringLiteral("XXXXX")); // over "Aussen"
    if (d.OptOrt2)
        schreibe(4200, 1600, QStringLiteral("XXXX")); // over "Innen"

    // Client
    person(d.Text1, {2250, 2250}, 2750, 3120, 3490);

    // Order data, in Arial 10 from here on
    z.schriftGroesse(10);
    schreibe(2400, 4240, d.Text3[5]);
    schreibe(4650, 4240, d.CmbAusAb);
    schreibe(1670, 4950, d.Text3[3]);
    if (d.ChkLeerwohnung)
        schreibe(3150, 5550, QStringLiteral("XXXXX")); // over "nein"
    else
        schreibe(2000, 5550, QStringLiteral("XXX")); // over "ja"
    schreibe(1650, 5900, d.Text3[0]);
    schreibe(1350, 6250, d.Text3[1]);
    schreibe(900, 6600, d.Text3[2]);
    schreibe(4650, 5200, d.Text3[4]);
    if (d.OptTel0)
        schreibe(6200, 5600, QStringLiteral("XXXXXXXX")); // over "schriftlich"
    else
        schreibe(4300, 5600, QStringLiteral("XXXXXXXX")); // over "telefonisch"
    schreibe(3600, 7650, d.CmbWanVor);
    z.textImRechteck(d.rtbBemerkung, kBemerkung);

    if (flag)
        z.dokumentEnde();
}
