/*
 * Reads every non-null value of one column of a table, in the order the query returns them, over a
 * connection of its own.
 */
#include "vorgabelisten.h"

#include "anweisung.h"
#include "schema.h"
#include "verbindung.h"

QStringList liesVorgabeliste(const QString& ort, const QString& tabelle, const QString& feld,
                             bool* gelesen) {
    QStringList werte;
    if (gelesen)
        *gelesen = false;
    Verbindung v(ort);
    if (!v.ok())
        return werte;
    Anweisung a(v, QStringLiteral("SELECT %1 FROM %2").arg(schema::q(feld), schema::q(tabelle)));
    while (a.schritt()) {
        const QVariant w = a.wert(0);
        if (!w.isNull())
            werte << w.toString();
    }
    // Set only after the loop, so a statement that fails midway leaves gelesen false though some
    // values may already be in werte.
    if (gelesen)
        *gelesen = a.ok();
    return werte;
}
