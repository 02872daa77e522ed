#pragma once

#include "gitterfenster.h"

#include <QStringList>

class Eingabe;
class QWidget;
struct DruckDaten;

// What the commands of the main window call in the other parts of the program: storing, client
// registration, the grid windows, printing, the database menu and the info window. The main
// window calls them through this one object, so a test can put a recording one in its place.
class Befehlsziele {
public:
    virtual ~Befehlsziele() = default;

    virtual void DSspeichern(Eingabe& e);
    virtual bool DSvorhanden(Eingabe& e);
    virtual void AuftSpeichern(Eingabe& e);
    // A grid window, which takes over into e and says when it is left.
    virtual QWidget* lade(lookup::Fenster f, Eingabe* e, const QStringList& filterTexte);
    virtual void DruckeFormular(bool flag);
    virtual void DruckeDaten(const DruckDaten& d, bool flag);
    // True when the last print reached the printer.
    virtual bool DruckGelungen();
    virtual void DruckerEinrichten(QWidget* parent);
    // "Seitenansicht …" and "Als PDF speichern …" of the complete sheet with d.
    virtual void Seitenansicht(const DruckDaten& d, QWidget* parent);
    virtual void AlsPdfSpeichern(const DruckDaten& d);
    // "Sicherung erstellen …" of the database in use.
    virtual void SicherungErstellen();
    // "Sicherung zurückspielen …" into the database in use.
    virtual void SicherungZurueckspielen();
    // "Aufbewahrung …": the retention periods, modal over parent.
    virtual void Aufbewahrung(QWidget* parent);
    virtual void Verzeichniseinstellungen();
    virtual bool KopiereDatei();
    virtual bool LoescheFehler();
    // The commands of "&Planung" (dialogs over parent).
    virtual void Wochenplan(QWidget* parent);
    virtual void Mieteranschreiben(QWidget* parent);
    virtual void KalenderExportieren(QWidget* parent);
    virtual void Firmenangaben(QWidget* parent);
    // The letters of these orders (chosen in the order search).
    virtual void Anschreiben(const QList<qint64>& nummern, QWidget* parent);
    // Shows the info window modal over parent.
    virtual void zeigeInfo(QWidget* parent);
};

// The real targets.
Befehlsziele& echteBefehlsziele();
