#include "verbindung.h"

#include "treiber.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

sqlite3* sqliteHandle(const QSqlDatabase& db); // dateitreiber.cpp

namespace {
int g_wartezeitMs = 10000;
QAtomicInt g_zaehler;
} // namespace

DbFehler fehlerAus(const QSqlError& e) {
    DbFehler f;
    bool ok = false;
    f.nummer = e.nativeErrorCode().toInt(&ok);
    if (!ok || f.nummer == 0)
        f.nummer = e.type() == QSqlError::NoError ? 0 : -1;
    f.beschreibung = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if ((f.nummer & 0xFF) == 5 || (f.nummer & 0xFF) == 6) // SQLITE_BUSY, SQLITE_LOCKED
        f.art = DbFehler::Art::Besetzt;
    return f;
}

DbFehler fehlerAus(const QSqlQuery& q) {
    return fehlerAus(q.lastError());
}

void Verbindung::setzeWartezeitMs(int ms) {
    g_wartezeitMs = ms;
}
int Verbindung::wartezeitMs() {
    return g_wartezeitMs;
}

Verbindung::Verbindung(const QString& ort, int wartezeitMs)
    : Verbindung(Datenbankort::aus(ort), wartezeitMs) {}

Verbindung::Verbindung(const Datenbankort& ort, int wartezeitMs)
    : m_ort(ort), m_treiber(ort.istServer() ? serverTreiber() : dateiTreiber()),
      m_name(QStringLiteral("vardel-%1").arg(g_zaehler.fetchAndAddRelaxed(1))),
      m_warten(wartezeitMs < 0 ? g_wartezeitMs : wartezeitMs) {
    m_db = QSqlDatabase::addDatabase(QLatin1String(m_treiber->qtTreiber()), m_name);
    if (!ort.gueltig()) {
        m_fehler = {14, ort.fehler(), DbFehler::Art::Verbindung};
        return;
    }
    oeffne();
}

void Verbindung::oeffne() {
    m_fehler = m_treiber->oeffne(m_db, m_ort, m_warten, &m_nurLesen);
    if (m_fehler.istFehler())
        m_db.close();
}

Verbindung::~Verbindung() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

sqlite3* Verbindung::handle() const {
    return m_ort.istServer() ? nullptr : sqliteHandle(m_db);
}

DbFehler Verbindung::fehlerVon(const QSqlError& e) const {
    return m_treiber->fehler(e);
}

DbFehler Verbindung::fehlerVon(const QSqlQuery& q) const {
    return m_treiber->fehler(q.lastError());
}

bool Verbindung::bereit() {
    if (!m_ort.gueltig())
        return false;
    if (ok() && m_db.isOpen() && m_treiber->lebt(m_db))
        return true;
    // Broken since the last action (a server restart, a network cut): opened again, once.
    m_db.close();
    oeffne();
    return ok();
}

QString Verbindung::schluessel() const {
    return m_treiber->schluessel();
}

QList<Spalte> Verbindung::spalten(const QString& tabelle, DbFehler* fehler) {
    DbFehler f;
    QList<Spalte> s = m_treiber->spalten(m_db, tabelle, &f);
    if (fehler)
        *fehler = f;
    return f.istFehler() ? QList<Spalte>() : s;
}

QString Verbindung::musterVergleich(const QString& feldSql, const QString& muster, bool escape,
                                    QVariantList& parameter) const {
    return m_treiber->musterVergleich(feldSql, muster, escape, parameter);
}

QString Verbindung::grossGleich(const QString& feldSql) const {
    return m_treiber->grossGleich(feldSql);
}

bool Verbindung::nocaseIndexe() const {
    return m_treiber->nocaseIndexe();
}

bool Verbindung::fuehrtAnzahlen() const {
    return m_treiber->fuehrtAnzahlen();
}

QString Verbindung::gekuerzt(const QString& feldSql, int n) const {
    return m_treiber->gekuerzt(feldSql, n);
}

QString Verbindung::sortierung(const QString& feldSql) const {
    return m_treiber->nocaseIndexe() ? feldSql + QStringLiteral(" COLLATE NOCASE") : feldSql;
}

QString Verbindung::kopfOrdnung(const QString& tabelle, const QString& feld,
                                bool absteigend) const {
    return m_treiber->kopfOrdnung(tabelle, feld, absteigend);
}

QString Verbindung::leereZuerst(bool absteigend) const {
    return m_treiber->leereZuerst(absteigend);
}

Lesetransaktion::Lesetransaktion(Verbindung& v) : m_v(v) {
    m_offen = v.ok() && v.m_treiber->beginneLesen(v.db());
}

Lesetransaktion::~Lesetransaktion() {
    if (m_offen) {
        QSqlQuery q(m_v.db());
        q.exec(QStringLiteral("COMMIT"));
    }
}

DbFehler Verbindung::sperreDublettentest() {
    return m_treiber->sperreDublettentest(m_db);
}

Schreibtransaktion::Schreibtransaktion(Verbindung& v) : m_v(v) {
    if (!v.ok()) {
        m_fehler = v.fehler();
        return;
    }
    m_fehler = v.m_treiber->beginne(v.db());
    m_offen = !m_fehler.istFehler();
}

Schreibtransaktion::~Schreibtransaktion() {
    if (m_offen) {
        QSqlQuery q(m_v.db());
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

bool Schreibtransaktion::commit() {
    if (!m_offen)
        return false;
    QSqlQuery q(m_v.db());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // Not confirmed: reported as failed, never as stored.
        m_fehler = m_v.fehlerVon(q);
        if (!m_fehler.istFehler())
            m_fehler = {1, QStringLiteral("COMMIT wurde nicht bestätigt.")};
        return false; // the destructor rolls back
    }
    m_offen = false;
    return true;
}
