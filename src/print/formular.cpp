// The blank order form: frame lines, fixed labels and the three empty tick boxes.
#include "druckmodul.h"
#include "zeichenflaeche.h"

namespace {

struct Linie {
    int x1, y1, x2, y2;
    int stift; // dots
};

// The frame, in drawing order. The thick lines frame the tenant area, the exchange row and the
// remarks box; the top edge of the left column is drawn thick, then thin across the whole width.
constexpr Linie kRahmen[] = {
    {0, 0, 7350, 0, 24},          {0, 0, 14700, 0, 2},          {0, 0, 0, 2100, 24},
    {7350, 0, 7350, 2100, 14},    {0, 2100, 7350, 2100, 14},    {7350, 2100, 7350, 4050, 2},
    {0, 2100, 0, 4050, 2},        {0, 4050, 7350, 4050, 14},    {0, 4050, 0, 4800, 24},
    {7350, 4050, 7350, 4800, 14}, {0, 4800, 7350, 4800, 14},    {0, 4800, 0, 10200, 2},
    {4100, 4800, 4100, 6000, 2},  {0, 5400, 4100, 5400, 2},     {7350, 4800, 7350, 6000, 2},
    {4100, 6000, 7350, 6000, 14}, {4100, 6000, 4100, 7050, 14}, {7350, 6000, 7350, 7050, 14},
    {4100, 7050, 7350, 7050, 14}, {0, 7050, 4100, 7050, 2},     {0, 7500, 7350, 7500, 2},
    {0, 8100, 7350, 8100, 2},     {0, 10200, 14700, 10200, 2},  {7350, 7050, 7350, 10200, 2},
    {7350, 9300, 14700, 9300, 2}, {14700, 0, 14700, 10200, 2},
};

enum class Art { Text, Rechteck, Linie };

struct Element {
    Art art;
    const char16_t* text; // Text
    int x, y;             // Text: top left; Rechteck, Linie: first corner
    int x2, y2;           // Rechteck, Linie: second corner
    int groesse;          // Text: points
    bool fett, unterstrichen;
};

constexpr Element text(const char16_t* t, int x, int y, int groesse = 10, bool fett = false,
                       bool unterstrichen = false) {
    return {Art::Text, t, x, y, 0, 0, groesse, fett, unterstrichen};
}
constexpr Element kasten(int x1, int y1, int x2, int y2) {
    return {Art::Rechteck, nullptr, x1, y1, x2, y2, 0, false, false};
}
constexpr Element strich(int x1, int y1, int x2, int y2) {
    return {Art::Linie, nullptr, x1, y1, x2, y2, 0, false, false};
}

// Labels, tick boxes and signature lines, in drawing order.
constexpr Element kBeschriftung[] = {
    text(u"Mieter :", 300, 380, 12, true, true),
    text(u"Wohnort :", 300, 800),
    text(u"Strasse :", 300, 1200),
    text(u"Tel :", 300, 1600),
    text(u"Hausnummer :", 4200, 1200),
    text(u"Innen    Aussen", 4200, 1600),
    text(u"Auftraggeber :", 300, 2250, 12, true, true),
    text(u"Wohnort :", 300, 2750),
    text(u"Strasse :", 300, 3120),
    text(u"Tel :", 300, 3490),
    text(u"Hausnummer :", 4200, 3120),
    text(u"Austausch", 300, 4200, 11, true),
    text(u"am:", 2000, 4200),
    text(u"ab:", 4200, 4200),
    text(u"Messen am :", 300, 4950, 11, true),
    text(u"Leerwohnung :", 300, 5550),
    text(u"ja", 2150, 5550),
    text(u"nein", 3150, 5550),
    text(u"Schlüssel bei:", 300, 5900),
    text(u"Wohnung :", 300, 6250),
    text(u"Tel. :", 300, 6600),
    text(u"A U F T R A G   V O M :", 4650, 4950, 11),
    text(u"telefonisch", 4300, 5600),
    text(u"schriftlich", 6200, 5600),
    text(u"Schutzleiter :", 300, 7150),
    kasten(1800, 7200, 1950, 7350),
    text(u"ja", 2100, 7150),
    kasten(3000, 7200, 3150, 7350),
    text(u"nein", 3300, 7150),
    kasten(4200, 7200, 4350, 7350),
    text(u"neu angelegt", 4400, 7150),
    text(u"Wannenvorschlag aus Datenbank :", 300, 7650),
    text(u"Hiermit bestätige ich, daß die Wanne / Duschtasse ordnungsgemäß und ohne", 300, 8250),
    text(u"Emaillienschäden eingebaut wurden.", 2100, 8450),
    strich(300, 9700, 3650, 9700),
    strich(4200, 9700, 6900, 9700),
    text(u"Unterschrift Kunde", 1350, 9800),
    text(u"Datum", 5250, 9800),
    text(u"Meßdaten:", 10350, 120, 11, true),
    text(u"Monteure:", 7500, 9300),
};

} // namespace

void DruckeFormular(Zeichenflaeche& z, bool flag) {
    for (const Linie& l : kRahmen) {
        z.stiftbreite(l.stift);
        z.linie(l.x1, l.y1, l.x2, l.y2);
    }

    // The font is set at the start of each run of like labels; the boxes keep the last pen (2).
    z.schriftName(QStringLiteral("Arial"));
    const Element* vorige = nullptr;
    for (const Element& e : kBeschriftung) {
        switch (e.art) {
        case Art::Text:
            if (!vorige || vorige->groesse != e.groesse || vorige->fett != e.fett ||
                vorige->unterstrichen != e.unterstrichen) {
                z.schriftGroesse(e.groesse);
                z.fett(e.fett);
                z.unterstrichen(e.unterstrichen);
            }
            vorige = &e;
            z.position(e.x, e.y);
            z.text(QString::fromUtf16(e.text));
            break;
        case Art::Rechteck:
            z.rechteck(e.x, e.y, e.x2, e.y2);
            break;
        case Art::Linie:
            z.stiftbreite(2);
            z.linie(e.x, e.y, e.x2, e.y2);
            break;
        }
    }

    if (flag)
        z.dokumentEnde();
}
