/*
 * Opens one database connection per place through a driver chosen by the kind of place. While an
 * EineAktion lives on the thread, a sound server connection is parked in a thread-local list
 * instead of being closed, and the next Verbindung to the same place takes it over without logging
 * in again. Without a parked match, the constructor registers a freshly named QSqlDatabase and
 * opens it; the destructor either parks the connection or closes and removes it. Lesetransaktion
 * and Schreibtransaktion start, end and roll back transactions through the driver, and commit
 * sorts the answer into stored, rejected or uncertain.
 */
#include "verbindung.h"

#include "treiber.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <vector>

namespace {
// Shared by all threads because QSqlDatabase connection names live in one process-wide registry,
// so two threads must never produce the same name.
QAtomicInt g_zaehler;

// A server connection waiting within an action for the next Verbindung to its place.
struct Geparkt {
    QString ort;
    QString name;
    // The wait time last set on this connection; a taker sets its own only when it differs.
    int warten = 0;
    bool nurLesen = false;
    std::unique_ptr<Treiber> treiber; // with what it learnt of the database on opening
};
// Nesting depth of EineAktion on this thread; connections are parked only while it is above 0.
thread_local int t_aktionen = 0;
// Kept per thread because a QSqlDatabase connection may only be used in the thread that created
// it.
thread_local std::vector<Geparkt> t_geparkt;
thread_local int t_anmeldungen = 0;
thread_local int t_oeffnungen = 0;
} // namespace

EineAktion::EineAktion() {
    ++t_aktionen;
}

EineAktion::~EineAktion() {
    // Only the outermost EineAktion releases the parked connections; inner ones just lower the
    // depth.
    if (--t_aktionen > 0)
        return;
    for (const Geparkt& g : t_geparkt) {
        {
            QSqlDatabase db = QSqlDatabase::database(g.name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(g.name);
    }
    t_geparkt.clear();
}

int EineAktion::anmeldungen() {
    return t_anmeldungen;
}

int EineAktion::oeffnungen() {
    return t_oeffnungen;
}

void Verbindung::setzeWartezeitMs(int ms) {
    setzeWartezeit(ms);
}
int Verbindung::wartezeitMs() {
    return wartezeit();
}

void Verbindung::setzeAntwortfristMs(int ms) {
    setzeAntwortfrist(ms);
}
int Verbindung::antwortfristMs() {
    return antwortfrist();
}

Verbindung::Verbindung(const QString& ort, int wartezeitMs)
    : Verbindung(Datenbankort::aus(ort), wartezeitMs) {}

Verbindung::Verbindung(const Datenbankort& ort, int wartezeitMs)
    : m_ort(ort), m_treiber(treiberFuer(ort)),
      m_warten(wartezeitMs < 0 ? wartezeit() : wartezeitMs) {
    // Only drivers that log in (servers) with a valid place look for a parked connection; the
    // first one whose place text matches is taken.
    if (m_treiber->meldetSichAn() && ort.gueltig()) {
        for (auto it = t_geparkt.begin(); it != t_geparkt.end(); ++it) {
            if (it->ort != ort.text())
                continue;
            // Moved out before erase, which invalidates it; every path below returns, so the loop
            // never continues on a stale iterator.
            Geparkt g = std::move(*it);
            t_geparkt.erase(it);
            m_treiber = std::move(g.treiber);
            m_name = g.name;
            m_db = QSqlDatabase::database(m_name, false);
            m_nurLesen = g.nurLesen;
            if (g.warten != m_warten)
                m_fehler = m_treiber->setzeWartezeit(m_db, m_warten);
            // A parked connection that is still open and took the new wait time is used as it is,
            // with no new login.
            if (!m_fehler.istFehler() && m_db.isOpen())
                return;
            m_db.close(); // opened anew below, under the same name
            m_fehler = {};
            oeffne();
            return;
        }
    }
    // Counter 0, 1, 2 give "vardel-0", "vardel-1", "vardel-2"; fetchAndAdd returns the value
    // before the increment.
    m_name = QStringLiteral("vardel-%1").arg(g_zaehler.fetchAndAddRelaxed(1));
    // Registered even for an invalid place, so the destructor always has a name to remove.
    m_db = QSqlDatabase::addDatabase(QLatin1String(m_treiber->qtTreiber()), m_name);
    if (!ort.gueltig()) {
        // The place is not opened at all; code 14 carries the place's own message.
        m_fehler = {14, ort.fehler(), DbFehler::Art::Verbindung};
        return;
    }
    oeffne();
}

void Verbindung::oeffne() {
    // Counted before the attempt, so failed openings and logins count as well.
    ++t_oeffnungen;
    if (m_treiber->meldetSichAn())
        ++t_anmeldungen;
    m_fehler = m_treiber->oeffne(m_db, m_ort, m_warten, &m_nurLesen);
    if (m_fehler.istFehler())
        m_db.close();
}

Verbindung::~Verbindung() {
    // Within an action a sound server connection waits for the next one, with nothing left open.
    if (t_aktionen > 0 && m_treiber->meldetSichAn() && m_db.isOpen() && !m_fehler.istFehler() &&
        m_treiber->schliesseTransaktion(m_db)) {
        // The handle is dropped without close, so the connection stays open under m_name for the
        // next taker.
        t_geparkt.push_back({m_ort.text(), m_name, m_warten, m_nurLesen, std::move(m_treiber)});
        m_db = QSqlDatabase();
        return;
    }
    // The handle is reset before removeDatabase so that no copy of it is still alive.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Treiber> treiberFuer(const Datenbankort& ort) {
    return ort.istServer() ? serverTreiber() : dateiTreiber();
}

DbFehler Verbindung::fehlerVon(const QSqlError& e) const {
    const DbFehler f = m_treiber->fehler(e);
    // When the driver finds no error in e, ohneGrund asks the connection itself for a reason.
    return f.istFehler() ? f : m_treiber->ohneGrund(m_db);
}

DbFehler Verbindung::fehlerVon(const QSqlQuery& q) const {
    return fehlerVon(q.lastError());
}

bool Verbindung::bereit() {
    // An invalid place is never reopened; fehler() already holds the place's message.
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
    // On an error the list is dropped, even if the driver returned some columns.
    return f.istFehler() ? QList<Spalte>() : s;
}

QString Verbindung::musterVergleich(const QString& feldSql, const QString& muster, bool escape,
                                    QVariantList& parameter) const {
    return m_treiber->musterVergleich(feldSql, muster, escape, parameter);
}

std::optional<WerteSuche> Verbindung::werteSuche(const QString& tabelle, const QString& feld,
                                                 const QString& muster, bool escape) const {
    return m_treiber->werteSuche(tabelle, feld, muster, escape);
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

QString Verbindung::anzahlSql() const {
    return m_treiber->anzahlSql();
}

QString Verbindung::gekuerzt(const QString& feldSql, int n) const {
    return m_treiber->gekuerzt(feldSql, n);
}

QString Verbindung::sortierung(const QString& feldSql) const {
    return m_treiber->sortierung(feldSql);
}

bool Verbindung::mitAuftragsnummer() {
    // The answer is cached only when asked on a sound connection; a failed connection keeps -1 and
    // returns false until it is asked again.
    if (m_mitNummer < 0 && ok())
        m_mitNummer = m_treiber->mitAuftragsnummer(m_db) ? 1 : 0;
    return m_mitNummer == 1;
}

QStringList Verbindung::naechsteNummerSql() const {
    return m_treiber->naechsteNummerSql();
}

QString Verbindung::letzteNummerSql() const {
    return m_treiber->letzteNummerSql();
}

QString Verbindung::nummerMindestensSql() const {
    return m_treiber->nummerMindestensSql();
}

bool Verbindung::inTransaktion() {
    return ok() && m_treiber->inTransaktion(m_db);
}

QString Verbindung::indexNamenSql() const {
    return m_treiber->indexNamenSql();
}

QString Verbindung::kopfOrdnung(const QString& tabelle, const QString& feld,
                                bool absteigend) const {
    return m_treiber->kopfOrdnung(tabelle, feld, absteigend);
}

QString Verbindung::leereZuerst(bool absteigend) const {
    return m_treiber->leereZuerst(absteigend);
}

Lesetransaktion::Lesetransaktion(Verbindung& v) : m_v(v) {
    // Stays closed when the connection failed or the driver started nothing; the destructor then
    // sends no COMMIT.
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

Schreibtransaktion::Schreibtransaktion(Verbindung& v, int fristMs) : m_v(v) {
    if (!v.ok()) {
        m_fehler = v.fehler();
        return;
    }
    // A negative fristMs takes the global answer deadline; 0 is passed through unchanged.
    v.m_treiber->setzeFrist(v.db(), fristMs < 0 ? antwortfrist() : fristMs);
    meldeSchritt("vor BEGIN", v.db());
    m_fehler = v.m_treiber->beginne(v.db());
    m_offen = !m_fehler.istFehler();
    if (m_offen)
        meldeSchritt("nach BEGIN", v.db());
}

Schreibtransaktion::~Schreibtransaktion() {
    if (m_offen)
        m_v.m_treiber->verwirf(m_v.db());
    // Ends the deadline on every path, including after commit has already ended it.
    m_v.m_treiber->endeFrist();
}

bool Schreibtransaktion::commit() {
    if (!m_offen)
        return false;
    meldeSchritt("vor COMMIT", m_v.db());
    QSqlQuery q(m_v.db());
    const bool ausgefuehrt = q.exec(QStringLiteral("COMMIT"));
    // Only an executed COMMIT that the driver confirms counts as stored without further checks.
    if (ausgefuehrt && m_v.m_treiber->festgeschrieben(q)) {
        m_offen = false;
        m_v.m_treiber->endeFrist();
        meldeSchritt("nach COMMIT", m_v.db());
        return true;
    }
    // Not confirmed: reported as failed, never as stored, unless the database says it took it.
    if (ausgefuehrt) {
        m_offen = false; // the server ended it without storing
        m_fehler = {1, QStringLiteral("Die Datenbank hat die Transaktion verworfen.")};
        return false;
    }
    m_fehler = m_v.fehlerVon(q);
    // The driver judges the failure to lie past the commit point, so it counts as stored and the
    // error is kept only in m_unbestaetigt.
    if (m_v.m_treiber->nachDemCommitPunkt(m_fehler)) {
        // Stored: reporting a failure would make the clerk enter it a second time.
        m_offen = false;
        m_unbestaetigt = m_fehler;
        m_fehler = {};
        m_v.m_treiber->endeFrist();
        QSqlQuery(m_v.db()).exec(QStringLiteral("ROLLBACK")); // ends what the engine kept open
        return true;
    }
    // Otherwise the driver decides from the error and the place whether the commit took effect.
    switch (m_v.m_treiber->nachCommitFehler(m_fehler, m_v.ort())) {
    case Treiber::Ausgang::Gespeichert:
        m_offen = false;
        m_fehler = {};
        return true;
    case Treiber::Ausgang::Unbekannt:
        // m_offen stays true, so the destructor still rolls back.
        m_fehler.ungewiss = true;
        break;
    case Treiber::Ausgang::Verworfen:
        break;
    }
    return false; // the destructor rolls back whatever is left
}
