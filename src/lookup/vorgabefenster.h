#pragma once

#include "gitterbasis.h"

namespace lookup {

// Editor of one preset list: rows are added (in the empty last row), changed and deleted; the
// take-over says which list is to be read afresh from the table.
class VorgabeFenster : public GitterFenster {
    Q_OBJECT
public:
    // The field whose values form the list.
    const QString& feld() const { return m_feld; }

signals:
    // "Ü&bernehmen" or "zuordnen": the list of tabelle.feld is to be read afresh.
    void vorgabenGewaehlt(const QString& tabelle, const QString& feld);

protected:
    VorgabeFenster(Fenster f, const QString& feld);
    void Uebernahme() override;

private:
    QString m_feld;
};

// Tub proposals (T_Wannen, field Wannenvorschlag).
class frmWannen : public VorgabeFenster {
    Q_OBJECT
public:
    frmWannen();
};

// Exchange-time presets (T_Uhrzeit, field Uhrzeit).
class frmUhrzeit : public VorgabeFenster {
    Q_OBJECT
public:
    frmUhrzeit();
};

// The fitters (vardel_monteur): name, phone, orders a day, active. The window creates the table
// where the database lacks it. Its take-over only says that the list changed: who reads the
// fitters reads them afresh.
class frmMonteure : public GitterFenster {
    Q_OBJECT
public:
    frmMonteure();

signals:
    void monteureGeaendert();

protected:
    void Uebernahme() override { emit monteureGeaendert(); }
};

} // namespace lookup
