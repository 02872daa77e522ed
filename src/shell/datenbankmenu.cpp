#include "datenbankmenu.h"

namespace DatenbankMenue {
void Verzeichniseinstellungen() {}
bool KopiereDatei() { return false; }
bool LoescheFehler() { return false; }
} // namespace DatenbankMenue
