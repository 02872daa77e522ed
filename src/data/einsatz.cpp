// Planning steps that change an order's state and write its history.
#include "anweisung.h"
#include "auftragsstatus.h"
#include "planung.h"
#include "schema.h"
#include "verlauf.h"

namespace planung {

namespace {

using auftragsstatus::Status;

// The fitter's name for the history (his number when he is gone).
QVariant monteurName(Verbindung& v, std::optional<qint64> nr, DbFehler& f) {
    // Without a fitter the history gets a null value, not a name.
    if (!nr)
        return {};
    Anweisung a(
        v, QStringLiteral("SELECT \"Name\" FROM %1 WHERE \"Nr\" = ?").arg(schema::q(kMonteur)));
    a.binde(1, *nr);
    // A missing row or an empty name falls back to "Nr. " and the number, so a fitter that is gone
    // still shows up in the history.
    QVariant name = QStringLiteral("Nr. %1").arg(*nr);
    if (a.schritt() && !a.wert(0).toString().isEmpty())
        name = a.wert(0).toString();
    // f takes the statement's failure whether or not a row was found, so callers must check it
    // after each call.
    f = a.fehler();
    return name;
}

// Moves the order on to ziel through the states in between (an order still in "Erfasst" is
// planned first where it may not skip that).
DbFehler fuehreNach(Verbindung& v, qint64 nummer, Status ziel) {
    DbFehler f;
    Status jetzt = auftragsstatus::lies(v, nummer, &f);
    if (f.istFehler())
        return f;
    if (jetzt == ziel)
        return {};
    // Only a step from Erfasst to MieterInformiert that erlaubteNaechste does not allow directly
    // goes through Geplant first; each setze is given the status it starts from.
    if (ziel == Status::MieterInformiert && jetzt == Status::Erfasst &&
        !auftragsstatus::erlaubteNaechste(jetzt, std::nullopt).contains(ziel)) {
        f = auftragsstatus::setze(v, nummer, Status::Geplant, jetzt);
        if (f.istFehler())
            return f;
        jetzt = Status::Geplant;
    }
    return auftragsstatus::setze(v, nummer, ziel, jetzt);
}

} // namespace

DbFehler weiseZu(Verbindung& v, qint64 nummer, std::optional<qint64> monteur) {
    if (!v.ok() || !v.bereit())
        return v.fehler();
    DbFehler f = sichereTabellen(v);
    if (f.istFehler())
        return f;
    // Every write below shares this transaction; an early return skips commit.
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    std::optional<qint64> bisher;
    {
        Anweisung a(v, QStringLiteral("SELECT \"Monteur\" FROM %1 WHERE \"Auftragsnummer\" = ?")
                           .arg(schema::q(kEinsatz)));
        a.binde(1, nummer);
        // No row means the order has no fitter, so bisher stays empty.
        if (a.schritt())
            bisher = a.ganzzahl(0);
        if (!a.ok())
            return a.fehler();
    }
    // Same fitter as before, or none both times: nothing is written, not even a history entry.
    if (bisher == monteur)
        return {};
    // Both names are read before the DELETE, so the history can show the fitter being replaced.
    const QVariant alt = monteurName(v, bisher, f);
    if (f.istFehler())
        return f;
    const QVariant neu = monteurName(v, monteur, f);
    if (f.istFehler())
        return f;
    // The assignment is replaced by delete then insert; with no monteur it is only removed.
    Anweisung weg(
        v, QStringLiteral("DELETE FROM %1 WHERE \"Auftragsnummer\" = ?").arg(schema::q(kEinsatz)));
    weg.binde(1, nummer);
    if (!weg.ausfuehren())
        return weg.fehler();
    if (monteur) {
        Anweisung rein(v, QStringLiteral("INSERT INTO %1 (\"Auftragsnummer\", \"Monteur\") VALUES "
                                         "(?, ?)")
                              .arg(schema::q(kEinsatz)));
        rein.binde({nummer, *monteur});
        if (!rein.ausfuehren())
            return rein.fehler();
    }
    f = verlauf::schreibe(v, nummer, QStringLiteral("Monteur"), alt, neu);
    if (f.istFehler())
        return f;
    // Giving an Erfasst order a fitter plans it; taking the fitter away leaves its status as it
    // is.
    if (monteur) {
        const Status s = auftragsstatus::lies(v, nummer, &f);
        if (f.istFehler())
            return f;
        if (s == Status::Erfasst) {
            f = auftragsstatus::setze(v, nummer, Status::Geplant, Status::Erfasst);
            if (f.istFehler())
                return f;
        }
    }
    if (!t.commit())
        return t.fehler();
    return {};
}

DbFehler briefeVermerken(Verbindung& v, const QList<qint64>& nummern, const QDate& datum) {
    if (!v.ok() || !v.bereit())
        return v.fehler();
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    // The first failure returns before commit, so no order of the list is committed.
    for (const qint64 n : nummern) {
        DbFehler f;
        const Status s = auftragsstatus::lies(v, n, &f);
        if (f.istFehler())
            return f;
        // Only Erfasst and Geplant orders move on to MieterInformiert; later states keep theirs
        // but still get the history entry.
        if (s == Status::Erfasst || s == Status::Geplant) {
            f = fuehreNach(v, n, Status::MieterInformiert);
            if (f.istFehler())
                return f;
        }
        // The letter date is stored as ISO text (YYYY-MM-DD) in the new value, with no old value.
        f = verlauf::schreibe(v, n, QStringLiteral("Mieter informiert"), QVariant(),
                              datum.toString(Qt::ISODate));
        if (f.istFehler())
            return f;
    }
    if (!t.commit())
        return t.fehler();
    return {};
}

} // namespace planung
