// bench_auskunft [FILE] [runs]
// The information on request on a large database file: finding every order of a tenant (by name,
// street and house number) and of a private client (by id), with their history, and writing the
// PDF and the CSV; beside it the same reads through the sqlite3 shell. FILE must be a file of
// your own (default: the large benchmark file): indexes it lacks are built first. Prints medians
// as a Markdown table.
#include "auskunft.h"
#include "auskunftsbericht.h"
#include "benchhilfe.h"
#include "datenbank.h"
#include "schema.h"
#include "verbindung.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace bench;

namespace {

QString sqlText(const QString& t) {
    QString r = t;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString datei = QFileInfo(args.value(1, standardDatei())).absoluteFilePath();
    const int runs = std::max(1, args.value(2, QStringLiteral("5")).toInt());
    QTextStream out(stdout);
    if (!sorgeFuerDatei(datei))
        return 1;
    if (schema::fehlendeIndexe(datei) > 0) {
        QTextStream(stderr) << "Building the missing indexes of " << datei << " ..." << Qt::endl;
        if (schema::legeIndexeAn(datei, 3600000) != schema::IndexStand::Angelegt)
            return 1;
    }

    // A tenant with several orders and a private client with orders, from the middle of the file.
    auskunft::Person mieter, haeufig, kunde;
    qint64 auftraege = 0;
    {
        Verbindung v(datei);
        QSqlQuery q(v.db());
        q.exec(QStringLiteral("SELECT count(*) FROM T_Gesamt"));
        q.next();
        auftraege = q.value(0).toLongLong();
        q.exec(QStringLiteral("SELECT M_Name, M_Strasse, M_Hausnummer FROM T_Gesamt WHERE rowid "
                              "BETWEEN %1 AND %2 GROUP BY 1, 2, 3 ORDER BY count(*) DESC LIMIT 1")
                   .arg(auftraege / 2)
                   .arg(auftraege / 2 + 20000));
        q.next();
        mieter.name = q.value(0).toString();
        mieter.strasse = q.value(1).toString();
        mieter.hausnummer = q.value(2).toString();
        // The worst case: a tenant of the most common name, whose index stretch is the longest.
        q.exec(QStringLiteral("SELECT M_Name, M_Strasse, M_Hausnummer FROM T_Gesamt WHERE M_Name "
                              "= (SELECT M_Name FROM T_Gesamt GROUP BY M_Name COLLATE NOCASE "
                              "ORDER BY count(*) DESC LIMIT 1) LIMIT 1"));
        q.next();
        haeufig.name = q.value(0).toString();
        haeufig.strasse = q.value(1).toString();
        haeufig.hausnummer = q.value(2).toString();
        q.exec(QStringLiteral("SELECT k.A_ID FROM T_Auftraggeber k WHERE k.A_Privat = -1 AND "
                              "EXISTS (SELECT 1 FROM T_Gesamt g WHERE g.A_ID = k.A_ID) LIMIT 1 "
                              "OFFSET 500"));
        q.next();
        kunde.kundeId = q.value(0).toLongLong();
    }
    StilleDialoge stumm;
    QTemporaryDir ordner;
    const QDateTime jetzt = QDateTime::currentDateTime();

    out << "File: " << datei << ", " << auftraege << " orders\n\n"
        << "| person | orders found | suche (ms) | suche + PDF + CSV (ms) | sqlite3 statements "
           "(ms) "
           "| sqlite3 process (ms) | ratio suche + files / process |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (const auto& [was, p] :
         {std::pair{QStringLiteral("tenant"), mieter},
          std::pair{QStringLiteral("tenant of the most common name"), haeufig},
          std::pair{QStringLiteral("private client"), kunde}}) {
        int gefunden = 0;
        const Reihe suche = wiederholeGanz(runs, [&] {
            Verbindung v(datei);
            gefunden = int(auskunft::suche(v, p).auftraege.size());
        });
        const Reihe ganz = wiederholeGanz(runs, [&] {
            Verbindung v(datei);
            const auskunft::Ergebnis e = auskunft::suche(v, p);
            QString fehler;
            lookup::auskunftsbericht::schreibe(e, jetzt, ordner.filePath("a.pdf"), &fehler);
        });
        // The same reads in the shell: the orders by the indexed fields and their history.
        const QString wo =
            p.kundeId > 0
                ? QStringLiteral("g.A_ID = %1").arg(p.kundeId)
                : QStringLiteral("g.M_Name = %1 COLLATE NOCASE AND g.M_Strasse = %2 COLLATE "
                                 "NOCASE AND g.M_Hausnummer = %3 COLLATE NOCASE")
                      .arg(sqlText(p.name), sqlText(p.strasse), sqlText(p.hausnummer));
        const ShellZeiten s = shell(datei,
                                    QStringLiteral("SELECT g.*, v.* FROM T_Gesamt g LEFT JOIN "
                                                   "vardel_verlauf v ON v.Auftragsnummer = "
                                                   "g.Auftragsnummer WHERE %1;")
                                        .arg(wo),
                                    runs);
        out << "| " << was << " | " << gefunden << " | " << zahl(suche.median()) << " ("
            << zahl(suche.min()) << "–" << zahl(suche.max()) << ") | " << zahl(ganz.median())
            << " | " << zahl(s.anweisungen.median()) << " | " << zahl(s.prozess.median()) << " | "
            << verhaeltnis(ganz.median(), s.prozess.median()) << " |\n";
    }
    return 0;
}
