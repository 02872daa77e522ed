#pragma once

class QAbstractButton;
class QComboBox;
class QLineEdit;

// How the program's entry boxes behave while the clerk types.

// A box reached with Tab or Shift+Tab keeps its text unselected, with the cursor where it stood,
// so the next keystroke never replaces what the box holds.
void ohneAuswahlBeimTab(QLineEdit* feld);
// An editable combo box: no completion from its list (the typed text stays as typed, letter case
// included), no selection when reached with Tab. Its drop-down still offers the list.
void alsTippfeld(QComboBox* feld);
// A button's access key first moves the focus to the button and then clicks it, as a mouse
// click does.
void fokusMitZugriffstaste(QAbstractButton* knopf);
