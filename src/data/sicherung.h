#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Backups of the database: a consistent copy taken while other workstations keep working, checked
// before it gets its name. Everything that is particular to the file engine lives here.
namespace sicherung {

struct Ergebnis {
    bool ok = false;
    QString meldung;                        // why it failed, in German for the clerk
    QString ziel;                           // the copy (set when ok)
    QList<QPair<QString, qint64>> anzahlen; // rows per table, as the copy was taken
    qint64 laengsteSperreMs = 0;            // longest time the source was held for reading at once
    int neustarts = 0; // copies started afresh because another workstation stored
};

// Copies the database at quelle into the new file ziel, whose folder must exist; an existing ziel
// is never replaced. The copy is made in short steps, each holding the source for reading only
// briefly, so that another workstation's store waits at most one step; when stores keep changing
// the source so that the copy had to start afresh several times, the rest is taken in one go. The
// copy is written under a temporary name in the target folder, checked (integrity check, the rows
// of every table equal to the source at the time of the copy), and only then renamed to ziel.
// On any failure nothing is left behind.
Ergebnis kopiere(const QString& quelle, const QString& ziel);

// The folder "Sicherungen" beside the database file. Empty for a database on a server: the
// server's own tools (pg_dump) back it up, and nothing is written beside a connection address.
QString ordnerNeben(const QString& dbPfad);

// Backup files of the program in ordner ("vardel-yyyy-MM-dd-HHmm.dat"), newest first.
QStringList vorhandene(const QString& ordner);
// Deletes all but the newest `behalten` backups in ordner; returns how many were deleted.
int raeumeAuf(const QString& ordner, int behalten);
// File name of a backup taken at the given moment.
QString dateiname(const QDateTime& zeitpunkt);

} // namespace sicherung
