// A PostgreSQL server (Qt's QPSQL driver on libpq).
#include "schema.h"
#include "treiber.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The key of the transaction advisory lock around the duplicate test and the insert after it.
constexpr qint64 kDublettenSperre = 0x76617264656C; // "vardel"

// The numbers the clerk sees keep the meaning they have for the shared file.
constexpr int kBesetzt = 5;     // SQLITE_BUSY
constexpr int kNichtOffen = 14; // SQLITE_CANTOPEN
constexpr int kVerletzt = 19;   // SQLITE_CONSTRAINT
constexpr int kAndere = 1;      // SQLITE_ERROR

class ServerTreiber final : public Treiber {
public:
    const char* qtTreiber() const override { return "QPSQL"; }

    DbFehler fehler(const QSqlError& e) const override {
        DbFehler f;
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

    DbFehler oeffne(QSqlDatabase& db, const Datenbankort& ort) override {
        db.setHostName(ort.host());
        if (ort.port() > 0)
            db.setPort(ort.port());
        db.setDatabaseName(ort.datenbank());
        db.setUserName(ort.benutzer());
        // No password ever: libpq reads ~/.pgpass, PGPASSFILE and PGPASSWORD itself.
        QStringList optionen;
        bool zeitGegeben = false;
        for (const auto& [k, v] : ort.parameter()) {
            optionen << k + QLatin1Char('=') + v;
            zeitGegeben = zeitGegeben || k == QLatin1String("connect_timeout");
        }
        if (!zeitGegeben)
            optionen << QStringLiteral("connect_timeout=10");
        optionen << QStringLiteral("application_name=vardel");
        db.setConnectOptions(optionen.join(QLatin1Char(';')));
        if (!db.open()) {
            DbFehler f = fehler(db.lastError());
            f.nummer = kNichtOffen;
            f.art = DbFehler::Art::Verbindung;
            if (f.beschreibung.isEmpty())
                f.beschreibung = QStringLiteral("Keine Verbindung zum Datenbankserver.");
            return f;
        }
        // Every lock wait is bounded like the wait for the shared file; filters get plans for
        // their actual pattern, so a prefix reads an index range.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET lock_timeout = %1; SET plan_cache_mode = force_custom_plan")
                        .arg(Verbindung::wartezeitMs())))
            return fehler(q.lastError());
        // Letter case of umlauts and ß as the program sees it needs an ICU German collation.
        if (!q.exec(QStringLiteral("SELECT datlocprovider = 'i' AND daticulocale LIKE 'de%' FROM "
                                   "pg_database WHERE datname = current_database()")) ||
            !q.next())
            return fehler(q.lastError());
        if (!q.value(0).toBool())
            return {kAndere,
                    QStringLiteral("Die Datenbank %1 wurde nicht mit der Sortierung ICU \"de-DE\" "
                                   "angelegt (CREATE DATABASE ... LOCALE_PROVIDER icu ICU_LOCALE "
                                   "'de-DE' TEMPLATE template0).")
                        .arg(ort.datenbank())};
        return {};
    }

    bool lebt(QSqlDatabase& db) override {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT 1"));
    }

    DbFehler beginne(QSqlDatabase& db) override {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN")))
            return fehler(q.lastError());
        return {};
    }

    QString schluessel() const override { return schema::q(schema::kServerSchluessel); }

    QList<Spalte> spalten(QSqlDatabase& db, const QString& tabelle, DbFehler* f) override {
        QList<Spalte> s;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral(
                "SELECT attname, format_type(atttypid, NULL) FROM pg_attribute WHERE attrelid = "
                "to_regclass(quote_ident(?)) AND attnum > 0 AND NOT attisdropped AND attname <> ? "
                "ORDER BY attnum"))) {
            *f = fehler(q.lastError());
            return s;
        }
        q.addBindValue(tabelle);
        q.addBindValue(schema::kServerSchluessel);
        if (!q.exec()) {
            *f = fehler(q.lastError());
            return s;
        }
        while (q.next())
            s.append({q.value(0).toString(),
                      q.value(1).toString().contains(QLatin1String("int"), Qt::CaseInsensitive)});
        if (q.lastError().isValid())
            *f = fehler(q.lastError());
        else if (s.isEmpty())
            *f = {kAndere, QStringLiteral("no such table: %1").arg(tabelle)};
        return s;
    }

    QString musterVergleich(const QString& feldSql, bool escape) const override {
        // lower() of the ICU German collation folds every letter; the indexes on lower(field)
        // serve a prefix.
        return QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '%2'")
            .arg(feldSql, escape ? QStringLiteral("\\") : QString());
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
            return fehler(q.lastError());
        return {};
    }
};

} // namespace

std::unique_ptr<Treiber> serverTreiber() {
    return std::make_unique<ServerTreiber>();
}
