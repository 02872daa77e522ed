#include "datenbankmenu.h"

#include "dialoge.h"
#include "einstellungen.h"
#include "startzustand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <filesystem>
#include <system_error>

namespace {

// Copies one file, replacing a file of that name at the target.
bool kopiere(const QString& von, const QString& nach) {
    std::error_code fehler;
    const bool ok =
        std::filesystem::copy_file(std::filesystem::path(QFile::encodeName(von).toStdString()),
                                   std::filesystem::path(QFile::encodeName(nach).toStdString()),
                                   std::filesystem::copy_options::overwrite_existing, fehler);
    return ok && !fehler;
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
    const std::optional<QString> antwort = dialoge().eingabe(
        prompt, QStringLiteral("Datenbank-Pfadeingabe"), einstellung::datenbankPfad());
    if (antwort && !antwort->isEmpty()) {
        einstellung::setzeDatenbankPfad(*antwort);
        return true;
    }
    dialoge().hinweis(QStringLiteral("Fehler bei der Eingabe"));
    return false;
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
