#pragma once

#include <QDate>
#include <QString>

// Calendar weeks as the office counts them (ISO 8601): a week starts on Monday, and week 1 of a
// year is the week that holds its first Thursday. So 1 January may belong to week 52 or 53 of
// the year before, and 31 December to week 1 of the next.
namespace woche {

struct Kalenderwoche {
    int jahr = 0;   // the week's own year (not always the year of each of its days)
    int nummer = 0; // 1 to 52 or 53
    bool operator==(const Kalenderwoche&) const = default;
};

// The week a day belongs to.
Kalenderwoche von(const QDate& tag);
// How many weeks the year has: 53 when it starts or (in a leap year) ends on a Thursday.
int wochenImJahr(int jahr);
// Monday of the week; invalid for a week the year does not have.
QDate montag(const Kalenderwoche& w);
// The week after the one of heute: what the week plan and the letters offer first.
Kalenderwoche naechste(const QDate& heute);
// The week n weeks after w (n may be negative).
Kalenderwoche plus(const Kalenderwoche& w, int n);
// "KW 2/2027 (11.01. – 17.01.2027)"
QString text(const Kalenderwoche& w);

} // namespace woche
