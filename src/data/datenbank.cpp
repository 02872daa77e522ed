// Creating a database, building the indexes an older file lacks, reading its version: each asked
// of the driver of the place.
#include "datenbank.h"

#include "ort.h"
#include "schema.h"
#include "treiber.h"
#include "verbindung.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace schema {

namespace {

// A default QVariant is null, so binding N writes SQL NULL into that field.
const QVariant N; // null: a field the program would not have written

// A few records for a first look at the program: truth values -1/0, AustauschAm as ISO date.
struct Beispiel {
    QString tabelle;
    QStringList felder;
    // Each row holds one value per entry of felder, in the same order, because fuelle binds values
    // by position rather than by name.
    QList<QVariantList> zeilen;
};

// clang-format off
QList<Beispiel> beispiele() {
    // Tables are filled in the order of this list, so the T_Auftraggeber records are inserted
    // before the T_Gesamt records that carry A_ID values.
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

// One prepared insert per table, every value bound.
bool fuelle(QSqlDatabase& db, QString* fehler) {
    // The first failing prepare or exec ends the fill with its error text in fehler; nothing here
    // removes rows inserted before the failure.
    for (const Beispiel& b : beispiele()) {
        QSqlQuery ins(db);
        // The insert built by einfuegen for the table and its field list is prepared once and then
        // reused for every row of that table.
        if (!ins.prepare(einfuegen(b.tabelle, b.felder))) {
            *fehler = ins.lastError().text();
            return false;
        }
        for (const QVariantList& zeile : b.zeilen) {
            // Position i matches felder.at(i): for the first T_Uhrzeit row, position 0 gets
            // "7:00".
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

} // namespace

// The place string is parsed into a Datenbankort, and the display text comes from the driver
// chosen for that place.
QString ortAnzeige(const QString& ort) {
    const Datenbankort o = Datenbankort::aus(ort);
    return treiberFuer(o)->anzeige(o);
}

bool belegt(const QString& pfad) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    return treiberFuer(ort)->belegt(ort);
}

bool erzeugeDatenbank(const QString& pfad, bool demo, QString* fehler) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    // An invalid place never reaches a driver; only the parse error from ort.fehler() is reported.
    if (!ort.gueltig()) {
        if (fehler)
            *fehler = ort.fehler(); // never the text itself: it may hold a password
        return false;
    }
    QString grund;
    // Only a demo database gets fuelle as its Fuellung, so the driver may insert the sample
    // records; otherwise it receives nullptr.
    const bool ok =
        treiberFuer(ort)->erzeuge(ort, demo ? Treiber::Fuellung(fuelle) : nullptr, &grund);
    // The driver always writes into the local grund, so a caller may pass a null fehler.
    if (!ok && fehler)
        *fehler = grund;
    return ok;
}

int fehlendeIndexe(const QString& pfad) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    const std::unique_ptr<Treiber> treiber = treiberFuer(ort);
    // Drivers that work without a connection get nullptr; the others need an open Verbindung, and
    // a failed open yields -1.
    if (!treiber->indexeMitVerbindung())
        return treiber->fehlendeIndexe(ort, nullptr);
    // v stays open until the function returns, so v.db() is still valid during the driver's count.
    Verbindung v(ort);
    return v.ok() ? treiber->fehlendeIndexe(ort, &v.db()) : -1;
}

IndexStand legeIndexeAn(const QString& pfad, int budgetMs) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    const std::unique_ptr<Treiber> treiber = treiberFuer(ort);
    // Without a connection the driver is told the place is not read-only.
    if (!treiber->indexeMitVerbindung())
        return treiber->legeIndexeAn(ort, nullptr, false, budgetMs);
    Verbindung v(ort);
    // A connection that cannot be opened means indexes cannot be built, which is reported as
    // IndexStand::NichtMoeglich.
    if (!v.ok())
        return IndexStand::NichtMoeglich;
    // The read-only state of the open connection is passed on, along with the time budget in
    // milliseconds.
    return treiber->legeIndexeAn(ort, &v.db(), v.nurLesen(), budgetMs);
}

// The result, including an empty optional, is whatever the driver for this place reports.
std::optional<QString> gefundeneVersion(const QString& pfad) {
    const Datenbankort ort = Datenbankort::aus(pfad);
    return treiberFuer(ort)->gefundeneVersion(ort);
}

} // namespace schema
