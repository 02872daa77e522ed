/*
 * Presents the rows of a Zeilenquelle as a Qt table model and holds the clerk's edits to one row
 * at a time until speichereZeile writes them. Every change of result goes through neuesErgebnis.
 * There the source's vorWechsel notice starts beginResetModel, and the reset ends after the read.
 * auffrischen instead keeps persistent indexes, the edited row and the current row on their
 * records by key. setData keeps new values in m_puffer and what was read in m_gelesen; both are
 * passed to aendereZeile, and konfliktText words any conflict it reports. An optional extra column
 * is served through callbacks and written at once.
 */
#include "tabellenmodell.h"

#include "schema.h"
#include "spalten.h"

#include "zellwert.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

namespace lookup {

namespace {

// Failure number of an action without an open database (the engine's "misuse").
constexpr int kOhneDatenbank = 21;

bool gleicherWert(const QVariant& a, const QVariant& b) {
    // Missing and null values equal each other and nothing else; other values compare as text, so
    // an integer 5 equals the string "5".
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}

// When a change happened, as the clerk reads it: the time alone today, else date and time.
QString zeitpunkt(const QString& iso) {
    // Stored times are ISO text with milliseconds; converting to local time makes "today" the
    // clerk's day.
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime();
    // Text that does not parse is shown as stored.
    if (!t.isValid())
        return iso;
    if (t.date() == QDate::currentDate())
        return t.toString(QStringLiteral("HH:mm"));
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

QString Tabellenmodell::konfliktText(qint64 id, const Zeilenquelle::Konflikt& k) {
    // A deleted record gives this one message and no per-field lines.
    if (k.geloescht)
        return QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz "
                              "gelöscht; die Änderung wurde nicht gespeichert.");
    QStringList zeilen;
    for (auto it = k.gespeichert.cbegin(); it != k.gespeichert.cend(); ++it) {
        // For each field reported as stored differently, the source is asked who changed it last;
        // without a workplace the sentence names none.
        const std::optional<Zeilenquelle::Aenderer> wer = m_quelle.letzteAenderung(id, it.key());
        QString satz;
        if (wer && !wer->arbeitsplatz.isEmpty())
            satz = QStringLiteral("Der Wert wurde inzwischen an Arbeitsplatz %1 (Benutzer %2, %3) "
                                  "geändert.")
                       .arg(wer->arbeitsplatz, wer->benutzer, zeitpunkt(wer->zeit));
        else
            satz = QStringLiteral("Der Wert wurde inzwischen an einem anderen Arbeitsplatz "
                                  "geändert.");
        // Several fields: each line names its column.
        if (k.gespeichert.size() > 1)
            satz = spaltenTitel(tabelle(), it.key()) + QStringLiteral(": ") + satz;
        zeilen << satz;
    }
    // One line per field, joined with CRLF.
    return zeilen.join(QStringLiteral("\r\n"));
}

bool Tabellenmodell::auffrischen() {
    // The model's own error is reset so that one from an earlier call does not linger.
    m_eigenerFehler = {};
    if (!gebunden())
        return false;
    QModelIndexList alt;
    std::vector<qint64> schluessel;
    int altBearbeitet = m_bearbeitet, altAktuell = m_aktuell;
    qint64 bearbeitet = 0, aktuell = 0;
    bool gemeldet = false;
    // The key of a row; -1 for the empty row of a new record.
    const auto schluesselVon = [this](int zeile) -> qint64 {
        // A row below 0 gives key 0, meaning no row; zeileNeu maps key 0 back to -1.
        if (zeile < 0)
            return 0;
        return istNeueZeile(zeile) ? -1 : m_quelle.schluessel(zeile);
    };
    // The callback runs only when the source is about to replace its rows. The keys must be taken
    // there, while the old row numbers still mean the old records.
    const bool ok = m_quelle.auffrischen([&] {
        gemeldet = true;
        // The layout signal must come before persistentIndexList is read and before the rows
        // change, as the Qt model contract requires.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        alt = persistentIndexList();
        schluessel.reserve(size_t(alt.size()));
        for (const QModelIndex& i : std::as_const(alt))
            schluessel.push_back(schluesselVon(i.row()));
        bearbeitet = schluesselVon(altBearbeitet);
        aktuell = schluesselVon(altAktuell);
    });
    // No callback means the rows did not change, so no layout signals are sent.
    if (!gemeldet)
        return ok;
    QHash<qint64, int> neu;
    // Maps a key to its new row, passing the old row as a hint to the source's search. Each lookup
    // is cached, so a row holding many persistent indexes is searched once. The empty new row (key
    // -1) is always last: with 12 rows after the refresh it is row 12.
    const auto zeileNeu = [&](qint64 s, int nahe) -> int {
        if (s == 0)
            return -1;
        if (s == -1)
            return m_rechte.hinzufuegen ? int(anzahl()) : -1;
        const auto it = neu.constFind(s);
        if (it != neu.cend())
            return *it;
        const int z = int(m_quelle.zeileVon(s, nahe));
        neu.insert(s, z);
        return z;
    };
    QModelIndexList nachher;
    nachher.reserve(alt.size());
    for (qsizetype i = 0; i < alt.size(); ++i) {
        const int z = zeileNeu(schluessel[size_t(i)], alt[i].row());
        // A record no longer in the result gives an invalid index, which drops that persistent
        // index.
        nachher << (z < 0 ? QModelIndex() : index(z, alt[i].column()));
    }
    changePersistentIndexList(alt, nachher);
    const int b = altBearbeitet < 0 ? -1 : zeileNeu(bearbeitet, altBearbeitet);
    // The edited row is lost when its record left the result. Its buffered and read values are
    // dropped, and bearbeiteteZeileGeloescht follows layoutChanged so that listeners see the new
    // layout.
    const bool verloren = altBearbeitet >= 0 && b < 0;
    m_bearbeitet = b;
    if (verloren) {
        m_puffer.clear();
        m_gelesen.clear();
    }
    m_aktuell = altAktuell < 0 ? -1 : zeileNeu(aktuell, altAktuell);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (verloren)
        emit bearbeiteteZeileGeloescht();
    return ok;
}

Tabellenmodell::Tabellenmodell(const QString& tabelle, Rechte rechte,
                               const QStringList& datumsFelder, QObject* parent)
    : QAbstractTableModel(parent), m_quelle(tabelle), m_rechte(rechte),
      m_datumsFelder(datumsFelder) {
    // A read error can arise while a view asks for data during painting, so a zero timer defers
    // the signal to the event loop.
    m_quelle.beiLesefehler([this](const DbFehler&) {
        // Not while the grid paints: the window shows the message once the paint is over.
        QTimer::singleShot(0, this, [this] { emit lesenFehlgeschlagen(); });
    });
    // ergebnisVeraltet is deferred the same way.
    m_quelle.beiAbweichung(
        [this] { QTimer::singleShot(0, this, [this] { emit ergebnisVeraltet(); }); });
    // A new result: the views forget the old rows before any of the new ones is asked for.
    m_quelle.vorWechsel([this] {
        // The guard lets repeated notices within one read begin only one reset, to match the
        // single endResetModel in neuesErgebnis.
        if (!m_imWechsel) {
            m_imWechsel = true;
            beginResetModel();
        }
    });
}

Tabellenmodell::~Tabellenmodell() = default;

bool Tabellenmodell::neuesErgebnis(const std::function<bool()>& lesen) {
    m_eigenerFehler = {};
    // lesen may fire vorWechsel, which begins the reset; only then are the edited row, the buffer
    // and the current row cleared and the reset ended. A read that fails before replacing the rows
    // leaves the old rows shown.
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
    // When unbound, no read is tried and false is returned.
    return gebunden() && neuesErgebnis([&] { return m_quelle.ganzeTabelle(); });
}

bool Tabellenmodell::filtere(const QList<filter::Klausel>& klauseln) {
    return neuesErgebnis([&] { return m_quelle.filtere(klauseln); });
}

bool Tabellenmodell::sortiere(int spalte, bool absteigend) {
    return neuesErgebnis([&] { return m_quelle.sortiere(spalte, absteigend); });
}

void Tabellenmodell::erneutLesen() {
    // A reread is reported as dataChanged over every cell, not as a reset, so views keep their
    // selection and current row.
    if (m_quelle.erneutLesen() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool Tabellenmodell::gekuerzt(int zeile, int spalte) const {
    // A buffered value in the edited row is shown whole, never cut.
    if (zeile == m_bearbeitet && m_puffer.contains(spalte))
        return false;
    const Zeilenquelle::Anzeige* r = istNeueZeile(zeile) ? nullptr : m_quelle.anzeige(zeile);
    // The new empty row and rows the source cannot give are never cut; a column outside the bit
    // array counts as not cut.
    return r && spalte >= 0 && spalte < r->gekuerzt.size() && r->gekuerzt.testBit(spalte);
}

bool Tabellenmodell::istNeueZeile(int zeile) const {
    // The empty row for a new record sits one past the last stored row, e.g. row 10 when anzahl()
    // is 10. It exists only when adding is allowed and a database is bound.
    return m_rechte.hinzufuegen && gebunden() && zeile == anzahl();
}

int Tabellenmodell::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // That row adds one, so 10 stored rows give 11.
    return int(anzahl() + (m_rechte.hinzufuegen && gebunden() ? 1 : 0));
}

int Tabellenmodell::columnCount(const QModelIndex& parent) const {
    // Without fields there are no columns, not even the extra one; when present, the extra column
    // takes index felder().size().
    return parent.isValid() || felder().isEmpty() ? 0 : int(felder().size()) + (m_zusatz ? 1 : 0);
}

void Tabellenmodell::setzeZusatzspalte(Zusatzspalte s) {
    // One column more; the current row and what is shown stay.
    const bool neu = !m_zusatz && !felder().isEmpty();
    const int spalte = int(felder().size());
    if (neu)
        beginInsertColumns(QModelIndex(), spalte, spalte);
    m_zusatz = std::move(s);
    if (neu)
        endInsertColumns();
    else if (!felder().isEmpty())
        zusatzNeu();
}

QList<Wahl> Tabellenmodell::wahlVon(int spalte) const {
    if (istZusatz(spalte))
        return m_zusatz->wahl ? m_zusatz->wahl() : QList<Wahl>();
    return wahlen(tabelle(), felder().value(spalte));
}

void Tabellenmodell::zusatzNeu() {
    if (m_zusatz && rowCount() > 0)
        emit dataChanged(index(0, int(felder().size())),
                         index(rowCount() - 1, int(felder().size())));
}

QVariant Tabellenmodell::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    // The extra column is empty in the new row and without a text callback. For editing, its text
    // maps back to the stored number of the matching choice, so the editor starts on the number;
    // text matching no choice is passed on as text.
    if (istZusatz(c)) {
        if (istNeueZeile(r) || !m_zusatz->text)
            return QString();
        const QString text = m_zusatz->text(r);
        if (role == Qt::EditRole)
            for (const Wahl& w : wahlVon(c))
                if (w.text == text)
                    return w.wert;
        return text;
    }
    QString text;
    // In the edited row a buffered value wins over the stored one; the new row without a buffered
    // value shows empty.
    if (r == m_bearbeitet && m_puffer.contains(c)) {
        text = zellwert::anzeige(m_puffer.value(c), istDatum(c));
    } else if (!istNeueZeile(r)) {
        const Zeilenquelle::Anzeige* z = m_quelle.anzeige(r);
        text = z ? zellwert::anzeige(z->werte.value(c), istDatum(c)) : QString();
        // The ellipsis marks a cut value for display only; the edit role gets the text without it.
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
        // CRLF is replaced before a lone LF so that it becomes one mark with no leftover CR:
        // "a\r\nb" shows as "a ¶ b".
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" \u00B6 "));
        text.replace(QLatin1Char('\n'), QStringLiteral(" \u00B6 "));
    }
    return text;
}

QVariant Tabellenmodell::headerData(int section, Qt::Orientation o, int role) const {
    // A column is captioned in words; its field name is the tooltip.
    if (o == Qt::Horizontal && role == Qt::ToolTipRole)
        return istZusatz(section) ? m_zusatz->tooltip : felder().value(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (o == Qt::Horizontal)
        return istZusatz(section) ? m_zusatz->titel
                                  : spaltenTitel(tabelle(), felder().value(section));
    // Record selector: the row being edited, the empty row for a new record, the current row.
    if (section == m_bearbeitet && hatAenderungen())
        return QStringLiteral("\u270E");
    // Checked after the pencil, so a new record being typed shows the pencil once it has changes,
    // not the star.
    if (istNeueZeile(section))
        return QStringLiteral("*");
    if (section == m_aktuell)
        return QStringLiteral("\u25B6");
    return QString();
}

Qt::ItemFlags Tabellenmodell::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is enabled and selectable. Editing needs the right to add in the new row
    // and the right to change elsewhere.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // An extra-column cell is editable only with a setze callback and never in the new row; the
    // table rights do not apply to it.
    if (istZusatz(index.column()))
        return istNeueZeile(index.row()) || !m_zusatz->setze ? f : f | Qt::ItemIsEditable;
    // A value the cell shows cut is never edited in the grid: the cut text would replace it.
    // A field the program fills itself (the order number) is shown, never edited.
    if ((istNeueZeile(index.row()) ? m_rechte.hinzufuegen : m_rechte.aendern) &&
        !gekuerzt(index.row(), index.column()) &&
        !schema::eigenesFeld(m_quelle.tabelle(), felder().value(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool Tabellenmodell::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Checking flags here holds a programmatic setData to the same rules as the grid.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int r = index.row();
    const int c = index.column();
    if (istZusatz(c)) {
        // Taken at once, not with the row: it is no field of the table.
        bool zahl = false;
        // The value must convert to an integer, such as a choice's wert; if setze refuses it, the
        // cell stays as it was.
        const qlonglong wert = value.toLongLong(&zahl);
        if (!zahl || !m_zusatz->setze(r, wert))
            return false;
        emit dataChanged(index, index);
        return true;
    }
    QVariant neu;
    QString meldung;
    // zellwert::lies turns the typed text into the value to store, or gives the message that
    // wertAbgelehnt carries.
    if (!zellwert::lies(felder().value(c), istDatum(c), m_quelle.ganzzahl(c), value.toString(), neu,
                        meldung)) {
        emit wertAbgelehnt(meldung);
        return false;
    }
    // Editing another row starts a new buffer. The previous row's buffered values are dropped
    // here, not written, and that row is repainted with its stored values.
    if (r != m_bearbeitet) {
        const int alt = m_bearbeitet;
        m_bearbeitet = r;
        m_puffer.clear();
        m_gelesen.clear();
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
    // The value read is fixed at the first edit of a column in this row and kept for later edits,
    // so it stays the value the clerk started from.
    if (!istNeueZeile(r) && !m_gelesen.contains(c)) {
        // What the clerk saw when the editor opened, else what the cell shows now.
        const auto gemerkt = m_editorGelesen.constFind({rowidVon(r), c});
        m_gelesen.insert(c, gemerkt != m_editorGelesen.cend() ? *gemerkt : gespeicherterWert);
    }
    // An editor snapshot serves one edit only.
    m_editorGelesen.clear();
    // A value equal to both the stored and the read value leaves the buffer. For example, with "A"
    // stored, typing "B" is buffered and typing "A" again removes it. If the stored value now
    // differs from what was read, the value stays buffered.
    if (gleicherWert(gespeicherterWert, neu) && gleicherWert(m_gelesen.value(c), neu))
        m_puffer.remove(c);
    else
        m_puffer.insert(c, neu);
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, r, r);
    return true;
}

void Tabellenmodell::merkeGelesen(const QModelIndex& index) {
    // The new row has nothing stored to remember.
    if (!index.isValid() || istNeueZeile(index.row()))
        return;
    const Zeilenquelle::Anzeige* z = m_quelle.anzeige(index.row());
    m_editorGelesen.clear();
    // Keyed by rowid rather than row, so the snapshot still matches if the record moves to another
    // row before setData; only one snapshot is kept.
    m_editorGelesen.insert({rowidVon(index.row()), index.column()},
                           z ? z->werte.value(index.column()) : QVariant());
}

void Tabellenmodell::verwerfeZeile() {
    const int r = m_bearbeitet;
    m_bearbeitet = -1;
    m_puffer.clear();
    m_gelesen.clear();
    // The row is repainted only when it exists; -1 or a row gone after a reset is skipped.
    if (r >= 0 && r < rowCount()) {
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, r, r);
    }
}

bool Tabellenmodell::speichereZeile() {
    m_eigenerFehler = {};
    m_konflikt.clear();
    // With no changes the row is simply discarded and counts as saved.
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
    // Buffered columns become field names, so only the changed fields are written.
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
    if (!neu) {
        // Each cell only while it still holds what this window read: a value another writer
        // stored meanwhile is never overwritten unseen.
        QVariantMap gelesen;
        // Only buffered fields carry a read value; a column edited back to its value has left the
        // buffer and is not checked.
        for (auto it = m_gelesen.cbegin(); it != m_gelesen.cend(); ++it)
            if (m_puffer.contains(it.key()))
                gelesen.insert(felder().value(it.key()), it.value());
        Zeilenquelle::Konflikt k;
        const bool ok = m_quelle.aendereZeile(id, werte, gelesen, &k);
        // Only a deletion or differing stored fields produce the conflict text; other failures
        // leave m_konflikt empty.
        if (!ok && (k.geloescht || !k.gespeichert.isEmpty()))
            m_konflikt = konfliktText(id, k);
        // Whether or not the write succeeded, the buffer and the read values are dropped and the
        // row is repainted from the source.
        m_bearbeitet = -1;
        m_puffer.clear();
        m_gelesen.clear();
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, r, r);
        return ok;
    }
    // The stored new row takes the place of the empty row; a new empty row follows it.
    const int platz = int(anzahl()) + 1;
    // The callback lets beginInsertRows come before the source's row count grows, as the Qt model
    // contract requires. If schreibeZeile returns false without calling back, the buffer is kept.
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
    // Deleting the edited row first drops its buffer, which leaves m_bearbeitet at -1 so it is not
    // shifted below.
    if (zeile == m_bearbeitet)
        verwerfeZeile();
    if (zeile < 0)
        return false;
    bool entfernt = false;
    // The callback lets beginRemoveRows come before the source removes the row; if it never runs,
    // nothing was removed.
    m_quelle.loescheZeile(zeile, [&] {
        beginRemoveRows(QModelIndex(), zeile, zeile);
        entfernt = true;
    });
    if (!entfernt)
        return false;
    // Rows after the deleted one move up by one: deleting row 3 turns current row 7 into 6, and
    // deleting the current row leaves none.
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
    // Reads through the source, clearing the model's own error first, as liesZeilen does too.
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
    // The headers of both the old and the new row repaint, moving the ▶ mark; rows out of range
    // are skipped.
    m_aktuell = zeile;
    if (alt >= 0 && alt < rowCount())
        emit headerDataChanged(Qt::Vertical, alt, alt);
    if (zeile >= 0 && zeile < rowCount())
        emit headerDataChanged(Qt::Vertical, zeile, zeile);
}

} // namespace lookup
