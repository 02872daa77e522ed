#include "druckmodul.h"

#include "zeichenflaeche.h"

void DruckeFormular(Zeichenflaeche&, bool) {}
void DruckeDaten(Zeichenflaeche&, const DruckDaten&, bool) {}

namespace DruckModul {
void DruckeFormular(bool) {}
void DruckeDaten(const DruckDaten&, bool) {}
void DruckerEinrichten(QWidget*) {}
} // namespace DruckModul
