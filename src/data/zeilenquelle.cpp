#include "zeilenquelle.h"

#include "auftragsstatus.h"
#include "verlauf.h"

#include "anweisung.h"
#include "schema.h"

#include <algorithm>

namespace {

// Appends the first column of every row of a (a row key each); false, with f set, on a failure.
bool liesSchluessel(Anweisung& a, std::vector<qint64>& ids, DbFehler& f) {
    while (a.schritt())
        ids.push_back(a.ganzzahl(0));
    if (!a.ok()) {
        f = a.fehler();
        return false;
    }
    return true;
}

// Rows per page of rowids; rows and pages kept.
constexpr int kBlock = 100;
constexpr int kCacheZeilen = 5000;
constexpr size_t kSeitenMax = 400;

// Failure number of an action without an open database (the engine's "misuse").
constexpr int kOhneDatenbank = 21;

// Failure number of a write refused because another writer changed the row meanwhile.
constexpr int kGeaendert = 3197;

const DbFehler kNichtOffen{kOhneDatenbank, QStringLiteral("keine offene Datenbank")};

} // namespace

Zeilenquelle::Zeilenquelle(const QString& tabelle) : m_tabelle(tabelle) {}

Zeilenquelle::~Zeilenquelle() = default;

bool Zeilenquelle::oeffne(const QString& ort) {
    uebernimm({});
    m_bereichLeser.reset();
    m_v.reset();
    m_felder.clear();
    m_ganzzahl.clear();
    m_klauseln.clear();
    m_sortSpalte = -1;
    m_absteigend = false;
    m_fehler = {};

    auto v = std::make_unique<Verbindung>(ort);
    if (!v->ok()) {
        m_fehler = v->fehler();
        return false;
    }
    // Every column the table has, in its order, so that columns unknown to the program show.
    const QList<Spalte> spalten = v->spalten(m_tabelle, &m_fehler);
    if (spalten.isEmpty())
        return false;
    QStringList felder;
    QVector<bool> ganz;
    for (const Spalte& sp : spalten) {
        felder << sp.name;
        ganz << sp.ganzzahl;
    }
    QStringList quoted, gekuerzt;
    for (int c = 0; c < felder.size(); ++c) {
        const QString f = schema::q(felder[c]);
        quoted << f;
        // A text or blob reaches the program cut: one character more than a cell shows tells
        // that there is more.
        gekuerzt << (ganz[c] ? f : v->gekuerzt(f, kAnzeigeZeichen + 1));
    }
    m_ausdruecke = quoted;
    m_statusSpalte = -1;
    // The orders show their state beside their own columns (one short look per row read).
    if (m_tabelle == QLatin1String("T_Gesamt") && felder.contains(schema::kAuftragsnummer) &&
        v->mitAuftragsnummer()) {
        const QString status =
            QStringLiteral("coalesce((SELECT s.\"Status\" FROM %1 AS s WHERE s.%2 = %3.%2), '%4')")
                .arg(schema::q(schema::kAuftragTabelle), schema::q(schema::kAuftragsnummer),
                     schema::q(m_tabelle), auftragsstatus::name(auftragsstatus::Status::Erfasst));
        m_statusSpalte = int(felder.size());
        felder << schema::kStatusSpalte;
        ganz << false;
        quoted << status;
        gekuerzt << status;
        m_ausdruecke << status;
    }
    m_felder = felder;
    m_ganzzahl = ganz;
    m_spaltenSql = quoted.join(QStringLiteral(", "));
    m_anzeigeSql = gekuerzt.join(QStringLiteral(", "));
    m_v = std::move(v);

    Ergebnis e;
    if (!lies({}, -1, false, true, e)) {
        m_v.reset();
        m_felder.clear();
        m_ganzzahl.clear();
        return false;
    }
    uebernimm(std::move(e));
    return true;
}

bool Zeilenquelle::ganzeTabelle() {
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    Ergebnis e;
    if (!lies({}, -1, false, true, e))
        return false;
    m_klauseln.clear();
    m_sortSpalte = -1;
    m_absteigend = false;
    uebernimm(std::move(e));
    return true;
}

bool Zeilenquelle::filtere(const QList<filter::Klausel>& klauseln) {
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    const QList<filter::Klausel> alle = m_klauseln + klauseln;
    m_alleSchluessel = false;
    Ergebnis e;
    if (!lies(alle, m_sortSpalte, m_absteigend, true, e))
        return false;
    m_klauseln = alle;
    uebernimm(std::move(e));
    return true;
}

bool Zeilenquelle::sortiere(int spalte, bool absteigend) {
    if (!m_v || spalte >= m_felder.size())
        return false;
    // The same rows in another order: a filtered result is read again (its keys in the new
    // order); the whole table keeps its count and reads its first page in the new order.
    Ergebnis e;
    e.maxId = m_maxId;
    e.minId = m_minId;
    e.dicht = m_dicht;
    e.anzahl = m_basisAnzahl;
    if (!lies(m_klauseln, spalte, absteigend, !m_klauseln.isEmpty(), e))
        return false;
    m_sortSpalte = spalte;
    m_absteigend = absteigend;
    uebernimm(std::move(e));
    return true;
}

// The order of a result: by rowid, or by a column (texts in German order, as the indexes hold
// them) and then by rowid; umgekehrt gives the same order from its end.
QString Zeilenquelle::ordnung(int sortSpalte, bool absteigend, bool umgekehrt) const {
    const bool ab = absteigend != umgekehrt;
    const QString richtung = ab ? QStringLiteral(" DESC") : QString();
    const QString zeile = m_v->schluessel();
    if (sortSpalte < 0)
        return zeile + richtung;
    const QString feld = m_felder.value(sortSpalte);
    if (sortSpalte == m_statusSpalte)
        return m_ausdruecke.value(sortSpalte) + richtung + QStringLiteral(", ") + zeile + richtung;
    const QString spalte = m_ganzzahl.value(sortSpalte)
                               ? schema::q(feld) + richtung + m_v->leereZuerst(ab)
                               : m_v->kopfOrdnung(m_tabelle, feld, ab);
    return spalte + QStringLiteral(", ") + zeile + richtung;
}

// The whole table's highest and lowest rowid in the snapshot of the caller's read transaction
// (both 0 and leer for an empty table), each read on its own through the key: max() and min()
// over one scan would read the whole table.
bool Zeilenquelle::liesGrenzen(Ergebnis& e, bool& leer) const {
    Anweisung a(*m_v, QStringLiteral("SELECT (SELECT max(%2) FROM %1), (SELECT min(%2) FROM %1)")
                          .arg(schema::q(m_tabelle), m_v->schluessel()));
    const bool da = a.schritt();
    if (!a.ok()) {
        m_fehler = a.fehler();
        return false;
    }
    leer = !da || a.wert(0).isNull();
    e.maxId = leer ? 0 : a.ganzzahl(0);
    e.minId = leer ? 0 : a.ganzzahl(1);
    return true;
}

// The whole table's count, its lowest and highest rowid, in the snapshot of the caller's read
// transaction. The count the file keeps (one row) where it keeps one and it is plausible,
// else COUNT(*).
bool Zeilenquelle::zaehle(Ergebnis& e) const {
    Verbindung& db = *m_v;
    const QString tabelle = schema::q(m_tabelle);
    bool leer = true;
    if (!liesGrenzen(e, leer))
        return false;
    const qint64 spanne = leer ? 0 : e.maxId - e.minId + 1;
    e.anzahl = -1;
    if (m_v->fuehrtAnzahlen()) {
        // A file without the kept counts fails here ("no such table"): COUNT(*) below.
        Anweisung z(db, m_v->anzahlSql());
        z.binde(schema::anzahlParameter(m_tabelle));
        if (z.schritt() && !z.wert(0).isNull()) {
            const qint64 n = z.ganzzahl(0);
            if (n >= 0 && n <= spanne && (n == 0) == leer)
                e.anzahl = n;
        }
    }
    if (e.anzahl < 0) {
        Anweisung c(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabelle));
        if (c.schritt())
            e.anzahl = c.ganzzahl(0);
        if (!c.ok()) {
            m_fehler = c.fehler();
            return false;
        }
    }
    e.dicht = !leer && e.anzahl == spanne;
    return true;
}

// Reads a result. The whole table: the highest rowid and the count in one statement (one
// snapshot; rows stored later by others stay out, so count and rowids agree; zaehlen false keeps
// those of e), then its first page. A filter: all rowids of the result in one pass, which the count
// needs anyway; the index stretches that hold no row are left out first, in the same snapshot.
bool Zeilenquelle::lies(const QList<filter::Klausel>& klauseln, int sortSpalte, bool absteigend,
                        bool zaehlen, Ergebnis& e) {
    m_fehler = {};
    if (!m_v->bereit()) {
        m_fehler = m_v->fehler();
        return false;
    }
    Verbindung& db = *m_v;
    const QString tabelle = schema::q(m_tabelle);
    const QString zeile = m_v->schluessel();
    Lesetransaktion lesen(db);
    if (klauseln.isEmpty()) {
        if (zaehlen && !zaehle(e))
            return false;
        Anweisung erste(db, QStringLiteral("SELECT %3 FROM %1 WHERE %3 <= ? ORDER BY %2 LIMIT ?")
                                .arg(tabelle, ordnung(sortSpalte, absteigend, false), zeile));
        erste.binde({e.maxId, std::min<qint64>(kBlock, e.anzahl)});
        return liesSchluessel(erste, e.ids, m_fehler);
    }
    DbFehler probeFehler;
    const filter::Bedingung b = filter::bedingung(
        klauseln, db, m_tabelle, [&](const QString& sql, const QVariantList& parameter) {
            Anweisung probe(db, sql);
            probe.binde(parameter);
            QVariantList zeile;
            if (probe.schritt())
                for (int i = 0; i < probe.spalten(); ++i)
                    zeile << probe.wert(i);
            if (!probe.ok() && !probeFehler.istFehler())
                probeFehler = probe.fehler();
            return zeile;
        });
    if (probeFehler.istFehler()) {
        m_fehler = probeFehler;
        return false;
    }
    if (sortSpalte < 0 && !b.zaehlSql.isEmpty() && !m_alleSchluessel) {
        // Counted from the matching values; the rows page by page like the whole table, the
        // first page now, all in one snapshot.
        bool leer = true;
        if (!liesGrenzen(e, leer))
            return false;
        Anweisung zahl(db, b.zaehlSql);
        zahl.binde(b.zaehlParameter);
        e.anzahl = !leer && zahl.schritt() ? zahl.ganzzahl(0) : 0;
        if (!zahl.ok()) {
            m_fehler = zahl.fehler();
            return false;
        }
        e.dicht = false;
        e.teil = {b.seitenQuelle, b.seitenSql, b.seitenSchluessel, b.seitenParameter};
        Anweisung erste(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %1 <= ? ORDER BY %1%4 "
                                           "LIMIT ?")
                                .arg(e.teil.schluessel, e.teil.quelle, e.teil.bedingung,
                                     absteigend ? QStringLiteral(" DESC") : QString()));
        // One row more than the first page: there is one exactly when the count says so.
        const qint64 n = std::min<qint64>(kBlock, e.anzahl);
        erste.binde(e.teil.parameter + QVariantList{e.maxId, n + 1});
        if (!liesSchluessel(erste, e.ids, m_fehler))
            return false;
        if (qint64(e.ids.size()) == (e.anzahl > n ? n + 1 : n)) {
            e.ids.resize(size_t(n));
            return true;
        }
        // The count does not fit the rows (a client wrote past the triggers): all keys.
        e = {};
    }
    // Rows the substring index finds exactly are read from it alone in stored order; any other
    // order needs the table's fields.
    const bool nurIndex = !b.nurQuelle.isEmpty() && sortSpalte < 0;
    Anweisung ids(db, QStringLiteral("SELECT %4 FROM %1 WHERE %2 ORDER BY %3")
                          .arg(nurIndex ? b.nurQuelle : tabelle, nurIndex ? b.nurSql : b.sql,
                               ordnung(sortSpalte, absteigend, false), zeile));
    ids.binde(nurIndex ? b.nurParameter : b.parameter);
    if (!liesSchluessel(ids, e.ids, m_fehler))
        return false;
    e.anzahl = qint64(e.ids.size());
    e.liste = true;
    return true;
}

void Zeilenquelle::uebernimm(Ergebnis&& e, bool melden) {
    if (melden && m_vorWechsel)
        m_vorWechsel();
    m_maxId = e.maxId;
    m_minId = e.minId;
    m_dicht = e.dicht;
    m_basisAnzahl = e.anzahl;
    m_liste = e.liste;
    m_teil = std::move(e.teil);
    m_abweichung = false;
    m_ids.clear();
    m_seiten.clear();
    m_seitenReihe.clear();
    if (m_liste) {
        m_ids = std::move(e.ids);
    } else if (!e.ids.empty()) {
        m_seiten.emplace(0, std::move(e.ids));
        m_seitenReihe.push_back(0);
    }
    m_angehaengt.clear();
    m_cache.clear();
    m_cacheReihe.clear();
    m_fehlSeiten.clear();
    m_fehlBloecke.clear();
    m_gemeldet = false;
}

// Reads one page of the whole table's rowids (rows seite * kBlock ...). In stored order it goes on
// from the nearest page read before or after it; otherwise it counts from the start or from the
// end of the order, whichever is nearer (an index holds the order, or SQLite keeps only the rows
// it needs while it reads the table once).
bool Zeilenquelle::holeSeite(qint64 seite, DbFehler& f) const {
    const qint64 start = seite * kBlock;
    const qint64 n = std::min<qint64>(kBlock, m_basisAnzahl - start);
    if (n <= 0)
        return true;
    const QString tabelle = schema::q(m_tabelle);
    if (m_sortSpalte < 0 && !m_absteigend && m_dicht) {
        // No gaps between the rowids: the page starts at a rowid known beforehand.
        Anweisung a(*m_v, QStringLiteral("SELECT %2 FROM %1 WHERE %2 >= ? AND %2 <= ? ORDER BY %2 "
                                         "LIMIT ?")
                              .arg(tabelle, m_v->schluessel()));
        a.binde({m_minId + start, m_maxId, n});
        std::vector<qint64> ids;
        if (!liesSchluessel(a, ids, f))
            return false;
        merkeSeite(seite, std::move(ids));
        return true;
    }
    // Where to start: {known rowid or none, skip, from the end}.
    qint64 anker = 0;
    bool hatAnker = false;
    bool vonHinten = false;
    qint64 ueberspringen = start;
    const qint64 vonEnde = m_basisAnzahl - (start + n);
    if (vonEnde < ueberspringen) {
        ueberspringen = vonEnde;
        vonHinten = true;
    }
    if (m_sortSpalte < 0 && !m_seiten.empty()) {
        auto danach = m_seiten.upper_bound(seite);
        if (danach != m_seiten.begin()) {
            auto davor = std::prev(danach);
            const qint64 abstand = (seite - davor->first - 1) * kBlock;
            if (!davor->second.empty() && abstand < ueberspringen &&
                qint64(davor->second.size()) == kBlock) {
                anker = davor->second.back();
                hatAnker = true;
                vonHinten = false;
                ueberspringen = abstand;
            }
        }
        if (danach != m_seiten.end() && !danach->second.empty()) {
            const qint64 abstand = (danach->first - seite) * kBlock - n;
            if (abstand >= 0 && abstand < ueberspringen) {
                anker = danach->second.front();
                hatAnker = true;
                vonHinten = true;
                ueberspringen = abstand;
            }
        }
    }
    // A search read page by page: its own source and condition, ordered by its key.
    const QString zeile = m_teil.aktiv() ? m_teil.schluessel : m_v->schluessel();
    QString wo = zeile + QStringLiteral(" <= ?");
    QVariantList werte{m_maxId};
    if (m_teil.aktiv()) {
        wo = m_teil.bedingung + QStringLiteral(" AND ") + wo;
        werte = m_teil.parameter + werte;
    }
    if (hatAnker) {
        // After the anchor in the clerk's order, or (from behind) before it.
        wo += QStringLiteral(" AND ") + zeile +
              ((vonHinten != (m_sortSpalte < 0 && m_absteigend)) ? QStringLiteral(" < ?")
                                                                 : QStringLiteral(" > ?"));
        werte << anker;
    }
    const QString ordnungSql =
        m_teil.aktiv() ? zeile + (m_absteigend != vonHinten ? QStringLiteral(" DESC") : QString())
                       : ordnung(m_sortSpalte, m_absteigend, vonHinten);
    Anweisung a(*m_v, QStringLiteral("SELECT %4 FROM %1 WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?")
                          .arg(m_teil.aktiv() ? m_teil.quelle : tabelle, wo, ordnungSql, zeile));
    // A search read page by page asks for one row more, the row beyond the page in the
    // direction it is read: it must be the first row of the page after it (read forward) or the
    // last of the page before it (read from behind) where that page is known, and there must be
    // none past either end of the result. Otherwise the count does not fit the rows.
    werte << n + (m_teil.aktiv() ? 1 : 0) << ueberspringen;
    a.binde(werte);
    std::vector<qint64> ids;
    if (!liesSchluessel(a, ids, f))
        return false;
    if (m_teil.aktiv()) {
        bool passt = qint64(ids.size()) >= n;
        const std::optional<qint64> weiter =
            qint64(ids.size()) > n ? std::optional<qint64>(ids[size_t(n)]) : std::nullopt;
        ids.resize(std::min<size_t>(ids.size(), size_t(n)));
        if (passt && !vonHinten) {
            const auto nach = m_seiten.find(seite + 1);
            if (nach != m_seiten.end() && !nach->second.empty())
                passt = weiter == nach->second.front();
            else if (start + n >= m_basisAnzahl)
                passt = !weiter;
        } else if (passt) {
            const auto vor = m_seiten.find(seite - 1);
            if (vor != m_seiten.end() && qint64(vor->second.size()) == kBlock)
                passt = weiter == vor->second.back();
            else if (seite == 0)
                passt = !weiter;
        }
        if (!passt)
            meldeAbweichung();
    }
    if (vonHinten)
        std::reverse(ids.begin(), ids.end());
    merkeSeite(seite, std::move(ids));
    return true;
}

void Zeilenquelle::meldeAbweichung() const {
    if (m_abweichung)
        return;
    m_abweichung = true;
    if (m_beiAbweichung)
        m_beiAbweichung();
}

// Rows deleted by others meanwhile: the page stays short, its last rows show empty.
void Zeilenquelle::merkeSeite(qint64 seite, std::vector<qint64>&& ids) const {
    m_seiten[seite] = std::move(ids);
    m_seitenReihe.push_back(seite);
    while (m_seitenReihe.size() > kSeitenMax) {
        m_seiten.erase(m_seitenReihe.front());
        m_seitenReihe.pop_front();
    }
}

qint64 Zeilenquelle::schluessel(qint64 zeile) const {
    if (zeile < 0)
        return 0;
    if (zeile < m_basisAnzahl) {
        if (m_liste)
            return zeile < qint64(m_ids.size()) ? m_ids[size_t(zeile)] : 0;
        if (!m_v)
            return 0;
        const qint64 seite = zeile / kBlock;
        auto it = m_seiten.find(seite);
        if (it == m_seiten.end()) {
            if (m_fehlSeiten.contains(seite))
                return 0;
            DbFehler f;
            if (!holeSeite(seite, f)) {
                m_fehlSeiten.insert(seite);
                meldeLesefehler(f);
                return 0;
            }
            it = m_seiten.find(seite);
            if (it == m_seiten.end())
                return 0;
        }
        const qint64 i = zeile - seite * kBlock;
        return i < qint64(it->second.size()) ? it->second[size_t(i)] : 0;
    }
    const qint64 i = zeile - m_basisAnzahl;
    return i < qint64(m_angehaengt.size()) ? m_angehaengt[size_t(i)] : 0;
}

void Zeilenquelle::meldeLesefehler(const DbFehler& f) const {
    m_lesefehler = f;
    if (m_gemeldet)
        return;
    m_gemeldet = true;
    if (m_melde)
        m_melde(f);
}

bool Zeilenquelle::erneutLesen() {
    m_gemeldet = false;
    if (m_fehlSeiten.isEmpty() && m_fehlBloecke.isEmpty())
        return false;
    m_fehlSeiten.clear();
    m_fehlBloecke.clear();
    return true;
}

// Reads the block of rows around `zeile` that the cache lacks, by rowid.
void Zeilenquelle::holeBlock(qint64 zeile) const {
    if (!m_v)
        return;
    const qint64 block = zeile / kZeilenBlock;
    if (m_fehlBloecke.contains(block))
        return;
    const qint64 start = block * kZeilenBlock;
    const qint64 ende = std::min<qint64>(start + kZeilenBlock, anzahl());
    QVariantList ids;
    for (qint64 r = start; r < ende; ++r) {
        const qint64 id = schluessel(r);
        if (id != 0 && !m_cache.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        return;
    QString platz = QStringLiteral("?");
    platz += QStringLiteral(",?").repeated(ids.size() - 1);
    if (!m_v->bereit())
        return;
    Anweisung a(*m_v, QStringLiteral("SELECT %4, %1 FROM %2 WHERE %4 IN (%3)")
                          .arg(m_anzeigeSql, schema::q(m_tabelle), platz, m_v->schluessel()));
    a.binde(ids);
    const int n = int(m_felder.size());
    QHash<qint64, Anzeige> gelesen;
    while (a.schritt()) {
        Anzeige z;
        z.werte.resize(n);
        z.gekuerzt.resize(n);
        for (int c = 0; c < n; ++c) {
            QVariant w = a.wert(c + 1);
            if (!m_ganzzahl[c]) {
                if (w.typeId() == QMetaType::QString) {
                    const QString t = w.toString();
                    if (t.size() > kAnzeigeZeichen) {
                        const QList<uint> u = t.toUcs4();
                        if (u.size() > kAnzeigeZeichen) {
                            z.gekuerzt.setBit(c);
                            w = QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()),
                                                  kAnzeigeZeichen);
                        }
                    }
                } else if (w.typeId() == QMetaType::QByteArray &&
                           w.toByteArray().size() > kAnzeigeZeichen) {
                    z.gekuerzt.setBit(c);
                    w = w.toByteArray().left(kAnzeigeZeichen);
                }
            }
            z.werte[c] = w;
        }
        gelesen.insert(a.ganzzahl(0), z);
    }
    if (!a.ok()) {
        // Shown empty for now and read again when the clerk scrolls on.
        m_fehlBloecke.insert(block);
        meldeLesefehler(a.fehler());
        return;
    }
    for (const QVariant& v : std::as_const(ids)) {
        const qint64 id = v.toLongLong();
        m_cacheReihe.push_back(id);
        m_cache.insert(id, gelesen.value(id)); // no values: gone from the table
    }
    while (qsizetype(m_cacheReihe.size()) > kCacheZeilen) {
        m_cache.remove(m_cacheReihe.front());
        m_cacheReihe.pop_front();
    }
}

const Zeilenquelle::Anzeige* Zeilenquelle::anzeige(qint64 zeile) const {
    const qint64 id = schluessel(zeile);
    if (id == 0)
        return nullptr;
    auto it = m_cache.constFind(id);
    if (it == m_cache.constEnd()) {
        holeBlock(zeile);
        it = m_cache.constFind(id);
        if (it == m_cache.constEnd())
            return nullptr;
    }
    return it->werte.isEmpty() ? nullptr : &*it;
}

QHash<QString, QVariant> Zeilenquelle::zeile(qint64 zeile) {
    QHash<QString, QVariant> werte;
    m_fehler = {};
    if (!m_v || zeile < 0 || zeile >= anzahl())
        return werte;
    // Asked for now: a page that failed before is tried again.
    m_fehlSeiten.remove(zeile / kBlock);
    const qint64 id = schluessel(zeile);
    if (id == 0) {
        if (m_fehlSeiten.contains(zeile / kBlock))
            m_fehler = m_lesefehler;
        return werte;
    }
    if (!m_v->bereit())
        return werte;
    const bool ok = liesNachSchluessel({id}, false, [&](qint64, QVector<QVariant>&& z) {
        for (int c = 0; c < z.size(); ++c)
            werte.insert(m_felder[c], z[c]);
    });
    if (!ok)
        meldeLesefehler(m_fehler);
    return werte;
}

// Reads every field of the rows with the keys ids (bereich: the rows of the key range from the
// first to the last of them) and hands each row found to zeile with its key.
bool Zeilenquelle::liesNachSchluessel(
    const QVariantList& ids, bool bereich,
    const std::function<void(qint64, QVector<QVariant>&&)>& zeile) {
    QString bedingung;
    QVariantList parameter = ids;
    if (bereich) {
        bedingung = m_v->schluessel() + QStringLiteral(" BETWEEN ? AND ?");
        parameter = {ids.first(), ids.last()};
    } else {
        bedingung = m_v->schluessel() + QStringLiteral(" IN (?") +
                    QStringLiteral(",?").repeated(ids.size() - 1) + QLatin1Char(')');
    }
    Anweisung a(*m_v, QStringLiteral("SELECT %4, %1 FROM %2 WHERE %3")
                          .arg(m_spaltenSql, schema::q(m_tabelle), bedingung, m_v->schluessel()));
    a.binde(parameter);
    const int n = int(m_felder.size());
    while (a.schritt()) {
        QVector<QVariant> z(n);
        for (int c = 0; c < n; ++c)
            z[c] = a.wert(c + 1);
        zeile(a.ganzzahl(0), std::move(z));
    }
    if (!a.ok()) {
        m_fehler = a.fehler();
        return false;
    }
    return true;
}

bool Zeilenquelle::liesZeilen(const QList<qint64>& schluessel,
                              std::vector<QVector<QVariant>>& zeilen) {
    zeilen.assign(size_t(schluessel.size()), {});
    m_fehler = {};
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    QHash<qint64, QList<size_t>> platz;
    QVariantList ids;
    for (qsizetype i = 0; i < schluessel.size(); ++i) {
        if (schluessel[i] == 0)
            continue;
        auto it = platz.find(schluessel[i]);
        if (it == platz.end()) {
            ids << schluessel[i];
            it = platz.insert(schluessel[i], {});
        }
        it->append(size_t(i));
    }
    if (ids.isEmpty())
        return true;
    if (!m_v->bereit()) {
        m_fehler = m_v->fehler();
        return false;
    }
    return liesNachSchluessel(ids, false, [&](qint64 id, QVector<QVariant>&& z) {
        for (size_t i : platz.value(id))
            zeilen[i] = z;
    });
}

bool Zeilenquelle::liesZeilen(qint64 erste, int anzahl, std::vector<QVector<QVariant>>& zeilen) {
    // The vectors of a previous page keep their room.
    zeilen.resize(size_t(std::max(0, anzahl)));
    for (QVector<QVariant>& z : zeilen)
        z.clear();
    m_fehler = {};
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    if (anzahl <= 0)
        return true;
    QVariantList ids;
    QHash<qint64, int> platz;
    bool aufsteigend = true;
    for (int i = 0; i < anzahl; ++i) {
        const qint64 r = erste + i;
        // Asked for now: a page whose read failed before is tried again, and a failure is never
        // taken for the end of the result.
        m_fehlSeiten.remove(r / kBlock);
        const qint64 id = schluessel(r);
        if (id == 0 && m_fehlSeiten.contains(r / kBlock)) {
            m_fehler = m_lesefehler;
            return false;
        }
        if (id != 0) {
            aufsteigend = aufsteigend && (ids.isEmpty() || id > ids.last().toLongLong());
            ids << id;
            platz.insert(id, i);
        }
    }
    if (ids.isEmpty())
        return true;
    // The whole table in stored order: the rows of a page are the rows of its key range (rows
    // stored later lie above the result's highest key).
    const bool bereich = m_klauseln.isEmpty() && m_sortSpalte < 0 && aufsteigend &&
                         ids.last().toLongLong() <= m_maxId;
    return liesNachSchluessel(ids, bereich, [&](qint64 id, QVector<QVariant>&& z) {
        const auto p = platz.constFind(id);
        if (p != platz.constEnd())
            zeilen[size_t(*p)] = std::move(z);
    });
}

QVariant Zeilenquelle::Zeile::wert(int spalte) const {
    if (m_w)
        return m_w->value(spalte);
    return m_a ? m_a->wert(spalte + 1) : QVariant();
}

bool Zeilenquelle::liesZeilen(qint64 erste, int anzahl,
                              const std::function<void(const Zeile&)>& zeile) {
    m_fehler = {};
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    const int n = int(m_felder.size());
    m_roh.resize(size_t(n));
    Zeile z;
    z.m_n = n;
    z.m_roh = m_roh.data();
    // The whole table in stored order: the rows of the key range of the block, in the order of
    // their keys, those outside the result (stored later) left out.
    if (m_klauseln.isEmpty() && m_sortSpalte < 0 && anzahl > 0) {
        std::vector<qint64> ids;
        ids.reserve(size_t(anzahl));
        for (qint64 r = erste; r < erste + anzahl; ++r) {
            m_fehlSeiten.remove(r / kBlock);
            const qint64 id = schluessel(r);
            if (id == 0 && m_fehlSeiten.contains(r / kBlock)) {
                m_fehler = m_lesefehler;
                return false;
            }
            if (id != 0)
                ids.push_back(id);
        }
        if (ids.empty())
            return true;
        if (std::is_sorted(ids.begin(), ids.end()) && ids.back() <= m_maxId) {
            if (!m_bereichLeser || !m_bereichLeser->nochEinmal())
                m_bereichLeser = std::make_unique<Anweisung>(
                    *m_v, QStringLiteral("SELECT %3, %1 FROM %2 WHERE %3 BETWEEN ? AND ?")
                              .arg(m_spaltenSql, schema::q(m_tabelle), m_v->schluessel()));
            Anweisung& a = *m_bereichLeser;
            a.binde(1, ids.front());
            a.binde(2, ids.back());
            z.m_a = &a;
            size_t i = 0;
            while (a.schritt()) {
                const qint64 id = a.ganzzahl(0);
                while (i < ids.size() && ids[i] < id)
                    ++i;
                if (i == ids.size() || ids[i] != id)
                    continue;
                a.roh(1, n, m_roh.data());
                zeile(z);
            }
            if (!a.ok()) {
                m_fehler = a.fehler();
                m_bereichLeser.reset();
                return false;
            }
            return true;
        }
    }
    // Any other result: the rows by their keys, handed on as values.
    std::vector<QVector<QVariant>> zeilen;
    if (!liesZeilen(erste, anzahl, zeilen))
        return false;
    std::fill(m_roh.begin(), m_roh.end(), Rohwert{});
    for (const QVector<QVariant>& w : zeilen) {
        if (w.isEmpty())
            continue;
        z.m_w = &w;
        zeile(z);
    }
    return true;
}

bool Zeilenquelle::schreibbar(const QString& feld) {
    if (!m_felder.contains(feld)) {
        m_fehler = {1, QStringLiteral("no such column: %1").arg(feld)};
        return false;
    }
    if (schema::eigenesFeld(m_tabelle, feld)) {
        m_fehler = {1, QStringLiteral("Das Feld %1 vergibt das Programm selbst.").arg(feld),
                    DbFehler::Art::Abgelehnt};
        return false;
    }
    return true;
}

bool Zeilenquelle::schreibeZeile(qint64 schluessel, const QVariantMap& werte, qint64* neu,
                                 const std::function<void()>& davor) {
    m_fehler = {};
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    QVariantList parameter;
    QStringList teile;
    // The state goes its own way (allowed steps, its history row), in the row's transaction.
    std::optional<auftragsstatus::Status> status;
    std::optional<auftragsstatus::Status> statusVorher;
    if (m_statusSpalte >= 0 && werte.contains(schema::kStatusSpalte)) {
        if (schluessel == 0) {
            m_fehler = {1, QStringLiteral("Ein neuer Auftrag hat noch keinen Status."),
                        DbFehler::Art::Abgelehnt};
            return false;
        }
        status = auftragsstatus::ausName(werte.value(schema::kStatusSpalte).toString());
        if (!status) {
            m_fehler = {1,
                        QStringLiteral("„%1“ ist kein Status eines Auftrags.")
                            .arg(werte.value(schema::kStatusSpalte).toString()),
                        DbFehler::Art::Abgelehnt};
            return false;
        }
        // The state the clerk saw: a change by another workstation since is not overwritten.
        const auto gesehen = m_cache.constFind(schluessel);
        if (gesehen != m_cache.cend() && m_statusSpalte < gesehen->werte.size())
            statusVorher = auftragsstatus::ausName(gesehen->werte.at(m_statusSpalte).toString());
    }
    for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
        if (status && it.key() == schema::kStatusSpalte)
            continue;
        if (!schreibbar(it.key()))
            return false;
        teile << schema::q(it.key());
        parameter << it.value();
    }
    if (teile.isEmpty() && !status)
        return true;
    QString sql;
    if (schluessel == 0) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3) RETURNING %4")
                  .arg(schema::q(m_tabelle), teile.join(QStringLiteral(", ")),
                       QStringLiteral(", ?").repeated(teile.size() - 1), m_v->schluessel());
    } else if (teile.isEmpty()) {
        // The state alone: the row must still be there, nothing of it is written.
        sql = QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3 = ?")
                  .arg(schema::q(m_tabelle), schema::q(schema::kAuftragsnummer), m_v->schluessel());
        parameter << schluessel;
    } else {
        sql =
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(schema::q(m_tabelle), teile.join(QStringLiteral(" = ?, ")), m_v->schluessel());
        parameter << schluessel;
    }
    qint64 id = schluessel;
    // A changed order: one history row per changed cell, in the same transaction, with the value
    // it held just before.
    std::function<DbFehler()> verlaufVorher;
    std::function<DbFehler()> verlaufNachher;
    qint64 nummer = 0;
    QVariantList alt;
    QStringList namen = werte.keys();
    namen.removeAll(schema::kStatusSpalte);
    if (schluessel != 0 && m_tabelle == QLatin1String("T_Gesamt") && m_v->mitAuftragsnummer()) {
        verlaufVorher = [&] {
            QStringList spalten{schema::q(schema::kAuftragsnummer)};
            for (const QString& n : namen)
                spalten << schema::q(n);
            Anweisung a(*m_v, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(spalten.join(QStringLiteral(", ")), schema::q(m_tabelle),
                                       m_v->schluessel()));
            a.binde({schluessel});
            if (a.schritt()) {
                nummer = a.ganzzahl(0);
                for (int i = 0; i < namen.size(); ++i)
                    alt << a.wert(i + 1);
            }
            while (a.schritt()) {
            }
            return a.fehler();
        };
        verlaufNachher = [&]() -> DbFehler {
            if (nummer == 0 || alt.size() != namen.size())
                return {};
            if (status) {
                if (const DbFehler f = auftragsstatus::setze(*m_v, nummer, *status, statusVorher);
                    f.istFehler())
                    return f;
            }
            for (int i = 0; i < namen.size(); ++i) {
                const QVariant neu = Anweisung::gespeichert(werte.value(namen.at(i)));
                const QVariant& vorher = alt.at(i);
                if (vorher.isNull() == neu.isNull() &&
                    (vorher.isNull() || vorher.toString() == neu.toString()))
                    continue;
                if (const DbFehler f = verlauf::schreibe(*m_v, nummer, namen.at(i), vorher, neu);
                    f.istFehler())
                    return f;
            }
            return {};
        };
    }
    if (!aendereEineZeile(sql, parameter, schluessel == 0 ? &id : nullptr, verlaufVorher,
                          verlaufNachher))
        return false;
    m_cache.remove(id);
    if (schluessel == 0) {
        if (davor)
            davor();
        m_angehaengt.push_back(id);
        if (neu)
            *neu = id;
    }
    return true;
}

// Runs one INSERT, UPDATE or DELETE in a write transaction of its own; it must touch exactly one
// row, or nothing is stored. neueId receives the key of an inserted row.
bool Zeilenquelle::aendereEineZeile(const QString& sql, const QVariantList& werte, qint64* neueId,
                                    const std::function<DbFehler()>& vorher,
                                    const std::function<DbFehler()>& nachher) {
    if (!m_v->bereit()) {
        m_fehler = m_v->fehler();
        return false;
    }
    Schreibtransaktion t(*m_v);
    if (!t.ok()) {
        m_fehler = t.fehler();
        return false;
    }
    if (vorher) {
        if (const DbFehler f = vorher(); f.istFehler()) {
            m_fehler = f;
            return false;
        }
    }
    {
        // An insert names its new key itself (RETURNING).
        Anweisung a(*m_v, sql);
        a.binde(werte);
        const bool zeile = a.schritt();
        if (zeile && neueId)
            *neueId = a.ganzzahl(0);
        while (zeile && a.schritt()) {
        }
        if (!a.ok()) {
            m_fehler = a.fehler();
            return false;
        }
        if (neueId ? !zeile : a.geaendert() != 1) {
            m_fehler = {kKeinAktuellerDatensatz,
                        QStringLiteral("Der Datensatz ist nicht mehr vorhanden.")};
            return false; // rolled back
        }
    }
    if (nachher) {
        if (const DbFehler f = nachher(); f.istFehler()) {
            m_fehler = f;
            return false; // rolled back
        }
    }
    if (!t.commit()) {
        m_fehler = t.fehler();
        return false;
    }
    return true;
}

QStringList Zeilenquelle::statusWahl(qint64 zeile) {
    if (!m_v || m_statusSpalte < 0 || zeile < 0 || zeile >= anzahl())
        return {};
    const qint64 id = schluessel(zeile);
    if (id == 0 || !m_v->bereit())
        return {};
    Anweisung a(*m_v, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(schema::q(schema::kAuftragsnummer), schema::q(m_tabelle),
                               m_v->schluessel()));
    a.binde({id});
    const qint64 nummer = a.schritt() ? a.ganzzahl(0) : 0;
    while (a.schritt()) {
    }
    if (nummer == 0)
        return {};
    std::optional<auftragsstatus::Status> vorher;
    DbFehler f;
    const auftragsstatus::Status jetzt = auftragsstatus::lies(*m_v, nummer, &f, &vorher);
    if (f.istFehler())
        return {};
    QStringList r{auftragsstatus::name(jetzt)};
    for (auftragsstatus::Status s : auftragsstatus::erlaubteNaechste(jetzt, vorher))
        r << auftragsstatus::name(s);
    return r;
}

bool Zeilenquelle::loescheZeile(qint64 zeile, const std::function<void()>& davor) {
    m_fehler = {};
    if (!m_v || zeile < 0 || zeile >= anzahl())
        return false;
    const qint64 id = schluessel(zeile);
    if (id == 0) {
        m_fehler = {kKeinAktuellerDatensatz, QStringLiteral("Kein aktueller Datensatz.")};
        return false;
    }
    if (!aendereEineZeile(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                              .arg(schema::q(m_tabelle), m_v->schluessel()),
                          {id}))
        return false;
    if (davor)
        davor();
    if (zeile < m_basisAnzahl) {
        if (m_liste) {
            m_ids.erase(m_ids.begin() + zeile);
        } else {
            // The pages after the row move up by one: they are read again where needed.
            m_dicht = false;
            m_seiten.erase(m_seiten.lower_bound(zeile / kBlock), m_seiten.end());
            m_seitenReihe.clear();
            for (const auto& [nr, ids] : m_seiten)
                m_seitenReihe.push_back(nr);
        }
        --m_basisAnzahl;
    } else {
        m_angehaengt.erase(m_angehaengt.begin() + (zeile - m_basisAnzahl));
    }
    m_cache.remove(id);
    return true;
}

bool Zeilenquelle::auffrischen(const std::function<void()>& davor) {
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    if (m_abweichung)
        m_alleSchluessel = true;
    Ergebnis e;
    if (!lies(m_klauseln, m_sortSpalte, m_absteigend, true, e))
        return false;
    if (davor)
        davor();
    uebernimm(std::move(e), false);
    return true;
}

qint64 Zeilenquelle::zeileVon(qint64 schluessel, qint64 nahe) const {
    if (!m_v || schluessel == 0)
        return -1;
    const qint64 n = anzahl();
    nahe = std::clamp<qint64>(nahe, 0, std::max<qint64>(0, n - 1));
    for (qint64 i = 0; i < qint64(m_angehaengt.size()); ++i)
        if (m_angehaengt[size_t(i)] == schluessel)
            return m_basisAnzahl + i;
    if (m_liste) {
        // Near the old place first: rows others store or delete move a row by a few places.
        constexpr qint64 kUmkreis = 256;
        const qint64 von = std::max<qint64>(0, nahe - kUmkreis);
        const qint64 bis = std::min<qint64>(qint64(m_ids.size()), nahe + kUmkreis);
        for (qint64 i = von; i < bis; ++i)
            if (m_ids[size_t(i)] == schluessel)
                return i;
        const auto it = std::find(m_ids.begin(), m_ids.end(), schluessel);
        return it == m_ids.end() ? -1 : qint64(it - m_ids.begin());
    }
    if (schluessel > m_maxId)
        return -1;
    const bool gespeicherteOrdnung = m_sortSpalte < 0;
    if (gespeicherteOrdnung && !m_absteigend && m_dicht)
        return schluessel >= m_minId ? schluessel - m_minId : -1;
    // The pages around the old place, read where they are not yet.
    const qint64 seite = nahe / kBlock;
    for (qint64 s = std::max<qint64>(0, seite - 1); s <= seite + 1; ++s) {
        if (s * kBlock >= m_basisAnzahl)
            break;
        this->schluessel(s * kBlock);
        const auto it = m_seiten.find(s);
        if (it == m_seiten.end())
            continue;
        const auto t = std::find(it->second.begin(), it->second.end(), schluessel);
        if (t != it->second.end())
            return s * kBlock + (t - it->second.begin());
    }
    if (!gespeicherteOrdnung)
        return -1;
    // In stored order a row's place is the number of rows before it (of the search's rows,
    // for a search read page by page).
    const QString quelle = m_teil.aktiv() ? m_teil.quelle : schema::q(m_tabelle);
    const QString k = m_teil.aktiv() ? m_teil.schluessel : m_v->schluessel();
    const QString wo = m_teil.aktiv() ? m_teil.bedingung + QStringLiteral(" AND ") : QString();
    Anweisung a(*m_v,
                QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM %1 WHERE %4%2 = ?) "
                               "FROM %1 WHERE %4%2 %3 ? AND %2 <= ?")
                    .arg(quelle, k, m_absteigend ? QStringLiteral(">") : QStringLiteral("<"), wo));
    a.binde(m_teil.parameter + QVariantList{schluessel} + m_teil.parameter +
            QVariantList{schluessel, m_maxId});
    if (!a.schritt() || a.ganzzahl(1) == 0)
        return -1;
    const qint64 zeile = a.ganzzahl(0);
    return zeile < m_basisAnzahl && this->schluessel(zeile) == schluessel ? zeile : -1;
}

namespace {

bool gleicherWert(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}

} // namespace

bool Zeilenquelle::aendereZeile(qint64 schluessel, const QVariantMap& werte,
                                const QVariantMap& gelesen, Konflikt* konflikt) {
    m_fehler = {};
    if (konflikt)
        *konflikt = {};
    if (!m_v) {
        m_fehler = kNichtOffen;
        return false;
    }
    QStringList felder;
    // The state goes its own way (an allowed step from the state the window read, one history
    // row), in the row's transaction.
    std::optional<auftragsstatus::Status> status;
    std::optional<auftragsstatus::Status> statusGelesen;
    if (m_statusSpalte >= 0 && werte.contains(schema::kStatusSpalte)) {
        status = auftragsstatus::ausName(werte.value(schema::kStatusSpalte).toString());
        if (!status) {
            m_fehler = {1,
                        QStringLiteral("„%1“ ist kein Status eines Auftrags.")
                            .arg(werte.value(schema::kStatusSpalte).toString()),
                        DbFehler::Art::Abgelehnt};
            return false;
        }
        statusGelesen = auftragsstatus::ausName(gelesen.value(schema::kStatusSpalte).toString());
    }
    for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
        if (status && it.key() == schema::kStatusSpalte)
            continue;
        if (!schreibbar(it.key()))
            return false;
        felder << it.key();
    }
    if ((felder.isEmpty() && !status) || schluessel == 0)
        return true;
    if (!m_v->bereit()) {
        m_fehler = m_v->fehler();
        return false;
    }
    Schreibtransaktion t(*m_v);
    if (!t.ok()) {
        m_fehler = t.fehler();
        return false;
    }
    // What the row holds now, in the write transaction: on the file nobody changes it before the
    // commit; on a server the condition of the update below still guards each field.
    // An order's changes go into its history, in the same transaction.
    const bool mitVerlauf =
        m_tabelle == QLatin1String("T_Gesamt") && (status || m_v->mitAuftragsnummer());
    QStringList gequotet;
    for (const QString& f : std::as_const(felder))
        gequotet << schema::q(f);
    if (mitVerlauf)
        gequotet << schema::q(schema::kAuftragsnummer);
    QVariantMap jetzt;
    qint64 nummer = 0;
    bool da = false;
    {
        Anweisung a(*m_v, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(gequotet.join(QStringLiteral(", ")), schema::q(m_tabelle),
                                   m_v->schluessel()));
        a.binde({schluessel});
        if (a.schritt()) {
            da = true;
            for (int i = 0; i < felder.size(); ++i)
                jetzt.insert(felder[i], a.wert(i));
            if (mitVerlauf)
                nummer = a.ganzzahl(int(felder.size()));
        }
        if (!a.ok()) {
            m_fehler = a.fehler();
            return false;
        }
    }
    if (!da) {
        if (konflikt)
            konflikt->geloescht = true;
        m_fehler = {kKeinAktuellerDatensatz,
                    QStringLiteral("Der Datensatz ist nicht mehr vorhanden.")};
        return false;
    }
    QVariantMap gespeichert;
    QStringList teile, bedingung, geschrieben;
    QVariantList parameter, alt;
    for (const QString& f : std::as_const(felder)) {
        const auto g = gelesen.constFind(f);
        if (g != gelesen.cend() && !gleicherWert(*g, jetzt.value(f))) {
            gespeichert.insert(f, jetzt.value(f));
            continue;
        }
        geschrieben << f;
        teile << schema::q(f) + QStringLiteral(" = ?");
        parameter << werte.value(f);
        if (g != gelesen.cend()) {
            bedingung << schema::q(f) + QStringLiteral(" IS NOT DISTINCT FROM ?");
            alt << *g;
        }
    }
    if (!teile.isEmpty()) {
        Anweisung a(
            *m_v,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                .arg(schema::q(m_tabelle), teile.join(QStringLiteral(", ")), m_v->schluessel(),
                     bedingung.isEmpty()
                         ? QString()
                         : QStringLiteral(" AND ") + bedingung.join(QStringLiteral(" AND "))));
        a.binde(parameter + QVariantList{schluessel} + alt);
        if (!a.ausfuehren()) {
            m_fehler = a.fehler();
            return false;
        }
        if (a.geaendert() != 1) {
            // Changed by another writer between the read above and the update (a server):
            // nothing is written; the stored values are what the clerk sees next.
            for (const QString& f : std::as_const(felder))
                if (gelesen.contains(f))
                    gespeichert.insert(f, jetzt.value(f));
            teile.clear();
        }
    }
    if (!teile.isEmpty() && nummer != 0) {
        for (const QString& f : std::as_const(geschrieben)) {
            const QVariant neu = Anweisung::gespeichert(werte.value(f));
            if (gleicherWert(jetzt.value(f), neu))
                continue;
            if (const DbFehler fe = verlauf::schreibe(*m_v, nummer, f, jetzt.value(f), neu);
                fe.istFehler()) {
                m_fehler = fe;
                return false;
            }
        }
    }
    if (status && nummer != 0) {
        if (const DbFehler fe = auftragsstatus::setze(*m_v, nummer, *status, statusGelesen);
            fe.istFehler()) {
            m_fehler = fe;
            return false; // rolled back, the cells' changes with it
        }
    }
    if ((!teile.isEmpty() || status) && !t.commit()) {
        m_fehler = t.fehler();
        return false;
    }
    m_cache.remove(schluessel);
    if (!gespeichert.isEmpty()) {
        if (konflikt)
            konflikt->gespeichert = gespeichert;
        m_fehler = {kGeaendert, QStringLiteral("Der Wert wurde inzwischen geändert.")};
        return false;
    }
    return true;
}

std::optional<Zeilenquelle::Aenderer> Zeilenquelle::letzteAenderung(qint64 schluessel,
                                                                    const QString& feld) {
    if (!m_v || !m_felder.contains(QStringLiteral("Auftragsnummer")))
        return std::nullopt;
    Anweisung a(*m_v, QStringLiteral("SELECT v.\"Benutzer\", v.\"Arbeitsplatz\", v.\"Zeit\" FROM "
                                     "\"vardel_verlauf\" v JOIN %1 g ON g.\"Auftragsnummer\" = "
                                     "v.\"Auftragsnummer\" WHERE g.%2 = ? AND v.\"Feld\" = ? "
                                     "ORDER BY v.\"Nr\" DESC LIMIT 1")
                          .arg(schema::q(m_tabelle), m_v->schluessel()));
    a.binde({schluessel, feld});
    if (!a.schritt())
        return std::nullopt; // no such entry, or no history at all
    return Aenderer{a.wert(0).toString(), a.wert(1).toString(), a.wert(2).toString()};
}
