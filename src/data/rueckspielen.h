#pragma once

#include "sicherung.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class Datenbankort;
namespace arbeitsplatz {
class Anmeldung;
}

// Bringing a backup back as the database in use.
namespace rueckspielen {

// A backup in the folder "Sicherungen".
struct Eintrag {
    QString pfad;
    QDateTime zeitpunkt;
    sicherung::Art art = sicherung::Art::Frueher;
    qint64 auftraege = -1; // orders it holds; -1 when it cannot be read
};
// The backups beside the database file dbPfad, newest first, each with its number of orders.
QList<Eintrag> sicherungen(const QString& dbPfad);

struct Ergebnis {
    bool ok = false;
    QString meldung;        // why nothing was changed, in German for the clerk
    QString vorher;         // the replaced file, kept as a backup of its own (file only)
    qint64 auftraege = -1;  // orders of the database now in use
    qint64 nummerStand = 0; // the order numbers' counter of the database now in use
};

// Replaces the database file dbPfad by the backup at quelle. Refused, with nothing changed,
// when another workstation is registered at the file (arbeitsplatz.h) or another program holds
// it (its write lock is not free within the usual wait), and when the backup is damaged, not a
// database or of another layout or version. The backup is first copied beside the database and
// checked there; the current file is then kept in "Sicherungen" (vardel-…-vor-rueckspielen.dat),
// the order numbers' counter of the copy raised to the highest number the current file ever
// gave, and the copy takes the database's name in one step. A failure at any step leaves the
// current file as it was. eigene: this program's own registration (nullptr: none).
Ergebnis spieleZurueck(const QString& dbPfad, const QString& quelle, const QDateTime& jetzt,
                       arbeitsplatz::Anmeldung* eigene);

// Empty when the server database ort holds no tables; otherwise why a backup cannot go into it,
// with the way through a new, empty database and the companion's /kopie.
QString serverNichtLeer(const Datenbankort& ort);
// Copies the backup at quelle into a server database, only when that holds no tables (otherwise
// the message of serverNichtLeer).
Ergebnis spieleAufServerZurueck(const Datenbankort& ort, const QString& quelle);

// For tests: called before each named step of spieleZurueck ("kopieren", "pruefen", "sperren",
// "zaehler", "vorher", "ersetzen"); false makes that step fail. Empty: nothing is called.
void setzeHaken(std::function<bool(const char* schritt)> haken);

} // namespace rueckspielen
