// bench_lookup [FILE] [runs]
// Opens each grid window on a large database file (made by vardel_generator when missing) until its
// first rows are painted, applies a two-clause filter in the two search windows, and runs the same
// queries through the sqlite3 shell on the same file. Prints medians as a Markdown table, and the
// peak memory of this process. Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include "benchhilfe.h"
#include "eingabe.h"
#include "gitterbasis.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "tabellenmodell.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <algorithm>

using namespace lookup;
using namespace bench;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString datei = QFileInfo(args.value(1, standardDatei())).absoluteFilePath();
    const int runs = args.size() > 2 && args.at(2) != QLatin1String("--speicher")
                         ? std::max(1, args.at(2).toInt())
                         : 7;
    if (!sorgeFuerDatei(datei))
        return 1;
    StilleDialoge stumm(false, true);
    global().DbPfad = datei;
    QWidget haupt;
    Eingabe eingabe(&haupt);
    QTextStream out(stdout);

    if (args.contains(QStringLiteral("--speicher"))) {
        // Memory alone: open the order search, paint, jump to the middle of the list.
        auto* w = lade(Fenster::Alles, &eingabe);
        zeichne(w);
        w->setzeAktuelleZeile(int(w->modell()->anzahl() / 2));
        w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
        zeichne(w);
        schliesse(w);
        out << zahl(spitzeMiB()) << "\n";
        return 0;
    }

    if (args.contains(QStringLiteral("--oeffnen"))) {
        // Opening the order search alone, wall and CPU time: the first time in this process
        // (its memory fresh from the system), then runs times more (for a profiler, and for the
        // growth with the file).
        Reihe wand, cpu;
        if (args.contains(QStringLiteral("--vorbereitet"))) {
            // As the program does while the clerk looks at the main window after the start.
            const double c0 = cpuMs();
            QElapsedTimer t;
            t.start();
            bereiteSelektorVor(Fenster::Alles, datei);
            out << "record selector made ahead: " << zahl(ms(t)) << " ms, CPU "
                << zahl(cpuMs() - c0) << " ms\n";
        }
        for (int i = 0; i <= runs; ++i) {
            const double c0 = cpuMs();
            QElapsedTimer t;
            t.start();
            auto* w = lade(Fenster::Alles, &eingabe);
            w->Form_Activate();
            zeichne(w);
            wand.werte << ms(t);
            cpu.werte << cpuMs() - c0;
            schliesse(w);
        }
        out << "open frmAlles, first in the process: " << zahl(wand.werte.takeFirst())
            << " ms, CPU " << zahl(cpu.werte.takeFirst()) << " ms; then " << zahl(wand.median())
            << " ms (" << zahl(wand.min()) << "–" << zahl(wand.max()) << "), CPU "
            << zahl(cpu.median()) << " ms (" << zahl(cpu.min()) << "–" << zahl(cpu.max()) << ")\n";
        return 0;
    }

    struct Fall {
        Fenster f;
        const char* name;
        QString tabelle;
        QStringList filter; // name, town
        QStringList felder;
    };
    const QList<Fall> faelle = {
        {Fenster::Aufgeber,
         "frmAufgeber",
         global().TabAuftraggeber,
         {QStringLiteral("Sch"), QStringLiteral("ber")},
         {QStringLiteral("A_Name"), QStringLiteral("A_Wohnort")}},
        {Fenster::Alles,
         "frmAlles",
         global().TabGesamt,
         {QStringLiteral("Sch"), QStringLiteral("ber")},
         {QStringLiteral("M_Name"), QStringLiteral("M_Wohnort")}},
        {Fenster::Wannen, "frmWannen", global().TabWannen, {}, {}},
        {Fenster::Uhrzeit, "frmUhrzeit", global().TabUhrzeit, {}, {}},
    };

    out << "File: " << datei << ", " << runs << " runs each (median, ms)\n\n";
    out << "| Action | rows | grid window | sqlite3 shell: statements | sqlite3 shell: whole "
           "process | ratio to statements |\n|---|---|---|---|---|---|\n";
    for (const Fall& fall : faelle) {
        // Open: until the first rows are painted; the caption holds the true count.
        qint64 zeilen = 0;
        const Reihe oeffnen = wiederhole(runs, [&] {
            QElapsedTimer t;
            t.start();
            auto* w = lade(fall.f, &eingabe);
            w->Form_Activate();
            zeichne(w);
            const double d = ms(t);
            zeilen = w->modell()->anzahl();
            schliesse(w);
            return d;
        });
        const QString q = QStringLiteral("\"%1\"").arg(fall.tabelle);
        const ShellZeiten s1 = shell(
            datei, QStringLiteral("SELECT count(*) FROM %1; SELECT * FROM %1 LIMIT 30;").arg(q),
            runs);
        const double o = oeffnen.median();
        out << "| open " << fall.name << " | " << zeilen << " | " << zahl(o) << " | "
            << zahl(s1.anweisungen.median()) << " | " << zahl(s1.prozess.median()) << " | "
            << verhaeltnis(o, s1.anweisungen.median()) << " |\n";
        if (fall.filter.isEmpty())
            continue;

        // Two-clause filter in the open window, until the filtered rows are painted.
        auto* w = static_cast<SuchFenster*>(lade(fall.f, &eingabe));
        zeichne(w);
        qint64 treffer = 0;
        const Reihe filtern = wiederhole(runs, [&] {
            w->Text1[0]->setText(fall.filter[0]);
            w->Text1[1]->setText(fall.filter[1]);
            QElapsedTimer t;
            t.start();
            w->FilterEin();
            zeichne(w);
            const double d = ms(t);
            treffer = w->modell()->anzahl();
            w->FilterAus();
            return d;
        });
        schliesse(w);
        const QString wo = QStringLiteral("\"%1\" LIKE '%2%' AND \"%3\" LIKE '%4%'")
                               .arg(fall.felder[0], fall.filter[0], fall.felder[1], fall.filter[1]);
        const ShellZeiten s2 =
            shell(datei,
                  QStringLiteral("SELECT count(*) FROM %1 WHERE %2; SELECT * FROM %1 WHERE %2 "
                                 "LIMIT 30;")
                      .arg(q, wo),
                  runs);
        const double f = filtern.median();
        out << "| filter " << fall.name << " (" << fall.felder[0] << " \"" << fall.filter[0]
            << "\", " << fall.felder[1] << " \"" << fall.filter[1] << "\") | " << treffer << " | "
            << zahl(f) << " | " << zahl(s2.anweisungen.median()) << " | "
            << zahl(s2.prozess.median()) << " | " << verhaeltnis(f, s2.anweisungen.median())
            << " |\n";
    }

    // Scrolling far and ordering by a column in the order search.
    {
        auto* w = lade(Fenster::Alles, &eingabe);
        zeichne(w);
        QElapsedTimer t;
        t.start();
        w->setzeAktuelleZeile(int(w->modell()->anzahl() / 2));
        w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
        zeichne(w);
        const double mitte = ms(t);
        t.restart();
        w->setzeAktuelleZeile(int(w->modell()->anzahl() - 1));
        w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
        zeichne(w);
        const double ende = ms(t);
        t.restart();
        w->grdDataGrid_HeadClick(w->modell()->spalteVon(QStringLiteral("M_Name")));
        zeichne(w);
        const double sortiert = ms(t);
        schliesse(w);
        out << "\nfrmAlles: jump to the middle " << zahl(mitte) << " ms, then to the last row "
            << zahl(ende) << " ms; order by M_Name " << zahl(sortiert) << " ms.\n";
    }
    out << "Peak memory of this process after all of the above (VmHWM): " << zahl(spitzeMiB())
        << " MiB\n";
    QProcess speicher;
    speicher.start(QCoreApplication::applicationFilePath(), {datei, QStringLiteral("--speicher")});
    speicher.waitForFinished(-1);
    out << "Peak memory of a process that opens the order search and jumps to its middle: "
        << speicher.readAllStandardOutput().trimmed() << " MiB\n";
    return 0;
}
