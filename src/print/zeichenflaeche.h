#pragma once

#include <QRect>
#include <QString>

// The printer as the two print passes see it: positions in twips (origin at the printable area's
// top left), pen widths and the text rectangle in printer dots (1 dot = 1/300 inch), one page.
// Pen, font and position stay in force until they are changed. The first drawing operation
// (line, rectangle, text) opens the document; dokumentEnde() hands it to the printer. A sheet is
// one page; only what does not fit on it continues on further pages.
class Zeichenflaeche {
public:
    virtual ~Zeichenflaeche() = default;

    virtual void stiftbreite(int punkte) = 0;
    virtual void linie(int x1, int y1, int x2, int y2) = 0;
    virtual void rechteck(int x1, int y1, int x2, int y2) = 0; // outline, current pen
    virtual void schriftName(const QString& name) = 0;
    virtual void schriftGroesse(double punkt) = 0;
    virtual void fett(bool an) = 0;
    virtual void unterstrichen(bool an) = 0;
    virtual void position(int x, int y) = 0;
    // One line of text with the top left corner of its line at the current position.
    virtual void text(const QString& t) = 0;
    // Word-wrapped text cut at the rectangle (printer dots: left, top, width, height; the right and
    // bottom edges lie outside); "&" printed literally.
    virtual void textImRechteck(const QString& t, const QRect& punkte) = 0;
    // Ends the current page; the next drawing operation draws on a new page of the same document.
    virtual void neueSeite() = 0;
    virtual void dokumentEnde() = 0;
};
