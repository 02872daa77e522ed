#pragma once

#include "druckmodul.h"

class Eingabe;

// What the data print reads from the entry frames: the order and its client as they stand.
DruckDaten druckDatenAus(const Eingabe& e);
