#include "testhilfe.h"

#include "schema.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

SkriptDialoge::SkriptDialoge() {
    setzeDialoge(this);
}
SkriptDialoge::~SkriptDialoge() {
    setzeDialoge(nullptr);
}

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
    return fragAntworten.isEmpty() ? true : fragAntworten.takeFirst();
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

QStringList SkriptDialoge::texte() const {
    QStringList t;
    for (const Aufruf& a : aufrufe)
        t << a.text;
    return t;
}

TestDatenbank::TestDatenbank(bool demo) {
    QDir(m_dir.path()).mkpath(QStringLiteral("db"));
    m_pfad = m_dir.path() + QStringLiteral("/db/vardel.dat");
    QString fehler;
    if (!schema::erzeugeDatenbank(m_pfad, demo, &fehler))
        qFatal("TestDatenbank: %s", qPrintable(fehler));
    global().AppPfad = m_dir.path();
    global().DbPfad = m_pfad;
}

TestDatenbank::~TestDatenbank() = default;

void TestDatenbank::sql(const QString& statement) {
    Verbindung v(m_pfad);
    QVERIFY2(v.ok(), qPrintable(v.fehler().beschreibung));
    QSqlQuery q(v.db());
    QVERIFY2(q.exec(statement), qPrintable(q.lastError().text() + QLatin1String(": ") + statement));
}

QVariant TestDatenbank::wert(const QString& abfrage) {
    Verbindung v(m_pfad);
    QSqlQuery q(v.db());
    if (!q.exec(abfrage) || !q.next())
        return {};
    return q.value(0);
}

void isoliereEinstellungen() {
    // A temporary home for the whole test process: the settings store and anything else that
    // looks into the home folder stay out of the user's real one. Call before QSettings is used.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toUtf8());
}
