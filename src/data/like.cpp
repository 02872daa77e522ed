#include "like.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <vector>

// The matcher works on the UTF-8 bytes SQLite hands over, one code point at a time: ASCII is folded
// through a table, every other code point with QChar::toCaseFolded (simple folding, the same as
// QString::toCaseFolded). The pattern is folded once per statement and kept as code points, with
// two markers for "%" and "_". Matching is iterative: only the last "%" is ever resumed, so no
// pattern can make it slower than length of value × length of pattern.

namespace {

constexpr char32_t kJederLauf = 0xFFFFFFFFu;  // "%": any run of characters, also none
constexpr char32_t kEinZeichen = 0xFFFFFFFEu; // "_": exactly one character
constexpr char32_t kUngueltig = 0xDC00u;      // + byte: a byte that starts no valid UTF-8 sequence

constexpr std::array<unsigned char, 128> asciiKlein() {
    std::array<unsigned char, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    return t;
}
constexpr std::array<unsigned char, 128> kKlein = asciiKlein();

// Reads the code point at p (p < e) and moves p past it. A broken sequence yields its first byte
// as a code point of its own (kUngueltig + byte), so equal bytes still match each other.
inline char32_t lies(const unsigned char*& p, const unsigned char* e) {
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int folge;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF) {
        folge = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        folge = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        folge = 3;
        c = b & 0x07;
    } else {
        return kUngueltig + b;
    }
    if (e - p < folge)
        return kUngueltig + b;
    for (int i = 0; i < folge; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kUngueltig + b;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if ((folge == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (folge == 3 && (c < 0x10000 || c > 0x10FFFF)))
        return kUngueltig + b;
    p += folge;
    return c;
}

inline char32_t gefaltet(char32_t c) {
    return c < 0x80 ? kKlein[c] : QChar::toCaseFolded(c);
}

// Reads and folds the next code point of a value.
inline char32_t liesGefaltet(const unsigned char*& p, const unsigned char* e) {
    if (*p < 0x80)
        return kKlein[*p++];
    return QChar::toCaseFolded(lies(p, e));
}

struct Muster {
    QByteArray roh;                // the pattern as given, to recognise it again
    char32_t escape = 0;           // 0: none
    bool trifftNie = false;        // ends in a lone escape character
    std::vector<char32_t> zeichen; // folded code points and the two markers
};

Muster uebersetze(const unsigned char* m, int laenge, char32_t escape) {
    Muster erg;
    erg.roh = QByteArray(reinterpret_cast<const char*>(m), laenge);
    erg.escape = escape;
    const unsigned char* p = m;
    const unsigned char* e = m + laenge;
    while (p < e) {
        const char32_t c = lies(p, e);
        if (escape && c == escape) {
            if (p == e) {
                erg.trifftNie = true;
                break;
            }
            erg.zeichen.push_back(gefaltet(lies(p, e)));
        } else if (c == '%' || c == '_') {
            // A run of "%" and "_" becomes its "_"s followed by one "%": the same strings match.
            bool lauf = false;
            char32_t d = c;
            for (;;) {
                if (d == '%')
                    lauf = true;
                else
                    erg.zeichen.push_back(kEinZeichen);
                if (p == e)
                    break;
                const unsigned char* q = p;
                d = lies(q, e);
                if ((d != '%' && d != '_') || (escape && d == escape))
                    break;
                p = q;
            }
            if (lauf)
                erg.zeichen.push_back(kJederLauf);
        } else {
            erg.zeichen.push_back(gefaltet(c));
        }
    }
    return erg;
}

// Where the item t after a "%" can match at the earliest: ASCII characters that fold to something
// else are skipped at once. A non-ASCII character stops the skip, since some fold to ASCII (the
// Kelvin sign to "k", the long s to "s").
inline const unsigned char* springe(const unsigned char* s, const unsigned char* e, char32_t t) {
    if (t >= 0x80)
        return s;
    while (s < e && *s < 0x80 && kKlein[*s] != t)
        ++s;
    return s;
}

bool passt(const Muster& m, const unsigned char* s, const unsigned char* e) {
    if (m.trifftNie)
        return false;
    const char32_t* p = m.zeichen.data();
    const char32_t* const pe = p + m.zeichen.size();
    const char32_t* nachLauf = nullptr;     // pattern just after the last "%"
    const unsigned char* laufBis = nullptr; // where the value stood when it was last resumed
    for (;;) {
        if (p < pe) {
            const char32_t t = *p;
            if (t == kJederLauf) {
                if (++p == pe)
                    return true; // a trailing "%" takes the rest
                nachLauf = p;
                laufBis = s = springe(s, e, *p);
                continue;
            }
            if (s < e) {
                const unsigned char* const vorher = s;
                const char32_t c = liesGefaltet(s, e);
                if (t == c || t == kEinZeichen) {
                    ++p;
                    continue;
                }
                s = vorher;
            }
        } else if (s == e) {
            return true;
        }
        // Mismatch: let the last "%" take one more character and try again from there.
        if (!nachLauf || laufBis == e)
            return false;
        lies(laufBis, e);
        laufBis = s = springe(laufBis, e, *nachLauf);
        p = nachLauf;
    }
}

const unsigned char* text(sqlite3_value* v, int* laenge) {
    const unsigned char* t = sqlite3_value_text(v);
    *laenge = t ? sqlite3_value_bytes(v) : 0;
    return t;
}

void loesche(void* muster) {
    delete static_cast<Muster*>(muster);
}

void likeFunktion(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    int mLaenge = 0;
    int wLaenge = 0;
    const unsigned char* m = text(argv[0], &mLaenge);
    const unsigned char* w = text(argv[1], &wLaenge);
    if (!m || !w)
        return; // NULL
    char32_t escape = 0;
    if (argc == 3) {
        int eLaenge = 0;
        const unsigned char* e = text(argv[2], &eLaenge);
        if (!e)
            return; // NULL
        const unsigned char* p = e;
        if (eLaenge > 0)
            escape = lies(p, e + eLaenge);
        if (eLaenge == 0 || p != e + eLaenge) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* muster = static_cast<const Muster*>(sqlite3_get_auxdata(ctx, 0));
    if (muster && muster->escape == escape && muster->roh.size() == mLaenge &&
        std::memcmp(muster->roh.constData(), m, static_cast<size_t>(mLaenge)) == 0) {
        sqlite3_result_int(ctx, passt(*muster, w, w + wLaenge) ? 1 : 0);
        return;
    }
    // First row of the statement (or a pattern that changes from row to row): fold the pattern and
    // hand it to SQLite, which keeps it while the pattern stays the same.
    auto* neu = new Muster(uebersetze(m, mLaenge, escape));
    sqlite3_result_int(ctx, passt(*neu, w, w + wLaenge) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, neu, loesche);
}

} // namespace

bool likeTrifft(const QString& muster, const QString& wert, QChar escape) {
    const QByteArray m = muster.toUtf8();
    const QByteArray w = wert.toUtf8();
    const Muster kompiliert = uebersetze(reinterpret_cast<const unsigned char*>(m.constData()),
                                         static_cast<int>(m.size()), escape.unicode());
    const auto* s = reinterpret_cast<const unsigned char*>(w.constData());
    return passt(kompiliert, s, s + w.size());
}

bool registriereLike(sqlite3* db) {
    if (!db)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunktion, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunktion, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

QString grossDeutsch(const QString& text) {
    static const QLocale deutsch(QLocale::German, QLocale::Germany);
    return deutsch.toUpper(text);
}
