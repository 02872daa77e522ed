#include "kundenregister.h"

#include "kunden.h"
#include "like.h"

#include <optional>

namespace kundenregister {

QString gross(const QString& text) {
    return grossDeutsch(text);
}

Ergebnis suche(const QString& ort, const Kunde& kunde) {
    Ergebnis e;
    Verbindung v(ort);
    if (!v.ok()) {
        e.fehler = v.fehler();
        return e;
    }
    std::optional<qint64> treffer;
    if (kunden::finde(v, kunde, &treffer, &e.fehler)) {
        e.art = treffer ? Ergebnis::Art::Vorhanden : Ergebnis::Art::Neu;
        e.id = treffer.value_or(0);
    }
    return e;
}

Ergebnis registriere(const QString& ort, const Kunde& kunde) {
    Ergebnis e;
    Verbindung v(ort);
    if (!v.ok()) {
        e.fehler = v.fehler();
        return e;
    }
    Schreibtransaktion t(v);
    if (!t.ok()) {
        e.fehler = t.fehler();
        return e;
    }
    // No other workstation tests and inserts between this test and this insert.
    e.fehler = v.sperreDublettentest();
    if (e.fehler.istFehler())
        return e;
    std::optional<qint64> treffer;
    if (!kunden::finde(v, kunde, &treffer, &e.fehler))
        return e;
    if (treffer) {
        e.art = Ergebnis::Art::Vorhanden;
        e.id = *treffer;
        return e; // nothing written; the guard ends the transaction
    }
    e.id = kunden::fuegeEin(v, kunde, &e.fehler);
    if (e.fehler.istFehler())
        return e;
    if (!t.commit()) {
        e.fehler = t.fehler();
        e.id = 0;
        return e;
    }
    e.art = Ergebnis::Art::Gespeichert;
    return e;
}

} // namespace kundenregister
