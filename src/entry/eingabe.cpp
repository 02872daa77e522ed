/*
 * Builds the three entry frames from fixed twips positions and keeps the state of the order they
 * hold. Every text and choice is flattened by inhalt() into one list. That list is compared with
 * snapshots taken by merkeStand and merkeNeuGespeichert to tell whether the frames are unsaved or
 * were just stored. Tab handling follows tabReihenfolge(): istTabHalt skips disabled controls and
 * turns each option group into one stop. Loesche, ChkLeerwohnung_Click and merkeAuftrag together
 * keep the vacant-flat boxes and the stored order number in step with what the clerk empties.
 */
#include "eingabe.h"

#include "dialoge.h"
#include "startzustand.h"
#include "tippen.h"
#include "twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

namespace {

// Yellow marks the tenant and client text boxes; green marks the client id box.
const QColor kGelb(255, 255, 0);
const QColor kGruen(0, 255, 0);

// The base colour is set for the active, inactive and disabled groups alike, so a disabled box
// such as the client id keeps its colour.
void faerbe(QWidget* w, const QColor& farbe) {
    QPalette p = w->palette();
    for (auto gruppe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(gruppe, QPalette::Base, farbe);
    w->setPalette(p);
}

// The name and the geometry, converted from twips, are set in one call, and the widget is returned
// typed so each construction stays a single expression.
template <typename W> W* setze(W* w, const QString& name, int l, int o, int b, int h) {
    w->setObjectName(name);
    w->setGeometry(twipsRect(l, o, b, h));
    return w;
}

QLabel* label(QWidget* eltern, const QString& name, const QString& text, int l, int o, int b,
              int h) {
    auto* lb = setze(new QLabel(text, eltern), name, l, o, b, h);
    lb->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return lb;
}

// Texts are stored as typed or pasted: a box never cuts one (a line edit's own limit is 32 767
// characters).
constexpr int kOhneGrenze = std::numeric_limits<int>::max();

// No length limit is set, and ohneAuswahlBeimTab is applied to every box; the colour is optional,
// and the order-data boxes keep the default.
QLineEdit* textbox(QWidget* eltern, const QString& name, int l, int o, int b, int h,
                   const QColor* farbe = nullptr) {
    auto* t = setze(new QLineEdit(eltern), name, l, o, b, h);
    ohneAuswahlBeimTab(t);
    t->setMaxLength(kOhneGrenze);
    if (farbe)
        faerbe(t, *farbe);
    return t;
}

// Buttons are drawn in bold.
QPushButton* knopf(QWidget* eltern, const QString& name, const QString& text, int l, int o, int b,
                   int h) {
    auto* k = setze(new QPushButton(text, eltern), name, l, o, b, h);
    QFont f = k->font();
    f.setBold(true);
    k->setFont(f);
    // Enter clicks the button that has the focus, as Space does.
    k->setAutoDefault(true);
    return k;
}

// Builds names such as "Text2_3" from a prefix and an index.
QString idx(const char* name, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i);
}

} // namespace

Eingabe::Eingabe(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Eingabe"));
    QFont schrift(QStringLiteral("Arial"));
    schrift.setPointSizeF(9.75);
    setFont(schrift);
    // The positions below are measured from a client area that includes the toolbar; this widget
    // starts below the toolbar, so each frame's top is reduced by its height.
    const int dy = kToolbarTwips;

    // Tenant
    Frame2 = setze(new QGroupBox(QStringLiteral("Mieter :"), this), QStringLiteral("Frame2"), 240,
                   720 - dy, 11175, 2175);
    // Each row of the position tables is {left, top, width, height} in twips, for the label or box
    // with the same index.
    const char* mieterText[5] = {"Name :", "Wohnort :", "Strasse :", "Hausnummer :", "Tel. :"};
    const int mieterLabel[5][4] = {{250, 360, 1300, 255},
                                   {250, 740, 1300, 375},
                                   {250, 1120, 1300, 495},
                                   {250, 1500, 1300, 375},
                                   {5640, 1120, 700, 375}};
    const int mieterText2[5][4] = {{1680, 300, 4000, 375},
                                   {1680, 680, 4000, 375},
                                   {1680, 1060, 4000, 375},
                                   {1680, 1440, 4000, 375},
                                   {6480, 1060, 2535, 375}};
    for (int i = 0; i < 5; ++i) {
        const auto& l = mieterLabel[i];
        const auto& t = mieterText2[i];
        Mieter[i] = label(Frame2, idx("Mieter", i), QString::fromUtf8(mieterText[i]), l[0], l[1],
                          l[2], l[3]);
        Text2[i] = textbox(Frame2, idx("Text2", i), t[0], t[1], t[2], t[3], &kGelb);
    }
    // OptOrt starts at index 1; index 0 stays empty.
    OptOrt[1] = setze(new QRadioButton(QStringLiteral("Innen"), Frame2), idx("OptOrt", 1), 6480,
                      1500, 1095, 375);
    OptOrt[2] = setze(new QRadioButton(QStringLiteral("Aussen"), Frame2), idx("OptOrt", 2), 7800,
                      1500, 1095, 375);
    OptOrt[3] = setze(new QRadioButton(QStringLiteral("Nicht bekannt"), Frame2), idx("OptOrt", 3),
                      9240, 1500, 1800, 375);
    // Each option group starts with a choice made: "Nicht bekannt" here, "Firma" and "Nein" below.
    OptOrt[3]->setChecked(true);
    cmdMieter[0] =
        knopf(Frame2, idx("cmdMieter", 0), QStringLiteral("Suchen"), 5880, 300, 1095, 375);
    cmdMieter[1] = knopf(Frame2, idx("cmdMieter", 1), QStringLiteral("Neu"), 7200, 300, 1095, 375);

    // Client
    Frame1 = setze(new QGroupBox(QStringLiteral("Auftraggeber :"), this), QStringLiteral("Frame1"),
                   240, 3000 - dy, 11175, 2055);
    const char* agText[6] = {
        "Name :", "Wohnort :", "Strasse :", "Hausnummer :", "Tel. :", "A_ID :"};
    const int agLabel[6][4] = {{120, 400, 1400, 300},  {120, 780, 1400, 250},
                               {120, 1160, 1400, 250}, {120, 1540, 1400, 250},
                               {5880, 1160, 495, 375}, {9120, 1160, 615, 255}};
    const int agText1[6][4] = {{1680, 360, 4000, 360},  {1680, 740, 4000, 375},
                               {1680, 1120, 4000, 360}, {1680, 1500, 4000, 375},
                               {6480, 1120, 2535, 375}, {9840, 1120, 855, 360}};
    for (int i = 0; i < 6; ++i) {
        const auto& l = agLabel[i];
        const auto& t = agText1[i];
        Auftraggeber[i] = label(Frame1, idx("Auftraggeber", i), QString::fromUtf8(agText[i]), l[0],
                                l[1], l[2], l[3]);
        Text1[i] =
            textbox(Frame1, idx("Text1", i), t[0], t[1], t[2], t[3], i == 5 ? &kGruen : &kGelb);
    }
    // The client id is shown but cannot be typed; it is filled only by code.
    Text1[5]->setEnabled(false);
    {
        // Disabled, but the id stays legible: black on the green, not the style's light grey.
        QPalette p = Text1[5]->palette();
        p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        p.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
        Text1[5]->setPalette(p);
    }
    Option1[0] = setze(new QRadioButton(QStringLiteral("&Privat"), Frame1), idx("Option1", 0), 6480,
                       1560, 1455, 375);
    Option1[1] = setze(new QRadioButton(QStringLiteral("&Firma"), Frame1), idx("Option1", 1), 7800,
                       1560, 1815, 375);
    Option1[1]->setChecked(true);
    cmdAuftraggeber[0] =
        knopf(Frame1, idx("cmdAuftraggeber", 0), QStringLiteral("&Suchen"), 5880, 360, 1095, 375);
    cmdAuftraggeber[1] =
        knopf(Frame1, idx("cmdAuftraggeber", 1), QStringLiteral("&Neu"), 7200, 360, 1095, 375);

    // Order data
    Frame3 = setze(new QGroupBox(QStringLiteral("Auftragsdaten :"), this), QStringLiteral("Frame3"),
                   240, 5160 - dy, 11175, 3015);
    ChkLeerwohnung = setze(new QCheckBox(QStringLiteral("Leerwohnung"), Frame3),
                           QStringLiteral("ChkLeerwohnung"), 360, 360, 1575, 255);
    const char* leerText[3] = {"Schlüssel :", "Wohnung :", "Tel.:"};
    const int leerLabel[3][4] = {
        {300, 720, 1305, 375}, {300, 1100, 1305, 375}, {300, 1480, 1305, 375}};
    const int text3[6][4] = {{1680, 660, 3975, 375},  {1680, 1020, 3975, 375},
                             {1680, 1380, 3975, 360}, {1680, 1740, 3975, 360},
                             {1680, 2460, 3975, 360}, {7800, 1380, 3135, 360}};
    for (int i = 0; i < 3; ++i) {
        const auto& l = leerLabel[i];
        lbLeer[i] =
            label(Frame3, idx("lbLeer", i), QString::fromUtf8(leerText[i]), l[0], l[1], l[2], l[3]);
    }
    for (int i = 0; i < 6; ++i) {
        const auto& t = text3[i];
        Text3[i] = textbox(Frame3, idx("Text3", i), t[0], t[1], t[2], t[3]);
    }
    // The first three order-data boxes belong to the vacant flat and stay disabled until
    // "Leerwohnung" is ticked.
    for (int i = 0; i < 3; ++i)
        Text3[i]->setEnabled(false);
    const char* l1Text[8] = {
        "Messen am:",     "Telefonisch :",  "Auftrag vom :",  "Wannenvorschlag :",
        "Schutzleiter :", "Austausch am :", "Austausch ab :", "Bemerkungen :"};
    const int l1[8][4] = {{390, 1800, 1215, 255},  {490, 2160, 1095, 375},  {240, 2520, 1335, 255},
                          {5880, 720, 1815, 375},  {6120, 1080, 1575, 255}, {6000, 1440, 1695, 255},
                          {6000, 1800, 1695, 255}, {5880, 2160, 1815, 255}};
    for (int i = 0; i < 8; ++i) {
        const auto& l = l1[i];
        Label1[i] =
            label(Frame3, idx("Label1", i), QString::fromUtf8(l1Text[i]), l[0], l[1], l[2], l[3]);
    }
    OptTel[0] = setze(new QRadioButton(QStringLiteral("Ja"), Frame3), idx("OptTel", 0), 1680, 2160,
                      735, 255);
    OptTel[1] = setze(new QRadioButton(QStringLiteral("Nein"), Frame3), idx("OptTel", 1), 2400,
                      2160, 735, 255);
    OptTel[1]->setChecked(true);
    CmbWanVor = setze(new QComboBox(Frame3), QStringLiteral("CmbWanVor"), 7800, 660, 3135, 360);
    // Entry 0 of the captions and positions is a placeholder so that the indices match ChkSchutz,
    // whose loop starts at 1.
    const char* schutzText[4] = {"", "Ja", "Nein", "neu angelegt"};
    const int schutz[4][4] = {
        {0, 0, 0, 0}, {7800, 1080, 615, 255}, {8520, 1080, 855, 255}, {9480, 1080, 1575, 255}};
    for (int k = 1; k <= 3; ++k) {
        const auto& s = schutz[k];
        ChkSchutz[k] = setze(new QCheckBox(QString::fromUtf8(schutzText[k]), Frame3),
                             idx("ChkSchutz", k), s[0], s[1], s[2], s[3]);
        // The protective-conductor boxes only show values; the clerk cannot tick them.
        ChkSchutz[k]->setEnabled(false);
    }
    CmbAusAb = setze(new QComboBox(Frame3), QStringLiteral("CmbAusAb"), 7800, 1760, 3135, 360);
    for (QComboBox* c : {CmbWanVor, CmbAusAb}) {
        // QComboBox::lineEdit() returns a line edit only for an editable combo box, so this loop
        // runs after alsTippfeld.
        alsTippfeld(c);
        c->lineEdit()->setMaxLength(kOhneGrenze);
    }
    rtbBemerkung =
        setze(new QPlainTextEdit(Frame3), QStringLiteral("rtbBemerkung"), 7800, 2280, 3135, 615);
    rtbBemerkung->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the remarks instead of inserting a tab character, so the custom tab order also
    // reaches past this control.
    rtbBemerkung->setTabChangesFocus(true);

    // An option button or check box is at least as wide as its caption needs in this font, so no
    // caption is cut off; the room to their right is free.
    for (QGroupBox* rahmen : {Frame1, Frame2, Frame3})
        for (QAbstractButton* b : rahmen->findChildren<QAbstractButton*>())
            if (!qobject_cast<QPushButton*>(b) && b->sizeHint().width() > b->width())
                b->resize(b->sizeHint().width(), b->height());

    // An access key moves the focus to its button or option before it acts.
    for (QGroupBox* rahmen : {Frame1, Frame2, Frame3})
        for (QAbstractButton* b : rahmen->findChildren<QAbstractButton*>())
            fokusMitZugriffstaste(b);

    // Each box is named after its label (what a screen reader reads), not after its frame.
    for (int i = 0; i < 5; ++i)
        Mieter[i]->setBuddy(Text2[i]);
    for (int i = 0; i < 6; ++i)
        Auftraggeber[i]->setBuddy(Text1[i]);
    for (int i = 0; i < 3; ++i)
        lbLeer[i]->setBuddy(Text3[i]);
    // The order-data labels are linked one by one because their boxes do not share indices with
    // them; Label1[4] gets no buddy.
    Label1[0]->setBuddy(Text3[3]);
    Label1[1]->setBuddy(OptTel[0]);
    Label1[2]->setBuddy(Text3[4]);
    Label1[3]->setBuddy(CmbWanVor);
    Label1[5]->setBuddy(Text3[5]);
    Label1[6]->setBuddy(CmbAusAb);
    Label1[7]->setBuddy(rtbBemerkung);
    // The text part of a list box is what takes the keys; it carries the list's name.
    for (QComboBox* c : {CmbWanVor, CmbAusAb})
        c->lineEdit()->setAccessibleName(
            (c == CmbWanVor ? Label1[3] : Label1[6])->text().remove(QLatin1Char('&')));

    // Fires on every change of the tick, whether from a click or from code.
    connect(ChkLeerwohnung, &QCheckBox::toggled, this, [this] { ChkLeerwohnung_Click(); });
    // The empty starting frames are the first reference, so an untouched window counts as saved.
    merkeStand();
}

// The list always has the same layout: 5 tenant texts, 6 client texts, 6 order texts, the two
// combo texts, the remarks, and then one string of '0' and '1' for nine choices. Only one button
// of each two-button group is recorded, because the other is its opposite.
QStringList Eingabe::inhalt() const {
    QStringList r;
    for (const auto* t : Text2)
        r << t->text();
    for (const auto* t : Text1)
        r << t->text();
    for (const auto* t : Text3)
        r << t->text();
    r << CmbWanVor->currentText() << CmbAusAb->currentText() << rtbBemerkung->toPlainText();
    const QList<const QAbstractButton*> wahlen = {OptOrt[1],    OptOrt[2],    OptOrt[3],
                                                  Option1[0],   OptTel[0],    ChkLeerwohnung,
                                                  ChkSchutz[1], ChkSchutz[2], ChkSchutz[3]};
    QString wahl;
    for (const QAbstractButton* b : wahlen)
        wahl += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    r << wahl;
    return r;
}

void Eingabe::merkeStand() {
    m_gemerkt = inhalt();
}

// The old number is compared before it is overwritten, so the signal is emitted only when the
// number really changes. Without a number, the stored values are reset to an empty Auftrag.
void Eingabe::merkeAuftrag(std::optional<qint64> nummer, const Auftrag& stand) {
    const bool anders = nummer != m_nummer;
    m_nummer = nummer;
    m_gespeichert = nummer ? stand : Auftrag();
    // Any new number, or none, ends the "just stored as new" state.
    m_neuGespeichert.clear();
    if (anders)
        emit auftragsnummerGeaendert();
}

void Eingabe::merkeNeuGespeichert() {
    m_neuGespeichert = inhalt();
}

// An empty snapshot means nothing has been stored as new since the last merkeAuftrag. After that,
// any edit makes this false.
bool Eingabe::ebenNeuGespeichert() const {
    return !m_neuGespeichert.isEmpty() && inhalt() == m_neuGespeichert;
}

// A difference counts only when some text entry is non-empty. For example, switching "Privat" in
// otherwise empty frames changes only the last entry and leaves nothing unsaved.
bool Eingabe::ungesichert() const {
    const QStringList jetzt = inhalt();
    if (jetzt == m_gemerkt)
        return false;
    // Every entry but the last (the choices) is a text.
    for (qsizetype i = 0; i + 1 < jetzt.size(); ++i)
        if (!jetzt[i].isEmpty())
            return true;
    return false;
}

void Eingabe::fokusDanach(QWidget* w) {
    m_fokusDanach = w;
}

// Each call clears the stored widget, so the focus is moved only once. Because it is held in a
// QPointer, a widget destroyed in the meantime comes back as nullptr.
QWidget* Eingabe::nimmFokusDanach() {
    QWidget* w = m_fokusDanach;
    m_fokusDanach = nullptr;
    return w;
}

// The tenant boxes are checked first, in index order; the client id is checked only after all five
// are filled.
QWidget* Eingabe::erstesLeeresPflichtfeld() const {
    for (QLineEdit* t : Text2)
        if (t->text().isEmpty())
            return t;
    if (Text1[5]->text().isEmpty())
        return Text1[0];
    return nullptr;
}

QSize Eingabe::sizeHint() const {
    const QRect rahmen = Frame1->geometry() | Frame2->geometry() | Frame3->geometry();
    // The left margin of the frames is repeated on the right, and 120 twips are added below the
    // lowest frame.
    return {rahmen.right() + 1 + rahmen.left(), rahmen.bottom() + 1 + twipsZuPixel(120)};
}

// Disabled controls stay in the list; istTabHalt skips them when moving. Text1[5] comes after the
// search button, not with the other client boxes.
QList<QWidget*> Eingabe::tabReihenfolge() const {
    QList<QWidget*> r;
    for (auto* t : Text2)
        r << t;
    for (int i = 0; i <= 4; ++i)
        r << Text1[i];
    for (int i = 0; i <= 4; ++i)
        r << Text3[i];
    r << CmbWanVor << Text3[5] << CmbAusAb << cmdAuftraggeber[0] << Text1[5] << Option1[0]
      << Option1[1] << cmdAuftraggeber[1] << OptOrt[1] << OptOrt[2] << OptOrt[3] << ChkLeerwohnung
      << OptTel[0] << OptTel[1] << ChkSchutz[1] << ChkSchutz[2] << ChkSchutz[3] << cmdMieter[0]
      << cmdMieter[1] << rtbBemerkung;
    return r;
}

bool Eingabe::istTabHalt(QWidget* w) {
    // Visible within its window, so that a hidden main window can be given its focus back.
    if (!w->isEnabled() || !w->isVisibleTo(w->window()) || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    // An option group is one stop: its chosen button, or its first when none is chosen.
    if (auto* option = qobject_cast<QRadioButton*>(w)) {
        if (option->isChecked())
            return true;
        // When another button of the same parent is checked, that one is the stop. For example,
        // with "Nein" checked, OptTel[0] is passed over.
        for (QRadioButton* b :
             w->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->isChecked())
                return false;
        // With nothing checked, the group is entered at its first radio button under that parent.
        return w->parentWidget()->findChild<QRadioButton*>() == w;
    }
    return true;
}

bool Eingabe::focusNextPrevChild(bool next) {
    const QList<QWidget*> reihe = tabReihenfolge();
    QWidget* f = QApplication::focusWidget();
    // A combo box's line edit stands for its combo box.
    while (f && !reihe.contains(f) && f != this)
        f = f->parentWidget();
    const qsizetype jetzt = f ? reihe.indexOf(f) : -1;
    // A focus outside the list, such as a frame's own widget, falls back to Qt's ordinary tab
    // chain.
    if (jetzt < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype n = reihe.size();
    for (qsizetype schritt = 1; schritt < n; ++schritt) {
        // Stepping wraps in both directions. With 35 entries, going back from index 0 gives ((0 -
        // 1) % 35 + 35) % 35 = 34, which is the remarks.
        QWidget* w = reihe[((next ? jetzt + schritt : jetzt - schritt) % n + n) % n];
        if (istTabHalt(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // If no other entry of the list is a stop, the focus stays where it is.
    return false;
}

QWidget* Eingabe::fokusZiel(QWidget* w) const {
    const QList<QWidget*> reihe = tabReihenfolge();
    // A combo box's line edit stands for its combo box.
    while (w && !reihe.contains(w) && w != this)
        w = w->parentWidget();
    const qsizetype jetzt = w ? reihe.indexOf(w) : -1;
    if (jetzt < 0)
        return nullptr;
    // An enabled control is returned even when istTabHalt would pass over it. Only a disabled
    // control is replaced by the next stop, searching forward only.
    if (w->isEnabled())
        return w;
    for (qsizetype schritt = 1; schritt < reihe.size(); ++schritt) {
        QWidget* naechster = reihe[(jetzt + schritt) % reihe.size()];
        if (istTabHalt(naechster))
            return naechster;
    }
    return nullptr;
}

void Eingabe::ChkLeerwohnung_Click() {
    const bool an = ChkLeerwohnung->isChecked();
    for (int i = 0; i < 3; ++i) {
        Text3[i]->setEnabled(an);
        // Unticking also empties the vacant-flat boxes, so their hidden values are never stored.
        if (!an)
            Text3[i]->clear();
    }
}

// The loop stops at the first index the array lacks, after showing a message that names it.
// Indices before it have already been emptied by then.
void Eingabe::Loesche(int erster, int letzter, int gruppe) {
    auto leere = [&](auto& feld) -> bool {
        for (int i = erster; i <= letzter; ++i) {
            if (i < 0 || i >= static_cast<int>(feld.size())) {
                dialoge().hinweis(
                    QStringLiteral("Text: ") + QString::number(340) + vbCrLf +
                    QStringLiteral("Beschreibung : ") +
                    QStringLiteral("Steuerelementfeld-Element '%1' existiert nicht").arg(i));
                return false;
            }
            feld[i]->clear();
        }
        return true;
    };
    switch (gruppe) {
    case 1:
        leere(Text1);
        break;
    case 2:
        // Another tenant: a new order.
        if (leere(Text2))
            merkeAuftrag(std::nullopt);
        break;
    case 3:
        // The combo texts, remarks and tick are emptied only when the range of boxes was valid.
        if (!leere(Text3))
            return;
        CmbWanVor->setEditText(QString());
        CmbAusAb->setEditText(QString());
        rtbBemerkung->clear();
        ChkLeerwohnung->setChecked(false);
        // setChecked(false) emits toggled only when the box was ticked. The explicit call also
        // empties and disables the three boxes when it was already unticked.
        ChkLeerwohnung_Click();
        break;
    default:
        break;
    }
}

bool Eingabe::DatenVollstaendig() const {
    // Only emptiness is tested, so a box holding only blanks counts as filled.
    if (Text1[5]->text().isEmpty())
        return false;
    for (const QLineEdit* t : Text2)
        if (t->text().isEmpty())
            return false;
    return true;
}
