#pragma once

#include <QStringList>

class QWidget;
class Eingabe;

namespace lookup {

enum class Fenster { Aufgeber, Alles, Wannen, Uhrzeit };

// Loads one grid window over its table (frmAufgeber, frmAlles, frmWannen, frmUhrzeit); the load
// unloads the notice window. The caller hides the main window and shows the returned window.
// When the window is left it writes its take-over into `eingabe` (if chosen) and enables and
// shows `haupt` again. filterTexte prefills the three filter boxes of the search windows.
QWidget* lade(Fenster f, QWidget* haupt, Eingabe* eingabe, const QStringList& filterTexte = {});

} // namespace lookup
