// A PostgreSQL server (Qt's QPSQL driver on libpq).
#include "planung.h"
#include "pruefung.h"
#include "schema.h"
#include "treiber.h"
#include "volltext.h"
#include "wache.h"
#include "waechter.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <iterator>
#include <libpq-fe.h>
#include <tuple>

namespace {

// The table of the kept row counts.
const QString kAnzahlTabelle = QStringLiteral("vardel_anzahl");

// The key of the transaction advisory lock around the duplicate test and the insert after it.
constexpr qint64 kDublettenSperre = 0x76617264656C; // "vardel"

// The numbers the clerk sees keep the meaning they have for the shared file.
constexpr int kBesetzt = 5;     // SQLITE_BUSY
constexpr int kNichtOffen = 14; // SQLITE_CANTOPEN
constexpr int kVerletzt = 19;   // SQLITE_CONSTRAINT
constexpr int kAndere = 1;      // SQLITE_ERROR

// The search indexes hold the folded left(field, kIndexLaenge); a pattern's fixed start used on
// them is at most kAnfangLaenge characters (lower case may make a text longer).
constexpr int kIndexLaenge = 500;
constexpr int kAnfangLaenge = 400;

// How long the program asks a server after a lost answer to COMMIT whether the store took effect.
constexpr int kNachsehenMs = 3000;

// The program folds letter case one character at a time (simple case folding, as the file's
// like() does). lower() of the ICU collation agrees for every character but these: characters that
// fold to another letter than their lower case (ſ to s, ς to σ, ...), final sigma (lower() makes
// it ς by context), and İ, which lower() turns into two characters while the fold keeps it. So
// İ is set aside before lower() and the others are mapped afterwards.
QString falte(const QString& ausdruck) {
    static const char32_t kVon[] = {0x17F,  0x1E9B, 0x3D0,  0x3F5,  0x3D1,  0x345,  0x1FBE, 0x3F0,
                                    0xB5,   0x3D6,  0x3F1,  0x3C2,  0x3D5,  0x1C80, 0x1C81, 0x1C82,
                                    0x1C83, 0x1C84, 0x1C85, 0x1C88, 0x1C86, 0x1C87};
    static const char32_t kNach[] = {0x73,  0x1E61, 0x3B2, 0x3B5,  0x3B8, 0x3B9, 0x3B9, 0x3BA,
                                     0x3BC, 0x3C0,  0x3C1, 0x3C3,  0x3C6, 0x432, 0x434, 0x43E,
                                     0x441, 0x442,  0x442, 0xA64B, 0x44A, 0x463};
    static_assert(std::size(kVon) == std::size(kNach));
    // A noncharacter keeps İ's place while lower() runs.
    static const char32_t kPlatz = 0x10FFFF;
    static const char32_t kI = 0x130;
    static const QString von =
        QString::fromUcs4(kVon, qsizetype(std::size(kVon))) + QString::fromUcs4(&kPlatz, 1);
    static const QString nach =
        QString::fromUcs4(kNach, qsizetype(std::size(kNach))) + QString::fromUcs4(&kI, 1);
    return QStringLiteral("translate(lower(translate(%1, '%2', '%3')), '%4', '%5')")
        .arg(ausdruck, QString::fromUcs4(&kI, 1), QString::fromUcs4(&kPlatz, 1), von, nach);
}

// A libpq handle Qt's driver hands out as a QVariant; null when it holds another type. Qt names
// the type by its struct (pg_conn*, pg_result*) or by libpq's typedef, depending on its version.
template <typename T> T* libpqHandle(const QVariant& v, const char* name, const char* typedefName) {
    if (!v.isValid() || (qstrcmp(v.typeName(), name) != 0 && qstrcmp(v.typeName(), typedefName)))
        return nullptr;
    return *static_cast<T* const*>(v.data());
}

// libpq's connection behind a connection of Qt's driver; null when there is none.
PGconn* pgVon(const QSqlDatabase& db) {
    return libpqHandle<PGconn>(db.driver() ? db.driver()->handle() : QVariant(), "pg_conn*",
                               "PGconn*");
}

int socketVon(const QSqlDatabase& db) {
    PGconn* c = pgVon(db);
    return c ? PQsocket(c) : -1;
}

// The options every connection gets unless the place names them itself: a bounded wait for the
// log-in, and TCP keepalives, so that a server whose host or network is gone is noticed within
// about 10 s of silence instead of after the system's two hours.
QStringList verbindungsOptionen(const Datenbankort& ort, int anmeldungSekunden) {
    QStringList optionen;
    QStringList gegeben;
    for (const auto& [k, v] : ort.parameter()) {
        optionen << k + QLatin1Char('=') + v;
        gegeben << k;
    }
    const QList<QPair<QString, QString>> vorgaben = {
        {QStringLiteral("connect_timeout"), QString::number(anmeldungSekunden)},
        {QStringLiteral("keepalives"), QStringLiteral("1")},
        {QStringLiteral("keepalives_idle"), QStringLiteral("5")},
        {QStringLiteral("keepalives_interval"), QStringLiteral("2")},
        {QStringLiteral("keepalives_count"), QStringLiteral("3")}};
    for (const auto& [k, v] : vorgaben)
        if (!gegeben.contains(k))
            optionen << k + QLatin1Char('=') + v;
    optionen << QStringLiteral("application_name=vardel");
    return optionen;
}

void setzeOrt(QSqlDatabase& db, const Datenbankort& ort, int anmeldungSekunden) {
    db.setHostName(ort.host());
    if (ort.port() > 0)
        db.setPort(ort.port());
    db.setDatabaseName(ort.datenbank());
    db.setUserName(ort.benutzer());
    // No password ever: libpq reads ~/.pgpass, PGPASSFILE and PGPASSWORD itself.
    db.setConnectOptions(verbindungsOptionen(ort, anmeldungSekunden).join(QLatin1Char(';')));
}

// The hidden column that holds the folded start of a searched field.
QString gefaltetSpalte(const QString& feld) {
    return QStringLiteral("vardel_") + feld + QStringLiteral("_klein");
}

// A text in a header sort: the database's own ICU German order (DIN 5007-1: umlauts with their
// base letters, ß as ss, letter case after the letters).
QString kopfSchluessel(const QString& ausdruck) {
    return ausdruck;
}

// The distinct values of the orders' searched fields, each with the number of orders that hold it
// (volltext::werteFelder): a text searched for anywhere in such a field is looked for among the
// values (a few thousand) instead of among the orders (a million); so is their count.
using volltext::werteFelder;
using volltext::werteTabelle;
using volltext::werteTrigger;

// The kept values of the orders' fields: one table per field ("Wert" as stored, "Anzahl" > 0,
// NULL not kept), unique by a digest of the value (a B-tree entry has a size limit, a field
// none). An insert or a delete of many orders is one trigger call per statement; a change of the
// field takes its order from the old value to the new one.
QStringList werteAnlage() {
    using schema::q;
    QStringList s;
    for (const QString& t : schema::tabellenNamen()) {
        for (const QString& f : werteFelder(t)) {
            const QString w = q(werteTabelle(t, f));
            const QStringList trigger = werteTrigger(t, f);
            const QString dazu = QStringLiteral("INSERT INTO %1 AS w (\"Wert\", \"Anzahl\") %2 ON "
                                                "CONFLICT ((md5(\"Wert\"))) DO UPDATE SET "
                                                "\"Anzahl\" = w.\"Anzahl\" + excluded.\"Anzahl\";")
                                     .arg(w);
            s << QStringLiteral("CREATE TABLE %1 (\"Wert\" TEXT NOT NULL, \"Anzahl\" BIGINT NOT "
                                "NULL)")
                     .arg(w)
              << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (md5(\"Wert\"))")
                     .arg(q(werteTabelle(t, f) + QStringLiteral("_wert")), w)
              << QStringLiteral(
                     "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                     "%2 RETURN NULL; END$$")
                     .arg(q(trigger[0]),
                          dazu.arg(QStringLiteral("SELECT %1, count(*) FROM \"zeilen\" WHERE %1 "
                                                  "IS NOT NULL GROUP BY %1")
                                       .arg(q(f))))
              << QStringLiteral(
                     "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                     "UPDATE %2 "
                     "AS w SET \"Anzahl\" = w.\"Anzahl\" - d.n FROM (SELECT %3 AS wert, count(*) "
                     "AS n FROM \"zeilen\" WHERE %3 IS NOT NULL GROUP BY %3) AS d WHERE "
                     "md5(w.\"Wert\") = md5(d.wert); DELETE FROM %2 WHERE md5(\"Wert\") IN "
                     "(SELECT md5(%3) FROM \"zeilen\" WHERE %3 IS NOT NULL) AND \"Anzahl\" <= 0; "
                     "RETURN NULL; END$$")
                     .arg(q(trigger[1]), w, q(f))
              << QStringLiteral(
                     "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                     "IF OLD.%3 "
                     "IS NOT NULL THEN UPDATE %2 SET \"Anzahl\" = \"Anzahl\" - 1 WHERE "
                     "md5(\"Wert\") = md5(OLD.%3); DELETE FROM %2 WHERE md5(\"Wert\") = "
                     "md5(OLD.%3) AND \"Anzahl\" <= 0; END IF; IF NEW.%3 IS NOT NULL THEN %4 END "
                     "IF; RETURN NULL; END$$")
                     .arg(q(trigger[2]), w, q(f),
                          dazu.arg(QStringLiteral("VALUES (NEW.%1, 1)").arg(q(f))))
              << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 REFERENCING NEW TABLE AS "
                                "\"zeilen\" FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                     .arg(q(trigger[0]), q(t))
              << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 REFERENCING OLD TABLE AS "
                                "\"zeilen\" FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                     .arg(q(trigger[1]), q(t))
              << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %3 ON %2 FOR EACH ROW WHEN "
                                "(OLD.%3 IS DISTINCT FROM NEW.%3) EXECUTE FUNCTION %1()")
                     .arg(q(trigger[2]), q(t), q(f));
        }
    }
    return s;
}

// The kept values filled anew from the orders (after rows went in with the triggers resting).
QStringList werteNeu() {
    using schema::q;
    QStringList s;
    for (const QString& t : schema::tabellenNamen())
        for (const QString& f : werteFelder(t))
            s << QStringLiteral("DELETE FROM %1").arg(q(werteTabelle(t, f)))
              << QStringLiteral("INSERT INTO %1 (\"Wert\", \"Anzahl\") SELECT %2, count(*) FROM "
                                "%3 WHERE %2 IS NOT NULL GROUP BY %2")
                     .arg(q(werteTabelle(t, f)), q(f), q(t));
    return s;
}

// The substring indexes: a GIN index of pg_trgm per field of the substring search, on the field
// folded as the filter folds it, which the planner uses for the same LIKE the filter writes
// anyway. pg_trgm is a trusted extension: the owner of the database may add it. Where it cannot
// be added the layout is made without these indexes (the filters then read the table).
QStringList teilIndexe() {
    using schema::q;
    QStringList s{QStringLiteral("DO $$BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm; EXCEPTION "
                                 "WHEN OTHERS THEN NULL; END$$")};
    QStringList indexe;
    for (const QString& t : schema::tabellenNamen())
        for (const QString& f : volltext::felder(t))
            indexe << QStringLiteral("EXECUTE $i$CREATE INDEX %1 ON %2 USING gin ((%3) "
                                     "gin_trgm_ops)$i$;")
                          .arg(q(t + QLatin1Char('_') + f + QStringLiteral("_teil")), q(t),
                               falte(q(f)));
    for (const QString& t : schema::tabellenNamen())
        for (const QString& f : werteFelder(t))
            indexe << QStringLiteral("EXECUTE $i$CREATE INDEX %1 ON %2 USING gin ((%3) "
                                     "gin_trgm_ops)$i$;")
                          .arg(q(volltext::werteIndex(t, f)), q(werteTabelle(t, f)),
                               falte(QStringLiteral("\"Wert\"")));
    s << QStringLiteral("DO $$BEGIN IF EXISTS (SELECT 1 FROM pg_extension WHERE extname = "
                        "'pg_trgm') THEN %1 END IF; END$$")
             .arg(indexe.join(QLatin1Char(' ')));
    return s;
}

// The order number, the status and the history on a server, as the file keeps them: a sequence
// that never goes back gives the numbers (also to rows another client stores without one), the
// orders there are numbered once in stored order. Every statement may run again on a database that
// has part of it.
QStringList nummernAufServer() {
    using schema::q;
    const QString g = q(QStringLiteral("T_Gesamt"));
    const QString n = q(schema::kAuftragsnummer);
    const QString folge = q(schema::kNummernFolge);
    // The sequence is never behind the highest number in the table.
    const QString hoechste =
        QStringLiteral("SELECT setval('%1', greatest(m, 1), m > 0) FROM (SELECT greatest((SELECT "
                       "coalesce(max(%2), 0) FROM %3), (SELECT CASE WHEN is_called THEN "
                       "last_value ELSE 0 END FROM %1)) AS m) AS x")
            .arg(folge, n, g);
    return {
        QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(folge),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 BIGINT").arg(g, n),
        hoechste,
        QStringLiteral("UPDATE %1 AS g SET %2 = f.nr + (SELECT CASE WHEN is_called THEN "
                       "last_value ELSE 0 END FROM %3) FROM (SELECT %4 AS k, row_number() OVER "
                       "(ORDER BY %4) AS nr FROM %1 WHERE %2 IS NULL) AS f WHERE g.%4 = f.k")
            .arg(g, n, folge, q(schema::kServerSchluessel)),
        hoechste,
        QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT nextval('%3')").arg(g, n, folge),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
            .arg(q(schema::kNummernIndex), g, n),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 BIGINT PRIMARY KEY, \"Status\" TEXT NOT "
                       "NULL, \"StatusVorher\" TEXT)")
            .arg(q(schema::kAuftragTabelle), n),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"vardel_auftrag_status\" ON %1 (\"Status\")")
            .arg(q(schema::kAuftragTabelle)),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Nr\" BIGINT GENERATED BY DEFAULT AS "
                       "IDENTITY PRIMARY KEY, %2 BIGINT NOT NULL, \"Zeit\" TEXT NOT NULL, "
                       "\"Benutzer\" TEXT, \"Arbeitsplatz\" TEXT, \"Feld\" TEXT NOT NULL, \"Alt\" "
                       "TEXT, \"Neu\" TEXT)")
            .arg(q(schema::kVerlaufTabelle), n),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"vardel_verlauf_nummer\" ON %1 (%2, \"Nr\")")
            .arg(q(schema::kVerlaufTabelle), n),
    };
}

// True when the server database has the order number (its unique index is made last but one).
const char* const kHatNummern =
    "SELECT to_regclass('\"vardel_gesamt_auftragsnummer\"') IS NOT NULL AND "
    "to_regclass('\"vardel_verlauf_nummer\"') IS NOT NULL";

// The fields a search box of the table's grid narrows.
QStringList gesuchteFelderVon(const QString& tabelle) {
    QStringList r;
    for (const auto& [t, felder] : schema::gesuchteFelder())
        if (t == tabelle)
            for (const QString& f : felder)
                if (!r.contains(f))
                    r << f;
    return r;
}

// The layout on a server: a hidden identity key per table, the folded start of every searched
// field kept by the server in a hidden column, the search and header sort indexes, the kept row
// counts.
QStringList anlageAufServer() {
    using schema::q;
    QStringList s;
    for (const QString& t : schema::tabellenNamen()) {
        QStringList spalten;
        for (const schema::Feld& f : schema::felder(t))
            spalten << q(f.name) +
                           (f.art == schema::Art::Zaehler
                                ? QStringLiteral(
                                      " BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                            : f.art == schema::Art::Zahl ? QStringLiteral(" BIGINT")
                                                         : QStringLiteral(" TEXT"));
        // The hidden key: what rowid is to the file (order of storing, one row of equal ones).
        spalten << q(schema::kServerSchluessel) +
                       QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY UNIQUE");
        // The server reads a search index alone, without the rows, only where every column the
        // statement names is a plain column of the index: the folded start of a searched field
        // is therefore a column of its own, which the server computes on every write.
        for (const QString& f : gesuchteFelderVon(t))
            spalten << QStringLiteral("%1 TEXT GENERATED ALWAYS AS (%2) STORED")
                           .arg(q(gefaltetSpalte(f)),
                                falte(QStringLiteral("left(%1, %2)").arg(q(f)).arg(kIndexLaenge)));
        // It does so for the rows on pages the visibility map marks visible to every
        // transaction; the pages a store changed are read until the server's background vacuum
        // has been there. The large tables get it after a hundredth of their rows was inserted
        // and a fiftieth changed or deleted (instead of a fifth), so that few pages wait for it.
        const QString mitVacuum =
            schema::gezaehlteTabellen().contains(t)
                ? QStringLiteral(" WITH (autovacuum_vacuum_insert_scale_factor = 0.01, "
                                 "autovacuum_vacuum_scale_factor = 0.02)")
                : QString();
        s << QStringLiteral("CREATE TABLE %1 (%2)%3")
                 .arg(q(t), spalten.join(QStringLiteral(", ")), mitVacuum);
    }
    // The search indexes carry the row key: a prefix filter gets its keys from the index alone
    // (where the visibility map says that the index's rows are visible to every transaction).
    for (const auto& [t, felder] : schema::gesuchteFelder()) {
        QStringList teile;
        for (const QString& n : felder)
            teile << q(gefaltetSpalte(n)) + QStringLiteral(" text_pattern_ops");
        s << QStringLiteral("CREATE INDEX %1 ON %2 (%3) INCLUDE (%4)")
                 .arg(q(t + QStringLiteral("_") + felder.join(QLatin1Char('_')) +
                        QStringLiteral("_klein")),
                      q(t), teile.join(QStringLiteral(", ")), q(schema::kServerSchluessel));
    }
    // The header sorts a clerk uses: the first page is read from the index in both directions,
    // in the database's German order, as the file's indexes serve them.
    for (const auto& [t, f] : schema::sortierteFelder()) {
        s << QStringLiteral("CREATE INDEX %1 ON %2 ((%3) NULLS FIRST, %4)")
                 .arg(q(t + QLatin1Char('_') + f + QStringLiteral("_kopf")), q(t),
                      kopfSchluessel(QStringLiteral("left(%1, 500)").arg(q(f))),
                      q(schema::kServerSchluessel));
    }
    // The duplicate test compares for equality only; a hash index has no size limit.
    s << QStringLiteral("CREATE INDEX \"T_Auftraggeber_A_Name_gross\" ON \"T_Auftraggeber\" "
                        "USING hash (upper(\"A_Name\"))");
    // A person's orders (information on request): by the tenant's name as the duplicate test
    // compares it, and by the client id.
    s << QStringLiteral("CREATE INDEX \"T_Gesamt_M_Name_gross\" ON \"T_Gesamt\" USING hash "
                        "(upper(\"M_Name\"))");
    s << QStringLiteral("CREATE INDEX \"T_Gesamt_A_ID\" ON \"T_Gesamt\" (\"A_ID\")");
    // The row counts of the two large tables, as the file keeps them: opening a grid reads one row
    // instead of counting a million. One trigger per statement (not per row) adds or takes the
    // statement's rows; every client's inserts and deletes keep it right.
    s << QStringLiteral("CREATE TABLE \"vardel_anzahl\" (\"tabelle\" TEXT PRIMARY KEY, "
                        "\"anzahl\" BIGINT NOT NULL)");
    for (const auto& [art, zeichen, tabelle] :
         {std::tuple{"neu", "+", "NEW"}, std::tuple{"weg", "-", "OLD"}})
        s << QStringLiteral("CREATE FUNCTION \"vardel_anzahl_%1\"() RETURNS trigger LANGUAGE "
                            "plpgsql AS $$BEGIN UPDATE \"vardel_anzahl\" SET \"anzahl\" = "
                            "\"anzahl\" %2 (SELECT count(*) FROM \"zeilen\") WHERE \"tabelle\" = "
                            "TG_TABLE_NAME; RETURN NULL; END$$")
                 .arg(QLatin1String(art), QLatin1String(zeichen));
    for (const QString& t : schema::gezaehlteTabellen()) {
        s << QStringLiteral("INSERT INTO \"vardel_anzahl\" VALUES ('%1', 0)").arg(t);
        for (const auto& [art, ereignis, tabelle] :
             {std::tuple{"neu", "INSERT", "NEW"}, std::tuple{"weg", "DELETE", "OLD"}})
            s << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 TABLE AS "
                                "\"zeilen\" FOR EACH STATEMENT EXECUTE FUNCTION "
                                "\"vardel_anzahl_%5\"()")
                     .arg(q(schema::anzahlTrigger(t, QLatin1String(art))), QLatin1String(ereignis),
                          q(t), QLatin1String(tabelle), QLatin1String(art));
    }
    s << werteAnlage();
    s << teilIndexe();
    s << nummernAufServer();
    s << planung::tabellenAnlage(true) << planung::indexAnlage();
    // Every change of a table the windows show sends a notice (see waechter.h).
    s << aenderungen::meldungenAnlegen(aenderungen::beobachteteTabellen());
    s << schema::versionEintragen();
    return s;
}

// A server database: T_Version's first record reads "2.0" and every table holds every field of
// the layout (the server's types are set when the layout is created). Lock waits and the
// connection attempt are bounded by the server driver.
bool passtServer(QSqlDatabase& db, const QString& schluessel) {
    // The fields of all tables in one round trip (the table names are the program's own).
    QStringList namen;
    for (const QString& t : schema::tabellenNamen())
        namen << QStringLiteral("('%1')").arg(t);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT t.n, a.attname FROM (VALUES %1) AS t(n) JOIN pg_attribute "
                               "a ON a.attrelid = to_regclass(quote_ident(t.n)) AND a.attnum > 0 "
                               "AND NOT a.attisdropped")
                    .arg(namen.join(QStringLiteral(", ")))))
        return false;
    QSet<QPair<QString, QString>> da;
    while (q.next())
        da.insert({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    for (const QString& t : schema::tabellenNamen())
        for (const QString& f : schema::feldNamen(t))
            if (!da.contains({t, f}))
                return false;
    if (!q.exec(QStringLiteral("SELECT \"Version\" FROM \"T_Version\" ORDER BY %1 LIMIT 1")
                    .arg(schluessel)) ||
        !q.next())
        return false;
    const QVariant wert = q.value(0);
    return wert.typeId() == QMetaType::QString && wert.toString() == schema::kVersion;
}

bool ausfuehren(QSqlDatabase& db, const QString& sql, QString* fehler) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    *fehler = query.lastError().text();
    return false;
}

class ServerTreiber final : public Treiber {
    bool m_anzahlen = false;
    // The searched fields (quoted) whose folded start the database keeps in a hidden column
    // (a database made before those columns has none).
    QSet<QString> m_gefaltet;
    // The tables of kept values there are (a database made before them has none).
    QSet<QString> m_werte;
    // The bound of the current write transaction, its guard, and the transaction's id (asked
    // for after a lost answer to COMMIT).
    int m_fristMs = 0;
    std::unique_ptr<Wache> m_wache;
    bool m_abgeschnitten = false;
    qint64 m_transaktion = 0;

    // The failure of a statement of this driver that failed.
    DbFehler fehlschlag(const QSqlDatabase& db, const QSqlQuery& q) const {
        const DbFehler f = fehler(q.lastError());
        return f.istFehler() ? f : ohneGrund(db);
    }

    DbFehler abgeschnitten() const {
        return {kNichtOffen,
                QStringLiteral("Der Datenbankserver hat nicht innerhalb von %1 s geantwortet; "
                               "die Verbindung wurde getrennt.")
                    .arg((m_fristMs + 999) / 1000),
                DbFehler::Art::Verbindung};
    }

public:
    const char* qtTreiber() const override { return "QPSQL"; }

    DbFehler fehler(const QSqlError& e) const override {
        DbFehler f;
        if (m_abgeschnitten || (m_wache && m_wache->abgelaufen()))
            return abgeschnitten();
        if (e.type() == QSqlError::NoError)
            return f;
        const QString code = e.nativeErrorCode();
        QString text = e.databaseText().trimmed();
        if (text.isEmpty())
            text = e.driverText().trimmed();
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
            code == QLatin1String("40001")) {
            f.nummer = kBesetzt;
            f.art = DbFehler::Art::Besetzt;
        } else if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
                   e.type() == QSqlError::ConnectionError ||
                   (code.isEmpty() && (text.contains(QLatin1String("connection")) ||
                                       text.contains(QLatin1String("server"))))) {
            f.nummer = kNichtOffen;
            f.art = DbFehler::Art::Verbindung;
        } else if (code.startsWith(QLatin1String("23"))) {
            f.nummer = kVerletzt;
        } else {
            f.nummer = kAndere;
        }
        f.beschreibung = code.isEmpty() ? text : QStringLiteral("SQLSTATE %1: %2").arg(code, text);
        return f;
    }

    std::unique_ptr<Befehl> befehl(QSqlDatabase& db, const QString& sql) const override;

    bool meldetSichAn() const override { return true; }

    void oeffnungFehlgeschlagen(const DbFehler& f, schema::Befund& b) const override {
        if (f.art == DbFehler::Art::Verbindung)
            b.unerreichbar = f.beschreibung;
        else
            b.grund = f.beschreibung;
    }
    bool passt(QSqlDatabase& db, const QDeadlineTimer&) const override {
        return passtServer(db, schluessel());
    }
    QString anzeige(const Datenbankort& ort) const override { return ort.text(); }
    // A server database is checked when its layout is created.
    bool belegt(const Datenbankort&) const override { return false; }
    bool erzeuge(const Datenbankort& ort, const Fuellung& fuelle, QString* fehler) const override;
    // A copy goes straight into the target database, which holds no tables before.
    QString neueKopie(const Datenbankort& ziel, QString* fehler) const override {
        return erzeuge(ziel, {}, fehler) ? ziel.text() : QString();
    }
    bool gibKopieIhrenPlatz(const QString&, const Datenbankort&, QString*) const override {
        return true;
    }
    // The server database goes back to holding no tables (the kept counts and values and their
    // functions included: a database that holds any is refused as the target of a new copy).
    QStringList verwirfKopie(const QString&) const override {
        QStringList namen;
        QStringList funktionen;
        for (const QString& name : schema::tabellenNamen() + schema::eigeneTabellen() +
                                       planung::tabellen() + QStringList{kAnzahlTabelle}) {
            namen << schema::q(name);
            for (const QString& f : werteFelder(name)) {
                namen << schema::q(werteTabelle(name, f));
                for (const QString& t : werteTrigger(name, f))
                    funktionen << schema::q(t) + QStringLiteral("()");
            }
        }
        for (const char* art : {"neu", "weg"})
            funktionen << QStringLiteral("\"vardel_anzahl_%1\"()").arg(QLatin1String(art));
        return {
            QStringLiteral("DROP TABLE IF EXISTS %1").arg(namen.join(QStringLiteral(", "))),
            QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(funktionen.join(QStringLiteral(", "))),
            QStringLiteral("DROP SEQUENCE IF EXISTS %1").arg(schema::q(schema::kNummernFolge))};
    }
    QString ohneDateisicherung() const override {
        return QStringLiteral("Eine Datenbank auf einem PostgreSQL-Server wird mit den Werkzeugen "
                              "des Servers gesichert (pg_dump).");
    }
    // The counters are identity columns whose sequences do not see rows given their value.
    bool zaehlerIstSchluessel(const QString&) const override { return false; }
    QList<QPair<QString, QVariantList>> zaehlerNachKopie(const QString& tabelle) const override {
        QList<QPair<QString, QVariantList>> r;
        QStringList zaehler;
        if (tabelle == schema::kVerlaufTabelle)
            zaehler << QStringLiteral("Nr");
        else if (!schema::eigeneTabellen().contains(tabelle))
            zaehler << schema::kServerSchluessel;
        for (const schema::Feld& f : schema::felder(tabelle))
            if (f.art == schema::Art::Zaehler)
                zaehler << f.name;
        for (const QString& z : zaehler)
            r.append({QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                     "coalesce((SELECT max(%1) FROM %2), 0) + 1, false)")
                          .arg(schema::q(z), schema::q(tabelle)),
                      {schema::q(tabelle), z}});
        // The fitters' number goes on past every number an order still names.
        if (tabelle == planung::kMonteur)
            for (const QString& sql : planung::zaehlerNachKopie(true))
                r.append({sql, {}});
        return r;
    }
    // The counts are kept by one trigger per statement: a million single inserts would update
    // the count a million times in one transaction. The triggers rest while the rows go in; the
    // counts are then set once.
    QStringList vorKopie() const override {
        QStringList s;
        for (const QString& t : schema::gezaehlteTabellen())
            s << QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(schema::q(t));
        return s;
    }
    QStringList nachKopie() const override {
        QStringList s = werteNeu();
        for (const QString& t : schema::gezaehlteTabellen())
            s << QStringLiteral("UPDATE \"vardel_anzahl\" SET \"anzahl\" = (SELECT count(*) FROM "
                                "%1) WHERE \"tabelle\" = '%2'")
                     .arg(schema::q(t), t)
              << QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(schema::q(t));
        return s;
    }
    // Rows written in bulk are not yet known to the planner (statistics) nor marked visible to
    // every transaction (which index-only reads need); the server's own background vacuum would
    // get there later, the first hours of work should not wait for it.
    QStringList auffrischen(const QString& tabelle) const override {
        return {QStringLiteral("VACUUM (ANALYZE) %1").arg(schema::q(tabelle))};
    }

    // A server's version is read once it is open, by the check.
    std::optional<QString> gefundeneVersion(const Datenbankort&) const override {
        return std::nullopt;
    }
    // A server's indexes come with its layout; a database made before the order number gets
    // it here (one transaction, only when no other session holds T_Gesamt at the moment).
    bool indexeMitVerbindung() const override { return true; }
    int fehlendeIndexe(const Datenbankort&, QSqlDatabase* db) const override {
        if (!db)
            return -1;
        QSqlQuery q(*db);
        if (!q.exec(QString::fromLatin1(kHatNummern)) || !q.next())
            return -1;
        return q.value(0).toBool() ? 0 : 1;
    }
    schema::IndexStand legeIndexeAn(const Datenbankort&, QSqlDatabase* db, bool nurLesen,
                                    int budgetMs) const override {
        using schema::IndexStand;
        if (!db || nurLesen)
            return IndexStand::NichtMoeglich;
        {
            QSqlQuery q(*db);
            if (!q.exec(QString::fromLatin1(kHatNummern)) || !q.next())
                return IndexStand::NichtMoeglich;
            if (q.value(0).toBool())
                return IndexStand::Vollstaendig;
        }
        QSqlQuery q(*db);
        bool ok = q.exec(QStringLiteral("BEGIN; SET LOCAL lock_timeout = 50; SET LOCAL "
                                        "statement_timeout = %1")
                             .arg(qMax(budgetMs, 1)));
        for (const QString& sql : nummernAufServer()) {
            if (!ok)
                break;
            ok = q.exec(sql);
        }
        const QString code = ok ? QString() : q.lastError().nativeErrorCode();
        if (ok && q.exec(QStringLiteral("COMMIT")) && festgeschrieben(q))
            return IndexStand::Angelegt;
        QSqlQuery(*db).exec(QStringLiteral("ROLLBACK"));
        if (code == QLatin1String("55P03") || code == QLatin1String("57014"))
            return IndexStand::Belegt;
        return IndexStand::NichtMoeglich;
    }

    bool mitAuftragsnummer(QSqlDatabase& db) override {
        QSqlQuery q(db);
        return q.exec(QString::fromLatin1(kHatNummern)) && q.next() && q.value(0).toBool();
    }
    QStringList naechsteNummerSql() const override {
        return {QStringLiteral("SELECT nextval('\"vardel_auftragsnummer\"')")};
    }
    QString letzteNummerSql() const override {
        return QStringLiteral("SELECT greatest((SELECT CASE WHEN is_called THEN last_value ELSE 0 "
                              "END FROM \"vardel_auftragsnummer\"), (SELECT "
                              "coalesce(max(\"Auftragsnummer\"), 0) FROM \"T_Gesamt\"))");
    }
    QString nummerMindestensSql() const override {
        return QStringLiteral(
            "SELECT setval('\"vardel_auftragsnummer\"', greatest(m, 1), m > 0) FROM (SELECT "
            "greatest(CAST(? AS BIGINT), (SELECT coalesce(max(\"Auftragsnummer\"), 0) FROM "
            "\"T_Gesamt\"), (SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM "
            "\"vardel_auftragsnummer\")) AS m) AS x");
    }
    bool inTransaktion(QSqlDatabase& db) override {
        PGconn* c = pgVon(db);
        return c && PQtransactionStatus(c) != PQTRANS_IDLE;
    }

    DbFehler ohneGrund(const QSqlDatabase& db) const override {
        PGconn* c = pgVon(db);
        if (!db.isOpen() || !c || PQstatus(c) != CONNECTION_OK)
            return {kNichtOffen,
                    QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen."),
                    DbFehler::Art::Verbindung};
        return Treiber::ohneGrund(db);
    }

    DbFehler oeffne(QSqlDatabase& db, const Datenbankort& ort, int wartezeitMs,
                    bool* nurLesen) override {
        *nurLesen = false;
        m_abgeschnitten = false;
        setzeOrt(db, ort, 10);
        if (!db.open()) {
            DbFehler f = fehler(db.lastError());
            f.nummer = kNichtOffen;
            f.art = DbFehler::Art::Verbindung;
            // libpq breaks its reason into indented lines: one line for a message box.
            f.beschreibung = f.beschreibung.simplified();
            if (f.beschreibung.isEmpty())
                f.beschreibung = QStringLiteral("Keine Verbindung zum Datenbankserver.");
            return f;
        }
        // Qt's driver counts a connection as open when the server cut it during its own first
        // statements (it only warns then): whatever fails from here on is a failure of opening.
        meldeSchritt("angemeldet", db);
        const Wache wache(socketVon(db), antwortfrist());
        // Every lock wait is bounded like the wait for the shared file; filters get plans for
        // their actual pattern, so a prefix reads an index range.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET lock_timeout = %1; SET plan_cache_mode = force_custom_plan")
                        .arg(wartezeitMs)))
            return fehlschlag(db, q);
        // One round trip for the rest (over a VPN every round trip is the link's latency).
        // Letter case of umlauts and ß as the program sees it needs an ICU German collation. A
        // role that may not insert into the tables the program writes, or a session that is
        // read-only (a hot standby, default_transaction_read_only), can only read; tables not
        // made yet (an empty database) say nothing. The table names are the program's own.
        QStringList zeilen;
        QStringList werte;
        for (const QString& t : schema::tabellenNamen()) {
            if (t != QLatin1String("T_Version")) // only the companion writes it
                zeilen << QStringLiteral("('%1')").arg(t);
            for (const QString& f : werteFelder(t))
                werte << QStringLiteral("'%1'").arg(werteTabelle(t, f));
        }
        const QString werteNamen = werte.join(QStringLiteral(", "));
        if (!q.exec(QStringLiteral(
                        "SELECT (SELECT datlocprovider = 'i' AND daticulocale LIKE 'de%' FROM "
                        "pg_database WHERE datname = current_database()), "
                        "current_setting('transaction_read_only') = 'on' OR EXISTS (SELECT 1 FROM "
                        "(VALUES %1) AS t(n) WHERE to_regclass(quote_ident(t.n)) IS NOT NULL AND "
                        "NOT has_table_privilege(to_regclass(quote_ident(t.n)), 'INSERT')), "
                        "to_regclass('\"vardel_anzahl\"') IS NOT NULL, (SELECT "
                        "string_agg(attname, E'\\n') FROM pg_attribute WHERE attrelid IN (SELECT "
                        "to_regclass(quote_ident(t.n)) FROM (VALUES %1) AS t(n)) AND attgenerated "
                        "= 's' AND NOT attisdropped), (SELECT string_agg(n, E'\\n') FROM "
                        "unnest(ARRAY[%2]::text[]) AS n WHERE to_regclass(quote_ident(n)) IS NOT "
                        "NULL)")
                        .arg(zeilen.join(QStringLiteral(", ")), werteNamen)) ||
            !q.next())
            return fehlschlag(db, q);
        if (!q.value(0).toBool())
            return {kAndere,
                    QStringLiteral("Die Datenbank %1 wurde nicht mit der Sortierung ICU \"de-DE\" "
                                   "angelegt (CREATE DATABASE ... LOCALE_PROVIDER icu ICU_LOCALE "
                                   "'de-DE' TEMPLATE template0).")
                        .arg(ort.datenbank())};
        *nurLesen = q.value(1).toBool();
        m_anzahlen = q.value(2).toBool();
        m_gefaltet.clear();
        const QStringList gefaltet = q.value(3).toString().split(QLatin1Char('\n'));
        for (const auto& [t, felder] : schema::gesuchteFelder())
            for (const QString& f : felder)
                if (gefaltet.contains(gefaltetSpalte(f)))
                    m_gefaltet.insert(schema::q(f));
        m_werte.clear();
        for (const QString& w : q.value(4).toString().split(QLatin1Char('\n')))
            if (!w.isEmpty())
                m_werte.insert(w);
        q.finish();
        return {};
    }

    // Only where the table of counts is there (a database made before it has none: naming it
    // would break the read transaction); the statement then checks the triggers.
    bool fuehrtAnzahlen() const override { return m_anzahlen; }
    QString anzahlSql() const override {
        return QStringLiteral(
            "SELECT (SELECT \"anzahl\" FROM \"vardel_anzahl\" WHERE \"tabelle\" = ?) WHERE "
            "(SELECT count(*) FROM pg_trigger WHERE tgrelid = to_regclass(quote_ident(?)) AND "
            "tgname IN (?, ?) AND tgenabled <> 'D') = 2");
    }
    QStringList anlage() const override { return anlageAufServer(); }

    bool nocaseIndexe() const override { return false; }
    // The search indexes hold the folded start of a field, which serves patterns, not an order.
    QString sortierung(const QString& feldSql) const override { return feldSql; }
    QString indexNamenSql() const override {
        return QStringLiteral("SELECT string_agg(indexname, E'\\n') FROM pg_indexes WHERE "
                              "schemaname = current_schema() AND tablename IN (?, ?)");
    }
    // German order, as the file's header sort gives it: "Ärger" among the A, "Öztürk" among
    // the O. The index of a sorted field holds its first kIndexLaenge characters (a B-tree entry
    // has a size limit, a field none) and the row key: the order is that of those characters,
    // then of storing, so the first page is read from the index even where many fields are
    // alike (all the empty exchange dates). Fields that differ only after their first 500
    // characters keep their stored order among themselves. A field without such an index is
    // ordered by the whole field.
    QString kopfOrdnung(const QString& tabelle, const QString& feld,
                        bool absteigend) const override {
        const QString richtung =
            absteigend ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST");
        if (!schema::kopfIndex(tabelle, feld))
            return kopfSchluessel(schema::q(feld)) + richtung;
        return kopfSchluessel(
                   QStringLiteral("left(%1, %2)").arg(schema::q(feld)).arg(kIndexLaenge)) +
               richtung;
    }
    // The server orders NULL after every value unless told otherwise.
    QString leereZuerst(bool absteigend) const override {
        return absteigend ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    }

    // The server keeps each column's type: a text column holds texts only.
    QString gekuerzt(const QString& feldSql, int n) const override {
        return QStringLiteral("substr(%1, 1, %2)").arg(feldSql).arg(n);
    }

    // One snapshot for the reads of one action; ended before the action ends, so a grid never
    // sits idle in a transaction.
    bool beginneLesen(QSqlDatabase& db) override {
        // Inside a transaction BEGIN only warns, and the COMMIT at the end would end the outer one.
        PGconn* c = pgVon(db);
        if (!c || PQtransactionStatus(c) != PQTRANS_IDLE)
            return false;
        QSqlQuery q(db);
        return q.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }

    DbFehler setzeWartezeit(QSqlDatabase& db, int wartezeitMs) override {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET lock_timeout = %1").arg(wartezeitMs)))
            return fehlschlag(db, q);
        return {};
    }

    // Ends a transaction only where one is open (outside one a ROLLBACK draws the server's
    // warning "there is no transaction in progress"); false when the connection is not idle
    // and sound afterwards, so that it is not handed on.
    bool schliesseTransaktion(QSqlDatabase& db) override {
        verwirf(db);
        PGconn* c = pgVon(db);
        return c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE;
    }

    void verwirf(QSqlDatabase& db) override {
        PGconn* c = pgVon(db);
        if (!c || PQstatus(c) != CONNECTION_OK)
            return;
        const PGTransactionStatusType t = PQtransactionStatus(c);
        if (t != PQTRANS_INTRANS && t != PQTRANS_INERROR)
            return;
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    }

    bool lebt(QSqlDatabase& db) override {
        const Wache wache(socketVon(db), antwortfrist());
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT 1"));
    }

    void setzeFrist(QSqlDatabase& db, int ms) override {
        m_fristMs = ms;
        m_wache = ms > 0 ? std::make_unique<Wache>(socketVon(db), ms) : nullptr;
    }

    void endeFrist() override {
        if (m_wache && m_wache->abgelaufen())
            m_abgeschnitten = true; // the connection is cut for good
        m_wache.reset();
    }

    // The transaction's id comes with its start (one round trip): the one thing that tells
    // afterwards whether it took effect. Its statements are bounded by the server, too, a little
    // shorter than the whole: a server that is busy rather than frozen ends a slow statement
    // itself, with a clear failure, before the guard cuts the connection (and a statement the
    // guard cut off does not run on after its client is gone).
    DbFehler beginne(QSqlDatabase& db) override {
        m_transaktion = 0;
        QSqlQuery q(db);
        const QString frist = m_fristMs > 0 ? QStringLiteral("SET LOCAL statement_timeout = %1; ")
                                                  .arg(qMax(m_fristMs - 1000, m_fristMs / 2))
                                            : QString();
        bool ok = q.exec(QStringLiteral("BEGIN; %1SELECT txid_current()").arg(frist));
        // Qt's driver hands over the results one after the other or only the last one.
        while (ok && !q.isSelect())
            ok = q.nextResult();
        if (!ok || !q.next()) {
            const DbFehler f = fehlschlag(db, q);
            verwirf(db);
            return f;
        }
        m_transaktion = q.value(0).toLongLong();
        return {};
    }

    // A COMMIT of a transaction that had failed is answered with ROLLBACK, not with an error.
    bool festgeschrieben(const QSqlQuery& q) const override {
        PGresult* r = libpqHandle<PGresult>(q.result() ? q.result()->handle() : QVariant(),
                                            "pg_result*", "PGresult*");
        return r && qstrcmp(PQcmdStatus(r), "COMMIT") == 0;
    }

    // When the connection broke while COMMIT was under way, the transaction may or may not have
    // taken effect. A new connection asks the server for a few seconds: a session that is still
    // running (it has not yet noticed that its client is gone) gets a moment to end, a server
    // that is restarting a moment to take connections again.
    Ausgang nachCommitFehler(const DbFehler& f, const Datenbankort& ort) override {
        if (f.art != DbFehler::Art::Verbindung)
            return Ausgang::Verworfen;
        if (m_transaktion == 0)
            return Ausgang::Unbekannt;
        static QAtomicInt zaehler;
        const QString name =
            QStringLiteral("vardel-nachsehen-%1").arg(zaehler.fetchAndAddRelaxed(1));
        Ausgang a = Ausgang::Unbekannt;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            setzeOrt(db, ort, 2);
            QElapsedTimer seit;
            seit.start();
            bool weiter = true;
            while (weiter && seit.elapsed() < kNachsehenMs) {
                if (db.isOpen() || db.open()) {
                    const Wache wache(socketVon(db), 1000);
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("SELECT txid_status(%1)").arg(m_transaktion)) &&
                        q.next()) {
                        const QString status = q.value(0).toString();
                        if (status == QLatin1String("committed"))
                            a = Ausgang::Gespeichert;
                        else if (status == QLatin1String("aborted"))
                            a = Ausgang::Verworfen;
                        // Still running, or (NULL) too old to tell.
                        weiter = status == QLatin1String("in progress");
                    } else if (q.lastError().nativeErrorCode() == QLatin1String("22023")) {
                        // An id the server never handed out: none of the transaction reached its
                        // log before it restarted (as after a crash), so its commit did not.
                        a = Ausgang::Verworfen;
                        weiter = false;
                    } else {
                        db.close();
                    }
                }
                if (weiter)
                    QThread::msleep(100);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return a;
    }

    QString schluessel() const override { return schema::q(schema::kServerSchluessel); }

    QList<Spalte> spalten(QSqlDatabase& db, const QString& tabelle, DbFehler* f) override {
        QList<Spalte> s;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "SELECT attname, format_type(atttypid, NULL) FROM pg_attribute WHERE attrelid = "
                "to_regclass(quote_ident(?)) AND attnum > 0 AND NOT attisdropped AND attname <> ? "
                "AND attgenerated = '' ORDER BY attnum"))) {
            *f = fehlschlag(db, q);
            return s;
        }
        q.addBindValue(tabelle);
        q.addBindValue(schema::kServerSchluessel);
        if (!q.exec()) {
            *f = fehlschlag(db, q);
            return s;
        }
        while (q.next())
            s.append({q.value(0).toString(),
                      q.value(1).toString().contains(QLatin1String("int"), Qt::CaseInsensitive)});
        if (q.lastError().isValid())
            *f = fehlschlag(db, q);
        else if (s.isEmpty())
            *f = {kAndere, QStringLiteral("no such table: %1").arg(tabelle)};
        return s;
    }

    QString musterVergleich(const QString& feldSql, const QString& muster, bool escape,
                            QVariantList& parameter) const override {
        // Letter case folded as the program folds it, on the ICU German collation.
        const QString esc = escape ? QStringLiteral("\\") : QString();
        const QString sql = QStringLiteral("%1 LIKE %2 ESCAPE '%3'")
                                .arg(falte(feldSql), falte(QStringLiteral("?")), esc);
        // The search indexes hold the start of a field only (a B-tree entry has a size limit,
        // a field none): the pattern's fixed start, cut well inside that start, also reads the
        // index range.
        const QString anfang = festerAnfang(muster, escape);
        if (anfang.isEmpty()) {
            parameter << muster;
            return sql;
        }
        parameter << anfang + QLatin1Char('%');
        // The hidden column holds the same folded start; naming it lets the server answer from
        // the index alone.
        const QString gefaltet =
            m_gefaltet.contains(feldSql)
                ? schema::q(gefaltetSpalte(feldSql.mid(1, feldSql.size() - 2)))
                : falte(QStringLiteral("left(%1, %2)").arg(feldSql).arg(kIndexLaenge));
        const QString start =
            QStringLiteral("%1 LIKE %2 ESCAPE '%3'").arg(gefaltet, falte(QStringLiteral("?")), esc);
        // A pattern that is its fixed start and % after it ("Wohn*" gives "Wohn%%") says no
        // more than that start: the folding keeps every character in its place, so the field
        // starts with it exactly when its first kIndexLaenge characters do. The whole field is
        // then left unread.
        const QStringView rest = QStringView(muster).mid(anfang.size());
        if (!rest.isEmpty() &&
            std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == QLatin1Char('%'); }))
            return start;
        parameter << muster;
        return start + QStringLiteral(" AND ") + sql;
    }

    // Only for a pattern that has no fixed start (one that has reads a range of the search index)
    // in a field whose values are kept and whose folded start is a column of its own. The rows
    // are those whose folded start is that of a matching value: exact when no matching value is
    // as long as the start (a row's folded start then is its whole folded field, and a longer
    // field's start is longer than any of them), which the probe tells.
    std::optional<WerteSuche> werteSuche(const QString& tabelle, const QString& feld,
                                         const QString& muster, bool escape) const override {
        using schema::q;
        const QString w = werteTabelle(tabelle, feld);
        if (!m_werte.contains(w) || !m_gefaltet.contains(q(feld)) ||
            !festerAnfang(muster, escape).isEmpty())
            return std::nullopt;
        const QString passt =
            QStringLiteral("%1 LIKE %2 ESCAPE '%3'")
                .arg(falte(QStringLiteral("\"Wert\"")), falte(QStringLiteral("?")),
                     escape ? QStringLiteral("\\") : QString());
        QStringList trigger;
        for (const QString& n : werteTrigger(tabelle, feld))
            trigger << QStringLiteral("'%1'").arg(n);
        WerteSuche s;
        s.probeSql =
            QStringLiteral(
                "SELECT (SELECT count(*) FROM pg_trigger WHERE tgrelid = to_regclass('%1') AND "
                "tgname IN (%2) AND tgenabled <> 'D') = %3, coalesce(sum(\"Anzahl\"), 0), NOT "
                "coalesce(bool_or(length(\"Wert\") >= %4), false), (SELECT reltuples FROM "
                "pg_class WHERE oid = to_regclass('%1')) FROM %5 WHERE %6")
                .arg(q(tabelle), trigger.join(QStringLiteral(", ")))
                .arg(trigger.size())
                .arg(kIndexLaenge)
                .arg(q(w), passt);
        s.probeParameter = {muster};
        s.sql =
            QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)")
                .arg(q(gefaltetSpalte(feld)),
                     falte(QStringLiteral("left(\"Wert\", %1)").arg(kIndexLaenge)), q(w), passt);
        // The same test on each row, kept from becoming a join: the server then walks the rows
        // in the order of their keys and stops after a page, where a join would find every
        // matching row and order them all first.
        s.seitenSql = QStringLiteral("(%1) IS TRUE").arg(s.sql);
        s.zaehlSql =
            QStringLiteral("SELECT coalesce(sum(\"Anzahl\"), 0) FROM %1 WHERE %2").arg(q(w), passt);
        s.parameter = {muster};
        return s;
    }

    // The part of a LIKE pattern before its first wildcard, at most kAnfangLaenge characters,
    // never ending inside an escape pair.
    static QString festerAnfang(const QString& muster, bool escape) {
        QString a;
        int zeichen = 0;
        for (int i = 0; i < muster.size() && zeichen < kAnfangLaenge; ++i) {
            const QChar c = muster.at(i);
            if (c == QLatin1Char('%') || c == QLatin1Char('_'))
                break;
            if (escape && c == QLatin1Char('\\')) {
                if (i + 1 >= muster.size())
                    break;
                a += c;
                a += muster.at(++i);
            } else {
                a += c;
            }
            ++zeichen;
        }
        return a;
    }

    QString grossGleich(const QString& feldSql) const override {
        return QStringLiteral("upper(%1) = ?").arg(feldSql);
    }

    // A row lock cannot keep out a client that does not exist yet: two sessions would both find
    // nothing and both insert. One advisory lock, held to the end of the transaction, makes
    // test and insert one step for every workstation.
    DbFehler sperreDublettentest(QSqlDatabase& db) override {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kDublettenSperre)))
            return fehlschlag(db, q);
        return {};
    }
};

// A statement on the server through Qt's driver; it runs at its first step.
class ServerBefehl final : public Befehl {
public:
    ServerBefehl(const ServerTreiber& t, QSqlDatabase& db, const QString& sql)
        : m_t(t), m_db(db), m_q(db) {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(sql))
            setzeFehler();
    }
    ~ServerBefehl() override { m_q.finish(); }

    void binde(int stelle, const QVariant& wert) override {
        m_q.bindValue(stelle - 1, wert.isValid() ? wert : QVariant(QMetaType::fromType<QString>()));
    }

    bool naechsteZeile() override {
        if (m_fehler.istFehler())
            return false;
        if (!m_gelaufen) {
            m_gelaufen = true;
            if (!m_q.exec()) {
                setzeFehler();
                return false;
            }
            m_geaendert = m_q.numRowsAffected();
        }
        if (m_q.isSelect() && m_q.next())
            return true;
        if (m_q.lastError().isValid())
            setzeFehler();
        m_q.finish();
        return false;
    }

    qint64 geaendert() const override { return m_geaendert; }

    QVariant wert(int spalte) const override {
        const QVariant w = m_q.value(spalte);
        if (w.isNull())
            return {};
        // Whole numbers as the file gives them: the driver returns a BIGINT that is not negative
        // as an unsigned number.
        switch (w.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return QVariant(w.toLongLong());
        default:
            return w;
        }
    }

    qint64 ganzzahl(int spalte) const override { return m_q.value(spalte).toLongLong(); }
    int spalten() const override { return m_q.record().count(); }

private:
    // A failure Qt's driver gave no reason for is still a failure.
    void setzeFehler() {
        m_fehler = m_t.fehler(m_q.lastError());
        if (!m_fehler.istFehler())
            m_fehler = m_t.ohneGrund(m_db);
    }

    const ServerTreiber& m_t;
    QSqlDatabase m_db;
    QSqlQuery m_q;
    bool m_gelaufen = false;
    qint64 m_geaendert = 0;
};

std::unique_ptr<Befehl> ServerTreiber::befehl(QSqlDatabase& db, const QString& sql) const {
    return std::make_unique<ServerBefehl>(*this, db, sql);
}

// The layout is created in the existing database at ort in one transaction, on a connection of
// its own; a database that already holds tables is refused unchanged.
bool ServerTreiber::erzeuge(const Datenbankort& ort, const Fuellung& fuelle,
                            QString* fehler) const {
    static QAtomicInt zaehler;
    const QString name = QStringLiteral("vardel-anlage-%1").arg(zaehler.fetchAndAddRelaxed(1));
    QString grund;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(qtTreiber()), name);
        ServerTreiber t;
        bool nurLesen = false;
        const DbFehler offen = t.oeffne(db, ort, wartezeit(), &nurLesen);
        QSqlQuery z(db);
        if (offen.istFehler()) {
            grund = QStringLiteral("Die Datenbank %1 ist nicht erreichbar: %2")
                        .arg(ort.text(), offen.beschreibung);
        } else if (!z.exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                                          "current_schema()")) ||
                   !z.next()) {
            grund = t.fehlschlag(db, z).beschreibung;
        } else if (z.value(0).toLongLong() != 0) {
            grund = QStringLiteral("Die Datenbank %1 enthält bereits Tabellen und wird nicht "
                                   "verändert.")
                        .arg(ort.text());
        } else {
            z.finish();
            ok = ausfuehren(db, QStringLiteral("BEGIN"), &grund);
            for (const QString& sql : anlage())
                ok = ok && ausfuehren(db, sql, &grund);
            ok = ok && (!fuelle || fuelle(db, &grund));
            if (ok) {
                QSqlQuery ende(db);
                ok = ende.exec(QStringLiteral("COMMIT")) && t.festgeschrieben(ende);
                if (!ok)
                    grund = ende.lastError().isValid()
                                ? ende.lastError().text()
                                : QStringLiteral("Die Datenbank hat die Transaktion verworfen.");
            }
            if (!ok)
                t.verwirf(db);
        }
        z = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok && fehler)
        *fehler = grund.startsWith(QStringLiteral("Die Datenbank"))
                      ? grund
                      : QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden: %2")
                            .arg(ort.text(), grund);
    return ok;
}

} // namespace

int serverProzess(const QSqlDatabase& db) {
    PGconn* c = pgVon(db);
    return c ? PQbackendPID(c) : 0;
}

std::unique_ptr<Treiber> serverTreiber() {
    return std::make_unique<ServerTreiber>();
}
