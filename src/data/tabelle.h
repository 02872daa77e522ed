#pragma once

#include "verbindung.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Failure numbers of a cursor besides the engine's own (kKeinAktuellerDatensatz: verbindung.h).
inline constexpr int kOhneNeuOderBearbeiten = 3020; // setValue/update without addNew or edit
inline constexpr int kDatensatzGeloescht = 3167;    // the edited record is gone from the file
inline constexpr int kTabelleNichtGefunden = 3078;
inline constexpr int kFeldNichtGefunden = 3265;
inline constexpr int kTabelleGeschlossen = 3420;

// An updatable cursor over all records of one table in their natural order (the order of storing,
// i.e. rowid order). It keeps only the current record in memory: every move is one short query
// that is finished at once, so no statement holds a lock on the shared file between two calls.
//
// Every operation returns false on failure and keeps the failure (number and description) in
// fehler() until the next failure or loescheFehler(). Writes are not wrapped here: a caller stores
// inside a Schreibtransaktion. The Verbindung must outlive the cursor.
//
// Values: a field that holds nothing reads as a null QVariant (isNull(), not valid); text as
// QString, whole numbers (truth values -1/0 included) as qlonglong. setValue stores bool as -1/0,
// QDate as ISO text yyyy-MM-dd, a QString as text (a null QString too, as empty text: a control's
// text is never null) and a null QVariant (QVariant(), or a null value read by QSqlQuery) as null.
class Tabelle {
public:
    // Opens the table and moves to its first record (eof() when the table is empty).
    Tabelle(Verbindung& verbindung, const QString& name);
    ~Tabelle();
    Tabelle(const Tabelle&) = delete;
    Tabelle& operator=(const Tabelle&) = delete;

    bool istOffen() const { return m_offen; }
    bool ok() const { return !m_fehler.istFehler(); }
    const DbFehler& fehler() const { return m_fehler; }
    void loescheFehler() { m_fehler = {}; }
    const QString& name() const { return m_name; }
    const QStringList& felder() const { return m_felder; } // in column order

    // On an empty table moveFirst/moveLast fail with kKeinAktuellerDatensatz. moveNext from the
    // last record reaches eof() (no failure); moveNext at eof() fails with kKeinAktuellerDatensatz.
    // A move drops a pending addNew/edit.
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool eof() const { return !m_aktuell; }  // no current record
    qint64 rowid() const { return m_rowid; } // of the current record; 0 at eof()

    // Number of records, counted in the file now; -1 on failure.
    qint64 recordCount();

    // Value of a field (name ignores ASCII letter case) of the current record, or of the record
    // being added or edited. No current record: kKeinAktuellerDatensatz and a null QVariant.
    QVariant value(const QString& feld);
    // The value read as a date (ISO text); a null QDate when the field is null or no date.
    QDate datum(const QString& feld);

    bool addNew(); // starts a new record with every field null
    bool edit();   // starts changing the current record
    bool setValue(const QString& feld, const QVariant& wert);
    // Stores the added or edited record. Afterwards the stored record is the current one, so
    // value("A_ID") of an added client is the counter it just got; lastInsertId() gives its rowid.
    bool update();
    void cancelUpdate();
    qint64 lastInsertId() const { return m_letzteNeue; }

    // Closes the cursor; further operations fail with kTabelleGeschlossen.
    void close();

private:
    enum class Modus { Keiner, Neu, Bearbeiten };

    bool pruefeOffen();
    bool pruefeModus(); // kOhneNeuOderBearbeiten outside addNew/edit
    void ohneDatensatz();
    bool keinDatensatz(); // kKeinAktuellerDatensatz; drops a pending addNew/edit
    bool geloescht();     // kDatensatzGeloescht; drops a pending addNew/edit
    bool fehlt(int nummer, const QString& beschreibung);
    bool fehltSql(const QSqlQuery& q);
    int spalte(const QString& feld);
    bool lade(QSqlQuery& q, const QVariantList& parameter, bool* gefunden);
    bool bewege(QSqlQuery& q, const QVariantList& parameter, bool leerIstFehler);
    bool vorbereitet(QSqlQuery& q, const QString& sql);

    Verbindung& m_v;
    QString m_name;
    QStringList m_felder;
    QString m_spaltenListe; // "rowid", then every field quoted
    bool m_offen = false;
    bool m_warOffen = false;
    DbFehler m_fehler;
    DbFehler m_oeffnungsFehler;

    bool m_aktuell = false;
    qint64 m_rowid = 0;
    QVariantList m_werte; // current record, one per field
    Modus m_modus = Modus::Keiner;
    QVariantList m_puffer; // record being added or edited
    QList<bool> m_gesetzt; // fields set since addNew/edit
    qint64 m_letzteNeue = 0;

    QSqlQuery m_erster, m_letzter, m_naechster, m_zeile;
};
