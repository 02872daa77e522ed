/*
 * Keeps an order's status: the fixed list of states with their stored names, the rule for which
 * state may follow which, and the reading and writing of the stored state. setze reads the stored
 * state and the state before a cancellation through liesGespeichert, then checks the expected
 * state and the allowed steps (erlaubteNaechste). Only then does it upsert the row and write one
 * history row, inside the caller's write transaction or one of its own. lies uses the same reader
 * but hands errors and the earlier state back through optional pointers.
 */
#include "auftragsstatus.h"

#include "anweisung.h"
#include "schema.h"
#include "verlauf.h"

#include <memory>

namespace auftragsstatus {

// The order here is the enum's order; erlaubteNaechste compares the states' int values, so this
// list and the enum must stay in step.
QList<Status> alle() {
    return {Status::Erfasst,     Status::Geplant,    Status::MieterInformiert,
            Status::Ausgefuehrt, Status::Abgenommen, Status::Storniert};
}

QString name(Status s) {
    switch (s) {
    case Status::Erfasst:
        return QStringLiteral("Erfasst");
    case Status::Geplant:
        return QStringLiteral("Geplant");
    case Status::MieterInformiert:
        return QStringLiteral("Mieter informiert");
    case Status::Ausgefuehrt:
        return QStringLiteral("Ausgeführt");
    case Status::Abgenommen:
        return QStringLiteral("Abgenommen");
    case Status::Storniert:
        return QStringLiteral("Storniert");
    }
    return {};
}

// Exact text comparison: a stored text that is no state's name gives nullopt.
std::optional<Status> ausName(const QString& text) {
    for (Status s : alle())
        if (name(s) == text)
            return s;
    return std::nullopt;
}

// Example: von = Geplant (1) gives Erfasst (0 == v - 1), then MieterInformiert, Ausgefuehrt and
// Abgenommen (n > v), and Storniert (Geplant comes before Ausgefuehrt). Abgenommen (4) gives only
// Ausgefuehrt.
QList<Status> erlaubteNaechste(Status von, std::optional<Status> vorher) {
    if (von == Status::Storniert) {
        // A vorher that is itself Storniert falls back to Erfasst, just as an unknown one does.
        const Status zurueck = vorher && *vorher != Status::Storniert ? *vorher : Status::Erfasst;
        return {zurueck};
    }
    QList<Status> r;
    const int v = int(von);
    for (Status s : alle()) {
        const int n = int(s);
        if (s == Status::Storniert) {
            if (von < Status::Ausgefuehrt)
                r << s;
        } else if (n > v || n == v - 1) {
            r << s;
        }
    }
    return r;
}

QString abgelehnt(Status von, Status nach, std::optional<Status> vorher) {
    QStringList namen;
    for (Status s : erlaubteNaechste(von, vorher))
        namen << QStringLiteral("„%1“").arg(name(s));
    return QStringLiteral("Der Status kann nicht von „%1“ auf „%2“ geändert werden. Möglich: %3.")
        .arg(name(von), name(nach), namen.join(QStringLiteral(", ")));
}

namespace {

DbFehler abgelehntMit(const QString& text) {
    return {1, text, DbFehler::Art::Abgelehnt};
}

// The stored state, read inside the caller's transaction; false when there is no such order.
bool liesGespeichert(Verbindung& v, qint64 nummer, Status& s, std::optional<Status>& vorher,
                     DbFehler& f) {
    // The LEFT JOIN tells the cases apart: an order in T_Gesamt without a status row still yields
    // a row with NULLs (read as Erfasst, no vorher); no order at all yields no row.
    Anweisung a(
        v, QStringLiteral("SELECT a.\"Status\", a.\"StatusVorher\" FROM %1 AS g LEFT JOIN "
                          "%2 AS a ON a.\"Auftragsnummer\" = g.\"Auftragsnummer\" WHERE "
                          "g.\"Auftragsnummer\" = ?")
               .arg(schema::q(QStringLiteral("T_Gesamt")), schema::q(schema::kAuftragTabelle)));
    a.binde({nummer});
    const bool da = a.schritt();
    s = Status::Erfasst;
    vorher.reset();
    if (da) {
        // An unknown stored text counts as Erfasst.
        s = ausName(a.wert(0).toString()).value_or(Status::Erfasst);
        vorher = ausName(a.wert(1).toString());
    }
    // Steps to the end so the statement completes before its error is read.
    while (a.schritt()) {
    }
    f = a.fehler();
    return da;
}

} // namespace

Status lies(Verbindung& v, qint64 nummer, DbFehler* fehler, std::optional<Status>* vorher) {
    DbFehler f;
    Status s = Status::Erfasst;
    std::optional<Status> vor;
    // Without a ready connection the result is Erfasst with the connection's error. Without order
    // numbers it is Erfasst with no error.
    if (!v.ok() || !v.bereit())
        f = v.fehler();
    else if (v.mitAuftragsnummer())
        liesGespeichert(v, nummer, s, vor, f);
    if (fehler)
        *fehler = f;
    if (vorher)
        *vorher = vor;
    return s;
}

DbFehler setze(Verbindung& v, qint64 nummer, Status neu, std::optional<Status> erwartet) {
    if (!v.ok() || !v.bereit())
        return v.fehler();
    if (!v.mitAuftragsnummer())
        return abgelehntMit(QStringLiteral("Die Datenbank führt noch keine Auftragsnummern."));
    // A transaction is opened here only when none is open, so only that one is committed at the
    // end; otherwise the caller commits.
    std::unique_ptr<Schreibtransaktion> t;
    if (!v.inTransaktion()) {
        t = std::make_unique<Schreibtransaktion>(v);
        if (!t->ok())
            return t->fehler();
    }
    Status alt = Status::Erfasst;
    std::optional<Status> vorher;
    DbFehler f;
    if (!liesGespeichert(v, nummer, alt, vorher, f))
        return f.istFehler()
                   ? f
                   : abgelehntMit(
                         QStringLiteral("Der Auftrag %1 ist nicht vorhanden.").arg(nummer));
    // The expected state guards against a change made since the caller read it; it is checked
    // before the same-state shortcut.
    if (erwartet && *erwartet != alt)
        return abgelehntMit(
            QStringLiteral("Der Status des Auftrags %1 wurde inzwischen auf „%2“ geändert.")
                .arg(nummer)
                .arg(name(alt)));
    // Setting the same state again returns before the step check, so it is never refused and
    // writes no history row.
    if (neu == alt)
        return {};
    if (!erlaubteNaechste(alt, vorher).contains(neu))
        return abgelehntMit(abgelehnt(alt, neu, vorher));
    // A cancelled order remembers where it came from; leaving "Storniert" forgets it.
    const QVariant statusVorher = neu == Status::Storniert ? QVariant(name(alt)) : QVariant();
    {
        // The upsert also creates the row for an order that had none and counted as Erfasst.
        Anweisung a(v, QStringLiteral("INSERT INTO %1 (\"Auftragsnummer\", \"Status\", "
                                      "\"StatusVorher\") VALUES (?, ?, ?) ON CONFLICT "
                                      "(\"Auftragsnummer\") DO UPDATE SET \"Status\" = "
                                      "excluded.\"Status\", \"StatusVorher\" = "
                                      "excluded.\"StatusVorher\"")
                           .arg(schema::q(schema::kAuftragTabelle)));
        a.binde({nummer, name(neu), statusVorher});
        if (!a.ausfuehren())
            return a.fehler();
    }
    // The history row goes into the same transaction; a failure returns before the commit.
    f = verlauf::schreibe(v, nummer, verlauf::kStatus, name(alt), name(neu));
    if (f.istFehler())
        return f;
    if (t && !t->commit())
        return t->fehler();
    return {};
}

} // namespace auftragsstatus
