#include "ort.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kKennwort = QStringLiteral(
    "Die Angabe der Datenbank enthält ein Kennwort. Kennwörter werden nicht in den "
    "Einstellungen gespeichert: Tragen Sie das Kennwort in die Datei ~/.pgpass ein (oder geben "
    "Sie es über PGPASSFILE bzw. PGPASSWORD an) und lassen Sie es in der Angabe weg.");

QString ungueltig(const QString& text, const QString& grund) {
    return QStringLiteral("Die Angabe der Datenbank »%1« ist ungültig: %2").arg(text, grund);
}

// True when a server text that is no URI holds a password the way the URI form does
// ("postgresql:user:secret@host/db"), or names one as a parameter.
bool nenntKennwort(const QString& rest) {
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    return (at > 0 && rest.left(at).contains(QLatin1Char(':'))) ||
           rest.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

} // namespace

Datenbankort Datenbankort::aus(const QString& eingabe) {
    Datenbankort o;
    o.m_text = eingabe;
    // A server is named by its URI, blanks around it left out: with a blank in front it is
    // still a server (and may hold a password), never a file of that name.
    static const QRegularExpression serverForm(QStringLiteral("^postgres(ql)?:"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString text = eingabe.trimmed();
    if (!serverForm.match(text).hasMatch())
        return o; // a file path, taken as it is
    o.m_server = true;
    o.m_text = text;
    static const QRegularExpression vorsatz(QStringLiteral("^postgres(ql)?://"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!vorsatz.match(text).hasMatch()) {
        const QString rest = text.mid(text.indexOf(QLatin1Char(':')) + 1);
        o.m_fehler = nenntKennwort(rest)
                         ? kKennwort
                         : ungueltig(text, QStringLiteral("Ein Datenbankserver wird als "
                                                          "postgresql://Benutzer@Rechner:Port/"
                                                          "Datenbank angegeben."));
        return o;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        // A password with characters QUrl does not accept is still a password.
        const int at = text.indexOf(QLatin1Char('@'));
        const int auth = text.indexOf(QStringLiteral("://")) + 3;
        if ((at > auth && text.mid(auth, at - auth).contains(QLatin1Char(':'))) ||
            nenntKennwort(text.mid(auth)))
            o.m_fehler = kKennwort;
        else
            o.m_fehler = ungueltig(text, url.errorString());
        return o;
    }
    if (!url.password().isNull() || url.userInfo().contains(QLatin1Char(':'))) {
        o.m_fehler = kKennwort;
        return o;
    }
    o.m_host = url.host(QUrl::FullyDecoded);
    o.m_port = url.port(-1);
    o.m_benutzer = url.userName(QUrl::FullyDecoded);
    QString pfad = url.path(QUrl::FullyDecoded);
    if (pfad.startsWith(QLatin1Char('/')))
        pfad.remove(0, 1);
    o.m_datenbank = pfad;
    if (o.m_datenbank.isEmpty() || o.m_datenbank.contains(QLatin1Char('/'))) {
        o.m_fehler = ungueltig(text, QStringLiteral("Der Name der Datenbank fehlt."));
        return o;
    }
    static const QRegularExpression name(QStringLiteral("^[a-z_]+$"));
    static const QRegularExpression erlaubt(QStringLiteral("^[^\\s'\"\\\\;=]*$"));
    const QUrlQuery abfrage(url);
    for (const auto& [k, v] : abfrage.queryItems(QUrl::FullyDecoded)) {
        if (k == QLatin1String("password")) {
            o.m_fehler = kKennwort;
            return o;
        }
        if (!name.match(k).hasMatch() || !erlaubt.match(v).hasMatch() ||
            k == QLatin1String("dbname") || k == QLatin1String("user")) {
            o.m_fehler =
                ungueltig(text, QStringLiteral("Der Parameter »%1« ist nicht zulässig.").arg(k));
            return o;
        }
        o.m_parameter.append({k, v});
    }
    return o;
}

Datenbankort Datenbankort::mitDatenbank(const QString& name) const {
    Datenbankort o = *this;
    o.m_datenbank = name;
    return o;
}
