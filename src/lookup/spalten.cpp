/*
 * Maps a table and field name to a column caption and, for coded fields, a list of value-to-text
 * choices, and turns a stored value into its choice text. The captions live in one static table of
 * four tables, indexed by table and field on first use. Unknown tables or fields fall back to the
 * field name as caption and an empty choice list.
 */
#include "spalten.h"

#include <QHash>

namespace lookup {

namespace {

struct Spalte {
    const char* feld;
    const char* titel;
    // Null for free-text fields; otherwise one of the static lists below, which live as long as
    // the program.
    const QList<Wahl>* wahl;
};

// Ja is stored as -1 and Nein as 0; any other number shows as the number itself.
const QList<Wahl> kJaNein = {{-1, QStringLiteral("Ja")}, {0, QStringLiteral("Nein")}};
const QList<Wahl> kOrt = {{1, QStringLiteral("Innen")},
                          {2, QString::fromUtf8("Außen")},
                          {3, QStringLiteral("Nicht bekannt")}};
const QList<Wahl> kSchutz = {
    {1, QStringLiteral("Ja")}, {2, QStringLiteral("Nein")}, {3, QStringLiteral("neu angelegt")}};
// Returned by wahlen for fields without choices, so callers always get a valid reference.
const QList<Wahl> kKeine;

// Captions in the words of the main window's labels.
const QHash<QString, QList<Spalte>>& spalten() {
    // Built once on the first call; lookups by table and field name are case-sensitive.
    static const QHash<QString, QList<Spalte>> s = {
        {QStringLiteral("T_Auftraggeber"),
         {{"A_ID", "Nr.", nullptr},
          {"A_Name", "Name", nullptr},
          {"A_Wohnort", "Wohnort", nullptr},
          {"A_Strasse", "Strasse", nullptr},
          {"A_Hausnummer", "Hausnummer", nullptr},
          {"A_Telefon", "Tel.", nullptr},
          {"A_Privat", "Privat", &kJaNein}}},
        {QStringLiteral("T_Gesamt"),
         {{"M_Name", "Name", nullptr},
          {"M_Wohnort", "Wohnort", nullptr},
          {"M_Strasse", "Strasse", nullptr},
          {"M_Hausnummer", "Hausnummer", nullptr},
          {"M_Telefon", "Tel.", nullptr},
          {"Innen/Aussen", "Innen/Außen", &kOrt},
          {"Wannenvorschlag", "Wannenvorschlag", nullptr},
          {"BemErkung", "Bemerkung", nullptr},
          {"AustauschAm", "Austausch am", nullptr},
          {"AustauschAb", "Austausch ab", nullptr},
          {"Schutz", "Schutzleiter", &kSchutz},
          {"AuftragVom", "Auftrag vom", nullptr},
          {"Telefonisch", "Telefonisch", &kJaNein},
          {"MessenAm", "Messen am", nullptr},
          {"Leerwohnung", "Leerwohnung", &kJaNein},
          {"L_Schlüssel", "Schlüssel", nullptr},
          {"L_Wohnung", "Wohnung (Schlüssel)", nullptr},
          {"L_Tel", "Tel. (Schlüssel)", nullptr},
          {"M_Privat", "Privat", &kJaNein},
          {"A_ID", "Auftraggeber-Nr.", nullptr},
          {"Auftragsnummer", "Auftragsnummer", nullptr}}},
        {QStringLiteral("T_Wannen"), {{"Wannenvorschlag", "Wannenvorschlag", nullptr}}},
        {QStringLiteral("T_Uhrzeit"), {{"Uhrzeit", "Uhrzeit", nullptr}}},
    };
    return s;
}

struct Info {
    QString titel;
    const QList<Wahl>* wahl;
};

// The table above by table and field name, built once.
const Info* finde(const QString& tabelle, const QString& feld) {
    // Converts the UTF-8 literals such as "L_Schlüssel" into QString keys once; a field repeated
    // within one table would keep its later entry.
    static const QHash<QString, QHash<QString, Info>> index = [] {
        QHash<QString, QHash<QString, Info>> i;
        for (auto t = spalten().cbegin(); t != spalten().cend(); ++t)
            for (const Spalte& s : t.value())
                i[t.key()].insert(QString::fromUtf8(s.feld), {QString::fromUtf8(s.titel), s.wahl});
        return i;
    }();
    const auto t = index.constFind(tabelle);
    if (t == index.constEnd())
        return nullptr;
    const auto f = t->constFind(feld);
    // The pointer goes into the static index and stays valid for the program's life.
    return f == t->constEnd() ? nullptr : &*f;
}

} // namespace

QString spaltenTitel(const QString& tabelle, const QString& feld) {
    const Info* s = finde(tabelle, feld);
    // Unknown table or field: the field name itself serves as the caption.
    return s ? s->titel : feld;
}

const QList<Wahl>& wahlen(const QString& tabelle, const QString& feld) {
    const Info* s = finde(tabelle, feld);
    return s && s->wahl ? *s->wahl : kKeine;
}

QString wahlText(const QList<Wahl>& wahl, const QVariant& wert) {
    // An invalid or null value shows as empty text rather than as a choice.
    if (!wert.isValid() || wert.isNull())
        return QString();
    bool zahl = false;
    const qlonglong n = wert.toLongLong(&zahl);
    // Numbers are matched against the choices: 2 with kOrt gives "Außen", 7 matches nothing and
    // shows as "7"; values that are not numbers show as their own text.
    if (zahl)
        for (const Wahl& w : wahl)
            if (w.wert == n)
                return w.text;
    return wert.toString();
}

} // namespace lookup
