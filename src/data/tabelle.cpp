/*
 * Implements the cursor of tabelle.h as single-row queries on the hidden row key, with no result
 * set held open between calls. Each move runs one of four statements, prepared on first use, and
 * loads the row into m_werte. The statement is finished at once. addNew and edit fill m_puffer and
 * mark fields in m_gesetzt. update turns the marked fields into an INSERT … RETURNING or an
 * UPDATE, then reads the stored row back through m_zeile so that it becomes current. Every failure
 * passes through fehlt, which also records a failure during opening so that pruefeOffen can report
 * it again later.
 */
#include "tabelle.h"

#include "schema.h"

#include <QSqlError>

namespace {

// %1: the hidden key and the fields, %2: the table, %3: the hidden key.
const QString kErster = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1");
const QString kLetzter = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT 1");
// The next record is the smallest key above the current one, not a step in a held result, so a row
// removed meanwhile is skipped: from rowid 7, with 8 deleted, it lands on 9.
const QString kNaechster = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3 LIMIT 1");
const QString kZeile = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?");

// The form in which a value is stored (see the class comment).
QVariant gespeichert(const QVariant& wert) {
    // A null read from the file stays null here instead of reaching the QString case and turning
    // into empty text.
    if (wert.isNull()) // QVariant() and the typed null values Qt reads from NULL
        return {};
    switch (wert.typeId()) {
    case QMetaType::Bool:
        return schema::wahrheit(wert.toBool());
    case QMetaType::QDate:
        // An invalid date is stored as null rather than as empty text.
        return wert.toDate().isValid() ? QVariant(wert.toDate().toString(Qt::ISODate)) : QVariant();
    case QMetaType::QString: {
        const QString t = wert.toString();
        // A QVariant holding a null QString can get past the null check above; it is stored as
        // empty text.
        return t.isNull() ? QVariant(QStringLiteral("")) : QVariant(t);
    }
    default:
        return wert;
    }
}

} // namespace

Tabelle::Tabelle(Verbindung& verbindung, const QString& name)
    : m_v(verbindung), m_name(name), m_erster(verbindung.db()), m_letzter(verbindung.db()),
      m_naechster(verbindung.db()), m_zeile(verbindung.db()) {
    // A connection that failed to open leaves the cursor closed, with the connection's own failure
    // as the reason it never opened.
    if (!m_v.ok()) {
        fehlt(m_v.fehler().nummer, m_v.fehler().beschreibung);
        return;
    }
    DbFehler f;
    const QList<Spalte> spalten = m_v.spalten(name, &f);
    for (const Spalte& s : spalten)
        m_felder << s.name;
    if (m_felder.isEmpty()) {
        // Only a lookup failure other than a missing table keeps the engine's message; a missing
        // table reports kTabelleNichtGefunden.
        if (f.istFehler() && !f.beschreibung.startsWith(QLatin1String("no such table")))
            fehlt(f.nummer, f.beschreibung);
        else
            fehlt(
                kTabelleNichtGefunden,
                QStringLiteral("Die Tabelle '%1' ist in der Datenbank nicht vorhanden.").arg(name));
        return;
    }
    // The key comes first, so column 0 of every SELECT is the rowid and field i is column i + 1,
    // which lade relies on.
    m_spaltenListe = m_v.schluessel();
    for (const QString& f : std::as_const(m_felder))
        m_spaltenListe += QStringLiteral(", ") + schema::q(f);
    m_offen = true;
    // m_warOffen is set before the first move, so a failure of that move is not kept as the
    // opening failure.
    m_warOffen = true;
    // No failure on empty: an empty table opens at eof().
    if (vorbereitet(m_erster, kErster))
        bewege(m_erster, {}, false);
}

Tabelle::~Tabelle() {
    close();
}

void Tabelle::close() {
    m_offen = false;
    ohneDatensatz();
    m_modus = Modus::Keiner;
    // Releases the prepared statements; m_warOffen stays true, so later calls report
    // kTabelleGeschlossen.
    for (QSqlQuery* q : {&m_erster, &m_letzter, &m_naechster, &m_zeile})
        *q = QSqlQuery();
}

bool Tabelle::fehlt(int nummer, const QString& beschreibung) {
    m_fehler = {nummer, beschreibung};
    if (!m_warOffen)
        m_oeffnungsFehler = m_fehler;
    // Always false, so callers can return it directly.
    return false;
}

bool Tabelle::fehltSql(const QSqlQuery& q) {
    const DbFehler f = m_v.fehlerVon(q);
    // When the driver gives no reason, a failure still reads as one (-1 and a generic text).
    return fehlt(f.istFehler() ? f.nummer : -1,
                 f.istFehler() ? f.beschreibung
                               : QStringLiteral("Unbekannter Fehler der Datenbank."));
}

void Tabelle::ohneDatensatz() {
    m_aktuell = false;
    m_rowid = 0;
    m_werte.clear();
}

bool Tabelle::keinDatensatz() {
    m_modus = Modus::Keiner;
    return fehlt(kKeinAktuellerDatensatz, QStringLiteral("Kein aktueller Datensatz."));
}

bool Tabelle::pruefeModus() {
    if (m_modus != Modus::Keiner)
        return true;
    return fehlt(kOhneNeuOderBearbeiten,
                 QStringLiteral("Aktualisieren ohne Hinzufügen oder Bearbeiten."));
}

bool Tabelle::geloescht() {
    m_modus = Modus::Keiner;
    return fehlt(kDatensatzGeloescht, QStringLiteral("Der Datensatz ist gelöscht."));
}

bool Tabelle::pruefeOffen() {
    if (m_offen)
        return true;
    if (m_warOffen)
        return fehlt(kTabelleGeschlossen,
                     QStringLiteral("Die Tabelle '%1' ist geschlossen.").arg(m_name));
    m_fehler = m_oeffnungsFehler; // the reason it never opened
    return false;
}

int Tabelle::spalte(const QString& feld) {
    for (int i = 0; i < m_felder.size(); ++i)
        if (m_felder.at(i).compare(feld, Qt::CaseInsensitive) == 0)
            return i;
    fehlt(
        kFeldNichtGefunden,
        QStringLiteral("Das Feld '%1' ist in der Tabelle '%2' nicht vorhanden.").arg(feld, m_name));
    return -1;
}

// A query that has SQL counts as prepared, so each statement is prepared at most once per cursor.
bool Tabelle::vorbereitet(QSqlQuery& q, const QString& sql) {
    if (!q.lastQuery().isEmpty())
        return true;
    q.setForwardOnly(true);
    if (q.prepare(sql.arg(m_spaltenListe, schema::q(m_name), m_v.schluessel())))
        return true;
    fehltSql(q);
    // Resetting the query clears lastQuery, so the next call tries to prepare again.
    q = QSqlQuery(m_v.db()); // prepared again next time
    return false;
}

// Runs a query that yields at most one record, takes it as the current one and finishes the
// statement at once (an unfinished SELECT would keep the file share-locked).
bool Tabelle::lade(QSqlQuery& q, const QVariantList& parameter, bool* gefunden) {
    *gefunden = false;
    for (int i = 0; i < parameter.size(); ++i)
        q.bindValue(i, parameter.at(i));
    bool ok = q.exec();
    if (ok && q.next()) {
        m_aktuell = true;
        m_rowid = q.value(0).toLongLong();
        m_werte.clear();
        m_werte.reserve(m_felder.size());
        for (int i = 0; i < m_felder.size(); ++i) {
            const QVariant w = q.value(i + 1);
            // Typed nulls become QVariant(), so an empty field reads as not valid.
            m_werte << (w.isNull() ? QVariant() : w);
        }
        *gefunden = true;
    } else if (!ok || q.lastError().isValid()) {
        fehltSql(q);
        ok = false;
    }
    q.finish();
    return ok;
}

bool Tabelle::bewege(QSqlQuery& q, const QVariantList& parameter, bool leerIstFehler) {
    // Set first, so any move drops a pending addNew or edit, even one that fails.
    m_modus = Modus::Keiner;
    bool gefunden = false;
    if (!lade(q, parameter, &gefunden))
        return false;
    if (!gefunden) {
        ohneDatensatz();
        if (leerIstFehler)
            return keinDatensatz();
    }
    return true;
}

bool Tabelle::moveFirst() {
    if (!pruefeOffen())
        return false;
    return vorbereitet(m_erster, kErster) && bewege(m_erster, {}, true);
}

bool Tabelle::moveLast() {
    if (!pruefeOffen())
        return false;
    return vorbereitet(m_letzter, kLetzter) && bewege(m_letzter, {}, true);
}

bool Tabelle::moveNext() {
    if (!pruefeOffen())
        return false;
    if (eof())
        return keinDatensatz();
    return vorbereitet(m_naechster, kNaechster) && bewege(m_naechster, {m_rowid}, false);
}

qint64 Tabelle::recordCount() {
    if (!pruefeOffen())
        return -1;
    QSqlQuery q(m_v.db());
    // Counted with a fresh query on each call, so records stored by others meanwhile are included.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + schema::q(m_name)) || !q.next()) {
        fehltSql(q);
        return -1;
    }
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    return n;
}

QVariant Tabelle::value(const QString& feld) {
    if (!pruefeOffen())
        return {};
    const int i = spalte(feld);
    if (i < 0)
        return {};
    // While adding or editing, the buffer is read, so values set show before update.
    if (m_modus != Modus::Keiner)
        return m_puffer.at(i);
    if (eof()) {
        keinDatensatz();
        return {};
    }
    return m_werte.at(i);
}

QDate Tabelle::datum(const QString& feld) {
    const QVariant w = value(feld);
    if (w.isNull())
        return {};
    if (w.typeId() == QMetaType::QDate)
        return w.toDate();
    return QDate::fromString(w.toString(), Qt::ISODate);
}

bool Tabelle::addNew() {
    if (!pruefeOffen())
        return false;
    m_modus = Modus::Neu;
    // Every entry starts as a null QVariant, and none is marked as set.
    m_puffer = QVariantList(m_felder.size());
    m_gesetzt = QList<bool>(m_felder.size(), false);
    return true;
}

bool Tabelle::edit() {
    if (!pruefeOffen())
        return false;
    if (eof())
        return keinDatensatz();
    m_modus = Modus::Bearbeiten;
    m_puffer = m_werte;
    m_gesetzt = QList<bool>(m_felder.size(), false);
    return true;
}

bool Tabelle::setValue(const QString& feld, const QVariant& wert) {
    if (!pruefeOffen())
        return false;
    const int i = spalte(feld);
    if (i < 0)
        return false;
    if (!pruefeModus())
        return false;
    m_puffer[i] = gespeichert(wert);
    // Only marked fields are written by update; unmarked fields of a new record get the table's
    // defaults.
    m_gesetzt[i] = true;
    return true;
}

void Tabelle::cancelUpdate() {
    m_modus = Modus::Keiner;
}

bool Tabelle::update() {
    if (!pruefeOffen() || !pruefeModus())
        return false;
    QStringList namen; // the fields set, unquoted
    QVariantList werte;
    for (int i = 0; i < m_felder.size(); ++i) {
        if (m_gesetzt.at(i)) {
            namen << m_felder.at(i);
            werte << m_puffer.at(i);
        }
    }
    QString sql;
    if (m_modus == Modus::Neu) {
        // A new record with no field set is inserted with DEFAULT VALUES, and in either case the
        // new key is returned.
        sql = (namen.isEmpty()
                   ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(schema::q(m_name))
                   : schema::einfuegen(m_name, namen)) +
              QStringLiteral(" RETURNING ") + m_v.schluessel();
    } else {
        // An edit that set nothing runs no statement and succeeds.
        if (namen.isEmpty()) {
            m_modus = Modus::Keiner;
            return true; // nothing changed
        }
        QStringList zuweisungen;
        for (const QString& n : std::as_const(namen))
            zuweisungen << schema::q(n) + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(schema::q(m_name), zuweisungen.join(QStringLiteral(", ")), m_v.schluessel());
        // The key binds to the last placeholder, after the assignments.
        werte << m_rowid;
    }
    QSqlQuery q(m_v.db());
    if (!q.prepare(sql))
        return fehltSql(q);
    for (int i = 0; i < werte.size(); ++i)
        q.bindValue(i, werte.at(i));
    // On a failed prepare or exec, the mode and buffer stay, so the caller can try again or call
    // cancelUpdate.
    if (!q.exec())
        return fehltSql(q);
    qint64 rowid = m_rowid;
    if (m_modus == Modus::Neu) {
        // The key comes from the insert itself, whatever others store meanwhile.
        if (!q.next())
            return fehltSql(q);
        rowid = q.value(0).toLongLong();
        m_letzteNeue = rowid;
    } else if (q.numRowsAffected() != 1) {
        return geloescht();
    }
    q.finish();
    m_modus = Modus::Keiner;
    // The stored record becomes the current one, read back as the file holds it now.
    bool gefunden = false;
    if (!vorbereitet(m_zeile, kZeile) || !lade(m_zeile, {rowid}, &gefunden))
        return false;
    // The stored row was removed before it could be read back.
    if (!gefunden) {
        ohneDatensatz();
        return geloescht();
    }
    return true;
}
