#include "gitterfenster.h"

#include "suchfenster.h"
#include "vorgabefenster.h"

#include <QLineEdit>

namespace lookup {

QWidget* lade(Fenster f, QWidget* haupt, Eingabe* eingabe, const QStringList& filterTexte) {
    GitterFenster* w = nullptr;
    switch (f) {
    case Fenster::Aufgeber:
        w = new frmAufgeber(haupt, eingabe);
        break;
    case Fenster::Alles:
        w = new frmAlles(haupt, eingabe);
        break;
    case Fenster::Wannen:
        w = new frmWannen(haupt, eingabe);
        break;
    case Fenster::Uhrzeit:
        w = new frmUhrzeit(haupt, eingabe);
        break;
    }
    // The opener writes its texts into the filter boxes once the window is loaded.
    if (auto* s = qobject_cast<SuchFenster*>(w))
        for (int i = 0; i < 3; ++i)
            s->Text1[i]->setText(filterTexte.value(i));
    return w;
}

} // namespace lookup
