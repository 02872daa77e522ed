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

    // Tenant
    z.schriftName(QStringLiteral("Arial"));
    z.schriftGroesse(14);
    z.fett(true);
    z.unterstrichen(false);
    schreibe(1350, 380, d.Text2[0]);
    z.schriftGroesse(12);
    z.fett(false);
    schreibe(1350, 800, d.Text2[1]);
    schreibe(1350, 1200, d.Text2[2]);
    schreibe(1350, 1600, d.Text2[4]);
    schreibe(5550, 1200, d.Text2[3]);
    if (d.OptOrt1)
        schreibe(4950, 1600, QStringLiteral("XXXXX")); // over "Aussen"
    if (d.OptOrt2)
        schreibe(4200, 1600, QStringLiteral("XXXX")); // over "Innen"

    // Client
    z.schriftGroesse(14);
    z.fett(true);
    schreibe(2250, 2250, d.Text1[0]);
    z.schriftGroesse(12);
    z.fett(false);
    schreibe(1350, 2750, d.Text1[1]);
    schreibe(1350, 3120, d.Text1[2]);
    schreibe(1350, 3490, d.Text1[4]);
    schreibe(5550, 3120, d.Text1[3]);

    // Order data
    z.schriftGroesse(10);
    z.fett(false);
    schreibe(2400, 4240, d.Text3[5]);
    schreibe(4650, 4240, d.CmbAusAb);
    schreibe(1670, 4950, d.Text3[3]);
    if (!d.ChkLeerwohnung)
        schreibe(2000, 5550, QStringLiteral("XXX")); // over "ja"
    if (d.ChkLeerwohnung)
        schreibe(3150, 5550, QStringLiteral("XXXXX")); // over "nein"
    schreibe(1650, 5900, d.Text3[0]);
    schreibe(1350, 6250, d.Text3[1]);
    schreibe(900, 6600, d.Text3[2]);
    schreibe(4650, 5200, d.Text3[4]);

    z.schriftName(QStringLiteral("Arial"));
    z.schriftGroesse(10);
    z.fett(false);
    if (!d.OptTel0)
        schreibe(4300, 5600, QStringLiteral("XXXXXXXX")); // over "telefonisch"
    if (d.OptTel0)
        schreibe(6200, 5600, QStringLiteral("XXXXXXXX")); // over "schriftlich"
    schreibe(3600, 7650, d.CmbWanVor);
    z.textImRechteck(d.rtbBemerkung, kBemerkung);

    if (flag)
        z.dokumentEnde();
}
