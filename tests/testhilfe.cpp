/*
 * Shared test scaffolding: a scripted replacement for the dialog layer, fresh test databases,
 * quoting of layout names in SQL, file and process helpers, and fillers for the entry frames.
 * SkriptDialoge registers itself through setzeDialoge when constructed and passes nullptr when
 * destroyed; in between, each box is appended to aufrufe and answered from the front of its queue.
 * TestDatenbank creates either a file in its temporary folder or a uniquely named database on the
 * PostgreSQL test cluster and points global() at it. Its sql, wert and typ each open their own
 * Verbindung and pass the text through gequotet first. The server helpers read VARDEL_PG_DIR and
 * run maintenance statements over a short-lived connection.
 */
#include "testhilfe.h"

#include "datenbank.h"
#include "eingabe.h"
#include "registrierung.h"
#include "schema.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <cstdio>

SkriptDialoge::SkriptDialoge() {
    setzeDialoge(this);
}
SkriptDialoge::~SkriptDialoge() {
    setzeDialoge(nullptr);
}

// The title is the fixed text "Mitteilung!" rather than kAppTitel, and no answer queue is
// consumed.
void SkriptDialoge::meldung(const QString& text) {
    aufrufe.append({QStringLiteral("meldung"),
                    QStringLiteral("Mitteilung!"),
                    text,
                    Symbol::Information,
                    {},
                    false});
}

void SkriptDialoge::hinweis(const QString& text, Symbol symbol, const QString& titel) {
    aufrufe.append(
        {QStringLiteral("hinweis"), titel.isEmpty() ? kAppTitel : titel, text, symbol, {}, false});
}

bool SkriptDialoge::frage(const QString& text, const QString& titel, Symbol symbol,
                          bool jaIstStandard) {
    aufrufe.append({QStringLiteral("frage"),
                    titel.isEmpty() ? kAppTitel : titel,
                    text,
                    symbol,
                    {},
                    jaIstStandard});
    // Answers are taken from the front. An empty queue means Yes, so {false} answers No once and
    // every later call answers Yes.
    return fragAntworten.isEmpty() ? true : fragAntworten.takeFirst();
}

// The unnamed default-button index is ignored. Captions go into vorgabe, so {"Ja","Nein"} is
// recorded as "Ja|Nein". An empty queue returns the abbruch index.
int SkriptDialoge::wahl(const QString& text, const QString& titel, Symbol symbol,
                        const QStringList& knoepfe, int, int abbruch) {
    aufrufe.append({QStringLiteral("wahl"), titel.isEmpty() ? kAppTitel : titel, text, symbol,
                    knoepfe.join(u'|'), false});
    return wahlAntworten.isEmpty() ? abbruch : wahlAntworten.takeFirst();
}

std::optional<bool> SkriptDialoge::frageMitAbbruch(const QString& text, const QString& titel,
                                                   Symbol symbol) {
    aufrufe.append(
        {QStringLiteral("frage3"), titel.isEmpty() ? kAppTitel : titel, text, symbol, {}, true});
    // An empty queue gives No (false), not cancel; a scripted nullopt is returned as cancel.
    return dreiAntworten.isEmpty() ? std::optional<bool>(false) : dreiAntworten.takeFirst();
}

std::optional<QString> SkriptDialoge::eingabe(const QString& prompt, const QString& titel,
                                              const QString& vorgabe) {
    aufrufe.append({QStringLiteral("eingabe"), titel.isEmpty() ? kAppTitel : titel, prompt,
                    Symbol::Kein, vorgabe, false});
    return eingabeAntworten.isEmpty() ? std::nullopt : eingabeAntworten.takeFirst();
}

void SkriptDialoge::piep() {
    aufrufe.append({QStringLiteral("piep"), {}, {}, Symbol::Kein, {}, false});
}

std::optional<QString> SkriptDialoge::speicherort(const QString& titel, const QString& vorschlag,
                                                  const QString& filter) {
    // This record stores the filter in text and the suggestion in vorgabe, so texte() lists the
    // filter for these calls.
    aufrufe.append({QStringLiteral("datei"), titel, filter, Symbol::Kein, vorschlag, false});
    return dateiAntworten.isEmpty() ? std::nullopt : dateiAntworten.takeFirst();
}

QStringList SkriptDialoge::texte() const {
    QStringList t;
    for (const Aufruf& a : aufrufe)
        t << a.text;
    return t;
}

bool testAufServer() {
    // Compares the raw bytes; an unset variable or any other value means the file engine.
    return qgetenv("VARDEL_TEST_ENGINE") == "server";
}

QString testServerUri() {
    const QString dir = qEnvironmentVariable("VARDEL_PG_DIR");
    // The URI comes from the file "uri" in that folder. trimmed drops a trailing newline, and a
    // missing file reads as empty, which makes qFatal end the whole run.
    const QString uri = QString::fromUtf8(liesDatei(dir + QStringLiteral("/uri"))).trimmed();
    if (uri.isEmpty())
        qFatal("No PostgreSQL test cluster in VARDEL_PG_DIR=%s", qPrintable(dir));
    return uri;
}

namespace {
// Runs one statement on the cluster's maintenance database.
bool verwalte(const QString& sql) {
    // Each call uses its own connection name, and the inner block destroys the QSqlDatabase handle
    // before removeDatabase, as Qt requires.
    const QString name = QStringLiteral("verwaltung-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        // Host, port, user and database come from the URI; no password is set.
        const Datenbankort ort = Datenbankort::aus(testServerUri());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(ort.host());
        db.setPort(ort.port());
        db.setUserName(ort.benutzer());
        db.setDatabaseName(ort.datenbank());
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        } else {
            qWarning("test cluster: %s", qPrintable(db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

QString neueServerDb() {
    // Id128 gives 32 hex digits with no braces or dashes. With the "t_" prefix the result is a
    // valid unquoted identifier.
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    // PostgreSQL needs template0 when a database gets a locale different from the template's.
    if (!verwalte(QStringLiteral("CREATE DATABASE %1 LOCALE_PROVIDER icu ICU_LOCALE 'de-DE' "
                                 "TEMPLATE template0")
                      .arg(name)))
        qFatal("Cannot create a database on the test cluster");
    QString uri = testServerUri();
    // Cuts after the last '/' to swap the maintenance database for the new one, e.g.
    // ".../postgres" becomes ".../t_<32 hex>".
    uri.truncate(uri.lastIndexOf(QLatin1Char('/')) + 1);
    return uri + name;
}

void loescheServerDb(const QString& uri) {
    const QString name = Datenbankort::aus(uri).datenbank();
    // FORCE ends connections a test left open, and IF EXISTS makes a second drop harmless. A
    // failure only logs a warning.
    verwalte(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

bool starteServerNeu(bool sofort) {
    const QString dir = qEnvironmentVariable("VARDEL_PG_DIR");
    const QString skript = QStringLiteral(VARDEL_QUELLEN "/scripts/pg-testcluster.sh");
    // Succeeds only when bash exits with 0. sofort chooses the script's "immediate" mode,
    // otherwise "fast".
    return QProcess::execute(QStringLiteral("bash"),
                             {skript, QStringLiteral("restart"), dir,
                              sofort ? QStringLiteral("immediate") : QStringLiteral("fast")}) == 0;
}

TestDatenbank::TestDatenbank(bool demo) {
    // The db subfolder is created for the server engine too, so verzeichnis() looks the same on
    // both engines.
    QDir(m_dir.path()).mkpath(QStringLiteral("db"));
    m_pfad = testAufServer() ? neueServerDb() : m_dir.path() + QStringLiteral("/db/vardel.dat");
    QString fehler;
    if (!schema::erzeugeDatenbank(m_pfad, demo, &fehler))
        qFatal("TestDatenbank: %s", qPrintable(fehler));
    // The global paths are not restored by the destructor. m_dir and the database file inside it
    // disappear only after the destructor body has run.
    global().AppPfad = m_dir.path();
    global().DbPfad = m_pfad;
}

TestDatenbank::~TestDatenbank() {
    if (testAufServer())
        loescheServerDb(m_pfad);
}

QString gequotet(const QString& sql) {
    // Built once per process, on the first call, from every table and field name of the layout.
    static const QRegularExpression namen = [] {
        QStringList n;
        for (const QString& t : schema::tabellenNamen()) {
            n << QRegularExpression::escape(t);
            for (const QString& f : schema::feldNamen(t))
                n << QRegularExpression::escape(f);
        }
        n.removeDuplicates();
        // Longest first, so that "A_ID" never takes the start of a longer name.
        std::sort(n.begin(), n.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        // The lookarounds reject word characters, quotes and '/' on either side. So "SELECT A_ID
        // FROM T_Auftraggeber" becomes "SELECT \"A_ID\" FROM \"T_Auftraggeber\"", while
        // 'M_Telefon' inside a string literal stays. Unicode properties let \w cover umlauts, as
        // in L_Schlüssel.
        return QRegularExpression(
            QStringLiteral("(?<![\\w\"'/])(%1)(?![\\w\"'/])").arg(n.join(QLatin1Char('|'))),
            QRegularExpression::UseUnicodePropertiesOption);
    }();
    static const QRegularExpression rowid(QStringLiteral("\\browid\\b"));
    QString s = sql;
    s.replace(namen, QStringLiteral("\"\\1\""));
    if (testAufServer())
        s.replace(rowid, schema::q(schema::kServerSchluessel));
    return s;
}

void TestDatenbank::sql(const QString& text) {
    // Quoting comes first so that a failure message shows the statement as it was actually run.
    const QString statement = gequotet(text);
    Verbindung v(m_pfad);
    // QVERIFY2 returns from this function on failure and skips exec; the caller keeps running with
    // the failure recorded.
    QVERIFY2(v.ok(), qPrintable(v.fehler().beschreibung));
    QSqlQuery q(v.db());
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text() + QLatin1String(": ") + statement));
}

QVariant TestDatenbank::wert(const QString& abfrage) {
    // The connection is not checked. A failed open, failed query or empty result all give an
    // invalid QVariant, whose toString() is empty.
    Verbindung v(m_pfad);
    QSqlQuery q(v.db());
    if (!q.exec(gequotet(abfrage)) || !q.next())
        return {};
    return q.value(0);
}

QString TestDatenbank::typ(const QString& tabelle, const QString& feld) {
    // Uses the layout's spelling of the name because quoted server names are case-sensitive, e.g.
    // "m_telefon" becomes "M_Telefon".
    QString name = feld; // as the layout spells it
    for (const QString& n : schema::feldNamen(tabelle))
        if (n.compare(feld, Qt::CaseInsensitive) == 0)
            name = n;
    const QString f = schema::q(name);
    // SQLite's typeof reports the storage class of each value. wert returns only the first row's
    // value.
    if (!testAufServer())
        return wert(QStringLiteral("SELECT typeof(%1) FROM %2").arg(f, schema::q(tabelle)))
            .toString();
    // The server keeps the type of the column; bigint is what the file calls integer.
    return wert(QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 'null' WHEN pg_typeof(%1) = "
                               "'bigint'::regtype THEN 'integer' ELSE pg_typeof(%1)::text END "
                               "FROM %2")
                    .arg(f, schema::q(tabelle)))
        .toString();
}

void isoliereEinstellungen() {
    // A temporary home for the whole test process: the settings store and anything else that
    // looks into the home folder stay out of the user's real one. Call before QSettings is used.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toUtf8());
}

bool schreibeDatei(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    // Truncate empties an existing file, and a short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(inhalt) == inhalt.size();
}

QByteArray liesDatei(const QString& pfad) {
    QFile f(pfad);
    // A missing file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fuelleEingabe(Eingabe& e) {
    e.ChkLeerwohnung->setChecked(true);
    // Text1 and Text3 take indices 0–5, Text2 0–4, and ChkSchutz 1–3; ChkSchutz[0] stays as it is.
    for (int i = 0; i < 6; ++i) {
        e.Text1[i]->setText(QStringLiteral("k%1").arg(i));
        e.Text3[i]->setText(QStringLiteral("d%1").arg(i));
    }
    for (int i = 0; i < 5; ++i)
        e.Text2[i]->setText(QStringLiteral("m%1").arg(i));
    // List entries are added before setEditText, so the shown text differs from the only list
    // entry.
    e.CmbWanVor->addItem(QStringLiteral("Acryl"));
    e.CmbAusAb->addItem(QStringLiteral("8:00"));
    e.CmbWanVor->setEditText(QStringLiteral("Stahl"));
    e.CmbAusAb->setEditText(QStringLiteral("9:00"));
    e.rtbBemerkung->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
    e.Option1[0]->setChecked(true);
    e.OptOrt[1]->setChecked(true);
    e.OptTel[0]->setChecked(true);
    for (int k = 1; k <= 3; ++k)
        e.ChkSchutz[k]->setChecked(true);
}

QStringList fensterStand(const Eingabe& e) {
    QStringList s;
    // Lines come per type: line edits, combos, then buttons (radio and check boxes as 0 or 1),
    // then the remark.
    for (const QLineEdit* t : e.findChildren<QLineEdit*>())
        s << t->objectName() + QLatin1Char('=') + t->text();
    for (const QComboBox* c : e.findChildren<QComboBox*>())
        s << c->objectName() + QLatin1Char('=') + c->currentText();
    for (const QAbstractButton* b : e.findChildren<QAbstractButton*>())
        s << b->objectName() + QLatin1Char('=') + QString::number(b->isChecked());
    s << QStringLiteral("rtbBemerkung=") + e.rtbBemerkung->toPlainText();
    return s;
}

void tippeKunde(Eingabe& e, const QStringList& felder, bool privat) {
    // felder.value gives an empty string for missing indices, so a short list clears the remaining
    // fields.
    for (int i = 0; i <= 4; ++i)
        e.Text1[i]->setText(felder.value(i));
    e.Option1[privat ? 0 : 1]->setChecked(true);
}

void neuerKunde(Eingabe& e) {
    // AuftSpeichern runs only when DSvorhanden returns false.
    if (!DSvorhanden(e))
        AuftSpeichern(e);
}

std::unique_ptr<QProcess> starteHelfer(const QString& name, const QStringList& argumente) {
    auto p = std::make_unique<QProcess>();
    // Only the error output is passed through; standard output stays readable for liesZeilen and
    // warteAufZeile.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // start does not wait; the caller must wait for the process to start and finish.
    p->start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name, argumente);
    return p;
}

QByteArray ausgabeVon(const QString& programm, const QStringList& argumente) {
    QProcess p;
    p.start(programm, argumente);
    // A timeout after 60 s or a nonzero exit code both give an empty result.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

void liesZeilen(QProcess& p, QStringList& zeilen) {
    // canReadLine guarantees a trailing '\n', which chopped(1) removes; a '\r' before it stays.
    while (p.canReadLine())
        zeilen << QString::fromUtf8(p.readLine()).chopped(1);
}

filter::Probe ersteZeileAuf(Verbindung& v) {
    // v is captured by reference, so the Verbindung must outlive the returned probe.
    return [&v](const QString& sql, const QVariantList& parameter) {
        QSqlQuery q(v.db());
        q.prepare(sql);
        for (int i = 0; i < parameter.size(); ++i)
            q.bindValue(i, parameter[i]);
        QVariantList zeile;
        // Only the first row is read. A failed prepare or exec, or an empty result, gives an empty
        // list.
        if (q.exec() && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                zeile << q.value(i);
        return zeile;
    };
}

QString sqlite3Shell() {
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

Sqlite3Lauf imSqlite3(const QString& pfad, const QByteArray& eingabe) {
    Sqlite3Lauf l;
    QProcess p;
    // If no shell is installed the path is empty and start fails, so gelaufen stays false and code
    // stays -1.
    p.start(sqlite3Shell(), {pfad});
    if (!p.waitForStarted())
        return l;
    p.write(eingabe);
    // Closing standard input lets the shell reach the end of its input and exit.
    p.closeWriteChannel();
    l.gelaufen = p.waitForFinished(20000);
    l.code = p.exitCode();
    l.ausgabe = QString::fromUtf8(p.readAllStandardOutput());
    l.fehler = QString::fromUtf8(p.readAllStandardError());
    return l;
}

QString warteAufZeile(QProcess& p, const QString& anfang, QStringList* gelesen) {
    // One 30-second deadline covers the whole wait, not each line.
    const QDeadlineTimer frist(30000);
    while (!frist.hasExpired()) {
        while (p.canReadLine()) {
            const QString z = QString::fromUtf8(p.readLine()).chopped(1);
            if (gelesen)
                *gelesen << z;
            if (z.startsWith(anfang))
                return z;
        }
        // The inner loop has already drained the complete lines. A last line without a newline is
        // never returned.
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            return {};
        // Waits at most 100 ms so the deadline and the process state are checked again soon.
        p.waitForReadyRead(100);
    }
    return {};
}

void gibZeileAus(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushing at once lets a parent waiting in warteAufZeile see the line without buffering
    // delay.
    std::fflush(stdout);
}

QString einzeilig(QString text) {
    // For example "a\r\nb" becomes a, backslash, r, backslash, n, b.
    return text.replace(vbCrLf, QLatin1String("\\r\\n"));
}

// fenster is declared before eingabe, so it already exists when Eingabe is parented to it and
// later deletes it.
Haupt::Haupt() : eingabe(new Eingabe(&fenster)) {
    // Kept disabled and hidden so tests never show or interact with the window.
    fenster.setEnabled(false);
    fenster.hide();
}
