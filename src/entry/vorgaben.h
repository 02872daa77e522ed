#pragma once

#include <QString>

class QComboBox;

// Preset lists of the main window, read from their tables into the combo boxes' sorted lists.
void WannenEinrichten(QComboBox* CmbWanVor);
void UhrzeitEinrichten(QComboBox* CmbAusAb);
// Empties the list (not the typed text) and fills it afresh from tabelle.feld.
void ListeNeuFuellen(QComboBox* cmb, const QString& tabelle, const QString& feld);
