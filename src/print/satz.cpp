#include "satz.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace satz {

namespace {

// A device of 1440 dots per inch: one pixel is one twip.
const QImage& geraet() {
    static const QImage bild = [] {
        QImage b(1, 1, QImage::Format_Mono);
        const int proMeter = qRound(1440 / 0.0254);
        b.setDotsPerMeterX(proMeter);
        b.setDotsPerMeterY(proMeter);
        return b;
    }();
    return bild;
}

QFont schrift(double punkt, bool fett) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punkt);
    f.setBold(fett);
    return f;
}

// Line breaks as one character each, so positions in the result are positions in the text.
QString einheitlich(const QString& t) {
    QString s = t;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

struct Zeile {
    int anfang = 0;
    int laenge = 0;
};

// Lines of s (already einheitlich) at the given width.
QList<Zeile> zeilenVon(const QString& s, double breite, double punkt, bool fett) {
    QString l = s;
    l.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout satz(l, schrift(punkt, fett), &geraet());
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    satz.setTextOption(o);
    QList<Zeile> z;
    satz.beginLayout();
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        z.append({zeile.textStart(), zeile.textLength()});
    }
    satz.endLayout();
    return z;
}

QString text(const QString& s, const Zeile& z) {
    QString t = s.mid(z.anfang, z.laenge);
    while (!t.isEmpty() && (t.back() == QLatin1Char('\n') || t.back().isSpace()))
        t.chop(1);
    return t;
}

// Wrapping uses a little less than the box, so a printer whose type runs a hair wider than the
// measurement still keeps every line inside.
constexpr double kReserve = 0.98;

} // namespace

double breite(const QString& t, double punkt, bool fett) {
    return QFontMetricsF(schrift(punkt, fett), &geraet()).horizontalAdvance(t);
}

double zeilenabstand(double punkt, bool fett) {
    return QFontMetricsF(schrift(punkt, fett), &geraet()).lineSpacing();
}

QStringList umbrechen(const QString& t, double breiteTwips, double punkt, bool fett) {
    const QString s = einheitlich(t);
    QStringList aus;
    if (s.isEmpty())
        return aus;
    for (const Zeile& z : zeilenVon(s, breiteTwips, punkt, fett))
        aus.append(text(s, z));
    return aus;
}

Satz einpassen(const QString& t, const Kasten& k, const QString& weiter) {
    Satz e;
    e.punkt = k.punkt;
    e.abstand = zeilenabstand(k.punkt, k.fett);
    const QString s = einheitlich(t);
    if (s.isEmpty())
        return e;
    const double breit = k.breite * kReserve;
    for (double p = k.punkt; p >= k.mindest - 1e-9; p -= 0.5) {
        const double abstand = zeilenabstand(p, k.fett);
        // A single line needs only its own height; every further one a line's distance.
        const int passen = qMax(1, int((k.hoehe + 1e-6) / abstand));
        const QList<Zeile> z = zeilenVon(s, breit, p, k.fett);
        if (z.size() <= passen) {
            e.punkt = p;
            e.abstand = abstand;
            for (const Zeile& x : z)
                e.zeilen.append(text(s, x));
            return e;
        }
    }

    // Not even the smallest size holds it: the lines that fit, the last one with the hint.
    const double p = k.mindest;
    e.punkt = p;
    e.abstand = zeilenabstand(p, k.fett);
    const int passen = qMax(1, int((k.hoehe + 1e-6) / e.abstand));
    const QList<Zeile> z = zeilenVon(s, breit, p, k.fett);
    for (int i = 0; i < passen - 1; ++i)
        e.zeilen.append(text(s, z[i]));
    const int anfang = z[passen - 1].anfang;
    const QString hinweis = QStringLiteral(" ") + weiter;
    const double platz = qMax(0.0, breit - breite(hinweis, p, k.fett));
    const QString letzte = s.mid(anfang);
    const QList<Zeile> l = zeilenVon(letzte, platz, p, k.fett);
    int ende = anfang;
    QString zeile;
    if (!l.isEmpty() && platz > 0) {
        zeile = text(letzte, l.first());
        ende = anfang + l.first().laenge;
    }
    e.zeilen.append(zeile.isEmpty() ? weiter : zeile + hinweis);
    e.rest = s.mid(ende);
    while (!e.rest.isEmpty() && e.rest.front() == QLatin1Char('\n'))
        e.rest.remove(0, 1);
    return e;
}

} // namespace satz
