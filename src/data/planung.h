#pragma once

#include "verbindung.h"
#include "werte.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// Planning after the order: the firm's own details, the fitters, which fitter does which order,
// and the orders of a week as the week plan, the tenants' letters and the fitters' calendars read
// them. Three tables of the program's own, on the file and on a server alike:
//   vardel_firma    one row: the firm's name, address, phone, e-mail, the shortest notice in days
//                   and the letter template;
//   vardel_monteur  the fitters (a number of their own that is never given twice, name, phone,
//                   orders per day, active);
//   vardel_einsatz  one row per order that has a fitter, keyed by the order number.
namespace planung {

inline const QString kFirma = QStringLiteral("vardel_firma");
inline const QString kMonteur = QStringLiteral("vardel_monteur");
inline const QString kEinsatz = QStringLiteral("vardel_einsatz");
// The three, in the order a copy takes them: the fitters last, whose counter is then set past
// every number the orders name.
inline QStringList tabellen() {
    return {kFirma, kEinsatz, kMonteur};
}

// The statements that create the three tables where they are missing, for the file or for a
// server; and the index on "Austausch am" that the orders of a week are read through.
QStringList tabellenAnlage(bool server);
QString indexAnlage();
inline const QString kDatumsIndex = QStringLiteral("vardel_gesamt_austauscham");
// After a copy into a database (run by the engine's driver once the fitters are in): the
// fitters' counter goes on past every number an order still names (a fitter deleted with orders
// left must not pass them to the next one entered).
QStringList zaehlerNachKopie(bool server);
// Creates whatever of the three tables the database lacks, in one short write transaction; reads
// only when all are there. The commands of the planning menu call it first, so that a database
// made by an older version (or a server, where nothing is built at start-up) gets them when they
// are first needed.
DbFehler sichereTabellen(Verbindung& v);

struct Firma {
    QString name;
    QString strasse; // street and house number
    QString ort;     // postcode and town
    QString telefon;
    QString email;
    int frist = 14;  // the shortest notice for a tenant, in days
    QString vorlage; // the letter's text with placeholders; empty: standardVorlage()
};
// The letter's text as the program suggests it.
QString standardVorlage();
// The placeholders the letter's text may hold, each with what it stands for.
QList<std::pair<QString, QString>> platzhalter();
Firma liesFirma(Verbindung& v, DbFehler* fehler);
DbFehler schreibeFirma(Verbindung& v, const Firma& f);

struct Monteur {
    qint64 nr = 0;
    QString name;
    QString telefon;
    int proTag = 3; // orders a day he is planned for at most
    bool aktiv = true;
};
// In the order of their names.
QList<Monteur> liesMonteure(Verbindung& v, bool nurAktive, DbFehler* fehler);

// Which fitter these orders have: order number → fitter's number (orders without a fitter are
// left out), in one short query by the orders' numbers.
QHash<qint64, qint64> liesEinsaetze(Verbindung& v, const QList<qint64>& nummern, DbFehler* fehler);

// One order as planning sees it.
struct Einsatz {
    qint64 nummer = 0; // order number
    Auftrag auftrag;
    QString auftraggeber; // the client's name
    std::optional<qint64> monteur;
    QString status; // as stored; an order without a state counts as "Erfasst"
    bool storniert() const { return status == QStringLiteral("Storniert"); }
    QDate am() const;                // "Austausch am"; invalid when it holds no date
    std::optional<QTime> ab() const; // "Austausch ab", read from its text ("8", "8:30", "8.30 Uhr")
};

// The time a text of "Austausch ab" names: the first hour (and minutes) in it.
std::optional<QTime> uhrzeitAus(const QString& text);

// The orders whose exchange lies in [von, bis] (all of them, or those of one fitter), by day and
// time. Read through the index on "Austausch am".
QList<Einsatz> zeitraum(Verbindung& v, const QDate& von, const QDate& bis,
                        std::optional<qint64> monteur, DbFehler* fehler);
// The statement zeitraum() runs (for a look at its plan).
QString zeitraumSql(bool mitMonteur);
// The orders with these numbers, in the order given (numbers that are gone are left out).
QList<Einsatz> mitNummern(Verbindung& v, const QList<qint64>& nummern, DbFehler* fehler);
// Orders of a day in time order: those without a time at the end, then by order number.
void sortiere(QList<Einsatz>& e);

// What speaks against giving an order to a fitter. An order without a valid "Austausch am"
// cannot be planned (grund); the warnings may be overridden by the clerk.
struct Bedenken {
    QString grund;         // not empty: cannot be planned
    QStringList warnungen; // each one sentence
    bool frei() const { return grund.isEmpty() && warnungen.isEmpty(); }
};
// neu goes to m; amTag: the orders of that day (the fitter's and others', neu among them or not).
Bedenken pruefeZuweisung(const Einsatz& neu, const Monteur& m, const QList<Einsatz>& amTag);

// ---- with the orders' states and history

// Gives the order to the fitter (none: takes it back), in one write transaction: the history
// gets a row "Monteur" (old and new fitter's name), and an order in "Erfasst" moves to "Geplant".
DbFehler weiseZu(Verbindung& v, qint64 nummer, std::optional<qint64> monteur);
// The letters of these orders went out on datum: each order in "Erfasst" or "Geplant" moves to
// "Mieter informiert", and every one gets a history row "Mieter informiert" with the date.
DbFehler briefeVermerken(Verbindung& v, const QList<qint64>& nummern, const QDate& datum);

} // namespace planung
