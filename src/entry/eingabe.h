#pragma once

#include "werte.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The three entry frames of the main window: tenant ("Mieter :"), client ("Auftraggeber :") and
// order data ("Auftragsdaten :"). The controls are the working copy of one order; other parts of
// the program read and write them under these names. Arrays keep the indices of the form, so
// OptOrt and ChkSchutz use 1..3 and leave index 0 empty.
class Eingabe : public QWidget {
    Q_OBJECT
public:
    explicit Eingabe(QWidget* parent = nullptr);

    // Frames
    QGroupBox* Frame1; // "Auftraggeber :"
    QGroupBox* Frame2; // "Mieter :"
    QGroupBox* Frame3; // "Auftragsdaten :"

    // Tenant
    std::array<QLabel*, 5> Mieter{};
    std::array<QLineEdit*, 5> Text2{};
    std::array<QRadioButton*, 4> OptOrt{}; // 1 "Innen", 2 "Aussen", 3 "Nicht bekannt"
    std::array<QPushButton*, 2> cmdMieter{};

    // Client
    std::array<QLabel*, 6> Auftraggeber{};
    std::array<QLineEdit*, 6> Text1{};      // 5 = A_ID, disabled
    std::array<QRadioButton*, 2> Option1{}; // 0 "&Privat", 1 "&Firma"
    std::array<QPushButton*, 2> cmdAuftraggeber{};

    // Order data
    QCheckBox* ChkLeerwohnung;
    std::array<QLabel*, 3> lbLeer{};
    std::array<QLineEdit*, 6> Text3{};
    std::array<QLabel*, 8> Label1{};
    std::array<QRadioButton*, 2> OptTel{}; // 0 "Ja", 1 "Nein"
    QComboBox* CmbWanVor;
    std::array<QCheckBox*, 4> ChkSchutz{}; // 1 "Ja", 2 "Nein", 3 "neu angelegt"; disabled
    QComboBox* CmbAusAb;
    QPlainTextEdit* rtbBemerkung;

    // Enables the three vacant-flat boxes when "Leerwohnung" is ticked; empties and disables them
    // otherwise. Runs on every change of the box.
    void ChkLeerwohnung_Click();

    // Empties one group of entry fields: 1 client (Text1), 2 tenant (Text2), 3 order data (Text3,
    // both combo texts, remarks, "Leerwohnung"). Other groups do nothing. An index the group lacks
    // stops it with a message.
    void Loesche(int erster, int letzter, int gruppe);

    // True when the client id and the five tenant fields are filled (blanks count as filled): what
    // an order needs before it can be stored.
    bool DatenVollstaendig() const;

    // The first required field that is empty: the first empty tenant box, else the client's name
    // box when the client id is missing (the id itself cannot be typed); nullptr when complete.
    QWidget* erstesLeeresPflichtfeld() const;

    // Unsaved data. The frames' contents (every text and choice) are remembered when they are
    // stored, printed or taken over; ungesichert() is true when they differ from that and hold
    // some text (empty frames have nothing to lose).
    QStringList inhalt() const;
    void merkeStand();
    bool ungesichert() const;

    // The stored order the frames hold, taken over from the order search or stored from here: its
    // number and its values as they were read or written then; no number for a new order. Emptying
    // the tenant boxes starts a new order.
    std::optional<qint64> auftragsnummer() const { return m_nummer; }
    const Auftrag& gespeicherterAuftrag() const { return m_gespeichert; }
    void merkeAuftrag(std::optional<qint64> nummer, const Auftrag& stand = Auftrag());
    // The frames were just stored as a new order: true while they still hold exactly that.
    void merkeNeuGespeichert();
    bool ebenNeuGespeichert() const;

    // The control a message named: the main window puts the focus there once it takes the
    // clerk's input again. nimmFokusDanach() hands it out once.
    void fokusDanach(QWidget* w);
    QWidget* nimmFokusDanach();

    // Room for the three frames with a margin right and below.
    QSize sizeHint() const override;

    // Tab order of the frames, first control to last (enabled or not).
    QList<QWidget*> tabReihenfolge() const;

    // Vertical offset (twips) of the window's layout rows that lie above this widget: the frames'
    // positions are given for a client area that starts with the 420-twip toolbar.
    static constexpr int kToolbarTwips = 420;

    // Where the focus goes back to for a control w that had it: w itself while it can take the
    // focus, else the next stop of the tab order after it; nullptr when w is not a control of the
    // frames.
    QWidget* fokusZiel(QWidget* w) const;

private:
    static bool istTabHalt(QWidget* w);

    QStringList m_gemerkt;
    std::optional<qint64> m_nummer;
    Auftrag m_gespeichert;
    QStringList m_neuGespeichert;
    QPointer<QWidget> m_fokusDanach;

signals:
    // The stored order the frames hold changed (another number, or none).
    void auftragsnummerGeaendert();
    // A line for the status bar about the order just stored ("Auftrag 4711 gespeichert").
    void statusmeldung(const QString& text);

protected:
    // Tab and Shift+Tab follow tabReihenfolge(), passing over disabled controls; an option group
    // is one stop.
    bool focusNextPrevChild(bool next) override;
};
