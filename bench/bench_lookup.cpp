// bench_lookup FILE [runs]
// Opens each grid window on a large database file (see vardel_generator) until its first rows are
// painted, applies a two-clause filter in the two search windows, and runs the same queries through
// the sqlite3 shell on the same file. Prints medians as a Markdown table, and the peak memory of
// this process. Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
#include "dialoge.h"
#include "eingabe.h"
#include "gitterfenster.h"
#include "startzustand.h"
#include "suchfenster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <sys/resource.h>

using namespace lookup;

namespace {

// No box may wait for a click here: every message ends on stderr.
class StilleDialoge : public Dialoge {
public:
    void meldung(const QString& t) override { qWarning("meldung: %s", qPrintable(t)); }
    void hinweis(const QString& t, Symbol, const QString&) override {
        qWarning("hinweis: %s", qPrintable(t));
    }
    bool frage(const QString& t, const QString&, Symbol, bool) override {
        qWarning("frage: %s", qPrintable(t));
        return false;
    }
    std::optional<QString> eingabe(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void piep() override {}
};

double median(QList<double> werte) {
    std::sort(werte.begin(), werte.end());
    return werte.at(werte.size() / 2);
}

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

long spitzeMiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

// The rows in view are painted (and so read).
void zeichne(GitterFenster* w) {
    QCoreApplication::processEvents();
    w->grdDataGrid->Tabelle->viewport()->grab();
}

void schliesse(GitterFenster* w) {
    w->DatenUebernehmen(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Shell {
    double wand = 0;    // the whole shell process, ms (median)
    double abfrage = 0; // the shell's own ".timer" for the statements, ms (median)
};

// Runs statements in the sqlite3 shell on the file (read-only), `runs` times.
Shell shell(const QString& datei, const QString& sql, int runs) {
    QList<double> wand, abfrage;
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), datei});
        p.write((QStringLiteral(".timer on\n") + sql + QLatin1Char('\n')).toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const double w = ms(t);
        double summe = 0;
        for (const QByteArray& zeile : p.readAllStandardOutput().split('\n'))
            if (zeile.startsWith("Run Time: real "))
                summe += zeile.mid(15).split(' ').first().toDouble() * 1000.0;
        if (i == 0)
            continue; // warms the file cache
        wand << w;
        abfrage << summe;
    }
    return {median(wand), median(abfrage)};
}

QString zahl(double v) {
    return QString::number(v, 'f', v < 10 ? 1 : 0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_lookup FILE [runs]\n"
                               "  FILE: a database file, e.g. made by vardel_generator FILE "
                               "1000000 100000\n";
        return 2;
    }
    const QString datei = QFileInfo(args.at(1)).absoluteFilePath();
    const int runs = args.size() > 2 && args.at(2) != QLatin1String("--speicher")
                         ? std::max(1, args.at(2).toInt())
                         : 7;
    if (!QFileInfo::exists(datei)) {
        QTextStream(stderr) << "no such file: " << datei << "\n";
        return 2;
    }
    StilleDialoge stumm;
    setzeDialoge(&stumm);
    global().DbPfad = datei;
    QWidget haupt;
    Eingabe eingabe(&haupt);
    QTextStream out(stdout);

    if (args.contains(QStringLiteral("--speicher"))) {
        // Memory alone: open the order search, paint, jump to the middle of the list.
        auto* w = static_cast<GitterFenster*>(lade(Fenster::Alles, &haupt, &eingabe));
        zeichne(w);
        w->setzeAktuelleZeile(int(w->modell()->anzahl() / 2));
        w->grdDataGrid->Tabelle->scrollTo(w->grdDataGrid->Tabelle->currentIndex());
        zeichne(w);
        schliesse(w);
        out << spitzeMiB() << "\n";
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
        QList<double> oeffnen;
        qint64 zeilen = 0;
        for (int i = 0; i <= runs; ++i) {
            QElapsedTimer t;
            t.start();
            auto* w = static_cast<GitterFenster*>(lade(fall.f, &haupt, &eingabe));
            w->Form_Activate();
            zeichne(w);
            const double d = ms(t);
            zeilen = w->modell()->anzahl();
            schliesse(w);
            if (i > 0)
                oeffnen << d;
        }
        const QString q = QStringLiteral("\"%1\"").arg(fall.tabelle);
        const Shell s1 = shell(
            datei, QStringLiteral("SELECT count(*) FROM %1; SELECT * FROM %1 LIMIT 30;").arg(q),
            runs);
        const double o = median(oeffnen);
        out << "| open " << fall.name << " | " << zeilen << " | " << zahl(o) << " | "
            << zahl(s1.abfrage) << " | " << zahl(s1.wand) << " | "
            << QString::number(o / std::max(0.1, s1.abfrage), 'f', 2) << " |\n";
        if (fall.filter.isEmpty())
            continue;

        // Two-clause filter in the open window, until the filtered rows are painted.
        auto* w = static_cast<SuchFenster*>(lade(fall.f, &haupt, &eingabe));
        zeichne(w);
        QList<double> filtern;
        qint64 treffer = 0;
        for (int i = 0; i <= runs; ++i) {
            w->Text1[0]->setText(fall.filter[0]);
            w->Text1[1]->setText(fall.filter[1]);
            QElapsedTimer t;
            t.start();
            w->Toolbar1_ButtonClick(QStringLiteral("filtern"));
            zeichne(w);
            const double d = ms(t);
            treffer = w->modell()->anzahl();
            w->Toolbar1_ButtonClick(QStringLiteral("kfiltern"));
            if (i > 0)
                filtern << d;
        }
        schliesse(w);
        const QString wo = QStringLiteral("\"%1\" LIKE '%2%' AND \"%3\" LIKE '%4%'")
                               .arg(fall.felder[0], fall.filter[0], fall.felder[1], fall.filter[1]);
        const Shell s2 =
            shell(datei,
                  QStringLiteral("SELECT count(*) FROM %1 WHERE %2; SELECT * FROM %1 WHERE %2 "
                                 "LIMIT 30;")
                      .arg(q, wo),
                  runs);
        const double f = median(filtern);
        out << "| filter " << fall.name << " (" << fall.felder[0] << " \"" << fall.filter[0]
            << "\", " << fall.felder[1] << " \"" << fall.filter[1] << "\") | " << treffer << " | "
            << zahl(f) << " | " << zahl(s2.abfrage) << " | " << zahl(s2.wand) << " | "
            << QString::number(f / std::max(0.1, s2.abfrage), 'f', 2) << " |\n";
    }

    // Scrolling far and ordering by a column in the order search.
    {
        auto* w = static_cast<GitterFenster*>(lade(Fenster::Alles, &haupt, &eingabe));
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
    out << "Peak memory of this process after all of the above (ru_maxrss): " << spitzeMiB()
        << " MiB\n";
    QProcess speicher;
    speicher.start(QCoreApplication::applicationFilePath(), {datei, QStringLiteral("--speicher")});
    speicher.waitForFinished(-1);
    out << "Peak memory of a process that opens the order search and jumps to its middle: "
        << speicher.readAllStandardOutput().trimmed() << " MiB\n";
    setzeDialoge(nullptr);
    return 0;
}
