#include "pruefung.h"

#include "schema.h"
#include "verbindung.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace schema {

namespace {

struct Tabelle {
    QString name;
    QList<Feld> felder;
};

// The program's layout with what each field must hold, taken from the schema's one list.
const QList<Tabelle>& tabellen() {
    static const QList<Tabelle> t = [] {
        QList<Tabelle> r;
        for (const QString& name : tabellenNamen()) {
            r.append({name, felder(name)});
        }
        return r;
    }();
    return t;
}

enum class Affinitaet { Integer, Text, Blob, Real, Numeric };

// The column affinity SQLite derives from a declared type.
Affinitaet affinitaet(const QString& typ) {
    const QString t = typ.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinitaet::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return Affinitaet::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return Affinitaet::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return Affinitaet::Real;
    return Affinitaet::Numeric;
}

// A text field must keep "007" as typed (no numeric affinity); a number field must keep -1 a
// number (no text affinity).
bool passtArt(Art art, const QString& typ, int pk, int pkAnzahl) {
    const Affinitaet a = affinitaet(typ);
    switch (art) {
    case Art::Text:
        return a == Affinitaet::Text || a == Affinitaet::Blob;
    case Art::Zahl:
        return a != Affinitaet::Text;
    case Art::Zaehler:
        // Only "INTEGER PRIMARY KEY" makes the field the row id, which SQLite fills itself.
        return typ.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 && pk == 1 &&
               pkAnzahl == 1;
    }
    return false;
}

struct Frist {
    QElapsedTimer seit;
    qint64 grenzeMs;
};

// Called by SQLite every few hundred steps of a statement: stops it once the time has run out.
int fristAbgelaufen(void* frist) {
    const auto* f = static_cast<const Frist*>(frist);
    return f->seit.elapsed() > f->grenzeMs ? 1 : 0;
}

bool pruefeTabelle(QSqlDatabase& db, const Tabelle& t, const QHash<QString, QString>& arten) {
    if (arten.value(t.name.toCaseFolded()) != QLatin1String("table"))
        return false; // missing, or a view
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(schema::q(t.name))))
        return false;
    struct Spalte {
        QString typ;
        int pk;
    };
    QHash<QString, Spalte> spalten;
    int pkAnzahl = 0;
    while (q.next()) {
        const int pk = q.value(5).toInt();
        if (pk > 0)
            ++pkAnzahl;
        spalten.insert(q.value(1).toString().toCaseFolded(), {q.value(2).toString(), pk});
    }
    if (q.lastError().isValid())
        return false;
    q.finish();
    for (const Feld& f : t.felder) {
        const auto it = spalten.constFind(f.name.toCaseFolded());
        if (it == spalten.constEnd() || !passtArt(f.art, it->typ, it->pk, pkAnzahl))
            return false;
    }
    // The grids and the first record rely on the row id (a table WITHOUT ROWID has none).
    QSqlQuery rowid(db);
    return rowid.prepare(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(schema::q(t.name)));
}

bool pruefe(Verbindung& v) {
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view')")))
        return false;
    QHash<QString, QString> arten;
    while (q.next())
        arten.insert(q.value(0).toString().toCaseFolded(), q.value(1).toString());
    if (q.lastError().isValid())
        return false;
    q.finish();
    for (const Tabelle& t : tabellen()) {
        if (!pruefeTabelle(v.db(), t, arten))
            return false;
    }
    QSqlQuery version(v.db());
    version.setForwardOnly(true);
    if (!version.exec(
            QStringLiteral("SELECT \"Version\" FROM \"T_Version\" ORDER BY rowid LIMIT 1")) ||
        !version.next())
        return false;
    const QVariant wert = version.value(0);
    version.finish();
    return wert.typeId() == QMetaType::QString && wert.toString() == kVersion;
}

} // namespace

namespace {

// A server database: T_Version's first record reads "2.0" and every table holds every field of
// the layout (the server's types are set when the layout is created). Lock waits and the
// connection attempt are bounded by the server driver.
Befund pruefeServer(const QString& ort, int grenzeMs) {
    Befund b;
    Verbindung v(ort, grenzeMs);
    if (!v.ok()) {
        if (v.fehler().art == DbFehler::Art::Verbindung)
            b.unerreichbar = v.fehler().beschreibung;
        return b;
    }
    b.nurLesen = v.nurLesen();
    // The fields of all tables in one round trip (the table names are the program's own).
    QStringList namen;
    for (const QString& t : tabellenNamen())
        namen << QStringLiteral("('%1')").arg(t);
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT t.n, a.attname FROM (VALUES %1) AS t(n) JOIN pg_attribute "
                               "a ON a.attrelid = to_regclass(quote_ident(t.n)) AND a.attnum > 0 "
                               "AND NOT a.attisdropped")
                    .arg(namen.join(QStringLiteral(", ")))))
        return b;
    QSet<QPair<QString, QString>> da;
    while (q.next())
        da.insert({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    for (const QString& t : tabellenNamen())
        for (const QString& f : feldNamen(t))
            if (!da.contains({t, f}))
                return b;
    if (!q.exec(QStringLiteral("SELECT \"Version\" FROM \"T_Version\" ORDER BY %1 LIMIT 1")
                    .arg(v.schluessel())) ||
        !q.next())
        return b;
    const QVariant wert = q.value(0);
    b.passt = wert.typeId() == QMetaType::QString && wert.toString() == kVersion;
    return b;
}

} // namespace

Befund pruefeDatenbank(const QString& pfad, int grenzeMs) {
    if (Datenbankort::aus(pfad).istServer())
        return pruefeServer(pfad, grenzeMs);
    Befund b;
    Frist frist{{}, grenzeMs};
    frist.seit.start();
    Verbindung v(pfad, grenzeMs);
    if (!v.ok())
        return b;
    b.nurLesen = v.nurLesen();
    sqlite3* h = v.handle();
    if (!h)
        return b;
    // Nothing of the check may run unbounded: not a statement, not the wait for a file another
    // workstation holds (the connection waits at most grenzeMs at a time).
    sqlite3_progress_handler(h, 1000, fristAbgelaufen, &frist);
    b.passt = pruefe(v) && frist.seit.elapsed() <= grenzeMs;
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    return b;
}

} // namespace schema
