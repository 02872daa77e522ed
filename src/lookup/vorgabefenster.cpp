#include "vorgabefenster.h"

#include "eingabe.h"
#include "vorgaben.h"

namespace lookup {

VorgabeFenster::VorgabeFenster(Fenster f, QWidget* haupt, Eingabe* eingabe, const QString& feld,
                               QComboBox* Eingabe::*liste)
    : GitterFenster(f, haupt, eingabe), m_feld(feld), m_liste(liste) {}

void VorgabeFenster::Uebernahme() {
    // The current row does not matter: the whole list is read again from the table.
    if (m_eingabe)
        ListeNeuFuellen(m_eingabe->*m_liste, m_e.tabelle, m_feld);
}

frmWannen::frmWannen(QWidget* haupt, Eingabe* eingabe)
    : VorgabeFenster(Fenster::Wannen, haupt, eingabe, QStringLiteral("Wannenvorschlag"),
                     &Eingabe::CmbWanVor) {
    Form_Load();
}

frmUhrzeit::frmUhrzeit(QWidget* haupt, Eingabe* eingabe)
    : VorgabeFenster(Fenster::Uhrzeit, haupt, eingabe, QStringLiteral("Uhrzeit"),
                     &Eingabe::CmbAusAb) {
    Form_Load();
}

} // namespace lookup
