#pragma once

#include <QString>
#include <QStringList>

// Setting a text into a box of the form. Sizes in points, distances in twips, measured in the
// program's printing font ("Arial", as fontconfig maps it) on a device of 1440 dots per inch, so
// one device pixel is one twip. Fonts scale linearly from there to the printer's resolution.
namespace satz {

// Smallest type the data pass prints a value in; below it a sheet is hard to read.
constexpr double kMindestPunkt = 7.0;

// Width of t on one line.
double breite(const QString& t, double punkt, bool fett);
// Distance from the top of one line to the top of the next.
double zeilenabstand(double punkt, bool fett);

// t broken into lines of at most breiteTwips: between words, at its own line breaks ("\r\n",
// "\r", "\n"), and inside a word only when the word alone is wider than a line. Blank lines
// stay. Trailing blanks of a broken line are dropped.
QStringList umbrechen(const QString& t, double breiteTwips, double punkt, bool fett);

struct Kasten {
    int breite = 0;    // twips
    int hoehe = 0;     // twips
    double punkt = 10; // the size the value is printed in when it fits
    bool fett = false;
    double mindest = kMindestPunkt;
};

struct Satz {
    double punkt = 0;   // size used
    QStringList zeilen; // lines to print, each within the box's width
    double abstand = 0; // twips from one line's top to the next
    // What did not fit even at the smallest size: the remainder of t, after the lines' text. The
    // last line then ends with the hint `weiter`.
    QString rest;
    bool einzeilig() const { return zeilen.size() <= 1 && rest.isEmpty(); }
};

// The largest size from k.punkt down to k.mindest (in half points) at which t, wrapped, fits the
// box. When none does, as many lines at k.mindest as the box holds, the last ending in weiter,
// and the rest of t in rest. An empty t gives no lines.
Satz einpassen(const QString& t, const Kasten& k, const QString& weiter);

} // namespace satz
