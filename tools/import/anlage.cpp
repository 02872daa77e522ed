/*
 * Carries out the import program's commands apart from the checked backup: creating a database
 * with a message box or from the command line, copying one database to another, and applying the
 * retention periods. Creating and retention check their target first (an occupied path, or a
 * database that cannot be used), report why and return exit code 1 before anything is changed. The
 * interactive path reports through dialoge(), the others through the out and err streams. Both
 * creating paths share vorhandenBericht to explain why an existing target was left alone.
 */
#include "anlage.h"

#include "aufbewahrung.h"
#include "pruefung.h"
#include "verbindung.h"

#include "datenbank.h"
#include "dialoge.h"
#include "einstellungen.h"
#include "schema.h"
#include "startzustand.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace anlage {

namespace {

const QString kTitel = QStringLiteral("Datenbank anlegen");

// Why nothing was created at pfad, which exists: the version it carries, if any.
QString vorhandenBericht(const QString& pfad) {
    const QFileInfo info(pfad);
    QString art;
    // A directory is reported before any version lookup. For a file, no version found means it is
    // not this program's database, kVersion means it is already current, and any other version is
    // quoted next to the needed one.
    if (info.isDir()) {
        art = QStringLiteral("Unter diesem Pfad ist ein Verzeichnis vorhanden.");
    } else {
        const std::optional<QString> version = schema::gefundeneVersion(pfad);
        if (!version)
            art = QStringLiteral("Die vorhandene Datei ist keine Datenbank dieses Programms.");
        else if (*version == schema::kVersion)
            art = QStringLiteral("Die vorhandene Datenbank hat bereits die Version %1.")
                      .arg(schema::kVersion);
        else
            art = QStringLiteral("Die vorhandene Datenbank hat die Version \"%1\", benötigt wird "
                                 "die Version %2.")
                      .arg(*version, schema::kVersion);
    }
    // The two sentences are joined with vbCrLf, so ohneFragen must swap it for "\n" before
    // printing to the console.
    return QStringLiteral("Die Datei %1 ist bereits vorhanden und wird nicht verändert.")
               .arg(QDir::toNativeSeparators(pfad)) +
           vbCrLf + art;
}

} // namespace

QString zielPfad(const QString& appPfad) {
    return einstellung::wirksamerDatenbankPfad(appPfad);
}

int interaktiv(const QString& appPfad) {
    const QString pfad = zielPfad(appPfad);
    // Checking belegt before anything is created keeps an existing file unchanged. Exit code 1
    // then means nothing was made.
    if (schema::belegt(pfad)) {
        dialoge().hinweis(vorhandenBericht(pfad) + vbCrLf + vbCrLf +
                              QStringLiteral("Es wurde keine neue Datenbank angelegt."),
                          Dialoge::Symbol::Ausruf, kTitel);
        return 1;
    }
    // The folder of the default place (standardort.h) is made when missing; a folder named in the
    // settings must exist.
    if (einstellung::datenbankPfad().isEmpty())
        QDir().mkpath(QFileInfo(pfad).absolutePath());
    QString fehler;
    // false means no sample records; only ohneFragen passes the /demo choice on.
    if (!schema::erzeugeDatenbank(pfad, false, &fehler)) {
        dialoge().hinweis(fehler, Dialoge::Symbol::Kritisch, kTitel);
        return 1;
    }
    dialoge().hinweis(QStringLiteral("Die neue, leere Datenbank (Version %1) wurde angelegt:")
                              .arg(schema::kVersion) +
                          vbCrLf + schema::ortAnzeige(pfad),
                      Dialoge::Symbol::Information, kTitel);
    return 0;
}

int ohneFragen(const QString& pfad, bool demo, QTextStream& out, QTextStream& err) {
    if (schema::belegt(pfad)) {
        err << vorhandenBericht(pfad).replace(vbCrLf, QStringLiteral("\n")) << Qt::endl;
        return 1;
    }
    QString fehler;
    if (!schema::erzeugeDatenbank(pfad, demo, &fehler)) {
        err << fehler << Qt::endl;
        return 1;
    }
    out << (demo ? QStringLiteral("Datenbank mit Beispieldaten angelegt: ")
                 : QStringLiteral("Datenbank angelegt: "))
        << schema::ortAnzeige(pfad) << Qt::endl;
    return 0;
}

int kopiere(const QString& quelle, const QString& ziel, QTextStream& out, QTextStream& err) {
    QString fehler, bericht;
    // bericht is printed only on success, after the copy line; on failure only fehler goes to err.
    if (!schema::kopiereDatenbank(quelle, ziel, &fehler, &bericht)) {
        err << fehler << Qt::endl;
        return 1;
    }
    out << QStringLiteral("Datenbank kopiert: %1 -> %2")
               .arg(schema::ortAnzeige(quelle), schema::ortAnzeige(ziel))
        << Qt::endl
        << bericht << Qt::endl;
    return 0;
}

int aufbewahrung(const QString& ort, bool probe, const QDate& heute, QTextStream& out,
                 QTextStream& err) {
    // An unparsable place exits with 1 before the database is opened or checked.
    const Datenbankort d = Datenbankort::aus(ort);
    if (!d.gueltig()) {
        err << d.fehler() << Qt::endl;
        return 1;
    }
    const schema::Befund befund = schema::pruefeDatenbank(ort);
    // A read-only database is refused only for a real run, since a probe only counts. The message
    // takes the first reason that is set: unerreichbar, then grund, then read-only, else missing
    // or wrong version.
    if (!befund.passt || (befund.nurLesen && !probe)) {
        err << QStringLiteral("Die Datenbank %1 kann nicht benutzt werden: %2")
                   .arg(schema::ortAnzeige(ort),
                        !befund.unerreichbar.isEmpty() ? befund.unerreichbar
                        : !befund.grund.isEmpty()      ? befund.grund
                        : befund.nurLesen ? QStringLiteral("sie lässt sich nur lesen.")
                                          : QStringLiteral("sie fehlt oder trägt nicht die "
                                                           "Version %1.")
                                                .arg(schema::kVersion))
            << Qt::endl;
        return 1;
    }
    Verbindung v(d);
    // laufe returns its counts even when it stops part-way. So the counts are always printed, and
    // a set error afterwards turns the exit code into 3.
    const aufbewahrung::Bericht b = aufbewahrung::laufe(v, heute, probe);
    out << (probe ? QStringLiteral("Probe, nichts geändert (%1):")
                  : QStringLiteral("Aufbewahrung angewandt (%1):"))
               .arg(schema::ortAnzeige(ort))
        << Qt::endl
        << QStringLiteral("  Telefon, Schlüssel und Bemerkung: %1 Aufträge").arg(b.kontakt)
        << Qt::endl
        << QStringLiteral("  Name und Anschrift des Mieters: %1 Aufträge").arg(b.mieter) << Qt::endl
        << QStringLiteral("  Privatkunden: %1").arg(b.privatkunden) << Qt::endl;
    if (b.fehler.istFehler()) {
        err << QStringLiteral("Abgebrochen: %1 %2").arg(b.fehler.nummer).arg(b.fehler.beschreibung)
            << Qt::endl;
        return 3;
    }
    return 0;
}

} // namespace anlage
