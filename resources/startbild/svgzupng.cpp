// Build tool: renders an SVG drawing into a PNG file (used for the start-up picture, which the
// program reads as "wann_001.dll" from its own folder).
//   svgzupng EINGABE.svg AUSGABE [BREITE HOEHE]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // No screen is needed (and none may exist on a build machine).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream err(stderr);
    if (a.size() != 3 && a.size() != 5) {
        err << "Aufruf: svgzupng EINGABE.svg AUSGABE [BREITE HOEHE]" << Qt::endl;
        return 2;
    }
    QSvgRenderer svg(a.at(1));
    if (!svg.isValid()) {
        err << "SVG nicht lesbar: " << a.at(1) << Qt::endl;
        return 1;
    }
    QSize groesse = svg.defaultSize();
    if (a.size() == 5)
        groesse = QSize(a.at(3).toInt(), a.at(4).toInt());
    if (groesse.isEmpty()) {
        err << "Ungültige Größe" << Qt::endl;
        return 1;
    }
    QImage bild(groesse, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    {
        QPainter p(&bild);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        svg.render(&p);
    }
    // Explicit format: the output name need not end in ".png".
    if (!bild.save(a.at(2), "PNG")) {
        err << "PNG nicht schreibbar: " << a.at(2) << Qt::endl;
        return 1;
    }
    return 0;
}
