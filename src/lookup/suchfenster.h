#pragma once

#include "auskunft.h"
#include "gitterbasis.h"
#include "monteurspalte.h"
#include "uebernahme.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace lookup {

// A grid window with a filter frame: three boxes for the beginnings of name, town and street,
// the menu "&Filter" with "&An", and the caption suffix showing whether a filter is active.
// Filters narrow the result cumulatively until FilterRoutineKeine shows the whole table again.
class SuchFenster : public GitterFenster {
    Q_OBJECT
public:
    QGroupBox* Frame1;
    std::array<QLabel*, 3> Label1{};
    std::array<QLineEdit*, 3> Text1{};
    QMenu* M_K;
    std::array<QAction*, 1> M_K1{}; // "&An"

    void FilterRoutine() override;
    void FilterRoutineKeine() override;
    // Applies clauses to the current result (which they narrow further).
    void FilterAnwenden(const QList<filter::Klausel>& klauseln);
    // "&An": the filter on when none is active, else off.
    void M_K1_Click();
    // The clauses the frame gives now, in their order; empty boxes give none.
    virtual QList<filter::Klausel> FilterKlauseln() const;

    // "Auskunft zur Person …" in "&Datei": what the database holds about the person of the
    // current row, as a PDF and a CSV (auskunftsbefehl.h).
    QAction* M_Auskunft = nullptr;
    void AuskunftZurPerson();

protected:
    struct Rahmen {
        int hoehe;                        // frame height, twips
        std::array<const char*, 3> texte; // captions of Label1(0..2)
        std::array<const char*, 3> felder;
        int strasseLinks; // left edge of Text1(2)
    };
    SuchFenster(Fenster f, const Rahmen& r);
    void setzeLadeTitel() override;
    void setzeFilterTitel(bool aktiv);
    // The person a row stands for (nullopt: none, e.g. a firm).
    virtual std::optional<auskunft::Person> personDerZeile(const Datensatz& zeile) const = 0;

private:
    std::array<QString, 3> m_felder;
};

// Client search (T_Auftraggeber): read-only; kind boxes "&Privat"/"&Firma".
class frmAufgeber : public SuchFenster {
    Q_OBJECT
public:
    frmAufgeber();
    std::array<QCheckBox*, 2> Check1{};

    QList<filter::Klausel> FilterKlauseln() const override;
    void FilterRoutineKeine() override;
    // Keeps at least one kind box ticked.
    void Check1_Click(int index);

signals:
    // "Ü&bernehmen" or "zuordnen" on a client: its stored values by field name.
    void auftraggeberGewaehlt(const lookup::Datensatz& kunde);

protected:
    void Uebernahme() override;
    std::optional<auskunft::Person> personDerZeile(const Datensatz& zeile) const override;
};

// Order search (T_Gesamt): rows may be changed; the take-over loads a whole order with its client.
// Besides the three boxes it filters by the order number and the state ("Alle" at first, so that
// nothing changes until the clerk chooses one); the state is changed in the column "Status".
class frmAlles : public SuchFenster {
    Q_OBJECT
public:
    frmAlles();

    QLabel* LabelNummer;
    QLineEdit* TextNummer; // digits only: one order by its number
    QLabel* LabelStatus;
    QComboBox* CmbStatus; // "Alle", "Offen", then every state

    QList<filter::Klausel> FilterKlauseln() const override;
    void FilterRoutineKeine() override;

    // "Verlauf …", after "Als CSV exportieren …": the history of the current order.
    QAction* M_Verlauf;
    void VerlaufZeigen();

    // "Auswahl drucken …" and "Auswahl als PDF speichern …", after "Als CSV exportieren …".
    QAction* M_AuswahlDrucken;
    QAction* M_AuswahlPdf;
    // One complete sheet per selected order (markierteZeilen()), in one print job / one PDF.
    void AuswahlDrucken();
    void AuswahlAlsPdf();
    // "Mieteranschreiben …": the letters of the selected orders.
    QAction* M_Anschreiben;
    void Mieteranschreiben();
    // The column "Monteur" (null when the load failed).
    Monteurspalte* monteure = nullptr;

signals:
    // "Ü&bernehmen" or "zuordnen" on an order: its stored values by field name.
    void auftragGewaehlt(const lookup::Datensatz& auftrag);
    // "Mieteranschreiben …": the order numbers of the selected rows.
    void anschreibenGewuenscht(const QList<qint64>& nummern);

protected:
    void Uebernahme() override;
    std::optional<auskunft::Person> personDerZeile(const Datensatz& zeile) const override;
};

} // namespace lookup
