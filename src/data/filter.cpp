#include "filter.h"

#include "schema.h"

#include <QSet>
#include <unordered_map>
#include <vector>

namespace filter {

namespace {
// Truth values are stored as -1 and 0; a bound bool would reach SQLite as 1.
QVariant gespeichert(const QVariant& wert) {
    if (wert.typeId() == QMetaType::Bool)
        return schema::wahrheit(wert.toBool());
    return wert;
}

// like() folds each character with QChar::toCaseFolded: a value's character fits a pattern's
// character when both fold to the same. These are all characters that fold to f.
const std::vector<char32_t>& faltetZu(char32_t f) {
    static const std::unordered_map<char32_t, std::vector<char32_t>> klassen = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> k;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c == 0xD800)
                c = 0xE000; // no surrogates
            const char32_t g = QChar::toCaseFolded(c);
            if (g != c)
                k[g].push_back(c);
        }
        for (auto& [g, liste] : k)
            if (QChar::toCaseFolded(g) == g)
                liste.push_back(g);
        return k;
    }();
    static const std::vector<char32_t> keine;
    const auto it = klassen.find(f);
    return it == klassen.end() ? keine : it->second;
}

// Every character a value may have where the pattern has c, as NOCASE sees it (ASCII letters in
// lower case; NOCASE takes A and a for one).
QList<char32_t> schreibweisen(char32_t c) {
    const char32_t f = QChar::toCaseFolded(c);
    std::vector<char32_t> alle = faltetZu(f);
    if (alle.empty())
        alle.push_back(f);
    QList<char32_t> s;
    for (char32_t x : alle) {
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (!s.contains(x))
            s << x;
    }
    return s;
}

// The first text that sorts (NOCASE) after every text starting with t.
QString danach(const QString& t) {
    const QList<uint> z = t.toUcs4();
    const char32_t letztes = z.last();
    if (letztes >= 0x10FFFF)
        return QString(); // nothing sorts after it
    char32_t naechstes = letztes + 1;
    if (naechstes >= 'A' && naechstes <= 'Z')
        naechstes = '['; // NOCASE would read "A" as "a": the next character it does not fold
    else if (naechstes == 0xD800)
        naechstes = 0xE000;
    QString r;
    for (qsizetype i = 0; i + 1 < z.size(); ++i)
        r += QString::fromUcs4(reinterpret_cast<const char32_t*>(&z[i]), 1);
    return r + QString::fromUcs4(&naechstes, 1);
}

} // namespace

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

QString festerAnfang(const QString& getippt) {
    // As SQLite receives it: a lone surrogate becomes U+FFFD on its way to UTF-8.
    const QString t = QString::fromUtf8(getippt.toUtf8());
    qsizetype n = 0;
    while (n < t.size() && t[n] != QLatin1Char('*') && t[n] != QLatin1Char('?'))
        ++n;
    return t.left(n);
}

QList<Bereich> bereiche(const QString& getippt, int maxTexte) {
    const QList<uint> anfang = festerAnfang(getippt).toUcs4();
    QList<Bereich> b;
    if (anfang.isEmpty())
        return b;
    QList<QString> texte{QString()};
    for (const uint c : anfang) {
        const QList<char32_t> s = schreibweisen(c);
        if (texte.size() * s.size() > maxTexte)
            break; // the shorter start serves as well, with a little more to read
        QList<QString> neu;
        for (const QString& t : std::as_const(texte))
            for (const char32_t x : s)
                neu << t + QString::fromUcs4(&x, 1);
        texte = neu;
    }
    if (texte.first().isEmpty())
        return b; // the first character alone has too many spellings
    for (const QString& t : std::as_const(texte))
        b << Bereich{Bereich::Art::Text, t, danach(t)};
    b << Bereich{Bereich::Art::Zahl, {}, {}} << Bereich{Bereich::Art::Blob, {}, {}};
    return b;
}

Teil bereichSql(const QString& feld, const Bereich& b) {
    const QString f = schema::q(feld) + QStringLiteral(" COLLATE NOCASE");
    switch (b.art) {
    case Bereich::Art::Zahl:
        return {f + QStringLiteral(" < ''"), {}}; // numbers sort before every text
    case Bereich::Art::Blob:
        return {f + QStringLiteral(" >= x''"), {}}; // blobs after every text
    case Bereich::Art::Text:
        break;
    }
    if (b.bis.isEmpty())
        return {f + QStringLiteral(" >= ?"), {b.von}};
    return {f + QStringLiteral(" >= ? AND ") + f + QStringLiteral(" < ?"), {b.von, b.bis}};
}

Bedingung bedingung(const QList<Klausel>& klauseln, const BereichBelegt& belegt) {
    Bedingung b;
    bool eingegrenzt = false;
    for (const Klausel& k : klauseln) {
        if (!b.sql.isEmpty())
            b.sql += QStringLiteral(" AND ");
        if (k.art == Klausel::Art::Beginnt) {
            // The first clause with a fixed start leads through its index; SQLite reads the other
            // clauses' fields from the same index entry where it holds them.
            if (!eingegrenzt) {
                const QList<Bereich> bs = bereiche(k.wert.toString());
                if (!bs.isEmpty()) {
                    eingegrenzt = true;
                    QStringList teile;
                    for (const Bereich& x : bs) {
                        const Teil t = bereichSql(k.feld, x);
                        if (belegt && !belegt(k.feld, t))
                            continue;
                        teile << t.sql;
                        b.parameter << t.parameter;
                    }
                    if (teile.isEmpty())
                        b.sql += QStringLiteral("0 AND ");
                    else if (teile.size() == 1)
                        b.sql += teile.first() + QStringLiteral(" AND ");
                    else
                        b.sql += QStringLiteral("((") + teile.join(QStringLiteral(") OR (")) +
                                 QStringLiteral(")) AND ");
                }
            }
            const QString muster = likeMuster(k.wert.toString());
            // The escape clause costs time on every row (nearly a tenth of a filter over a large
            // table); a pattern without an escaped character needs none.
            b.sql += schema::q(k.feld) + (muster.contains(QLatin1Char('\\'))
                                              ? QStringLiteral(" LIKE ? ESCAPE '\\'")
                                              : QStringLiteral(" LIKE ?"));
            b.parameter << muster;
        } else {
            b.sql += schema::q(k.feld) + QStringLiteral(" = ?");
            b.parameter << gespeichert(k.wert);
        }
    }
    return b;
}

} // namespace filter
