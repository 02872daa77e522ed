#pragma once

#include "anweisung.h"
#include "filter.h"
#include "verbindung.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The rows of one table as a grid, an export or a print reads them: the current result (a filter
// and an order applied), its count, the key of every row, the rows themselves in blocks, and the
// writing of one row. Holds one connection while it lives but never an open statement: the count,
// the keys of the result and the rows are read in short, finished queries, so a reader never
// blocks another workstation's store. A row is identified by its key (the hidden row key of the
// database, never one of the table's fields), so two equal rows stay two rows.
//
// The whole table (in stored order or ordered by a column) is read page by page where it is asked
// for: from the start, from the end, or on from a page already read, so opening, ordering and
// jumping to the last row read a page, not the table. A search for a piece of text in a field
// whose distinct values the file counts is read the same way in stored order (its count from
// those values); any other filtered result keeps all its keys (the count needs them anyway). A read
// of keys or cells that fails is remembered (lesefehler(), told once through the hook of
// beiLesefehler) and tried again after erneutLesen(): rows are never taken for gone because of it.
class Zeilenquelle {
public:
    explicit Zeilenquelle(const QString& tabelle);
    ~Zeilenquelle();
    Zeilenquelle(const Zeilenquelle&) = delete;
    Zeilenquelle& operator=(const Zeilenquelle&) = delete;

    // Characters of a value a cell shows (anzeige()); a longer value is cut.
    static constexpr int kAnzeigeZeichen = 300;
    // Rows read together for their cells (anzeige()): the rows [n × kZeilenBlock, (n + 1) ×
    // kZeilenBlock) of the result. About what a grid window shows at its first size, so the first
    // paint of a result reads little more than it shows (on a network share each row read is a
    // page fetched).
    static constexpr int kZeilenBlock = 16;

    // Opens the database at ort and takes the whole table in stored order. On failure the source
    // stays closed and fehler() tells why.
    bool oeffne(const QString& ort);
    bool offen() const { return m_v != nullptr; }
    // The connection the rows are read on (null while closed), for a read that belongs to the
    // same action, such as the client of a row taken over.
    Verbindung* verbindung() { return m_v.get(); }
    // The whole table again, in stored order.
    bool ganzeTabelle();
    // Narrows the current result by further clauses (all clauses so far must hold). On failure
    // the result stays as it was.
    bool filtere(const QList<filter::Klausel>& klauseln);
    // Orders the result by one column (then by row key); -1 restores the stored order.
    bool sortiere(int spalte, bool absteigend);

    const QString& tabelle() const { return m_tabelle; }
    // The failure of the last call that failed.
    const DbFehler& fehler() const { return m_fehler; }
    // Every column of the table in its order (columns unknown to the program included).
    const QStringList& felder() const { return m_felder; }
    bool ganzzahl(int spalte) const { return m_ganzzahl.value(spalte); }
    // The orders' state (schema::kStatusSpalte) after the table's own columns, where the database
    // keeps states; -1 otherwise. Writing it takes an allowed step (auftragsstatus::setze, with
    // the state the row showed as the one expected) in the row's transaction.
    int statusSpalte() const { return m_statusSpalte; }
    // The state of a result row as stored now, then the states it may go to; empty without one.
    QStringList statusWahl(qint64 zeile);
    bool istGefiltert() const { return !m_klauseln.isEmpty(); }
    // Whether the filtered result is read page by page (a search for a piece of text whose count
    // the file keeps) instead of keeping all its keys.
    bool seitenweise() const { return m_teil.aktiv(); }
    int sortSpalte() const { return m_sortSpalte; }
    bool absteigend() const { return m_absteigend; }

    // The rows of the result, those written here since (schreibeZeile) included.
    qint64 anzahl() const { return m_basisAnzahl + qint64(m_angehaengt.size()); }
    // The key of a result row; 0 when there is none or its page could not be read.
    qint64 schluessel(qint64 zeile) const;
    // Every field of the rows with these keys, read afresh in one short query: zeilen[i] belongs
    // to schluessel[i], in column order, empty when the row is gone. False with fehler() set when
    // the read failed.
    bool liesZeilen(const QList<qint64>& schluessel, std::vector<QVector<QVariant>>& zeilen);
    // The same for the result rows [erste, erste + anzahl), in result order.
    bool liesZeilen(qint64 erste, int anzahl, std::vector<QVector<QVariant>>& zeilen);
    // A row handed on by the read below, valid only during that call: its fields in column order
    // as the engine holds them (roh(); a text as UTF-8 bytes), and as values (wert()), which a
    // field of the Art Anders needs.
    class Zeile {
    public:
        int spalten() const { return m_n; }
        const Rohwert* roh() const { return m_roh; }
        QVariant wert(int spalte) const;

    private:
        friend class Zeilenquelle;
        const Rohwert* m_roh = nullptr;
        int m_n = 0;
        const Anweisung* m_a = nullptr; // the fields from column 1 on
        const QVector<QVariant>* m_w = nullptr;
    };
    // The result rows [erste, erste + anzahl) read afresh, in result order, each handed to zeile;
    // rows gone meanwhile are left out. For reading many rows (an export): the whole table in
    // stored order is read without a value made per field, by one statement prepared once and
    // run again for every block. False with fehler() set when the read failed.
    bool liesZeilen(qint64 erste, int anzahl, const std::function<void(const Zeile&)>& zeile);
    // One result row read afresh, by field name; empty when there is none or the read failed
    // (fehler() tells).
    QHash<QString, QVariant> zeile(qint64 zeile);

    // Writes one row in a write transaction of its own, the values by field name (null: NULL).
    // schluessel 0 inserts a new row, which joins the end of the result (its key in *neu; davor
    // is called once it is stored, just before it joins); otherwise the row with that key is
    // changed, and it must still be there. Nothing is written unless exactly one row is.
    bool schreibeZeile(qint64 schluessel, const QVariantMap& werte, qint64* neu = nullptr,
                       const std::function<void()>& davor = {});
    // What another writer did to a row meanwhile, found when this one was to be written.
    struct Konflikt {
        bool geloescht = false;
        // Fields whose stored value is no longer the one that was read, with their stored values.
        QVariantMap gespeichert;
    };
    // Changes the row with that key, but each field only while it still holds the value gelesen
    // gives for it (the value this window read; fields without one are written as they are). A
    // field another writer changed meanwhile is left as that writer stored it and named in
    // *konflikt, the others are written; a row deleted meanwhile is not written at all. False
    // (fehler() set) when not everything was written.
    bool aendereZeile(qint64 schluessel, const QVariantMap& werte, const QVariantMap& gelesen,
                      Konflikt* konflikt);

    // Who changed a field of a row last, and when, as the history of the orders tells (empty
    // when the table has no history, or it holds nothing for that field).
    struct Aenderer {
        QString benutzer, arbeitsplatz, zeit; // zeit: ISO 8601 with offset
    };
    std::optional<Aenderer> letzteAenderung(qint64 schluessel, const QString& feld);

    // Reads the current result afresh, with its filter and order: rows others stored, changed or
    // deleted meanwhile come in, show their values or leave. davor is called once the new result
    // is read, just before it replaces the old one (the old keys can still be asked for then).
    // On failure the old result stays as it was (fehler() tells).
    bool auffrischen(const std::function<void()>& davor = {});
    // The result row of a key, looked for first around nahe; -1 when it is not in the result.
    qint64 zeileVon(qint64 schluessel, qint64 nahe) const;

    // Deletes a result row from the table and from the result (davor: called once it is deleted
    // from the table, just before it leaves the result).
    bool loescheZeile(qint64 zeile, const std::function<void()>& davor = {});

    // A result row as a cell shows it: texts longer than kAnzeigeZeichen cut (their bit set),
    // read with the block of rows around it and kept; null when the row is gone or its read
    // failed.
    struct Anzeige {
        QVector<QVariant> werte;
        QBitArray gekuerzt;
    };
    const Anzeige* anzeige(qint64 zeile) const;

    // Told just before the result is replaced by a new one (of oeffne, ganzeTabelle, filtere,
    // sortiere): what was read of the old result is gone after it.
    void vorWechsel(std::function<void()> melde) { m_vorWechsel = std::move(melde); }

    // Told once (per result) when a result read page by page finds more or fewer rows than its
    // count said (another writer changed the table since, or a client wrote past the triggers
    // that keep the counts): auffrischen() then reads that result with all its keys, and the rows
    // shown agree with the count again.
    void beiAbweichung(std::function<void()> melde) { m_beiAbweichung = std::move(melde); }

    // The failure of the last read that failed while rows were read for their cells or keys.
    const DbFehler& lesefehler() const { return m_lesefehler; }
    // Told once about such a failure, until erneutLesen().
    void beiLesefehler(std::function<void(const DbFehler&)> melde) { m_melde = std::move(melde); }
    // Rows and pages whose read failed are read again when next asked for; true when there were
    // such.
    bool erneutLesen();

private:
    // Whether a write may name feld: a field of the table that the program does not give out
    // itself (fehler() set otherwise).
    bool schreibbar(const QString& feld);
    // A filtered result read page by page as the whole table is (a search for a piece of text
    // whose count the file keeps): where its keys come from and the condition they meet. Empty
    // for the whole table and for a result that keeps all its keys.
    struct Teilquelle {
        QString quelle;
        QString bedingung;
        QString schluessel;
        QVariantList parameter;
        bool aktiv() const { return !quelle.isEmpty(); }
    };
    struct Ergebnis {
        qint64 maxId = 0;
        qint64 minId = 0;
        bool dicht = false; // the keys minId .. maxId without a gap
        qint64 anzahl = 0;
        bool liste = false;      // all keys in ids (a filtered result)
        std::vector<qint64> ids; // liste: all; else the first page
        Teilquelle teil;
    };
    bool lies(const QList<filter::Klausel>& klauseln, int sortSpalte, bool absteigend, bool zaehlen,
              Ergebnis& e);
    bool zaehle(Ergebnis& e) const;
    bool liesGrenzen(Ergebnis& e, bool& leer) const;
    void uebernimm(Ergebnis&& e, bool melden = true);
    void merkeSeite(qint64 seite, std::vector<qint64>&& ids) const;
    QString ordnung(int sortSpalte, bool absteigend, bool umgekehrt) const;
    bool holeSeite(qint64 seite, DbFehler& f) const;
    void holeBlock(qint64 zeile) const;
    void meldeLesefehler(const DbFehler& f) const;
    void meldeAbweichung() const;
    bool liesNachSchluessel(const QVariantList& ids, bool bereich,
                            const std::function<void(qint64, QVector<QVariant>&&)>& zeile);
    bool aendereEineZeile(const QString& sql, const QVariantList& werte, qint64* neueId = nullptr,
                          const std::function<DbFehler()>& vorher = {},
                          const std::function<DbFehler()>& nachher = {});

    QString m_tabelle;
    std::unique_ptr<Verbindung> m_v;
    mutable DbFehler m_fehler;

    QStringList m_felder;
    QVector<bool> m_ganzzahl;
    QStringList m_ausdruecke; // the SQL of every column
    int m_statusSpalte = -1;
    QString m_spaltenSql; // every column, whole
    QString m_anzeigeSql; // every column, texts cut for the cells

    QList<filter::Klausel> m_klauseln;
    int m_sortSpalte = -1;
    bool m_absteigend = false;

    // The result: its count, the highest key when it was read (rows stored later stay out), its
    // keys (all of them for a filtered result, else the pages read so far) and the rows written
    // here after the result was read.
    qint64 m_maxId = 0;
    qint64 m_minId = 0;
    bool m_dicht = false;
    qint64 m_basisAnzahl = 0;
    bool m_liste = false;
    Teilquelle m_teil;
    mutable std::vector<qint64> m_ids;
    mutable std::map<qint64, std::vector<qint64>> m_seiten;
    mutable std::deque<qint64> m_seitenReihe;
    std::vector<qint64> m_angehaengt;

    // Rows read for their cells, by key (no values: gone from the table).
    mutable QHash<qint64, Anzeige> m_cache;
    mutable std::deque<qint64> m_cacheReihe;

    // Pages of keys and blocks of rows whose read failed, until erneutLesen(); the failure.
    mutable QSet<qint64> m_fehlSeiten;
    mutable QSet<qint64> m_fehlBloecke;
    mutable DbFehler m_lesefehler;
    mutable bool m_gemeldet = false;
    std::function<void(const DbFehler&)> m_melde;
    std::function<void()> m_vorWechsel;
    // A result read page by page did not agree with its count; until the next filter, the
    // result is read with all its keys.
    mutable bool m_abweichung = false;
    bool m_alleSchluessel = false;
    std::function<void()> m_beiAbweichung;

    // The statement that reads a key range of the whole table (prepared once, run again for each
    // block, reset between runs so it holds no lock), and the fields of its current row.
    std::unique_ptr<Anweisung> m_bereichLeser;
    std::vector<Rohwert> m_roh;
};
