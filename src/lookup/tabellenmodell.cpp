#include "tabellenmodell.h"

#include "anweisung.h"
#include "dialoge.h"
#include "schema.h"

#include <QDate>
#include <limits>
#include <sqlite3.h>

namespace lookup {

namespace {

// Rowids read per keyset step, rows read per block, rows kept in the cache.
constexpr qint64 kIdSchritt = 2000;
constexpr int kBlock = 100;
constexpr int kCacheZeilen = 5000;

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
    m_ids.clear();
    m_angehaengt.clear();
    m_cache.clear();
    m_cacheReihe.clear();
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
        Anweisung info(v->handle(), QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.binde(1, m_tabelle);
        QStringList felder;
        QVector<bool> ganz, datum;
        while (info.schritt()) {
            felder << info.wert(0).toString();
            ganz << info.wert(1).toString().contains(QLatin1String("INT"), Qt::CaseInsensitive);
            datum << m_datumsFelder.contains(felder.last());
        }
        if (!info.ok()) {
            m_fehler = info.fehler();
            return false;
        }
        if (felder.isEmpty()) {
            m_fehler = {SQLITE_ERROR, QStringLiteral("no such table: %1").arg(m_tabelle)};
            return false;
        }
        m_felder = felder;
        m_ganzzahl = ganz;
        m_datum = datum;
    }
    QStringList quoted;
    for (const QString& f : std::as_const(m_felder))
        quoted << schema::q(f);
    m_spaltenSql = quoted.join(QStringLiteral(", "));
    m_v = std::move(v);

    Ergebnis e;
    if (!lies({}, -1, false, e)) {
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
    if (!lies({}, -1, false, e))
        return false;
    m_klauseln.clear();
    m_sortSpalte = -1;
    m_absteigend = false;
    uebernimm(std::move(e));
    return true;
}

bool Tabellenmodell::filtere(const QList<filter::Klausel>& klauseln) {
    if (!m_v) {
        m_fehler = {SQLITE_MISUSE, QStringLiteral("keine offene Datenbank")};
        return false;
    }
    const QList<filter::Klausel> alle = m_klauseln + klauseln;
    Ergebnis e;
    if (!lies(alle, m_sortSpalte, m_absteigend, e))
        return false;
    m_klauseln = alle;
    uebernimm(std::move(e));
    return true;
}

bool Tabellenmodell::sortiere(int spalte, bool absteigend) {
    if (!m_v || spalte >= m_felder.size())
        return false;
    Ergebnis e;
    if (!lies(m_klauseln, spalte, absteigend, e))
        return false;
    m_sortSpalte = spalte;
    m_absteigend = absteigend;
    uebernimm(std::move(e));
    return true;
}

// Reads a result. The whole table in stored order: the highest rowid and the count in one
// statement (one snapshot; rows stored later by others stay out, so count and rowids agree), the
// rowids then follow in steps as the clerk scrolls. A filter or an order: all rowids of the result
// in one pass, which the count needs anyway.
bool Tabellenmodell::lies(const QList<filter::Klausel>& klauseln, int sortSpalte, bool absteigend,
                          Ergebnis& e) {
    m_fehler = {};
    sqlite3* db = m_v->handle();
    const QString tabelle = schema::q(m_tabelle);
    if (sortSpalte < 0 && klauseln.isEmpty()) {
        Anweisung a(db,
                    QStringLiteral("SELECT (SELECT max(rowid) FROM %1), (SELECT COUNT(*) FROM %1)")
                        .arg(tabelle));
        if (a.schritt()) {
            e.maxId = a.ganzzahl(0);
            e.anzahl = a.ganzzahl(1);
        }
        if (!a.ok()) {
            m_fehler = a.fehler();
            return false;
        }
        return true;
    }
    const filter::Bedingung b = filter::bedingung(klauseln);
    const QString wo = b.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + b.sql;
    const QString ordnung = sortSpalte < 0
                                ? QStringLiteral("rowid")
                                : schema::q(m_felder.value(sortSpalte)) +
                                      (absteigend ? QStringLiteral(" DESC") : QString()) +
                                      QStringLiteral(", rowid");
    Anweisung ids(db,
                  QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3").arg(tabelle, wo, ordnung));
    ids.binde(b.parameter);
    while (ids.schritt())
        e.ids.push_back(ids.ganzzahl(0));
    if (!ids.ok()) {
        m_fehler = ids.fehler();
        return false;
    }
    e.anzahl = qint64(e.ids.size());
    e.komplett = true;
    return true;
}

void Tabellenmodell::uebernimm(Ergebnis&& e) {
    beginResetModel();
    m_maxId = e.maxId;
    m_basisAnzahl = e.anzahl;
    m_ids = std::move(e.ids);
    m_idsKomplett = e.komplett;
    m_angehaengt.clear();
    m_cache.clear();
    m_cacheReihe.clear();
    m_bearbeitet = -1;
    m_puffer.clear();
    m_aktuell = -1;
    endResetModel();
}

// Reads rowids of the result up to row `bis` (keyset: after the last one read). Only the whole
// table in stored order is read in steps; a filtered or ordered result has all its rowids.
void Tabellenmodell::holeIds(qint64 bis) const {
    if (!m_v || m_idsKomplett)
        return;
    const QString sql =
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid <= ? AND rowid > ? ORDER BY rowid LIMIT ?")
            .arg(schema::q(m_tabelle));
    while (!m_idsKomplett && qint64(m_ids.size()) <= bis) {
        // A little more than asked for; the steps grow as the clerk scrolls on.
        const qint64 fehlt = bis + 1 - qint64(m_ids.size());
        const qint64 vorrat = std::clamp<qint64>(qint64(m_ids.size()), kBlock, kIdSchritt);
        const qint64 grenze = std::min(m_basisAnzahl - qint64(m_ids.size()), fehlt + vorrat);
        if (grenze <= 0) {
            m_idsKomplett = true;
            break;
        }
        Anweisung a(m_v->handle(), sql);
        a.binde(
            {m_maxId, m_ids.empty() ? std::numeric_limits<qint64>::min() : m_ids.back(), grenze});
        qint64 gelesen = 0;
        while (a.schritt()) {
            m_ids.push_back(a.ganzzahl(0));
            ++gelesen;
        }
        if (!a.ok() || gelesen < grenze)
            m_idsKomplett = true; // rows gone meanwhile: the rest of the result shows empty
    }
}

qint64 Tabellenmodell::rowidVon(int zeile) const {
    if (zeile < 0)
        return 0;
    if (zeile < m_basisAnzahl) {
        if (zeile >= qint64(m_ids.size()))
            holeIds(zeile);
        return zeile < qint64(m_ids.size()) ? m_ids[size_t(zeile)] : 0;
    }
    const qint64 i = zeile - m_basisAnzahl;
    return i < qint64(m_angehaengt.size()) ? m_angehaengt[size_t(i)] : 0;
}

// Reads the block of rows around `zeile` that the cache lacks, by rowid.
void Tabellenmodell::holeBlock(int zeile) const {
    if (!m_v)
        return;
    const int start = zeile - zeile % kBlock;
    const int ende = int(std::min<qint64>(start + kBlock, anzahl()));
    holeIds(ende - 1);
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
    Anweisung a(m_v->handle(), QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                                   .arg(m_spaltenSql, schema::q(m_tabelle), platz));
    a.binde(ids);
    const int n = int(m_felder.size());
    while (a.schritt()) {
        QVector<QVariant> werte(n);
        for (int c = 0; c < n; ++c)
            werte[c] = a.wert(c + 1);
        const qint64 id = a.ganzzahl(0);
        if (!m_cache.contains(id))
            m_cacheReihe.push_back(id);
        m_cache.insert(id, werte);
    }
    if (!a.ok())
        return; // shown empty; read again on the next paint
    for (const QVariant& id : std::as_const(ids)) {
        if (!m_cache.contains(id.toLongLong())) {
            m_cache.insert(id.toLongLong(), {}); // gone from the table
            m_cacheReihe.push_back(id.toLongLong());
        }
    }
    while (qsizetype(m_cacheReihe.size()) > kCacheZeilen) {
        m_cache.remove(m_cacheReihe.front());
        m_cacheReihe.pop_front();
    }
}

const QVector<QVariant>* Tabellenmodell::gespeichert(int zeile) const {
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
    return it->isEmpty() ? nullptr : &*it;
}

QHash<QString, QVariant> Tabellenmodell::zeile(int zeile) {
    QHash<QString, QVariant> werte;
    if (!m_v || zeile < 0 || zeile >= anzahl())
        return werte;
    const qint64 id = rowidVon(zeile);
    if (id == 0)
        return werte;
    Anweisung a(m_v->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                   .arg(m_spaltenSql, schema::q(m_tabelle)));
    a.binde(1, id);
    if (a.schritt()) {
        for (int c = 0; c < m_felder.size(); ++c)
            werte.insert(m_felder[c], a.wert(c));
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
    holeIds(erste + anzahl - 1);
    QVariantList ids;
    QHash<qint64, int> platz;
    bool aufsteigend = true;
    for (int i = 0; i < anzahl; ++i) {
        const qint64 id = rowidVon(int(erste + i));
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
        bedingung = QStringLiteral("rowid BETWEEN ? AND ?");
        ids = {ids.first(), ids.last()};
    } else {
        bedingung = QStringLiteral("rowid IN (?") + QStringLiteral(",?").repeated(ids.size() - 1) +
                    QLatin1Char(')');
    }
    Anweisung a(m_v->handle(), QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3")
                                   .arg(m_spaltenSql, schema::q(m_tabelle), bedingung));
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
        const QVector<QVariant>* werte = gespeichert(r);
        text = werte ? anzeige(c, werte->value(c)) : QString();
    }
    // A cell shows one line; the line breaks of a remark stay in the text that is edited.
    if (role == Qt::DisplayRole && text.contains(QLatin1Char('\n'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" \u00B6 "));
        text.replace(QLatin1Char('\n'), QStringLiteral(" \u00B6 "));
    }
    return text;
}

QVariant Tabellenmodell::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (o == Qt::Horizontal)
        return m_felder.value(section);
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
    if (istNeueZeile(index.row()) ? m_rechte.hinzufuegen : m_rechte.aendern)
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
        const QString t = text.trimmed();
        QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, kIsoFormat);
        if (!d.isValid()) {
            meldung = QStringLiteral("\"%1\" ist kein Datum für das Feld %2 (Beispiel: %3).")
                          .arg(zitat(text), feld, QDate(2026, 12, 21).toString(kAnzeigeFormat));
            return false;
        }
        wert = d.toString(kIsoFormat);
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
        const QVector<QVariant>* werte = gespeichert(r);
        gespeicherterWert = werte ? werte->value(c) : QVariant();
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
        m_fehler = {SQLITE_MISUSE, QStringLiteral("keine offene Datenbank")};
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
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(schema::q(m_tabelle), teile.join(QStringLiteral(", ")), platz);
    } else {
        id = rowidVon(r);
        if (id == 0) {
            m_fehler = {kKeinAktuellerDatensatz, QStringLiteral("Kein aktueller Datensatz.")};
            return false;
        }
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(schema::q(m_tabelle), teile.join(QStringLiteral(" = ?, ")));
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
    Schreibtransaktion t(*m_v);
    if (!t.ok()) {
        m_fehler = t.fehler();
        return false;
    }
    {
        Anweisung a(m_v->handle(), sql);
        a.binde(werte);
        if (!a.ausfuehren()) {
            m_fehler = a.fehler();
            return false;
        }
    }
    if (sqlite3_changes(m_v->handle()) != 1) {
        m_fehler = {kKeinAktuellerDatensatz,
                    QStringLiteral("Der Datensatz ist nicht mehr vorhanden.")};
        return false; // rolled back
    }
    if (neueId)
        *neueId = sqlite3_last_insert_rowid(m_v->handle());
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
    if (!aendereEineZeile(
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(schema::q(m_tabelle)), {id}))
        return false;
    beginRemoveRows(QModelIndex(), zeile, zeile);
    if (zeile < m_basisAnzahl) {
        m_ids.erase(m_ids.begin() + zeile);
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
