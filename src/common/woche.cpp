/*
 * Computes ISO weeks with QDate::weekNumber, which also gives the week's own year; montag is the
 * base for shifting and printing a week.
 */
#include "woche.h"

namespace woche {

Kalenderwoche von(const QDate& tag) {
    Kalenderwoche w;
    w.nummer = tag.weekNumber(&w.jahr);
    return w;
}

int wochenImJahr(int jahr) {
    // 28 December always lies in the year's last week.
    return QDate(jahr, 12, 28).weekNumber();
}

QDate montag(const Kalenderwoche& w) {
    if (w.nummer < 1 || w.nummer > wochenImJahr(w.jahr))
        return {};
    // 4 January always lies in week 1.
    const QDate vier(w.jahr, 1, 4);
    // Steps back from 4 January to its Monday, then forward whole weeks: in 2027, 4 January is a
    // Monday (dayOfWeek 1), so week 2 starts on 11 January.
    return vier.addDays(1 - vier.dayOfWeek()).addDays(7 * (w.nummer - 1));
}

Kalenderwoche naechste(const QDate& heute) {
    return von(heute.addDays(7));
}

Kalenderwoche plus(const Kalenderwoche& w, int n) {
    const QDate m = montag(w);
    // An invalid week comes back unchanged; n is widened so that 7 * n cannot overflow an int.
    return m.isValid() ? von(m.addDays(7 * qint64(n))) : w;
}

QString text(const Kalenderwoche& w) {
    const QDate m = montag(w);
    if (!m.isValid())
        return QStringLiteral("KW %1/%2").arg(w.nummer).arg(w.jahr);
    return QStringLiteral("KW %1/%2 (%3 – %4)")
        .arg(w.nummer)
        .arg(w.jahr)
        .arg(m.toString(QStringLiteral("dd.MM.")),
             m.addDays(6).toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace woche
