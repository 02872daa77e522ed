/*
 * Converts field values between three forms: the value a record keeps, the value its column stores
 * and the text shown to the clerk. fuerFeld turns any input into the record's form, and both
 * fuerSpalte and anzeige run it first, so they accept stored and record values alike. artVon and
 * spaltenDerArt find columns by table name in the Auftragsfelder and Kundenfelder field tables.
 * The static checks keep each table's rows at the index of their enumerator, because Wertesatz
 * indexes felder by Feld.
 */
#include "werte.h"

namespace {

// True when row i of F::felder names enumerator i. A row out of place would make beschreibung(f)
// give a field the wrong column and kind, so the build fails instead.
template <typename F> constexpr bool inTabellenfolge() {
    for (size_t i = 0; i < F::felder.size(); ++i)
        if (F::felder[i].feld != int(i))
            return false;
    return true;
}
static_assert(inTabellenfolge<Auftragsfelder>(), "Auftragsfelder: rows out of order");
static_assert(inTabellenfolge<Kundenfelder>(), "Kundenfelder: rows out of order");

// A null value of any type counts as no value, for example a null QString read from a column.
bool leer(const QVariant& w) {
    return !w.isValid() || w.isNull();
}

// Only these types are read as numbers for a truth value, so a text such as "1" gives null in
// fuerFeld.
bool istZahl(const QVariant& w) {
    switch (w.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Adds nothing for another table's name, so spaltenDerArt can call it for both records.
template <typename F> void sammle(const QString& tabelle, Feldart art, QStringList& spalten) {
    if (tabelle != QString::fromUtf8(F::tabellenname))
        return;
    for (const Feldbeschreibung& b : F::felder)
        if (b.art == art)
            spalten << QString::fromUtf8(b.spalte);
}

// Column names must match exactly. Only F's own table is searched, so A_ID, which both records
// name, resolves by table.
template <typename F> std::optional<Feldart> suche(const QString& tabelle, const QString& spalte) {
    if (tabelle != QString::fromUtf8(F::tabellenname))
        return std::nullopt;
    for (const Feldbeschreibung& b : F::felder)
        if (spalte == QString::fromUtf8(b.spalte))
            return b.art;
    return std::nullopt;
}

} // namespace

namespace werte {

QString anzeige(Feldart art, const QVariant& wert) {
    const QVariant w = fuerFeld(art, wert);
    if (leer(w))
        return QString();
    switch (art) {
    case Feldart::Datum:
        // A date text that did not parse as yyyy-MM-dd is shown as it was typed.
        return w.typeId() == QMetaType::QDate ? w.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                              : w.toString();
    case Feldart::Wahrheit:
        return w.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    default:
        return w.toString();
    }
}

QVariant fuerFeld(Feldart art, const QVariant& wert) {
    if (leer(wert))
        return QVariant();
    switch (art) {
    case Feldart::Text: {
        // Line breaks as the record keeps them: a line feed (the table keeps CR LF).
        QString t = wert.toString();
        // "a\r\nb" becomes "a\nb"; a lone CR is left as it is.
        if (t.contains(QLatin1Char('\r')))
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // An empty text becomes null, so hat() is false for it.
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case Feldart::Datum: {
        if (wert.typeId() == QMetaType::QDate)
            return wert.toDate().isValid() ? wert : QVariant();
        if (wert.typeId() == QMetaType::QDateTime)
            return wert.toDateTime().date();
        const QString t = wert.toString();
        if (t.isEmpty())
            return QVariant();
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        // A text in another format stays a text, which unlesbaresDatum reports.
        return d.isValid() ? QVariant(d) : QVariant(t);
    }
    case Feldart::Wahrheit:
        if (wert.typeId() == QMetaType::Bool)
            return wert;
        if (istZahl(wert))
            return wert.toLongLong() != 0;
        return QVariant(); // a text is no truth value
    case Feldart::Auswahl:
    case Feldart::Nummer: {
        bool ok = false;
        // "12" gives 12; "abc" fails the conversion and gives null.
        const qint64 n = wert.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    }
    // Reached only for a Feldart value outside the enumerators.
    return QVariant();
}

QVariant fuerSpalte(Feldart art, const QVariant& wert) {
    const QVariant w = fuerFeld(art, wert);
    if (leer(w))
        return QVariant();
    switch (art) {
    case Feldart::Text: {
        QString t = w.toString();
        // fuerFeld has already turned CR LF into LF, so no CR is doubled: "a\nb" becomes "a\r\nb".
        if (t.contains(QLatin1Char('\n')))
            t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return t;
    }
    case Feldart::Datum:
        return w.typeId() == QMetaType::QDate ? QVariant(w.toDate().toString(Qt::ISODate)) : w;
    case Feldart::Wahrheit:
        return w.toBool() ? -1 : 0;
    default:
        return w;
    }
}

Feldart artVon(const QString& tabelle, const QString& spalte) {
    if (const auto a = suche<Auftragsfelder>(tabelle, spalte))
        return *a;
    if (const auto a = suche<Kundenfelder>(tabelle, spalte))
        return *a;
    // A column that neither table names, or an unknown table, is treated as text.
    return Feldart::Text;
}

QStringList spaltenDerArt(const QString& tabelle, Feldart art) {
    QStringList s;
    // Only the call whose table name matches adds columns, in felder order.
    sammle<Auftragsfelder>(tabelle, art, s);
    sammle<Kundenfelder>(tabelle, art, s);
    return s;
}

} // namespace werte
