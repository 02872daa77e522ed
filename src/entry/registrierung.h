#pragma once

class Eingabe;

// Duplicate test before a client is registered: true when nothing may be stored (a field is
// missing, the client exists already, or the table cannot be read); false when the client is new.
bool DSvorhanden(Eingabe& e);
// Stores the client of the client frame and shows its new id in Text1(5).
void AuftSpeichern(Eingabe& e);
