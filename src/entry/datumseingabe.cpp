/*
 * Turns typed day.month.year text into a QDate by matching a pattern, moving two-digit years into
 * 2000-2099, and letting QDate reject impossible days.
 */
#include "datumseingabe.h"

#include <QRegularExpression>

std::optional<QDate> leseDatum(const QString& text) {
    static const QRegularExpression muster(
        QStringLiteral("^\\s*([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{2}|[0-9]{4})\\s*$"));
    const QRegularExpressionMatch m = muster.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int jahr = m.captured(3).toInt();
    if (m.capturedLength(3) == 2)
        jahr += 2000;
    // QDate takes year, month and day in that order. 31.02.2027 gives an invalid date, so no date
    // is returned.
    const QDate d(jahr, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}
