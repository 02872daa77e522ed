#include "druckauszug.h"

#include "eingabewerte.h"

DruckDaten druckDatenAus(const Eingabe& e) {
    return {auftragAus(e), kundeAus(e)};
}
