#include "einstellungen.h"

#include "standardort.h"

#include <QSettings>

namespace {
QSettings speicher() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelin"),
                     QStringLiteral("Korvelin"));
}
} // namespace

namespace einstellung {

QString datenbankPfad() {
    return speicher().value(QStringLiteral("Datenbank/Verzeichnis")).toString();
}

void setzeDatenbankPfad(const QString& pfad) {
    QSettings s = speicher();
    s.setValue(QStringLiteral("Datenbank/Verzeichnis"), pfad);
    s.sync();
}

QString wirksamerDatenbankPfad(const QString& appPfad) {
    const QString eintrag = datenbankPfad();
    return eintrag.isEmpty() ? standardDatenbankPfad(appPfad) : eintrag;
}

} // namespace einstellung
