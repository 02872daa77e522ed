/*
 * Opens the place named by pfad, lets its driver report an open failure, else records read-only
 * access and the driver's fit check.
 */
#include "pruefung.h"

#include "ort.h"
#include "treiber.h"
#include "verbindung.h"

#include <QDeadlineTimer>

namespace schema {

Befund pruefeDatenbank(const QString& pfad, int grenzeMs) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    const std::unique_ptr<Treiber> treiber = treiberFuer(ort);
    // Started before opening, so time spent connecting counts against the check's limit.
    const QDeadlineTimer frist(grenzeMs);
    Befund b;
    Verbindung v(ort, grenzeMs);
    if (!v.ok()) {
        treiber->oeffnungFehlgeschlagen(v.fehler(), b);
        return b;
    }
    b.nurLesen = v.nurLesen();
    b.passt = treiber->passt(v.db(), frist);
    return b;
}

} // namespace schema
