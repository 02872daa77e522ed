#pragma once

#include "druckmodul.h"

class Eingabe;

// What the data print reads from the entry frames: their contents as they stand.
DruckDaten druckDatenAus(const Eingabe& e);
