#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The info window "Info Vardel", shown modal from the menu "&Hilfe": a small animation (a bathtub
// emptying and filling, icons 3 to 11) and six lines against unauthorised copying.
class frmInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmInfo(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1[6];
    QPushButton* Command1;
    QTimer* Timer1;

    // Shows the next picture of the animation.
    void BilderDemo();
    void Timer1_Timer() { BilderDemo(); }
    void Command1_Click() { accept(); }

    // Number of the icon shown in Image1 (0 before the first tick).
    int angezeigtesBild() const { return m_bild; }
    // The picture counter, shared by every opening of the window during a run (0 at start).
    static int bildZaehler();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_bild = 0;
};
