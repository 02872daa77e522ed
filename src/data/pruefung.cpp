#include "pruefung.h"

#include "ort.h"
#include "treiber.h"

namespace schema {

Befund pruefeDatenbank(const QString& pfad, int grenzeMs) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    return treiberFuer(ort)->pruefe(ort, grenzeMs);
}

} // namespace schema
