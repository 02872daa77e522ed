// An order on the form: values beside their labels, X rows over the alternatives that do not
// apply, a cross in the protective-earth box that applies, the remarks in their box. No lines, no
// labels.
//
// Every value stays inside its box on the form. A value that fits on one line in its usual type
// is printed exactly there; a longer one is wrapped where the box has room for more lines and set
// smaller, down to a legible size. What does not fit even then ends in the box with a hint and
// continues on a page after the sheet, so nothing is cut off unseen.
#include "druckmodul.h"
#include "satz.h"
#include "zeichenflaeche.h"

#include <QList>

namespace {

// Remarks box in printer dots (left, top, width, height): twips 4320,6000 to 7200,6960.
constexpr QRect kBemerkung(900, 1250, 600, 200);
constexpr double kTwipsProPunkt = 1440.0 / 300.0;
// Remarks set by the program itself start this far below the box's top line.
constexpr int kUnterDerLinie = 45;

// The sheet's printable area in twips, and the margins of a continuation page.
constexpr int kSeiteBreite = 14700;
constexpr int kSeiteHoehe = 10200;
constexpr int kRand = 300;
// The word over a cancelled order.
constexpr double kStornoPunkt = 110;

// The left column's right edge, inside its line.
constexpr int kRechts = 7300;

const QString kWeiter = QStringLiteral("… s. Blatt 2");

struct Fortsetzung {
    QString was;  // e.g. "Bemerkungen"
    QString text; // what the continuation page prints for it
};

// One value's box: where its first line starts, and how far it may reach (right edge, bottom)
// before it would touch the next label or line of the form.
struct Kasten {
    int x, y, rechts, unten;
    double punkt;
    bool fett;
};

class Datenpass {
public:
    explicit Datenpass(Zeichenflaeche& z) : m_z(z) {}

    void schrift(double punkt, bool fett) {
        m_z.schriftGroesse(punkt);
        m_z.fett(fett);
        m_punkt = punkt;
        m_fett = fett;
    }

    void schreibe(int x, int y, const QString& t) {
        m_z.position(x, y);
        m_z.text(t);
    }

    // A value in its box, in the type in force (k.punkt, k.fett).
    void wert(const Kasten& k, const QString& t, const QString& was) {
        const satz::Satz s =
            satz::einpassen(t, {k.rechts - k.x, k.unten - k.y, k.punkt, k.fett}, kWeiter);
        if (s.zeilen.size() <= 1 && s.rest.isEmpty() && s.punkt == k.punkt) {
            schreibe(k.x, k.y, t);
            return;
        }
        zeilen(k.x, k.y, s);
        // A name or street continues whole: a word cut in two is read wrongly.
        if (!s.rest.isEmpty())
            m_weiter.append({was, t});
    }

    void bemerkung(const QString& t) {
        const QRect r(qRound(kBemerkung.x() * kTwipsProPunkt),
                      qRound(kBemerkung.y() * kTwipsProPunkt),
                      qRound(kBemerkung.width() * kTwipsProPunkt),
                      qRound(kBemerkung.height() * kTwipsProPunkt));
        const satz::Satz s = satz::einpassen(t, {r.width(), r.height(), m_punkt, false}, kWeiter);
        if (s.rest.isEmpty() && s.punkt == m_punkt) {
            m_z.textImRechteck(t, kBemerkung);
            return;
        }
        // Set smaller, the lines keep clear of the box's thick top line.
        const satz::Satz klein =
            satz::einpassen(t, {r.width(), r.height() - kUnterDerLinie, m_punkt, false}, kWeiter);
        zeilen(r.x(), r.y() + kUnterDerLinie, klein);
        if (!klein.rest.isEmpty())
            m_weiter.append({QStringLiteral("Bemerkungen (Fortsetzung)"), klein.rest});
    }

    // The continuation pages: what did not fit on the sheet, each under its name, after a line
    // that says which order it belongs to.
    void fortsetzung(const Auftrag& a) {
        if (m_weiter.isEmpty())
            return;
        m_seite = 1;
        neueSeite();
        QString zu = QStringLiteral("Fortsetzung zum Auftrag");
        const QString mieter = a.text(Auftrag::MName);
        QString ort = a.text(Auftrag::MStrasse);
        if (!a.text(Auftrag::MHausnummer).isEmpty())
            ort += QLatin1Char(' ') + a.text(Auftrag::MHausnummer);
        if (!a.text(Auftrag::MWohnort).isEmpty())
            ort += (ort.isEmpty() ? QString() : QStringLiteral(", ")) + a.text(Auftrag::MWohnort);
        if (!mieter.isEmpty() || !ort.isEmpty())
            zu += QStringLiteral(" – Mieter: ") + mieter +
                  (ort.isEmpty() ? QString() : QStringLiteral(", ") + ort);
        fliesstext(zu, 12, true);
        m_y += 150;
        for (const Fortsetzung& f : std::as_const(m_weiter)) {
            fliesstext(f.was + QLatin1Char(':'), 10, true);
            fliesstext(f.text, 10, false);
            m_y += 150;
        }
    }

private:
    // Lines of s from (x, y) down, in its size; the type in force is restored afterwards.
    void zeilen(int x, int y, const satz::Satz& s) {
        const double vorher = m_punkt;
        if (s.punkt != vorher)
            m_z.schriftGroesse(s.punkt);
        for (int i = 0; i < s.zeilen.size(); ++i)
            schreibe(x, y + qRound(i * s.abstand), s.zeilen[i]);
        if (s.punkt != vorher)
            m_z.schriftGroesse(vorher);
    }

    void neueSeite() {
        m_z.neueSeite();
        ++m_seite;
        m_y = kRand;
        schrift(8, false);
        schreibe(kRand, m_y, QStringLiteral("Blatt %1").arg(m_seite));
        m_y += qRound(satz::zeilenabstand(8, false)) + 100;
    }

    // Text across the page's width from the current line on; a full page goes on on the next.
    void fliesstext(const QString& t, double punkt, bool fett) {
        const double abstand = satz::zeilenabstand(punkt, fett);
        const QStringList zeilen =
            satz::umbrechen(t, (kSeiteBreite - 2 * kRand) * 0.98, punkt, fett);
        for (const QString& zeile : zeilen) {
            if (m_y + abstand > kSeiteHoehe - kRand)
                neueSeite();
            if (m_punkt != punkt || m_fett != fett)
                schrift(punkt, fett);
            schreibe(kRand, m_y, zeile);
            m_y += qRound(abstand);
        }
    }

    Zeichenflaeche& m_z;
    double m_punkt = 0;
    bool m_fett = false;
    QList<Fortsetzung> m_weiter;
    int m_seite = 1;
    int m_y = 0;
};

} // namespace

void DruckeDaten(Zeichenflaeche& z, const DruckDaten& d, bool flag) {
    const Auftrag& a = d.auftrag;
    const Kunde& k = d.kunde;
    Datenpass p(z);
    // A person (name, town, street, house number, phone): the name large and bold, then town,
    // street and phone down the left column and the house number beside the street. Street and
    // phone end before the labels in the middle of the column; the rest reach to its right edge.
    const auto person = [&p](const std::array<QString, 5>& t, const QString& wer, QPoint name,
                             int yOrt, int yStrasse, int yTel, int untenTel, int rechtsTel) {
        p.schrift(14, true);
        p.wert({name.x(), name.y(), kRechts, yOrt, 14, true}, t[0], wer + QStringLiteral(", Name"));
        p.schrift(12, false);
        p.wert({1350, yOrt, kRechts, yStrasse, 12, false}, t[1], wer + QStringLiteral(", Wohnort"));
        p.wert({1350, yStrasse, 4150, yTel, 12, false}, t[2], wer + QStringLiteral(", Strasse"));
        p.wert({1350, yTel, rechtsTel, untenTel, 12, false}, t[4], wer + QStringLiteral(", Tel"));
        p.wert({5550, yStrasse, kRechts, yTel, 12, false}, t[3],
               wer + QStringLiteral(", Hausnummer"));
    };
    const auto text = [&a](Auftrag::Feld f) { return a.text(f); };

    // Tenant
    z.schriftName(QStringLiteral("Arial"));
    z.unterstrichen(false);
    person({text(Auftrag::MName), text(Auftrag::MWohnort), text(Auftrag::MStrasse),
            text(Auftrag::MHausnummer), text(Auftrag::MTelefon)},
           QStringLiteral("Mieter"), {1350, 380}, 800, 1200, 1600, 2050, 4150);
    const std::optional<qint64> ort = a.zahl(Auftrag::InnenAussen);
    if (ort == 1)
        p.schreibe(4950, 1600, QStringLiteral("XXXXX")); // over "Aussen"
    if (ort == 2)
        p.schreibe(4200, 1600, QStringLiteral("XXXX")); // over "Innen"

    // Client
    person({k.text(Kunde::AName), k.text(Kunde::AWohnort), k.text(Kunde::AStrasse),
            k.text(Kunde::AHausnummer), k.text(Kunde::ATelefon)},
           QStringLiteral("Auftraggeber"), {2250, 2250}, 2750, 3120, 3490, 4000, kRechts);

    // Order data, in Arial 10 from here on
    p.schrift(10, false);
    p.wert({2400, 4240, 4150, 4750, 10, false}, text(Auftrag::AustauschAm),
           QStringLiteral("Austausch am"));
    p.wert({4650, 4240, kRechts, 4750, 10, false}, text(Auftrag::AustauschAb),
           QStringLiteral("Austausch ab"));
    p.wert({1670, 4950, 4000, 5400, 10, false}, text(Auftrag::MessenAm),
           QStringLiteral("Messen am"));
    if (istLeerwohnung(a))
        p.schreibe(3150, 5550, QStringLiteral("XXXXX")); // over "nein"
    else
        p.schreibe(2000, 5550, QStringLiteral("XXX")); // over "ja"
    p.wert({1650, 5900, 4000, 6250, 10, false}, text(Auftrag::LSchluessel),
           QStringLiteral("Schlüssel bei"));
    p.wert({1350, 6250, 4000, 6600, 10, false}, text(Auftrag::LWohnung), QStringLiteral("Wohnung"));
    p.wert({900, 6600, 4000, 7000, 10, false}, text(Auftrag::LTel),
           QStringLiteral("Tel. (Leerwohnung)"));
    p.wert({4650, 5200, kRechts, 5600, 10, false}, text(Auftrag::AuftragVom),
           QStringLiteral("Auftrag vom"));
    if (a.wahr(Auftrag::Telefonisch))
        p.schreibe(6200, 5600, QStringLiteral("XXXXXXXX")); // over "schriftlich"
    else
        p.schreibe(4300, 5600, QStringLiteral("XXXXXXXX")); // over "telefonisch"
    // The protective-earth choice k (1 "ja", 2 "nein", 3 "neu angelegt"): an X in 10 point
    // centred in the form's box of 150 x 150 twips at (1800 | 3000 | 4200, 7200).
    constexpr int kSchutzX[4] = {0, 1808, 3008, 4208};
    const std::optional<qint64> schutz = a.zahl(Auftrag::Schutz);
    if (schutz && *schutz >= 1 && *schutz <= 3)
        p.schreibe(kSchutzX[*schutz], 7165, QStringLiteral("X"));
    p.wert({3600, 7650, kRechts, 8050, 10, false}, text(Auftrag::Wannenvorschlag),
           QStringLiteral("Wannenvorschlag"));
    p.bemerkung(text(Auftrag::Bemerkung));

    // The number a clerk quotes, at the sheet's top right; a cancelled order large across the
    // form, so that it is never carried out from an old printout.
    if (d.auftragsnummer > 0) {
        const QString nr = QStringLiteral("Auftrags-Nr. %1").arg(d.auftragsnummer);
        p.schrift(12, true);
        p.schreibe(kSeiteBreite - kRand - qRound(satz::breite(nr, 12, true)), 100, nr);
    }
    if (d.storniert) {
        const QString storniert = QStringLiteral("Storniert");
        p.schrift(kStornoPunkt, true);
        p.schreibe((kSeiteBreite - qRound(satz::breite(storniert, kStornoPunkt, true))) / 2, 3900,
                   storniert);
    }
    p.fortsetzung(a);

    if (flag)
        z.dokumentEnde();
}
