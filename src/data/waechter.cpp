#include "waechter.h"

#include "treiber.h"

#include "anweisung.h"
#include "schema.h"
#include "treiber.h"

#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

namespace {

// How long a poll waits for a file another workstation is writing: a store holds it for a few
// milliseconds; a longer wait would stall the windows.
constexpr int kDateiWarteMs = 50;
// Polls that find the file busy in a row before the windows say they are not up to date.
constexpr int kBesetztGrenze = 3;
// A server connection is asked whether it still answers every this many checks (a connection the
// server closed is noticed at the next check without asking).
constexpr int kServerFrage = 10;
// Notices of one transaction arrive together; they are handed on as one change.
constexpr int kSammelnMs = 20;

const QString kFunktion = QStringLiteral("vardel_melde_aenderung");

QString triggerName(const QString& tabelle) {
    return QStringLiteral("vardel_melde_") + tabelle.toLower();
}

PGconn* pgVon(QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // Qt names the type by libpq's struct or by its typedef, depending on its version.
    if (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

QString grundVon(const DbFehler& f) {
    if (f.art == DbFehler::Art::Besetzt)
        return QStringLiteral("die Datenbank ist besetzt");
    if (f.art == DbFehler::Art::Verbindung)
        return QStringLiteral("keine Verbindung zur Datenbank");
    return QStringLiteral("die Datenbank kann nicht gelesen werden (%1 %2)")
        .arg(f.nummer)
        .arg(f.beschreibung);
}

} // namespace

namespace aenderungen {

QStringList beobachteteTabellen() {
    QStringList t;
    for (const QString& n : schema::tabellenNamen())
        if (n != QLatin1String("T_Version"))
            t << n;
    // The state of an order, kept beside T_Gesamt.
    t << schema::kAuftragTabelle;
    return t;
}

QStringList meldungenEinrichten(Verbindung& v, const QStringList& tabellen, DbFehler* fehler) {
    QStringList s;
    if (fehler)
        *fehler = {};
    if (!v.ok() || sqliteHandle(v.db()))
        return s;
    // The tables the database has, and which of them already send notices.
    QStringList vorhanden, mitTrigger;
    {
        Anweisung a(v, QStringLiteral("SELECT c.relname, EXISTS (SELECT 1 FROM pg_trigger t "
                                      "WHERE t.tgrelid = c.oid AND t.tgname = 'vardel_melde_' || "
                                      "lower(c.relname)) FROM pg_class c WHERE c.relkind = 'r' "
                                      "AND c.relnamespace = current_schema()::regnamespace"));
        while (a.schritt()) {
            vorhanden << a.wert(0).toString();
            if (a.ganzzahl(1) != 0 || a.wert(1).toBool())
                mitTrigger << a.wert(0).toString();
        }
        if (!a.ok()) {
            if (fehler)
                *fehler = a.fehler();
            return s;
        }
    }
    QStringList fehlend;
    for (const QString& t : tabellen)
        if (vorhanden.contains(t) && !mitTrigger.contains(t))
            fehlend << t;
    return fehlend.isEmpty() ? s : meldungenAnlegen(fehlend);
}

QStringList meldungenAnlegen(const QStringList& tabellen) {
    QStringList s;
    // The table's name is the notice's payload: a window reads afresh only what shows that table.
    s << QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN PERFORM pg_notify('%2', TG_TABLE_NAME); RETURN NULL; END$$")
             .arg(kFunktion, Aenderungswaechter::kKanal);
    for (const QString& t : tabellen)
        s << QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                            "ON %2 FOR EACH STATEMENT EXECUTE FUNCTION \"%3\"()")
                 .arg(triggerName(t), schema::q(t), kFunktion);
    return s;
}

} // namespace aenderungen

Aenderungswaechter::Aenderungswaechter(const QString& ort, int taktMs, QObject* parent)
    : QObject(parent), m_ort(ort), m_server(Datenbankort::aus(ort).istServer()) {
    m_takt.setInterval(taktMs < 0 ? kTaktMs : taktMs);
    connect(&m_takt, &QTimer::timeout, this, &Aenderungswaechter::pruefe);
    m_sammeln.setSingleShot(true);
    m_sammeln.setInterval(kSammelnMs);
    connect(&m_sammeln, &QTimer::timeout, this, [this] {
        const QStringList t(m_tabellen.cbegin(), m_tabellen.cend());
        m_tabellen.clear();
        emit geaendert(t);
    });
    verbinde();
    m_takt.start();
}

Aenderungswaechter::~Aenderungswaechter() = default;

sqlite3* Aenderungswaechter::handle() const {
    return m_v ? sqliteHandle(m_v->db()) : nullptr;
}

bool Aenderungswaechter::verbinde() {
    m_v = std::make_unique<Verbindung>(m_ort, m_server ? -1 : kDateiWarteMs);
    if (!m_v->ok()) {
        const DbFehler f = m_v->fehler();
        m_v.reset();
        setzeLesbar(false, grundVon(f));
        return false;
    }
    m_version = -1;
    if (!m_server)
        return true;
    // Tables without the notice trigger (a database created before there were any) get it when
    // this user may create it; otherwise only this program's own windows miss others' changes.
    DbFehler f;
    const QStringList anlage =
        aenderungen::meldungenEinrichten(*m_v, aenderungen::beobachteteTabellen(), &f);
    if (!anlage.isEmpty()) {
        Schreibtransaktion t(*m_v);
        bool ok = t.ok();
        for (const QString& sql : anlage) {
            if (!ok)
                break;
            Anweisung a(*m_v, sql);
            ok = a.ausfuehren();
        }
        if (ok)
            t.commit();
    }
    QSqlDriver* d = m_v->db().driver();
    if (!d->subscribeToNotification(kKanal)) {
        const DbFehler f2 = m_v->fehlerVon(d->lastError());
        m_v.reset();
        setzeLesbar(false, grundVon(f2));
        return false;
    }
    connect(d, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& nutzlast) {
                meldung(name, nutzlast);
            });
    return true;
}

void Aenderungswaechter::meldung(const QString& name, const QVariant& nutzlast) {
    if (name != kKanal)
        return;
    m_tabellen.insert(nutzlast.toString());
    if (!m_sammeln.isActive())
        m_sammeln.start();
}

void Aenderungswaechter::pruefe() {
    ++m_abfragen;
    if (m_server)
        pruefeServer();
    else
        pruefeDatei();
}

void Aenderungswaechter::pruefeDatei() {
    const bool neu = !m_v;
    if (neu && !verbinde())
        return;
    qint64 version = -1;
    DbFehler f;
    {
        // Finished at the end of this block: no statement stays open until the next poll.
        Anweisung a(*m_v, QStringLiteral("PRAGMA data_version"));
        if (a.schritt())
            version = a.ganzzahl(0);
        if (!a.ok())
            f = a.fehler();
    }
    if (f.istFehler() || version < 0) {
        if (f.art != DbFehler::Art::Besetzt)
            m_v.reset(); // opened afresh at the next poll
        if (++m_fehlversuche >= kBesetztGrenze || f.art != DbFehler::Art::Besetzt)
            setzeLesbar(false, grundVon(f));
        return;
    }
    m_fehlversuche = 0;
    const bool warUnlesbar = !m_lesbar;
    setzeLesbar(true, {});
    const bool geaendertSeither = m_version >= 0 && version != m_version;
    m_version = version;
    // A connection opened afresh cannot tell what changed before it: everything counts as changed.
    if (geaendertSeither || warUnlesbar || (neu && m_abfragen > 1))
        emit geaendert({});
}

void Aenderungswaechter::pruefeServer() {
    if (!m_v) {
        if (!verbinde())
            return;
        // Notices sent while there was no connection are lost.
        setzeLesbar(true, {});
        emit geaendert({});
        return;
    }
    bool lebt = false;
    if (PGconn* c = pgVon(m_v->db()); c && PQstatus(c) == CONNECTION_OK) {
        lebt = true;
        if (m_abfragen % kServerFrage == 0) {
            Anweisung a(*m_v, QStringLiteral("SELECT 1"));
            lebt = a.schritt();
        }
    }
    if (lebt) {
        setzeLesbar(true, {});
        return;
    }
    m_v.reset();
    m_tabellen.clear();
    m_sammeln.stop();
    setzeLesbar(false, grundVon({0, {}, DbFehler::Art::Verbindung}));
    // Logged in again at once when the server is back.
    if (verbinde()) {
        setzeLesbar(true, {});
        emit geaendert({});
    }
}

void Aenderungswaechter::setzeLesbar(bool lesbar, const QString& grund) {
    if (lesbar == m_lesbar && grund == m_grund)
        return;
    m_lesbar = lesbar;
    m_grund = grund;
    emit lesbarkeit(lesbar, grund);
}
