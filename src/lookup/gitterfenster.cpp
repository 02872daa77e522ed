/*
 * Builds the grid window of the requested kind and, when an input window is given, connects that
 * window's take-over signal to the code that writes the chosen client, order or preset list into
 * the input window. Each connection uses the input window or its combo box as context, so Qt drops
 * it when that receiver is destroyed. After the switch, search windows get their three filter
 * boxes filled from filterTexte; QStringList::value yields an empty string past the list's end, so
 * a shorter list clears the remaining boxes.
 */
#include "gitterfenster.h"

#include "eingabe.h"
#include "suchfenster.h"
#include "tabellenmodell.h"
#include "uebernahme.h"
#include "vorgabefenster.h"
#include "vorgaben.h"

#include <QComboBox>
#include <QLineEdit>

namespace lookup {

// eingabe may be null: the window is then made without any take-over connection, and choosing a
// row only leaves it.
GitterFenster* lade(Fenster f, Eingabe* eingabe, const QStringList& filterTexte) {
    GitterFenster* w = nullptr;
    switch (f) {
    case Fenster::Aufgeber: {
        auto* s = new frmAufgeber;
        if (eingabe)
            QObject::connect(
                s, &frmAufgeber::auftraggeberGewaehlt, eingabe,
                [eingabe](const Datensatz& kunde) { uebernimmAuftraggeber(kunde, *eingabe); });
        // The lambda copies the eingabe pointer; the connection ends once eingabe is destroyed, so
        // it never runs on a dead input window.
        w = s;
        break;
    }
    case Fenster::Alles: {
        auto* s = new frmAlles;
        // The signal comes while the window still stands: its connection reads the client.
        if (eingabe)
            QObject::connect(
                s, &frmAlles::auftragGewaehlt, eingabe, [eingabe, s](const Datensatz& auftrag) {
                    uebernimmAuftrag(auftrag, *eingabe, s->modell()->quelle().verbindung());
                });
        w = s;
        break;
    }
    case Fenster::Wannen:
    case Fenster::Uhrzeit: {
        VorgabeFenster* v = nullptr;
        if (f == Fenster::Wannen)
            v = new frmWannen;
        else
            v = new frmUhrzeit;
        if (eingabe) {
            // Wannen refills the input's CmbWanVor, Uhrzeit its CmbAusAb, each from the table and
            // field the window sends with vorgabenGewaehlt.
            QComboBox* liste = f == Fenster::Wannen ? eingabe->CmbWanVor : eingabe->CmbAusAb;
            QObject::connect(v, &VorgabeFenster::vorgabenGewaehlt, liste,
                             [liste](const QString& tabelle, const QString& feld) {
                                 ListeNeuFuellen(liste, tabelle, feld);
                             });
        }
        w = v;
        break;
    }
    }
    // The opener writes its texts into the filter boxes once the window is loaded.
    if (auto* s = qobject_cast<SuchFenster*>(w))
        for (int i = 0; i < 3; ++i)
            s->Text1[i]->setText(filterTexte.value(i));
    return w;
}

} // namespace lookup
