// An order on the form: values beside their labels, X rows over the alternatives that do not
// apply, a cross in the protective-earth box that applies, the remarks in their box. No lines, no
// labels.
#include "druckmodul.h"
#include "zeichenflaeche.h"

namespace {

// Remarks box in printer dots (left, top, width, height): twips 4320,6000 to 7200,6960.
constexpr QRect kBemerkung(900, 1250, 600, 200);

// A value printed as its text, top left at (x, y) twips.
struct Stelle {
    int feld;
    int x, y;
};

// The tenant: name large and bold, then town, street and phone down the left column and the
// house number beside the street.
constexpr Stelle kMieterName = {Auftrag::MName, 1350, 380};
constexpr Stelle kMieter[] = {{Auftrag::MWohnort, 1350, 800},
                              {Auftrag::MStrasse, 1350, 1200},
                              {Auftrag::MTelefon, 1350, 1600},
                              {Auftrag::MHausnummer, 5550, 1200}};
// The client, laid out like the tenant.
constexpr Stelle kKundeName = {Kunde::AName, 2250, 2250};
constexpr Stelle kKunde[] = {{Kunde::AWohnort, 1350, 2750},
                             {Kunde::AStrasse, 1350, 3120},
                             {Kunde::ATelefon, 1350, 3490},
                             {Kunde::AHausnummer, 5550, 3120}};
// The order data in 10 point, before the vacant-flat marks and after them.
constexpr Stelle kTermine[] = {{Auftrag::AustauschAm, 2400, 4240},
                               {Auftrag::AustauschAb, 4650, 4240},
                               {Auftrag::MessenAm, 1670, 4950}};
constexpr Stelle kKontakt[] = {{Auftrag::LSchluessel, 1650, 5900},
                               {Auftrag::LWohnung, 1350, 6250},
                               {Auftrag::LTel, 900, 6600},
                               {Auftrag::AuftragVom, 4650, 5200}};
constexpr Stelle kWanne = {Auftrag::Wannenvorschlag, 3600, 7650};

// Where the cross of protective-earth choice k (1 "ja", 2 "nein", 3 "neu angelegt") stands: an X
// in 10 point centred in the form's box of 150 × 150 twips at (1800 | 3000 | 4200, 7200).
constexpr int kSchutzX[4] = {0, 1808, 3008, 4208};
constexpr int kSchutzY = 7165;

} // namespace

void DruckeDaten(Zeichenflaeche& z, const DruckDaten& d, bool flag) {
    const Auftrag& a = d.auftrag;
    const auto schreibe = [&z](int x, int y, const QString& t) {
        z.position(x, y);
        z.text(t);
    };
    const auto auftrag = [&](const Stelle& s) {
        schreibe(s.x, s.y, a.text(Auftrag::Feld(s.feld)));
    };
    const auto kunde = [&](const Stelle& s) {
        schreibe(s.x, s.y, d.kunde.text(Kunde::Feld(s.feld)));
    };
    const auto gross = [&z] {
        z.schriftGroesse(14);
        z.fett(true);
    };
    const auto normal = [&z] {
        z.schriftGroesse(12);
        z.fett(false);
    };

    // Tenant
    z.schriftName(QStringLiteral("Arial"));
    z.unterstrichen(false);
    gross();
    auftrag(kMieterName);
    normal();
    for (const Stelle& s : kMieter)
        auftrag(s);
    const std::optional<qint64> ort = a.zahl(Auftrag::InnenAussen);
    if (ort == 1)
        schreibe(4950, 1600, QStringLiteral("XXXXX")); // over "Aussen"
    if (ort == 2)
        schreibe(4200, 1600, QStringLiteral("XXXX")); // over "Innen"

    // Client
    gross();
    kunde(kKundeName);
    normal();
    for (const Stelle& s : kKunde)
        kunde(s);

    // Order data, in Arial 10 from here on
    z.schriftGroesse(10);
    for (const Stelle& s : kTermine)
        auftrag(s);
    if (istLeerwohnung(a))
        schreibe(3150, 5550, QStringLiteral("XXXXX")); // over "nein"
    else
        schreibe(2000, 5550, QStringLiteral("XXX")); // over "ja"
    for (const Stelle& s : kKontakt)
        auftrag(s);
    if (a.wahr(Auftrag::Telefonisch))
        schreibe(6200, 5600, QStringLiteral("XXXXXXXX")); // over "schriftlich"
    else
        schreibe(4300, 5600, QStringLiteral("XXXXXXXX")); // over "telefonisch"
    const std::optional<qint64> schutz = a.zahl(Auftrag::Schutz);
    if (schutz && *schutz >= 1 && *schutz <= 3)
        schreibe(kSchutzX[*schutz], kSchutzY, QStringLiteral("X"));
    auftrag(kWanne);
    z.textImRechteck(a.text(Auftrag::Bemerkung), kBemerkung);

    if (flag)
        z.dokumentEnde();
}
