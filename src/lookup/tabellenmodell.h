#pragma once

#include "spalten.h"
#include "zeilenquelle.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace lookup {

// What the clerk may do with the rows of a grid.
struct Rechte {
    bool hinzufuegen = false;
    bool loeschen = false;
    bool aendern = false;
};

// The rows of one table for a grid: the Qt side of a Zeilenquelle, which reads and writes them
// (and never keeps a statement open). Adds what only a grid has: the cells' texts (dates in the
// German form, long texts cut), the empty row for a new record, the changes typed into one row,
// kept until the clerk leaves it and then written as one row, and the record selector.
// A read that fails while the grid paints is reported once (lesenFehlgeschlagen) and tried again
// when the clerk scrolls on (erneutLesen).
class Tabellenmodell : public QAbstractTableModel {
    Q_OBJECT
public:
    Tabellenmodell(const QString& tabelle, Rechte rechte, const QStringList& datumsFelder,
                   QObject* parent = nullptr);

    // Characters of a value a cell shows; a longer value shows cut, ending in "…", and cannot be
    // changed in the grid (it is taken over whole).
    static constexpr int kAnzeigeZeichen = Zeilenquelle::kAnzeigeZeichen;
    ~Tabellenmodell() override;

    // Opens the database and shows the whole table in stored order. On failure the model stays
    // empty and fehler() tells why.
    bool binde(const QString& dbPfad);
    // The whole table again, in stored order.
    bool ganzeTabelle();
    // Narrows the current result by further clauses (all clauses so far must hold). On failure
    // the rows shown before stay.
    bool filtere(const QList<filter::Klausel>& klauseln);
    // Orders the result by one column (then by row key); -1 restores the stored order.
    bool sortiere(int spalte, bool absteigend);

    // The rows behind the grid, for those who read them without a grid (exports, prints).
    Zeilenquelle& quelle() { return m_quelle; }

    const DbFehler& fehler() const {
        return m_eigenerFehler.istFehler() ? m_eigenerFehler : m_quelle.fehler();
    }
    bool gebunden() const { return m_quelle.offen(); }
    const Rechte& rechte() const { return m_rechte; }
    qint64 anzahl() const { return m_quelle.anzahl(); }
    bool istNeueZeile(int zeile) const;
    const QString& tabelle() const { return m_quelle.tabelle(); }
    const QStringList& felder() const { return m_quelle.felder(); }
    int spalteVon(const QString& feld) const { return felder().indexOf(feld); }
    bool istGefiltert() const { return m_quelle.istGefiltert(); }
    int sortSpalte() const { return m_quelle.sortSpalte(); }

    // The stored values of a result row, read afresh, by field name; empty when there is none
    // (or the read failed: fehler() tells).
    QHash<QString, QVariant> zeile(int zeile);
    qint64 rowidVon(int zeile) const { return zeile < 0 ? 0 : m_quelle.schluessel(zeile); }
    // The stored values of the result rows [erste, erste + anzahl), in result order and column
    // order, read in one short query; a row gone from the table comes back empty. False with
    // fehler() set when the read failed.
    bool liesZeilen(qint64 erste, int anzahl, std::vector<QVector<QVariant>>& zeilen);
    // True when the cell shows only the start of its value.
    bool gekuerzt(int zeile, int spalte) const;

    // The failure of the last read that failed while the grid was painted.
    const DbFehler& lesefehler() const { return m_quelle.lesefehler(); }
    // Rows whose read failed are read again at the next paint.
    void erneutLesen();

    // Editing: the row with buffered changes, writing them (exactly one row) or dropping them.
    int bearbeiteteZeile() const { return m_bearbeitet; }
    bool hatAenderungen() const { return m_bearbeitet >= 0 && !m_puffer.isEmpty(); }
    bool speichereZeile();
    void verwerfeZeile();
    bool loescheZeile(int zeile);

    // Reads the rows afresh, with the same filter and order: rows others stored come in, rows
    // they deleted leave, changed values show. The views keep their current row, selection and
    // open cell editor by each row's key; a row being edited keeps the clerk's changes. False
    // (fehler() set) when the rows could not be read: the rows shown stay as they were.
    bool auffrischen();
    // The row of a key in the current result (looked for first around nahe); -1 when it is not
    // in it.
    int zeileVon(qint64 schluessel, int nahe) const {
        return int(m_quelle.zeileVon(schluessel, nahe));
    }
    // Remembers the stored value of a cell as the clerk saw it when starting to change it: the
    // row is written only where the stored values are still these.
    void merkeGelesen(const QModelIndex& index);
    // Why the last speichereZeile() did not write everything, for the clerk (German); empty when
    // it failed for another reason.
    const QString& konfliktMeldung() const { return m_konflikt; }
    // A column of the window's own after the table's fields (the fitter of an order): its
    // caption and tooltip, the text a row shows, the choices of its list (their numbers go to
    // setze), and what choosing one does (false: nothing changed). Not sortable.
    struct Zusatzspalte {
        QString titel;
        QString tooltip;
        std::function<QString(int zeile)> text;
        std::function<QList<Wahl>()> wahl;
        std::function<bool(int zeile, qlonglong wert)> setze;
    };
    void setzeZusatzspalte(Zusatzspalte s);
    bool istZusatz(int spalte) const { return m_zusatz && spalte == int(felder().size()); }
    // The choices of a column's list (empty for free text).
    QList<Wahl> wahlVon(int spalte) const;
    // The extra column's rows are shown afresh.
    void zusatzNeu();

    // Marks the current row in the record selector.
    void setzeAktuelleZeile(int zeile);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Rows are written when the clerk leaves them, not when an editor closes.
    bool submit() override { return true; }

signals:
    // A typed value does not fit its column; the edit was not taken.
    void wertAbgelehnt(const QString& meldung);
    // The row the clerk was changing was deleted by another writer; the changes are dropped.
    void bearbeiteteZeileGeloescht();
    // Reading rows failed (lesefehler()); sent once, after the paint that met it, until
    // erneutLesen().
    void lesenFehlgeschlagen();
    // The result read page by page no longer agrees with its count (another writer was quicker
    // than the live refresh): the window reads it afresh. Sent after the paint that met it.
    void ergebnisVeraltet();

private:
    // Runs a change of the result and shows the result afresh; nothing is kept of the rows
    // shown before.
    bool neuesErgebnis(const std::function<bool()>& lesen);
    QString konfliktText(qint64 schluessel, const Zeilenquelle::Konflikt& k);
    bool istDatum(int spalte) const { return m_datumsFelder.contains(felder().value(spalte)); }

    Zeilenquelle m_quelle;
    // A failure of the grid's own (a row without a key, no database), before those of the rows.
    DbFehler m_eigenerFehler;
    bool m_imWechsel = false;
    Rechte m_rechte;
    QStringList m_datumsFelder;

    std::optional<Zusatzspalte> m_zusatz;

    int m_bearbeitet = -1;
    QHash<int, QVariant> m_puffer;
    // The stored values the changed cells of that row showed when the clerk began to change them.
    QHash<int, QVariant> m_gelesen;
    QString m_konflikt;
    // The stored value of the cell whose editor opened last, by row key and column.
    QHash<QPair<qint64, int>, QVariant> m_editorGelesen;
    int m_aktuell = -1;
};

} // namespace lookup
