#pragma once

#include "planung.h"
#include "woche.h"
#include "zeichenflaeche.h"

#include <QDate>
#include <QList>
#include <QPoint>
#include <QSize>
#include <functional>

class QPrinter;
class QWidget;

// The week plan of the fitters and the letters to the tenants, drawn on the drawing surface the
// order sheet uses (twips, origin at the printable area's top left).
namespace planungsdruck {

// A page: the paper's size, and where the printable area starts on it (both in twips). The
// letters place the address on the paper itself, wherever the printer's printable area begins.
struct Seite {
    QSize papier;
    QPoint rand;
    int breite() const { return papier.width() - 2 * rand.x(); }
    int hoehe() const { return papier.height() - 2 * rand.y(); }
};
// An A4 page, landscape or portrait, with the printable area starting randMm from each edge.
Seite a4(bool quer, double randMm);
// The page of a printer as it is set up now.
Seite seiteVon(const QPrinter& p);

inline constexpr double kTwipsProMm = 1440.0 / 25.4;
inline int mm(double m) {
    return int(m * kTwipsProMm + 0.5);
}

// ---- week plan

struct Plan {
    planung::Monteur monteur;
    QList<planung::Einsatz> auftraege; // the week's orders of this fitter, cancelled ones included
};
struct Wochenplan {
    QString firma;
    woche::Kalenderwoche woche;
    QList<Plan> plaene;
};
// The orders that go on a fitter's plan: the cancelled ones are left out.
QList<planung::Einsatz> aufDemPlan(const QList<planung::Einsatz>& auftraege);
// True when no fitter has an order on the plan.
bool leer(const Wochenplan& w);
// Draws one plan per fitter who has orders on it: A4 landscape, the fitter and the week in the
// header (repeated on every further page), the days of the week with their orders in time
// order, the firm and "Seite x von y" (of the fitter's plan) in the footer. Ends each page but
// not the document; returns the pages drawn.
int zeichneWochenplan(Zeichenflaeche& z, const Wochenplan& w, const Seite& s);

// ---- letters

struct Brief {
    planung::Firma firma;
    planung::Einsatz einsatz;
    QString monteur; // the fitter's name
    QDate datum;     // the letter's date
};
// The letter's text: the firm's template (or the suggested one) with its placeholders filled.
QString brieftext(const Brief& b);
QString betreff(const Brief& b);
// The address field of the letter (DIN 5008 form B), on the paper, in millimetres: it sits in
// the window of a DL window envelope.
inline constexpr double kAnschriftLinksMm = 20;
inline constexpr double kAnschriftObenMm = 45;
inline constexpr double kAnschriftBreiteMm = 85;
inline constexpr double kAnschriftHoeheMm = 45;
// One letter on the current page (A4 portrait); the caller starts a new page between letters.
void zeichneBrief(Zeichenflaeche& z, const Brief& b, const Seite& s);
// Orders whose letter, dated heute, reaches the tenant fewer days before the exchange than the
// firm's shortest notice.
QList<planung::Einsatz> zuKurzfristig(const QList<planung::Einsatz>& auftraege, int frist,
                                      const QDate& heute);

// ---- output

// What draws a document on a surface, given its page.
using Zeichner = std::function<void(Zeichenflaeche&, const Seite&)>;
// On the program's printer, turned to the orientation given for this document only (the
// printer's own orientation is restored afterwards). False when the printer failed (the clerk
// was told).
bool drucke(bool quer, const Zeichner& zeichne);
// The preview, modal, printing from it goes to the program's printer.
void vorschau(bool quer, const Zeichner& zeichne, const QString& titel, QWidget* parent);
// "Als PDF speichern …": asks for the file (suggesting vorschlag), writes the PDF (A4, 10 mm
// margins); true when it was written.
bool alsPdf(bool quer, const Zeichner& zeichne, const QString& vorschlag);
// The same without a question, to ziel; false with a German message in fehler.
bool schreibePdf(const QString& ziel, bool quer, const Zeichner& zeichne, QString* fehler);

} // namespace planungsdruck
