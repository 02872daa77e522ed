#include "vorgabefenster.h"

#include "datensteuerung.h"
#include "planung.h"
#include "startzustand.h"
#include "twips.h"

#include <algorithm>
#include <utility>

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
    // Room for a name and a phone number, however narrow the automatic widths came out.
    for (const auto& [feld, twips] : {std::pair{"Name", 2700}, {"Telefon", 1800}})
        if (const int c = m_modell->spalteVon(QLatin1String(feld)); c >= 0)
            grdDataGrid->Tabelle->setColumnWidth(
                c, std::max(grdDataGrid->Tabelle->columnWidth(c), twipsZuPixel(twips)));
    // As in the other preset editors, the navigator bar lies beyond the client area's right edge.
    Data1->setGeometry(twipsRect(m_e.clientBreite + 45, 3480, 1140, 345));
}

} // namespace lookup
