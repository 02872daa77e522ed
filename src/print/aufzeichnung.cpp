/*
 * Records each drawing call as one Zug appended to zuege. Each step takes the pen width or the
 * font and position set on the surface at that moment. The beschreibe functions turn a recorded
 * step or font back into one line of words, so that a recorded pass can be compared line by line.
 */
#include "aufzeichnung.h"

#include <algorithm>

void AufzeichnendeFlaeche::linie(int x1, int y1, int x2, int y2) {
    zuege.append({Art::Linie, QPoint(x1, y1), QPoint(x2, y2), stift, {}, {}, {}});
}

void AufzeichnendeFlaeche::rechteck(int x1, int y1, int x2, int y2) {
    zuege.append({Art::Rechteck, QPoint(x1, y1), QPoint(x2, y2), stift, {}, {}, {}});
}

void AufzeichnendeFlaeche::text(const QString& t) {
    // The step copies pos and schrift as they are now, so later calls to position, schriftName or
    // fett leave earlier steps unchanged.
    zuege.append({Art::Text, pos, {}, 0, schrift, t, {}});
}

void AufzeichnendeFlaeche::textImRechteck(const QString& t, const QRect& punkte) {
    // The rectangle is stored as given, and the current position is not used.
    zuege.append({Art::TextImRechteck, {}, {}, 0, schrift, t, punkte});
}

void AufzeichnendeFlaeche::neueSeite() {
    zuege.append({Art::NeueSeite, {}, {}, 0, {}, {}, {}});
}

void AufzeichnendeFlaeche::dokumentEnde() {
    // A default Zug has art Ende, so this appends the end marker that dokumente counts.
    zuege.append(Zug{});
}

// Counts Ende steps only. For example, linie, dokumentEnde, neueSeite, dokumentEnde gives 2.
int AufzeichnendeFlaeche::dokumente() const {
    return int(std::count_if(zuege.cbegin(), zuege.cend(),
                             [](const Zug& z) { return z.art == Art::Ende; }));
}

// Gives a name, size 12, bold as "<name> 12 fett". The size goes through QString::arg(double), so
// 12.0 prints as "12".
QString beschreibe(const AufzeichnendeFlaeche::Schrift& s) {
    QString t = QStringLiteral("%1 %2").arg(s.name).arg(s.groesse);
    if (s.fett)
        t += QStringLiteral(" fett");
    if (s.unterstrichen)
        t += QStringLiteral(" unterstrichen");
    return t;
}

QString beschreibe(const AufzeichnendeFlaeche::Zug& z) {
    using Art = AufzeichnendeFlaeche::Art;
    const auto punkt = [](QPoint p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); };
    switch (z.art) {
    case Art::Linie:
        // One arg call with two strings fills %1 and %2; the int pen then fills the lowest
        // placeholder left, %3.
        return QStringLiteral("linie %1-%2 stift %3").arg(punkt(z.von), punkt(z.bis)).arg(z.stift);
    case Art::Rechteck:
        return QStringLiteral("rechteck %1-%2 stift %3")
            .arg(punkt(z.von), punkt(z.bis))
            .arg(z.stift);
    case Art::Text:
        return QStringLiteral("text \"%1\" %2 %3").arg(z.text, punkt(z.von), beschreibe(z.schrift));
    case Art::TextImRechteck:
        // Integers need one arg call each, and every call replaces the lowest remaining
        // placeholder, so the order here must follow %1 to %6.
        return QStringLiteral("textImRechteck \"%1\" [%2,%3 %4x%5] %6")
            .arg(z.text)
            .arg(z.punkte.x())
            .arg(z.punkte.y())
            .arg(z.punkte.width())
            .arg(z.punkte.height())
            .arg(beschreibe(z.schrift));
    case Art::NeueSeite:
        return QStringLiteral("neueSeite");
    // Ende leaves the switch, so the end marker is described by the return after it.
    case Art::Ende:
        break;
    }
    return QStringLiteral("dokumentEnde");
}
