#include "frmstart.h"

#include "eingabe.h"

frmStart::frmStart(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmStart"));
    eingabe = new Eingabe(this);
    setCentralWidget(eingabe);
}

void frmStart::Start() {}

void frmStart::setzeFehlerEintraegeSichtbar(bool) {}
