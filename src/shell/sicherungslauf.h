#pragma once

#include "sicherung.h"

#include <QDateTime>
#include <QString>

class QThread;

// Backups of the shared file from the program: "Sicherung erstellen …" in the menu "D&atenbank",
// and the automatic one at the first start of a day.
namespace sicherungslauf {

// The folder "Sicherungen" beside the database file.
QString ordner(const QString& dbPfad);

// Makes a backup of dbPfad now, named after the time, in ordner(dbPfad) (created when missing).
// Runs on the calling thread.
sicherung::Ergebnis erstelle(const QString& dbPfad, const QDateTime& zeitpunkt);

// "Sicherung erstellen …": makes the backup while the window keeps painting, then says where it
// is or why there is none. True when it was made.
bool SicherungErstellen(const QString& dbPfad);

// Whether an automatic backup is due: automatic backups are on (settings entry
// "Sicherung/Automatisch", on unless set to false), no start today has looked yet, and the
// newest backup is missing or older than a day (made before today).
bool automatischFaellig(const QString& dbPfad, const QDateTime& jetzt);

// At start-up: when a backup is due, makes it on a thread of its own and then keeps the newest
// 14 backups. Never waits; returns the thread (nullptr when nothing is due). The thread deletes
// itself when done; the program waits for it before it ends.
QThread* automatisch(const QString& dbPfad);

// Backups the program keeps.
inline constexpr int kBehalten = 14;

} // namespace sicherungslauf
