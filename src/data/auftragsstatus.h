#pragma once

#include "verbindung.h"

#include <QList>
#include <QString>
#include <optional>

// Where an order stands: stored ("Erfasst"), planned, tenant told, done, accepted, or cancelled.
// Kept per order number in a table of the program's own; an order without a row there counts as
// "Erfasst". Every change writes one history row "Status".
namespace auftragsstatus {

enum class Status { Erfasst, Geplant, MieterInformiert, Ausgefuehrt, Abgenommen, Storniert };

// Every state in its order.
QList<Status> alle();
// The state as it is stored and shown ("Mieter informiert", "Ausgeführt", ...).
QString name(Status s);
std::optional<Status> ausName(const QString& text);

// The states an order in von may go to: forward by one or more steps, back by one (a mistake),
// "Storniert" from any state before "Ausgeführt"; a cancelled order only back to the state it
// came from (vorher; "Erfasst" when that is unknown).
QList<Status> erlaubteNaechste(Status von, std::optional<Status> vorher);
// The message that refuses the step from von to nach, naming the allowed next states.
QString abgelehnt(Status von, Status nach, std::optional<Status> vorher);

// Sets the state of the order nummer, in a write transaction of its own unless the caller holds
// one open. Refused (DbFehler::Art::Abgelehnt, nothing written) when the step is not allowed, when
// erwartet is given and the stored state differs, and when there is no such order. The same state
// again changes nothing.
DbFehler setze(Verbindung& v, qint64 nummer, Status neu, std::optional<Status> erwartet = {});
// The stored state of the order nummer (and the state a cancelled order came from).
Status lies(Verbindung& v, qint64 nummer, DbFehler* fehler,
            std::optional<Status>* vorher = nullptr);

} // namespace auftragsstatus
