#pragma once

#include "zeichenflaeche.h"

#include <QList>
#include <QPoint>

// A drawing surface that only records: every drawing operation with the pen and font in force at
// that moment, so a pass can be compared with the form it should produce.
class AufzeichnendeFlaeche : public Zeichenflaeche {
public:
    struct Schrift {
        QString name;
        double groesse = 0;
        bool fett = false;
        bool unterstrichen = false;
        bool operator==(const Schrift&) const = default;
    };

    enum class Art { Linie, Rechteck, Text, TextImRechteck, NeueSeite, Ende };

    struct Zug {
        Art art = Art::Ende;
        QPoint von;      // line and rectangle: first point; text: the current position
        QPoint bis;      // line and rectangle: second point
        int stift = 0;   // pen in force (lines and rectangles)
        Schrift schrift; // font in force (texts)
        QString text;
        QRect punkte; // textImRechteck
    };

    QList<Zug> zuege;

    // State in force now (a fresh surface has no pen and no font).
    int stift = 0;
    Schrift schrift;
    QPoint pos;

    void stiftbreite(int punkte) override { stift = punkte; }
    void linie(int x1, int y1, int x2, int y2) override;
    void rechteck(int x1, int y1, int x2, int y2) override;
    void schriftName(const QString& name) override { schrift.name = name; }
    void schriftGroesse(double punkt) override { schrift.groesse = punkt; }
    void fett(bool an) override { schrift.fett = an; }
    void unterstrichen(bool an) override { schrift.unterstrichen = an; }
    void position(int x, int y) override { pos = QPoint(x, y); }
    void text(const QString& t) override;
    void textImRechteck(const QString& t, const QRect& punkte) override;
    void neueSeite() override;
    void dokumentEnde() override;

    // Number of documents ended so far.
    int dokumente() const;
};

// One recorded step in words, e.g. `linie (0,0)-(7350,0) stift 24` or
// `text "Mieter :" (300,380) Arial 12 fett unterstrichen`.
QString beschreibe(const AufzeichnendeFlaeche::Zug& z);
QString beschreibe(const AufzeichnendeFlaeche::Schrift& s);
