/*
 * Converts between a stored field value and the text a grid cell shows or accepts. anzeige turns a
 * stored ISO date of a date field into day.month.year and any other value into its text. lies
 * parses the clerk's text back: date and whole-number fields are checked, and text that does not
 * fit is rejected with a German message naming the field.
 */
#include "zellwert.h"

#include "datumseingabe.h"
#include "dialoge.h"

#include <QDate>

namespace lookup::zellwert {

namespace {
const QString kIsoFormat = QStringLiteral("yyyy-MM-dd");
const QString kAnzeigeFormat = QStringLiteral("dd.MM.yyyy");
} // namespace

QString anzeige(const QVariant& wert, bool datum) {
    if (!wert.isValid() || wert.isNull())
        return QString();
    // A stored text that is not a valid yyyy-MM-dd date falls through and is shown unchanged
    // rather than as an empty cell.
    if (datum) {
        const QDate d = QDate::fromString(wert.toString(), kIsoFormat);
        if (d.isValid())
            return d.toString(kAnzeigeFormat);
    }
    return wert.toString();
}

bool lies(const QString& feld, bool datum, bool ganzzahl, const QString& text, QVariant& wert,
          QString& meldung) {
    // Empty text clears the field to null before any type check, so date and number fields can
    // always be emptied. Text made only of spaces is not empty and goes through the checks.
    if (text.isEmpty()) {
        wert = QVariant();
        return true;
    }
    if (datum) {
        // The same date forms as the main window, two-digit years included.
        const std::optional<QDate> d = leseDatum(text);
        if (!d) {
            meldung = QStringLiteral("\"%1\" ist kein Datum für das Feld %2 (Beispiel: %3).")
                          .arg(zitat(text), feld, QDate(2026, 12, 21).toString(kAnzeigeFormat));
            return false;
        }
        wert = d->toString(kIsoFormat);
        return true;
    }
    if (ganzzahl) {
        bool ok = false;
        // Surrounding spaces are dropped before parsing, so " 42 " stores 42. A fraction such as
        // "4.5", or spaces only, leaves ok false, and the message quotes the text as typed.
        const qlonglong z = text.trimmed().toLongLong(&ok);
        if (!ok) {
            meldung = QStringLiteral("\"%1\" ist keine ganze Zahl für das Feld %2.")
                          .arg(zitat(text), feld);
            return false;
        }
        wert = z;
        return true;
    }
    // Plain text fields store the text untrimmed.
    wert = text;
    return true;
}

} // namespace lookup::zellwert
