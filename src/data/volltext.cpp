#include "volltext.h"

#include <QChar>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace volltext {

namespace {

struct Tabelle {
    const char* name;
    QList<const char*> felder;
    bool eigenerSchluessel; // a declared key: INSERT OR REPLACE can replace a row
};

const QList<Tabelle>& tabellen() {
    static const QList<Tabelle> t = {
        {"T_Gesamt", {"M_Name", "M_Wohnort", "M_Strasse"}, false},
        {"T_Auftraggeber", {"A_Name", "A_Wohnort", "A_Strasse"}, true},
    };
    return t;
}

const Tabelle* finde(const QString& tabelle) {
    for (const Tabelle& t : tabellen())
        if (tabelle == QLatin1String(t.name))
            return &t;
    return nullptr;
}

// Every character with a case folding, in Qt's tables and in FTS5's, lies in the first two planes
// (checked by tests against both); the planes above fold to themselves.
constexpr char32_t kLetzteFaltung = 0x1FFFF;

// Letter case as the index folds it and as like() folds it, one character at a time, and the
// characters that fold to each value.
struct Faltungen {
    bool ok = false;
    std::vector<char32_t> index; // index[c]: the character the trigram tokenizer keeps for c
    std::unordered_map<char32_t, std::vector<char32_t>>
        indexUrbild; // other characters folding to a
    std::unordered_map<char32_t, std::vector<char32_t>> likeUrbild;
};

struct Sammler {
    const std::vector<int>* anfang; // byte offset of each character
    std::vector<char32_t>* index;
    size_t naechstes = 0;
};

int sammle(void* p, int, const char* token, int n, int start, int) {
    auto* s = static_cast<Sammler*>(p);
    const std::vector<int>& a = *s->anfang;
    while (s->naechstes < a.size() && a[s->naechstes] < start)
        ++s->naechstes;
    if (s->naechstes >= a.size() || a[s->naechstes] != start || n <= 0)
        return SQLITE_OK;
    // The token's first character: the folded character at that place (decoded here: a text
    // converter may take a leading U+FEFF for a byte order mark).
    const auto* b = reinterpret_cast<const unsigned char*>(token);
    char32_t c = b[0];
    int folgen = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (folgen > 0)
        c &= 0x3F >> folgen;
    for (int i = 1; i <= folgen && i < n; ++i)
        c = (c << 6) | (b[i] & 0x3F);
    if (s->naechstes < s->index->size())
        (*s->index)[s->naechstes] = c;
    return SQLITE_OK;
}

void haengeUtf8An(QByteArray& t, char32_t c) {
    if (c < 0x80) {
        t += char(c);
    } else if (c < 0x800) {
        t += char(0xC0 | (c >> 6));
        t += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        t += char(0xE0 | (c >> 12));
        t += char(0x80 | ((c >> 6) & 0x3F));
        t += char(0x80 | (c & 0x3F));
    } else {
        t += char(0xF0 | (c >> 18));
        t += char(0x80 | ((c >> 12) & 0x3F));
        t += char(0x80 | ((c >> 6) & 0x3F));
        t += char(0x80 | (c & 0x3F));
    }
}

// Asks SQLite's own trigram tokenizer how it folds every character of the first two planes: one
// text of all of them, each token's first character is the folded one.
Faltungen ermittle() {
    Faltungen f;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return f;
    }
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(st, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    void* daten = nullptr;
    fts5_tokenizer tokenizer{};
    Fts5Tokenizer* tok = nullptr;
    if (!api || api->xFindTokenizer(api, "trigram", &daten, &tokenizer) != SQLITE_OK ||
        tokenizer.xCreate(daten, nullptr, 0, &tok) != SQLITE_OK) {
        sqlite3_close(db);
        return f;
    }
    std::vector<char32_t> zeichen;
    for (char32_t c = 1; c <= kLetzteFaltung; ++c) {
        if (c == 0xD800)
            c = 0xE000; // no surrogates
        zeichen.push_back(c);
    }
    zeichen.push_back('a');
    zeichen.push_back('a');
    QByteArray text;
    std::vector<int> anfang;
    for (char32_t c : zeichen) {
        anfang.push_back(int(text.size()));
        haengeUtf8An(text, c);
    }
    std::vector<char32_t> gefaltet(zeichen.size(), 0);
    Sammler s{&anfang, &gefaltet};
    const bool gelesen = tokenizer.xTokenize(tok, &s, FTS5_TOKENIZE_DOCUMENT, text.constData(),
                                             int(text.size()), sammle) == SQLITE_OK;
    tokenizer.xDelete(tok);
    sqlite3_close(db);
    if (!gelesen)
        return f;
    f.index.assign(size_t(kLetzteFaltung) + 1, 0);
    for (size_t i = 0; i + 2 < zeichen.size(); ++i) {
        if (gefaltet[i] == 0)
            return f; // a character without a token: the tokenizer is not what it seems
        f.index[zeichen[i]] = gefaltet[i];
    }
    for (char32_t c = 1; c <= kLetzteFaltung; ++c) {
        if (c == 0xD800)
            c = 0xE000;
        if (f.index[c] != c)
            f.indexUrbild[f.index[c]].push_back(c);
        const char32_t g = QChar::toCaseFolded(c);
        if (g != c)
            f.likeUrbild[g].push_back(c);
    }
    f.ok = true;
    return f;
}

const Faltungen& faltungen() {
    static const Faltungen f = ermittle();
    return f;
}

char32_t indexFalte(const Faltungen& f, char32_t c) {
    return c <= kLetzteFaltung && c < f.index.size() && f.index[c] ? f.index[c] : c;
}

// Every character that folds to g (g itself where it folds to itself).
std::vector<char32_t> urbild(const std::unordered_map<char32_t, std::vector<char32_t>>& karte,
                             char32_t g, bool gSelbst) {
    std::vector<char32_t> r;
    if (gSelbst)
        r.push_back(g);
    const auto it = karte.find(g);
    if (it != karte.end())
        r.insert(r.end(), it->second.begin(), it->second.end());
    return r;
}

// For one typed character: the characters that stand for every folding the index keeps of a
// character like() takes for it (one per folding), and whether the index then finds only such
// characters.
struct Stelle {
    std::vector<char32_t> vertreter;
    bool genau = true;
};

Stelle stelle(const Faltungen& f, char32_t c) {
    Stelle s;
    const char32_t g = QChar::toCaseFolded(c);
    std::vector<char32_t> gefaltet; // the index's foldings, in the order found
    for (char32_t x : urbild(f.likeUrbild, g, QChar::toCaseFolded(g) == g)) {
        const char32_t a = indexFalte(f, x);
        bool neu = true;
        for (char32_t b : gefaltet)
            neu = neu && b != a;
        if (!neu)
            continue;
        gefaltet.push_back(a);
        s.vertreter.push_back(x);
        for (char32_t v : urbild(f.indexUrbild, a, indexFalte(f, a) == a))
            s.genau = s.genau && QChar::toCaseFolded(v) == g;
    }
    return s;
}

// A phrase of the FTS5 query: in double quotes, quotes doubled.
QString phrase(const QList<char32_t>& z) {
    QString t = QString::fromUcs4(z.constData(), z.size());
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// All spellings of a run of places as phrases joined by OR; empty when there are more than max.
QString varianten(const std::vector<Stelle>& stellen, size_t von, size_t bis, int max) {
    qint64 anzahl = 1;
    for (size_t i = von; i < bis; ++i) {
        anzahl *= qint64(stellen[i].vertreter.size());
        if (anzahl > max)
            return {};
    }
    QList<QList<char32_t>> texte{{}};
    for (size_t i = von; i < bis; ++i) {
        QList<QList<char32_t>> neu;
        for (const QList<char32_t>& t : std::as_const(texte))
            for (char32_t x : stellen[i].vertreter)
                neu << t + QList<char32_t>{x};
        texte = neu;
    }
    QStringList p;
    for (const QList<char32_t>& t : std::as_const(texte))
        p << phrase(t);
    return p.size() == 1 ? p.first()
                         : QLatin1Char('(') + p.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

constexpr int kVarianten = 16;

// A trigram index vt over the given (quoted) fields of the table inhalt that does not hold the
// rows itself (external content): the statements that make and fill it, and the trigger bodies
// that enter a row and take it out again with the values it was entered with. The index holds
// only the trigrams and where they stand, no sizes of the fields (nothing is ranked).
struct Trigrammindex {
    QString anlegen, fuellen, rein, raus;
};
Trigrammindex trigrammindex(const QString& vt, const QString& inhalt, const QStringList& felder) {
    QStringList neu, alt;
    for (const QString& f : felder) {
        neu << QStringLiteral("new.") + f;
        alt << QStringLiteral("old.") + f;
    }
    const QString liste = felder.join(QStringLiteral(", "));
    return {QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content=%3, "
                           "tokenize='trigram', columnsize=0)")
                .arg(vt, liste, QLatin1Char('\'') + inhalt + QLatin1Char('\'')),
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(vt),
            QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.rowid, %3);")
                .arg(vt, liste, neu.join(QStringLiteral(", "))),
            QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.rowid, %3);")
                .arg(vt, liste, alt.join(QStringLiteral(", ")))};
}

} // namespace

QString indexTabelle(const QString& tabelle) {
    return finde(tabelle) ? QStringLiteral("vardel_volltext_") + tabelle : QString();
}

QStringList felder(const QString& tabelle) {
    QStringList f;
    if (const Tabelle* t = finde(tabelle))
        for (const char* n : t->felder)
            f << QString::fromUtf8(n);
    return f;
}

bool genauMoeglich(const QString& tabelle) {
    const Tabelle* t = finde(tabelle);
    return t && !t->eigenerSchluessel;
}

QList<schema::Index> indexe() {
    QList<schema::Index> l;
    for (const Tabelle& t : tabellen()) {
        const QString tabelle = QString::fromUtf8(t.name);
        QStringList f, anders;
        for (const char* n : t.felder) {
            const QString q = schema::q(QString::fromUtf8(n));
            f << q;
            anders << QStringLiteral("old.%1 IS NOT new.%1").arg(q);
        }
        // The rows stay in the table.
        const Trigrammindex ti = trigrammindex(schema::q(indexTabelle(tabelle)), tabelle, f);
        const QString name = QStringLiteral("vardel_volltext_%1_").arg(tabelle);
        const QStringList trigger{name + QStringLiteral("neu"), name + QStringLiteral("weg"),
                                  name + QStringLiteral("anders")};
        schema::Index i;
        i.tabelle = tabelle;
        i.art = QStringLiteral("TRIGGER");
        i.namen = trigger;
        i.sql = {
            ti.anlegen, ti.fuellen,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                .arg(schema::q(trigger[0]), schema::q(tabelle), ti.rein),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                .arg(schema::q(trigger[1]), schema::q(tabelle), ti.raus),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 WHEN old.rowid IS "
                           "NOT new.rowid OR %3 BEGIN %4 %5 END")
                .arg(schema::q(trigger[2]), schema::q(tabelle), anders.join(QStringLiteral(" OR ")),
                     ti.raus, ti.rein)};
        l << i;
    }
    return l;
}

QStringList werteFelder(const QString& tabelle) {
    const Tabelle* t = finde(tabelle);
    return t && !t->eigenerSchluessel ? felder(tabelle) : QStringList();
}

QString werteTabelle(const QString& tabelle, const QString& feld) {
    return QStringLiteral("vardel_werte_%1_%2").arg(tabelle, feld);
}

QString werteIndex(const QString& tabelle, const QString& feld) {
    return QStringLiteral("vardel_werteteile_%1_%2").arg(tabelle, feld);
}

QStringList werteTrigger(const QString& tabelle, const QString& feld) {
    const QString n = werteTabelle(tabelle, feld) + QLatin1Char('_');
    return {n + QStringLiteral("neu"), n + QStringLiteral("weg"), n + QStringLiteral("anders")};
}

QList<schema::Index> werteIndexe() {
    using schema::q;
    QList<schema::Index> l;
    for (const Tabelle& t : tabellen()) {
        const QString tabelle = QString::fromUtf8(t.name);
        for (const QString& feld : werteFelder(tabelle)) {
            const QString w = q(werteTabelle(tabelle, feld));
            const QString wi = q(werteIndex(tabelle, feld));
            const QString f = q(feld);
            const QString tq = q(tabelle);
            const QStringList trigger = werteTrigger(tabelle, feld);
            const QString wNeu = q(werteIndex(tabelle, feld) + QStringLiteral("_neu"));
            const QString wWeg = q(werteIndex(tabelle, feld) + QStringLiteral("_weg"));
            const QString wAnders = q(werteIndex(tabelle, feld) + QStringLiteral("_anders"));
            // One more row holding the value, one less (a value nobody holds leaves the table).
            const QString plus =
                QStringLiteral("INSERT INTO %1 (\"Wert\", \"Anzahl\") SELECT new.%2, 1 WHERE "
                               "new.%2 IS NOT NULL ON CONFLICT (\"Wert\") DO UPDATE SET "
                               "\"Anzahl\" = \"Anzahl\" + 1;")
                    .arg(w, f);
            const QString minus =
                QStringLiteral("UPDATE %1 SET \"Anzahl\" = \"Anzahl\" - 1 WHERE \"Wert\" = "
                               "old.%2; DELETE FROM %1 WHERE \"Wert\" = old.%2 AND \"Anzahl\" "
                               "<= 0;")
                    .arg(w, f);
            const Trigrammindex ti =
                trigrammindex(wi, werteTabelle(tabelle, feld), {QStringLiteral("\"Wert\"")});
            schema::Index i;
            i.tabelle = tabelle;
            i.art = QStringLiteral("TRIGGER");
            i.namen = trigger;
            // The value is kept as text, as the large table's text fields keep it (a number and
            // its digits as text are one value, which like() takes alike anyway).
            i.sql = {
                QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Wert\" TEXT PRIMARY KEY, "
                               "\"Anzahl\" INTEGER NOT NULL)")
                    .arg(w),
                QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(wNeu),
                QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(wWeg),
                QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(wAnders),
                QStringLiteral("DELETE FROM %1").arg(w),
                QStringLiteral(
                    "INSERT INTO %1 (\"Wert\", \"Anzahl\") SELECT %2, count(*) FROM "
                    "%3 WHERE %2 IS NOT NULL GROUP BY %2 ON CONFLICT (\"Wert\") DO UPDATE SET "
                    "\"Anzahl\" = \"Anzahl\" + excluded.\"Anzahl\"")
                    .arg(w, f, tq),
                ti.anlegen,
                ti.fuellen,
                QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                    .arg(wNeu, w, ti.rein),
                QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
                    .arg(wWeg, w, ti.raus),
                QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF \"Wert\" ON %2 BEGIN %3 %4 END")
                    .arg(wAnders, w, ti.raus, ti.rein),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                    .arg(q(trigger[0]), tq, plus),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                    .arg(q(trigger[1]), tq, minus),
                QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %3 ON %2 WHEN "
                               "old.%3 IS NOT new.%3 BEGIN %4 %5 END")
                    .arg(q(trigger[2]), tq, f, minus, plus)};
            l << i;
        }
    }
    return l;
}

Suche suche(const QString& feld, const QString& getippt) {
    Suche s;
    const Faltungen& f = faltungen();
    if (!f.ok)
        return s;
    // As SQLite receives it: a lone surrogate becomes U+FFFD on its way to UTF-8.
    const QList<uint> z = QString::fromUtf8(getippt.toUtf8()).toUcs4();
    QList<QList<char32_t>> laeufe{{}};
    for (const uint c : z) {
        if (c == 0)
            return s; // a text with a NUL ends early for SQLite
        if (c == '*' || c == '?') {
            if (!laeufe.last().isEmpty())
                laeufe << QList<char32_t>{};
        } else {
            laeufe.last() << char32_t(c);
        }
    }
    QStringList teile;
    bool genau = !z.isEmpty() && z.first() == '*';
    int lang = 0;
    for (const QList<char32_t>& lauf : std::as_const(laeufe)) {
        if (lauf.isEmpty())
            continue;
        if (lauf.size() < 3) {
            genau = false;
            continue;
        }
        ++lang;
        std::vector<Stelle> stellen;
        for (char32_t c : lauf) {
            stellen.push_back(stelle(f, c));
            genau = genau && stellen.back().genau;
        }
        const QString ganz = varianten(stellen, 0, stellen.size(), kVarianten);
        if (!ganz.isEmpty()) {
            teile << ganz;
            continue;
        }
        // Too many spellings for the whole run: each of its trigrams on its own, as far as
        // their spellings allow.
        genau = false;
        for (size_t i = 0; i + 3 <= stellen.size(); ++i) {
            const QString drei = varianten(stellen, i, i + 3, kVarianten);
            if (!drei.isEmpty())
                teile << drei;
        }
    }
    // Exact: one run, at no fixed place ("*abc", "*abc*": like() takes a trailing % anyway).
    genau = genau && lang == 1 && !z.contains('?');
    for (const QList<char32_t>& lauf : std::as_const(laeufe))
        genau = genau && (lauf.isEmpty() || lauf.size() >= 3);
    if (teile.isEmpty())
        return s;
    s.match =
        feld + QStringLiteral(" : (") + teile.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    s.genau = genau;
    return s;
}

char32_t indexFaltung(char32_t c) {
    return indexFalte(faltungen(), c);
}

} // namespace volltext
