#include "filter.h"

#include "auftragsstatus.h"

#include "schema.h"
#include "verbindung.h"
#include "volltext.h"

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

// Every character with a case folding lies in the first two planes; the planes above hold
// ideographs, tags and private use (checked by a test against Qt's tables).
constexpr char32_t kLetzteFaltung = 0x1FFFF;

// like() folds each character with QChar::toCaseFolded: a value's character fits a pattern's
// character when both fold to the same. These are all characters that fold to f.
const std::vector<char32_t>& faltetZu(char32_t f) {
    static const std::unordered_map<char32_t, std::vector<char32_t>> klassen = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> k;
        for (char32_t c = 0; c <= kLetzteFaltung; ++c) {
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

namespace {

// What the search window's table adds: its name, a way to ask the database, and its connection
// (whose driver knows the order of its indexes).
struct Tabelle {
    QString name;
    Probe probe;
    const Verbindung& v;
};

// The index of the table whose fields start with these, if the schema has one.
const schema::Index* indexMit(const QString& tabelle, const QStringList& felder) {
    static const QList<schema::Index> alle = schema::indexe();
    for (const schema::Index& i : alle)
        if (i.tabelle == tabelle && i.felder.size() >= felder.size() &&
            i.felder.mid(0, felder.size()) == felder)
            return &i;
    return nullptr;
}

// The stretches of a prefix clause's index that may hold rows, as SQL.
struct Eingrenzung {
    bool fest = false; // the typed text has a fixed start
    QList<Bereich> bereiche;
    QList<Teil> teile; // those of bereiche that hold rows
};

Eingrenzung grenzeEin(const Klausel& k, const BereichBelegt& belegt) {
    Eingrenzung e;
    for (const Bereich& x : bereiche(k.wert.toString())) {
        e.fest = true;
        const Teil t = bereichSql(k.feld, x);
        if (belegt && !belegt(k.feld, t))
            continue;
        e.bereiche << x;
        e.teile << t;
    }
    return e;
}

// The stretches joined with OR; none: a condition that holds for no row.
void haengeAn(const QList<Teil>& teile, Bedingung& b) {
    if (!b.sql.isEmpty())
        b.sql += QStringLiteral(" AND ");
    if (teile.isEmpty()) {
        b.sql += QStringLiteral("0");
        return;
    }
    QStringList sql;
    for (const Teil& t : teile) {
        sql << t.sql;
        b.parameter << t.parameter;
    }
    b.sql += teile.size() == 1
                 ? sql.first()
                 : QStringLiteral("((") + sql.join(QStringLiteral(") OR (")) + QStringLiteral("))");
}

// Tells whether the first values of a stretch repeat so much (at least 16 rows a value among the
// first 64 rows) that skipping from one distinct value to the next reads less than the stretch.
bool wiederholtSich(const Tabelle& t, const QString& feld, const Teil& bereich) {
    const QString f = t.v.sortierung(schema::q(feld));
    return !t.probe(QStringLiteral("SELECT 1 FROM (SELECT count(*) AS n, count(DISTINCT w) AS d "
                                   "FROM (SELECT %1 AS w FROM %2 WHERE %3 ORDER BY 1 LIMIT 64)) "
                                   "WHERE n > 0 AND d * 16 <= n")
                        .arg(f, schema::q(t.name), bereich.sql),
                    bereich.parameter)
                .isEmpty();
}

// The distinct values (NOCASE) of a field within one text stretch, each found by one look into
// the index from the one before: "field IN (those values)" then reads, under each value, only the
// stretch of the index's second field.
Teil sprung(const Tabelle& tabelle, const QString& feld, const Bereich& b) {
    const QString f = tabelle.v.sortierung(schema::q(feld));
    const QString t = schema::q(tabelle.name);
    const Teil erster = bereichSql(feld, b);
    Teil s;
    s.sql = QStringLiteral("%1 IN (WITH RECURSIVE \"vardel_sprung\"(\"vardel_wert\") AS (SELECT "
                           "(SELECT %2 FROM %3 WHERE %4 ORDER BY %1 LIMIT 1) UNION ALL SELECT "
                           "(SELECT %2 FROM %3 WHERE %1 > \"vardel_wert\"%5 ORDER BY %1 LIMIT 1) "
                           "FROM \"vardel_sprung\" WHERE \"vardel_wert\" IS NOT NULL) SELECT "
                           "\"vardel_wert\" FROM \"vardel_sprung\" WHERE \"vardel_wert\" IS NOT "
                           "NULL)")
                .arg(f, schema::q(feld), t, erster.sql,
                     b.bis.isEmpty() ? QString() : QStringLiteral(" AND %1 < ?").arg(f));
    s.parameter = erster.parameter;
    if (!b.bis.isEmpty())
        s.parameter << b.bis;
    return s;
}

Bedingung baue(const QList<Klausel>& klauseln, const Verbindung* v, const BereichBelegt& belegt,
               const Tabelle* tabelle);

} // namespace

Bedingung bedingung(const QList<Klausel>& klauseln, const BereichBelegt& belegt) {
    return baue(klauseln, nullptr, belegt, nullptr);
}

Bedingung bedingung(const QList<Klausel>& klauseln, const Verbindung& v,
                    const BereichBelegt& belegt) {
    return baue(klauseln, &v, belegt, nullptr);
}

Bedingung bedingung(const QList<Klausel>& klauseln, const Verbindung& v, const QString& tabelle,
                    const Probe& probe) {
    const Tabelle t{tabelle, probe, v};
    return baue(klauseln, &v, {}, &t);
}

namespace {

// The match of one clause as the connection's database does it, or SQLite's own LIKE with the
// program's like() behind it.
void haengeVergleichAn(const Klausel& k, const Verbindung* v, Bedingung& b) {
    if (!b.sql.isEmpty())
        b.sql += QStringLiteral(" AND ");
    if (k.art == Klausel::Art::Gleich) {
        b.sql += schema::q(k.feld) + QStringLiteral(" = ?");
        b.parameter << gespeichert(k.wert);
        return;
    }
    if (k.art == Klausel::Art::Status) {
        // An order without a row of its own is "Erfasst".
        using auftragsstatus::Status;
        const QString nummer = schema::q(schema::kAuftragsnummer);
        const QString mit = QStringLiteral("SELECT %1 FROM %2 WHERE \"Status\" ")
                                .arg(nummer, schema::q(schema::kAuftragTabelle));
        const QString wert = k.wert.toString();
        if (wert == kOffen) {
            b.sql += nummer + QStringLiteral(" NOT IN (") + mit + QStringLiteral("IN (?, ?))");
            b.parameter << auftragsstatus::name(Status::Abgenommen)
                        << auftragsstatus::name(Status::Storniert);
        } else if (wert == auftragsstatus::name(Status::Erfasst)) {
            b.sql += nummer + QStringLiteral(" NOT IN (") + mit + QStringLiteral("<> ?)");
            b.parameter << wert;
        } else {
            b.sql += nummer + QStringLiteral(" IN (") + mit + QStringLiteral("= ?)");
            b.parameter << wert;
        }
        return;
    }
    const QString muster = likeMuster(k.wert.toString());
    const bool escape = muster.contains(QLatin1Char('\\'));
    if (v) {
        b.sql += v->musterVergleich(schema::q(k.feld), muster, escape, b.parameter);
    } else {
        // The escape clause costs time on every row (nearly a tenth of a filter over a large
        // table); a pattern without an escaped character needs none.
        b.sql += schema::q(k.feld) +
                 (escape ? QStringLiteral(" LIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ?"));
        b.parameter << muster;
    }
}

// A text without a fixed start in a field whose distinct values the database keeps: the values
// that match it name the rows, where the database says that this finds exactly like()'s rows
// (else, and while the values are not kept, the clause is compared on every row as before). The
// only clause of a filter whose rows are at least one in a hundred is read page by page in the
// order of the keys (a page is then found within a few thousand rows); fewer rows are read at
// once, all their keys through the search index.
bool haengeWerteAn(const Klausel& k, const Tabelle& t, bool allein, Bedingung& b) {
    const QString muster = likeMuster(k.wert.toString());
    const std::optional<WerteSuche> w =
        t.v.werteSuche(t.name, k.feld, muster, muster.contains(QLatin1Char('\\')));
    if (!w)
        return false;
    const QVariantList z = t.probe(w->probeSql, w->probeParameter);
    if (z.size() < 4 || !z[0].toBool() || !z[2].toBool())
        return false;
    if (!b.sql.isEmpty())
        b.sql += QStringLiteral(" AND ");
    b.sql += w->sql;
    b.parameter << w->parameter;
    const qint64 anzahl = z[1].toLongLong();
    if (allein && anzahl > 0 && double(anzahl) * 100 >= z[3].toDouble()) {
        b.zaehlSql = w->zaehlSql;
        b.zaehlParameter = w->parameter;
        b.seitenQuelle = schema::q(t.name);
        b.seitenSql = w->seitenSql;
        b.seitenSchluessel = t.v.schluessel();
        b.seitenParameter = w->parameter;
    }
    return true;
}

Bedingung baue(const QList<Klausel>& klauseln, const Verbindung* v, const BereichBelegt& belegt,
               const Tabelle* tabelle) {
    Bedingung b;
    const bool stretches = !v || v->nocaseIndexe();
    if (!tabelle) {
        // The first clause with a fixed start leads through its index; SQLite reads the other
        // clauses' fields from the same index entry where it holds them.
        bool eingegrenzt = false;
        for (const Klausel& k : klauseln) {
            if (stretches && !eingegrenzt && k.art == Klausel::Art::Beginnt) {
                const Eingrenzung e = grenzeEin(k, belegt);
                if (e.fest) {
                    eingegrenzt = true;
                    haengeAn(e.teile, b);
                }
            }
            haengeVergleichAn(k, v, b);
        }
        return b;
    }

    // Every prefix clause on an indexed field gets the stretches that hold rows; the ranges come
    // first, so the cheap comparisons on the index entry sort out most rows before like(). Only
    // an index the file has: a look for a stretch without it would read the whole table. Two
    // statements ask for all of it: which indexes are there, and which stretches hold a row.
    QList<Eingrenzung> grenzen(klauseln.size());
    const Tabelle& t = *tabelle;
    QStringList indexeDa;
    const QString volltextTabelle = volltext::indexTabelle(t.name);
    if (stretches) {
        const QVariantList z = t.probe(t.v.indexNamenSql(), {t.name, volltextTabelle});
        if (!z.isEmpty())
            indexeDa = z.first().toString().split(QLatin1Char('\n'));
    }
    // The substring index serves only while its triggers keep it (a client that dropped them
    // may have changed rows behind its back).
    bool volltextDa = !volltextTabelle.isEmpty() && indexeDa.contains(volltextTabelle);
    for (const schema::Index& x : volltext::indexe())
        if (x.tabelle == t.name)
            for (const QString& n : x.namen)
                volltextDa = volltextDa && indexeDa.contains(n);
    const auto vorhanden = [&](const schema::Index* x) {
        return x && indexeDa.contains(x->namen.first());
    };
    QStringList fragen;
    QVariantList fragenParameter;
    for (int i = 0; i < klauseln.size(); ++i) {
        const Klausel& k = klauseln[i];
        if (k.art != Klausel::Art::Beginnt || !vorhanden(indexMit(t.name, {k.feld})))
            continue;
        grenzen[i] = grenzeEin(k, {});
        for (const Teil& x : std::as_const(grenzen[i].teile)) {
            fragen << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)")
                          .arg(schema::q(t.name), x.sql);
            fragenParameter << x.parameter;
        }
    }
    if (!fragen.isEmpty()) {
        const QVariantList mitZeilen =
            t.probe(QStringLiteral("SELECT ") + fragen.join(QStringLiteral(", ")), fragenParameter);
        qsizetype n = 0;
        for (Eingrenzung& e : grenzen) {
            Eingrenzung rest;
            rest.fest = e.fest;
            for (qsizetype j = 0; j < e.teile.size(); ++j, ++n) {
                if (!mitZeilen.value(n).toBool())
                    continue;
                rest.bereiche << e.bereiche[j];
                rest.teile << e.teile[j];
            }
            e = rest;
        }
    }
    int erste = -1;
    for (int i = 0; i < klauseln.size() && erste < 0; ++i)
        if (grenzen[i].fest)
            erste = i;
    // The skip: the first narrowed clause and a second one that share an index, one text
    // stretch each, and a first field whose values repeat.
    int zweite = -1;
    const auto eineTextstrecke = [](const Eingrenzung& e) {
        return e.teile.size() == 1 && e.bereiche.first().art == Bereich::Art::Text;
    };
    if (erste >= 0 && eineTextstrecke(grenzen[erste])) {
        for (int i = erste + 1; i < klauseln.size() && zweite < 0; ++i) {
            if (!eineTextstrecke(grenzen[i]))
                continue;
            const schema::Index* x = indexMit(t.name, {klauseln[erste].feld, klauseln[i].feld});
            if (vorhanden(x) &&
                wiederholtSich(t, klauseln[erste].feld, grenzen[erste].teile.first()))
                zweite = i;
        }
    }
    for (int i = 0; i < klauseln.size(); ++i) {
        if (!grenzen[i].fest)
            continue;
        if (i == erste && zweite >= 0)
            haengeAn({sprung(t, klauseln[i].feld, grenzen[i].bereiche.first())}, b);
        else
            haengeAn(grenzen[i].teile, b);
    }
    // A clause that no stretch narrows (no fixed start, or a field without such an index) is
    // narrowed by the substring index where its text has a run of three characters; where the
    // index finds exactly like()'s rows, like() is left out for it.
    QStringList suchen;
    QList<bool> ohneLike(klauseln.size(), false);
    bool alleGenau = volltextDa && !klauseln.isEmpty();
    const QStringList volltextFelder = volltext::felder(t.name);
    for (int i = 0; i < klauseln.size(); ++i) {
        const Klausel& k = klauseln[i];
        volltext::Suche s;
        if (volltextDa && k.art == Klausel::Art::Beginnt && !grenzen[i].fest &&
            volltextFelder.contains(k.feld))
            s = volltext::suche(k.feld, k.wert.toString());
        if (!s.match.isEmpty())
            suchen << s.match;
        ohneLike[i] = s.genau && volltext::genauMoeglich(t.name);
        alleGenau = alleGenau && ohneLike[i];
    }
    if (!suchen.isEmpty()) {
        const QString match = suchen.join(QStringLiteral(" AND "));
        if (!b.sql.isEmpty())
            b.sql += QStringLiteral(" AND ");
        b.sql += QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)")
                     .arg(v->schluessel(), schema::q(volltextTabelle));
        b.parameter << match;
        if (alleGenau) {
            b.nurQuelle = schema::q(volltextTabelle);
            b.nurSql = schema::q(volltextTabelle) + QStringLiteral(" MATCH ?");
            b.nurParameter = {match};
        }
    }
    for (int i = 0; i < klauseln.size(); ++i) {
        if (ohneLike[i])
            continue;
        const Klausel& k = klauseln[i];
        if (k.art == Klausel::Art::Beginnt && !grenzen[i].fest &&
            haengeWerteAn(k, t, klauseln.size() == 1, b))
            continue;
        haengeVergleichAn(k, v, b);
    }
    // One clause on a field with counted values: the count is the sum over the values that
    // like() takes (found through the values' own trigram index), and the rows are read from the
    // substring index a page at a time; like() looks at a row there only where the index does
    // not find exactly its rows.
    if (stretches && suchen.size() == 1 && klauseln.size() == 1 &&
        volltext::werteFelder(t.name).contains(klauseln.first().feld)) {
        const Klausel& k = klauseln.first();
        bool werteDa = true;
        for (const QString& n : volltext::werteTrigger(t.name, k.feld))
            werteDa = werteDa && indexeDa.contains(n);
        const volltext::Suche w = volltext::suche(QStringLiteral("Wert"), k.wert.toString());
        if (werteDa && !w.match.isEmpty()) {
            const QString muster = likeMuster(k.wert.toString());
            const bool escape = muster.contains(QLatin1Char('\\'));
            const QString wi = schema::q(volltext::werteIndex(t.name, k.feld));
            b.zaehlParameter = {w.match};
            b.zaehlSql =
                QStringLiteral("SELECT coalesce(sum(\"Anzahl\"), 0) FROM %1 WHERE rowid IN "
                               "(SELECT rowid FROM %2 WHERE %2 MATCH ?) AND %3")
                    .arg(schema::q(volltext::werteTabelle(t.name, k.feld)), wi,
                         v->musterVergleich(QStringLiteral("\"Wert\""), muster, escape,
                                            b.zaehlParameter));
            const QString vt = schema::q(volltextTabelle);
            b.seitenParameter = {suchen.first()};
            b.seitenSchluessel = vt + QStringLiteral(".rowid");
            if (ohneLike.first()) {
                b.seitenQuelle = vt;
                b.seitenSql = vt + QStringLiteral(" MATCH ?");
            } else {
                b.seitenQuelle = QStringLiteral("%1 JOIN %2 AS \"vardel_zeile\" ON "
                                                "\"vardel_zeile\".rowid = %1.rowid")
                                     .arg(vt, schema::q(t.name));
                b.seitenSql =
                    vt + QStringLiteral(" MATCH ? AND ") +
                    v->musterVergleich(QStringLiteral("\"vardel_zeile\".") + schema::q(k.feld),
                                       muster, escape, b.seitenParameter);
            }
        }
    }
    return b;
}

} // namespace

} // namespace filter
