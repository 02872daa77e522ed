#pragma once

#include <QString>
#include <QVariant>

// Between a stored value and the text of a grid cell.
namespace lookup::zellwert {

// The text a cell shows for a stored value: a date field's ISO date as dd.MM.yyyy, null as empty,
// everything else as it is.
QString anzeige(const QVariant& wert, bool datum);

// The value the clerk's text stores in a field: empty text as null, a date (the main window's
// forms, two-digit years included) as ISO text, a whole number as a number. False with a German
// message naming the field when the text does not fit.
bool lies(const QString& feld, bool datum, bool ganzzahl, const QString& text, QVariant& wert,
          QString& meldung);

} // namespace lookup::zellwert
