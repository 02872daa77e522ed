/*
 * Builds the filter frame of the two search windows and turns what the clerk enters into filter
 * clauses for the grid's model. SuchFenster lays out three labelled boxes from a Rahmen, adds the
 * "&Filter" menu and sends every filter through FilterKlauseln. frmAufgeber extends those clauses
 * with the two kind boxes, and frmAlles with the order number and the state. Each filter change
 * leaves the current row first and reads a new result under a wait cursor. setzeFilterTitel keeps
 * the caption suffix and the check mark in step. Both windows also name the person of a row for
 * the information request and emit the chosen row on take-over.
 */
#include "suchfenster.h"

#include "auftragsstatus.h"
#include "auskunftsbefehl.h"
#include "dialoge.h"
#include "schema.h"
#include "startzustand.h"
#include "tippen.h"
#include "twips.h"
#include "verlaufsfenster.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpressionValidator>

namespace lookup {

namespace {
// Appended to m_e.basisTitel by setzeFilterTitel; the leading space keeps it apart from the base
// caption.
const QString kKeinFilter = QStringLiteral(" [Kein Filter]");
const QString kFilterAktiv = QStringLiteral(" [Filter aktiv]");
} // namespace

SuchFenster::SuchFenster(Fenster f, const Rahmen& r) : GitterFenster(f) {
    Frame1 = new QGroupBox(QStringLiteral("Filter"), client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Positions and sizes are in twips; only the frame height comes from the Rahmen, so each
    // window sizes its own frame.
    Frame1->setGeometry(twipsRect(240, 960, 8655, r.hoehe));
    // Each row is left, top, width and height of one label or box; the third box's left edge comes
    // from r.strasseLinks, because the two windows place the street box differently (3600 and
    // 3720).
    const int label[3][4] = {{120, 240, 1095, 255}, {360, 600, 735, 255}, {3000, 240, 615, 255}};
    const int text[3][4] = {
        {1200, 210, 1695, 285}, {1200, 600, 2295, 285}, {r.strasseLinks, 210, 2055, 285}};
    for (int i = 0; i < 3; ++i) {
        // The field names are kept so that FilterKlauseln can pair box i with field i.
        m_felder[i] = QString::fromLatin1(r.felder[i]);
        Label1[i] = new QLabel(QString::fromUtf8(r.texte[i]), Frame1);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(twipsRect(label[i][0], label[i][1], label[i][2], label[i][3]));
        Text1[i] = new QLineEdit(Frame1); // above its label where the two overlap
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setGeometry(twipsRect(text[i][0], text[i][1], text[i][2], text[i][3]));
        ohneAuswahlBeimTab(Text1[i]);
        // The buddy lets the mnemonic in the caption, such as the S of "&Strasse:", move focus
        // into the box.
        Label1[i]->setBuddy(Text1[i]);
    }
    // Label1[1] is right-aligned against its box, which is why the loop below widens it to the
    // left.
    Label1[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A caption wider than its place in this font grows away from its box.
    for (int i = 0; i < 3; ++i) {
        QRect g = Label1[i]->geometry();
        // mehr is the shortfall in pixels. For example, a size hint of 70 against a geometry width
        // of 60 gives 10: label 1 moves its left edge 10 to the left and keeps its right edge by
        // its box, while labels 0 and 2 grow 10 to the right.
        const int mehr = Label1[i]->sizeHint().width() - g.width();
        if (mehr <= 0)
            continue;
        if (i == 1)
            g.setLeft(g.left() - mehr);
        else
            g.setWidth(g.width() + mehr);
        Label1[i]->setGeometry(g);
    }

    M_K = menuBar()->addMenu(QStringLiteral("&Filter"));
    M_K->setObjectName(QStringLiteral("M_K"));
    M_K1[0] = M_K->addAction(QStringLiteral("&An"));
    M_K1[0]->setObjectName(QStringLiteral("M_K1_0"));
    M_K1[0]->setCheckable(true);
    // Connected to triggered, not toggled, so the slot runs only on the clerk's action and not
    // when setzeFilterTitel sets the check mark.
    connect(M_K1[0], &QAction::triggered, this, &SuchFenster::M_K1_Click);

    M_Auskunft = new QAction(QString::fromUtf8("Auskunft zur Person …"), M_D);
    M_Auskunft->setObjectName(QStringLiteral("M_Auskunft"));
    // Inserted ahead of M_D1[1]; frmAlles later moves it so it follows its own entries.
    M_D->insertAction(M_D1[1], M_Auskunft);
    connect(M_Auskunft, &QAction::triggered, this, &SuchFenster::AuskunftZurPerson);
}

void SuchFenster::AuskunftZurPerson() {
    // With no current row the record stays empty, which picks the first hint below; a row for
    // which personDerZeile gives nullopt picks the second.
    const Datensatz zeile = aktuelleZeile() >= 0 ? m_modell->zeile(aktuelleZeile()) : Datensatz{};
    const std::optional<auskunft::Person> p =
        zeile.isEmpty() ? std::nullopt : personDerZeile(zeile);
    if (!p) {
        dialoge().hinweis(zeile.isEmpty()
                              ? QString::fromUtf8("Wählen Sie zuerst die Zeile der Person.")
                              : QString::fromUtf8("Auskunft gibt es zu Mietern und "
                                                  "Privatkunden; diese Zeile nennt keine Person."),
                          Dialoge::Symbol::Information, QString::fromUtf8("Auskunft zur Person"));
        return;
    }
    // The qualified name reaches the free function rather than this member of the same name; it
    // gets the database path and the current time.
    lookup::AuskunftZurPerson(global().DbPfad, *p, QDateTime::currentDateTime());
}

void SuchFenster::setzeFilterTitel(bool aktiv) {
    setWindowTitle(m_e.basisTitel + (aktiv ? kFilterAktiv : kKeinFilter));
    // The check mark follows the caption, so M_K1_Click can read from it whether a filter is
    // active.
    M_K1[0]->setChecked(aktiv);
}

void SuchFenster::setzeLadeTitel() {
    // A load shows the whole table, so the caption says no filter.
    setzeFilterTitel(false);
}

QList<filter::Klausel> SuchFenster::FilterKlauseln() const {
    QList<filter::Klausel> k;
    // Each non-empty box adds a Beginnt clause on its field, in box order. For example, "Mü" in
    // the name box alone gives one clause in frmAufgeber: A_Name begins with "Mü".
    for (int i = 0; i < 3; ++i)
        if (!Text1[i]->text().isEmpty())
            k.append({m_felder[i], filter::Klausel::Art::Beginnt, Text1[i]->text()});
    return k;
}

void SuchFenster::FilterRoutine() {
    const QList<filter::Klausel> k = FilterKlauseln();
    // With no clause nothing is read, and the caption and the check mark stay as they were.
    if (!k.isEmpty())
        FilterAnwenden(k);
}

void SuchFenster::FilterAnwenden(const QList<filter::Klausel>& klauseln) {
    // The grid always reads a filterable result, so the guard against filtering a direct table
    // cursor has nothing to catch here.
    zeileVerlassen();
    // The current row is left before the caption and the check mark turn to active; both are set
    // before the read.
    setzeFilterTitel(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_modell->filtere(klauseln);
    // The cursor is restored before zeigeFehler, so any message appears with the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        zeigeFehler();
        return;
    }
    nachNeuemErgebnis();
}

void SuchFenster::FilterRoutineKeine() {
    zeileVerlassen();
    // The boxes are emptied so that the next FilterRoutine starts from no clauses.
    for (QLineEdit* t : Text1)
        t->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_modell->ganzeTabelle();
    QApplication::restoreOverrideCursor();
    if (!ok)
        zeigeFehler();
    else
        nachNeuemErgebnis();
    // Any sort indicator from an earlier sort is hidden for the whole-table result.
    grdDataGrid->Tabelle->horizontalHeader()->setSortIndicatorShown(false);
    // Set whether or not the read succeeded.
    setzeFilterTitel(false);
}

void SuchFenster::M_K1_Click() {
    // The check mark shows the filter state; only the filter routines set it. Triggering the
    // entry has just turned it over.
    const bool warAn = !M_K1[0]->isChecked();
    M_K1[0]->setChecked(warAn);
    if (warAn)
        FilterRoutineKeine();
    else
        FilterRoutine();
}

// ---- frmAufgeber ----

frmAufgeber::frmAufgeber()
    : SuchFenster(Fenster::Aufgeber, {975,
                                      {"&Auftraggeber :", "&Wohnort:", "&Strasse:"},
                                      {"A_Name", "A_Wohnort", "A_Strasse"},
                                      3600}) {
    // Both kinds start ticked, which adds no A_Privat clause.
    const char* texte[2] = {"&Privat", "&Firma"};
    for (int i = 0; i < 2; ++i) {
        Check1[i] = new QCheckBox(QString::fromLatin1(texte[i]), Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setGeometry(twipsRect(5880, i == 0 ? 240 : 600, 1455, 255));
        Check1[i]->setChecked(true);
        // toggled also fires for the program's own setChecked calls, so Check1_Click runs then
        // too; with at least one box ticked it does nothing.
        connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
    }
    // Form_Load runs only after the check boxes exist.
    Form_Load();
}

QList<filter::Klausel> frmAufgeber::FilterKlauseln() const {
    QList<filter::Klausel> k = SuchFenster::FilterKlauseln();
    // Companies only when "&Privat" is unticked, private persons only when "&Firma" is.
    QVariant art;
    // A_Privat holds a truth value: 0 for a company, -1 for a private person. For example, with
    // "&Firma" unticked only rows with A_Privat = -1 remain. If both boxes were unticked, the
    // later assignment would win.
    if (!Check1[0]->isChecked())
        art = qlonglong(0);
    if (!Check1[1]->isChecked())
        art = qlonglong(-1);
    if (art.isValid())
        k.append({QStringLiteral("A_Privat"), filter::Klausel::Art::Gleich, art});
    return k;
}

void frmAufgeber::FilterRoutineKeine() {
    // Both kinds are ticked again so that the next filter starts without an A_Privat clause.
    // Ticking them one by one never leaves both unticked, so Check1_Click does nothing here.
    Check1[0]->setChecked(true);
    Check1[1]->setChecked(true);
    SuchFenster::FilterRoutineKeine();
}

void frmAufgeber::Check1_Click(int) {
    // Unticking the last ticked box ticks both again. For example, with "&Privat" off, unticking
    // "&Firma" turns both on, so no kind clause is added.
    if (!Check1[0]->isChecked() && !Check1[1]->isChecked()) {
        Check1[0]->setChecked(true);
        Check1[1]->setChecked(true);
    }
}

std::optional<auskunft::Person> frmAufgeber::personDerZeile(const Datensatz& zeile) const {
    return personAusKunde(zeile);
}

void frmAufgeber::Uebernahme() {
    // An empty record emits nothing.
    const Datensatz kunde = m_modell->zeile(aktuelleZeile());
    if (!kunde.isEmpty())
        emit auftraggeberGewaehlt(kunde);
}

// ---- frmAlles ----

frmAlles::frmAlles()
    : SuchFenster(Fenster::Alles, {1095,
                                   {"&Auftraggeber :", "&Wohnort :", "&Strasse :"},
                                   {"M_Name", "M_Wohnort", "M_Strasse"},
                                   3720}) {
    // After the inserts below and the move of M_Auskunft, M_D reads Verlauf, Auswahl drucken,
    // Auswahl als PDF, Mieteranschreiben, Auskunft zur Person, then M_D1[1]. Each insert before
    // M_D1[1] lands after the one made before it.
    M_AuswahlDrucken = new QAction(QString::fromUtf8("Auswahl drucken …"), M_D);
    M_AuswahlDrucken->setObjectName(QStringLiteral("M_AuswahlDrucken"));
    M_D->insertAction(M_D1[1], M_AuswahlDrucken);
    connect(M_AuswahlDrucken, &QAction::triggered, this, &frmAlles::AuswahlDrucken);
    M_AuswahlPdf = new QAction(QString::fromUtf8("Auswahl als PDF speichern …"), M_D);
    M_AuswahlPdf->setObjectName(QStringLiteral("M_AuswahlPdf"));
    M_D->insertAction(M_D1[1], M_AuswahlPdf);
    connect(M_AuswahlPdf, &QAction::triggered, this, &frmAlles::AuswahlAlsPdf);
    M_Verlauf = new QAction(QString::fromUtf8("Verlauf …"), M_D);
    M_Verlauf->setObjectName(QStringLiteral("M_Verlauf"));
    // Inserted before M_AuswahlDrucken, so it heads the new group.
    M_D->insertAction(M_AuswahlDrucken, M_Verlauf);
    connect(M_Verlauf, &QAction::triggered, this, &frmAlles::VerlaufZeigen);

    // The order number and the state, right of the street, in the frame's two rows.
    LabelNummer = new QLabel(QStringLiteral("Auftrags-&Nr. :"), Frame1);
    LabelNummer->setObjectName(QStringLiteral("LabelNummer"));
    LabelNummer->setGeometry(twipsRect(5880, 240, 1095, 255));
    TextNummer = new QLineEdit(Frame1);
    TextNummer->setObjectName(QStringLiteral("TextNummer"));
    TextNummer->setGeometry(twipsRect(7020, 210, 1455, 285));
    // At most 18 digits, so any accepted text fits a qlonglong, whose limit has 19 digits, and
    // toLongLong in FilterKlauseln succeeds. The empty text is accepted too.
    TextNummer->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,18}")), TextNummer));
    ohneAuswahlBeimTab(TextNummer);
    LabelNummer->setBuddy(TextNummer);
    LabelStatus = new QLabel(QStringLiteral("S&tatus :"), Frame1);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setGeometry(twipsRect(5880, 600, 1095, 255));
    CmbStatus = new QComboBox(Frame1);
    CmbStatus->setObjectName(QStringLiteral("CmbStatus"));
    CmbStatus->setGeometry(twipsRect(7020, 570, 1455, 315));
    // Each entry's data is what FilterKlauseln reads: an empty string for "Alle", which adds no
    // clause, filter::kOffen for "Offen", and for every other entry its own state name.
    CmbStatus->addItem(QStringLiteral("Alle"), QString());
    CmbStatus->addItem(QStringLiteral("Offen"), filter::kOffen);
    for (auftragsstatus::Status s : auftragsstatus::alle())
        CmbStatus->addItem(auftragsstatus::name(s), auftragsstatus::name(s));
    LabelStatus->setBuddy(CmbStatus);
    // Tab runs from the street box into the order number and then on to the state.
    setTabOrder(Text1[2], TextNummer);
    setTabOrder(TextNummer, CmbStatus);
    M_Anschreiben = new QAction(QString::fromUtf8("Mieteranschreiben …"), M_D);
    M_Anschreiben->setObjectName(QStringLiteral("M_Anschreiben"));
    M_D->insertAction(M_D1[1], M_Anschreiben);
    connect(M_Anschreiben, &QAction::triggered, this, &frmAlles::Mieteranschreiben);
    // The information on request last, after the prints.
    M_D->removeAction(M_Auskunft);
    M_D->insertAction(M_D1[1], M_Auskunft);
    Form_Load();
    // A database without order numbers (not yet brought up to date) has nothing to filter by.
    const bool mitNummern = m_modell->quelle().statusSpalte() >= 0;
    for (QWidget* w : {static_cast<QWidget*>(LabelNummer), static_cast<QWidget*>(TextNummer),
                       static_cast<QWidget*>(LabelStatus), static_cast<QWidget*>(CmbStatus)})
        w->setEnabled(mitNummern);
    M_Verlauf->setEnabled(mitNummern);
    // When the load failed, monteure stays null, and Mieteranschreiben checks for that.
    if (!ladeFehlgeschlagen())
        monteure = new Monteurspalte(*m_modell, global().DbPfad, this);
}

QList<filter::Klausel> frmAlles::FilterKlauseln() const {
    QList<filter::Klausel> k = SuchFenster::FilterKlauseln();
    // With the controls disabled, a leftover number or state is ignored.
    if (!TextNummer->isEnabled())
        return k;
    bool zahl = false;
    // An empty box fails toLongLong and adds no clause; "42" adds Gleich 42 on the order number.
    const qlonglong nummer = TextNummer->text().toLongLong(&zahl);
    if (zahl)
        k.append({schema::kAuftragsnummer, filter::Klausel::Art::Gleich, nummer});
    const QString status = CmbStatus->currentData().toString();
    // The state clause also names the order-number field; its kind Status carries the chosen
    // state.
    if (!status.isEmpty())
        k.append({schema::kAuftragsnummer, filter::Klausel::Art::Status, status});
    return k;
}

void frmAlles::FilterRoutineKeine() {
    TextNummer->clear();
    // Index 0 is "Alle", so no state clause follows.
    CmbStatus->setCurrentIndex(0);
    SuchFenster::FilterRoutineKeine();
}

void frmAlles::VerlaufZeigen() {
    // The row is left before its number is read.
    zeileVerlassen();
    const int z = aktuelleZeile();
    if (z < 0)
        return;
    const qint64 nummer = m_modell->zeile(z).value(schema::kAuftragsnummer).toLongLong();
    // A missing or null number reads as 0 and opens nothing.
    if (nummer <= 0)
        return;
    // Parented to this window and shown without blocking it; each call opens another history
    // window.
    auto* w = new VerlaufFenster(global().DbPfad, nummer, this);
    w->show();
}

void frmAlles::Mieteranschreiben() {
    zeileVerlassen();
    QList<qint64> nummern;
    // Selected rows without an order number add nothing, and so does every row when monteure is
    // null. An empty list gives the hint instead of the signal.
    for (const int z : markierteZeilen())
        if (monteure)
            if (const auto n = monteure->nummer(z))
                nummern << *n;
    if (nummern.isEmpty()) {
        dialoge().hinweis(QString::fromUtf8("Bitte wählen Sie zuerst die Aufträge aus, deren "
                                            "Mieter angeschrieben werden sollen."),
                          Dialoge::Symbol::Ausruf);
        return;
    }
    emit anschreibenGewuenscht(nummern);
}

std::optional<auskunft::Person> frmAlles::personDerZeile(const Datensatz& zeile) const {
    return personAusAuftrag(zeile);
}

void frmAlles::Uebernahme() {
    const Datensatz auftrag = m_modell->zeile(aktuelleZeile());
    if (!auftrag.isEmpty())
        emit auftragGewaehlt(auftrag);
}

} // namespace lookup
