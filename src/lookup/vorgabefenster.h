#pragma once

#include "gitterbasis.h"

class QComboBox;

namespace lookup {

// Editor of one preset list: rows are added (in the empty last row), changed and deleted; the
// take-over refills the main window's list from the table.
class VorgabeFenster : public GitterFenster {
    Q_OBJECT
public:
    // The field loaded into the main window's list.
    QString feld() const { return m_feld; }

protected:
    VorgabeFenster(Fenster f, QWidget* haupt, Eingabe* eingabe, const QString& feld);
    void Uebernahme() override;
    virtual QComboBox* liste() const = 0;

private:
    QString m_feld;
};

// Tub proposals (T_Wannen → CmbWanVor).
class frmWannen : public VorgabeFenster {
    Q_OBJECT
public:
    frmWannen(QWidget* haupt, Eingabe* eingabe);

protected:
    QComboBox* liste() const override;
};

// Exchange-time presets (T_Uhrzeit → CmbAusAb).
class frmUhrzeit : public VorgabeFenster {
    Q_OBJECT
public:
    frmUhrzeit(QWidget* haupt, Eingabe* eingabe);

protected:
    QComboBox* liste() const override;
};

} // namespace lookup
