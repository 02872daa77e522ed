#pragma once

#include "druckmodul.h"

#include <QList>
#include <QString>
#include <functional>

class QDate;
class QPageLayout;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// Beyond the paper sheet: the preview, PDF files and several orders in one print job. Every one
// of them draws with the passes the printer uses, one complete sheet ("Alles") per order.
namespace ausgabe {

// Draws one complete sheet per entry on p, one page each, in one document. False when the printer
// failed (the clerk was told, nothing half-drawn is printed).
bool zeichneBlaetter(QPrinter& p, const QList<DruckDaten>& blaetter,
                     const std::function<bool(int)>& weiter = {});

// The preview of the complete sheet with d, not yet shown; printing from it goes to the
// program's printer and prints the complete sheet.
QPrintPreviewDialog* vorschau(const DruckDaten& d, QWidget* parent);
// "Seitenansicht …": shows the preview modal.
void Seitenansicht(const DruckDaten& d, QWidget* parent);

// One complete sheet per entry on the program's printer, in one job.
bool druckeBlaetter(const QList<DruckDaten>& blaetter);

enum class Ausgang { Gespeichert, Abgebrochen, Fehler };

// Writes the sheets as a PDF (one landscape page each, fonts embedded, the page layout and margins
// of the program's printer) to ziel. The file is written under a temporary name beside ziel and
// takes ziel's place only when it is complete; weiter(n) is asked after each of the n sheets
// drawn so far and cancels with false. A cancel or a failure leaves no file behind (an existing
// ziel stays as it was); fehler gets a German message on failure.
Ausgang schreibePdf(const QString& ziel, const QList<DruckDaten>& blaetter,
                    const std::function<bool(int)>& weiter, QString* fehler);

// Writes a PDF with the page layout seite to ziel as schreibePdf does (temporary name beside it,
// ziel replaced only by a complete file); zeichne draws on the PDF printer and sets abgebrochen
// when the clerk cancelled.
Ausgang schreibePdfMit(const QString& ziel, const QPageLayout& seite,
                       const std::function<bool(QPrinter&, bool& abgebrochen)>& zeichne,
                       QString* fehler);

// A file name without the characters a file name cannot hold (replaced by "_").
QString dateinamenTauglich(const QString& name);
// "Auftrag <tenant name> <dd.MM.yyyy>.pdf" in the user's documents folder; "Auftrag-4711.pdf"
// for a stored order with a number.
QString pdfVorschlag(const QString& mieter, const QDate& tag, qint64 auftragsnummer = 0);

// "Als PDF speichern …": asks for the file (suggesting vorschlag), writes the sheets and tells the
// clerk when it failed. True when the file was written.
bool AlsPdfSpeichern(const QList<DruckDaten>& blaetter, const QString& vorschlag,
                     const std::function<bool(int)>& weiter = {});

} // namespace ausgabe
