#pragma once

#include "dialoge.h"
#include "filter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>

class Eingabe;
class QProcess;

// Dialogs for tests: record every box that would have been shown and answer from a script.
class SkriptDialoge : public Dialoge {
public:
    struct Aufruf {
        QString art;   // "meldung", "hinweis", "frage", "frage3", "wahl", "eingabe", "piep"
        QString titel; // as shown (empty title replaced by the application title)
        QString text;
        Symbol symbol = Symbol::Kein;
        QString vorgabe; // eingabe: the pre-filled answer
        bool jaIstStandard = false;
    };

    SkriptDialoge();           // installs itself
    ~SkriptDialoge() override; // restores the real dialogs

    QList<Aufruf> aufrufe;
    QList<bool> fragAntworten;                      // popped by frage(); default Yes
    QList<std::optional<bool>> dreiAntworten;       // popped by frageMitAbbruch(); default No
    QList<std::optional<QString>> eingabeAntworten; // popped by eingabe(); default cancel
    QList<std::optional<QString>> dateiAntworten;   // popped by speicherort(); default cancel
    QList<int> wahlAntworten; // popped by wahl() (button index); default: the cancel button

    void meldung(const QString& text) override;
    void hinweis(const QString& text, Symbol symbol, const QString& titel) override;
    bool frage(const QString& text, const QString& titel, Symbol symbol,
               bool jaIstStandard) override;
    // Recorded as "wahl" with the captions, joined by "|", in vorgabe.
    int wahl(const QString& text, const QString& titel, Symbol symbol, const QStringList& knoepfe,
             int standard, int abbruch) override;
    // Recorded as "frage3".
    std::optional<bool> frageMitAbbruch(const QString& text, const QString& titel,
                                        Symbol symbol) override;
    std::optional<QString> eingabe(const QString& prompt, const QString& titel,
                                   const QString& vorgabe) override;
    void piep() override;
    // Recorded as "datei" with the title and the suggested path in vorgabe.
    std::optional<QString> speicherort(const QString& titel, const QString& vorschlag,
                                       const QString& filter) override;

    // Texts of all calls, in order.
    QStringList texte() const;
};

// The engine the tests of this run use: the shared file, or (VARDEL_TEST_ENGINE=server) a fresh
// database on the throw-away PostgreSQL cluster whose directory VARDEL_PG_DIR names.
bool testAufServer();
// The URI of the test cluster's maintenance database; fails the run when there is no cluster.
QString testServerUri();
// A new, empty database on the test cluster (ICU de-DE); its URI. Dropped by loescheServerDb.
QString neueServerDb();
void loescheServerDb(const QString& uri);
// Restarts the test cluster (every connection breaks); sofort: as after a crash.
bool starteServerNeu(bool sofort = false);

// A fresh database of the current layout: a file in a temporary folder, or a database on the test
// cluster; global().DbPfad points at it and AppPfad into the folder while it lives.
class TestDatenbank {
public:
    explicit TestDatenbank(bool demo = false);
    ~TestDatenbank();
    // The database's place (a file path or a postgresql:// URI).
    QString pfad() const { return m_pfad; }
    QString verzeichnis() const { return m_dir.path(); }
    // Runs one SQL statement on its own connection; fails the test on error.
    void sql(const QString& statement);
    // First column of the first row of a query (invalid QVariant when no row).
    QVariant wert(const QString& abfrage);
    // How the first row of tabelle stores feld: "text", "integer" or "null".
    QString typ(const QString& tabelle, const QString& feld);

private:
    QTemporaryDir m_dir;
    QString m_pfad;
};

// SQL with every table and field name of the layout double-quoted (as a server needs them when
// they hold capitals); names already quoted stay as they are. On a server, rowid becomes the
// hidden key that takes its place.
QString gequotet(const QString& sql);

// Points the settings store at a temporary home for the test process.
void isoliereEinstellungen();

// Writes a file, creating or replacing it; true when every byte was written.
bool schreibeDatei(const QString& pfad, const QByteArray& inhalt);
// The contents of a file; empty when it cannot be read.
QByteArray liesDatei(const QString& pfad);

// Fills every entry field and moves every option and check box away from its start state: names
// "k0".."k5" (client), "m0".."m4" (tenant), "d0".."d5" (order), the combo boxes "Stahl" and
// "9:00" (with one list entry each, "Acryl" and "8:00"), a two-line remark.
void fuelleEingabe(Eingabe& e);

// Everything the clerk can see in the entry frames, one "name=value" per control: texts of the
// line edits, combo boxes and remarks, the state of every option and check box.
QStringList fensterStand(const Eingabe& e);

// Types a client into the client frame (name, town, street, house number, phone) and picks
// "&Privat" or "&Firma".
void tippeKunde(Eingabe& e, const QStringList& felder, bool privat);
// What "&Neu" of the client frame does: store only when the duplicate test finds nothing.
void neuerKunde(Eingabe& e);

// ---- Second processes: helper programs built into the tests' folder ----

// Starts the helper program name with its error output passed through to the test's.
std::unique_ptr<QProcess> starteHelfer(const QString& name, const QStringList& argumente);
// Moves the complete lines the process printed so far to zeilen.
void liesZeilen(QProcess& p, QStringList& zeilen);
// Runs a tool (pdfinfo, pdftotext, ...) to its end and returns its standard output; empty when it
// fails or takes longer than a minute.
QByteArray ausgabeVon(const QString& programm, const QStringList& argumente);
// Waits until the process printed a line starting with anfang and returns it; collects every
// line read on the way into gelesen. Empty when the process ended or 30 s passed.
QString warteAufZeile(QProcess& p, const QString& anfang, QStringList* gelesen = nullptr);
// The filter's probe on the connection v: the first row of a query's result, empty when there is
// none or the query fails.
filter::Probe ersteZeileAuf(Verbindung& v);
// The plain sqlite3 shell installed on the machine; empty when there is none.
QString sqlite3Shell();
// What the sqlite3 shell did with statements on its input.
struct Sqlite3Lauf {
    bool gelaufen = false; // started and ended within 20 s
    int code = -1;
    QString ausgabe, fehler;
};
// Runs the sqlite3 shell on the file at pfad with eingabe on its standard input, to its end.
Sqlite3Lauf imSqlite3(const QString& pfad, const QByteArray& eingabe);
// In a helper program: one line on standard output, flushed at once.
void gibZeileAus(const QString& text);
// A message on one line: every CR LF written as the four characters \r\n.
QString einzeilig(QString text);

// The main window as the grid windows see it: a hidden, disabled window holding the entry frames.
struct Haupt {
    Haupt();
    QWidget fenster;
    Eingabe* eingabe;
};
