#pragma once

#include "verbindung.h"

#include <QList>
#include <QString>
#include <QVariant>

// The history of an order: one row per change after it was stored, written in the same
// transaction as the change, with the time (ISO 8601 with the offset), the login name and the
// host name of the workstation. Nothing in the program changes or deletes these rows.
namespace verlauf {

struct Eintrag {
    qint64 nummer = 0;
    QString zeit, benutzer, arbeitsplatz, feld, alt, neu;
};

// The event words written in the field column besides column names of T_Gesamt.
inline const QString kAngelegt = QStringLiteral("angelegt");
inline const QString kStatus = QStringLiteral("Status");

// Writes one row for the order nummer inside the caller's open write transaction (values as their
// columns keep them; null stays empty).
DbFehler schreibe(Verbindung& v, qint64 nummer, const QString& feld, const QVariant& alt,
                  const QVariant& neu);
// The history of the order nummer, newest first; empty for a database without history.
QList<Eintrag> lies(Verbindung& v, qint64 nummer, DbFehler* fehler);
// The newest row of the order nummer for feld (who changed it last); nummer 0 when there is none.
Eintrag letzteAenderung(Verbindung& v, qint64 nummer, const QString& feld, DbFehler* fehler);

// The time as the history keeps it: 2026-12-13T10:42:00+01:00.
QString zeitText(const QDateTime& zeit);
// Who and where this program runs: the login name and the host name.
QString benutzer();
QString arbeitsplatz();

} // namespace verlauf
