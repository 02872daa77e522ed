#pragma once

#include <QDate>
#include <QString>
#include <optional>

// A date as a German clerk types it: day.month.year with one or two digits for day and month and
// two or four for the year (24.12.2026, 24.12.26, 1.2.2027); a two-digit year lies in 2000-2099.
// Blanks around the date are ignored. Anything else, and a day the calendar lacks (31.02.2027),
// gives no date.
std::optional<QDate> leseDatum(const QString& text);
