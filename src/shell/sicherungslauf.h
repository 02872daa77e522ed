#pragma once

#include "sicherung.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>

class QThread;

// Backups of the shared file from the program: "Sicherung erstellen …" in the menu "D&atenbank",
// and the automatic one at the first start of a day.
namespace sicherungslauf {

// Automatic backups the program keeps; backups made by hand are never deleted by the program.
inline constexpr int kBehalten = 14;

// The folder "Sicherungen" beside the database file.
QString ordner(const QString& dbPfad);

// Makes a backup of dbPfad now, named after the time and its kind, in ordner(dbPfad) (created
// when missing). Runs on the calling thread.
sicherung::Ergebnis erstelle(const QString& dbPfad, const QDateTime& zeitpunkt,
                             sicherung::Art art = sicherung::Art::VonHand,
                             const std::atomic_bool* abbruch = nullptr);

// One backup on a thread of its own. It reports through fertig() on the thread that started it,
// then deletes itself. A backup still running when the program ends is stopped (and leaves
// nothing behind); the program waits for that.
class Lauf : public QObject {
    Q_OBJECT
public:
    // Starts a backup of dbPfad of the given kind after verzoegerungMs; the automatic one then
    // keeps the newest kBehalten automatic backups.
    static Lauf* starte(const QString& dbPfad, sicherung::Art art, int verzoegerungMs = 0);
    ~Lauf() override;

    // Stops the backup at its next step; fertig() then reports it as stopped.
    void brichAb();
    // Stops every backup still running and waits for them (the program's end).
    static void beendeAlle();

signals:
    void fertig(const sicherung::Ergebnis& ergebnis);

private:
    Lauf(const QString& dbPfad, sicherung::Art art);
    void beginne();
    void melde();

    QString m_dbPfad;
    sicherung::Art m_art;
    QThread* m_thread = nullptr;
    std::atomic_bool m_abbruch{false};
    sicherung::Ergebnis m_ergebnis;
};

// "Sicherung erstellen …": makes a backup while the window keeps painting (a window with a button
// to stop it shows meanwhile), then says where it is or why there is none. Returns the running
// backup (nullptr when none could be started).
Lauf* SicherungErstellen(const QString& dbPfad);

// Whether an automatic backup is due at jetzt: automatic backups are on (settings entry
// "Sicherung/Automatisch", on unless set to false), the database is a file, no other workstation
// is writing one into the folder right now, and there is no backup of today yet. A backup whose
// name lies after jetzt (written by a workstation whose clock was wrong) does not count. A day is
// done only once a checked backup of it exists: a failed one is tried again at the next start.
bool automatischFaellig(const QString& dbPfad, const QDateTime& jetzt);

// At start-up: removes what a killed backup left in the folder, and when a backup is due, makes
// it on a thread of its own after verzoegerungMs (so that it does not compete with the first
// seconds of work). A failure is written to the error file "fehler.log" in the data folder.
// Never waits; returns the backup (nullptr when none is due).
Lauf* automatisch(const QString& dbPfad, int verzoegerungMs = 5000);

// One line for the status bar about the finished automatic backup.
QString statuszeile(const sicherung::Ergebnis& e);

// Appends a line to the error file "fehler.log" in the data folder (made when missing); true when
// it was written.
bool schreibeFehlerdatei(const QString& zeile);

} // namespace sicherungslauf
