#include "vorgabefenster.h"

#include "planung.h"
#include "startzustand.h"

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

frmMonteure::frmMonteure() : GitterFenster(Fenster::Monteure) {
    {
        // A failure here shows as the load's own, which then finds no table.
        Verbindung v(global().DbPfad);
        planung::sichereTabellen(v);
    }
    Form_Load();
    const int nr = m_modell->spalteVon(QStringLiteral("Nr"));
    if (nr >= 0)
        grdDataGrid->Tabelle->setColumnHidden(nr, true);
}

} // namespace lookup
