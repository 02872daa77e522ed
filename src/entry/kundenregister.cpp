#include "kundenregister.h"

#include "like.h"
#include "schema.h"
#include "startzustand.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace kundenregister {

namespace {

// Looks for the first client in table order that agrees with kunde; false on a failure.
bool finde(Verbindung& v, const Kunde& kunde, std::optional<qint64>* treffer, DbFehler* fehler) {
    const auto gleich = [&v](const char* feld) {
        return QStringLiteral(" AND ") + v.grossGleich(schema::q(QString::fromUtf8(feld)));
    };
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    // A phone number without letters (the usual one) can only agree with the very same text: no
    // other character's upper case is an ASCII digit, blank or sign. The phone's index then hands
    // over the few clients that have it, instead of the whole register.
    const QString& telefon = kunde.felder[4];
    bool ohneBuchstaben = !telefon.isEmpty();
    for (const QChar c : telefon)
        ohneBuchstaben = ohneBuchstaben && c.unicode() < 0x80 && !c.isLetter();
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE (%3 <> 0) = (? <> 0)")
            .arg(schema::q(QStringLiteral("A_ID")), schema::q(global().TabAuftraggeber),
                 schema::q(QStringLiteral("A_Privat"))) +
        (ohneBuchstaben ? QStringLiteral(" AND %1 = ?")
                              .arg(v.sortierung(schema::q(QStringLiteral("A_Telefon"))))
                        : QString()) +
        gleich("A_Name") + gleich("A_Wohnort") + gleich("A_Strasse") + gleich("A_Hausnummer") +
        gleich("A_Telefon") + QStringLiteral(" ORDER BY %1 LIMIT 1").arg(v.schluessel());
    if (!q.prepare(sql)) {
        *fehler = v.fehlerVon(q);
        return false;
    }
    q.addBindValue(kunde.privat ? 1 : 0);
    if (ohneBuchstaben)
        q.addBindValue(telefon);
    for (const QString& f : kunde.felder)
        q.addBindValue(gross(f));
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
    QSqlQuery q(v.db());
    if (!q.prepare(schema::einfuegen(global().TabAuftraggeber,
                                     {QStringLiteral("A_Name"), QStringLiteral("A_Wohnort"),
                                      QStringLiteral("A_Strasse"), QStringLiteral("A_Hausnummer"),
                                      QStringLiteral("A_Telefon"), QStringLiteral("A_Privat")}) +
                   QStringLiteral(" RETURNING \"A_ID\""))) {
        *fehler = v.fehlerVon(q);
        return 0;
    }
    for (const QString& f : kunde.felder)
        q.addBindValue(f);
    q.addBindValue(schema::wahrheit(kunde.privat));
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
                          .arg(global().TabAuftraggeber)};
        return 0;
    }
    return wert.toLongLong();
}

} // namespace

QString gross(const QString& text) {
    return grossDeutsch(text);
}

Ergebnis suche(const QString& pfad, const Kunde& kunde, bool speichern) {
    Ergebnis e;
    Verbindung v(pfad);
    if (!v.ok()) {
        e.fehler = v.fehler();
        return e;
    }
    std::optional<qint64> treffer;
    if (!speichern) {
        if (finde(v, kunde, &treffer, &e.fehler)) {
            e.art = treffer ? Ergebnis::Art::Vorhanden : Ergebnis::Art::Neu;
            e.id = treffer.value_or(0);
        }
        return e;
    }
    Schreibtransaktion t(v);
    if (!t.ok()) {
        e.fehler = t.fehler();
        return e;
    }
    // No other workstation tests and inserts between this test and this insert.
    e.fehler = v.sperreDublettentest();
    if (e.fehler.istFehler())
        return e;
    if (!finde(v, kunde, &treffer, &e.fehler))
        return e;
    if (treffer) {
        e.art = Ergebnis::Art::Vorhanden;
        e.id = *treffer;
        return e; // nothing written; the guard ends the transaction
    }
    e.id = fuegeEin(v, kunde, &e.fehler);
    if (e.fehler.istFehler())
        return e;
    if (!t.commit()) {
        e.fehler = t.fehler();
        e.id = 0;
        return e;
    }
    e.art = Ergebnis::Art::Gespeichert;
    return e;
}

} // namespace kundenregister
