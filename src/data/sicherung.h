#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>

// Backups of the database: a consistent copy taken while other workstations keep working, checked
// before it gets its name. Everything that is particular to the file engine lives here.
namespace sicherung {

struct Ergebnis {
    bool ok = false;
    bool abgebrochen = false;               // stopped on request; nothing was left behind
    QString meldung;                        // why it failed, in German for the clerk
    QString ziel;                           // the copy (set when ok)
    QList<QPair<QString, qint64>> anzahlen; // rows per table, as the copy was taken
    qint64 laengsteSperreMs = 0;            // longest time the source was held for reading at once
    int neustarts = 0; // passes over the file after the first, because another workstation stored
    // Syncs of the copy made part-way: once others were seen storing, the copy is made durable
    // in small portions, so that their syncs do not wait behind it.
    int zwischenSyncs = 0;
};

struct Optionen {
    // When ziel exists already, the copy takes the next free name "NAME-2.dat", "NAME-3.dat", …
    // instead of failing.
    bool weiterzaehlen = false;
    // Set from another thread: the copy stops at its next step and removes what it wrote.
    const std::atomic_bool* abbruch = nullptr;
};

// Copies the database at quelle into the new file ziel, whose folder must exist; an existing ziel
// is never replaced. The copy is made in short steps, each holding the source for reading only
// briefly, so that another workstation's store waits at most one step; pages that stores changed
// meanwhile are copied again, and when stores kept coming, one last pass compares the whole file
// while holding it. The copy is written under a hidden temporary name in the target folder
// (locked while it is written, so that left-overs of a killed run can be told from a copy in
// progress), checked (the engine's quick check, and the rows of every table equal to what the
// database held at that moment), and only then renamed to ziel. On any failure nothing is left
// behind.
Ergebnis kopiere(const QString& quelle, const QString& ziel, const Optionen& optionen = {});

// Removes the unfinished copies in ordner whose writer is gone (a killed or crashed backup):
// hidden files named like this program's temporary copies that nobody holds locked. Returns how
// many were removed.
int entferneReste(const QString& ordner);
// True when ordner holds an unfinished copy that is being written right now (by any workstation).
bool wirdGeschrieben(const QString& ordner);

// The folder "Sicherungen" beside the database file. Empty for a database on a server: the
// server's own tools (pg_dump) back it up, and nothing is written beside a connection address.
QString ordnerNeben(const QString& dbPfad);

// What made a backup: the daily automatic one, the clerk from the menu, or a restore that kept
// the file it replaced. Backups written before these were told apart by name are "Frueher".
enum class Art { Automatisch, VonHand, Frueher, VorRueckspielen };

// File name of a backup taken at the given moment: "vardel-yyyy-MM-dd-HHmmss-automatisch.dat",
// "…-manuell.dat" or "…-vor-rueckspielen.dat".
QString dateiname(const QDateTime& zeitpunkt, Art art);
// The moment and kind a backup's file name stands for; false when the name is no backup's.
bool leseName(const QString& name, QDateTime* zeitpunkt, Art* art);

// Backup files of the program in ordner (both kinds, and those of earlier versions named
// "vardel-yyyy-MM-dd-HHmm.dat"), newest first.
QStringList vorhandene(const QString& ordner);
// Keeps the newest `behalten` automatic backups in ordner and deletes older automatic ones.
// Backups made by hand stay. Only regular files that are databases are deleted, and only when
// ordner is a real folder (no link). Returns how many were deleted; -1 when ordner is no real
// folder.
int raeumeAuf(const QString& ordner, int behalten);

} // namespace sicherung
