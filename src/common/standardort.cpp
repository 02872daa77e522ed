/*
 * Chooses the default database file by whether the program folder looks installed.
 */
#include "standardort.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString standardDatenbankPfad(const QString& appPfad) {
    // cleanPath drops a trailing slash, so the folder-name test below still matches.
    const QString ordner = QDir::cleanPath(appPfad);
    const QFileInfo info(ordner);
    const bool installiert = ordner.endsWith(QStringLiteral("/" VARDEL_PROGRAMMORDNER)) ||
                             (info.isDir() && !info.isWritable());
    const QString daten = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An installed folder still gets appPfad + "/db/vardel.dat" when no writable data location is
    // known.
    if (!installiert || daten.isEmpty())
        return appPfad + QStringLiteral("/db/vardel.dat");
    return daten + QStringLiteral("/vardel/vardel.dat");
}
