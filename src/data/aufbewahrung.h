#pragma once

#include "verbindung.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

// How long the personal data of orders and private clients are kept, and their erasure by rule
// or on request. What is erased becomes an empty text (a name "anonymisiert"); the order number,
// the dates, the town, the tub, the status and the client firm stay, so counts and plans stay
// true. Each erased order gets one history row without the old values, and the personal values in
// its earlier history rows are masked.
namespace aufbewahrung {

// The periods, kept for all workstations in the table vardel_aufbewahrung.
struct Fristen {
    int kontaktMonate = 12; // tenant's phone, the key holder and their phone, remarks: months
                            // after "Austausch am" (or "Auftrag vom" without an exchange date)
    int mieterJahre = 6;    // tenant's name, street, house number: calendar years after the
                            // order's year, erased at the end of the last one
    int kundeJahre = 6;     // a private client's name, street, house number, phone: when none of
                            // their orders is younger than this (by the same calendar-year rule)
    bool operator==(const Fristen&) const = default;
};

// The periods stored in the database (the defaults where none are stored).
Fristen lies(Verbindung& v, DbFehler* fehler = nullptr);
// Stores the periods in one write transaction (the table is made when missing).
DbFehler speichere(Verbindung& v, const Fristen& f);

// Fields of an order that each rule empties.
QStringList kontaktFelder(); // M_Telefon, L_Schlüssel, L_Wohnung, L_Tel, BemErkung
QStringList mieterFelder();  // M_Name, M_Strasse, M_Hausnummer (and all of kontaktFelder)
QStringList kundenFelder();  // A_Name, A_Strasse, A_Hausnummer, A_Telefon

// What the rules say about one order on day heute: the contact data are due, the tenant's
// address is due. auftragVom is the date as typed; austauschAm the stored ISO date.
struct Faelligkeit {
    bool kontakt = false;
    bool mieter = false;
};
Faelligkeit faellig(const QString& auftragVom, const QString& austauschAm, const QDate& heute,
                    const Fristen& f);
// The year an order counts in for the calendar-year rule ("Auftrag vom", else "Austausch am");
// 0 when neither is a date.
int auftragsjahr(const QString& auftragVom, const QString& austauschAm);
// The day the rules erase an order's contact data and its tenant's address (invalid when the
// order has no date to go by).
QDate kontaktLoeschtag(const QString& auftragVom, const QString& austauschAm, const Fristen& f);
QDate mieterLoeschtag(const QString& auftragVom, const QString& austauschAm, const Fristen& f);

// What a run did (or, for a trial, would do).
struct Bericht {
    qint64 kontakt = 0;      // orders whose contact data were (would be) erased
    qint64 mieter = 0;       // orders whose tenant's address was (would be) erased
    qint64 privatkunden = 0; // private clients erased
    qint64 auftraege = 0;    // orders changed in all
    DbFehler fehler;
    bool abgebrochen = false;
    bool operator==(const Bericht& b) const {
        return kontakt == b.kontakt && mieter == b.mieter && privatkunden == b.privatkunden;
    }
};

// The history row of an erasure by rule and on request.
inline const QString kNachRegel = QStringLiteral("anonymisiert (Aufbewahrung)");
inline const QString kAufVerlangen = QStringLiteral("anonymisiert auf Verlangen");
inline const QString kAnonymisiert = QStringLiteral("anonymisiert");

// Erases what is due on day heute under the stored periods: in batches, each its own short write
// transaction, so that other workstations store meanwhile; on the file the freed space is
// overwritten (secure_delete). A second run changes nothing. probe: counts only, changes nothing.
// fristen: other periods than the stored ones (for a preview). abbruch: set from another thread,
// the run stops before its next batch (abgebrochen set; what was erased stays erased).
Bericht laufe(Verbindung& v, const QDate& heute, bool probe = false,
              const Fristen* fristen = nullptr, const std::atomic_bool* abbruch = nullptr);

// Claims the day's run for this workstation: true for the first workstation to ask on heute
// (the day is noted in the database), false when the run of heute was claimed already or the
// database cannot be changed.
bool tageslaufFaellig(Verbindung& v, const QDate& heute);

// Erases the personal data of the given orders (keys of T_Gesamt as Verbindung::schluessel()
// names them) and, when kunde > 0, of the private client kunde, writing the history row feld
// (kAufVerlangen) on each order. One write transaction. How many orders were changed.
qint64 loescheAufVerlangen(Verbindung& v, const QList<qint64>& zeilen, qint64 kunde,
                           DbFehler* fehler);

} // namespace aufbewahrung
