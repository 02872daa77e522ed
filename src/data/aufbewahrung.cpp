/*
 * Implements the retention rules for orders and private clients. The periods are stored as
 * name/value rows in one small table. The date helpers turn an order's dates into the days its
 * contact data and tenant address fall due. laufe walks T_Gesamt in key order, in blocks, and
 * erases due fields in short write transactions. It then erases private clients none of whose
 * orders is recent enough. Erasing overwrites a field with its value from leer, so traegtDaten
 * treats erased fields as empty and a repeated run finds nothing; where the history exists, each
 * numbered order erased also gets its earlier history masked and one new row.
 */
#include "aufbewahrung.h"

#include "anweisung.h"
#include "datumseingabe.h"
#include "schema.h"
#include "treiber.h"
#include "verlauf.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <sqlite3.h>

namespace aufbewahrung {

namespace {

const QString kTabelle = QStringLiteral("vardel_aufbewahrung");
// Row names in the period table. lies ignores any other name, and speichere writes exactly these
// three; kLetzterLauf holds the last claimed day as a yyyymmdd integer.
const QString kKontakt = QStringLiteral("Kontakt Monate");
const QString kMieter = QStringLiteral("Mieter Jahre");
const QString kKunde = QStringLiteral("Kunde Jahre");
const QString kLetzterLauf = QStringLiteral("Letzter Lauf");
// Orders read at once, and erased per write transaction at most.
constexpr int kLeseBlock = 2000;
constexpr int kSchreibBlock = 200;

// The entry name is the primary key, so the ON CONFLICT in setzen can replace an existing value.
QString anlegen() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Name\" TEXT PRIMARY KEY, \"Wert\" "
                          "INTEGER NOT NULL)")
        .arg(schema::q(kTabelle));
}

// Made inside the caller's write transaction; a statement without values (a server prepares no
// CREATE).
DbFehler legeAn(Verbindung& v) {
    QSqlQuery q(v.db());
    if (!q.exec(anlegen()))
        return v.fehlerVon(q);
    return {};
}

QString setzen() {
    return QStringLiteral("INSERT INTO %1 (\"Name\", \"Wert\") VALUES (?, ?) ON CONFLICT "
                          "(\"Name\") DO UPDATE SET \"Wert\" = excluded.\"Wert\"")
        .arg(schema::q(kTabelle));
}

// A table counts as present when the connection reports at least one column for it. A failure to
// list the columns is swallowed and reads as absent.
bool hatTabelle(Verbindung& v, const QString& t) {
    DbFehler f;
    return !v.spalten(t, &f).isEmpty();
}

// Same lookup, matched by exact column name; any failure reads as no such column.
bool hatSpalte(Verbindung& v, const QString& t, const QString& s) {
    DbFehler f;
    for (const Spalte& sp : v.spalten(t, &f))
        if (sp.name == s)
            return true;
    return false;
}

// Where the history of orders is kept: the order's number in T_Gesamt and the history table.
struct Verlauf {
    // Decided once, at construction. History is kept only when T_Gesamt has the order-number
    // column and the history table exists; otherwise schreibe does nothing.
    bool da = false;
    explicit Verlauf(Verbindung& v)
        : da(hatSpalte(v, QStringLiteral("T_Gesamt"), schema::kAuftragsnummer) &&
             hatTabelle(v, schema::kVerlaufTabelle)) {}

    // One row "feld" without old values naming what was erased, and the erased fields' values
    // in the order's earlier rows masked.
    DbFehler schreibe(Verbindung& v, qint64 nummer, const QString& feld,
                      const QStringList& felder) const {
        // An order without a number (0, from a NULL column) has no history to mask or extend.
        if (!da || nummer <= 0)
            return {};
        QStringList platz;
        for (qsizetype i = 0; i < felder.size(); ++i)
            platz << QStringLiteral("?");
        // Masks only values that carry something: NULL or empty Alt/Neu stay as they are. The IN
        // list gets one placeholder per erased field.
        Anweisung maske(
            v, QStringLiteral("UPDATE \"vardel_verlauf\" SET \"Alt\" = CASE WHEN \"Alt\" IS NULL "
                              "OR \"Alt\" = '' THEN \"Alt\" ELSE ? END, \"Neu\" = CASE WHEN "
                              "\"Neu\" IS NULL OR \"Neu\" = '' THEN \"Neu\" ELSE ? END WHERE "
                              "\"Auftragsnummer\" = ? AND \"Feld\" IN (%1)")
                   .arg(platz.join(QStringLiteral(", "))));
        // Bound in placeholder order: the two masks, the order number, then the field names. For
        // example, felder {M_Name, L_Tel} gives five values.
        QVariantList werte{kAnonymisiert, kAnonymisiert, nummer};
        for (const QString& f : felder)
            werte << f;
        maske.binde(werte);
        if (!maske.ausfuehren())
            return maske.fehler();
        // The new row has no old value; its new value lists the erased field names joined by ", "
        // under the label feld.
        return verlauf::schreibe(v, nummer, feld, QVariant(), felder.join(QStringLiteral(", ")));
    }
};

// The erased value of a field.
QVariant leer(const QString& feld) {
    // Names are overwritten with kAnonymisiert, every other field with an empty text rather than
    // NULL.
    return feld == QLatin1String("M_Name") || feld == QLatin1String("A_Name")
               ? QVariant(kAnonymisiert)
               : QVariant(QString(QLatin1String("")));
}
// A field carries data unless it is NULL, empty, or already holds its erased value. An M_Name of
// "anonymisiert" counts as erased, which keeps a second run from touching the row again.
bool traegtDaten(const QString& feld, const QVariant& wert) {
    const QString t = wert.toString();
    return !wert.isNull() && !t.isEmpty() && !(leer(feld).toString() == t);
}

// Empties the fields of one row of tabelle (by its key) inside the caller's transaction.
DbFehler leere(Verbindung& v, const QString& tabelle, const QString& schluessel, qint64 zeile,
               const QStringList& felder) {
    // Builds one "col = ?" pair per field and binds each field's erased value in the same order.
    QStringList satz;
    QVariantList werte;
    for (const QString& f : felder) {
        satz << schema::q(f) + QStringLiteral(" = ?");
        werte << leer(f);
    }
    // The row key is bound last, for the WHERE placeholder. schluessel is inserted as given, so
    // callers pass it already quoted, as with schema::q("A_ID").
    werte << zeile;
    Anweisung a(v, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(schema::q(tabelle), satz.join(QStringLiteral(", ")), schluessel));
    a.binde(werte);
    a.ausfuehren();
    return a.fehler();
}

// Overwrites freed space of the file while it lives (its erased values do not stay readable in
// free pages); a server has no such switch (see README: VACUUM).
class Ueberschreiben {
public:
    // secure_delete is on for the life of the object and off again in the destructor. Nothing is
    // changed when the connection yields no SQLite handle.
    explicit Ueberschreiben(Verbindung& v) : m_h(sqliteHandle(v.db())) {
        if (m_h)
            sqlite3_exec(m_h, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    }
    ~Ueberschreiben() {
        if (m_h)
            sqlite3_exec(m_h, "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
    }
    Ueberschreiben(const Ueberschreiben&) = delete;
    Ueberschreiben& operator=(const Ueberschreiben&) = delete;

private:
    sqlite3* m_h;
};

// One row to erase. zeile is its key (a client's A_ID for client rows); nummer is the order number
// for the history, or 0; felder holds only the fields that still carry data.
struct Loeschung {
    qint64 zeile = 0;
    qint64 nummer = 0;
    QStringList felder;
};

// Erases one batch in its own write transaction and returns on the first failure, before commit.
// History rows are written only for T_Gesamt rows.
DbFehler schreibeBlock(Verbindung& v, const Verlauf& verlauf, const QList<Loeschung>& block,
                       const QString& tabelle, const QString& feld) {
    if (block.isEmpty())
        return {};
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    for (const Loeschung& l : block) {
        if (DbFehler f = leere(v, tabelle, v.schluessel(), l.zeile, l.felder); f.istFehler())
            return f;
        if (tabelle == QLatin1String("T_Gesamt"))
            if (DbFehler f = verlauf.schreibe(v, l.nummer, feld, l.felder); f.istFehler())
                return f;
    }
    if (!t.commit())
        return t.fehler();
    return {};
}

} // namespace

QStringList kontaktFelder() {
    return {QStringLiteral("M_Telefon"), QStringLiteral("L_Schlüssel"), QStringLiteral("L_Wohnung"),
            QStringLiteral("L_Tel"), QStringLiteral("BemErkung")};
}
QStringList mieterFelder() {
    return QStringList{QStringLiteral("M_Name"), QStringLiteral("M_Strasse"),
                       QStringLiteral("M_Hausnummer")} +
           kontaktFelder();
}
QStringList kundenFelder() {
    return {QStringLiteral("A_Name"), QStringLiteral("A_Strasse"), QStringLiteral("A_Hausnummer"),
            QStringLiteral("A_Telefon")};
}

// Without the table, the defaults of Fristen are returned and fehler is left untouched.
Fristen lies(Verbindung& v, DbFehler* fehler) {
    Fristen f;
    if (!hatTabelle(v, kTabelle))
        return f;
    Anweisung a(v, QStringLiteral("SELECT \"Name\", \"Wert\" FROM %1").arg(schema::q(kTabelle)));
    while (a.schritt()) {
        const QString n = a.wert(0).toString();
        const int w = int(a.ganzzahl(1));
        // Zero or negative stored values are skipped, so that period keeps its default.
        if (w <= 0)
            continue;
        if (n == kKontakt)
            f.kontaktMonate = w;
        else if (n == kMieter)
            f.mieterJahre = w;
        else if (n == kKunde)
            f.kundeJahre = w;
    }
    if (fehler)
        *fehler = a.fehler();
    return f;
}

// The table is created in the same transaction, so the first save also works on a fresh database.
DbFehler speichere(Verbindung& v, const Fristen& f) {
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    if (DbFehler f = legeAn(v); f.istFehler())
        return f;
    for (const auto& [name, wert] :
         {std::pair{kKontakt, f.kontaktMonate}, std::pair{kMieter, f.mieterJahre},
          std::pair{kKunde, f.kundeJahre}}) {
        Anweisung a(v, setzen());
        // Each period is stored as at least 1; for example, a kontaktMonate of 0 is saved as 1.
        a.binde({name, std::max(1, wert)});
        if (!a.ausfuehren())
            return a.fehler();
    }
    if (!t.commit())
        return t.fehler();
    return {};
}

// The order date wins and the exchange date is only the fallback. For example, an unreadable
// Auftrag vom with Austausch am 2019-06-30 gives 2019.
int auftragsjahr(const QString& auftragVom, const QString& austauschAm) {
    if (const auto d = leseDatum(auftragVom))
        return d->year();
    if (const auto d = leseDatum(austauschAm))
        return d->year();
    return 0;
}

// The reverse preference of auftragsjahr: here the exchange date counts first.
QDate kontaktLoeschtag(const QString& auftragVom, const QString& austauschAm, const Fristen& f) {
    std::optional<QDate> bezug = leseDatum(austauschAm);
    if (!bezug)
        bezug = leseDatum(auftragVom);
    // The day after the period ends: exchanged 2023-03-15 with 12 months gives 2024-03-16. No
    // readable date gives an invalid QDate.
    return bezug ? bezug->addMonths(f.kontaktMonate).addDays(1) : QDate();
}

QDate mieterLoeschtag(const QString& auftragVom, const QString& austauschAm, const Fristen& f) {
    const int jahr = auftragsjahr(auftragVom, austauschAm);
    // The first of January after the last kept year: order year 2018 with 6 years gives
    // 2025-01-01, so the address is kept through all of 2024.
    return jahr > 0 ? QDate(jahr + f.mieterJahre + 1, 1, 1) : QDate();
}

Faelligkeit faellig(const QString& auftragVom, const QString& austauschAm, const QDate& heute,
                    const Fristen& f) {
    Faelligkeit r;
    const QDate k = kontaktLoeschtag(auftragVom, austauschAm, f);
    const QDate m = mieterLoeschtag(auftragVom, austauschAm, f);
    // An invalid day is never due.
    r.mieter = m.isValid() && heute >= m;
    // A due tenant address makes the contact data due too. laufe looks at a row only when kontakt
    // is set, and mieterFelder includes kontaktFelder.
    r.kontakt = r.mieter || (k.isValid() && heute >= k);
    return r;
}

// In probe mode the same counts are collected, but nothing is written and secure_delete is left
// alone.
Bericht laufe(Verbindung& v, const QDate& heute, bool probe, const Fristen* andere,
              const std::atomic_bool* abbruch) {
    Bericht b;
    if (!v.ok() || !v.bereit()) {
        b.fehler = v.fehler();
        return b;
    }
    // Given periods replace the stored ones without reading them, so a preview works even where no
    // period table exists.
    const Fristen fristen = andere ? *andere : lies(v, &b.fehler);
    if (b.fehler.istFehler())
        return b;
    // Sticky: once a cancel is seen, abgebrochen stays set. It is checked before each read block
    // and each client batch.
    const auto halt = [&] {
        b.abgebrochen = b.abgebrochen || (abbruch && abbruch->load());
        return b.abgebrochen;
    };
    const Verlauf verlauf(v);
    // Only a real run overwrites freed pages; the optional keeps secure_delete on until laufe
    // returns.
    std::optional<Ueberschreiben> ueberschreiben;
    if (!probe)
        ueberschreiben.emplace(v);
    const QString key = v.schluessel();

    // The private clients that still carry data: their orders are followed through the scan.
    QSet<qint64> privat;
    {
        // A_Privat = -1 selects private clients. Columns 1 to 4 follow the order of kundenFelder,
        // so index i + 1 matches field i.
        Anweisung a(v, QStringLiteral("SELECT \"A_ID\", \"A_Name\", \"A_Strasse\", "
                                      "\"A_Hausnummer\", \"A_Telefon\" FROM \"T_Auftraggeber\" "
                                      "WHERE \"A_Privat\" = -1"));
        while (a.schritt()) {
            // A client is followed if any one of its four fields carries data. Clients already
            // fully erased drop out, so a second run finds none.
            for (int i = 0; i < 4; ++i)
                if (traegtDaten(kundenFelder().at(i), a.wert(i + 1))) {
                    privat.insert(a.ganzzahl(0));
                    break;
                }
        }
        if (!a.ok()) {
            b.fehler = a.fehler();
            return b;
        }
    }
    // Per private client: the latest year of their orders (0: one of them has no date) and the
    // numbers of their orders for the history.
    QHash<qint64, int> juengstes;
    QHash<qint64, QList<qint64>> kundenAuftraege;

    const QStringList felder = mieterFelder();
    // Row layout: 0 key, 1 AuftragVom, 2 AustauschAm, 3 A_ID, then the n fields of mieterFelder
    // from 4. Column 4 + n is the order number, or NULL when no history is kept.
    QStringList spalten{key, QStringLiteral("\"AuftragVom\""), QStringLiteral("\"AustauschAm\""),
                        QStringLiteral("\"A_ID\"")};
    for (const QString& f : felder)
        spalten << schema::q(f);
    spalten << (verlauf.da ? QStringLiteral("\"Auftragsnummer\"") : QStringLiteral("NULL"));
    // Keyset paging: each block continues after the last key seen, so rows from earlier blocks are
    // never reread.
    const QString lesen = QStringLiteral("SELECT %1 FROM \"T_Gesamt\" WHERE %2 > ? ORDER BY %2 "
                                         "LIMIT %3")
                              .arg(spalten.join(QStringLiteral(", ")), key)
                              .arg(kLeseBlock);
    // Starts below any key, so the first block begins with the smallest.
    qint64 ab = std::numeric_limits<qint64>::min();
    for (;;) {
        if (halt())
            return b;
        QList<Loeschung> faellige;
        int gelesen = 0;
        {
            Anweisung a(v, lesen);
            a.binde({ab});
            while (a.schritt()) {
                ++gelesen;
                // ab follows every row read, due or not, which is what moves the next block on.
                ab = a.ganzzahl(0);
                const QString vom = a.wert(1).toString();
                const QString am = a.wert(2).toString();
                const qint64 kunde = a.wert(3).isNull() ? -1 : a.ganzzahl(3);
                // A NULL order number becomes 0, which Verlauf::schreibe skips.
                const qint64 nummer = a.wert(4 + int(felder.size())).isNull()
                                          ? 0
                                          : a.ganzzahl(4 + int(felder.size()));
                if (privat.contains(kunde)) {
                    const int jahr = auftragsjahr(vom, am);
                    // Keeps the latest order year per private client; a 0 (an order without a
                    // date) is sticky. For example, 2019 then 2021 give 2021, but 2019, 0, 2021
                    // give 0, and such a client is never erased by rule.
                    auto it = juengstes.find(kunde);
                    if (it == juengstes.end())
                        juengstes.insert(kunde, jahr);
                    else if (*it != 0)
                        *it = jahr == 0 ? 0 : std::max(*it, jahr);
                    // Collected even for orders that are not due, because a later client erasure
                    // notes itself on all of them.
                    kundenAuftraege[kunde] << nummer;
                }
                const Faelligkeit fa = faellig(vom, am, heute, fristen);
                // Nothing is due unless the contact rule is.
                if (!fa.kontakt)
                    continue;
                Loeschung l{ab, nummer, {}};
                bool mieter = false, kontakt = false;
                for (int i = 0; i < felder.size(); ++i) {
                    // The first three fields of mieterFelder are the tenant's name and address.
                    // They need fa.mieter; the rest need only fa.kontakt.
                    const bool istMieter = i < 3;
                    if ((istMieter && !fa.mieter) || !traegtDaten(felder.at(i), a.wert(4 + i)))
                        continue;
                    l.felder << felder.at(i);
                    (istMieter ? mieter : kontakt) = true;
                }
                // Rows with nothing left to erase are neither counted nor written, which keeps
                // reruns at zero.
                if (l.felder.isEmpty())
                    continue;
                // One row can count toward both kontakt and mieter, but only once toward
                // auftraege.
                b.kontakt += kontakt ? 1 : 0;
                b.mieter += mieter ? 1 : 0;
                ++b.auftraege;
                faellige << l;
            }
            if (!a.ok()) {
                b.fehler = a.fehler();
                return b;
            }
        }
        // Written after the read has ended: a batch holds the write lock only briefly.
        for (qsizetype i = 0; !probe && i < faellige.size(); i += kSchreibBlock) {
            // mid past the end yields a shorter last batch; for example, 450 due rows give batches
            // of 200, 200 and 50.
            b.fehler = schreibeBlock(v, verlauf, faellige.mid(i, kSchreibBlock),
                                     QStringLiteral("T_Gesamt"), kNachRegel);
            if (b.fehler.istFehler())
                return b;
        }
        // A short block means the table has ended. A full block asks for another, even if that one
        // returns nothing.
        if (gelesen < kLeseBlock)
            break;
    }

    // Private clients none of whose orders is younger than their period.
    QList<Loeschung> kunden;
    for (auto it = juengstes.cbegin(); it != juengstes.cend(); ++it) {
        // Skips clients with an undated order (0) and clients with a recent one. With a latest
        // year of 2021 and 6 years, the client is erased from 2028-01-01.
        if (it.value() == 0 || heute < QDate(it.value() + fristen.kundeJahre + 1, 1, 1))
            continue;
        kunden << Loeschung{it.key(), 0, kundenFelder()};
    }
    // Counted in probe mode too, and before any cancel check.
    b.privatkunden = kunden.size();
    for (qsizetype i = 0; !probe && i < kunden.size(); i += kSchreibBlock) {
        if (halt())
            return b;
        Schreibtransaktion t(v);
        if (!t.ok()) {
            b.fehler = t.fehler();
            return b;
        }
        // For each client: its four fields in T_Auftraggeber, then one history row on each of its
        // orders gathered during the scan. The first failure stops further writes.
        for (const Loeschung& k : kunden.mid(i, kSchreibBlock)) {
            b.fehler = leere(v, QStringLiteral("T_Auftraggeber"), schema::q(QStringLiteral("A_ID")),
                             k.zeile, k.felder);
            for (qint64 nummer : kundenAuftraege.value(k.zeile))
                if (!b.fehler.istFehler())
                    b.fehler = verlauf.schreibe(v, nummer, kNachRegel, k.felder);
            if (b.fehler.istFehler())
                return b;
        }
        if (!t.commit()) {
            b.fehler = t.fehler();
            return b;
        }
    }
    return b;
}

// The claim is made inside a write transaction. The Letzter Lauf row is created with 0 if missing,
// then raised to today's number only if it is lower; exactly one changed row means this call won.
bool tageslaufFaellig(Verbindung& v, const QDate& heute) {
    if (!v.ok() || v.nurLesen())
        return false;
    Schreibtransaktion t(v);
    if (!t.ok())
        return false;
    if (legeAn(v).istFehler())
        return false;
    // yyyymmdd as an integer: 7 May 2024 gives 20240507, so a later day always compares greater.
    const qint64 tag = heute.year() * 10000 + heute.month() * 100 + heute.day();
    Anweisung neu(v, QStringLiteral("INSERT INTO %1 (\"Name\", \"Wert\") VALUES (?, 0) ON "
                                    "CONFLICT (\"Name\") DO NOTHING")
                         .arg(schema::q(kTabelle)));
    neu.binde({kLetzterLauf});
    if (!neu.ausfuehren())
        return false;
    Anweisung setze(v, QStringLiteral("UPDATE %1 SET \"Wert\" = ? WHERE \"Name\" = ? AND "
                                      "\"Wert\" < ?")
                           .arg(schema::q(kTabelle)));
    setze.binde({tag, kLetzterLauf, tag});
    // No changed row means today or a later day is already recorded, so another call claimed it.
    if (!setze.ausfuehren() || setze.geaendert() != 1)
        return false;
    return t.commit();
}

// On the first failure the remaining work is skipped, nothing is committed and 0 is returned.
qint64 loescheAufVerlangen(Verbindung& v, const QList<qint64>& zeilen, qint64 kunde,
                           DbFehler* fehler) {
    DbFehler f;
    qint64 n = 0;
    if (!v.ok() || !v.bereit()) {
        if (fehler)
            *fehler = v.fehler();
        return 0;
    }
    const Verlauf verlauf(v);
    // Declared before the transaction, so secure_delete is switched off only after the transaction
    // object is gone.
    const Ueberschreiben ueberschreiben(v);
    // A failed start stays in f, which makes the loop below stop at once.
    Schreibtransaktion t(v);
    f = t.fehler();
    const QStringList felder = mieterFelder();
    QStringList spalten;
    for (const QString& s : felder)
        spalten << schema::q(s);
    for (qint64 zeile : zeilen) {
        if (f.istFehler())
            break;
        // Column n, after the n fields, is the order number, or NULL when no history is kept.
        Anweisung a(
            v, QStringLiteral("SELECT %1, %2 FROM \"T_Gesamt\" WHERE %3 = ?")
                   .arg(spalten.join(QStringLiteral(", ")),
                        verlauf.da ? QStringLiteral("\"Auftragsnummer\"") : QStringLiteral("NULL"),
                        v.schluessel()));
        a.binde({zeile});
        Loeschung l{zeile, 0, {}};
        // A key with no row leaves felder empty and is skipped without error.
        if (a.schritt()) {
            for (int i = 0; i < felder.size(); ++i)
                if (traegtDaten(felder.at(i), a.wert(i)))
                    l.felder << felder.at(i);
            l.nummer = a.wert(int(felder.size())).isNull() ? 0 : a.ganzzahl(int(felder.size()));
        }
        f = a.fehler();
        if (f.istFehler() || l.felder.isEmpty())
            continue;
        f = leere(v, QStringLiteral("T_Gesamt"), v.schluessel(), zeile, l.felder);
        if (!f.istFehler())
            f = verlauf.schreibe(v, l.nummer, kAufVerlangen, l.felder);
        // Counts each order whose erasure was attempted. A failure ends the loop on the next pass
        // and makes the result 0.
        ++n;
    }
    // The client is erased even when zeilen is empty, as long as kunde > 0.
    if (!f.istFehler() && kunde > 0) {
        f = leere(v, QStringLiteral("T_Auftraggeber"), schema::q(QStringLiteral("A_ID")), kunde,
                  kundenFelder());
        // Each order of the client notes it in its history.
        QList<qint64> nummern;
        if (!f.istFehler() && verlauf.da) {
            // All of the client's orders are noted, not only those passed in zeilen; NULL numbers
            // are skipped.
            Anweisung a(v, QStringLiteral("SELECT %1 FROM \"T_Gesamt\" WHERE \"A_ID\" = ?")
                               .arg(schema::q(schema::kAuftragsnummer)));
            a.binde({kunde});
            while (a.schritt())
                if (!a.wert(0).isNull())
                    nummern << a.ganzzahl(0);
            f = a.fehler();
        }
        for (qint64 nummer : nummern)
            if (!f.istFehler())
                f = verlauf.schreibe(v, nummer, kAufVerlangen, kundenFelder());
    }
    if (!f.istFehler() && !t.commit())
        f = t.fehler();
    if (fehler)
        *fehler = f;
    // n counts only when everything was committed.
    return f.istFehler() ? 0 : n;
}

} // namespace aufbewahrung
