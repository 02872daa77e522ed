#include "schema.h"

#include "planung.h"
#include "volltext.h"
#include "werte.h"

namespace schema {

QString q(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString einfuegen(const QString& tabelle, const QStringList& felder) {
    QStringList namen;
    for (const QString& f : felder)
        namen << q(f);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(q(tabelle), namen.join(QStringLiteral(", ")),
             QStringList(felder.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

namespace {

struct Eintrag {
    const char* name;
    Art art;
};
struct Layout {
    const char* tabelle;
    QList<Eintrag> felder;
};

constexpr Art T = Art::Text;
constexpr Art Z = Art::Zahl;

// The columns of a record's table, in the order of its field table: texts and dates are stored as
// text, truth values and options as whole numbers. An order or a client gets a new column by a new
// row in its field table alone.
template <typename Satz> QList<Eintrag> spaltenVon() {
    QList<Eintrag> l;
    for (const Feldbeschreibung& f : Satz::felder)
        l.append({f.spalte, f.art == Feldart::Text || f.art == Feldart::Datum ? T : Z});
    return l;
}

// The five tables with their fields in column order. T_Auftraggeber's first field "A_ID" is the
// counter of the clients.
const QList<Layout>& layout() {
    static const QList<Layout> l = [] {
        QList<Eintrag> kunden = spaltenVon<Kunde>();
        kunden.first().art = Art::Zaehler;
        return QList<Layout>{
            {"T_Auftraggeber", kunden},
            {"T_Gesamt", spaltenVon<Auftrag>()},
            {"T_Wannen", {{"Wannenvorschlag", T}}},
            {"T_Uhrzeit", {{"Uhrzeit", T}}},
            {"T_Version", {{"Version", T}}},
        };
    }();
    return l;
}

const Layout* finde(const QString& tabelle) {
    for (const Layout& t : layout())
        if (tabelle == QString::fromUtf8(t.tabelle))
            return &t;
    return nullptr;
}

// The search windows' filters (prefix, letter case ignored). The order search's usual filter,
// name and town, is narrowed by one index on both; a name alone reads the same index.
const QList<QPair<const char*, QList<const char*>>> kGesucht = {
    {"T_Auftraggeber", {"A_Name"}},    {"T_Auftraggeber", {"A_Wohnort"}},
    {"T_Auftraggeber", {"A_Strasse"}}, {"T_Gesamt", {"M_Name", "M_Wohnort"}},
    {"T_Gesamt", {"M_Wohnort"}},       {"T_Gesamt", {"M_Strasse"}},
};

// The text fields a clerk sorts the grids by: both engines keep an index for each, in German
// order, so the first screen of such a sort reads a few pages of the index.
const QList<QPair<const char*, const char*>> kSortiert = {
    {"T_Gesamt", "M_Name"},          {"T_Gesamt", "M_Wohnort"},      {"T_Gesamt", "M_Strasse"},
    {"T_Gesamt", "AustauschAm"},     {"T_Gesamt", "AuftragVom"},     {"T_Auftraggeber", "A_Name"},
    {"T_Auftraggeber", "A_Wohnort"}, {"T_Auftraggeber", "A_Strasse"}};

} // namespace

QString anzahlTrigger(const QString& tabelle, QLatin1String art) {
    return QStringLiteral("vardel_anzahl_%1_%2").arg(tabelle, art);
}

QString versionEintragen() {
    return QStringLiteral("INSERT INTO \"T_Version\" (\"Version\") VALUES ('%1')").arg(kVersion);
}

QStringList tabellenNamen() {
    QStringList n;
    for (const Layout& t : layout())
        n << QString::fromUtf8(t.tabelle);
    return n;
}

QList<Feld> felder(const QString& tabelle) {
    QList<Feld> r;
    if (const Layout* t = finde(tabelle))
        for (const Eintrag& f : t->felder)
            r.append({QString::fromUtf8(f.name), f.art});
    return r;
}

QStringList feldNamen(const QString& tabelle) {
    QStringList n;
    for (const Feld& f : felder(tabelle))
        n << f.name;
    return n;
}

bool ganzzahlFeld(const QString& tabelle, const QString& feld) {
    for (const Feld& f : felder(tabelle))
        if (f.name == feld)
            return f.art != Art::Text;
    return false;
}

bool zaehlerFeld(const QString& tabelle, const QString& feld) {
    for (const Feld& f : felder(tabelle))
        if (f.name == feld)
            return f.art == Art::Zaehler;
    return false;
}

QList<QPair<QString, QStringList>> gesuchteFelder() {
    QList<QPair<QString, QStringList>> r;
    for (const auto& [tabelle, felder] : kGesucht) {
        QStringList n;
        for (const char* f : felder)
            n << QString::fromUtf8(f);
        r.append({QString::fromUtf8(tabelle), n});
    }
    return r;
}

QList<QPair<QString, QString>> sortierteFelder() {
    QList<QPair<QString, QString>> r;
    for (const auto& [t, f] : kSortiert)
        r.append({QString::fromUtf8(t), QString::fromUtf8(f)});
    return r;
}

QString deutscherSchluessel(const QString& feldSql) {
    // lower() folds A to Z only; the umlauts of both cases and ß are replaced after it. Nothing
    // else changes, so every other text keeps the order of its characters' codes.
    static const QList<QPair<QString, QString>> ersatz = {
        {QStringLiteral("ä"), QStringLiteral("a")},  {QStringLiteral("Ä"), QStringLiteral("a")},
        {QStringLiteral("ö"), QStringLiteral("o")},  {QStringLiteral("Ö"), QStringLiteral("o")},
        {QStringLiteral("ü"), QStringLiteral("u")},  {QStringLiteral("Ü"), QStringLiteral("u")},
        {QStringLiteral("ß"), QStringLiteral("ss")}, {QStringLiteral("ẞ"), QStringLiteral("ss")}};
    QString a = QStringLiteral("lower(%1)").arg(feldSql);
    for (const auto& [von, nach] : ersatz)
        a = QStringLiteral("replace(%1, '%2', '%3')").arg(a, von, nach);
    return a;
}

bool kopfIndex(const QString& tabelle, const QString& feld) {
    for (const auto& [t, f] : kSortiert)
        if (tabelle == QLatin1String(t) && feld == QLatin1String(f))
            return true;
    return false;
}

namespace {
// One index per field a clerk sorts by, on the German order of its text: a header sort reads its
// first screen from it, both ways.
QList<Index> sortierIndexe() {
    QList<Index> l;
    for (const auto& [t, f] : kSortiert) {
        const QString tabelle = QString::fromUtf8(t);
        const QString feld = QString::fromUtf8(f);
        const QString name = tabelle + QLatin1Char('_') + feld + QStringLiteral("_sortiert");
        l << Index{tabelle,
                   QStringLiteral("INDEX"),
                   {name},
                   {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                        .arg(q(name), q(tabelle), deutscherSchluessel(q(feld)))},
                   {}};
    }
    return l;
}
} // namespace

namespace {
// The tables of the planning (fitters, firm, who does which order) and the index the week's
// orders are read through: an older file gets them like a missing index.
QList<Index> planungsTabellen() {
    const QStringList anlage = planung::tabellenAnlage(false);
    const QStringList namen{planung::kFirma, planung::kMonteur, planung::kEinsatz};
    QList<Index> l;
    for (int i = 0; i < namen.size(); ++i)
        l << Index{namen[i], QStringLiteral("TABLE"), {namen[i]}, {anlage[i]}, {}};
    l << Index{QStringLiteral("T_Gesamt"),
               QStringLiteral("INDEX"),
               {planung::kDatumsIndex},
               {planung::indexAnlage()},
               {}};
    return l;
}
} // namespace

namespace {
// The order number in the file, in plain SQL only (any SQLite client keeps it right): the column
// with its unique index, the counter, and the orders numbered once in stored order after the
// highest number given so far. Three triggers keep the counter ahead of every number, also for
// rows a plain SQLite client stores: a row stored without a number gets the next one, a row stored
// or changed with a number of its own moves the counter up to it.
QList<Index> nummernIndexe() {
    const QString g = q(QStringLiteral("T_Gesamt"));
    const QString n = q(kAuftragsnummer);
    const QString z = q(kZaehlerTabelle);
    const QString wo = QStringLiteral("\"Name\" = 'Auftragsnummer'");
    const QString anlegen =
        QStringLiteral(
            "INSERT OR IGNORE INTO %1 (\"Name\", \"Wert\") VALUES ('Auftragsnummer', 0);")
            .arg(z);
    // The counter is never below the highest number in the table.
    const QString hoechste =
        QStringLiteral("UPDATE %1 SET \"Wert\" = max(\"Wert\", (SELECT coalesce(max(%2), 0) FROM "
                       "%3)) WHERE %4;")
            .arg(z, n, g, wo);
    const QString neu = QStringLiteral("vardel_auftragsnummer_neu");
    const QString gegeben = QStringLiteral("vardel_auftragsnummer_gegeben");
    const QString geaendert = QStringLiteral("vardel_auftragsnummer_geaendert");
    const QString verlauf = q(kVerlaufTabelle);
    const QStringList tabellen{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Name\" TEXT PRIMARY KEY, \"Wert\" "
                       "INTEGER NOT NULL)")
            .arg(z),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY, \"Status\" TEXT "
                       "NOT NULL, \"StatusVorher\" TEXT)")
            .arg(q(kAuftragTabelle), n),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Nr\" INTEGER PRIMARY KEY, %2 INTEGER NOT "
                       "NULL, \"Zeit\" TEXT NOT NULL, \"Benutzer\" TEXT, \"Arbeitsplatz\" TEXT, "
                       "\"Feld\" TEXT NOT NULL, \"Alt\" TEXT, \"Neu\" TEXT)")
            .arg(verlauf, n)};
    return {
        Index{QStringLiteral("T_Gesamt"),
              QStringLiteral("INDEX"),
              {kNummernIndex},
              {tabellen.at(0), tabellen.at(1), tabellen.at(2), anlegen, hoechste,
               QStringLiteral("WITH f AS (SELECT rowid AS r, row_number() OVER (ORDER BY rowid) "
                              "AS nr FROM %1 WHERE %2 IS NULL) UPDATE %1 SET %2 = f.nr + (SELECT "
                              "\"Wert\" FROM %3 WHERE %4) FROM f WHERE %1.rowid = f.r")
                   .arg(g, n, z, wo),
               hoechste,
               QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(q(kNummernIndex), g, n)},
              {},
              n + QStringLiteral(" INTEGER"),
              // A large file is numbered in steps of 100 000 orders, the counter moving on with
              // each step, so that no step holds the file for long.
              {tabellen.at(0), tabellen.at(1), tabellen.at(2), anlegen, hoechste},
              {QStringLiteral("WITH g AS (SELECT rowid AS r FROM %1 WHERE %2 IS NULL ORDER BY "
                              "rowid LIMIT 100000), f AS (SELECT r, row_number() OVER (ORDER BY "
                              "r) AS nr FROM g) UPDATE %1 SET %2 = f.nr + (SELECT \"Wert\" FROM "
                              "%3 WHERE %4) FROM f WHERE %1.rowid = f.r")
                   .arg(g, n, z, wo),
               QStringLiteral("UPDATE %1 SET \"Wert\" = \"Wert\" + ? WHERE %2").arg(z, wo)}},
        Index{QStringLiteral("T_Gesamt"),
              QStringLiteral("TRIGGER"),
              {neu, gegeben, geaendert},
              {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN "
                              "new.%3 IS NULL BEGIN %4 %5 UPDATE %6 SET \"Wert\" = \"Wert\" + 1 "
                              "WHERE %7; UPDATE %2 SET %3 = (SELECT \"Wert\" FROM %6 WHERE %7) "
                              "WHERE rowid = new.rowid; END")
                   .arg(q(neu), g, n, anlegen, hoechste, z, wo),
               QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN new.%3 IS "
                              "NOT NULL BEGIN %4 UPDATE %5 SET \"Wert\" = max(\"Wert\", new.%3) "
                              "WHERE %6; END")
                   .arg(q(gegeben), g, n, anlegen, z, wo),
               QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %3 ON %2 WHEN "
                              "new.%3 IS NOT NULL BEGIN %4 UPDATE %5 SET \"Wert\" = "
                              "max(\"Wert\", new.%3) WHERE %6; END")
                   .arg(q(geaendert), g, n, anlegen, z, wo)},
              {}},
        // The history of one order is read by its number, newest first; the status filter of
        // the order search by the state.
        Index{kVerlaufTabelle,
              QStringLiteral("INDEX"),
              {QStringLiteral("vardel_verlauf_nummer")},
              {QStringLiteral("CREATE INDEX IF NOT EXISTS \"vardel_verlauf_nummer\" ON %1 (%2, "
                              "\"Nr\")")
                   .arg(verlauf, n)},
              {}},
        Index{kAuftragTabelle,
              QStringLiteral("INDEX"),
              {QStringLiteral("vardel_auftrag_status")},
              {QStringLiteral("CREATE INDEX IF NOT EXISTS \"vardel_auftrag_status\" ON %1 "
                              "(\"Status\")")
                   .arg(q(kAuftragTabelle))},
              {}},
    };
}
} // namespace

bool eigenesFeld(const QString& tabelle, const QString& feld) {
    return tabelle == QLatin1String("T_Gesamt") && feld == kAuftragsnummer;
}

QStringList eigeneTabellen() {
    return {kAuftragTabelle, kVerlaufTabelle};
}

QList<Index> indexe() {
    // Name and town of the tenant together: the order search's usual filter is read from the
    // index alone; the town on its own for the filters and header sorts that start there (the
    // street is left to a scan: another index would cost every store and a fifth of the file).
    // The client register: name, town and street as in its search window, and the phone number,
    // which narrows the duplicate test to a few rows.
    const auto index = [](const QString& tabelle, const QStringList& felder) {
        QStringList teile;
        for (const QString& f : felder)
            teile << q(f) + QStringLiteral(" COLLATE NOCASE");
        const QString name = tabelle + QLatin1Char('_') + felder.join(QLatin1Char('_'));
        return Index{tabelle,
                     QStringLiteral("INDEX"),
                     {name},
                     {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(q(name), q(tabelle), teile.join(QStringLiteral(", ")))},
                     felder};
    };
    // The count of a large table, kept by two triggers in a table of its own: opening a grid then
    // reads one row instead of counting the table. Made in one transaction with the count of the
    // moment, so it starts right.
    const auto zaehler = [](const QString& tabelle) {
        const QString neu = anzahlTrigger(tabelle, QLatin1String("neu"));
        const QString weg = anzahlTrigger(tabelle, QLatin1String("weg"));
        const QString t = q(tabelle);
        const QString wert = QLatin1Char('\'') + tabelle + QLatin1Char('\'');
        return Index{
            tabelle,
            QStringLiteral("TRIGGER"),
            {neu, weg},
            {QStringLiteral("CREATE TABLE IF NOT EXISTS \"vardel_anzahl\" (\"tabelle\" TEXT "
                            "PRIMARY KEY, \"anzahl\" INTEGER NOT NULL)"),
             QStringLiteral("INSERT OR REPLACE INTO \"vardel_anzahl\" VALUES (%1, (SELECT "
                            "COUNT(*) FROM %2))")
                 .arg(wert, t),
             QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN UPDATE "
                            "\"vardel_anzahl\" SET \"anzahl\" = \"anzahl\" + 1 WHERE "
                            "\"tabelle\" = %3; END")
                 .arg(q(neu), t, wert),
             QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN UPDATE "
                            "\"vardel_anzahl\" SET \"anzahl\" = \"anzahl\" - 1 WHERE "
                            "\"tabelle\" = %3; END")
                 .arg(q(weg), t, wert)},
            {}};
    };
    const QString g = QStringLiteral("T_Gesamt");
    const QString a = QStringLiteral("T_Auftraggeber");
    return nummernIndexe() +
           QList<Index>{
               index(g, {QStringLiteral("M_Name"), QStringLiteral("M_Wohnort")}),
               index(g, {QStringLiteral("M_Wohnort")}),
               // The orders of one client (the information a private client may ask for).
               Index{g,
                     QStringLiteral("INDEX"),
                     {QStringLiteral("T_Gesamt_A_ID")},
                     {QStringLiteral("CREATE INDEX IF NOT EXISTS \"T_Gesamt_A_ID\" ON %1 "
                                     "(\"A_ID\")")
                          .arg(q(g))},
                     {}},
               zaehler(g),
               index(a, {QStringLiteral("A_Name"), QStringLiteral("A_Wohnort")}),
               index(a, {QStringLiteral("A_Wohnort")}),
               index(a, {QStringLiteral("A_Strasse")}),
               index(a, {QStringLiteral("A_Telefon")}),
               zaehler(a),
           } +
           sortierIndexe() + volltext::indexe() + volltext::werteIndexe() + planungsTabellen();
}

QVariantList anzahlParameter(const QString& tabelle) {
    return {tabelle, tabelle, anzahlTrigger(tabelle, QLatin1String("neu")),
            anzahlTrigger(tabelle, QLatin1String("weg"))};
}
QStringList gezaehlteTabellen() {
    return {QStringLiteral("T_Gesamt"), QStringLiteral("T_Auftraggeber")};
}
} // namespace schema
