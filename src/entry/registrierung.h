#pragma once

class Eingabe;

// Duplicate test before a client is registered: true when nothing may be stored (a field is
// missing, the client exists already, or the table cannot be read, which is reported); false when
// the client is new.
bool DSvorhanden(Eingabe& e);
// Stores the client of the client frame and shows its new id in Text1(5). The duplicate test is
// repeated in the same write transaction as the insert: a client that another workstation stored
// in the meantime is reported as existing and its id shown instead.
void AuftSpeichern(Eingabe& e);
