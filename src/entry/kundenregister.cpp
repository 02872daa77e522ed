#include "kundenregister.h"

#include "schema.h"
#include "startzustand.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <sqlite3.h>

namespace kundenregister {

namespace {

const char* const kFunktion = "vardel_gross_gleich";

// vardel_gross_gleich(wert, schluessel): 1 when gross(wert) equals schluessel (already upper
// case), 0 otherwise, NULL for a NULL value. Runs once per client and field during the test, so
// the common case of a pure ASCII value is compared byte by byte without any conversion: for
// ASCII, German upper case only maps a-z to A-Z.
void grossGleich(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL agrees with nothing
    const auto* w = sqlite3_value_text(argv[0]);
    const int wn = sqlite3_value_bytes(argv[0]);
    const auto* s = sqlite3_value_text(argv[1]);
    const int sn = sqlite3_value_bytes(argv[1]);
    if (!w || !s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    int i = 0;
    for (; i < wn && w[i] < 0x80; ++i) {
        const unsigned char c = w[i];
        const unsigned char g = (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
        // Upper case maps every character on its own, so an ASCII prefix of the value stays the
        // prefix of its upper case: a difference here is final.
        if (i >= sn || s[i] != g) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    if (i == wn) {
        sqlite3_result_int(ctx, wn == sn ? 1 : 0);
        return;
    }
    const QByteArray g = gross(QString::fromUtf8(reinterpret_cast<const char*>(w), wn)).toUtf8();
    sqlite3_result_int(ctx, g == QByteArrayView(reinterpret_cast<const char*>(s), sn) ? 1 : 0);
}

// Looks for the first client in table order that agrees with kunde; false on a failure.
bool finde(Verbindung& v, const Kunde& kunde, std::optional<qint64>* treffer, DbFehler* fehler) {
    const int rc = v.handle()
                       ? sqlite3_create_function_v2(v.handle(), kFunktion, 2,
                                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                    grossGleich, nullptr, nullptr, nullptr)
                       : SQLITE_MISUSE;
    if (rc != SQLITE_OK) {
        *fehler = {rc, QString::fromUtf8(sqlite3_errstr(rc))};
        return false;
    }
    const auto gleich = [](const char* feld) {
        return QStringLiteral(" AND %1(%2, ?)").arg(QLatin1String(kFunktion), schema::q(feld));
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
        QStringLiteral("SELECT %1 FROM %2 WHERE (%3 <> 0) = ?")
            .arg(schema::q(QStringLiteral("A_ID")), schema::q(global().TabAuftraggeber),
                 schema::q(QStringLiteral("A_Privat"))) +
        (ohneBuchstaben ? QStringLiteral(" AND %1 COLLATE NOCASE = ?")
                              .arg(schema::q(QStringLiteral("A_Telefon")))
                        : QString()) +
        gleich("A_Name") + gleich("A_Wohnort") + gleich("A_Strasse") + gleich("A_Hausnummer") +
        gleich("A_Telefon") + QStringLiteral(" ORDER BY rowid LIMIT 1");
    if (!q.prepare(sql)) {
        *fehler = fehlerAus(q);
        return false;
    }
    q.addBindValue(kunde.privat ? 1 : 0);
    if (ohneBuchstaben)
        q.addBindValue(telefon);
    for (const QString& f : kunde.felder)
        q.addBindValue(gross(f));
    if (!q.exec()) {
        *fehler = fehlerAus(q);
        return false;
    }
    if (q.next())
        *treffer = q.value(0).toLongLong();
    const bool gelesen = !q.lastError().isValid();
    if (!gelesen)
        *fehler = fehlerAus(q);
    q.finish();
    return gelesen;
}

qint64 fuegeEin(Verbindung& v, const Kunde& kunde, DbFehler* fehler) {
    QSqlQuery q(v.db());
    if (!q.prepare(schema::einfuegen(global().TabAuftraggeber,
                                     {QStringLiteral("A_Name"), QStringLiteral("A_Wohnort"),
                                      QStringLiteral("A_Strasse"), QStringLiteral("A_Hausnummer"),
                                      QStringLiteral("A_Telefon"), QStringLiteral("A_Privat")}))) {
        *fehler = fehlerAus(q);
        return 0;
    }
    for (const QString& f : kunde.felder)
        q.addBindValue(f);
    q.addBindValue(schema::wahrheit(kunde.privat));
    if (!q.exec()) {
        *fehler = fehlerAus(q);
        return 0;
    }
    // The id of the record this statement added, whatever else the table holds.
    return q.lastInsertId().toLongLong();
}

} // namespace

QString gross(const QString& text) {
    static const QLocale deutsch(QLocale::German, QLocale::Germany);
    return deutsch.toUpper(text);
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
