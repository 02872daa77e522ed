#pragma once

#include "filter.h"
#include "verbindung.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace lookup {

// What the clerk may do with the rows of a grid.
struct Rechte {
    bool hinzufuegen = false;
    bool loeschen = false;
    bool aendern = false;
};

// The rows of one table for a grid. Holds one connection while it lives but never an open
// statement: the count, the rowids of the result (filter and order applied) and the visible rows
// are read in short, finished queries, so the grid never blocks another workstation's store.
// A row is identified by its rowid (hidden from the grid), so two equal rows stay two rows.
// Edits are kept per row and written with one UPDATE/INSERT that must touch exactly one row.
//
// The whole table (in stored order or ordered by a column) is read page by page where the clerk
// looks: from the start, from the end, or on from a page already read, so opening, ordering and
// jumping to the last row read a page, not the table. A filtered result keeps all its rowids (the
// count needs them anyway). A read that fails is reported once (lesenFehlgeschlagen) and tried
// again when the clerk scrolls on (erneutLesen): rows are never taken for gone because of it.
// A cell shows at most kAnzeigeZeichen characters of its value; the stored value stays whole.
class Tabellenmodell : public QAbstractTableModel {
    Q_OBJECT
public:
    Tabellenmodell(const QString& tabelle, Rechte rechte, const QStringList& datumsFelder,
                   QObject* parent = nullptr);

    // Characters of a value a cell shows; a longer value shows cut, ending in "…", and cannot be
    // changed in the grid (it is taken over whole).
    static constexpr int kAnzeigeZeichen = 300;
    ~Tabellenmodell() override;

    // Opens the database file and shows the whole table in stored order. On failure the model
    // stays empty and fehler() tells why.
    bool binde(const QString& dbPfad);
    // The whole table again, in stored order.
    bool ganzeTabelle();
    // Narrows the current result by further clauses (all clauses so far must hold). On failure
    // the rows shown before stay.
    bool filtere(const QList<filter::Klausel>& klauseln);
    // Orders the result by one column (then by rowid); -1 restores the stored order.
    bool sortiere(int spalte, bool absteigend);

    const DbFehler& fehler() const { return m_fehler; }
    bool gebunden() const { return m_v != nullptr; }
    const Rechte& rechte() const { return m_rechte; }
    qint64 anzahl() const { return m_basisAnzahl + qint64(m_angehaengt.size()); }
    bool istNeueZeile(int zeile) const;
    const QString& tabelle() const { return m_tabelle; }
    const QStringList& felder() const { return m_felder; }
    int spalteVon(const QString& feld) const { return m_felder.indexOf(feld); }
    bool istGefiltert() const { return !m_klauseln.isEmpty(); }
    int sortSpalte() const { return m_sortSpalte; }

    // The stored values of a result row, read afresh, by field name; empty when there is none
    // (or the read failed: fehler() tells).
    QHash<QString, QVariant> zeile(int zeile);
    qint64 rowidVon(int zeile) const;
    // The stored values of the result rows [erste, erste + anzahl), in result order and column
    // order, read in one short query (for exports and prints); a row gone from the table comes
    // back empty. False with fehler() set when the read failed.
    bool liesZeilen(qint64 erste, int anzahl, std::vector<QVector<QVariant>>& zeilen);
    // True when the cell shows only the start of its value.
    bool gekuerzt(int zeile, int spalte) const;

    // The failure of the last read that failed while the grid was painted.
    const DbFehler& lesefehler() const { return m_lesefehler; }
    // Rows whose read failed are read again at the next paint.
    void erneutLesen();

    // Editing: the row with buffered changes, writing them (exactly one row) or dropping them.
    int bearbeiteteZeile() const { return m_bearbeitet; }
    bool hatAenderungen() const { return m_bearbeitet >= 0 && !m_puffer.isEmpty(); }
    bool speichereZeile();
    void verwerfeZeile();
    bool loescheZeile(int zeile);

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
    // Reading rows failed (lesefehler()); sent once, after the paint that met it, until
    // erneutLesen().
    void lesenFehlgeschlagen();

private:
    struct Ergebnis {
        qint64 maxId = 0;
        qint64 minId = 0;
        bool dicht = false; // the rowids minId .. maxId without a gap
        qint64 anzahl = 0;
        bool liste = false;      // all rowids in ids (a filtered result)
        std::vector<qint64> ids; // liste: all; else the first page
    };
    struct Reihe {
        QVector<QVariant> werte;
        QBitArray gekuerzt;
    };
    bool lies(const QList<filter::Klausel>& klauseln, int sortSpalte, bool absteigend, bool zaehlen,
              Ergebnis& e);
    bool zaehle(Ergebnis& e) const;
    void uebernimm(Ergebnis&& e);
    void merkeSeite(qint64 seite, std::vector<qint64>&& ids) const;
    QString ordnung(int sortSpalte, bool absteigend, bool umgekehrt) const;
    bool holeSeite(qint64 seite, DbFehler& f) const;
    const Reihe* gespeichert(int zeile) const;
    void holeBlock(int zeile) const;
    void meldeLesefehler(const DbFehler& f) const;
    QString anzeige(int spalte, const QVariant& v) const;
    bool aendereEineZeile(const QString& sql, const QVariantList& werte, qint64* neueId = nullptr);
    bool wandle(int spalte, const QString& text, QVariant& wert, QString& meldung) const;

    QString m_tabelle;
    Rechte m_rechte;
    QStringList m_datumsFelder;
    std::unique_ptr<Verbindung> m_v;
    mutable DbFehler m_fehler;

    QStringList m_felder;
    QVector<bool> m_ganzzahl;
    QVector<bool> m_datum;
    QString m_spaltenSql; // every column, whole
    QString m_anzeigeSql; // every column, texts cut for the cells

    QList<filter::Klausel> m_klauseln;
    int m_sortSpalte = -1;
    bool m_absteigend = false;

    // The result: its count, the highest rowid when it was read (rows stored later stay out),
    // its rowids (all of them for a filtered result, else the pages read so far) and the rows
    // this window added after the result was read.
    qint64 m_maxId = 0;
    qint64 m_minId = 0;
    bool m_dicht = false;
    qint64 m_basisAnzahl = 0;
    bool m_liste = false;
    mutable std::vector<qint64> m_ids;
    mutable std::map<qint64, std::vector<qint64>> m_seiten;
    mutable std::deque<qint64> m_seitenReihe;
    std::vector<qint64> m_angehaengt;

    // Rows read, by rowid (an empty row: gone from the table).
    mutable QHash<qint64, Reihe> m_cache;
    mutable std::deque<qint64> m_cacheReihe;

    // Pages of rowids and blocks of rows whose read failed, until erneutLesen(); the failure.
    mutable QSet<qint64> m_fehlSeiten;
    mutable QSet<qint64> m_fehlBloecke;
    mutable DbFehler m_lesefehler;
    mutable bool m_gemeldet = false;

    int m_bearbeitet = -1;
    QHash<int, QVariant> m_puffer;
    int m_aktuell = -1;
};

} // namespace lookup
