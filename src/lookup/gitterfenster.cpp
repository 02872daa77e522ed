#include "gitterfenster.h"

#include "melde.h"

namespace lookup {

QWidget* lade(Fenster, QWidget* haupt, Eingabe*, const QStringList&) {
    Melde::entlade();
    return haupt;
}

} // namespace lookup
