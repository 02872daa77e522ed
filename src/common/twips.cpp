/*
 * Converts between twips and pixels at the primary screen's logical DPI, rounding to the nearest
 * whole number; for example, 4680 twips at 96 dpi give 312 pixels.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
double logischeDpi() {
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchX();
    // With no screen, 96 dpi is assumed, so 15 twips make one pixel.
    return 96.0;
}
} // namespace

int twipsZuPixel(int twips) {
    return static_cast<int>(std::lround(twips * logischeDpi() / 1440.0));
}

int pixelZuTwips(int pixel) {
    return static_cast<int>(std::lround(pixel * 1440.0 / logischeDpi()));
}

QRect twipsRect(int links, int oben, int breite, int hoehe) {
    return QRect(twipsZuPixel(links), twipsZuPixel(oben), twipsZuPixel(breite),
                 twipsZuPixel(hoehe));
}
