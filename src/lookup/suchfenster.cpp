#include "suchfenster.h"

#include "auskunftsbefehl.h"
#include "dialoge.h"
#include "startzustand.h"

#include "dialoge.h"
#include "tippen.h"
#include "twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

namespace lookup {

namespace {
const QString kKeinFilter = QStringLiteral(" [Kein Filter]");
const QString kFilterAktiv = QStringLiteral(" [Filter aktiv]");
} // namespace

SuchFenster::SuchFenster(Fenster f, const Rahmen& r) : GitterFenster(f) {
    Frame1 = new QGroupBox(QStringLiteral("Filter"), client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(240, 960, 8655, r.hoehe));
    const int label[3][4] = {{120, 240, 1095, 255}, {360, 600, 735, 255}, {3000, 240, 615, 255}};
    const int text[3][4] = {
        {1200, 210, 1695, 285}, {1200, 600, 2295, 285}, {r.strasseLinks, 210, 2055, 285}};
    for (int i = 0; i < 3; ++i) {
        m_felder[i] = QString::fromLatin1(r.felder[i]);
        Label1[i] = new QLabel(QString::fromUtf8(r.texte[i]), Frame1);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(twipsRect(label[i][0], label[i][1], label[i][2], label[i][3]));
        Text1[i] = new QLineEdit(Frame1); // above its label where the two overlap
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setGeometry(twipsRect(text[i][0], text[i][1], text[i][2], text[i][3]));
        ohneAuswahlBeimTab(Text1[i]);
        Label1[i]->setBuddy(Text1[i]);
    }
    Label1[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A caption wider than its place in this font grows away from its box.
    for (int i = 0; i < 3; ++i) {
        QRect g = Label1[i]->geometry();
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
    connect(M_K1[0], &QAction::triggered, this, &SuchFenster::M_K1_Click);

    M_Auskunft = new QAction(QString::fromUtf8("Auskunft zur Person …"), M_D);
    M_Auskunft->setObjectName(QStringLiteral("M_Auskunft"));
    M_D->insertAction(M_D1[1], M_Auskunft);
    connect(M_Auskunft, &QAction::triggered, this, &SuchFenster::AuskunftZurPerson);
}

void SuchFenster::AuskunftZurPerson() {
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
    lookup::AuskunftZurPerson(global().DbPfad, *p, QDateTime::currentDateTime());
}

void SuchFenster::setzeFilterTitel(bool aktiv) {
    setWindowTitle(m_e.basisTitel + (aktiv ? kFilterAktiv : kKeinFilter));
    M_K1[0]->setChecked(aktiv);
}

void SuchFenster::setzeLadeTitel() {
    setzeFilterTitel(false);
}

QList<filter::Klausel> SuchFenster::FilterKlauseln() const {
    QList<filter::Klausel> k;
    for (int i = 0; i < 3; ++i)
        if (!Text1[i]->text().isEmpty())
            k.append({m_felder[i], filter::Klausel::Art::Beginnt, Text1[i]->text()});
    return k;
}

void SuchFenster::FilterRoutine() {
    const QList<filter::Klausel> k = FilterKlauseln();
    if (!k.isEmpty())
        FilterAnwenden(k);
}

void SuchFenster::FilterAnwenden(const QList<filter::Klausel>& klauseln) {
    // The grid always reads a filterable result, so the guard against filtering a direct table
    // cursor has nothing to catch here.
    zeileVerlassen();
    setzeFilterTitel(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_modell->filtere(klauseln);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        zeigeFehler();
        return;
    }
    nachNeuemErgebnis();
}

void SuchFenster::FilterRoutineKeine() {
    zeileVerlassen();
    for (QLineEdit* t : Text1)
        t->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_modell->ganzeTabelle();
    QApplication::restoreOverrideCursor();
    if (!ok)
        zeigeFehler();
    else
        nachNeuemErgebnis();
    grdDataGrid->Tabelle->horizontalHeader()->setSortIndicatorShown(false);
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
    const char* texte[2] = {"&Privat", "&Firma"};
    for (int i = 0; i < 2; ++i) {
        Check1[i] = new QCheckBox(QString::fromLatin1(texte[i]), Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setGeometry(twipsRect(5880, i == 0 ? 240 : 600, 1455, 255));
        Check1[i]->setChecked(true);
        connect(Check1[i], &QCheckBox::toggled, this, [this, i] { Check1_Click(i); });
    }
    Form_Load();
}

QList<filter::Klausel> frmAufgeber::FilterKlauseln() const {
    QList<filter::Klausel> k = SuchFenster::FilterKlauseln();
    // Companies only when "&Privat" is unticked, private persons only when "&Firma" is.
    QVariant art;
    if (!Check1[0]->isChecked())
        art = qlonglong(0);
    if (!Check1[1]->isChecked())
        art = qlonglong(-1);
    if (art.isValid())
        k.append({QStringLiteral("A_Privat"), filter::Klausel::Art::Gleich, art});
    return k;
}

void frmAufgeber::FilterRoutineKeine() {
    Check1[0]->setChecked(true);
    Check1[1]->setChecked(true);
    SuchFenster::FilterRoutineKeine();
}

void frmAufgeber::Check1_Click(int) {
    if (!Check1[0]->isChecked() && !Check1[1]->isChecked()) {
        Check1[0]->setChecked(true);
        Check1[1]->setChecked(true);
    }
}

std::optional<auskunft::Person> frmAufgeber::personDerZeile(const Datensatz& zeile) const {
    return personAusKunde(zeile);
}

void frmAufgeber::Uebernahme() {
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
    M_AuswahlDrucken = new QAction(QString::fromUtf8("Auswahl drucken …"), M_D);
    M_AuswahlDrucken->setObjectName(QStringLiteral("M_AuswahlDrucken"));
    M_D->insertAction(M_D1[1], M_AuswahlDrucken);
    connect(M_AuswahlDrucken, &QAction::triggered, this, &frmAlles::AuswahlDrucken);
    M_AuswahlPdf = new QAction(QString::fromUtf8("Auswahl als PDF speichern …"), M_D);
    M_AuswahlPdf->setObjectName(QStringLiteral("M_AuswahlPdf"));
    M_D->insertAction(M_D1[1], M_AuswahlPdf);
    connect(M_AuswahlPdf, &QAction::triggered, this, &frmAlles::AuswahlAlsPdf);
    // The information on request last, after the prints.
    M_D->removeAction(M_Auskunft);
    M_D->insertAction(M_D1[1], M_Auskunft);
    Form_Load();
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
