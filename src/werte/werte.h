#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>

// An order and a client as plain values. Each record has one field table: the column of its
// table, what kind of value the field holds, the label the clerk sees beside its control and the
// control's name in the entry frames. The entry frames, storing, the take-over, the printed sheet
// and the CSV file all read these tables; a new field of an order is one more row in
// Auftragsfelder (and its column in the table layout).

// What a field holds, and so how it is stored, shown and written out.
enum class Feldart {
    Text,     // any text; empty counts as no value
    Datum,    // a calendar day: stored yyyy-MM-dd, shown dd.MM.yyyy
    Wahrheit, // yes or no: stored -1 / 0, shown "Ja" / "Nein"
    Auswahl,  // the number of one of a few choices (1, 2, 3)
    Nummer,   // a whole number (the client id)
};

struct Feldbeschreibung {
    int feld;           // the record's enumerator of this row
    const char* spalte; // column of the table (UTF-8)
    Feldart art;
    const char* beschriftung; // the label of its control (UTF-8)
    // The control in the entry frames: an object name, or the stem of a group whose members are
    // named stem_0, stem_1, … (truth value: _0 yes, _1 no; choice k: _k).
    const char* steuerelement;
    int ohneWert = 0; // Auswahl: the choice that stands for no value (0: none is chosen)
};

// The order (one row of T_Gesamt).
struct Auftragsfelder {
    enum Feld {
        MName,
        MWohnort,
        MStrasse,
        MHausnummer,
        MTelefon,
        InnenAussen,
        Wannenvorschlag,
        Bemerkung,
        AustauschAm,
        AustauschAb,
        Schutz,
        AuftragVom,
        Telefonisch,
        MessenAm,
        Leerwohnung,
        LSchluessel,
        LWohnung,
        LTel,
        MPrivat,
        AId,
        Anzahl
    };
    static constexpr const char* tabellenname = "T_Gesamt";
    // In the table's column order.
    static constexpr std::array<Feldbeschreibung, Anzahl> felder = {{
        {MName, "M_Name", Feldart::Text, "Name :", "Text2_0"},
        {MWohnort, "M_Wohnort", Feldart::Text, "Wohnort :", "Text2_1"},
        {MStrasse, "M_Strasse", Feldart::Text, "Strasse :", "Text2_2"},
        {MHausnummer, "M_Hausnummer", Feldart::Text, "Hausnummer :", "Text2_3"},
        {MTelefon, "M_Telefon", Feldart::Text, "Tel. :", "Text2_4"},
        {InnenAussen, "Innen/Aussen", Feldart::Auswahl, "Innen / Aussen", "OptOrt", 3},
        {Wannenvorschlag, "Wannenvorschlag", Feldart::Text, "Wannenvorschlag :", "CmbWanVor"},
        {Bemerkung, "BemErkung", Feldart::Text, "Bemerkungen :", "rtbBemerkung"},
        {AustauschAm, "AustauschAm", Feldart::Datum, "Austausch am :", "Text3_5"},
        {AustauschAb, "AustauschAb", Feldart::Text, "Austausch ab :", "CmbAusAb"},
        {Schutz, "Schutz", Feldart::Auswahl, "Schutzleiter :", "ChkSchutz"},
        {AuftragVom, "AuftragVom", Feldart::Text, "Auftrag vom :", "Text3_4"},
        {Telefonisch, "Telefonisch", Feldart::Wahrheit, "Telefonisch :", "OptTel"},
        {MessenAm, "MessenAm", Feldart::Text, "Messen am:", "Text3_3"},
        {Leerwohnung, "Leerwohnung", Feldart::Wahrheit, "Leerwohnung", "ChkLeerwohnung"},
        {LSchluessel, "L_Schlüssel", Feldart::Text, "Schlüssel :", "Text3_0"},
        {LWohnung, "L_Wohnung", Feldart::Text, "Wohnung :", "Text3_1"},
        {LTel, "L_Tel", Feldart::Text, "Tel.:", "Text3_2"},
        {MPrivat, "M_Privat", Feldart::Wahrheit, "Privat", "Option1"},
        {AId, "A_ID", Feldart::Nummer, "A_ID :", "Text1_5"},
    }};
};

// The client (one row of T_Auftraggeber).
struct Kundenfelder {
    enum Feld { AId, AName, AWohnort, AStrasse, AHausnummer, ATelefon, APrivat, Anzahl };
    static constexpr const char* tabellenname = "T_Auftraggeber";
    static constexpr std::array<Feldbeschreibung, Anzahl> felder = {{
        {AId, "A_ID", Feldart::Nummer, "A_ID :", "Text1_5"},
        {AName, "A_Name", Feldart::Text, "Name :", "Text1_0"},
        {AWohnort, "A_Wohnort", Feldart::Text, "Wohnort :", "Text1_1"},
        {AStrasse, "A_Strasse", Feldart::Text, "Strasse :", "Text1_2"},
        {AHausnummer, "A_Hausnummer", Feldart::Text, "Hausnummer :", "Text1_3"},
        {ATelefon, "A_Telefon", Feldart::Text, "Tel. :", "Text1_4"},
        {APrivat, "A_Privat", Feldart::Wahrheit, "Privat", "Option1"},
    }};
};

namespace werte {

// How a field's value is shown to the clerk: a date as dd.MM.yyyy (a stored text that is no date
// as it is), a truth value as "Ja" / "Nein", numbers and texts as they are; no value is empty.
QString anzeige(Feldart art, const QVariant& wert);

// A value of a field in the form the record keeps: text (null when empty), a date (QDate; a text
// that is no date stays a text), a truth value (bool), a choice or number (qint64), or null.
// Stored forms are read: yyyy-MM-dd for a date, any non-zero number for true, CR LF as a line
// break.
QVariant fuerFeld(Feldart art, const QVariant& wert);

// The value as its column keeps it: a date as yyyy-MM-dd, true as -1 and false as 0, a line
// break as CR LF; null stays null. A text that is no date is kept as typed (the caller decides
// whether that is allowed).
QVariant fuerSpalte(Feldart art, const QVariant& wert);

// The kind of a column of a table of the program; Text for a column no record names.
Feldart artVon(const QString& tabelle, const QString& spalte);
// The columns of a table whose fields are of kind art, in column order.
QStringList spaltenDerArt(const QString& tabelle, Feldart art);

} // namespace werte

// One record of fields F: a value per row of F's field table.
template <typename F> class Wertesatz : public F {
public:
    using Feld = typename F::Feld;
    static constexpr int kAnzahl = int(F::Anzahl);

    static const Feldbeschreibung& beschreibung(Feld f) { return F::felder[size_t(f)]; }
    static QString spalte(Feld f) { return QString::fromUtf8(beschreibung(f).spalte); }
    static QString beschriftung(Feld f) { return QString::fromUtf8(beschreibung(f).beschriftung); }
    static Feldart art(Feld f) { return beschreibung(f).art; }
    static QString tabelle() { return QString::fromUtf8(F::tabellenname); }

    const QVariant& wert(Feld f) const { return m_werte[size_t(f)]; }
    void setze(Feld f, const QVariant& w) { m_werte[size_t(f)] = werte::fuerFeld(art(f), w); }
    bool hat(Feld f) const { return !wert(f).isNull(); }

    QString text(Feld f) const { return werte::anzeige(art(f), wert(f)); }
    bool wahr(Feld f) const { return hat(f) && wert(f).toBool(); }
    std::optional<qint64> zahl(Feld f) const {
        return hat(f) && wert(f).typeId() == QMetaType::LongLong
                   ? std::optional<qint64>(wert(f).toLongLong())
                   : std::nullopt;
    }
    // A date field that holds a text which is no date.
    bool unlesbaresDatum(Feld f) const {
        return art(f) == Feldart::Datum && hat(f) && wert(f).typeId() != QMetaType::QDate;
    }

    // A row read from the table, by column name; columns it lacks are null.
    static Wertesatz ausZeile(const QHash<QString, QVariant>& zeile) {
        Wertesatz s;
        for (int i = 0; i < kAnzahl; ++i)
            s.setze(Feld(i), zeile.value(spalte(Feld(i))));
        return s;
    }
    // The record as its columns keep it, in the table's column order.
    QList<std::pair<QString, QVariant>> zeile() const {
        QList<std::pair<QString, QVariant>> z;
        z.reserve(kAnzahl);
        for (int i = 0; i < kAnzahl; ++i)
            z.append({spalte(Feld(i)), werte::fuerSpalte(art(Feld(i)), wert(Feld(i)))});
        return z;
    }

    bool operator==(const Wertesatz& b) const { return m_werte == b.m_werte; }

private:
    std::array<QVariant, size_t(F::Anzahl)> m_werte{};
};

using Auftrag = Wertesatz<Auftragsfelder>;
using Kunde = Wertesatz<Kundenfelder>;

// A vacant flat: the order says so, or it names a contact there.
inline bool istLeerwohnung(const Auftrag& a) {
    return a.wahr(Auftrag::Leerwohnung) || a.hat(Auftrag::LSchluessel) ||
           a.hat(Auftrag::LWohnung) || a.hat(Auftrag::LTel);
}
