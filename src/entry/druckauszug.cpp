#include "druckauszug.h"

#include "auftragsstatus.h"
#include "eingabe.h"
#include "eingabewerte.h"
#include "startzustand.h"
#include "verbindung.h"

DruckDaten druckDatenAus(const Eingabe& e) {
    DruckDaten d{
        auftragAus(e), kundeAus(e),
        e.auftragsnummer().value_or(e.ebenNeuGespeichert() ? e.ebenGespeicherteNummer() : 0),
        false};
    // A stored order's state as the database has it now: a sheet of a cancelled order says so.
    if (d.auftragsnummer > 0) {
        Verbindung v(global().DbPfad);
        DbFehler f;
        d.storniert =
            auftragsstatus::lies(v, d.auftragsnummer, &f) == auftragsstatus::Status::Storniert;
    }
    return d;
}
