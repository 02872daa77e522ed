#pragma once

#include "gitterbasis.h"

class QComboBox;

namespace lookup {

// Editor of one preset list: rows are added (in the empty last row), changed and deleted; the
// take-over refills the main window's list from the table.
class VorgabeFenster : public GitterFenster {
    Q_OBJECT
protected:
    VorgabeFenster(Fenster f, QWidget* haupt, Eingabe* eingabe, const QString& feld,
                   QComboBox* Eingabe::*liste);
    void Uebernahme() override;

private:
    QString m_feld;               // the field loaded into the list
    QComboBox* Eingabe::*m_liste; // the main window's list refilled by the take-over
};

// Tub proposals (T_Wannen → CmbWanVor).
class frmWannen : public VorgabeFenster {
    Q_OBJECT
public:
    frmWannen(QWidget* haupt, Eingabe* eingabe);
};

// Exchange-time presets (T_Uhrzeit → CmbAusAb).
class frmUhrzeit : public VorgabeFenster {
    Q_OBJECT
public:
    frmUhrzeit(QWidget* haupt, Eingabe* eingabe);
};

} // namespace lookup
