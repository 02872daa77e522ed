#pragma once

struct sqlite3;

// Every connection of the program to the shared file waits for a busy file the same way: another
// try every 2 to 15 ms, for at most grenzeMs (see dateitreiber.cpp).
void warteFairAufDatei(sqlite3* h, int grenzeMs);
