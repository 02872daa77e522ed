#pragma once

#include <QDate>
#include <QString>
#include <optional>

// A date as a German clerk types it, the same in the main window and in the grids:
// day.month.year with one or two digits for day and month and two or four for the year
// (24.12.2026, 24.12.26, 1.2.2027), or the stored form year-month-day (2026-12-24). A two-digit
// year 00-29 lies in 2000-2029, 30-99 in 1930-1999. Blanks around the date are ignored. Anything
// else, and a day the calendar lacks (31.02.2027), gives no date.
std::optional<QDate> leseDatum(const QString& text);
