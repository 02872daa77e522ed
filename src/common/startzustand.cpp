/*
 * Hands out one function-local static Startzustand, built on first call.
 */
#include "startzustand.h"

Startzustand& global() {
    static Startzustand zustand;
    return zustand;
}
