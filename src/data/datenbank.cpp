// Creating a database, building the indexes an older file lacks, reading its version.
#include "datenbank.h"

#include "ort.h"
#include "schema.h"
#include "treiber.h"
#include "verbindung.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace schema {

namespace {

const QVariant N; // null: a field the program would not have written

// A few records for a first look at the program: truth values -1/0, AustauschAm as ISO date.
struct Beispiel {
    QString tabelle;
    QStringList felder;
    QList<QVariantList> zeilen;
};

// clang-format off
QList<Beispiel> beispiele() {
    return {
        {"T_Wannen", {"Wannenvorschlag"},
         {{"Stahlwanne 170 x 75"}, {"Acrylwanne 170 x 70"}, {"Körperformwanne 180 x 80"},
          {"Eckwanne 140 x 140"}, {"Duschtasse 80 x 80"}, {"Duschtasse 90 x 90"}}},
        {"T_Uhrzeit", {"Uhrzeit"},
         {{"7:00"}, {"7:30"}, {"8:00"}, {"10:00"}, {"13:00"}, {"ganztägig"}}},
        {"T_Auftraggeber",
         {"A_Name", "A_Wohnort", "A_Strasse", "A_Hausnummer", "A_Telefon", "A_Privat"},
         {{"Wohnbau Nord GmbH", "Hamburg", "Hafenstraße", "12", "040 123456", 0},
          {"Müller, Erika", "Köln", "Domgasse", "3a", "0221 98765", -1},
          {"Siedlungswerk Süd eG", "München", "Isarweg", "45", "089 555123", 0},
          {"Grundbesitz Rhein-Ruhr AG", "Essen", "Kettwiger Straße", "101", "0201 4455660", 0},
          {"Weiß, Günter", "Leipzig", "Karl-Liebknecht-Straße", "88", "0341 2223344", -1}}},
        {"T_Gesamt",
         {"M_Name", "M_Wohnort", "M_Strasse", "M_Hausnummer", "M_Telefon", "Innen/Aussen",
          "Wannenvorschlag", "BemErkung", "AustauschAm", "AustauschAb", "Schutz", "AuftragVom",
          "Telefonisch", "MessenAm", "Leerwohnung", "L_Schlüssel", "L_Wohnung", "L_Tel",
          "M_Privat", "A_ID"},
         {{"Schröder", "Hamburg", "Elbchaussee", "7", "040 777888", 1,
           "Stahlwanne 170 x 75", "Bitte vorher anrufen.\r\nHund im Haus.", "2026-12-21", "8:00", 1,
           "10.12.2026", -1, "15.12.2026", 0, N, N, N, 0, 1},
          {"Yılmaz", "Köln", "Ringstraße", "21", "0221 444333", 3,
           N, N, N, N, N,
           "11.12.2026", 0, N, -1, "Hausmeister Becker", "EG links", "0221 111222", -1, 2},
          {"Kowalski", "München", "Leopoldstraße", "130", "089 3456789", 2,
           "Duschtasse 90 x 90", "Fliesen sind vorhanden.", "2027-01-11", "7:30", 3,
           "04.01.2027", -1, "07.01.2027", 0, N, N, N, 0, 3},
          {"Neumann", "Essen", "Rüttenscheider Str.", "5", "0201 998877", 1,
           "Acrylwanne 170 x 70", N, "2027-01-18", "ganztägig", 2,
           "05.01.2027", 0, N, -1, "Frau Albers", "1. OG rechts", "0201 123123", 0, 4},
          {"Wagner", "Leipzig", "Gohliser Straße", "17", "0341 5566778", 3,
           "Eckwanne 140 x 140", N, N, "10:00", N,
           "06.01.2027", -1, N, 0, N, N, N, -1, 5},
          {"Öztürk", "Hamburg", "Große Bergstraße", "201", "040 3344556", 1,
           "Körperformwanne 180 x 80", N, "2027-02-01", "13:00", 1,
           "07.01.2027", -1, "12.01.2027", 0, N, N, N, 0, 1}}},
    };
}
// clang-format on

bool ausfuehren(QSqlDatabase& db, const QString& sql, QString* fehler) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    *fehler = query.lastError().text();
    return false;
}

// One prepared insert per table, every value bound.
bool fuelle(QSqlDatabase& db, QString* fehler) {
    for (const Beispiel& b : beispiele()) {
        QSqlQuery ins(db);
        if (!ins.prepare(einfuegen(b.tabelle, b.felder))) {
            *fehler = ins.lastError().text();
            return false;
        }
        for (const QVariantList& zeile : b.zeilen) {
            for (int i = 0; i < zeile.size(); ++i)
                ins.bindValue(i, zeile.at(i));
            if (!ins.exec()) {
                *fehler = ins.lastError().text();
                return false;
            }
        }
    }
    return true;
}

// Writes the complete database into the new file neu (which exists, empty).
bool schreibe(const QString& neu, bool demo, QString* fehler) {
    const QString name = QStringLiteral("erzeugen-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(neu);
        if (!db.open()) {
            *fehler = db.lastError().text();
        } else {
            ok = ausfuehren(db, QStringLiteral("PRAGMA journal_mode=DELETE"), fehler) &&
                 ausfuehren(db, QStringLiteral("BEGIN IMMEDIATE"), fehler);
            for (const QString& sql : dateiTreiber()->anlage())
                ok = ok && ausfuehren(db, sql, fehler);
            ok = ok && (!demo || fuelle(db, fehler));
            ok = ok && ausfuehren(db, QStringLiteral("COMMIT"), fehler);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

enum class Umbenannt { Ja, Vorhanden, NichtMoeglich };

// Gives the file neu the name pfad in one step that never replaces anything, a dangling link
// included: renameat2 with RENAME_NOREPLACE, else a hard link.
Umbenannt umbenennen(const QString& neu, const QString& pfad) {
    const QByteArray von = QFile::encodeName(neu);
    const QByteArray nach = QFile::encodeName(pfad);
    if (::renameat2(AT_FDCWD, von.constData(), AT_FDCWD, nach.constData(), RENAME_NOREPLACE) == 0)
        return Umbenannt::Ja;
    if (errno == EEXIST)
        return Umbenannt::Vorhanden;
    if (::link(von.constData(), nach.constData()) == 0) {
        ::unlink(von.constData());
        return Umbenannt::Ja;
    }
    return errno == EEXIST ? Umbenannt::Vorhanden : Umbenannt::NichtMoeglich;
}

QString vorhanden(const QString& pfad) {
    return QStringLiteral("Die Datei %1 ist bereits vorhanden und wird nicht verändert.").arg(pfad);
}

} // namespace

namespace {

// Opens a server database for creating its layout: refused unless it holds no tables.
std::unique_ptr<Verbindung> leererServer(const Datenbankort& ort, QString* fehler) {
    if (!ort.gueltig()) {
        *fehler = ort.fehler(); // never the text itself: it may hold a password
        return nullptr;
    }
    auto v = std::make_unique<Verbindung>(ort);
    if (!v->ok()) {
        *fehler = QStringLiteral("Die Datenbank %1 ist nicht erreichbar: %2")
                      .arg(ort.text(), v->fehler().beschreibung);
        return nullptr;
    }
    QSqlQuery z(v->db());
    if (!z.exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                               "current_schema()")) ||
        !z.next()) {
        *fehler = v->fehlerVon(z).beschreibung;
        return nullptr;
    }
    if (z.value(0).toLongLong() != 0) {
        *fehler = QStringLiteral("Die Datenbank %1 enthält bereits Tabellen und wird nicht "
                                 "verändert.")
                      .arg(ort.text());
        return nullptr;
    }
    return v;
}

} // namespace

bool erzeugeAufServer(const Datenbankort& ort, bool demo, QString* fehler) {
    if (!ort.gueltig()) {
        if (fehler)
            *fehler = ort.fehler(); // never the text itself: it may hold a password
        return false;
    }
    QString grund;
    auto v = leererServer(ort, &grund);
    bool ok = v != nullptr;
    if (ok) {
        QSqlDatabase& db = v->db();
        ok = db.transaction();
        if (!ok)
            grund = db.lastError().text();
        for (const QString& sql : serverTreiber()->anlage())
            ok = ok && ausfuehren(db, sql, &grund);
        ok = ok && (!demo || fuelle(db, &grund));
        if (ok && !db.commit()) {
            grund = db.lastError().text();
            ok = false;
        }
        if (!ok)
            db.rollback();
    }
    if (!ok && fehler)
        *fehler = grund.startsWith(QStringLiteral("Die Datenbank"))
                      ? grund
                      : QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2")
                            .arg(ort.text(), grund);
    return ok;
}

QString ortAnzeige(const QString& ort) {
    if (Datenbankort::aus(ort).istServer())
        return ort;
    return QDir::toNativeSeparators(QFileInfo(ort).absoluteFilePath());
}

bool belegt(const QString& pfad) {
    if (Datenbankort::aus(pfad).istServer())
        return false; // a server database is checked when its layout is created
    const QFileInfo info(pfad);
    return info.exists() || info.isSymLink();
}

bool erzeugeDatenbank(const QString& pfad, bool demo, QString* fehler) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    if (ort.istServer())
        return erzeugeAufServer(ort, demo, fehler);
    QString grund;
    const QFileInfo info(pfad);
    if (pfad.isEmpty())
        grund = QStringLiteral("Es wurde kein Pfad für die Datenbank angegeben.");
    else if (belegt(pfad))
        grund = vorhanden(pfad);
    else if (!info.absoluteDir().exists())
        grund = QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: Das Verzeichnis %2 "
                               "ist nicht vorhanden.")
                    .arg(pfad, info.absolutePath());
    if (!grund.isEmpty()) {
        if (fehler)
            *fehler = grund;
        return false;
    }
    // The database is built under a name of its own beside the target and then given the target's
    // name in one step that never replaces a file: nobody ever sees half a database, and a file
    // that appeared meanwhile stays as it was. A file system without such a step gets the file
    // claimed under its final name first (never opened when it exists) and written there.
    const QString neu = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".neu-") +
                        QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QString meldung;
    bool ok = false;
    for (const QString& ziel : {neu, pfad}) {
        QFile datei(ziel);
        if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            meldung = ziel == pfad && belegt(pfad) ? vorhanden(pfad) : datei.errorString();
            break;
        }
        datei.close();
        ok = schreibe(ziel, demo, &meldung);
        const Umbenannt u = !ok || ziel == pfad ? Umbenannt::Ja : umbenennen(neu, pfad);
        if (!ok || u != Umbenannt::Ja) {
            QFile::remove(ziel);
            QFile::remove(ziel + QStringLiteral("-journal"));
        }
        if (u == Umbenannt::Vorhanden) {
            ok = false;
            meldung = vorhanden(pfad);
        }
        if (u != Umbenannt::NichtMoeglich)
            break;
        ok = false;
    }
    if (!ok && fehler)
        *fehler = meldung == vorhanden(pfad)
                      ? meldung
                      : QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2")
                            .arg(pfad, meldung);
    return ok;
}

int fehlendeIndexe(const QString& pfad) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    return treiberFuer(ort)->fehlendeIndexe(ort);
}

IndexStand legeIndexeAn(const QString& pfad, int budgetMs) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    return treiberFuer(ort)->legeIndexeAn(ort, budgetMs);
}

std::optional<QString> gefundeneVersion(const QString& pfad) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    return treiberFuer(ort)->gefundeneVersion(ort);
}

} // namespace schema
