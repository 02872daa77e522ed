// vardel_generator [--langer-schwanz] PATH [orders] [clients]
// Writes a new database file of realistic size and content for the benchmarks: German names,
// towns, streets and phone numbers, clients (firms and private persons) and orders that name them.
// Never touches an existing file. Fixed seed: the same arguments give the same file.
#include "datenbank.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sqlite3.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// One large city: its name, the area code for its phone numbers and a relative weight in the town
// distribution, where only proportions count.
struct Ort {
    const char* name;
    const char* vorwahl;
    int gewicht; // rough share of the orders
};

// Weights are relative: among the large cities, one of weight 30 is drawn 30 times as often as one
// of weight 1.
const std::vector<Ort> kOrte = {
    {"Berlin", "030", 30},
    {"Hamburg", "040", 20},
    {"München", "089", 16},
    {"Köln", "0221", 12},
    {"Frankfurt am Main", "069", 8},
    {"Stuttgart", "0711", 7},
    {"Düsseldorf", "0211", 7},
    {"Leipzig", "0341", 6},
    {"Dortmund", "0231", 6},
    {"Essen", "0201", 6},
    {"Bremen", "0421", 6},
    {"Dresden", "0351", 6},
    {"Hannover", "0511", 5},
    {"Nürnberg", "0911", 5},
    {"Duisburg", "0203", 5},
    {"Bochum", "0234", 4},
    {"Wuppertal", "0202", 4},
    {"Bielefeld", "0521", 4},
    {"Bonn", "0228", 3},
    {"Münster", "0251", 3},
    {"Karlsruhe", "0721", 3},
    {"Mannheim", "0621", 3},
    {"Augsburg", "0821", 3},
    {"Wiesbaden", "0611", 3},
    {"Mönchengladbach", "02161", 3},
    {"Gelsenkirchen", "0209", 3},
    {"Kiel", "0431", 2},
    {"Aachen", "0241", 2},
    {"Chemnitz", "0371", 2},
    {"Braunschweig", "0531", 2},
    {"Krefeld", "02151", 2},
    {"Halle (Saale)", "0345", 2},
    {"Magdeburg", "0391", 2},
    {"Freiburg im Breisgau", "0761", 2},
    {"Lübeck", "0451", 2},
    {"Oberhausen", "0208", 2},
    {"Erfurt", "0361", 2},
    {"Mainz", "06131", 2},
    {"Rostock", "0381", 2},
    {"Kassel", "0561", 2},
    {"Hagen", "02331", 1},
    {"Saarbrücken", "0681", 1},
    {"Hamm", "02381", 1},
    {"Potsdam", "0331", 1},
    {"Ludwigshafen", "0621", 1},
    {"Oldenburg", "0441", 1},
    {"Osnabrück", "0541", 1},
    {"Leverkusen", "0214", 1},
    {"Heidelberg", "06221", 1},
    {"Darmstadt", "06151", 1},
    {"Solingen", "0212", 1},
    {"Regensburg", "0941", 1},
    {"Paderborn", "05251", 1},
    {"Ingolstadt", "0841", 1},
    {"Würzburg", "0931", 1},
    {"Ulm", "0731", 1},
    {"Wolfsburg", "05361", 1},
    {"Göttingen", "0551", 1},
    {"Koblenz", "0261", 1},
    {"Jena", "03641", 1},
    {"Gütersloh", "05241", 1},
    {"Trier", "0651", 1},
    {"Cottbus", "0355", 1},
    {"Kaiserslautern", "0631", 1},
    {"Zwickau", "0375", 1},
    {"Offenbach am Main", "069", 1},
};

// These open m_nachnamen, so zipf gives the first ones the highest weight; the list also holds
// names with letters outside ASCII and one with an apostrophe.
const std::vector<const char*> kNachnamen = {
    "Müller",     "Schmidt",  "Schneider", "Fischer", "Weber",      "Meyer",      "Wagner",
    "Becker",     "Schulz",   "Hoffmann",  "Schäfer", "Koch",       "Bauer",      "Richter",
    "Klein",      "Wolf",     "Schröder",  "Neumann", "Schwarz",    "Zimmermann", "Braun",
    "Krüger",     "Hofmann",  "Hartmann",  "Lange",   "Schmitt",    "Werner",     "Schmitz",
    "Krause",     "Meier",    "Lehmann",   "Schmid",  "Schulze",    "Maier",      "Köhler",
    "Herrmann",   "König",    "Walter",    "Mayer",   "Huber",      "Kaiser",     "Fuchs",
    "Peters",     "Lang",     "Scholz",    "Möller",  "Weiß",       "Jung",       "Hahn",
    "Schubert",   "Vogel",    "Friedrich", "Keller",  "Günther",    "Frank",      "Berger",
    "Winkler",    "Roth",     "Beck",      "Lorenz",  "Baumann",    "Franke",     "Albrecht",
    "Schuster",   "Simon",    "Ludwig",    "Böhm",    "Winter",     "Kraus",      "Martin",
    "Schumacher", "Krämer",   "Vogt",      "Stein",   "Jäger",      "Otto",       "Sommer",
    "Groß",       "Seidel",   "Heinrich",  "Brandt",  "Haas",       "Schreiber",  "Graf",
    "Schulte",    "Dietrich", "Ziegler",   "Kuhn",    "Kühn",       "Pohl",       "Engel",
    "Horn",       "Busch",    "Bergmann",  "Thomas",  "Voigt",      "Sauer",      "Arnold",
    "Wolff",      "Pfeiffer", "Münch",     "Müllner", "Müllenbach", "Mürz",       "Yılmaz",
    "Kaya",       "Demir",    "Şahin",     "Öztürk",  "Kowalski",   "Nowak",      "Wiśniewski",
    "Popescu",    "Ivanova",  "Nguyen",    "Rossi",   "García",     "O'Brien",    "Øster",
};

const std::vector<const char*> kVornamen = {
    "Anna",    "Maria",   "Ursula",  "Monika",   "Petra",     "Elisabeth", "Sabine",
    "Renate",  "Helga",   "Karin",   "Brigitte", "Ingrid",    "Erika",     "Andrea",
    "Gisela",  "Claudia", "Susanne", "Gabriele", "Christa",   "Christine", "Hildegard",
    "Uta",     "Jutta",   "Julia",   "Lea",      "Sophie",    "Emma",      "Mia",
    "Hannah",  "Elif",    "Peter",   "Michael",  "Thomas",    "Andreas",   "Wolfgang",
    "Klaus",   "Jürgen",  "Günter",  "Stefan",   "Christian", "Uwe",       "Werner",
    "Horst",   "Frank",   "Dieter",  "Manfred",  "Gerhard",   "Hans",      "Bernd",
    "Torsten", "Lukas",   "Leon",    "Jonas",    "Finn",      "Paul",      "Mehmet",
    "Jörg",    "Björn",   "René",    "Özgür",
};

const std::vector<const char*> kStrassen = {
    "Hauptstraße",
    "Schulstraße",
    "Gartenstraße",
    "Bahnhofstraße",
    "Dorfstraße",
    "Bergstraße",
    "Birkenweg",
    "Lindenstraße",
    "Kirchstraße",
    "Waldstraße",
    "Ringstraße",
    "Schillerstraße",
    "Goethestraße",
    "Mühlenweg",
    "Wiesenweg",
    "Am Sportplatz",
    "Friedhofstraße",
    "Jahnstraße",
    "Buchenweg",
    "Rosenstraße",
    "Feldstraße",
    "Beethovenstraße",
    "Industriestraße",
    "Am Markt",
    "Mozartstraße",
    "Eichenweg",
    "Kastanienallee",
    "Parkstraße",
    "Uhlandstraße",
    "Lessingstraße",
    "Tulpenweg",
    "Amselweg",
    "Blumenstraße",
    "Finkenweg",
    "Heinrich-Heine-Straße",
    "Karl-Marx-Straße",
    "Am Anger",
    "Grüner Weg",
    "Königsallee",
    "Mittelweg",
    "Kölner Straße",
    "Münchener Straße",
    "Neue Straße",
    "Poststraße",
    "Rathausplatz",
    "Sonnenweg",
    "Talstraße",
    "Uferstraße",
    "Weidenweg",
    "Zur Mühle",
};

const std::vector<const char*> kFirmenArt = {
    "Wohnungsbaugesellschaft", "Hausverwaltung",         "Immobilien", "Wohnbau", "Grundbesitz",
    "Siedlungswerk",           "Wohnungsgenossenschaft", "Bauverein",
};
const std::vector<const char*> kRechtsform = {"GmbH", "eG", "AG", "GmbH & Co. KG", "KG"};

const std::vector<const char*> kWannen = {
    "Stahlwanne 170 x 75", "Acrylwanne 170 x 70",    "Körperformwanne 180 x 80",
    "Eckwanne 140 x 140",  "Duschtasse 80 x 80",     "Duschtasse 90 x 90",
    "Stahlwanne 160 x 70", "Sechseckwanne 190 x 90",
};
const std::vector<const char*> kZeiten = {"7:00",  "7:30",  "8:00",     "9:00",
                                          "10:00", "13:00", "ganztägig"};
// One remark holds a CR LF line break inside the text.
const std::vector<const char*> kBemerkungen = {
    "Bitte vorher anrufen.",
    "Hund im Haus.",
    "Mieterin ist schwerhörig, laut klingeln.",
    "Fliesen sind vorhanden.",
    "Zugang über den Hof.",
    "Armaturen werden mitgetauscht.",
    "Nur vormittags erreichbar.\r\nSchlüssel beim Hausmeister.",
};

// Syllables from which the generator forms further surnames, towns and streets, so that the file
// has thousands of each (a few very common, most rare) and a prefix filter finds what it would
// find in a real register.
const std::vector<const char*> kAnlaut = {
    "Ha",  "Be",  "Kra",  "Lin", "Wei", "Ro",   "Sto",  "Bra", "Mü",  "Kö", "Schö", "Fri",
    "Gro", "Hü",  "Lö",   "Wa",  "Zi",  "Ne",   "Pe",   "Dö",  "Ja",  "Ku", "Bä",   "Ri",
    "Sa",  "Ste", "Schm", "Ma",  "Bu",  "Ho",   "Ge",   "Le",  "Tra", "Ö",  "Ü",    "Ä",
    "Gla", "Hei", "Pfa",  "Ka",  "Ei",  "Schu", "Spre", "Dre", "Vo",  "Wi", "Kle",  "Sta"};
// Combined with the openings and endings: 48 openings × 16 joints × 20 name endings give at most
// 15 360 formed surnames, and × 16 town endings at most 12 288 places.
const std::vector<const char*> kMitte = {"n",  "l",  "r",  "ck", "tz",  "ss", "ß", "m",
                                         "rg", "nd", "ch", "h",  "sch", "st", "b", "d"};
const std::vector<const char*> kNamensEnde = {
    "er",   "mann",  "ert", "el", "ke",   "ner",  "berg", "feld",  "ling", "hoff",
    "haus", "inger", "s",   "en", "rich", "bold", "ler",  "meier", "ow",   "ski"};
const std::vector<const char*> kOrtsEnde = {"dorf",    "hausen", "stadt", "burg",  "berg", "heim",
                                            "feld",    "au",     "bach",  "ingen", "rode", "hagen",
                                            "kirchen", "walde",  "stedt", "leben"};
const std::vector<const char*> kStrassenEnde = {"straße", "weg",  "allee", "platz", "ring",
                                                "gasse",  "str.", "damm",  "steig", "ufer"};

// Weights 1, 1/2, 1/3, ...: the first entries are the common ones (Zipf).
std::vector<double> zipf(size_t n, double s) {
    // Entry i gets 1/(i+1)^s: with s 1 the weights are 1, 0.5, 0.333…; a smaller s flattens the
    // fall, and with s 0.6 the second entry weighs about 0.66. Only ratios matter, since
    // discrete_distribution normalises.
    std::vector<double> g(n);
    for (size_t i = 0; i < n; ++i)
        g[i] = 1.0 / std::pow(double(i + 1), s);
    return g;
}

// Holds the single generator m_gen and every list built from it. All draws, in the constructor and
// in main, come from m_gen in a fixed order, so reordering calls or changing list contents changes
// the file for the same seed.
class Zufall {
public:
    // langerSchwanz: as in a real register, most surnames occur once or twice (a large share of
    // the tenants' names is drawn evenly from several hundred thousand formed ones), and the
    // firm's orders cluster in one region (three of four in the towns with area codes 02…).
    Zufall(std::uint64_t saat, bool langerSchwanz) : m_gen(saat), m_langerSchwanz(langerSchwanz) {
        // Surnames: the common German ones first, then formed ones, about 5 000 in all.
        m_nachnamen.assign(kNachnamen.begin(), kNachnamen.end());
        // Formed names that already appear in the fixed list are dropped via this set, so each
        // surname appears once.
        std::unordered_set<std::string> da(m_nachnamen.begin(), m_nachnamen.end());
        for (const char* a : kAnlaut)
            for (const char* m : kMitte)
                for (const char* e : kNamensEnde) {
                    std::string n = std::string(a) + m + e;
                    if (da.insert(n).second)
                        m_gebildet.push_back(n);
                }
        std::shuffle(m_gebildet.begin(), m_gebildet.end(), m_gen);
        // After the shuffle, formed names are appended until there are 5000 in all, e.g. 119 fixed
        // ones leave room for 4881 formed ones.
        for (size_t i = 0; i < m_gebildet.size() && m_nachnamen.size() < 5000; ++i)
            m_nachnamen.push_back(m_gebildet[i]);
        // Zipf with s 0.6 over the whole list, so the fixed names at the front stay the most
        // frequent.
        const std::vector<double> gn = zipf(m_nachnamen.size(), 0.6);
        m_nachnamenVerteilung = std::discrete_distribution<int>(gn.begin(), gn.end());
        if (m_langerSchwanz) {
            // Two syllables, a joint and an ending, the second syllable in lower case: about
            // 700 000 names, each rare.
            std::unordered_set<std::string> selten(m_nachnamen.begin(), m_nachnamen.end());
            for (const char* a : kAnlaut)
                for (const char* m : kMitte)
                    for (const char* b : kAnlaut)
                        for (const char* e : kNamensEnde) {
                            std::string zweite(b);
                            // Openings "Ha" and "Be" with joint "n" and ending "er" give
                            // "Hanbeer". Only the first byte is lowered, by shifting 'A'..'Z' to
                            // 'a'..'z'; a byte of 0x80 or above starts a multi-byte UTF-8 letter,
                            // which cannot be lowered this way, so that combination is skipped.
                            if (static_cast<unsigned char>(zweite[0]) < 0x80)
                                zweite[0] = char(zweite[0] - 'A' + 'a');
                            else
                                continue; // an umlaut at the start stays a first syllable
                            std::string n = std::string(a) + m + zweite + e;
                            // The set starts with the common list, so a rare name never repeats
                            // one of the 5000.
                            if (selten.insert(n).second)
                                m_selten.push_back(n);
                        }
            std::shuffle(m_selten.begin(), m_selten.end(), m_gen);
        }
        // Towns: the large cities with their shares, then about 950 smaller places.
        for (const Ort& o : kOrte)
            m_orte.push_back({o.name, o.vorwahl});
        std::vector<double> go;
        for (const Ort& o : kOrte)
            go.push_back(o.gewicht);
        std::unordered_set<std::string> orte;
        for (const Ort& o : kOrte)
            orte.insert(o.name);
        std::vector<std::string> kleine;
        for (const char* a : kAnlaut)
            for (const char* m : kMitte)
                for (const char* e : kOrtsEnde) {
                    std::string n = std::string(a) + m + e;
                    if (orte.insert(n).second)
                        kleine.push_back(n);
                }
        std::shuffle(kleine.begin(), kleine.end(), m_gen);
        // Keeps at most 950 of the formed places after shuffling.
        kleine.resize(std::min<size_t>(kleine.size(), 950));
        // Zipf with s 1, scaled by 40 below: the first small place weighs 40, the second 20, the
        // tenth 4.
        const std::vector<double> gk = zipf(kleine.size(), 1.0);
        for (size_t i = 0; i < kleine.size(); ++i) {
            // The checks run in order: index 0 and every 23rd get "Bad " with a space, other
            // multiples of 31 get "Neu" joined to the name; 713 = 23 × 31 gets "Bad ".
            const std::string vorsatz = i % 23 == 0 ? "Bad " : i % 31 == 0 ? "Neu" : "";
            // With the long tail a quarter of the small places lie in the firm's region.
            const std::string vorwahl = m_langerSchwanz && i % 4 == 0
                                            ? "02" + std::to_string(100 + zahl(0, 899))
                                            : "0" + std::to_string(3000 + zahl(0, 6999));
            // Region codes are "02" plus 100–999, e.g. "02345"; the others are "0" plus 3000–9999,
            // which never start with 02. Only the chosen branch draws a number.
            m_orte.push_back({vorsatz + kleine[i], vorwahl});
            go.push_back(40.0 * gk[i]); // the small places together weigh about as much as Berlin
        }
        m_orteVerteilung = std::discrete_distribution<int>(go.begin(), go.end());
        // Same weights as go, but zero for every place whose code does not start with "02" (rfind
        // at position 0 is a prefix test), so only region places come out; large cities with such
        // codes belong to the region too.
        std::vector<double> gr(go.size(), 0.0);
        for (size_t i = 0; i < m_orte.size(); ++i)
            if (m_orte[i].vorwahl.rfind("02", 0) == 0)
                gr[i] = go[i];
        m_regionVerteilung = std::discrete_distribution<int>(gr.begin(), gr.end());
        // Streets: the usual ones, then streets named after people and places, about 4 000.
        m_strassen.assign(kStrassen.begin(), kStrassen.end());
        std::unordered_set<std::string> str(m_strassen.begin(), m_strassen.end());
        // Up to 200 000 attempts, stopping at 4000 streets: every third uses a town name, the
        // others one of the first 2000 surnames, each with a random ending such as "weg".
        // Duplicates are skipped by the set.
        for (size_t i = 0; m_strassen.size() < 4000 && i < 200000; ++i) {
            const std::string stamm = i % 3 == 0
                                          ? m_orte[size_t(zahl(0, int(m_orte.size()) - 1))].name
                                          : m_nachnamen[size_t(zahl(0, 1999))];
            std::string n = stamm + aus(kStrassenEnde);
            if (str.insert(n).second)
                m_strassen.push_back(n);
        }
        const std::vector<double> gs = zipf(m_strassen.size(), 0.8);
        m_strassenVerteilung = std::discrete_distribution<int>(gs.begin(), gs.end());
    }
    // Both bounds are inclusive.
    int zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(m_gen); }
    bool wahr(double p) { return std::bernoulli_distribution(p)(m_gen); }
    // A uniform pick from v.
    template <class T> const T& aus(const std::vector<T>& v) {
        return v[static_cast<size_t>(zahl(0, static_cast<int>(v.size()) - 1))];
    }
    struct OrtInfo {
        std::string name;
        std::string vorwahl;
    };
    // With the long tail, three of four draws come from the region distribution and the rest from
    // the overall one.
    const OrtInfo& ort() {
        if (m_langerSchwanz && wahr(0.75))
            return m_orte[static_cast<size_t>(m_regionVerteilung(m_gen))];
        return m_orte[static_cast<size_t>(m_orteVerteilung(m_gen))];
    }
    // With the long tail, 45 % of draws take an evenly chosen rare name; otherwise the
    // Zipf-weighted list is used.
    const std::string& nachname() {
        if (m_langerSchwanz && !m_selten.empty() && wahr(0.45))
            return m_selten[static_cast<size_t>(zahl(0, int(m_selten.size()) - 1))];
        return m_nachnamen[static_cast<size_t>(m_nachnamenVerteilung(m_gen))];
    }
    const std::string& strasse() {
        // The first entries are the usual street names, so they stay the common ones.
        return m_strassen[static_cast<size_t>(m_strassenVerteilung(m_gen))];
    }
    // Area code, a space and a number of 6 or 7 digits (100000–9999999).
    std::string telefon(const OrtInfo& o) {
        return o.vorwahl + " " + std::to_string(zahl(100000, 9999999));
    }
    // 1 to 180, one in ten with a letter a to d appended, e.g. "17b".
    std::string hausnummer() {
        std::string n = std::to_string(zahl(1, 180));
        if (wahr(0.1))
            n += static_cast<char>('a' + zahl(0, 3));
        return n;
    }
    size_t anzahlNachnamen() const { return m_nachnamen.size(); }
    size_t anzahlSelten() const { return m_selten.size(); }
    size_t anzahlOrte() const { return m_orte.size(); }
    size_t anzahlStrassen() const { return m_strassen.size(); }

private:
    std::mt19937_64 m_gen;
    bool m_langerSchwanz = false;
    std::vector<std::string> m_nachnamen, m_gebildet, m_strassen, m_selten;
    std::vector<OrtInfo> m_orte;
    std::discrete_distribution<int> m_nachnamenVerteilung, m_orteVerteilung, m_strassenVerteilung,
        m_regionVerteilung;
};

// The day is counted from a fixed start date; iso gives yyyy-MM-dd, otherwise dd.MM.yyyy.
std::string datum(int tagSeit2015, bool iso) {
    const QDate d = QDate(2015, 1, 1).addDays(tagSeit2015);
    return (iso ? d.toString(Qt::ISODate) : d.toString(QStringLiteral("dd.MM.yyyy"))).toStdString();
}

// SQLITE_DONE and SQLITE_ROW count as success because sqlite3_step returns them; any other code
// prints the connection's last error message with the step's name and returns false.
bool pruefe(sqlite3* db, int rc, const char* was) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    QTextStream(stderr) << "Fehler bei " << was << ": " << sqlite3_errmsg(db) << Qt::endl;
    return false;
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed because many arguments are
// temporaries destroyed before sqlite3_step; the explicit length means no terminating NUL is
// needed.
void bindeText(sqlite3_stmt* st, int i, const std::string& t) {
    sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList a = app.arguments();
    // removeAll takes the flag out wherever it stands, so the positional arguments keep indexes 1
    // to 3.
    const bool langerSchwanz = a.removeAll(QStringLiteral("--langer-schwanz")) > 0;
    // --verlauf N: N rows of history (one "angelegt" per order, the rest changes spread over
    // the orders in time order; the order in the middle gets exactly 50).
    long long verlaufZeilen = 0;
    // The option and its value are removed together; a value that is not a number reads as 0,
    // which turns history off.
    if (const qsizetype i = a.indexOf(QStringLiteral("--verlauf")); i >= 0 && i + 1 < a.size()) {
        verlaufZeilen = a.at(i + 1).toLongLong();
        a.remove(i, 2);
    }
    // a[0] is the program itself: one path and up to two counts make 2 to 4 entries.
    if (a.size() < 2 || a.size() > 4) {
        err << "Aufruf: vardel_generator [--langer-schwanz] [--verlauf N] PFAD "
               "[Aufträge=1000000] [Auftraggeber=100000]"
            << Qt::endl;
        return 2;
    }
    const QString pfad = a.at(1);
    // toLongLong gives 0 for text that is not a number, so a bad count yields an empty order table
    // rather than an error.
    const long long auftraege = a.size() > 2 ? a.at(2).toLongLong() : 1000000;
    const int kunden = a.size() > 3 ? a.at(3).toInt() : 100000;
    // At least one client is needed because each order draws its client id from 1 to kunden.
    if (auftraege < 0 || kunden < 1) {
        err << "Ungültige Anzahl." << Qt::endl;
        return 2;
    }
    QString fehler;
    if (!schema::erzeugeDatenbank(pfad, false, &fehler)) {
        err << fehler << Qt::endl;
        return 1;
    }
    QElapsedTimer uhr;
    uhr.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        err << "Die Datei lässt sich nicht öffnen: " << sqlite3_errmsg(db) << Qt::endl;
        sqlite3_close(db);
        return 1;
    }
    Zufall z(20261221, langerSchwanz);
    // synchronous OFF skips syncs, cache_size -65536 means 65 536 KiB (64 MiB) of page cache, and
    // BEGIN IMMEDIATE starts one write transaction for all rows, closed by the COMMIT at the end.
    // If this fails, ok stays false and every later ok && step is skipped.
    bool ok = pruefe(db,
                     sqlite3_exec(db,
                                  "PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; "
                                  "BEGIN IMMEDIATE",
                                  nullptr, nullptr, nullptr),
                     "BEGIN");
    // The indexes of the new file are built again after the rows are in (faster than keeping
    // them up to date row by row); the file ends up as the companion makes it.
    for (const schema::Index& i : schema::indexe()) {
        // Builds "DROP <art> IF EXISTS <name>" for each name of each index, with the name quoted
        // by schema::q.
        for (const QString& n : i.namen) {
            const QByteArray sql =
                (QStringLiteral("DROP %1 IF EXISTS %2").arg(i.art, schema::q(n))).toUtf8();
            ok = ok &&
                 pruefe(db, sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), "DROP");
        }
    }
    // Preset lists.
    sqlite3_stmt* st = nullptr;
    // Fills the two preset tables with one prepared statement each, reset after every row.
    for (const auto& [sql, werte] : {std::pair{"INSERT INTO \"T_Wannen\" VALUES (?)", &kWannen},
                                     std::pair{"INSERT INTO \"T_Uhrzeit\" VALUES (?)", &kZeiten}}) {
        ok = ok && pruefe(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), "prepare Liste");
        for (const char* w : *werte) {
            bindeText(st, 1, w);
            ok = ok && pruefe(db, sqlite3_step(st), "Liste");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        st = nullptr;
    }
    // Clients: A_ID = 1..kunden; their private flag is copied into each order.
    std::vector<char> privat(static_cast<size_t>(kunden) + 1, 0);
    ok = ok && pruefe(db,
                      sqlite3_prepare_v2(db,
                                         "INSERT INTO \"T_Auftraggeber\" (\"A_Name\", "
                                         "\"A_Wohnort\", \"A_Strasse\", \"A_Hausnummer\", "
                                         "\"A_Telefon\", \"A_Privat\") VALUES (?,?,?,?,?,?)",
                                         -1, &st, nullptr),
                      "prepare T_Auftraggeber");
    // Per client: the town first, then a 35 % chance of a private person. Private names read
    // "surname, first name"; firms get a kind, a surname and a legal form.
    for (int i = 1; ok && i <= kunden; ++i) {
        const auto& o = z.ort();
        const bool p = z.wahr(0.35);
        privat[static_cast<size_t>(i)] = p;
        std::string name;
        if (p)
            name = z.nachname() + ", " + z.aus(kVornamen);
        else
            name = std::string(z.aus(kFirmenArt)) + " " + z.nachname() + " " + z.aus(kRechtsform);
        bindeText(st, 1, name);
        bindeText(st, 2, o.name);
        bindeText(st, 3, z.strasse());
        bindeText(st, 4, z.hausnummer());
        bindeText(st, 5, z.telefon(o));
        // Flags are stored as -1 for yes and 0 for no, here and in the order columns.
        sqlite3_bind_int(st, 6, p ? -1 : 0);
        ok = pruefe(db, sqlite3_step(st), "T_Auftraggeber");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Orders, in the order of storing: dates rise slowly from 2015 on.
    st = nullptr;
    ok = ok && pruefe(db,
                      sqlite3_prepare_v2(
                          db,
                          "INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                          "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"Wannenvorschlag\", "
                          "\"BemErkung\", \"AustauschAm\", \"AustauschAb\", \"Schutz\", "
                          "\"AuftragVom\", \"Telefonisch\", \"MessenAm\", \"Leerwohnung\", "
                          "\"L_Schlüssel\", \"L_Wohnung\", \"L_Tel\", \"M_Privat\", \"A_ID\") "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                          -1, &st, nullptr),
                      "prepare T_Gesamt");
    // Stops at the first failing insert.
    for (long long i = 0; ok && i < auftraege; ++i) {
        const auto& o = z.ort();
        // Days rise linearly with the row number over 4000 days, plus 0–20 days of jitter: with 1
        // 000 000 orders, row 500 000 lands on day 2000 to 2020. max(1, auftraege) keeps the
        // division defined.
        const int tag = static_cast<int>(i * 4000 / std::max(1LL, auftraege)) + z.zahl(0, 20);
        const int kunde = z.zahl(1, kunden);
        bindeText(st, 1, z.nachname());
        bindeText(st, 2, o.name);
        bindeText(st, 3, z.strasse());
        bindeText(st, 4, z.hausnummer());
        bindeText(st, 5, z.telefon(o));
        sqlite3_bind_int(st, 6, z.zahl(1, 3));
        // Each optional column gets a value or NULL on every row, because sqlite3_reset keeps
        // earlier bindings and a skipped column would carry the previous order's value.
        if (z.wahr(0.8))
            bindeText(st, 7, z.aus(kWannen));
        else
            sqlite3_bind_null(st, 7);
        if (z.wahr(0.3))
            bindeText(st, 8, z.aus(kBemerkungen));
        else
            sqlite3_bind_null(st, 8);
        // The exchange date is ISO, 7–40 days after the order day; AuftragVom and MessenAm (1–6
        // days after) use dd.MM.yyyy.
        if (z.wahr(0.7))
            bindeText(st, 9, datum(tag + z.zahl(7, 40), true));
        else
            sqlite3_bind_null(st, 9);
        if (z.wahr(0.7))
            bindeText(st, 10, z.aus(kZeiten));
        else
            sqlite3_bind_null(st, 10);
        if (z.wahr(0.6))
            sqlite3_bind_int(st, 11, z.zahl(1, 3));
        else
            sqlite3_bind_null(st, 11);
        bindeText(st, 12, datum(tag, false));
        sqlite3_bind_int(st, 13, z.wahr(0.8) ? -1 : 0);
        if (z.wahr(0.5))
            bindeText(st, 14, datum(tag + z.zahl(1, 6), false));
        else
            sqlite3_bind_null(st, 14);
        const bool leer = z.wahr(0.12);
        sqlite3_bind_int(st, 15, leer ? -1 : 0);
        // The caretaker columns are cleared first and filled only for an empty flat, 12 % of
        // orders.
        for (int k = 16; k <= 18; ++k)
            sqlite3_bind_null(st, k);
        if (leer) {
            bindeText(st, 16, std::string("Hausmeister ") + z.nachname());
            bindeText(st, 17,
                      std::to_string(z.zahl(0, 5)) + ". OG " + (z.wahr(0.5) ? "links" : "rechts"));
            bindeText(st, 18, z.telefon(o));
        }
        // Copies the drawn client's private flag, so order and client agree.
        sqlite3_bind_int(st, 19, privat[static_cast<size_t>(kunde)] ? -1 : 0);
        sqlite3_bind_int(st, 20, kunde);
        ok = pruefe(db, sqlite3_step(st), "T_Gesamt");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // History: the orders are numbered 1..n in stored order when the indexes are built below.
    const long long mitFuenfzig = auftraege / 2 + 1;
    if (ok && verlaufZeilen > 0 && auftraege > 0) {
        st = nullptr;
        ok = pruefe(db,
                    sqlite3_prepare_v2(db,
                                       "INSERT INTO \"vardel_verlauf\" (\"Auftragsnummer\", "
                                       "\"Zeit\", \"Benutzer\", \"Arbeitsplatz\", \"Feld\", "
                                       "\"Alt\", \"Neu\") VALUES (?,?,?,?,?,?,?)",
                                       -1, &st, nullptr),
                    "prepare vardel_verlauf");
        static const char* const kFelder[] = {"M_Telefon",   "Status",    "AustauschAm",
                                              "AustauschAb", "BemErkung", "M_Hausnummer"};
        static const char* const kBenutzer[] = {"mueller", "schmidt", "yilmaz", "weiss"};
        // Rows beyond one per order are changes: --verlauf 3 000 000 with 1 000 000 orders leaves
        // 2 000 000 changes and an abstand of 40 816.
        const long long aenderungen = std::max(0LL, verlaufZeilen - auftraege);
        // The 49 changes of the order with fifty are spread evenly over all changes.
        const long long abstand = std::max(1LL, aenderungen / 49);
        long long beimFuenfzigsten = 0;
        for (long long i = 0; ok && i < auftraege + aenderungen; ++i) {
            const bool angelegt = i < auftraege;
            long long nummer = i + 1;
            if (!angelegt) {
                const long long k = i - auftraege;
                // Every abstand-th change (k = abstand − 1, 2·abstand − 1, …) goes to the middle
                // order until it has 49; with fewer than 49 changes abstand is 1 and every change
                // goes to it.
                if (k % abstand == abstand - 1 && beimFuenfzigsten < 49) {
                    nummer = mitFuenfzig;
                    ++beimFuenfzigsten;
                } else {
                    // Other changes pick an order uniformly; a draw equal to mitFuenfzig moves to
                    // the next number, wrapping from the last to 1, e.g. 500 001 becomes 500 002.
                    nummer = z.zahl(1, static_cast<int>(auftraege));
                    if (nummer == mitFuenfzig)
                        nummer = nummer % auftraege + 1;
                }
            }
            // Rows are one minute apart in row order from a fixed start at offset +3600 s, so
            // creations come first and changes follow in time; the ISO text carries the offset.
            const long long sekunde = i * 60;
            const QDateTime zeit =
                QDateTime(QDate(2015, 1, 5), QTime(8, 0), QTimeZone(3600)).addSecs(sekunde);
            sqlite3_bind_int64(st, 1, nummer);
            bindeText(st, 2, zeit.toString(Qt::ISODate).toStdString());
            bindeText(st, 3, kBenutzer[z.zahl(0, 3)]);
            bindeText(st, 4, "buero-" + std::to_string(z.zahl(1, 6)));
            // Creation rows get field "angelegt" and no old or new value; status changes get fixed
            // old and new states, and other fields get two phone numbers of randomly drawn towns.
            if (angelegt) {
                bindeText(st, 5, "angelegt");
                sqlite3_bind_null(st, 6);
                sqlite3_bind_null(st, 7);
            } else {
                const char* feld = kFelder[z.zahl(0, 5)];
                bindeText(st, 5, feld);
                bindeText(st, 6, std::string(feld) == "Status" ? "Erfasst" : z.telefon(z.ort()));
                bindeText(st, 7, std::string(feld) == "Status" ? "Geplant" : z.telefon(z.ort()));
            }
            ok = pruefe(db, sqlite3_step(st), "vardel_verlauf");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        st = nullptr;
    }
    // Recreates every index from schema::indexe() inside the same transaction, after all rows are
    // in.
    for (const schema::Index& i : schema::indexe()) {
        for (const QString& anweisung : i.sql) {
            const QByteArray sql = anweisung.toUtf8();
            ok = ok && pruefe(db, sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr),
                              "CREATE INDEX");
        }
    }
    ok = ok && pruefe(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
    sqlite3_close(db);
    // Any failure deletes the half-made file, so sorgeFuerDatei will not later take a partial file
    // as existing.
    if (!ok) {
        QFile::remove(pfad);
        return 1;
    }
    // The name count adds the common list and the rare formed names.
    out << "Angelegt: " << pfad << " (" << auftraege << " Aufträge, " << kunden << " Auftraggeber; "
        << z.anzahlNachnamen() + z.anzahlSelten() << " Nachnamen, " << z.anzahlOrte() << " Orte, "
        << z.anzahlStrassen() << " Straßen) in " << uhr.elapsed() / 1000.0 << " s" << Qt::endl;
    // There is at least one history row per order, hence the max.
    if (verlaufZeilen > 0)
        out << "Verlauf: " << std::max(verlaufZeilen, auftraege) << " Zeilen; Auftrag "
            << mitFuenfzig << " mit 50 Einträgen" << Qt::endl;
    return 0;
}
