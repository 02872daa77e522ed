// Renders the complete sheet ("Alles": blank form and data on one page) to a PDF file through the
// program's print path, repeatedly, and reports the median time per sheet.
//
//   bench_print [runs]          default 50 runs
//   bench_print --ausgabe DIR   writes leerformular.pdf, nur-daten.pdf and alles.pdf to DIR
#include "druckmodul.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sample data with long names, umlauts, an ampersand and a remark of six lines separated by CRLF.
DruckDaten beispiel() {
    DruckDaten d;
    Auftrag& a = d.auftrag;
    a.setze(Auftrag::MName, QStringLiteral("Kowalczyk-Brandenburger"));
    a.setze(Auftrag::MWohnort, QStringLiteral("Gelsenkirchen-Buer"));
    a.setze(Auftrag::MStrasse, QStringLiteral("Hagebuttenweg"));
    a.setze(Auftrag::MHausnummer, QStringLiteral("17a"));
    a.setze(Auftrag::MTelefon, QStringLiteral("0209 4711 0815"));
    Kunde& k = d.kunde;
    k.setze(Kunde::AName, QStringLiteral("Wohnungsbau Ruhr & Emscher GmbH"));
    k.setze(Kunde::AWohnort, QStringLiteral("Essen"));
    k.setze(Kunde::AStrasse, QStringLiteral("Am Stadtgarten"));
    k.setze(Kunde::AHausnummer, QStringLiteral("3"));
    k.setze(Kunde::ATelefon, QStringLiteral("0201 12345"));
    a.setze(Auftrag::Leerwohnung, true);
    a.setze(Auftrag::LSchluessel, QStringLiteral("Frau Özdemir (Nachbarin)"));
    a.setze(Auftrag::LWohnung, QStringLiteral("2. OG links"));
    a.setze(Auftrag::LTel, QStringLiteral("0172 9876543"));
    a.setze(Auftrag::MessenAm, QStringLiteral("14.03.2024"));
    a.setze(Auftrag::AuftragVom, QStringLiteral("02.03.2024"));
    a.setze(Auftrag::AustauschAm, QStringLiteral("21.03.2024"));
    a.setze(Auftrag::AustauschAb, QStringLiteral("08:00 Uhr"));
    a.setze(Auftrag::Wannenvorschlag, QStringLiteral("Stahl-Email 170 x 75 weiß"));
    a.setze(Auftrag::Bemerkung,
            QStringLiteral(
                "Alte Wanne eingemauert, Fliesen & Silikon erneuern.\r\nHund im Flur – bitte "
                "vorher klingeln.\r\nMieterin ist vormittags erreichbar.\r\nParkplatz im "
                "Hof.\r\nSchlüssel beim Hausmeister, falls niemand öffnet.\r\nZeile sechs "
                "fällt weg."));
    a.setze(Auftrag::InnenAussen, 1);
    a.setze(Auftrag::Telefonisch, true);
    return d;
}

// Points the shared printer at a new PDF file, A4 landscape; called before each sheet so each
// print lands in the named file.
void einrichten(QPrinter& p, const QString& datei) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(datei);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Landscape);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Handed once to DruckModul; later einrichten calls change this same object, which lives until
    // main returns.
    QPrinter p(QPrinter::HighResolution);
    DruckModul::setzeDrucker(&p);
    const DruckDaten d = beispiel();

    // Needs both the flag and a directory; a lone "--ausgabe" falls through to the timing path,
    // where it parses as 0 and becomes one run.
    if (args.size() >= 3 && args[1] == u"--ausgabe") {
        const QDir ziel(args[2]);
        // Creates the target directory itself, with any missing parents.
        ziel.mkpath(QStringLiteral("."));
        einrichten(p, ziel.filePath(QStringLiteral("leerformular.pdf")));
        DruckModul::DruckeFormular(true);
        einrichten(p, ziel.filePath(QStringLiteral("nur-daten.pdf")));
        DruckModul::DruckeDaten(d, true);
        // alles.pdf gets the form followed by the data, the same pair of calls that the timing
        // loop repeats.
        einrichten(p, ziel.filePath(QStringLiteral("alles.pdf")));
        DruckModul::DruckeFormular(false);
        DruckModul::DruckeDaten(d, true);
        std::printf("%s\n", qPrintable(ziel.absolutePath()));
        return 0;
    }

    // A count of 0 or a non-number is raised to 1; default is 50.
    const int laeufe = args.size() >= 2 ? std::max(1, args[1].toInt()) : 50;
    // The temporary directory and its PDF are removed when dir goes out of scope, after the file
    // size has been read below.
    QTemporaryDir dir;
    einrichten(p, dir.filePath(QStringLiteral("alles.pdf")));
    // Untimed, so loading fonts and starting the print engine are not in the first measured run.
    DruckModul::DruckeFormular(false); // warm-up: fonts, print engine
    DruckModul::DruckeDaten(d, true);

    std::vector<double> ms;
    for (int i = 0; i < laeufe; ++i) {
        QElapsedTimer t;
        t.start();
        DruckModul::DruckeFormular(false);
        DruckModul::DruckeDaten(d, true);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // After sorting, front and back are minimum and maximum and index size/2 the median; the list
    // is never empty since at least one run is made.
    std::sort(ms.begin(), ms.end());
    std::printf(
        "Alles als PDF: %d Läufe, Median %.2f ms, min %.2f ms, max %.2f ms, %lld Bytes\n", laeufe,
        ms[ms.size() / 2], ms.front(), ms.back(),
        static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("alles.pdf"))).size()));
    return 0;
}
