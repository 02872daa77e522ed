#include "druckmodul.h"

#include "druckerflaeche.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

QPrinter* g_eigener = nullptr;
QPrinter* g_test = nullptr;
DruckerFlaeche* g_flaeche = nullptr;

void aufraeumen() {
    delete g_flaeche;
    g_flaeche = nullptr;
    delete g_eigener;
    g_eigener = nullptr;
}

void beimEndeAufraeumen() {
    static bool angemeldet = false;
    if (!angemeldet)
        qAddPostRoutine(aufraeumen);
    angemeldet = true;
}

void einrichten(QPrinter& p) {
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Landscape);
}

QPrinter& eigenerDrucker() {
    if (!g_eigener) {
        // Without a printer QPrinter falls back to a PDF printer without a file; printing then
        // reports that no printer is set up, while the set-up dialog can still choose one.
        g_eigener = new QPrinter(QPrinter::HighResolution);
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        if (!standard.isNull())
            g_eigener->setPrinterName(standard.printerName());
        g_eigener->setDocName(QStringLiteral("Auftragsformular"));
        einrichten(*g_eigener);
        beimEndeAufraeumen();
    } else if (g_eigener->outputFormat() == QPrinter::PdfFormat &&
               g_eigener->outputFileName().isEmpty()) {
        // There was no printer at the first print; one may have been set up since.
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        if (!standard.isNull()) {
            g_eigener->setOutputFormat(QPrinter::NativeFormat);
            g_eigener->setPrinterName(standard.printerName());
            einrichten(*g_eigener);
        }
    }
    return *g_eigener;
}

DruckerFlaeche& flaeche() {
    if (!g_flaeche) {
        g_flaeche = new DruckerFlaeche;
        beimEndeAufraeumen();
    }
    if (!g_flaeche->dokumentOffen())
        g_flaeche->setzeDrucker(&DruckModul::drucker());
    return *g_flaeche;
}

} // namespace

namespace DruckModul {

QPrinter& drucker() {
    return g_test ? *g_test : eigenerDrucker();
}

void setzeDrucker(QPrinter* d) {
    g_test = d;
}

void DruckeFormular(bool flag) {
    ::DruckeFormular(flaeche(), flag);
}

void DruckeDaten(const DruckDaten& d, bool flag) {
    ::DruckeDaten(flaeche(), d, flag);
}

bool letzterDruckGelungen() {
    return g_flaeche && !g_flaeche->fehlgeschlagen();
}

void DruckerEinrichten(QWidget* parent) {
    QPrintDialog dlg(&drucker(), parent);
    dlg.setWindowTitle(QStringLiteral("Drucker einrichten"));
    // The dialog only chooses the printer and its settings; its button does not print.
    if (auto* knoepfe = dlg.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = knoepfe->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // The dialog writes the choice into the printer only when it is accepted.
    dlg.exec();
}

} // namespace DruckModul
