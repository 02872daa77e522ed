/*
 * Turns typed text into a date. The German pattern is tried first and then the ISO one. Each fills
 * year, month and day, and QDate then rejects any combination the calendar lacks.
 */
#include "datumseingabe.h"

#include <QRegularExpression>

std::optional<QDate> leseDatum(const QString& text) {
    static const QRegularExpression deutsch(
        QStringLiteral("^\\s*([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{2}|[0-9]{4})\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*([0-9]{4})-([0-9]{2})-([0-9]{2})\\s*$"));
    int jahr = 0, monat = 0, tag = 0;
    if (const QRegularExpressionMatch m = deutsch.match(text); m.hasMatch()) {
        tag = m.captured(1).toInt();
        monat = m.captured(2).toInt();
        jahr = m.captured(3).toInt();
        // The window of two-digit years the German short date format uses.
        if (m.capturedLength(3) == 2)
            jahr += jahr < 30 ? 2000 : 1900;
    } else if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch()) {
        jahr = m.captured(1).toInt();
        monat = m.captured(2).toInt();
        tag = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // 31.02.2027 passes the German pattern but builds an invalid QDate, so the result is no date.
    const QDate d(jahr, monat, tag);
    if (!d.isValid())
        return std::nullopt;
    return d;
}
