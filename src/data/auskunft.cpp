#include "auskunft.h"

#include "anweisung.h"
#include "filter.h"
#include "kunden.h"
#include "like.h"
#include "schema.h"

#include <QMap>
#include <algorithm>

namespace auskunft {

namespace {

// Rows of the name's index stretch up to which it is read as it is, and as far as it is counted
// when the street's index may be narrower.
constexpr qint64 kWenige = 100;
constexpr qint64 kGenug = 20000;

QStringList auftragsSpalten(Verbindung& v, bool mitNummer) {
    QStringList s{v.schluessel()};
    for (int i = 0; i < Auftrag::kAnzahl; ++i)
        s << schema::q(Auftrag::spalte(Auftrag::Feld(i)));
    s << (mitNummer ? schema::q(schema::kAuftragsnummer) : QStringLiteral("NULL"));
    return s;
}

// Reads the orders of a query into funde (by row key), marking them with rolle.
DbFehler lies(Verbindung& v, const QString& sql, const QVariantList& parameter,
              const QString& rolle, QMap<qint64, Fund>& funde) {
    Anweisung a(v, sql);
    a.binde(parameter);
    while (a.schritt()) {
        const qint64 zeile = a.ganzzahl(0);
        Fund& f = funde[zeile];
        if (!f.rolle.isEmpty()) {
            if (!f.rolle.contains(rolle))
                f.rolle += QStringLiteral(", ") + rolle;
            continue;
        }
        f.zeile = zeile;
        f.rolle = rolle;
        for (int i = 0; i < Auftrag::kAnzahl; ++i)
            f.auftrag.setze(Auftrag::Feld(i), a.wert(i + 1));
        const QVariant n = a.wert(Auftrag::kAnzahl + 1);
        f.nummer = n.isNull() ? 0 : n.toLongLong();
    }
    return a.fehler();
}

// The orders whose tenant has this name, street and house number.
DbFehler mieter(Verbindung& v, const Person& p, bool mitNummer, QMap<qint64, Fund>& funde) {
    if (p.name.isEmpty())
        return {};
    // The name's index narrows the rows to the text stretches of the name's spellings (the
    // engine reads them from the index, where a stretch of numbers or blobs beside them would
    // make it read the table); the three comparisons in German upper case decide.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ")
                      .arg(auftragsSpalten(v, mitNummer).join(QStringLiteral(", ")),
                           schema::q(Auftrag::tabelle()));
    QVariantList parameter;
    QStringList bereiche;
    if (v.nocaseIndexe()) {
        for (const filter::Bereich& b : filter::bereiche(p.name)) {
            if (b.art != filter::Bereich::Art::Text)
                continue;
            const filter::Teil t = filter::bereichSql(QStringLiteral("M_Name"), b);
            bereiche << QLatin1Char('(') + t.sql + QLatin1Char(')');
            parameter << t.parameter;
        }
    }
    QString eingegrenzt =
        bereiche.isEmpty()
            ? QStringLiteral("1 = 1")
            : QLatin1Char('(') + bereiche.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // A very common surname has a long stretch, every row of which is read from the table; the
    // street's sort index (its German key) then narrows the rows far more. It is taken only for a
    // street of plain letters and umlauts, whose German key every spelling of it shares.
    if (v.nocaseIndexe() && !bereiche.isEmpty() && !p.strasse.isEmpty() &&
        std::all_of(p.strasse.cbegin(), p.strasse.cend(), [](QChar c) {
            return c.unicode() < 0x80 || QString::fromUtf8("äöüÄÖÜßẞ").contains(c);
        })) {
        const auto anzahl = [&v](const QString& wo, const QVariantList& werte, qint64 hoechstens) {
            Anweisung a(v, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT "
                                          "%3)")
                               .arg(schema::q(Auftrag::tabelle()), wo)
                               .arg(hoechstens));
            a.binde(werte);
            return a.schritt() ? a.ganzzahl(0) : hoechstens;
        };
        const QString schluessel = QStringLiteral("%1 = %2").arg(
            schema::deutscherSchluessel(schema::q(QStringLiteral("M_Strasse"))),
            schema::deutscherSchluessel(QStringLiteral("?")));
        // Both counted from their index alone, each at most as far as the other could matter.
        const qint64 namen = anzahl(eingegrenzt, parameter, kGenug);
        if (namen > kWenige && anzahl(schluessel, {p.strasse}, namen) < namen) {
            eingegrenzt = schluessel;
            parameter = {p.strasse};
        }
    }
    sql += eingegrenzt;
    for (const auto& [feld, wert] : {std::pair{QStringLiteral("M_Name"), p.name},
                                     std::pair{QStringLiteral("M_Strasse"), p.strasse},
                                     std::pair{QStringLiteral("M_Hausnummer"), p.hausnummer}}) {
        sql += QStringLiteral(" AND ") + v.grossGleich(schema::q(feld));
        parameter << grossDeutsch(wert);
    }
    return lies(v, sql, parameter, QStringLiteral("Mieter"), funde);
}

} // namespace

Ergebnis suche(Verbindung& v, const Person& p) {
    Ergebnis e;
    e.person = p;
    if (!v.ok() || !v.bereit()) {
        e.fehler = v.fehler();
        return e;
    }
    Lesetransaktion lesen(v);
    e.fristen = aufbewahrung::lies(v, &e.fehler);
    DbFehler f;
    bool mitNummer = false;
    for (const Spalte& s : v.spalten(Auftrag::tabelle(), &f))
        mitNummer = mitNummer || s.name == schema::kAuftragsnummer;
    QMap<qint64, Fund> funde;
    Person alsMieter = p;
    if (p.kundeId > 0) {
        e.kunde = kunden::mitId(v, p.kundeId, &e.fehler);
        if (e.kunde) {
            alsMieter.name = e.kunde->text(Kunde::AName);
            alsMieter.strasse = e.kunde->text(Kunde::AStrasse);
            alsMieter.hausnummer = e.kunde->text(Kunde::AHausnummer);
        }
        e.fehler =
            lies(v,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                     .arg(auftragsSpalten(v, mitNummer).join(QStringLiteral(", ")),
                          schema::q(Auftrag::tabelle()), schema::q(Auftrag::spalte(Auftrag::AId))),
                 {p.kundeId}, QStringLiteral("Auftraggeber"), funde);
    }
    if (!e.fehler.istFehler())
        e.fehler = mieter(v, alsMieter, mitNummer, funde);
    int juengstes = -1;
    for (Fund& fund : funde) {
        const QString vom = fund.auftrag.text(Auftrag::AuftragVom);
        const QString am =
            werte::fuerSpalte(Feldart::Datum, fund.auftrag.wert(Auftrag::AustauschAm)).toString();
        fund.kontaktLoeschtag = aufbewahrung::kontaktLoeschtag(vom, am, e.fristen);
        fund.mieterLoeschtag = aufbewahrung::mieterLoeschtag(vom, am, e.fristen);
        if (fund.rolle.contains(QLatin1String("Auftraggeber"))) {
            const int jahr = aufbewahrung::auftragsjahr(vom, am);
            juengstes = jahr == 0 || juengstes == 0 ? 0 : std::max(juengstes, jahr);
        }
        if (fund.nummer > 0 && !e.fehler.istFehler())
            fund.verlauf = verlauf::lies(v, fund.nummer, &e.fehler);
        e.auftraege << fund;
    }
    if (e.kunde && e.kunde->wahr(Kunde::APrivat) && juengstes > 0)
        e.kundeLoeschtag = QDate(juengstes + e.fristen.kundeJahre + 1, 1, 1);
    return e;
}

} // namespace auskunft
