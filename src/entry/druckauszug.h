#pragma once

#include "druckmodul.h"

class Eingabe;

// What the data print reads from the entry frames: the order and its client as they stand, and
// for a stored order its number and whether it is cancelled.
DruckDaten druckDatenAus(const Eingabe& e);
