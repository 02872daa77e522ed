#include "sicherung.h"

#include "dateiwarten.h"
#include "ort.h"
#include "schema.h"
#include "treiber.h"
#include "volltext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sicherung {

namespace {

// Pages copied per step while the source is held (4 MiB at the usual page size: a few
// milliseconds), and the pause that lets waiting stores in.
constexpr qint64 kSeitenProSchritt = 1024;
constexpr int kPauseMs = 2;
// Passes that compare the copy with the source step by step after the first one; when stores
// kept coming during all of them, the last pass compares the whole file in one hold.
constexpr int kStufenweiseNachlaeufe = 1;
// Fresh starts of the engine's stepwise copy (file in WAL mode) before the rest is taken in one go.
constexpr int kNeustartsHoechstens = 3;
constexpr int kWartezeitMs = 10000;
// Pages read or compared at once inside one step.
constexpr qint64 kSeitenProBlock = 256;
// Once others are seen storing, the copy makes what it wrote durable after every so many bytes:
// the sync of a store then finds little of the copy that it has to wait for.
constexpr qint64 kBytesJeSync = 512 * 1024;

const QRegularExpression& namensMuster() {
    static const QRegularExpression m(
        QStringLiteral("^vardel-(\\d{4}-\\d{2}-\\d{2}-\\d{6})-(automatisch|manuell|vor-"
                       "rueckspielen)(?:-[1-9]\\d{0,3})?\\."
                       "dat$"));
    return m;
}
const QRegularExpression& altesMuster() {
    static const QRegularExpression m(
        QStringLiteral("^vardel-(\\d{4}-\\d{2}-\\d{2}-\\d{4})\\.dat$"));
    return m;
}
// The hidden name an unfinished copy has: ".NAME.teil-PID-XXXXXXXX".
const QRegularExpression& teilMuster() {
    static const QRegularExpression m(QStringLiteral("^\\..+\\.teil-\\d+-[0-9a-f]{8}$"));
    return m;
}

class Db {
public:
    Db() = default;
    ~Db() { schliesse(); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    bool oeffne(const QString& pfad, int flags, const std::atomic_bool* abbruch = nullptr) {
        const int rc = sqlite3_open_v2(QFile::encodeName(pfad).constData(), &h, flags, nullptr);
        if (rc != SQLITE_OK)
            return false;
        // The same wait as the program's stores: SQLite's own wait, sleeping ever longer, loses
        // every race against a workstation that stores again and again.
        warteFairAufDatei(h, kWartezeitMs);
        if (abbruch)
            sqlite3_progress_handler(
                h, 10000,
                [](void* a) { return static_cast<const std::atomic_bool*>(a)->load() ? 1 : 0; },
                const_cast<std::atomic_bool*>(abbruch));
        return true;
    }
    bool fuehreAus(const char* sql) {
        return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString fehler() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString(); }
    int code() const { return h ? sqlite3_extended_errcode(h) : SQLITE_CANTOPEN; }
    void schliesse() {
        if (h)
            sqlite3_close_v2(h);
        h = nullptr;
    }
    sqlite3* h = nullptr;
};

// Closes a file descriptor when it goes out of scope.
struct Deskriptor {
    int fd = -1;
    ~Deskriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// One integer from a query with the given text parameters; false on failure or no row.
bool zahl(sqlite3* h, const QString& sql, qint64& wert, const QVariantList& parameter = {}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < parameter.size(); ++i) {
        const QByteArray t = parameter.at(i).toString().toUtf8();
        sqlite3_bind_text(s, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    const bool ok = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL;
    if (ok)
        wert = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return ok;
}

QString text(sqlite3* h, const char* sql) {
    QString r;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
        return r;
    while (sqlite3_step(s) == SQLITE_ROW)
        r += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return r;
}

// The tables whose rows the check counts: every table but the engine's own and the search
// indexes, which are derived from the orders and built again from them: a virtual table (the
// substring index: counting it reads the whole index), the tables that hold a virtual table's data
// (named after it), and the distinct values of the searched fields. Their pages pass the quick
// check like every other page.
QStringList tabellen(sqlite3* h, bool* ok) {
    QStringList r;
    sqlite3_stmt* s = nullptr;
    *ok = false;
    if (sqlite3_prepare_v2(
            h,
            "SELECT s.name FROM sqlite_schema AS s WHERE s.type = 'table' AND s.name NOT LIKE "
            "'sqlite\\_%' ESCAPE '\\' AND s.sql NOT LIKE 'CREATE VIRTUAL TABLE%' AND NOT EXISTS "
            "(SELECT 1 FROM sqlite_schema AS v WHERE v.type = 'table' AND v.sql LIKE 'CREATE "
            "VIRTUAL TABLE%' AND substr(s.name, 1, length(v.name) + 1) = v.name || '_') ORDER BY "
            "s.name",
            -1, &s, nullptr) != SQLITE_OK)
        return r;
    static const QStringList werte = [] {
        QStringList l;
        for (const QString& t : schema::tabellenNamen())
            for (const QString& f : volltext::werteFelder(t))
                l << volltext::werteTabelle(t, f);
        return l;
    }();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QString t =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        if (!werte.contains(t))
            r << t;
    }
    sqlite3_finalize(s);
    *ok = rc == SQLITE_DONE;
    return r;
}

QString zitiert(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The count its triggers keep for a table (one row to read instead of the whole table), or -1.
qint64 gefuehrteAnzahl(sqlite3* h, const QString& tabelle) {
    qint64 n = -1;
    static const QString sql = dateiTreiber()->anzahlSql();
    if (!zahl(h, sql, n, schema::anzahlParameter(tabelle)))
        return -1;
    return n;
}

// The rows the copy must hold, read from the source while it is held at the moment the copy
// stands for: the number of every table whose count is not kept by triggers (-1 for the others;
// their kept count is read from the copy itself, which carries the same moment).
bool sollAnzahlen(sqlite3* h, QList<QPair<QString, qint64>>& soll) {
    bool ok = false;
    const QStringList namen = tabellen(h, &ok);
    if (!ok)
        return false;
    soll.clear();
    for (const QString& t : namen) {
        qint64 n = -1;
        if (gefuehrteAnzahl(h, t) < 0 &&
            !zahl(h, QStringLiteral("SELECT COUNT(*) FROM %1").arg(zitiert(t)), n))
            return false;
        soll.append({t, n});
    }
    return true;
}

bool syncPfad(const QString& pfad) {
    Deskriptor d{::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC)};
    return d.fd >= 0 && ::fsync(d.fd) == 0;
}

// Renames von to nach unless nach exists (atomically where the file system allows it).
bool umbenennenOhneErsetzen(const QString& von, const QString& nach, bool& belegt) {
    belegt = false;
    const QByteArray a = QFile::encodeName(von);
    const QByteArray b = QFile::encodeName(nach);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        belegt = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the atomic form: a hard link fails on an existing name too.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (errno == EEXIST) {
        belegt = true;
        return false;
    }
    if (QFileInfo::exists(nach) || QFileInfo(nach).isSymLink()) {
        belegt = true;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

// "NAME.dat" with a running number: "NAME-2.dat".
QString mitNummer(const QString& pfad, int n) {
    const QFileInfo i(pfad);
    return i.dir().filePath(
        QStringLiteral("%1-%2.%3").arg(i.completeBaseName()).arg(n).arg(i.suffix()));
}

bool liesGanz(int fd, char* ziel, qint64 laenge, qint64 ab) {
    while (laenge > 0) {
        const ssize_t n = ::pread(fd, ziel, size_t(laenge), ab);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        ziel += n;
        laenge -= n;
        ab += n;
    }
    return true;
}

bool schreibeGanz(int fd, const char* daten, qint64 laenge, qint64 ab) {
    while (laenge > 0) {
        const ssize_t n = ::pwrite(fd, daten, size_t(laenge), ab);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        daten += n;
        laenge -= n;
        ab += n;
    }
    return true;
}

// What went wrong on which side.
struct Stoerung {
    enum Seite { Keine, Quelle, Ziel, Abbruch } seite = Keine;
    int code = 0; // SQLite code (source) or errno (target)
    QString text;
};

QString quellText(const QString& quelle, const Stoerung& s) {
    const QString journal = quelle + QStringLiteral("-journal");
    if ((s.code & 0xff) == SQLITE_READONLY || (s.code & 0xff) == SQLITE_CANTOPEN ||
        (s.code & 0xff) == SQLITE_IOERR) {
        if (QFileInfo::exists(journal))
            return QStringLiteral(
                       "Die Sicherung ist fehlgeschlagen: die Datenbank „%1“ ist mitten in einem "
                       "abgebrochenen Speichervorgang stehen geblieben (es liegt noch „%2“ "
                       "daneben). Sobald ein Arbeitsplatz, der die Datenbank ändern darf, sie "
                       "öffnet, wird sie wiederhergestellt; danach lässt sie sich sichern.")
                .arg(quelle, QFileInfo(journal).fileName());
    }
    switch (s.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbank war zu lange von einem anderen Arbeitsplatz belegt.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("Die Sicherung ist fehlgeschlagen: „%1“ ist beschädigt oder keine "
                              "Datenbank (%2).")
            .arg(quelle, s.text);
    default:
        return QStringLiteral("Die Sicherung ist fehlgeschlagen: die Datenbank „%1“ ließ sich "
                              "nicht lesen (%2 %3).")
            .arg(quelle)
            .arg(s.code)
            .arg(s.text);
    }
}

QString zielText(const Stoerung& s) {
    if (s.code == ENOSPC || s.code == EDQUOT || s.code == EFBIG)
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Sicherung.");
    return QStringLiteral("Die Sicherung ließ sich nicht schreiben (%1).").arg(s.text);
}

Stoerung quellStoerung(const Db& von) {
    return {Stoerung::Quelle, von.code(), von.fehler()};
}
Stoerung zielStoerung(int fehler) {
    return {Stoerung::Ziel, fehler, QString::fromLocal8Bit(std::strerror(fehler))};
}

// The source held for reading: one read transaction that has read, so that no other workstation
// can change the file until it ends.
struct Halt {
    qint64 version = 0;
    qint64 seiten = 0;
};
bool halte(Db& von, Halt& h, Stoerung& s) {
    qint64 x = 0;
    // The first read waits for a store in progress and takes the file for reading.
    if (von.fuehreAus("BEGIN") &&
        zahl(von.h, QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"), x) &&
        zahl(von.h, QStringLiteral("PRAGMA data_version"), h.version) &&
        zahl(von.h, QStringLiteral("PRAGMA page_count"), h.seiten))
        return true;
    s = quellStoerung(von);
    if (!sqlite3_get_autocommit(von.h))
        von.fuehreAus("ROLLBACK");
    return false;
}
void gibFrei(Db& von) {
    von.fuehreAus("COMMIT");
}

// A page's fingerprint, 64 bits: sixteen lanes of 8-byte words, each word mixed into its lane by a
// step that is one-to-one for a given lane state, so a page that differs in the words of one
// lane always differs here, and any other change goes unnoticed once in 2^64. A page size is a
// power of two from 512 on, so the lanes end together (16 lanes of 8 bytes: 128 bytes a round).
// The lanes are independent, so a processor with 64-bit vector multiplication takes all sixteen
// at once: the last pass of a copy fingerprints the whole file while it holds it.
constexpr int kSpuren = 16;
inline quint64 mische(quint64 spur, quint64 wort) {
    spur += wort * 0xC2B2AE3D27D4EB4FULL;
    spur = (spur << 31) | (spur >> 33);
    return spur * 0x9E3779B185EBCA87ULL;
}
inline __attribute__((always_inline)) quint64 abdruckVon(const char* seite, qint64 laenge) {
    quint64 s[kSpuren];
    for (int k = 0; k < kSpuren; ++k)
        s[k] = quint64(k + 1);
    for (qint64 i = 0; i + 8 * kSpuren <= laenge; i += 8 * kSpuren) {
        quint64 w[kSpuren];
        std::memcpy(w, seite + i, sizeof w);
        for (int k = 0; k < kSpuren; ++k)
            s[k] = mische(s[k], w[k]);
    }
    quint64 h = 0;
    for (int k = 0; k < kSpuren; ++k) {
        const int n = (7 * k + 1) % 63 + 1;
        h += (s[k] << n) | (s[k] >> (64 - n));
    }
    h ^= h >> 33;
    h *= 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    h *= 0x165667B19E3779F9ULL;
    h ^= h >> 32;
    return h;
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512f,avx512dq,avx512vl"))) quint64 abdruckBreit(const char* seite,
                                                                          qint64 laenge) {
    return abdruckVon(seite, laenge);
}
#endif
quint64 abdruck(const char* seite, qint64 laenge) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool breit =
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    if (breit)
        return abdruckBreit(seite, laenge);
#endif
    return abdruckVon(seite, laenge);
}

Stoerung leseFehler() {
    return {Stoerung::Quelle, SQLITE_IOERR, QString::fromLocal8Bit(std::strerror(errno))};
}

// The source mapped into memory for the pass in one hold: its pages are read where the kernel
// keeps them, without a copy, and each is touched once before the hold so that none has to be
// brought in while the file is held.
struct Abbild {
    const char* daten = nullptr;
    qint64 laenge = 0;
    ~Abbild() { loese(); }
    void loese() {
        if (daten)
            ::munmap(const_cast<char*>(daten), size_t(laenge));
        daten = nullptr;
        laenge = 0;
    }
    void bilde(int fd, qint64 seite) {
        loese();
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size <= 0)
            return;
        void* m = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED)
            return;
        daten = static_cast<const char*>(m);
        laenge = st.st_size;
        ::madvise(m, size_t(laenge), MADV_WILLNEED);
        volatile char summe = 0;
        for (qint64 o = 0; o < laenge; o += std::max<qint64>(seite, 4096))
            summe = char(summe + daten[o]);
    }
};

struct Kopierlauf {
    const QString& quelle;
    const Optionen& optionen;
    Ergebnis& e;
    QList<QPair<QString, qint64>> soll;

    // The fingerprint of every page the copy holds, so that a compare with the source reads only
    // the source.
    std::vector<quint64> abdruecke;

    // Set once the source changed during the copy (others store); the bytes written to the copy
    // since then and its last sync.
    bool andereSpeichern = false;
    qint64 ungesichert = 0;

    bool abgebrochen() const { return optionen.abbruch && optionen.abbruch->load(); }

    // Writes laenge bytes at ab into the copy. While others store, in portions of kBytesJeSync,
    // each made durable before the next is written: a store syncs the same disk, and its sync
    // would otherwise have to wait until all that the copy had written so far was on it.
    Stoerung schreibeTeil(int ziel, const char* daten, qint64 laenge, qint64 ab) {
        while (laenge > 0) {
            const qint64 n =
                andereSpeichern ? std::min(laenge, kBytesJeSync - ungesichert) : laenge;
            if (!schreibeGanz(ziel, daten, n, ab))
                return zielStoerung(errno);
            if (andereSpeichern) {
                ungesichert += n;
                if (ungesichert == kBytesJeSync) {
                    if (::fdatasync(ziel) != 0)
                        return zielStoerung(errno);
                    ungesichert = 0;
                    ++e.zwischenSyncs;
                }
            }
            daten += n;
            laenge -= n;
            ab += n;
        }
        return {};
    }

    // Writes the n pages in daten, read from the source at page ab, into the copy. durchgang 0
    // writes them all; the first compare reads the copy and writes the pages that differ,
    // leaving the fingerprint of every page for the compares after it, which read only the
    // source. (A copy that nobody stored during needs no fingerprint at all.)
    Stoerung schreibe(int ziel, const char* daten, qint64 ab, qint64 n, qint64 seite, int durchgang,
                      QByteArray& b) {
        const qint64 pos = ab * seite;
        if (durchgang == 0)
            return schreibeTeil(ziel, daten, n * seite, pos);
        const size_t vorher = abdruecke.size();
        if (abdruecke.size() < size_t(ab + n))
            abdruecke.resize(size_t(ab + n));
        ssize_t da = 0;
        if (durchgang == 1) {
            if (b.size() < n * seite)
                b.resize(n * seite);
            // The copy may still be shorter where the source grew: those pages differ.
            da = ::pread(ziel, b.data(), size_t(n * seite), pos);
        }
        for (qint64 i = 0; i < n; ++i) {
            const qint64 o = i * seite;
            const quint64 h = abdruck(daten + o, seite);
            const bool gleich =
                durchgang == 1 ? da >= o + seite &&
                                     std::memcmp(daten + o, b.constData() + o, size_t(seite)) == 0
                               : size_t(ab + i) < vorher && abdruecke[size_t(ab + i)] == h;
            abdruecke[size_t(ab + i)] = h;
            if (!gleich) {
                const Stoerung st = schreibeTeil(ziel, daten + o, seite, pos + o);
                if (st.seite != Stoerung::Keine)
                    return st;
            }
        }
        return {};
    }

    // The copy cut to the source's length of the moment.
    Stoerung kuerze(int ziel, qint64 seiten, qint64 seite) {
        if (abdruecke.size() > size_t(seiten))
            abdruecke.resize(size_t(seiten));
        return ::ftruncate(ziel, seiten * seite) == 0 ? Stoerung{} : zielStoerung(errno);
    }

    void merke(const QElapsedTimer& uhr) {
        e.laengsteSperreMs = std::max(e.laengsteSperreMs, uhr.elapsed());
    }

    // The file in the rollback journal, copied page by page: the first pass copies in steps;
    // further passes compare in steps and copy what stores changed meanwhile. A pass during which
    // nobody stored (the same data version in every step) gives the copy of that moment; when
    // stores kept coming, the last pass compares the whole file in one hold. A hold only reads
    // the source: the copy is written after the source is free again.
    Stoerung seitenweise(Db& von, int ziel) {
        Deskriptor q{::open(QFile::encodeName(quelle).constData(), O_RDONLY | O_CLOEXEC)};
        if (q.fd < 0)
            return leseFehler();
        qint64 seite = 0;
        if (!zahl(von.h, QStringLiteral("PRAGMA page_size"), seite) || seite <= 0)
            return quellStoerung(von);
        QByteArray a, b;
        for (int durchgang = 0;; ++durchgang) {
            const bool einHalt = durchgang > kStufenweiseNachlaeufe;
            qint64 ab = 0;
            qint64 version = -1;
            bool sauber = true;
            // Only the pages of the file as long as it is now are read from the mapping (a file
            // is never shorter than its pages while it is held).
            Abbild abbild;
            if (einHalt)
                abbild.bilde(q.fd, seite);
            while (true) {
                if (abgebrochen())
                    return {Stoerung::Abbruch, 0, {}};
                Halt h;
                Stoerung fehlt;
                if (!halte(von, h, fehlt))
                    return fehlt;
                QElapsedTimer uhr;
                uhr.start();
                if (version < 0)
                    version = h.version;
                else if (h.version != version)
                    sauber = false;
                andereSpeichern = andereSpeichern || !sauber;
                if (einHalt)
                    return ganzImHalt(von, q.fd, ziel, h.seiten, seite, uhr, abbild);
                const qint64 n = std::max<qint64>(0, std::min(kSeitenProSchritt, h.seiten - ab));
                if (a.size() < n * seite)
                    a.resize(n * seite);
                if (!liesGanz(q.fd, a.data(), n * seite, ab * seite)) {
                    const Stoerung st = leseFehler();
                    gibFrei(von);
                    return st;
                }
                const bool letzter = ab + n >= h.seiten;
                // The copy is the file of this moment once this step is written.
                const bool fertig = letzter && sauber;
                const bool gezaehlt = !fertig || sollAnzahlen(von.h, soll);
                const Stoerung zaehlFehler = gezaehlt ? Stoerung{} : quellStoerung(von);
                gibFrei(von);
                merke(uhr);
                if (!gezaehlt)
                    return zaehlFehler;
                const Stoerung st = schreibe(ziel, a.constData(), ab, n, seite, durchgang, b);
                if (st.seite != Stoerung::Keine)
                    return st;
                ab += n;
                if (fertig)
                    return kuerze(ziel, h.seiten, seite);
                if (durchgang == 0 && n > 0 && !andereSpeichern) {
                    // Nobody stores: what this step wrote goes to the disk now, and what the steps
                    // before wrote is waited for, so the copy never piles up unwritten pages whose
                    // flush at the end would hold up a store that comes then.
                    if (ab > n)
                        ::sync_file_range(ziel, 0, (ab - n) * seite,
                                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                              SYNC_FILE_RANGE_WAIT_AFTER);
                    ::sync_file_range(ziel, (ab - n) * seite, n * seite, SYNC_FILE_RANGE_WRITE);
                }
                if (letzter)
                    break;
                QThread::msleep(kPauseMs);
            }
            ++e.neustarts;
        }
    }

    // The last pass while stores keep coming: the whole source compared with the copy in one
    // hold (reading only the source, against the fingerprints of the copy's pages); the pages
    // that differ are kept and written once the source is free.
    Stoerung ganzImHalt(Db& von, int quelle, int ziel, qint64 seiten, qint64 seite,
                        const QElapsedTimer& uhr, const Abbild& abbild) {
        QByteArray a(kSeitenProBlock * seite, Qt::Uninitialized);
        QList<QPair<qint64, QByteArray>> anders;
        for (qint64 ab = 0; ab < seiten; ab += kSeitenProBlock) {
            const qint64 n = std::min(kSeitenProBlock, seiten - ab);
            const char* block = a.constData();
            if ((ab + n) * seite <= abbild.laenge) {
                block = abbild.daten + ab * seite;
            } else if (!liesGanz(quelle, a.data(), n * seite, ab * seite)) {
                const Stoerung st = leseFehler();
                gibFrei(von);
                return st;
            }
            for (qint64 i = 0; i < n; ++i) {
                const char* p = block + i * seite;
                if (size_t(ab + i) >= abdruecke.size() ||
                    abdruecke[size_t(ab + i)] != abdruck(p, seite))
                    anders.append({ab + i, QByteArray(p, seite)});
            }
        }
        const bool gezaehlt = sollAnzahlen(von.h, soll);
        const Stoerung zaehlFehler = gezaehlt ? Stoerung{} : quellStoerung(von);
        gibFrei(von);
        merke(uhr);
        if (!gezaehlt)
            return zaehlFehler;
        for (const auto& [nr, daten] : anders) {
            const Stoerung st = schreibeTeil(ziel, daten.constData(), seite, nr * seite);
            if (st.seite != Stoerung::Keine)
                return st;
            if (abdruecke.size() <= size_t(nr))
                abdruecke.resize(size_t(nr) + 1);
            abdruecke[size_t(nr)] = abdruck(daten.constData(), seite);
        }
        return kuerze(ziel, seiten, seite);
    }

    // A file in WAL mode (only the engine knows which of its pages are current): the engine's
    // online backup in steps, each in a read transaction of its own; readers never hold up a
    // store in this mode, so after a few fresh starts the rest is taken in one go.
    Stoerung mitDerEngine(Db& von, const QString& teil) {
        Db nach;
        if (!nach.oeffne(teil, SQLITE_OPEN_READWRITE, optionen.abbruch))
            return zielStoerung(EIO);
        // A private file: no journal while it is written; it is synced once at the end.
        nach.fuehreAus("PRAGMA journal_mode=OFF");
        nach.fuehreAus("PRAGMA synchronous=OFF");
        sqlite3_backup* b = sqlite3_backup_init(nach.h, "main", von.h, "main");
        if (!b)
            return {Stoerung::Ziel, nach.code(), nach.fehler()};
        qint64 version = -1;
        Stoerung s;
        while (true) {
            if (abgebrochen()) {
                s = {Stoerung::Abbruch, 0, {}};
                break;
            }
            Halt h;
            if (!halte(von, h, s))
                break;
            QElapsedTimer uhr;
            uhr.start();
            if (version >= 0 && h.version != version)
                ++e.neustarts;
            version = h.version;
            const int rc = sqlite3_backup_step(
                b, e.neustarts >= kNeustartsHoechstens ? -1 : int(kSeitenProSchritt));
            if (rc == SQLITE_DONE) {
                if (!sollAnzahlen(von.h, soll))
                    s = quellStoerung(von);
                gibFrei(von);
                merke(uhr);
                break;
            }
            gibFrei(von);
            merke(uhr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
                s = {Stoerung::Ziel, rc, QString::fromUtf8(sqlite3_errstr(rc))};
                break;
            }
            QThread::msleep(kPauseMs);
        }
        const int ende = sqlite3_backup_finish(b);
        if (s.seite == Stoerung::Keine && ende != SQLITE_OK)
            s = {Stoerung::Ziel, ende, QString::fromUtf8(sqlite3_errstr(ende))};
        return s;
    }

    // The copy as it lies on the disk: the engine's quick check (every page of every table and
    // index read and its structure checked), and the rows of every table equal to what the
    // database held at the moment of the copy.
    QString pruefe(const QString& teil) {
        Db pruef;
        if (!pruef.oeffne(teil, SQLITE_OPEN_READONLY, optionen.abbruch))
            return QStringLiteral("Die Sicherung ließ sich nicht öffnen (%1).").arg(pruef.fehler());
        const QString befund = text(pruef.h, "PRAGMA quick_check");
        if (abgebrochen())
            return {};
        if (befund != QLatin1String("ok"))
            return QStringLiteral("Die Datenbank ist beschädigt: die Prüfung ihrer Kopie ergab "
                                  "„%1“. Die Sicherung wurde nicht behalten.")
                .arg(befund.isEmpty() ? pruef.fehler() : befund.left(200));
        const QString anders = QStringLiteral(
            "Die Sicherung enthält nicht dieselbe Zahl von Datensätzen wie die Datenbank.");
        bool ok = false;
        const QStringList namen = tabellen(pruef.h, &ok);
        if (!ok || namen.size() != soll.size())
            return anders;
        e.anzahlen.clear();
        for (int i = 0; i < namen.size(); ++i) {
            const QString& t = namen.at(i);
            qint64 n = 0;
            if (t != soll.at(i).first ||
                !zahl(pruef.h, QStringLiteral("SELECT COUNT(*) FROM %1").arg(zitiert(t)), n))
                return anders;
            const qint64 erwartet =
                soll.at(i).second >= 0 ? soll.at(i).second : gefuehrteAnzahl(pruef.h, t);
            if (n != erwartet)
                return anders;
            e.anzahlen.append({t, n});
        }
        return {};
    }
};

// Marks the copy as a database in the rollback journal (header bytes 18 and 19), whatever mode
// its source was in: opened in WAL mode it would put "-wal" and "-shm" files beside itself.
bool alsRollbackJournal(int fd) {
    char kopf[2];
    if (!liesGanz(fd, kopf, 2, 18))
        return false;
    if (kopf[0] != 2 && kopf[1] != 2)
        return true;
    const char eins[2] = {1, 1};
    return schreibeGanz(fd, eins, 2, 18);
}

bool istImWalModus(Db& von) {
    return text(von.h, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) ==
           0;
}

// The calling thread's disk accesses in the idle class while it lives (where the kernel's I/O
// scheduler knows classes): the copy's writes then give way to the syncs of every store.
class LeiserZugriff {
public:
    LeiserZugriff() {
        m_vorher = int(::syscall(SYS_ioprio_get, kWerThread, 0));
        m_gesetzt = m_vorher >= 0 && ::syscall(SYS_ioprio_set, kWerThread, 0, kLeerlauf) == 0;
    }
    ~LeiserZugriff() {
        if (m_gesetzt)
            ::syscall(SYS_ioprio_set, kWerThread, 0, m_vorher);
    }
    LeiserZugriff(const LeiserZugriff&) = delete;
    LeiserZugriff& operator=(const LeiserZugriff&) = delete;

private:
    static constexpr int kWerThread = 1;      // IOPRIO_WHO_PROCESS: this thread
    static constexpr int kLeerlauf = 3 << 13; // IOPRIO_CLASS_IDLE
    int m_vorher = -1;
    bool m_gesetzt = false;
};

} // namespace

QString dateiname(const QDateTime& zeitpunkt, Art art) {
    QString wort = QStringLiteral("automatisch");
    if (art == Art::VonHand)
        wort = QStringLiteral("manuell");
    else if (art == Art::VorRueckspielen)
        wort = QStringLiteral("vor-rueckspielen");
    return QStringLiteral("vardel-%1-%2.dat")
        .arg(zeitpunkt.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), wort);
}

bool leseName(const QString& name, QDateTime* zeitpunkt, Art* art) {
    QDateTime z;
    Art a = Art::Frueher;
    const QRegularExpressionMatch m = namensMuster().match(name);
    if (m.hasMatch()) {
        z = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"));
        a = m.captured(2) == QLatin1String("manuell")            ? Art::VonHand
            : m.captured(2) == QLatin1String("vor-rueckspielen") ? Art::VorRueckspielen
                                                                 : Art::Automatisch;
    } else {
        const QRegularExpressionMatch alt = altesMuster().match(name);
        if (!alt.hasMatch())
            return false;
        z = QDateTime::fromString(alt.captured(1), QStringLiteral("yyyy-MM-dd-HHmm"));
    }
    if (!z.isValid())
        return false;
    if (zeitpunkt)
        *zeitpunkt = z;
    if (art)
        *art = a;
    return true;
}

QStringList vorhandene(const QString& ordner) {
    QList<QPair<QDateTime, QString>> liste;
    for (const QString& n :
         QDir(ordner).entryList({QStringLiteral("vardel-*.dat")}, QDir::Files | QDir::NoSymLinks)) {
        QDateTime z;
        if (leseName(n, &z, nullptr))
            liste.append({z, n});
    }
    std::sort(liste.begin(), liste.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first > y.first : x.second > y.second;
    });
    QStringList r;
    for (const auto& [z, n] : liste)
        r << n;
    return r;
}

int raeumeAuf(const QString& ordner, int behalten) {
    const QByteArray o = QFile::encodeName(ordner);
    struct stat st {};
    if (::lstat(o.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    Deskriptor d{::open(o.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (d.fd < 0)
        return -1;
    // The automatic backups among the regular files that are databases, newest first.
    QStringList eigene;
    for (const QString& n : vorhandene(ordner)) {
        Art art = Art::Frueher;
        if (!leseName(n, nullptr, &art) || art != Art::Automatisch)
            continue;
        Deskriptor f{::openat(d.fd, QFile::encodeName(n).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat fs {};
        char kopf[16];
        if (f.fd < 0 || ::fstat(f.fd, &fs) != 0 || !S_ISREG(fs.st_mode) ||
            !liesGanz(f.fd, kopf, sizeof kopf, 0) ||
            std::memcmp(kopf, "SQLite format 3", sizeof kopf) != 0)
            continue;
        eigene << n;
    }
    int weg = 0;
    for (qsizetype i = std::max(0, behalten); i < eigene.size(); ++i)
        if (::unlinkat(d.fd, QFile::encodeName(eigene.at(i)).constData(), 0) == 0)
            ++weg;
    return weg;
}

namespace {

// The unfinished copies in ordner; frei: those nobody holds (removed when entfernen).
int reste(const QString& ordner, bool entfernen, bool* belegtGefunden) {
    int weg = 0;
    const QStringList namen = QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : namen) {
        if (!teilMuster().match(n).hasMatch())
            continue;
        const QByteArray pfad = QFile::encodeName(QDir(ordner).filePath(n));
        Deskriptor f{::open(pfad.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat fs {};
        if (f.fd < 0 || ::fstat(f.fd, &fs) != 0 || !S_ISREG(fs.st_mode))
            continue;
        // The writer holds its copy locked until it has its name; a lock that is free belongs to
        // nobody any more.
        if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
            if (belegtGefunden && errno == EWOULDBLOCK)
                *belegtGefunden = true;
            continue;
        }
        struct stat jetzt {};
        if (entfernen && ::lstat(pfad.constData(), &jetzt) == 0 && jetzt.st_ino == fs.st_ino &&
            jetzt.st_dev == fs.st_dev && ::unlink(pfad.constData()) == 0)
            ++weg;
    }
    return weg;
}

} // namespace

int entferneReste(const QString& ordner) {
    return reste(ordner, true, nullptr);
}

bool wirdGeschrieben(const QString& ordner) {
    bool belegt = false;
    reste(ordner, false, &belegt);
    return belegt;
}

QString ordnerNeben(const QString& dbPfad) {
    const Datenbankort ort = Datenbankort::aus(dbPfad);
    if (dbPfad.isEmpty() || !treiberFuer(ort)->ohneDateisicherung().isEmpty())
        return {};
    return QFileInfo(dbPfad).absoluteDir().filePath(QStringLiteral("Sicherungen"));
}

Ergebnis kopiere(const QString& quelle, const QString& ziel, const Optionen& optionen) {
    Ergebnis e;
    e.meldung = treiberFuer(Datenbankort::aus(quelle))->ohneDateisicherung();
    if (!e.meldung.isEmpty())
        return e;
    const QFileInfo zielInfo(ziel);
    if (!optionen.weiterzaehlen && (zielInfo.exists() || zielInfo.isSymLink())) {
        e.meldung = QStringLiteral("„%1“ besteht schon und wird nicht überschrieben.").arg(ziel);
        return e;
    }
    const QString ordner = zielInfo.absolutePath();
    if (!QFileInfo(ordner).isDir()) {
        e.meldung = QStringLiteral("Der Ordner „%1“ für die Sicherung fehlt.").arg(ordner);
        return e;
    }
    if (!QFileInfo(quelle).isFile()) {
        e.meldung = QStringLiteral("Die Datenbank „%1“ wurde nicht gefunden.").arg(quelle);
        return e;
    }
    // What a killed run left in this folder goes first.
    entferneReste(ordner);

    Db von;
    if (!von.oeffne(quelle, SQLITE_OPEN_READONLY, optionen.abbruch)) {
        e.meldung = QStringLiteral("Die Datenbank „%1“ lässt sich nicht öffnen (%2).")
                        .arg(quelle, von.fehler());
        return e;
    }
    const QString teil = QDir(ordner).filePath(
        QStringLiteral(".%1.teil-%2-%3")
            .arg(zielInfo.fileName())
            .arg(qint64(::getpid()))
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    const QByteArray teilName = QFile::encodeName(teil);
    Deskriptor kopie{
        ::open(teilName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (kopie.fd < 0) {
        e.meldung = QStringLiteral("Im Ordner „%1“ lässt sich keine Datei anlegen (%2).")
                        .arg(ordner, QString::fromLocal8Bit(std::strerror(errno)));
        return e;
    }
    // From here on, a failure removes the unfinished copy; its lock tells every other backup that
    // it is being written.
    struct Aufraeumer {
        QByteArray pfad;
        bool behalten = false;
        ~Aufraeumer() {
            if (!behalten)
                ::unlink(pfad.constData());
        }
    } weg{teilName};
    ::flock(kopie.fd, LOCK_EX | LOCK_NB);

    const LeiserZugriff leise;
    Kopierlauf lauf{quelle, optionen, e, {}, {}};
    Stoerung s;
    {
        Halt h;
        if (halte(von, h, s)) {
            const bool wal = istImWalModus(von);
            gibFrei(von);
            s = wal ? lauf.mitDerEngine(von, teil) : lauf.seitenweise(von, kopie.fd);
        }
    }
    von.schliesse();
    if (s.seite == Stoerung::Keine && !alsRollbackJournal(kopie.fd))
        s = zielStoerung(errno);
    if (s.seite == Stoerung::Keine && ::fsync(kopie.fd) != 0)
        s = zielStoerung(errno);
    // A stop asked for ends the copy however its last step ended: an interrupted read of the
    // source is the stop, not a fault of the database.
    if (s.seite == Stoerung::Abbruch || lauf.abgebrochen()) {
        e.abgebrochen = true;
        e.meldung = QStringLiteral("Die Sicherung wurde abgebrochen.");
        return e;
    }
    if (s.seite == Stoerung::Quelle) {
        e.meldung = quellText(quelle, s);
        return e;
    }
    if (s.seite == Stoerung::Ziel) {
        e.meldung = zielText(s);
        return e;
    }

    e.meldung = lauf.pruefe(teil);
    if (lauf.abgebrochen()) {
        e.abgebrochen = true;
        e.meldung = QStringLiteral("Die Sicherung wurde abgebrochen.");
        return e;
    }
    if (!e.meldung.isEmpty())
        return e;

    QString name = ziel;
    bool belegt = false;
    for (int n = 2; !umbenennenOhneErsetzen(teil, name, belegt); ++n) {
        if (!belegt || !optionen.weiterzaehlen || n > 999) {
            e.meldung =
                belegt
                    ? QStringLiteral("„%1“ besteht schon und wird nicht überschrieben.").arg(name)
                    : QStringLiteral("Die Sicherung ließ sich nicht in „%1“ umbenennen.").arg(name);
            return e;
        }
        name = mitNummer(ziel, n);
    }
    weg.behalten = true;
    syncPfad(ordner);
    e.ok = true;
    e.ziel = name;
    return e;
}

} // namespace sicherung
