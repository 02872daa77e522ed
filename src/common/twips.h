#pragma once

#include <QRect>

// Window geometry is given in twips (1/1440 inch): 15 twips per pixel at 96 dpi, scaled with the
// screen's logical DPI.
int twipsZuPixel(int twips);
int pixelZuTwips(int pixel);
QRect twipsRect(int links, int oben, int breite, int hoehe);
