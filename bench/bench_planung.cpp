// bench_planung [FILE] [runs]
// The week plan on a file of 1 000 000 orders (made by vardel_generator when missing, FILE
// /tmp/vardel_1m_planung.dat by default, a file of its own since this benchmark adds fitters and
// their orders to it): the busiest week's orders read for all fitters and for one, as the
// "Wochenplan" command reads them (connection, firm, fitters, orders), and the pages laid out;
// beside it the same statement in the sqlite3 shell. Medians (minimum–maximum) in ms as a Markdown
// table.
#include "aufzeichnung.h"
#include "benchhilfe.h"
#include "datenbank.h"
#include "planung.h"
#include "planungsdruck.h"
#include "planungsmenu.h"
#include "startzustand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

using namespace bench;

namespace {

QString zeile(const QString& was, const Reihe& r) {
    return QStringLiteral("| %1 | %2 (%3–%4) |")
        .arg(was, zahl(r.median()), zahl(r.min()), zahl(r.max()));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString datei =
        QFileInfo(args.value(1, QStringLiteral("/tmp/vardel_1m_planung.dat"))).absoluteFilePath();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 9;
    if (!sorgeFuerDatei(datei))
        return 1;
    StilleDialoge stumm(true, true);
    global().DbPfad = datei;
    QTextStream out(stdout);

    // What an older file gets at start-up: order numbers, the planning tables, the date index.
    QElapsedTimer uhr;
    uhr.start();
    const schema::IndexStand stand = schema::legeIndexeAn(datei, 600000);
    out << "Indexe/Tabellen angelegt: " << int(stand) << " in " << zahl(ms(uhr)) << " ms\n";

    // The busiest week, and its orders given to 20 fitters (once).
    woche::Kalenderwoche w;
    qint64 imPlan = 0;
    {
        Verbindung v(datei);
        QSqlQuery q(v.db());
        q.exec(QStringLiteral("SELECT \"AustauschAm\", COUNT(*) AS n FROM \"T_Gesamt\" WHERE "
                              "\"AustauschAm\" IS NOT NULL GROUP BY 1 ORDER BY n DESC LIMIT 1"));
        if (!q.next()) {
            out << "keine Austauschdaten\n";
            return 1;
        }
        w = woche::von(QDate::fromString(q.value(0).toString(), Qt::ISODate));
        q.finish();
        q.exec(QStringLiteral("SELECT COUNT(*) FROM vardel_monteur"));
        const bool neu = q.next() && q.value(0).toInt() == 0;
        q.finish();
        if (neu) {
            Schreibtransaktion t(v, 0);
            for (int i = 1; i <= 20; ++i)
                q.exec(QStringLiteral("INSERT INTO vardel_monteur (Name) VALUES ('Monteur %1')")
                           .arg(i, 2, 10, QLatin1Char('0')));
            q.exec(QStringLiteral("INSERT OR IGNORE INTO vardel_einsatz SELECT Auftragsnummer, 1 "
                                  "+ Auftragsnummer % 20 FROM T_Gesamt WHERE AustauschAm BETWEEN "
                                  "'%1' AND '%2'")
                       .arg(woche::montag(w).toString(Qt::ISODate),
                            woche::montag(w).addDays(6).toString(Qt::ISODate)));
            q.exec(QStringLiteral("INSERT OR REPLACE INTO vardel_firma (Nr, Name) VALUES (1, "
                                  "'Wannen GmbH')"));
            t.commit();
        }
        q.exec(QStringLiteral("SELECT COUNT(*) FROM vardel_einsatz"));
        if (q.next())
            imPlan = q.value(0).toLongLong();
    }
    out << "Woche " << woche::text(w) << ", " << imPlan << " Aufträge mit Monteur\n\n";

    const QDate montag = woche::montag(w);
    qint64 anzahl = 0;
    const Reihe alle = wiederholeGanz(runs, [&] {
        const auto p = planungsmenu::wochenplan(datei, w, std::nullopt);
        anzahl = 0;
        for (const auto& x : p->plaene)
            anzahl += x.auftraege.size();
    });
    const Reihe einer =
        wiederholeGanz(runs, [&] { planungsmenu::wochenplan(datei, w, qint64(1)); });
    const auto plan = planungsmenu::wochenplan(datei, w, std::nullopt);
    int seiten = 0;
    const Reihe layout = wiederholeGanz(runs, [&] {
        AufzeichnendeFlaeche f;
        seiten = planungsdruck::zeichneWochenplan(f, *plan, planungsdruck::a4(true, 10));
    });

    Verbindung v(datei);
    const QString sql =
        mitWerten(v, planung::zeitraumSql(false),
                  {montag.toString(Qt::ISODate), montag.addDays(6).toString(Qt::ISODate)}) +
        QStringLiteral(";");
    const ShellZeiten sh = shellVorhanden() ? shell(datei, sql, runs) : ShellZeiten{};

    out << "| Wochenplan, " << anzahl << " Aufträge, " << seiten << " Seiten | ms |\n|---|---|\n";
    out << zeile(QStringLiteral("alle Monteure gelesen"), alle) << "\n";
    out << zeile(QStringLiteral("ein Monteur gelesen"), einer) << "\n";
    out << zeile(QStringLiteral("Seiten gesetzt (alle Monteure)"), layout) << "\n";
    if (!sh.anweisungen.leer()) {
        out << zeile(QStringLiteral("sqlite3: dieselbe Abfrage (.timer)"), sh.anweisungen) << "\n";
        out << zeile(QStringLiteral("sqlite3: ganzer Prozess"), sh.prozess) << "\n";
        out << "\nVerhältnis alle Monteure / sqlite3-Abfrage: "
            << verhaeltnis(alle.median(), sh.anweisungen.median()) << "\n";
    }
    return 0;
}
