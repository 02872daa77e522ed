#pragma once

#include <QWidget>

class QLabel;

// Notice window shown while the main window is hidden during a longer command.
class frmMelde : public QWidget {
    Q_OBJECT
public:
    explicit frmMelde(QWidget* parent = nullptr);
    QLabel* Label1;
};

namespace Melde {
// Loads the notice window (a fresh one each time), sets its line, shows it not modal and lets
// pending events run once so that it paints.
frmMelde* zeige(const QString& text);
// Unloads the notice window if it is loaded.
void entlade();
// The loaded notice window, or nullptr.
frmMelde* fenster();
} // namespace Melde

// Information message titled "Mitteilung!".
void Meldung(const QString& text);

// Centres a top-level window on its screen.
void zentriere(QWidget* w);
