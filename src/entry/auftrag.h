#pragma once

class Eingabe;

// Stores the order of the main window as a new record of T_Gesamt, after the completeness test
// and the clerk's confirmation; reports the outcome to the clerk.
void DSspeichern(Eingabe& e);
