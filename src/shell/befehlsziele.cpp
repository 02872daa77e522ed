/*
 * The real command targets. Each virtual method of Befehlsziele passes its call unchanged to the
 * free storing functions, the grid windows, the print module, the output, backup, database-menu
 * and planning functions. The dialogs are built on the stack and run modal. echteBefehlsziele
 * hands out the one shared instance, which the main window uses whenever no other object has been
 * set.
 */
#include "befehlsziele.h"

#include "aufbewahrungsfenster.h"
#include "auftrag.h"
#include "ausgabe.h"
#include "datenbankmenu.h"
#include "druckmodul.h"
#include "frminfo.h"
#include "gitterbasis.h"
#include "planungsmenu.h"
#include "registrierung.h"
#include "sicherungslauf.h"
#include "sicherungswahl.h"
#include "startzustand.h"

#include <QDate>

// The leading :: picks the free function of the same name; without it the member would call itself
// without end.
void Befehlsziele::DSspeichern(Eingabe& e) {
    ::DSspeichern(e);
}

bool Befehlsziele::DSvorhanden(Eingabe& e) {
    return ::DSvorhanden(e);
}

void Befehlsziele::AuftSpeichern(Eingabe& e) {
    ::AuftSpeichern(e);
}

QWidget* Befehlsziele::lade(lookup::Fenster f, Eingabe* e, const QStringList& filterTexte) {
    return lookup::lade(f, e, filterTexte);
}

void Befehlsziele::DruckeFormular(bool flag) {
    DruckModul::DruckeFormular(flag);
}

void Befehlsziele::DruckeDaten(const DruckDaten& d, bool flag) {
    DruckModul::DruckeDaten(d, flag);
}

bool Befehlsziele::DruckGelungen() {
    return DruckModul::letzterDruckGelungen();
}

void Befehlsziele::DruckerEinrichten(QWidget* parent) {
    DruckModul::DruckerEinrichten(parent);
}

void Befehlsziele::Seitenansicht(const DruckDaten& d, QWidget* parent) {
    ausgabe::Seitenansicht(d, parent);
}

void Befehlsziele::AlsPdfSpeichern(const DruckDaten& d) {
    // The suggested file name is built from the order's MName field, today's date and the order
    // number.
    ausgabe::AlsPdfSpeichern({d}, ausgabe::pdfVorschlag(d.auftrag.text(Auftrag::MName),
                                                        QDate::currentDate(), d.auftragsnummer));
}

void Befehlsziele::SicherungErstellen() {
    // The database opened at start-up (global().DbPfad), not the settings entry, which only takes
    // effect at the next start.
    sicherungslauf::SicherungErstellen(global().DbPfad);
}

void Befehlsziele::SicherungZurueckspielen() {
    sicherungslauf::SicherungZurueckspielen(global().DbPfad, QDateTime::currentDateTime());
}

void Befehlsziele::Aufbewahrung(QWidget* parent) {
    // The dialog lives on the stack, and exec() blocks until it is closed. Today's date is the day
    // against which the periods are counted.
    Aufbewahrungsfenster f(global().DbPfad, QDate::currentDate(), parent);
    f.exec();
}

void Befehlsziele::Verzeichniseinstellungen() {
    DatenbankMenue::Verzeichniseinstellungen();
}

bool Befehlsziele::KopiereDatei() {
    return DatenbankMenue::KopiereDatei();
}

bool Befehlsziele::LoescheFehler() {
    return DatenbankMenue::LoescheFehler();
}

void Befehlsziele::zeigeInfo(QWidget* parent) {
    frmInfo dlg(parent);
    dlg.exec();
}

Befehlsziele& echteBefehlsziele() {
    // A function-local static is built on the first call and then returned every time, so every
    // caller shares one object. frmStart::ziele falls back to it when no target was set.
    static Befehlsziele echte;
    return echte;
}

void Befehlsziele::Wochenplan(QWidget* parent) {
    planungsmenu::Wochenplan(parent);
}

void Befehlsziele::Mieteranschreiben(QWidget* parent) {
    planungsmenu::Mieteranschreiben(parent);
}

void Befehlsziele::KalenderExportieren(QWidget* parent) {
    planungsmenu::KalenderExportieren(parent);
}

void Befehlsziele::Firmenangaben(QWidget* parent) {
    planungsmenu::Firmenangaben(parent);
}

void Befehlsziele::Anschreiben(const QList<qint64>& nummern, QWidget* parent) {
    planungsmenu::Anschreiben(nummern, parent);
}
