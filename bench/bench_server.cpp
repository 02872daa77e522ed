// bench_server URI [runs] [FILE]
// The clerk's database actions on a PostgreSQL server database, beside psql running the same
// statements on the same database: opening the order search (count and first rows), a two-clause
// filter in the order search, the duplicate test of a client, storing an order. URI names an
// empty ICU "de-DE" database (the file FILE is copied into it with the companion's copy when it
// has no tables; FILE defaults to the generated 1 000 000 orders of vardel_generator, made when
// missing) or one filled before. runs defaults to 9 (after one warm-up run each). The orders this
// run stores are deleted at its end. Prints a Markdown table: program median (min–max), psql
// statement time (\timing), psql whole process, and the ratios.
#include "benchhilfe.h"
#include "datenbank.h"
#include "filter.h"
#include "kundenregister.h"
#include "schema.h"
#include "tabellenmodell.h"
#include "verbindung.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

struct Messung {
    double median = 0, min = 0, max = 0;
};

// vorher runs before each run, outside the time.
Messung miss(int runs, const std::function<void()>& f, const std::function<void()>& vorher = {}) {
    if (vorher)
        vorher();
    f(); // warm-up
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        if (vorher)
            vorher();
        QElapsedTimer z;
        z.start();
        f();
        t.push_back(double(z.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

// psql: the statement time it reports (\timing, summed over the statements) and the whole
// process, each the median of runs.
QPair<double, double> psql(const QString& uri, const QString& sql, int runs) {
    const bench::ShellZeiten z = bench::psql(uri, sql, runs);
    if (z.prozess.leer())
        return {0, 0};
    return {z.anweisungen.median(), z.prozess.median()};
}

bool sql(Verbindung& v, const QString& text) {
    QSqlQuery q(v.db());
    if (q.exec(text))
        return true;
    QTextStream(stderr) << q.lastError().text() << ": " << text.left(200) << Qt::endl;
    return false;
}

// The condition with its values written in, as psql gets it.
QString mitWerten(Verbindung& v, const filter::Bedingung& b) {
    return bench::mitWerten(v, b.sql, b.parameter);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        QTextStream(stderr) << "Aufruf: bench_server URI [runs] [FILE]" << Qt::endl;
        return 2;
    }
    const QString uri = a.at(1);
    const int runs = a.size() > 2 ? a.at(2).toInt() : 9;
    const QString datei = a.size() > 3 ? a.at(3) : bench::standardDatei();

    {
        Verbindung v(uri);
        if (!v.ok()) {
            QTextStream(stderr) << v.fehler().beschreibung << Qt::endl;
            return 1;
        }
        if (v.spalten(QStringLiteral("T_Gesamt"), nullptr).isEmpty()) {
            // The companion's own copy of the generated file, as a firm moves to a server.
            QString fehler;
            QElapsedTimer z;
            z.start();
            if (!bench::sorgeFuerDatei(datei) ||
                !schema::kopiereDatenbank(datei, uri, &fehler, nullptr)) {
                QTextStream(stderr) << fehler << Qt::endl;
                return 1;
            }
            QTextStream(stderr) << "copied in " << z.elapsed() << " ms" << Qt::endl;
        }
    }
    Verbindung v(uri);
    QSqlQuery z(v.db());
    z.exec(QStringLiteral("SELECT count(*), max(\"_Zeile\") FROM \"T_Gesamt\""));
    z.next();
    const qint64 zeilen = z.value(0).toLongLong();
    const qint64 letzte = z.value(1).toLongLong();
    z.finish();

    out << "| Action | rows | program ms: median (min–max) | psql statements ms | psql process ms "
           "| program / statements | program / process |\n|---|---|---|---|---|---|---|\n";
    const auto zeile = [&](const QString& name, qint64 n, const Messung& m,
                           QPair<double, double> p) {
        out << "| " << name << " | " << n << " | " << QString::number(m.median, 'f', 1) << " ("
            << QString::number(m.min, 'f', 1) << "–" << QString::number(m.max, 'f', 1) << ") | "
            << QString::number(p.first, 'f', 1) << " | " << QString::number(p.second, 'f', 1)
            << " | " << QString::number(m.median / std::max(p.first, 0.01), 'f', 2) << " | "
            << QString::number(m.median / std::max(p.second, 0.01), 'f', 2) << " |\n";
        out.flush();
    };

    // 1. The order search opens: its count and the first rows shown.
    {
        const Messung m = miss(runs, [&] {
            lookup::Tabellenmodell t(QStringLiteral("T_Gesamt"), {}, {});
            t.binde(uri);
            for (int r = 0; r < 30; ++r)
                t.data(t.index(r, 0));
        });
        zeile(QStringLiteral("Auftragssuche öffnen"), zeilen, m,
              psql(uri,
                   QStringLiteral("SELECT (SELECT max(\"_Zeile\") FROM \"T_Gesamt\"), (SELECT "
                                  "count(*) FROM \"T_Gesamt\"); SELECT * FROM \"T_Gesamt\" ORDER "
                                  "BY \"_Zeile\" LIMIT 100;"),
                   runs));
    }
    // A filter of two clauses in a grid window: the filtered rows and the first screen of them,
    // beside psql reading the same rows.
    const auto missFilter = [&](const QString& tabelle, const QList<filter::Klausel>& k,
                                const QString& name) {
        qint64 treffer = 0;
        lookup::Tabellenmodell t(tabelle, {}, {});
        t.binde(uri);
        // The whole table again before each run, outside the time.
        const Messung m = miss(
            runs,
            [&] {
                t.filtere(k);
                treffer = t.anzahl();
                for (int r = 0; r < 30 && r < treffer; ++r)
                    t.data(t.index(r, 0));
            },
            [&] { t.ganzeTabelle(); });
        const filter::Bedingung b = filter::bedingung(k, v);
        zeile(name, treffer, m,
              psql(uri,
                   QStringLiteral("SELECT \"_Zeile\" FROM %1 WHERE %2 ORDER BY \"_Zeile\";")
                       .arg(schema::q(tabelle), mitWerten(v, b)),
                   runs));
    };
    // 2. A filter of two clauses (name and town) in the order search.
    missFilter(QStringLiteral("T_Gesamt"),
               {{QStringLiteral("M_Name"), filter::Klausel::Art::Beginnt, QStringLiteral("schrö")},
                {QStringLiteral("M_Wohnort"), filter::Klausel::Art::Beginnt, QStringLiteral("KÖ")}},
               QStringLiteral("Filter Name + Ort"));
    // 3. The duplicate test of a client that exists (one from the middle of the register).
    {
        Kunde kunde;
        const Kunde::Feld texte[] = {Kunde::AName, Kunde::AWohnort, Kunde::AStrasse,
                                     Kunde::AHausnummer, Kunde::ATelefon};
        QSqlQuery k(v.db());
        k.exec(QStringLiteral("SELECT \"A_Name\", \"A_Wohnort\", \"A_Strasse\", \"A_Hausnummer\", "
                              "\"A_Telefon\", \"A_Privat\" FROM \"T_Auftraggeber\" ORDER BY "
                              "\"_Zeile\" OFFSET (SELECT count(*) / 2 FROM \"T_Auftraggeber\") "
                              "LIMIT 1"));
        k.next();
        for (int i = 0; i < 5; ++i)
            kunde.setze(texte[i], k.value(i).toString());
        kunde.setze(Kunde::APrivat, k.value(5).toLongLong() != 0);
        k.finish();
        const Messung m = miss(runs, [&] { kundenregister::suche(uri, kunde); });
        QString wo = QStringLiteral("(\"A_Privat\" <> 0) = ? AND \"A_Telefon\" = ?");
        QVariantList werte{kunde.wahr(Kunde::APrivat), kunde.text(Kunde::ATelefon)};
        static const char* const felder[] = {"A_Name", "A_Wohnort", "A_Strasse", "A_Hausnummer",
                                             "A_Telefon"};
        for (int i = 0; i < 5; ++i) {
            wo += QStringLiteral(" AND upper(\"%1\") = upper(?)").arg(QLatin1String(felder[i]));
            werte << kunde.text(texte[i]);
        }
        zeile(QStringLiteral("Dublettentest"), 1, m,
              psql(uri,
                   bench::mitWerten(v,
                                    QStringLiteral("SELECT \"A_ID\" FROM \"T_Auftraggeber\" "
                                                   "WHERE %1 ORDER BY \"_Zeile\" LIMIT 1;")
                                        .arg(wo),
                                    werte),
                   runs));
    }
    // 4. Storing an order: one write transaction with one insert.
    {
        const Messung m = miss(runs, [&] {
            Verbindung s(uri);
            Schreibtransaktion t(s);
            QSqlQuery q(s.db());
            q.prepare(schema::einfuegen(
                QStringLiteral("T_Gesamt"),
                {QStringLiteral("M_Name"), QStringLiteral("M_Wohnort"), QStringLiteral("A_ID")}));
            q.addBindValue(QStringLiteral("Benchmark"));
            q.addBindValue(QStringLiteral("Köln"));
            q.addBindValue(1);
            q.exec();
            q.finish();
            t.commit();
        });
        zeile(QStringLiteral("Auftrag speichern"), 1, m,
              psql(uri,
                   QStringLiteral("BEGIN; INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", "
                                  "\"A_ID\") VALUES ('Benchmark', 'Köln', 1); COMMIT;"),
                   runs));
    }
    // 5. The other grid windows open: clients, tubs, times.
    for (const QString& tabelle : {QStringLiteral("T_Auftraggeber"), QStringLiteral("T_Wannen"),
                                   QStringLiteral("T_Uhrzeit")}) {
        qint64 n = 0;
        const Messung m = miss(runs, [&] {
            lookup::Tabellenmodell t(tabelle, {}, {});
            t.binde(uri);
            n = t.anzahl();
            for (int r = 0; r < 30 && r < n; ++r)
                t.data(t.index(r, 0));
        });
        zeile(QStringLiteral("%1 öffnen").arg(tabelle), n, m,
              psql(uri,
                   QStringLiteral("SELECT (SELECT max(\"_Zeile\") FROM %1), (SELECT count(*) FROM "
                                  "%1); SELECT * FROM %1 ORDER BY \"_Zeile\" LIMIT 100;")
                       .arg(schema::q(tabelle)),
                   runs));
    }
    // 6. A filter of two clauses (name and town) in the client search.
    missFilter(QStringLiteral("T_Auftraggeber"),
               {{QStringLiteral("A_Name"), filter::Klausel::Art::Beginnt, QStringLiteral("Sch")},
                {QStringLiteral("A_Wohnort"), filter::Klausel::Art::Beginnt, QStringLiteral("KÖ")}},
               QStringLiteral("Filter Kunde Name + Ort"));
    // 7. A header sort (name, descending) of all orders, and 8. the jump to the last row.
    {
        lookup::Tabellenmodell t(QStringLiteral("T_Gesamt"), {}, {});
        t.binde(uri);
        const int spalte = t.spalteVon(QStringLiteral("M_Name"));
        const Messung m = miss(runs, [&] {
            t.sortiere(spalte, true);
            for (int r = 0; r < 30; ++r)
                t.data(t.index(r, 0));
            t.sortiere(-1, false);
        });
        zeile(QStringLiteral("Kopf sortieren (Name ab)"), zeilen, m,
              psql(uri,
                   // A sort keeps the count it has: no count here.
                   QStringLiteral("SELECT \"_Zeile\" FROM \"T_Gesamt\" ORDER BY %1, \"_Zeile\" "
                                  "DESC LIMIT 100; SELECT \"_Zeile\" FROM \"T_Gesamt\" ORDER BY "
                                  "\"_Zeile\" LIMIT 100;")
                       .arg(v.kopfOrdnung(QStringLiteral("T_Gesamt"), QStringLiteral("M_Name"),
                                          true)),
                   runs));
        const Messung ende = miss(runs, [&] {
            lookup::Tabellenmodell e(QStringLiteral("T_Gesamt"), {}, {});
            e.binde(uri);
            const int n = int(e.anzahl());
            for (int r = n - 30; r < n; ++r)
                e.data(e.index(r, 0));
        });
        zeile(QStringLiteral("Auftragssuche öffnen + ans Ende"), zeilen, ende,
              psql(uri,
                   QStringLiteral("SELECT (SELECT max(\"_Zeile\") FROM \"T_Gesamt\"), (SELECT "
                                  "count(*) FROM \"T_Gesamt\"); SELECT * FROM \"T_Gesamt\" ORDER "
                                  "BY \"_Zeile\" LIMIT 100; SELECT * FROM \"T_Gesamt\" ORDER BY "
                                  "\"_Zeile\" DESC LIMIT 100;"),
                   runs));
    }
    sql(v, QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"_Zeile\" > %1").arg(letzte));
    return 0;
}
