#pragma once

#include <QMainWindow>

class Eingabe;

// The main window: menus, toolbar, status bar and the three entry frames.
class frmStart : public QMainWindow {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);

    Eingabe* eingabe;

    // Builds toolbar, then status bar (once, on the normal start-up path).
    void Start();
    // Shows or hides the entries 3 to 5 of "D&atenbank" (the error-file entries).
    void setzeFehlerEintraegeSichtbar(bool sichtbar);
};
