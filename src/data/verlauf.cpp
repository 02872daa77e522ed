/*
 * Writes and reads the history rows of an order through Anweisung. The INSERT and both SELECTs
 * share one column list, so eintragAus can read the columns by their position from 0 to 6. The
 * user and host names are read only once per process through static locals in schreibe. Both
 * readers return an empty result without error when the database has no order numbers.
 */
#include "verlauf.h"

#include "anweisung.h"
#include "schema.h"

#include <QDateTime>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace verlauf {

namespace {

// Invalid or null gives a null value, true becomes "-1" and false "0", and any other value is
// turned into its text.
QVariant alsText(const QVariant& w) {
    if (!w.isValid() || w.isNull())
        return QVariant();
    if (w.typeId() == QMetaType::Bool)
        return w.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return w.toString();
}

// The order must match the seven placeholders in schreibe and the positions used by eintragAus.
const QString kSpalten =
    QStringLiteral("\"Auftragsnummer\", \"Zeit\", \"Benutzer\", \"Arbeitsplatz\", \"Feld\", "
                   "\"Alt\", \"Neu\"");

Eintrag eintragAus(const Anweisung& a) {
    return {a.ganzzahl(0),        a.wert(1).toString(), a.wert(2).toString(), a.wert(3).toString(),
            a.wert(4).toString(), a.wert(5).toString(), a.wert(6).toString()};
}

} // namespace

QString zeitText(const QDateTime& zeit) {
    const int s = zeit.offsetFromUtc();
    // The offset is split into its sign and absolute minutes: 3600 s gives 60 minutes and
    // "+01:00", while -16200 s gives 270 minutes and "-04:30".
    const int m = qAbs(s) / 60;
    return zeit.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(s < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(m / 60, 2, 10, QLatin1Char('0'))
               .arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString benutzer() {
    // The account name of the real user id; the USER variable is used only when no account entry
    // or name is found.
    if (const passwd* p = ::getpwuid(::getuid()); p && p->pw_name)
        return QString::fromLocal8Bit(p->pw_name);
    return qEnvironmentVariable("USER");
}

QString arbeitsplatz() {
    return QSysInfo::machineHostName();
}

DbFehler schreibe(Verbindung& v, qint64 nummer, const QString& feld, const QVariant& alt,
                  const QVariant& neu) {
    // Worked out on the first call and reused for every later row.
    static const QString benutzerName = benutzer();
    static const QString rechner = arbeitsplatz();
    Anweisung a(v, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(schema::q(schema::kVerlaufTabelle), kSpalten));
    a.binde({nummer, zeitText(QDateTime::currentDateTime()), benutzerName, rechner, feld,
             alsText(alt), alsText(neu)});
    a.ausfuehren();
    return a.fehler();
}

QList<Eintrag> lies(Verbindung& v, qint64 nummer, DbFehler* fehler) {
    QList<Eintrag> r;
    if (fehler)
        *fehler = {};
    // A connection that already failed is not reopened here; bereit() is reached only for a sound
    // one and may reopen a broken one once.
    if (!v.ok() || !v.bereit()) {
        if (fehler)
            *fehler = v.fehler();
        return r;
    }
    // A database without order numbers has no history, so the result is empty with no error.
    if (!v.mitAuftragsnummer())
        return r;
    Anweisung a(v, QStringLiteral("SELECT %1 FROM %2 WHERE \"Auftragsnummer\" = ? ORDER BY "
                                  "\"Nr\" DESC")
                       .arg(kSpalten, schema::q(schema::kVerlaufTabelle)));
    a.binde({nummer});
    while (a.schritt())
        r.append(eintragAus(a));
    if (!a.ok()) {
        if (fehler)
            *fehler = a.fehler();
        // On a failure the rows read so far are dropped.
        return {};
    }
    return r;
}

Eintrag letzteAenderung(Verbindung& v, qint64 nummer, const QString& feld, DbFehler* fehler) {
    Eintrag e;
    if (fehler)
        *fehler = {};
    // Unlike lies, this does not call bereit(), so a broken connection shows up only as a
    // statement error.
    if (!v.ok() || !v.mitAuftragsnummer())
        return e;
    Anweisung a(v, QStringLiteral("SELECT %1 FROM %2 WHERE \"Auftragsnummer\" = ? AND \"Feld\" = ? "
                                  "ORDER BY \"Nr\" DESC LIMIT 1")
                       .arg(kSpalten, schema::q(schema::kVerlaufTabelle)));
    a.binde({nummer, feld});
    if (a.schritt())
        e = eintragAus(a);
    // Steps the statement to its end before a.ok() is read.
    while (a.schritt()) {
    }
    if (!a.ok() && fehler)
        *fehler = a.fehler();
    return e;
}

} // namespace verlauf
