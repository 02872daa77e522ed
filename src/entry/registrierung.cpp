#include "registrierung.h"

#include "eingabe.h"

bool DSvorhanden(Eingabe&) {
    return true;
}
void AuftSpeichern(Eingabe&) {}
