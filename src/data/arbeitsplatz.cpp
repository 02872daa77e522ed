#include "arbeitsplatz.h"

#include "ort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbeitsplatz {

namespace {

Anmeldung* g_eigene = nullptr;

// One byte, locked for reading (shared) or writing (exclusive), without waiting.
bool sperre(int fd, short art) {
    struct flock f {};
    f.l_type = art;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    f.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &f) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

QString sperrdatei(const QString& dbPfad) {
    return dbPfad + QStringLiteral("-arbeitsplaetze");
}

Anmeldung::Anmeldung(const QString& dbPfad, int warteMs, bool anlegen) : m_dbPfad(dbPfad) {
    if (dbPfad.isEmpty() || Datenbankort::aus(dbPfad).istServer())
        return;
    const QByteArray name = QFile::encodeName(sperrdatei(dbPfad));
    m_fd =
        ::open(name.constData(), O_RDWR | (anlegen ? O_CREAT : 0) | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        // Every user of the shared folder must be able to take the byte exclusively as well.
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0666) != 0666)
            ::fchmod(m_fd, 0666);
    } else {
        // A workstation that can only read the folder is still seen by a restore.
        m_fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (m_fd < 0)
        return;
    QElapsedTimer uhr;
    uhr.start();
    for (;;) {
        if (sperre(m_fd, F_RDLCK)) {
            m_stufe = Stufe::Geteilt;
            return;
        }
        if (errno != EAGAIN && errno != EACCES)
            break;
        m_besetzt = true;
        if (uhr.elapsed() >= warteMs)
            break;
        QThread::msleep(50);
    }
    ::close(m_fd);
    m_fd = -1;
}

Anmeldung::~Anmeldung() {
    if (g_eigene == this)
        g_eigene = nullptr;
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool Anmeldung::alleinNehmen() {
    if (m_fd < 0)
        return false;
    if (m_stufe == Stufe::Allein)
        return true;
    // Turning the shared lock into an exclusive one is one step: it fails while any other
    // program holds the byte, and the shared lock then stays as it was.
    if (!sperre(m_fd, F_WRLCK))
        return false;
    m_stufe = Stufe::Allein;
    return true;
}

void Anmeldung::alleinFreigeben() {
    if (m_fd >= 0 && m_stufe == Stufe::Allein && sperre(m_fd, F_RDLCK))
        m_stufe = Stufe::Geteilt;
}

Anmeldung* eigene() {
    return g_eigene;
}

void setzeEigene(Anmeldung* a) {
    g_eigene = a;
}

} // namespace arbeitsplatz
