#include "datenbankmenu.h"

#include "dialoge.h"
#include "einstellungen.h"
#include "ort.h"
#include "startzustand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes a file descriptor when it goes out of scope.
struct Deskriptor {
    int fd = -1;
    ~Deskriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool schreibeGanz(int fd, const char* daten, ssize_t laenge) {
    while (laenge > 0) {
        const ssize_t n = ::write(fd, daten, size_t(laenge));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        daten += n;
        laenge -= n;
    }
    return true;
}

// Copies the regular file von to nach. Nothing is ever written through what stands at nach (a
// link to a user file or to the shared database, a device, a pipe): the copy is written under a
// new name of its own in the same folder and then takes the name nach in one step, which replaces
// a file or a link there, never what a link points to. A folder at nach cannot be replaced: the
// copy fails and leaves nothing behind.
bool kopiere(const QString& von, const QString& nach) {
    const QByteArray quelle = QFile::encodeName(von);
    const QByteArray ziel = QFile::encodeName(nach);
    Deskriptor ein{::open(quelle.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (ein.fd < 0 || ::fstat(ein.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QFileInfo info(nach);
    QByteArray vorlage =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    Deskriptor aus{::mkostemp(vorlage.data(), O_CLOEXEC)};
    if (aus.fd < 0)
        return false;
    bool ok = true;
    char puffer[65536];
    for (;;) {
        const ssize_t n = ::read(ein.fd, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0 || !(ok = schreibeGanz(aus.fd, puffer, n)))
            break;
    }
    ok = ok && ::fchmod(aus.fd, 0644) == 0 && ::fsync(aus.fd) == 0;
    ok = ::close(std::exchange(aus.fd, -1)) == 0 && ok;
    ok = ok && ::rename(vorlage.constData(), ziel.constData()) == 0;
    if (!ok) {
        ::unlink(vorlage.constData());
        return false;
    }
    // The new name is on the medium before the copy counts as done.
    Deskriptor ordner{
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY)};
    if (ordner.fd >= 0)
        ::fsync(ordner.fd);
    return true;
}

QString benutzerName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

} // namespace

namespace DatenbankMenue {

bool DatenbankPfadAbfragen() {
    const QString prompt = QStringLiteral("Geben Sie den Verzeichnispfad ein.") + vbCrLf +
                           QStringLiteral("Falls Sie Ihn nicht kennen,") + vbCrLf +
                           QStringLiteral("fragen Sie den Netzwerkadministrator");
    QString vorgabe = einstellung::datenbankPfad();
    for (;;) {
        const std::optional<QString> antwort =
            dialoge().eingabe(prompt, QStringLiteral("Datenbank-Pfadeingabe"), vorgabe);
        // Blanks around the entry (pasted with the text, as a rule) are no part of a path or URI.
        const QString text = antwort ? antwort->trimmed() : QString();
        if (text.isEmpty()) {
            dialoge().hinweis(QStringLiteral("Fehler bei der Eingabe"));
            return false;
        }
        // A server given with its password is refused: no password is ever stored.
        const Datenbankort ort = Datenbankort::aus(text);
        if (!ort.gueltig()) {
            dialoge().hinweis(ort.fehler(), Dialoge::Symbol::Kritisch);
            return false;
        }
        QString pfad = text;
        // A folder is no database: the database file in it is taken, or the clerk is asked
        // again with what was typed.
        if (!ort.istServer() && QFileInfo(pfad).isDir()) {
            const QString darin = QDir(pfad).filePath(QStringLiteral("vardel.dat"));
            if (!QFileInfo(darin).isFile()) {
                dialoge().hinweis(
                    QStringLiteral("„%1“ ist ein Ordner, keine Datenbankdatei.").arg(pfad) +
                        vbCrLf + vbCrLf +
                        QStringLiteral("Geben Sie den Pfad der Datei ein, zum Beispiel „%1“.")
                            .arg(darin),
                    Dialoge::Symbol::Ausruf);
                vorgabe = pfad;
                continue;
            }
            pfad = darin;
        }
        einstellung::setzeDatenbankPfad(pfad);
        return true;
    }
}

void Verzeichniseinstellungen() {
    // Used from the next start on; global().DbPfad stays as it is.
    if (DatenbankPfadAbfragen())
        dialoge().hinweis(
            QStringLiteral("Beenden Sie das Programm, um die Einstellung zu übernehmen"));
}

bool KopiereDatei() {
    return KopiereDatei(ersterWechseldatentraeger());
}

bool KopiereDatei(const QString& medium) {
    const QString quelle = global().datenVerzeichnis();
    const QStringList dateien = {global().FehlerLog, global().FehlerDat};
    for (const QString& datei : dateien) {
        if (medium.isEmpty() || !kopiere(quelle + datei, QDir(medium).filePath(datei))) {
            dialoge().hinweis(QStringLiteral("Fehler beim Kopieren"));
            return false;
        }
    }
    return true;
}

bool LoescheFehler() {
    const QString quelle = global().datenVerzeichnis();
    for (const QString& datei : {global().FehlerLog, global().FehlerDat}) {
        if (!QFile::remove(quelle + datei)) {
            dialoge().hinweis(QStringLiteral("Fehler beim Löschen der Dateien"));
            return false;
        }
    }
    return true;
}

QString ersterWechseldatentraeger() {
    QStringList punkte;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady())
            punkte << v.rootPath();
    }
    return ersterWechseldatentraeger(punkte, benutzerName());
}

QString ersterWechseldatentraeger(const QStringList& einhaengepunkte, const QString& benutzer) {
    QStringList orte;
    if (!benutzer.isEmpty())
        orte << QStringLiteral("/media/") + benutzer << QStringLiteral("/run/media/") + benutzer;
    orte << QStringLiteral("/media");
    for (const QString& ort : orte) {
        QStringList treffer;
        for (const QString& punkt : einhaengepunkte) {
            const QString sauber = QDir::cleanPath(punkt);
            if (QFileInfo(sauber).path() == ort && !orte.contains(sauber))
                treffer << sauber;
        }
        if (!treffer.isEmpty()) {
            treffer.sort();
            return treffer.first();
        }
    }
    return {};
}

} // namespace DatenbankMenue
