#include "vorgaben.h"

void WannenEinrichten(QComboBox*) {}
void UhrzeitEinrichten(QComboBox*) {}
void ListeNeuFuellen(QComboBox*, const QString&, const QString&) {}
