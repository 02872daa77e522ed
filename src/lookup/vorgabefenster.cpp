#include "vorgabefenster.h"

#include "eingabe.h"
#include "vorgaben.h"

namespace lookup {

VorgabeFenster::VorgabeFenster(Fenster f, QWidget* haupt, Eingabe* eingabe, const QString& feld)
    : GitterFenster(f, haupt, eingabe), m_feld(feld) {}

void VorgabeFenster::Uebernahme() {
    // The current row does not matter: the whole list is read again from the table.
    if (QComboBox* cmb = liste())
        ListeNeuFuellen(cmb, m_e.tabelle, m_feld);
}

frmWannen::frmWannen(QWidget* haupt, Eingabe* eingabe)
    : VorgabeFenster(Fenster::Wannen, haupt, eingabe, QStringLiteral("Wannenvorschlag")) {
    Form_Load();
}

QComboBox* frmWannen::liste() const {
    return m_eingabe ? m_eingabe->CmbWanVor : nullptr;
}

frmUhrzeit::frmUhrzeit(QWidget* haupt, Eingabe* eingabe)
    : VorgabeFenster(Fenster::Uhrzeit, haupt, eingabe, QStringLiteral("Uhrzeit")) {
    Form_Load();
}

QComboBox* frmUhrzeit::liste() const {
    return m_eingabe ? m_eingabe->CmbAusAb : nullptr;
}

} // namespace lookup
