#include "einstellungen.h"

#include "dialoge.h"
#include "standardort.h"
#include "startzustand.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const QString kAbschnitt = QStringLiteral("Datenbank");
const QString kSchluessel = QStringLiteral("Verzeichnis");

QSettings speicher() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelin"),
                     QStringLiteral("Korvelin"));
}

// The files the settings store consults, in its order: the user's, then the system's; each for the
// application, then for the whole organisation.
QStringList dateien() {
    QStringList d;
    for (const QSettings::Scope s : {QSettings::UserScope, QSettings::SystemScope}) {
        for (const QString& app : {QStringLiteral("Korvelin"), QString()})
            d << QSettings(QSettings::IniFormat, s, QStringLiteral("Korvelin"), app).fileName();
    }
    d.removeDuplicates();
    return d;
}

struct Roh {
    int anzahl = 0; // how often the key stands in the section
    QString text;   // the value of its last line, blanks around it removed
};

// The value as it stands in one settings file, line by line.
Roh leseRoh(const QString& datei) {
    Roh r;
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    QString abschnitt;
    const QList<QByteArray> zeilen = f.readAll().split('\n');
    for (const QByteArray& z : zeilen) {
        const QString zeile = QString::fromUtf8(z);
        const QString t = zeile.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            abschnitt = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        if (abschnitt != kAbschnitt)
            continue;
        const qsizetype gleich = zeile.indexOf(QLatin1Char('='));
        if (gleich < 0 || zeile.left(gleich).trimmed() != kSchluessel)
            continue;
        ++r.anzahl;
        r.text = zeile.mid(gleich + 1).trimmed();
    }
    return r;
}

// How the settings store writes text as the value of the key.
QString geschrieben(const QString& text) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString datei = dir.filePath(QStringLiteral("probe.ini"));
    {
        QSettings s(datei, QSettings::IniFormat);
        s.setValue(kAbschnitt + QLatin1Char('/') + kSchluessel, text);
        s.sync();
    }
    return leseRoh(datei).text;
}

QString nichtLesbar(const QString& datei, const QString& roh, const QString& grund) {
    return QStringLiteral("Der Datenbankpfad in der Einstellungsdatei") + vbCrLf + datei + vbCrLf +
           QStringLiteral("(Abschnitt [%1], Schlüssel %2) lässt sich nicht als ein Pfad lesen: %3")
               .arg(kAbschnitt, kSchluessel, grund) +
           vbCrLf + vbCrLf + QStringLiteral("»") + zitat(roh) + QStringLiteral("«");
}

} // namespace

namespace einstellung {

Pfadeintrag leseDatenbankPfad() {
    Pfadeintrag e;
    for (const QString& datei : dateien()) {
        const Roh r = leseRoh(datei);
        if (r.anzahl == 0)
            continue;
        e.roh = r.text;
        if (r.anzahl > 1) {
            e.fehler = nichtLesbar(
                datei, r.text, QStringLiteral("Der Schlüssel steht %1-mal darin.").arg(r.anzahl));
            return e;
        }
        if (r.text.isEmpty())
            return e;
        // What the settings store makes of it: the program's own entries read back exactly.
        const QVariant wert = QSettings(datei, QSettings::IniFormat)
                                  .value(kAbschnitt + QLatin1Char('/') + kSchluessel);
        const bool einText = wert.typeId() == QMetaType::QString;
        if (einText &&
            (r.text.startsWith(QLatin1Char('"')) || geschrieben(wert.toString()) == r.text)) {
            e.pfad = wert.toString();
            return e;
        }
        if (r.text.startsWith(QLatin1Char('"')) || r.text.startsWith(QLatin1Char('@'))) {
            e.fehler = nichtLesbar(datei, r.text,
                                   QStringLiteral("Der Wert ist keine einzelne Zeichenkette."));
            return e;
        }
        e.pfad = r.text; // written by hand: taken as it stands
        return e;
    }
    return e;
}

QString datenbankPfad() {
    const Pfadeintrag e = leseDatenbankPfad();
    return e.fehler.isEmpty() ? e.pfad : e.roh;
}

void setzeDatenbankPfad(const QString& pfad) {
    QSettings s = speicher();
    s.setValue(kAbschnitt + QLatin1Char('/') + kSchluessel, pfad);
    s.sync();
}

QVariant fensterWert(const QString& fenster, const QString& schluessel) {
    return speicher().value(QStringLiteral("Fenster/%1/%2").arg(fenster, schluessel));
}

void setzeFensterWert(const QString& fenster, const QString& schluessel, const QVariant& wert) {
    QSettings s = speicher();
    const QString name = QStringLiteral("Fenster/%1/%2").arg(fenster, schluessel);
    // A value the store already holds is not written again: leaving a window as it was opened
    // (every take-over) then costs no rewrite of the settings file, which waits for the disk.
    QVariant alt = s.value(name);
    if (alt.isValid() && alt.convert(wert.metaType()) && alt == wert)
        return;
    s.setValue(name, wert);
}

QString wirksamerDatenbankPfad(const QString& appPfad, QString* fehler) {
    const Pfadeintrag e = leseDatenbankPfad();
    if (fehler)
        *fehler = e.fehler;
    if (!e.fehler.isEmpty())
        return {};
    return e.pfad.isEmpty() ? standardDatenbankPfad(appPfad) : e.pfad;
}

QString einstellungsDatei() {
    return speicher().fileName();
}

} // namespace einstellung
