#include "tabellenmodell.h"

#include "schema.h"
#include "spalten.h"

#include "zellwert.h"

#include <QTimer>
#include <algorithm>

namespace lookup {

namespace {

// Failure number of an action without an open database (the engine's "misuse").
constexpr int kOhneDatenbank = 21;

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
    : QAbstractTableModel(parent), m_quelle(tabelle), m_rechte(rechte),
      m_datumsFelder(datumsFelder) {
    m_quelle.beiLesefehler([this](const DbFehler&) {
        // Not while the grid paints: the window shows the message once the paint is over.
        QTimer::singleShot(0, this, [this] { emit lesenFehlgeschlagen(); });
    });
    // A new result: the views forget the old rows before any of the new ones is asked for.
    m_quelle.vorWechsel([this] {
        if (!m_imWechsel) {
            m_imWechsel = true;
            beginResetModel();
        }
    });
}

Tabellenmodell::~Tabellenmodell() = default;

bool Tabellenmodell::neuesErgebnis(const std::function<bool()>& lesen) {
    m_eigenerFehler = {};
    const bool ok = lesen();
    if (m_imWechsel) {
        m_bearbeitet = -1;
        m_puffer.clear();
        m_aktuell = -1;
        m_imWechsel = false;
        endResetModel();
    }
    return ok;
}

bool Tabellenmodell::binde(const QString& dbPfad) {
    return neuesErgebnis([&] { return m_quelle.oeffne(dbPfad); });
}

bool Tabellenmodell::ganzeTabelle() {
    return gebunden() && neuesErgebnis([&] { return m_quelle.ganzeTabelle(); });
}

bool Tabellenmodell::filtere(const QList<filter::Klausel>& klauseln) {
    return neuesErgebnis([&] { return m_quelle.filtere(klauseln); });
}

bool Tabellenmodell::sortiere(int spalte, bool absteigend) {
    return neuesErgebnis([&] { return m_quelle.sortiere(spalte, absteigend); });
}

void Tabellenmodell::erneutLesen() {
    if (m_quelle.erneutLesen() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool Tabellenmodell::gekuerzt(int zeile, int spalte) const {
    if (zeile == m_bearbeitet && m_puffer.contains(spalte))
        return false;
    const Zeilenquelle::Anzeige* r = istNeueZeile(zeile) ? nullptr : m_quelle.anzeige(zeile);
    return r && spalte >= 0 && spalte < r->gekuerzt.size() && r->gekuerzt.testBit(spalte);
}

bool Tabellenmodell::istNeueZeile(int zeile) const {
    return m_rechte.hinzufuegen && gebunden() && zeile == anzahl();
}

int Tabellenmodell::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return int(anzahl() + (m_rechte.hinzufuegen && gebunden() ? 1 : 0));
}

int Tabellenmodell::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(felder().size());
}

QVariant Tabellenmodell::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    QString text;
    if (r == m_bearbeitet && m_puffer.contains(c)) {
        text = zellwert::anzeige(m_puffer.value(c), istDatum(c));
    } else if (!istNeueZeile(r)) {
        const Zeilenquelle::Anzeige* z = m_quelle.anzeige(r);
        text = z ? zellwert::anzeige(z->werte.value(c), istDatum(c)) : QString();
        if (role == Qt::DisplayRole && z && z->gekuerzt.testBit(c))
            text += QStringLiteral("…");
    }
    // A truth value or an option shows its word; the editor gets the stored number.
    if (role == Qt::DisplayRole && m_quelle.ganzzahl(c)) {
        if (const QList<Wahl>& w = wahlen(tabelle(), felder().value(c)); !w.isEmpty())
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
        return felder().value(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (o == Qt::Horizontal)
        return spaltenTitel(tabelle(), felder().value(section));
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
    // A field the program fills itself (the order number) is shown, never edited.
    if ((istNeueZeile(index.row()) ? m_rechte.hinzufuegen : m_rechte.aendern) &&
        !gekuerzt(index.row(), index.column()) &&
        !schema::eigenesFeld(m_quelle.tabelle(), felder().value(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool Tabellenmodell::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int r = index.row();
    const int c = index.column();
    QVariant neu;
    QString meldung;
    if (!zellwert::lies(felder().value(c), istDatum(c), m_quelle.ganzzahl(c), value.toString(), neu,
                        meldung)) {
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
        const Zeilenquelle::Anzeige* z = m_quelle.anzeige(r);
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
    m_eigenerFehler = {};
    if (!hatAenderungen()) {
        verwerfeZeile();
        return true;
    }
    if (!gebunden()) {
        m_eigenerFehler = {kOhneDatenbank, QStringLiteral("keine offene Datenbank")};
        return false;
    }
    const int r = m_bearbeitet;
    const bool neu = istNeueZeile(r);
    QVariantMap werte;
    for (auto it = m_puffer.cbegin(); it != m_puffer.cend(); ++it)
        werte.insert(felder().value(it.key()), it.value());
    qint64 id = 0;
    if (!neu) {
        id = rowidVon(r);
        if (id == 0) {
            m_eigenerFehler = {kKeinAktuellerDatensatz,
                               QStringLiteral("Kein aktueller Datensatz.")};
            return false;
        }
    }
    // The stored new row takes the place of the empty row; a new empty row follows it.
    const int platz = int(anzahl()) + 1;
    if (!m_quelle.schreibeZeile(id, werte, nullptr, [&] {
            m_bearbeitet = -1;
            m_puffer.clear();
            beginInsertRows(QModelIndex(), platz, platz);
        }))
        return false;
    if (neu)
        endInsertRows();
    m_bearbeitet = -1;
    m_puffer.clear();
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, r, r);
    return true;
}

bool Tabellenmodell::loescheZeile(int zeile) {
    m_eigenerFehler = {};
    if (zeile == m_bearbeitet)
        verwerfeZeile();
    if (zeile < 0)
        return false;
    bool entfernt = false;
    m_quelle.loescheZeile(zeile, [&] {
        beginRemoveRows(QModelIndex(), zeile, zeile);
        entfernt = true;
    });
    if (!entfernt)
        return false;
    if (m_bearbeitet > zeile)
        --m_bearbeitet;
    if (m_aktuell == zeile)
        m_aktuell = -1;
    else if (m_aktuell > zeile)
        --m_aktuell;
    endRemoveRows();
    return true;
}

QHash<QString, QVariant> Tabellenmodell::zeile(int zeile) {
    m_eigenerFehler = {};
    return m_quelle.zeile(zeile);
}

bool Tabellenmodell::liesZeilen(qint64 erste, int anzahl, std::vector<QVector<QVariant>>& zeilen) {
    m_eigenerFehler = {};
    return m_quelle.liesZeilen(erste, anzahl, zeilen);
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
