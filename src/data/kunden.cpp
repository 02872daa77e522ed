#include "kunden.h"

#include "anweisung.h"
#include "like.h"
#include "schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kunden {

namespace {

// The fields a client's own entry holds, the counter (its id) left out.
QList<Kunde::Feld> eigeneFelder() {
    QList<Kunde::Feld> f;
    for (int i = 0; i < Kunde::kAnzahl; ++i)
        if (Kunde::Feld(i) != Kunde::AId)
            f << Kunde::Feld(i);
    return f;
}

} // namespace

std::optional<Kunde> mitId(Verbindung& v, qint64 id, DbFehler* fehler) {
    if (!v.ok()) {
        if (fehler)
            *fehler = v.fehler();
        return std::nullopt;
    }
    QStringList spalten;
    for (int i = 0; i < Kunde::kAnzahl; ++i)
        spalten << schema::q(Kunde::spalte(Kunde::Feld(i)));
    Anweisung a(v, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                       .arg(spalten.join(QStringLiteral(", ")), schema::q(Kunde::tabelle()),
                            schema::q(Kunde::spalte(Kunde::AId)), v.schluessel()));
    a.binde(1, id);
    if (!a.schritt()) {
        if (fehler)
            *fehler = a.fehler();
        return std::nullopt;
    }
    Kunde k;
    for (int i = 0; i < Kunde::kAnzahl; ++i)
        k.setze(Kunde::Feld(i), a.wert(i));
    return k;
}

bool finde(Verbindung& v, const Kunde& kunde, std::optional<qint64>* treffer, DbFehler* fehler) {
    static constexpr Kunde::Feld kTexte[] = {Kunde::AName, Kunde::AWohnort, Kunde::AStrasse,
                                             Kunde::AHausnummer, Kunde::ATelefon};
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    // A phone number without letters (the usual one) can only agree with the very same text: no
    // other character's upper case is an ASCII digit, blank or sign. The phone's index then hands
    // over the few clients that have it, instead of the whole register.
    const QString telefon = kunde.text(Kunde::ATelefon);
    bool ohneBuchstaben = !telefon.isEmpty();
    for (const QChar c : telefon)
        ohneBuchstaben = ohneBuchstaben && c.unicode() < 0x80 && !c.isLetter();
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3 <> 0) = (? <> 0)")
                      .arg(schema::q(Kunde::spalte(Kunde::AId)), schema::q(Kunde::tabelle()),
                           schema::q(Kunde::spalte(Kunde::APrivat)));
    if (ohneBuchstaben)
        sql += QStringLiteral(" AND %1 = ?")
                   .arg(v.sortierung(schema::q(Kunde::spalte(Kunde::ATelefon))));
    for (const Kunde::Feld f : kTexte)
        sql += QStringLiteral(" AND ") + v.grossGleich(schema::q(Kunde::spalte(f)));
    sql += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(v.schluessel());
    if (!q.prepare(sql)) {
        *fehler = v.fehlerVon(q);
        return false;
    }
    q.addBindValue(kunde.wahr(Kunde::APrivat) ? 1 : 0);
    if (ohneBuchstaben)
        q.addBindValue(telefon);
    for (const Kunde::Feld f : kTexte)
        q.addBindValue(grossDeutsch(kunde.text(f)));
    if (!q.exec()) {
        *fehler = v.fehlerVon(q);
        return false;
    }
    if (q.next())
        *treffer = q.value(0).toLongLong();
    const bool gelesen = !q.lastError().isValid();
    if (!gelesen)
        *fehler = v.fehlerVon(q);
    q.finish();
    return gelesen;
}

qint64 fuegeEin(Verbindung& v, const Kunde& kunde, DbFehler* fehler) {
    QStringList spalten;
    for (const Kunde::Feld f : eigeneFelder())
        spalten << Kunde::spalte(f);
    QSqlQuery q(v.db());
    if (!q.prepare(schema::einfuegen(Kunde::tabelle(), spalten) +
                   QStringLiteral(" RETURNING %1").arg(schema::q(Kunde::spalte(Kunde::AId))))) {
        *fehler = v.fehlerVon(q);
        return 0;
    }
    for (const Kunde::Feld f : eigeneFelder()) {
        // The texts as typed: an empty box is an empty text, not a missing one.
        const QVariant w = werte::fuerSpalte(Kunde::art(f), kunde.wert(f));
        q.addBindValue(Kunde::art(f) == Feldart::Text && w.isNull() ? QVariant(QString("")) : w);
    }
    // The id comes from the insert itself, whatever else the table holds.
    if (!q.exec() || !q.next()) {
        *fehler = v.fehlerVon(q);
        if (!fehler->istFehler())
            *fehler = {1, QStringLiteral("Die neue Nummer des Auftraggebers fehlt.")};
        return 0;
    }
    // Only a counter gives the id: a column without one (a text column, a plain number column)
    // gives none or whatever its default is, and an order could never name this client.
    const QVariant wert = q.value(0);
    q.finish();
    const int typ = wert.typeId();
    const bool ganzzahl = typ == QMetaType::LongLong || typ == QMetaType::ULongLong ||
                          typ == QMetaType::Int || typ == QMetaType::UInt;
    if (wert.isNull() || !ganzzahl || wert.toLongLong() <= 0) {
        *fehler = {1, QStringLiteral("Die Datenbank hat dem neuen Auftraggeber keine Nummer "
                                     "gegeben: Das Feld A_ID der Tabelle %1 zählt nicht. Der "
                                     "Auftraggeber wurde nicht gespeichert.")
                          .arg(Kunde::tabelle())};
        return 0;
    }
    return wert.toLongLong();
}

DbFehler aendere(Verbindung& v, const Kunde& kunde) {
    if (!v.ok() || !v.bereit())
        return v.fehler();
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    QStringList zuweisungen;
    for (const Kunde::Feld f : eigeneFelder())
        zuweisungen << schema::q(Kunde::spalte(f)) + QStringLiteral(" = ?");
    QSqlQuery q(v.db());
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(schema::q(Kunde::tabelle()), zuweisungen.join(QStringLiteral(", ")),
                            schema::q(Kunde::spalte(Kunde::AId)))))
        return v.fehlerVon(q);
    for (const Kunde::Feld f : eigeneFelder())
        q.addBindValue(werte::fuerSpalte(Kunde::art(f), kunde.wert(f)));
    q.addBindValue(kunde.wert(Kunde::AId));
    if (!q.exec())
        return v.fehlerVon(q);
    q.finish();
    if (!t.commit())
        return t.fehler();
    return {};
}

} // namespace kunden
