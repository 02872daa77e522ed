#include "druckauszug.h"

#include "eingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

DruckDaten druckDatenAus(const Eingabe& e) {
    DruckDaten d;
    for (int i = 0; i < 5; ++i) {
        d.Text2[i] = e.Text2[i]->text();
        d.Text1[i] = e.Text1[i]->text();
    }
    for (int i = 0; i < 6; ++i)
        d.Text3[i] = e.Text3[i]->text();
    d.CmbAusAb = e.CmbAusAb->currentText();
    d.CmbWanVor = e.CmbWanVor->currentText();
    d.rtbBemerkung = e.rtbBemerkung->toPlainText();
    d.OptOrt1 = e.OptOrt[1]->isChecked();
    d.OptOrt2 = e.OptOrt[2]->isChecked();
    d.OptTel0 = e.OptTel[0]->isChecked();
    d.ChkLeerwohnung = e.ChkLeerwohnung->isChecked();
    return d;
}
