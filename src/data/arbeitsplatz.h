#pragma once

#include <QString>

// Which workstations have the shared file open. The file's engine cannot tell: a workstation
// holds no lock on the database between two commands. So every running program holds a shared
// lock on one byte of a file beside the database ("vardel.dat-arbeitsplaetze") for its whole run;
// whoever must be alone with the database (restoring a backup) takes that byte exclusively, which
// succeeds only when no other program holds it, and keeps every program that starts meanwhile
// out. The locks are open-file-description locks: they belong to this open file, not to the
// process, are released by the kernel when the program ends however it ends, and reach the
// server on a network share (NFS, SMB) as ordinary byte-range locks.
namespace arbeitsplatz {

// The file beside the database that carries the locks.
QString sperrdatei(const QString& dbPfad);

// One program's presence at a database file.
class Anmeldung {
public:
    // Registers this program at the file dbPfad, waiting up to warteMs while another
    // workstation is alone with it (a restore under way). Nothing for a server. anlegen: the
    // lock file is made when missing; without it (a workstation that can only read the database
    // puts nothing beside it) only an existing one is used.
    explicit Anmeldung(const QString& dbPfad, int warteMs = 0, bool anlegen = true);
    ~Anmeldung();
    Anmeldung(const Anmeldung&) = delete;
    Anmeldung& operator=(const Anmeldung&) = delete;

    // True when the program is registered (it holds the shared lock).
    bool angemeldet() const { return m_fd >= 0 && m_stufe != Stufe::Keine; }
    // True when the registration failed because another workstation is alone with the file.
    bool besetzt() const { return m_besetzt; }
    const QString& dbPfad() const { return m_dbPfad; }

    // Makes this program the only one at the file: true when no other program is registered;
    // every program that starts from now on waits until alleinFreigeben(). false changes nothing.
    bool alleinNehmen();
    // Back to an ordinary registration.
    void alleinFreigeben();

private:
    enum class Stufe { Keine, Geteilt, Allein };
    QString m_dbPfad;
    int m_fd = -1;
    Stufe m_stufe = Stufe::Keine;
    bool m_besetzt = false;
};

// The registration of this running program (set by the start-up; nullptr in other programs).
Anmeldung* eigene();
void setzeEigene(Anmeldung* a);

} // namespace arbeitsplatz
