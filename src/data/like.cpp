#include "like.h"

#include <QList>
#include <sqlite3.h>

namespace {

// Matches folded pattern p against folded value s; both as UCS-4 code points.
bool passt(const QList<uint>& p, qsizetype pi, const QList<uint>& s, qsizetype si, uint esc) {
    while (pi < p.size()) {
        const uint c = p[pi];
        if (esc && c == esc) {
            if (pi + 1 >= p.size())
                return false; // a lone escape at the end matches nothing
            if (si >= s.size() || s[si] != p[pi + 1])
                return false;
            pi += 2;
            ++si;
        } else if (c == '%') {
            while (pi < p.size() && (p[pi] == '%' || p[pi] == '_')) {
                if (p[pi] == '_') {
                    if (si >= s.size())
                        return false;
                    ++si;
                }
                ++pi;
            }
            if (pi == p.size())
                return true;
            for (qsizetype k = si; k <= s.size(); ++k)
                if (passt(p, pi, s, k, esc))
                    return true;
            return false;
        } else if (c == '_') {
            if (si >= s.size())
                return false;
            ++pi;
            ++si;
        } else {
            if (si >= s.size() || s[si] != c)
                return false;
            ++pi;
            ++si;
        }
    }
    return si == s.size();
}

QList<uint> gefaltet(const QString& t) {
    return t.toCaseFolded().toUcs4();
}

void likeFunktion(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const unsigned char* m = sqlite3_value_text(argv[0]);
    const unsigned char* w = sqlite3_value_text(argv[1]);
    if (!m || !w)
        return; // NULL
    uint esc = 0;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        const QList<uint> ec =
            e ? QString::fromUtf8(reinterpret_cast<const char*>(e)).toUcs4() : QList<uint>();
        if (ec.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = ec.first();
    }
    const QList<uint> p = gefaltet(QString::fromUtf8(reinterpret_cast<const char*>(m)));
    const QList<uint> s = gefaltet(QString::fromUtf8(reinterpret_cast<const char*>(w)));
    sqlite3_result_int(ctx, passt(p, 0, s, 0, esc) ? 1 : 0);
}

} // namespace

bool likeTrifft(const QString& muster, const QString& wert, QChar escape) {
    return passt(gefaltet(muster), 0, gefaltet(wert), 0, escape.isNull() ? 0 : escape.unicode());
}

void registriereLike(sqlite3* db) {
    if (!db)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunktion, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunktion, nullptr, nullptr,
                               nullptr);
}
