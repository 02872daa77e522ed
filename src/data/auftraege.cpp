/*
 * Stores, reads and changes orders in the order table, each write in one transaction together with
 * its history rows. speichere inserts the order's column/value pairs. Where the database numbers
 * orders, it first takes the next number through the connection's own SQL and adds a creation row
 * to the history. aendere rereads the stored row and refuses if any field differs from the
 * caller's earlier copy. Otherwise it updates only the fields that differ and writes one history
 * row per changed field; liesZeile is the shared reader, and gleich decides what counts as a
 * change.
 */
#include "auftraege.h"

#include "anweisung.h"
#include "schema.h"
#include "verlauf.h"

#include <QDateTime>
#include <QSqlQuery>

namespace auftraege {

namespace {

// The next order number, taken inside the open write transaction.
DbFehler naechsteNummer(Verbindung& v, qint64& nummer) {
    // Every statement from the connection is stepped to its end. Only the first column of the
    // first row of the last statement is taken as the number; for example, a last statement
    // yielding 57 gives nummer 57.
    const QStringList sql = v.naechsteNummerSql();
    for (int i = 0; i < sql.size(); ++i) {
        Anweisung a(v, sql.at(i));
        const bool zeile = a.schritt();
        if (zeile && i == sql.size() - 1)
            nummer = a.ganzzahl(0);
        while (zeile && a.schritt()) {
        }
        if (!a.ok())
            return a.fehler();
    }
    // nummer comes in as the caller's 0, so no row or a non-positive value is reported as error 1.
    if (nummer <= 0)
        return {1, QStringLiteral("Es konnte keine Auftragsnummer vergeben werden.")};
    return {};
}

// Two NULLs are equal, and NULL never equals a value, not even an empty text. Other values compare
// as text, so an integer 5 equals the text "5".
bool gleich(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// The order as its row keeps it, read inside the caller's transaction.
bool liesZeile(Verbindung& v, qint64 nummer, Auftrag& a, DbFehler& f) {
    // Selects every field column in Feld order, so result index i is field i.
    QStringList spalten;
    for (int i = 0; i < Auftrag::kAnzahl; ++i)
        spalten << schema::q(Auftrag::spalte(Auftrag::Feld(i)));
    Anweisung q(v, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(spalten.join(QStringLiteral(", ")), schema::q(Auftrag::tabelle()),
                            schema::q(schema::kAuftragsnummer)));
    q.binde({nummer});
    const bool da = q.schritt();
    if (da) {
        QHash<QString, QVariant> zeile;
        for (int i = 0; i < Auftrag::kAnzahl; ++i)
            zeile.insert(Auftrag::spalte(Auftrag::Feld(i)), q.wert(i));
        a = Auftrag::ausZeile(zeile);
    }
    // Drains any further rows so the statement has finished before its error is read.
    while (q.schritt()) {
    }
    f = q.fehler();
    // No row and no error becomes kKeinAktuellerDatensatz naming the number.
    if (!da && !f.istFehler())
        f = {kKeinAktuellerDatensatz,
             QStringLiteral("Der Auftrag %1 ist nicht vorhanden.").arg(nummer)};
    return da && !f.istFehler();
}

} // namespace

DbFehler speichere(Verbindung& v, const Auftrag& a, DbFehler* unbestaetigt, qint64* nummer) {
    if (nummer)
        *nummer = 0;
    if (!v.ok() || !v.bereit())
        return v.fehler();
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    qint64 nr = 0;
    const bool mitNummer = v.mitAuftragsnummer();
    if (mitNummer) {
        if (const DbFehler f = naechsteNummer(v, nr); f.istFehler())
            return f;
    }
    // The number is appended after the order's own columns, so the column names and the bound
    // values stay in the same order.
    auto zeile = a.zeile();
    if (mitNummer)
        zeile.append({schema::kAuftragsnummer, nr});
    QStringList spalten;
    for (const auto& [spalte, wert] : zeile)
        spalten << spalte;
    QSqlQuery q(v.db());
    if (!q.prepare(schema::einfuegen(Auftrag::tabelle(), spalten)))
        return v.fehlerVon(q);
    for (const auto& [spalte, wert] : zeile)
        q.addBindValue(wert);
    if (!q.exec())
        return v.fehlerVon(q);
    // Releases the insert statement before the history write in the same transaction.
    q.finish();
    if (mitNummer) {
        if (const DbFehler f = verlauf::schreibe(v, nr, verlauf::kAngelegt, {}, {}); f.istFehler())
            return f;
    }
    if (!t.commit())
        return t.fehler();
    if (unbestaetigt)
        *unbestaetigt = t.unbestaetigtWeil();
    if (nummer)
        *nummer = nr;
    return {};
}

// Without order numbers there is nothing to look up by, so every nummer reads as not present.
Auftrag lies(Verbindung& v, qint64 nummer, DbFehler* fehler) {
    Auftrag a;
    DbFehler f;
    if (!v.ok() || !v.bereit())
        f = v.fehler();
    else if (!v.mitAuftragsnummer())
        f = {kKeinAktuellerDatensatz,
             QStringLiteral("Der Auftrag %1 ist nicht vorhanden.").arg(nummer)};
    else
        liesZeile(v, nummer, a, f);
    if (fehler)
        *fehler = f;
    return a;
}

DbFehler aendere(Verbindung& v, qint64 nummer, const Auftrag& vorher, const Auftrag& neu,
                 DbFehler* unbestaetigt) {
    if (!v.ok() || !v.bereit())
        return v.fehler();
    if (!v.mitAuftragsnummer())
        return {kKeinAktuellerDatensatz,
                QStringLiteral("Der Auftrag %1 ist nicht vorhanden.").arg(nummer)};
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    // Reread inside the write transaction, so the comparison and the update see the same row.
    Auftrag gespeichert;
    DbFehler f;
    if (!liesZeile(v, nummer, gespeichert, f))
        return f;
    const auto alt = vorher.zeile();
    const auto jetzt = gespeichert.zeile();
    const auto soll = neu.zeile();
    // Changed meanwhile: refused, naming the change the history knows of.
    for (int i = 0; i < alt.size(); ++i) {
        // The first field where vorher and the stored row differ decides the refusal. Its last
        // history entry names who changed it, where and when; the time is formatted when it parses
        // as ISO, else shown as stored, and a failed lookup leaves that part out.
        if (gleich(alt.at(i).second, jetzt.at(i).second))
            continue;
        const QString feld = alt.at(i).first;
        DbFehler lf;
        const verlauf::Eintrag e = verlauf::letzteAenderung(v, nummer, feld, &lf);
        QString wer;
        if (e.nummer != 0) {
            const QDateTime zeit = QDateTime::fromString(e.zeit, Qt::ISODate);
            wer = QStringLiteral(" von %1 (%2) am %3")
                      .arg(e.benutzer, e.arbeitsplatz,
                           zeit.isValid() ? zeit.toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm"))
                                          : e.zeit);
        }
        return {
            1,
            QStringLiteral("Der Auftrag %1 wurde inzwischen%2 geändert (%3). Bitte "
                           "übernehmen Sie ihn neu.")
                .arg(nummer)
                .arg(wer,
                     Auftrag::beschriftung(Auftrag::Feld(i)).remove(QLatin1Char(':')).trimmed()),
            DbFehler::Art::Abgelehnt};
    }
    QStringList teile;
    QVariantList werte;
    // Compared with the stored row, which at this point equals vorher field for field.
    for (int i = 0; i < soll.size(); ++i) {
        if (gleich(soll.at(i).second, jetzt.at(i).second))
            continue;
        teile << schema::q(soll.at(i).first) + QStringLiteral(" = ?");
        werte << soll.at(i).second;
    }
    // Nothing differs: returns before the commit, having written nothing.
    if (teile.isEmpty())
        return {};
    {
        Anweisung u(v, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(schema::q(Auftrag::tabelle()), teile.join(QStringLiteral(", ")),
                                schema::q(schema::kAuftragsnummer)));
        u.binde(werte);
        // The order number is bound after the values, for the WHERE placeholder.
        u.binde(werte.size() + 1, nummer);
        if (!u.ausfuehren())
            return u.fehler();
        // Anything other than exactly one changed row is reported as the order not being present.
        if (u.geaendert() != 1)
            return {kKeinAktuellerDatensatz,
                    QStringLiteral("Der Auftrag %1 ist nicht vorhanden.").arg(nummer)};
    }
    for (int i = 0; i < soll.size(); ++i) {
        if (gleich(soll.at(i).second, jetzt.at(i).second))
            continue;
        // The old value comes from the stored row and the new one from neu, one history row per
        // written field.
        f = verlauf::schreibe(v, nummer, soll.at(i).first, jetzt.at(i).second, soll.at(i).second);
        if (f.istFehler())
            return f;
    }
    if (!t.commit())
        return t.fehler();
    if (unbestaetigt)
        *unbestaetigt = t.unbestaetigtWeil();
    return {};
}

} // namespace auftraege
