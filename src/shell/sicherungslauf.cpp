#include "sicherungslauf.h"

#include "dialoge.h"
#include "startzustand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>

namespace sicherungslauf {

namespace {

QSettings speicher() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelin"),
                     QStringLiteral("Korvelin"));
}

// Taken from the name "vardel-yyyy-MM-dd-HHmm.dat".
QDateTime zeitVon(const QString& name) {
    return QDateTime::fromString(name.mid(7, 15), QStringLiteral("yyyy-MM-dd-HHmm"));
}

// Waits for the automatic backup before the program ends.
QPointer<QThread> g_laufend;

void warteBeimEnde() {
    if (g_laufend)
        g_laufend->wait();
}

} // namespace

QString ordner(const QString& dbPfad) {
    return sicherung::ordnerNeben(dbPfad);
}

sicherung::Ergebnis erstelle(const QString& dbPfad, const QDateTime& zeitpunkt) {
    const QString o = ordner(dbPfad);
    if (o.isEmpty()) // no file of its own: the copy says why
        return sicherung::kopiere(dbPfad, QString());
    if (!QFileInfo(o).isDir() && !QDir().mkpath(o)) {
        sicherung::Ergebnis e;
        e.meldung = QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(o);
        return e;
    }
    return sicherung::kopiere(dbPfad, QDir(o).filePath(sicherung::dateiname(zeitpunkt)));
}

bool SicherungErstellen(const QString& dbPfad) {
    sicherung::Ergebnis e;
    const QDateTime jetzt = QDateTime::currentDateTime();
    {
        // The copy runs beside the user interface, which keeps painting meanwhile.
        QProgressDialog warten(QStringLiteral("Die Sicherung wird erstellt …"), QString(), 0, 0,
                               QApplication::activeWindow());
        warten.setWindowTitle(kAppTitel);
        warten.setWindowModality(Qt::ApplicationModal);
        warten.setMinimumDuration(500);
        QThread* t = QThread::create([&e, dbPfad, jetzt] { e = erstelle(dbPfad, jetzt); });
        QEventLoop schleife;
        QObject::connect(t, &QThread::finished, &schleife, &QEventLoop::quit);
        t->start();
        schleife.exec(QEventLoop::ExcludeUserInputEvents);
        t->wait();
        delete t;
    }
    if (!e.ok) {
        dialoge().hinweis(QStringLiteral("Die Sicherung wurde nicht erstellt.") + vbCrLf +
                              e.meldung,
                          Dialoge::Symbol::Ausruf);
        return false;
    }
    dialoge().hinweis(QStringLiteral("Die Sicherung wurde erstellt und geprüft:") + vbCrLf +
                          QDir::toNativeSeparators(e.ziel),
                      Dialoge::Symbol::Information);
    return true;
}

bool automatischFaellig(const QString& dbPfad, const QDateTime& jetzt) {
    if (ordner(dbPfad).isEmpty())
        return false;
    QSettings s = speicher();
    if (!s.value(QStringLiteral("Sicherung/Automatisch"), true).toBool())
        return false;
    const QString heute = jetzt.date().toString(Qt::ISODate);
    if (s.value(QStringLiteral("Sicherung/LetzterTag")).toString() == heute)
        return false;
    s.setValue(QStringLiteral("Sicherung/LetzterTag"), heute);
    s.sync();
    const QStringList da = sicherung::vorhandene(ordner(dbPfad));
    if (da.isEmpty())
        return true;
    // Older than a day: made before today.
    const QDateTime neueste = zeitVon(da.first());
    return !neueste.isValid() || neueste.date() < jetzt.date();
}

QThread* automatisch(const QString& dbPfad) {
    if (dbPfad.isEmpty() || !automatischFaellig(dbPfad, QDateTime::currentDateTime()))
        return nullptr;
    const QString o = ordner(dbPfad);
    QThread* t = QThread::create([dbPfad, o] {
        const sicherung::Ergebnis e = erstelle(dbPfad, QDateTime::currentDateTime());
        if (e.ok)
            sicherung::raeumeAuf(o, kBehalten);
    });
    t->setObjectName(QStringLiteral("Sicherung"));
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    g_laufend = t;
    static bool angemeldet = false;
    if (!angemeldet) {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, warteBeimEnde);
        angemeldet = true;
    }
    t->start(QThread::LowPriority);
    return t;
}

} // namespace sicherungslauf
