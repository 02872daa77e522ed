#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class Eingabe;

// The take-overs of the search windows: one stored row, by field name, into the main window's
// entry controls. A null field leaves its control as it was.
namespace lookup {

using Datensatz = QHash<QString, QVariant>;

// A client of T_Auftraggeber into the six client boxes and the kind options.
void uebernimmAuftraggeber(const Datensatz& kunde, Eingabe& e);

// The first client in table order with this A_ID (a keyed lookup on its own connection) into
// the client controls; nothing changes when there is none or the table cannot be read.
void DsMieterSuchen(const QVariant& aId, Eingabe& e);

// A whole order of T_Gesamt: its client, tenant and order data.
void uebernimmAuftrag(const Datensatz& auftrag, Eingabe& e);

// A date stored as ISO text (yyyy-MM-dd) in the German short form dd.MM.yyyy; other text as is.
QString kurzesDatum(const QVariant& wert);

} // namespace lookup
