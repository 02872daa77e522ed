#include "vorgabefenster.h"

namespace lookup {

VorgabeFenster::VorgabeFenster(Fenster f, const QString& feld) : GitterFenster(f), m_feld(feld) {}

void VorgabeFenster::Uebernahme() {
    // The current row does not matter: the whole list is read again from the table.
    emit vorgabenGewaehlt(m_e.tabelle, m_feld);
}

frmWannen::frmWannen() : VorgabeFenster(Fenster::Wannen, QStringLiteral("Wannenvorschlag")) {
    Form_Load();
}

frmUhrzeit::frmUhrzeit() : VorgabeFenster(Fenster::Uhrzeit, QStringLiteral("Uhrzeit")) {
    Form_Load();
}

} // namespace lookup
