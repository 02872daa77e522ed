#pragma once

#include "zeichenflaeche.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPointF>

class QPrinter;

// The drawing surface on a QPrinter (a printer queue or a PDF file). Positions in twips become
// device pixels (twips × resolution / 1440); one printer dot is 1/300 inch on every device, so pen
// widths and the remarks box look the same on a 300 dpi printer, a 1200 dpi one and in a PDF.
// Fonts are given in points on an unscaled painter.
//
// The document opens at the first drawing operation. When no printer can be used, or the printer
// reports an error while the page is drawn, the clerk gets one message, the unfinished document is
// dropped, and everything up to the next dokumentEnde() is ignored.
class DruckerFlaeche : public Zeichenflaeche {
public:
    explicit DruckerFlaeche(QPrinter* drucker = nullptr);
    ~DruckerFlaeche() override;

    // Another printer for the next document; ignored while a document is open.
    void setzeDrucker(QPrinter* drucker);
    QPrinter* drucker() const { return m_drucker; }
    bool dokumentOffen() const { return m_zustand == Zustand::Offen; }

    // Several sheets in one document: dokumentEnde() then ends only the sheet, the next drawing
    // operation starts a new page, and abschliessen() hands the whole document over.
    void setzeMehrseitig(bool an) { m_mehrseitig = an; }
    // Ends a document of several sheets; false when it failed (the clerk was told).
    bool abschliessen();
    // Drops the open document without a word (the clerk cancelled it); an output file goes.
    void abbrechen();
    // True when the current or last document failed.
    bool fehlgeschlagen() const { return m_gescheitert; }

    void stiftbreite(int punkte) override { m_stift = punkte; }
    void linie(int x1, int y1, int x2, int y2) override;
    void rechteck(int x1, int y1, int x2, int y2) override;
    void schriftName(const QString& name) override { m_schrift.setFamily(name); }
    void schriftGroesse(double punkt) override { m_schrift.setPointSizeF(punkt); }
    void fett(bool an) override { m_schrift.setBold(an); }
    void unterstrichen(bool an) override { m_schrift.setUnderline(an); }
    void position(int x, int y) override { m_pos = QPoint(x, y); }
    void text(const QString& t) override;
    void textImRechteck(const QString& t, const QRect& punkte) override;
    void neueSeite() override;
    void dokumentEnde() override;

private:
    enum class Zustand { Geschlossen, Offen, Gescheitert };

    bool bereit(); // opens the document when needed; false: nothing may be drawn
    // After each drawing operation: a failed printer drops the document and tells the clerk.
    void pruefe();
    void meldeDruckfehler(); // drops the output file and tells the clerk
    QPen stift() const;      // the current pen in device pixels
    QString name() const;    // the printer's name, or the output file
    QPointF punkt(int x, int y) const;
    double pixelProPunkt() const { return m_aufloesung / 300.0; }

    QPrinter* m_drucker;
    QPainter m_maler;
    Zustand m_zustand = Zustand::Geschlossen;
    bool m_mehrseitig = false;
    bool m_seiteFertig = false;
    bool m_gescheitert = false;
    int m_aufloesung = 300;
    int m_stift = 1;
    QFont m_schrift;
    QPoint m_pos;
};
