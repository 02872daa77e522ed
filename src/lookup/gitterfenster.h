#pragma once

#include <QStringList>

class Eingabe;

namespace lookup {

class GitterFenster;

enum class Fenster { Aufgeber, Alles, Wannen, Uhrzeit, Monteure };

// Loads one grid window over its table (frmAufgeber, frmAlles, frmWannen, frmUhrzeit,
// frmMonteure); the load
// unloads the notice window. The caller hides its own window, shows the returned one and comes
// back when it says it was left (GitterFenster::verlassen). What the clerk takes over goes into
// `eingabe`: a client or a whole order into its boxes, a preset list refilled from its table.
// filterTexte prefills the three filter boxes of the search windows.
GitterFenster* lade(Fenster f, Eingabe* eingabe, const QStringList& filterTexte = {});

} // namespace lookup
