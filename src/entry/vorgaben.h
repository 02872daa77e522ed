#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// Preset lists of the main window, read from their tables into the combo boxes' sorted lists.
// Nothing is reported: a table that is missing or cannot be read adds nothing. The text typed
// into a combo box stays as it is.
void WannenEinrichten(QComboBox* CmbWanVor);
void UhrzeitEinrichten(QComboBox* CmbAusAb);
// Empties the list (not the typed text) and fills it afresh from tabelle.feld.
void ListeNeuFuellen(QComboBox* cmb, const QString& tabelle, const QString& feld);

// The list of cmb read afresh from tabelle.feld when the table now holds other texts than the
// list shows; the typed text, its cursor and selection stay. Nothing changes when the table
// cannot be read. True when the list changed.
bool ListeAuffrischen(QComboBox* cmb, const QString& tabelle, const QString& feld);

// Adds texts to the sorted list of cmb, each at its place in the order of the lists (German,
// letter case ignored); equal texts stay in the order they were added. Keeps the typed text.
void fuegeSortiertEin(QComboBox* cmb, const QStringList& texte);
