#pragma once

// What the benchmarks share: silent dialogs, timing and medians, the sqlite3 shell beside the
// program, peak memory, the large file of vardel_generator, painting a grid window.

#include "dialoge.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace lookup {
class GitterFenster;
}
class Verbindung;

namespace bench {

// No box ever waits for a click: every text is kept (and, with laut, written to stderr);
// questions get the answer ja.
class StilleDialoge : public Dialoge {
public:
    explicit StilleDialoge(bool ja = true, bool laut = false);
    ~StilleDialoge() override; // restores the real dialogs
    QStringList texte;

    void meldung(const QString& t) override;
    void hinweis(const QString& t, Symbol, const QString&) override;
    bool frage(const QString& t, const QString&, Symbol, bool) override;
    std::optional<QString> eingabe(const QString&, const QString&, const QString&) override;
    // A question with buttons of its own: the button captioned knopf when there is one, else the
    // default button (ja) or the cancelling one.
    int wahl(const QString& t, const QString&, Symbol, const QStringList& knoepfe, int standard,
             int abbruch) override;
    void piep() override {}
    QString knopf;

private:
    void merke(const char* art, const QString& t);
    bool m_ja;
    bool m_laut;
};

double ms(const QElapsedTimer& t);
// Starts this benchmark program again with argumente and returns the time until the child prints
// "sichtbar" (its window is exposed); -1 when it never does or fails.
double zeitBisSichtbar(const QStringList& argumente);
// CPU time (user + system) of this process so far, ms; with kinder, of its ended children too.
double cpuMs(bool kinder = false);

// Times of several runs, in ms.
struct Reihe {
    QList<double> werte;
    double median() const; // middle value (mean of the two middle ones for an even count)
    double min() const;
    double max() const;
    bool leer() const { return werte.isEmpty(); }
};

// Runs lauf once to warm caches, then runs times; lauf returns the time it measured in ms (so
// that preparing a run stays outside the time).
Reihe wiederhole(int runs, const std::function<double()>& lauf);
// Times the whole of f.
Reihe wiederholeGanz(int runs, const std::function<void()>& f);

// The sqlite3 shell on the file: the statements' own time (".timer on", the "real" figures
// summed) and the whole process (start, open, statements, exit), each as measured.
struct ShellZeiten {
    Reihe anweisungen;
    Reihe anweisungenCpu; // user + system of the statements (".timer")
    Reihe prozess;
    QString ausgabe; // stdout of the last run
};
// Runs sql through `sqlite3 [-readonly] FILE`, once to warm up, then runs times. Empty
// ShellZeiten when the shell cannot be started.
ShellZeiten shell(const QString& datei, const QString& sql, int runs, bool nurLesen = true);
bool shellVorhanden();
// The same for a server database: `psql -X URI` with "\\timing on" (statement times summed,
// no CPU times) and its whole process (start, connect, statements, exit).
ShellZeiten psql(const QString& uri, const QString& sql, int runs);
bool psqlVorhanden();
// The statement sql with its bound values written in as the connection's driver quotes them,
// for a tool that takes no parameters (psql, EXPLAIN).
QString mitWerten(Verbindung& v, QString sql, const QVariantList& werte);

// Pages read from database files by every SQLite connection of this process (the program's own
// included), counted from the first call on: a thin layer over SQLite's default file access that
// counts each read of a main database file. It is what a network share pays per action: the
// file's pages are read afresh by every new connection.
qint64 gelesenSeiten();
// The file's size in pages.
qint64 seitenDerDatei(const QString& datei);

// The load averages of 1, 5 and 15 minutes, as "a, b, c".
QString lastMittel();

// Peak resident memory of this process in MiB (VmHWM; ru_maxrss where /proc is missing).
double spitzeMiB();

// The large benchmark file: vardel_generator (beside this program) writes it when it is missing.
// False (and the reason on stderr) when it cannot be made.
bool sorgeFuerDatei(const QString& pfad, qint64 auftraege = 1000000, int kunden = 100000);
// Default place of the large file.
QString standardDatei();

// Lets pending events run, which paints the rows of the grid in view (and so reads them); when the
// window system asked for no paint, the rows are painted into a pixmap instead.
void zeichne(lookup::GitterFenster* w);
// Leaves a grid window without take-over and deletes it.
void schliesse(lookup::GitterFenster* w);
// The visible grid window, or nullptr.
lookup::GitterFenster* offenesGitter();

// Numbers for the tables: one decimal below 10, none above.
QString zahl(double v);
QString verhaeltnis(double a, double b);

} // namespace bench
