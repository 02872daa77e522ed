#include "filter.h"

#include "schema.h"
#include "verbindung.h"

namespace filter {

namespace {
// Truth values are stored as -1 and 0; a bound bool would reach SQLite as 1.
QVariant gespeichert(const QVariant& wert) {
    if (wert.typeId() == QMetaType::Bool)
        return schema::wahrheit(wert.toBool());
    return wert;
}
} // namespace

Bedingung baue(const QList<Klausel>& klauseln, const Verbindung* v);

QString likeMuster(const QString& getippt) {
    QString m;
    m.reserve(getippt.size() + 2);
    for (const QChar c : getippt) {
        if (c == QLatin1Char('*'))
            m += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            m += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            m += QLatin1Char('\\') + c;
        else
            m += c;
    }
    m += QLatin1Char('%');
    return m;
}

Bedingung bedingung(const QList<Klausel>& klauseln) {
    return baue(klauseln, nullptr);
}

Bedingung bedingung(const QList<Klausel>& klauseln, const Verbindung& v) {
    return baue(klauseln, &v);
}

Bedingung baue(const QList<Klausel>& klauseln, const Verbindung* v) {
    Bedingung b;
    for (const Klausel& k : klauseln) {
        if (!b.sql.isEmpty())
            b.sql += QStringLiteral(" AND ");
        if (k.art == Klausel::Art::Beginnt) {
            const QString muster = likeMuster(k.wert.toString());
            const bool escape = muster.contains(QLatin1Char('\\'));
            if (v) {
                b.sql += v->musterVergleich(schema::q(k.feld), muster, escape, b.parameter);
            } else {
                b.sql += schema::q(k.feld) + (escape ? QStringLiteral(" LIKE ? ESCAPE '\\'")
                                                     : QStringLiteral(" LIKE ?"));
                b.parameter << muster;
            }
        } else {
            b.sql += schema::q(k.feld) + QStringLiteral(" = ?");
            b.parameter << gespeichert(k.wert);
        }
    }
    return b;
}

} // namespace filter
