#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace schema {

QString q(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList erzeugeStatements() {
    return {
        QStringLiteral("CREATE TABLE \"T_Auftraggeber\" ("
                       "\"A_ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "\"A_Name\" TEXT, \"A_Wohnort\" TEXT, \"A_Strasse\" TEXT, "
                       "\"A_Hausnummer\" TEXT, \"A_Telefon\" TEXT, \"A_Privat\" INTEGER)"),
        QStringLiteral("CREATE TABLE \"T_Gesamt\" ("
                       "\"M_Name\" TEXT, \"M_Wohnort\" TEXT, \"M_Strasse\" TEXT, "
                       "\"M_Hausnummer\" TEXT, \"M_Telefon\" TEXT, \"Innen/Aussen\" INTEGER, "
                       "\"Wannenvorschlag\" TEXT, \"BemErkung\" TEXT, \"AustauschAm\" TEXT, "
                       "\"AustauschAb\" TEXT, \"Schutz\" INTEGER, \"AuftragVom\" TEXT, "
                       "\"Telefonisch\" INTEGER, \"MessenAm\" TEXT, \"Leerwohnung\" INTEGER, "
                       "\"L_Schlüssel\" TEXT, \"L_Wohnung\" TEXT, \"L_Tel\" TEXT, "
                       "\"M_Privat\" INTEGER, \"A_ID\" INTEGER)"),
        QStringLiteral("CREATE TABLE \"T_Wannen\" (\"Wannenvorschlag\" TEXT)"),
        QStringLiteral("CREATE TABLE \"T_Uhrzeit\" (\"Uhrzeit\" TEXT)"),
        QStringLiteral("CREATE TABLE \"T_Version\" (\"Version\" TEXT)"),
        QStringLiteral("INSERT INTO \"T_Version\" (\"Version\") VALUES ('2.0')"),
    };
}

namespace {

QStringList demoStatements() {
    return {
        QStringLiteral("INSERT INTO \"T_Wannen\" VALUES ('Stahlwanne 170 x 75'), "
                       "('Acrylwanne 170 x 70'), ('Duschtasse 80 x 80'), ('Duschtasse 90 x 90'), "
                       "('Eckwanne 140 x 140')"),
        QStringLiteral("INSERT INTO \"T_Uhrzeit\" VALUES ('7:30'), ('8:00'), ('10:00'), "
                       "('13:00'), ('ganztägig')"),
        QStringLiteral("INSERT INTO \"T_Auftraggeber\" (\"A_Name\", \"A_Wohnort\", "
                       "\"A_Strasse\", \"A_Hausnummer\", \"A_Telefon\", \"A_Privat\") VALUES "
                       "('Wohnbau Nord GmbH', 'Hamburg', 'Hafenstraße', '12', '040 123456', 0), "
                       "('Müller, Erika', 'Köln', 'Domgasse', '3a', '0221 98765', -1), "
                       "('Siedlungswerk Süd eG', 'München', 'Isarweg', '45', '089 555123', 0)"),
        QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                       "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"Wannenvorschlag\", "
                       "\"BemErkung\", \"AustauschAm\", \"AustauschAb\", \"Schutz\", "
                       "\"AuftragVom\", \"Telefonisch\", \"MessenAm\", \"Leerwohnung\", "
                       "\"L_Schlüssel\", \"L_Wohnung\", \"L_Tel\", \"M_Privat\", \"A_ID\") VALUES "
                       "('Schröder', 'Hamburg', 'Elbchaussee', '7', '040 777888', 1, "
                       "'Stahlwanne 170 x 75', 'Bitte vorher anrufen.', '2026-12-21', '8:00', 1, "
                       "'10.12.2026', -1, '15.12.2026', 0, NULL, NULL, NULL, 0, 1), "
                       "('Yılmaz', 'Köln', 'Ringstraße', '21', '0221 444333', 3, NULL, NULL, "
                       "NULL, NULL, NULL, '11.12.2026', 0, NULL, -1, 'Hausmeister Becker', "
                       "'EG links', '0221 111222', -1, 2)"),
    };
}

bool ausfuehren(QSqlDatabase& db, const QStringList& statements, QString* fehler) {
    for (const QString& sql : statements) {
        QSqlQuery query(db);
        if (!query.exec(sql)) {
            if (fehler)
                *fehler = query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool erzeugeDatenbank(const QString& pfad, bool demo, QString* fehler) {
    if (QFileInfo::exists(pfad) || QFileInfo(pfad).isSymLink()) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei %1 ist bereits vorhanden und wird nicht verändert.")
                          .arg(pfad);
        return false;
    }
    const QFileInfo info(pfad);
    if (!info.absoluteDir().exists()) {
        if (fehler)
            *fehler =
                QStringLiteral("Das Verzeichnis %1 ist nicht vorhanden.").arg(info.absolutePath());
        return false;
    }
    // Claim the name atomically: an existing file is never opened, let alone changed.
    {
        QFile neu(pfad);
        if (!neu.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (fehler)
                *fehler = QStringLiteral("Die Datei %1 konnte nicht angelegt werden: %2")
                              .arg(pfad, neu.errorString());
            return false;
        }
    }
    const QString name = QStringLiteral("erzeugen-") + QUuid::createUuid().toString();
    bool ok = false;
    QString meldung;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pfad);
        if (!db.open()) {
            meldung = db.lastError().text();
        } else {
            QStringList alle{QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("BEGIN")};
            alle += erzeugeStatements();
            if (demo)
                alle += demoStatements();
            alle += QStringLiteral("COMMIT");
            ok = ausfuehren(db, alle, &meldung);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        QFile::remove(pfad);
        if (fehler)
            *fehler = QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2")
                          .arg(pfad, meldung);
    }
    return ok;
}

} // namespace schema
