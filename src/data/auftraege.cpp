#include "auftraege.h"

#include "schema.h"

#include <QSqlQuery>

namespace auftraege {

DbFehler speichere(Verbindung& v, const Auftrag& a, DbFehler* unbestaetigt) {
    if (!v.ok() || !v.bereit())
        return v.fehler();
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    const auto zeile = a.zeile();
    QStringList spalten;
    for (const auto& [spalte, wert] : zeile)
        spalten << spalte;
    QSqlQuery q(v.db());
    if (!q.prepare(schema::einfuegen(Auftrag::tabelle(), spalten)))
        return v.fehlerVon(q);
    for (const auto& [spalte, wert] : zeile)
        q.addBindValue(wert);
    if (!q.exec())
        return v.fehlerVon(q);
    q.finish();
    if (!t.commit())
        return t.fehler();
    if (unbestaetigt)
        *unbestaetigt = t.unbestaetigtWeil();
    return {};
}

} // namespace auftraege
