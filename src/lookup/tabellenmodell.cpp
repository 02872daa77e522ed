#include "tabellenmodell.h"
#include "spalten.h"

#include "anweisung.h"
#include "datumseingabe.h"
#include "dialoge.h"
#include "schema.h"

#include <QDate>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace lookup {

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

// Rows per page of rowids; rows per block of rows read (about what a grid window shows at its
// first size, so the first paint of a result reads little more than it shows: on a network share
// each row read is a page fetched); rows and pages kept.
constexpr int kBlock = 100;
constexpr int kZeilenBlock = 16;
constexpr int kCacheZeilen = 5000;
constexpr size_t kSeitenMax = 400;

// Failure number of an action without an open database (the engine's "misuse").
constexpr int kOhneDatenbank = 21;

const QString kIsoFormat = QStringLiteral("yyyy-MM-dd");
const QString kAnzeigeFormat = QStringLiteral("dd.MM.yyyy");

bool gleicherWert(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}

} // namespace

Tabellenmodell::Tabellenmodell(const QString& tabelle, Rechte rechte,
                               const QStringList& datumsFelder, QObject* parent)
    : QAbstractTableModel(parent), m_tabelle(tabelle), m_rechte(rechte),
      m_datumsFelder(datumsFelder) {}

Tabellenmodell::~Tabellenmodell() = default;

bool Tabellenmodell::binde(const QString& dbPfad) {
    beginResetModel();
    m_v.reset();
    m_felder.clear();
    m_ganzzahl.clear();
    m_datum.clear();
    m_klauseln.clear();
    m_sortSpalte = -1;
    m_basisAnzahl = 0;
    m_liste = false;
    m_ids.clear();
    m_seiten.clear();
    m_seitenReihe.clear();
    m_angehaengt.clear();
    m_cache.clear();
    m_cacheReihe.clear();
    m_fehlSeiten.clear();
    m_fehlBloecke.clear();
    m_bearbeitet = -1;
    m_puffer.clear();
    m_fehler = {};
    endResetModel();

    auto v = std::make_unique<Verbindung>(dbPfad);
    if (!v->ok()) {
        m_fehler = v->fehler();
        return false;
    }
    {
        // Every column the table has, in its order, so that columns unknown to the program show.
        const QList<Spalte> spalten = v->spalten(m_tabelle, &m_fehler);
        if (spalten.isEmpty())
            return false;
        QStringList felder;
        QVector<bool> ganz, datum;
        for (const Spalte& sp : spalten) {
            felder << sp.name;
            ganz << sp.ganzzahl;
            datum << m_datumsFelder.contains(sp.name);
        }
        m_felder = felder;
        m_ganzzahl = ganz;
        m_datum = datum;
    }
    QStringList quoted, gekuerzt;
    for (int c = 0; c < m_felder.size(); ++c) {
        const QString f = schema::q(m_felder[c]);
        quoted << f;
        // A text or blob reaches the program cut: one character more than a cell shows tells
        // that there is more.
        gekuerzt << (m_ganzzahl[c] ? f : v->gekuerzt(f, kAnzeigeZeichen + 1));
    }
    m_spaltenSql = quoted.join(QStringLiteral(", "));
    m_anzeigeSql = gekuerzt.join(QStringLiteral(", "));
    m_v = std::move(v);

    Ergebnis e;
    if (!lies({}, -1, false, true, e)) {
        m_v.reset();
        return false;
    }
    uebernimm(std::move(e));
    return true;
}

bool Tabellenmodell::ganzeTabelle() {
    if (!m_v)
        return false;
    Ergebnis e;
    if (!lies({}, -1, false, true, e))
        return false;
    m_klauseln.clear();
    m_sortSpalte = -1;
    m_absteigend = false;
    uebernimm(std::move(e));
    return true;
}

bool Tabellenmodell::filtere(const QList<filter::Klausel>& klauseln) {
    if (!m_v) {
        m_fehler = {kOhneDatenbank, QStringLiteral("keine offene Datenbank")};
        return false;
    }
    const QList<filter::Klausel> alle = m_klauseln + klauseln;
    Ergebnis e;
    if (!lies(alle, m_sortSpalte, m_absteigend, true, e))
        return false;
    m_klauseln = alle;
    uebernimm(std::move(e));
    return true;
}

bool Tabellenmodell::sortiere(int spalte, bool absteigend) {
    if (!m_v || spalte >= m_felder.size())
        return false;
    // The same rows in another order: a filtered result is read again (its rowids in the new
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

// The order of a result: by rowid, or by a column (texts as the indexes hold them, letter case of
// ASCII ignored) and then by rowid; umgekehrt gives the same order from its end.
QString Tabellenmodell::ordnung(int sortSpalte, bool absteigend, bool umgekehrt) const {
    const bool ab = absteigend != umgekehrt;
    const QString richtung = ab ? QStringLiteral(" DESC") : QString();
    const QString zeile = m_v->schluessel();
    if (sortSpalte < 0)
        return zeile + richtung;
    const QString feld = m_felder.value(sortSpalte);
    const QString spalte = m_ganzzahl.value(sortSpalte)
                               ? schema::q(feld) + richtung + m_v->leereZuerst(ab)
                               : m_v->kopfOrdnung(m_tabelle, feld, ab);
    return spalte + QStringLiteral(", ") + zeile + richtung;
}

// The whole table's count, its lowest and highest rowid, in the snapshot of the caller's read
// transaction. The count the file keeps (one row) where it keeps one and it is plausible,
// else COUNT(*).
bool Tabellenmodell::zaehle(Ergebnis& e) const {
    Verbindung& db = *m_v;
    const QString tabelle = schema::q(m_tabelle);
    Anweisung a(db, QStringLiteral("SELECT (SELECT max(%2) FROM %1), (SELECT min(%2) FROM %1)")
                        .arg(tabelle, m_v->schluessel()));
    const bool da = a.schritt();
    if (!a.ok()) {
        m_fehler = a.fehler();
        return false;
    }
    const bool leer = !da || a.wert(0).isNull();
    e.maxId = leer ? 0 : a.ganzzahl(0);
    e.minId = leer ? 0 : a.ganzzahl(1);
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
bool Tabellenmodell::lies(const QList<filter::Klausel>& klauseln, int sortSpalte, bool absteigend,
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
    Anweisung ids(db, QStringLiteral("SELECT %4 FROM %1 WHERE %2 ORDER BY %3")
                          .arg(tabelle, b.sql, ordnung(sortSpalte, absteigend, false), zeile));
    ids.binde(b.parameter);
    if (!liesSchluessel(ids, e.ids, m_fehler))
        return false;
    e.anzahl = qint64(e.ids.size());
    e.liste = true;
    return true;
}

void Tabellenmodell::uebernimm(Ergebnis&& e) {
    beginResetModel();
    m_maxId = e.maxId;
    m_minId = e.minId;
    m_dicht = e.dicht;
    m_basisAnzahl = e.anzahl;
    m_liste = e.liste;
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
    m_bearbeitet = -1;
    m_puffer.clear();
    m_aktuell = -1;
    endResetModel();
}

// Reads one page of the whole table's rowids (rows seite * kBlock ...). In stored order it goes on
// from the nearest page read before or after it; otherwise it counts from the start or from the
// end of the order, whichever is nearer (an index holds the order, or SQLite keeps only the rows
// it needs while it reads the table once).
bool Tabellenmodell::holeSeite(qint64 seite, DbFehler& f) const {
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
    const QString zeile = m_v->schluessel();
    QString wo = zeile + QStringLiteral(" <= ?");
    QVariantList werte{m_maxId};
    if (hatAnker) {
        // After the anchor in the clerk's order, or (from behind) before it.
        wo += QStringLiteral(" AND ") + zeile +
              ((vonHinten != (m_sortSpalte < 0 && m_absteigend)) ? QStringLiteral(" < ?")
                                                                 : QStringLiteral(" > ?"));
        werte << anker;
    }
    Anweisung a(*m_v, QStringLiteral("SELECT %4 FROM %1 WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?")
                          .arg(tabelle, wo, ordnung(m_sortSpalte, m_absteigend, vonHinten), zeile));
    werte << n << ueberspringen;
    a.binde(werte);
    std::vector<qint64> ids;
    if (!liesSchluessel(a, ids, f))
        return false;
    if (vonHinten)
        std::reverse(ids.begin(), ids.end());
    merkeSeite(seite, std::move(ids));
    return true;
}

// Rows deleted by others meanwhile: the page stays short, its last rows show empty.
void Tabellenmodell::merkeSeite(qint64 seite, std::vector<qint64>&& ids) const {
    m_seiten[seite] = std::move(ids);
    m_seitenReihe.push_back(seite);
    while (m_seitenReihe.size() > kSeitenMax) {
        m_seiten.erase(m_seitenReihe.front());
        m_seitenReihe.pop_front();
    }
}

qint64 Tabellenmodell::rowidVon(int zeile) const {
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

void Tabellenmodell::meldeLesefehler(const DbFehler& f) const {
    m_lesefehler = f;
    if (m_gemeldet)
        return;
    m_gemeldet = true;
    // Not while the grid paints: the window shows the message once the paint is over.
    auto* selbst = const_cast<Tabellenmodell*>(this);
    QTimer::singleShot(0, selbst, [selbst] { emit selbst->lesenFehlgeschlagen(); });
}

void Tabellenmodell::erneutLesen() {
    m_gemeldet = false;
    if (m_fehlSeiten.isEmpty() && m_fehlBloecke.isEmpty())
        return;
    m_fehlSeiten.clear();
    m_fehlBloecke.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Reads the block of rows around `zeile` that the cache lacks, by rowid.
void Tabellenmodell::holeBlock(int zeile) const {
    if (!m_v)
        return;
    const int block = zeile / kZeilenBlock;
    if (m_fehlBloecke.contains(block))
        return;
    const int start = block * kZeilenBlock;
    const int ende = int(std::min<qint64>(start + kZeilenBlock, anzahl()));
    QVariantList ids;
    for (int r = start; r < ende; ++r) {
        const qint64 id = rowidVon(r);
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
    QHash<qint64, Reihe> gelesen;
    while (a.schritt()) {
        Reihe z;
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

const Tabellenmodell::Reihe* Tabellenmodell::gespeichert(int zeile) const {
    const qint64 id = rowidVon(zeile);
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

bool Tabellenmodell::gekuerzt(int zeile, int spalte) const {
    if (zeile == m_bearbeitet && m_puffer.contains(spalte))
        return false;
    const Reihe* r = istNeueZeile(zeile) ? nullptr : gespeichert(zeile);
    return r && spalte >= 0 && spalte < r->gekuerzt.size() && r->gekuerzt.testBit(spalte);
}

QHash<QString, QVariant> Tabellenmodell::zeile(int zeile) {
    QHash<QString, QVariant> werte;
    m_fehler = {};
    if (!m_v || zeile < 0 || zeile >= anzahl())
        return werte;
    // Asked for by the clerk: a page that failed before is tried again now.
    m_fehlSeiten.remove(zeile / kBlock);
    const qint64 id = rowidVon(zeile);
    if (id == 0) {
        if (m_fehlSeiten.contains(zeile / kBlock))
            m_fehler = m_lesefehler;
        return werte;
    }
    if (!m_v->bereit())
        return werte;
    Anweisung a(*m_v, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(m_spaltenSql, schema::q(m_tabelle), m_v->schluessel()));
    a.binde(1, id);
    if (a.schritt()) {
        for (int c = 0; c < m_felder.size(); ++c)
            werte.insert(m_felder[c], a.wert(c));
    }
    if (!a.ok()) {
        m_fehler = a.fehler();
        meldeLesefehler(m_fehler);
    }
    return werte;
}

bool Tabellenmodell::liesZeilen(qint64 erste, int anzahl, std::vector<QVector<QVariant>>& zeilen) {
    // The vectors of a previous page keep their room.
    zeilen.resize(size_t(std::max(0, anzahl)));
    for (QVector<QVariant>& z : zeilen)
        z.clear();
    m_fehler = {};
    if (!m_v || anzahl <= 0)
        return m_v != nullptr;
    QVariantList ids;
    QHash<qint64, int> platz;
    bool aufsteigend = true;
    for (int i = 0; i < anzahl; ++i) {
        const qint64 r = erste + i;
        // Asked for now: a page whose read failed before is tried again, and a failure is never
        // taken for the end of the result.
        m_fehlSeiten.remove(r / kBlock);
        const qint64 id = rowidVon(int(r));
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
    // The whole table in stored order: the rows of a page are the rows of its rowid range (rows
    // stored later lie above the result's highest rowid).
    const bool bereich = m_klauseln.isEmpty() && m_sortSpalte < 0 && aufsteigend &&
                         ids.last().toLongLong() <= m_maxId;
    QString bedingung;
    if (bereich) {
        bedingung = m_v->schluessel() + QStringLiteral(" BETWEEN ? AND ?");
        ids = {ids.first(), ids.last()};
    } else {
        bedingung = m_v->schluessel() + QStringLiteral(" IN (?") +
                    QStringLiteral(",?").repeated(ids.size() - 1) + QLatin1Char(')');
    }
    Anweisung a(*m_v, QStringLiteral("SELECT %4, %1 FROM %2 WHERE %3")
                          .arg(m_spaltenSql, schema::q(m_tabelle), bedingung, m_v->schluessel()));
    a.binde(ids);
    const int n = int(m_felder.size());
    while (a.schritt()) {
        const auto p = platz.constFind(a.ganzzahl(0));
        if (p == platz.constEnd())
            continue;
        QVector<QVariant>& z = zeilen[size_t(*p)];
        z.resize(n);
        for (int c = 0; c < n; ++c)
            z[c] = a.wert(c + 1);
    }
    if (!a.ok()) {
        m_fehler = a.fehler();
        return false;
    }
    return true;
}

bool Tabellenmodell::istNeueZeile(int zeile) const {
    return m_rechte.hinzufuegen && m_v && zeile == anzahl();
}

int Tabellenmodell::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return int(anzahl() + (m_rechte.hinzufuegen && m_v ? 1 : 0));
}

int Tabellenmodell::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_felder.size());
}

QString Tabellenmodell::anzeige(int spalte, const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return QString();
    if (m_datum.value(spalte)) {
        const QDate d = QDate::fromString(v.toString(), kIsoFormat);
        if (d.isValid())
            return d.toString(kAnzeigeFormat);
    }
    return v.toString();
}

QVariant Tabellenmodell::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    QString text;
    if (r == m_bearbeitet && m_puffer.contains(c)) {
        text = anzeige(c, m_puffer.value(c));
    } else if (!istNeueZeile(r)) {
        const Reihe* z = gespeichert(r);
        text = z ? anzeige(c, z->werte.value(c)) : QString();
        if (role == Qt::DisplayRole && z && z->gekuerzt.testBit(c))
            text += QStringLiteral("…");
    }
    // A truth value or an option shows its word; the editor gets the stored number.
    if (role == Qt::DisplayRole && m_ganzzahl.value(c)) {
        if (const QList<Wahl>& w = wahlen(m_tabelle, m_felder.value(c)); !w.isEmpty())
            return wahlText(w, text);
    }
    // A cell shows one line; the line breaks of a remark stay in the text that is edited.
    if (role == Qt::DisplayRole && text.contains(QLatin1Char('\n'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" \u00B6 "));
        text.replace(QLatin1Char('\n'), QStringLiteral(" \u00B6 "));
    }
    return text;
}

QVariant Tabellenmodell::headerData(int section, Qt::Orientation o, int role) const {
    // A column is captioned in words; its field name is the tooltip.
    if (o == Qt::Horizontal && role == Qt::ToolTipRole)
        return m_felder.value(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (o == Qt::Horizontal)
        return spaltenTitel(m_tabelle, m_felder.value(section));
    // Record selector: the row being edited, the empty row for a new record, the current row.
    if (section == m_bearbeitet && hatAenderungen())
        return QStringLiteral("\u270E");
    if (istNeueZeile(section))
        return QStringLiteral("*");
    if (section == m_aktuell)
        return QStringLiteral("\u25B6");
    return QString();
}

Qt::ItemFlags Tabellenmodell::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A value the cell shows cut is never edited in the grid: the cut text would replace it.
    if ((istNeueZeile(index.row()) ? m_rechte.hinzufuegen : m_rechte.aendern) &&
        !gekuerzt(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool Tabellenmodell::wandle(int spalte, const QString& text, QVariant& wert,
                            QString& meldung) const {
    if (text.isEmpty()) {
        wert = QVariant();
        return true;
    }
    const QString feld = m_felder.value(spalte);
    if (m_datum.value(spalte)) {
        // The same date forms as the main window, two-digit years included.
        const std::optional<QDate> d = leseDatum(text);
        if (!d) {
            meldung = QStringLiteral("\"%1\" ist kein Datum für das Feld %2 (Beispiel: %3).")
                          .arg(zitat(text), feld, QDate(2026, 12, 21).toString(kAnzeigeFormat));
            return false;
        }
        wert = d->toString(kIsoFormat);
        return true;
    }
    if (m_ganzzahl.value(spalte)) {
        bool ok = false;
        const qlonglong z = text.trimmed().toLongLong(&ok);
        if (!ok) {
            meldung = QStringLiteral("\"%1\" ist keine ganze Zahl für das Feld %2.")
                          .arg(zitat(text), feld);
            return false;
        }
        wert = z;
        return true;
    }
    wert = text;
    return true;
}

bool Tabellenmodell::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int r = index.row();
    const int c = index.column();
    QVariant neu;
    QString meldung;
    if (!wandle(c, value.toString(), neu, meldung)) {
        emit wertAbgelehnt(meldung);
        return false;
    }
    if (r != m_bearbeitet) {
        const int alt = m_bearbeitet;
        m_bearbeitet = r;
        m_puffer.clear();
        if (alt >= 0) {
            emit dataChanged(this->index(alt, 0), this->index(alt, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, alt, alt);
        }
    }
    QVariant gespeicherterWert;
    if (!istNeueZeile(r)) {
        const Reihe* z = gespeichert(r);
        gespeicherterWert = z ? z->werte.value(c) : QVariant();
    }
    if (gleicherWert(gespeicherterWert, neu))
        m_puffer.remove(c);
    else
        m_puffer.insert(c, neu);
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, r, r);
    return true;
}

void Tabellenmodell::verwerfeZeile() {
    const int r = m_bearbeitet;
    m_bearbeitet = -1;
    m_puffer.clear();
    if (r >= 0 && r < rowCount()) {
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, r, r);
    }
}

bool Tabellenmodell::speichereZeile() {
    m_fehler = {};
    if (!hatAenderungen()) {
        verwerfeZeile();
        return true;
    }
    if (!m_v) {
        m_fehler = {kOhneDatenbank, QStringLiteral("keine offene Datenbank")};
        return false;
    }
    const int r = m_bearbeitet;
    const bool neu = istNeueZeile(r);
    QList<int> spalten = m_puffer.keys();
    std::sort(spalten.begin(), spalten.end());
    QVariantList werte;
    QStringList teile;
    for (int c : std::as_const(spalten)) {
        werte << m_puffer.value(c);
        teile << schema::q(m_felder[c]);
    }
    qint64 id = 0;
    QString sql;
    if (neu) {
        QString platz = QStringLiteral("?");
        platz += QStringLiteral(", ?").repeated(teile.size() - 1);
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(schema::q(m_tabelle), teile.join(QStringLiteral(", ")), platz,
                       m_v->schluessel());
    } else {
        id = rowidVon(r);
        if (id == 0) {
            m_fehler = {kKeinAktuellerDatensatz, QStringLiteral("Kein aktueller Datensatz.")};
            return false;
        }
        sql =
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(schema::q(m_tabelle), teile.join(QStringLiteral(" = ?, ")), m_v->schluessel());
        werte << id;
    }
    if (!aendereEineZeile(sql, werte, neu ? &id : nullptr))
        return false;
    m_cache.remove(id);
    m_bearbeitet = -1;
    m_puffer.clear();
    if (neu) {
        const int platz = int(anzahl()) + 1;
        beginInsertRows(QModelIndex(), platz, platz);
        m_angehaengt.push_back(id);
        endInsertRows();
    }
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, r, r);
    return true;
}

// Runs one INSERT, UPDATE or DELETE in a write transaction of its own; it must touch exactly one
// row, or nothing is stored. neueId receives the rowid of an inserted row.
bool Tabellenmodell::aendereEineZeile(const QString& sql, const QVariantList& werte,
                                      qint64* neueId) {
    if (!m_v->bereit()) {
        m_fehler = m_v->fehler();
        return false;
    }
    Schreibtransaktion t(*m_v);
    if (!t.ok()) {
        m_fehler = t.fehler();
        return false;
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
    if (!t.commit()) {
        m_fehler = t.fehler();
        return false;
    }
    return true;
}

bool Tabellenmodell::loescheZeile(int zeile) {
    m_fehler = {};
    if (zeile == m_bearbeitet)
        verwerfeZeile();
    if (!m_v || zeile < 0 || zeile >= anzahl())
        return false;
    const qint64 id = rowidVon(zeile);
    if (id == 0) {
        m_fehler = {kKeinAktuellerDatensatz, QStringLiteral("Kein aktueller Datensatz.")};
        return false;
    }
    if (!aendereEineZeile(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                              .arg(schema::q(m_tabelle), m_v->schluessel()),
                          {id}))
        return false;
    beginRemoveRows(QModelIndex(), zeile, zeile);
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
    if (m_bearbeitet > zeile)
        --m_bearbeitet;
    if (m_aktuell == zeile)
        m_aktuell = -1;
    else if (m_aktuell > zeile)
        --m_aktuell;
    endRemoveRows();
    return true;
}

void Tabellenmodell::setzeAktuelleZeile(int zeile) {
    if (zeile == m_aktuell)
        return;
    const int alt = m_aktuell;
    m_aktuell = zeile;
    if (alt >= 0 && alt < rowCount())
        emit headerDataChanged(Qt::Vertical, alt, alt);
    if (zeile >= 0 && zeile < rowCount())
        emit headerDataChanged(Qt::Vertical, zeile, zeile);
}

} // namespace lookup
