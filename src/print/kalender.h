#pragma once

#include "planung.h"

#include <QByteArray>
#include <QString>

// A fitter's orders as an iCalendar file that a phone's calendar imports: one event per order,
// whose UID stays the same from one export to the next (the order number and the firm), so that
// importing a newer file moves an event instead of adding a second one, and a cancelled order
// arrives as a cancelled event and leaves the calendar.
namespace kalender {

// How long an exchange takes unless the order says otherwise.
inline constexpr int kDauerMinuten = 120;

// The UID of an order's event.
QString uid(qint64 nummer, const QString& firma);

// The calendar of the orders (orders without a valid "Austausch am" are left out; an order
// without a time of day becomes an event of the whole day). Empty with fehler set on a failure.
QByteArray ics(const QList<planung::Einsatz>& auftraege, const planung::Firma& firma,
               const planung::Monteur& monteur, QString* fehler);

// Writes it to pfad (under a temporary name first, so pfad is the old file or the whole new one).
bool schreibe(const QString& pfad, const QByteArray& inhalt, QString* fehler);

} // namespace kalender
