#include "auftrag.h"

#include "eingabe.h"

void DSspeichern(Eingabe&) {}
