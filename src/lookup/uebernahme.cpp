/*
 * Fills the main window's entry controls from a stored row of a search window. A client row goes
 * straight into the client boxes. An order row first has its client looked up by the order's A_ID;
 * when none is found, the order's own id and kind stand in. The order controls are then filled and
 * the order's number is remembered.
 */
#include "uebernahme.h"

#include "eingabe.h"
#include "eingabewerte.h"
#include "kunden.h"
#include "startzustand.h"
#include "verbindung.h"

namespace lookup {

void uebernimmAuftraggeber(const Datensatz& k, Eingabe& e) {
    zeigeKunde(e, Kunde::ausZeile(k));
}

std::optional<Kunde> kundeDesAuftrags(Verbindung& v, const Auftrag& a) {
    const std::optional<qint64> id = a.zahl(Auftrag::AId);
    if (!id)
        return std::nullopt;
    return kunden::mitId(v, *id);
}

Kunde kundenangabenDesAuftrags(const Auftrag& a, const std::optional<Kunde>& kunde) {
    if (kunde)
        return *kunde;
    // No client to show: none of another order's either.
    Kunde k;
    k.setze(Kunde::AId, a.wert(Auftrag::AId));
    k.setze(Kunde::APrivat, a.wert(Auftrag::MPrivat));
    return k;
}

void uebernimmAuftrag(const Datensatz& z, Eingabe& e, Verbindung* v) {
    const Auftrag a = Auftrag::ausZeile(z);
    std::optional<Kunde> kunde;
    if (a.hat(Auftrag::AId)) {
        if (v) {
            kunde = kundeDesAuftrags(*v, a);
        } else {
            // Without the search's connection, the lookup opens one of its own on the global
            // database path, only for this block.
            Verbindung eigene(global().DbPfad);
            kunde = kundeDesAuftrags(eigene, a);
        }
    }
    zeigeKunde(e, kundenangabenDesAuftrags(a, kunde));
    zeigeAuftrag(e, a);
    // Storing then offers to change this order rather than to append a copy of it.
    bool ok = false;
    // A missing, non-numeric or non-positive Auftragsnummer (e.g. 0) leaves no number remembered.
    const qint64 nummer = z.value(QStringLiteral("Auftragsnummer")).toLongLong(&ok);
    e.merkeAuftrag(ok && nummer > 0 ? std::optional<qint64>(nummer) : std::nullopt, a);
}

} // namespace lookup
