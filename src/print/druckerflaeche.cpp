/*
 * Draws onto a QPrinter through one QPainter, converting twips (1/1440 inch) to device pixels at
 * the printer's resolution. The first drawing call opens the painter in bereit and sets m_zustand
 * to Offen. A missing printer or a printer error sets Gescheitert; the clerk is told once, and
 * every later drawing call does nothing until dokumentEnde or abbrechen set Geschlossen. In
 * multi-page mode a document end only marks the page finished, and the next drawing call opens a
 * new page. m_gescheitert records any failure, and abschliessen returns it.
 */
#include "druckerflaeche.h"

#include "dialoge.h"
#include "startzustand.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString nichtGedruckt() {
    return vbCrLf + QStringLiteral("Das Formular wurde nicht gedruckt.");
}

// The printer counts as failed when it reports Error or Aborted; this is checked after each
// drawing step and when the painter ends.
bool gescheitert(const QPrinter& p) {
    const QPrinter::PrinterState s = p.printerState();
    return s == QPrinter::Error || s == QPrinter::Aborted;
}

} // namespace

DruckerFlaeche::DruckerFlaeche(QPrinter* drucker) : m_drucker(drucker) {
    m_schrift.setFamily(QStringLiteral("Arial"));
    m_schrift.setStyleHint(QFont::SansSerif);
    m_schrift.setPointSizeF(10);
}

DruckerFlaeche::~DruckerFlaeche() {
    // An open painter is ended so that it is not left active on the printer.
    if (m_zustand == Zustand::Offen)
        m_maler.end();
}

void DruckerFlaeche::setzeDrucker(QPrinter* drucker) {
    // The printer cannot be swapped while a painter is open on it, so the call is ignored then.
    if (m_zustand != Zustand::Offen)
        m_drucker = drucker;
}

QString DruckerFlaeche::name() const {
    if (!m_drucker)
        return {};
    // Used in messages: the output file when printing into a file, otherwise the printer queue's
    // name.
    if (!m_drucker->outputFileName().isEmpty())
        return m_drucker->outputFileName();
    return m_drucker->printerName();
}

bool DruckerFlaeche::bereit() {
    if (m_zustand == Zustand::Offen) {
        // A page marked finished by a multi-page dokumentEnde gets its new page now, just before
        // the next sheet draws. If the page cannot be added, the job is aborted and reported.
        if (!m_seiteFertig)
            return true;
        m_seiteFertig = false;
        if (m_drucker->newPage())
            return true;
        m_zustand = Zustand::Gescheitert;
        m_gescheitert = true;
        m_drucker->abort();
        m_maler.end();
        meldeDruckfehler();
        return false;
    }
    // Gescheitert stays until dokumentEnde or abbrechen set Geschlossen, so one failure gives one
    // message and not one per drawing call.
    if (m_zustand == Zustand::Gescheitert)
        return false;
    // Starting a new document clears the failure flag of the previous one.
    m_gescheitert = false;
    // A preview draws into pictures of the pages: no printer is needed for it.
    const bool vorschau = m_drucker && m_drucker->paintEngine() &&
                          m_drucker->paintEngine()->type() == QPaintEngine::Picture;

    // A file to print into, or a printer queue that exists. A PDF printer without a file is what
    // QPrinter falls back to when there is no printer at all.
    const bool keinDrucker =
        !m_drucker || (!vorschau && m_drucker->outputFileName().isEmpty() &&
                       (m_drucker->outputFormat() != QPrinter::NativeFormat ||
                        QPrinterInfo::printerInfo(m_drucker->printerName()).isNull()));
    // For example, a PDF-format printer without a file name, or a native printer whose name
    // matches no installed queue, ends here.
    if (keinDrucker) {
        m_zustand = Zustand::Gescheitert;
        m_gescheitert = true;
        dialoge().hinweis(QStringLiteral("Es ist kein Drucker eingerichtet.") + nichtGedruckt(),
                          Dialoge::Symbol::Ausruf);
        return false;
    }
    if (!m_maler.begin(m_drucker)) {
        m_zustand = Zustand::Gescheitert;
        m_gescheitert = true;
        dialoge().hinweis(
            QStringLiteral("Der Drucker „%1“ kann nicht benutzt werden.").arg(name()) +
                nichtGedruckt(),
            Dialoge::Symbol::Ausruf);
        return false;
    }
    m_zustand = Zustand::Offen;
    // The resolution is read once per document. At 600 dpi, punkt scales by 600/1440, so 1440
    // twips become 600 pixels.
    m_aufloesung = m_drucker->resolution();
    return true;
}

void DruckerFlaeche::meldeDruckfehler() {
    m_gescheitert = true;
    // A file written so far goes.
    if (!m_drucker->outputFileName().isEmpty())
        QFile::remove(m_drucker->outputFileName());
    dialoge().hinweis(
        QStringLiteral("Der Drucker „%1“ hat beim Drucken einen Fehler gemeldet.").arg(name()) +
            nichtGedruckt(),
        Dialoge::Symbol::Ausruf);
}

void DruckerFlaeche::pruefe() {
    if (!gescheitert(*m_drucker))
        return;
    m_zustand = Zustand::Gescheitert;
    // Ask the print engine to drop the job before the painter ends it.
    m_drucker->abort();
    m_maler.end();
    meldeDruckfehler();
}

QPen DruckerFlaeche::stift() const {
    // m_stift is scaled by pixelProPunkt. Square caps and miter joins keep line ends and rectangle
    // corners square.
    return QPen(Qt::black, m_stift * pixelProPunkt(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

QPointF DruckerFlaeche::punkt(int x, int y) const {
    const double f = m_aufloesung / 1440.0;
    return {x * f, y * f};
}

void DruckerFlaeche::linie(int x1, int y1, int x2, int y2) {
    if (!bereit())
        return;
    m_maler.setPen(stift());
    m_maler.drawLine(punkt(x1, y1), punkt(x2, y2));
    pruefe();
}

void DruckerFlaeche::rechteck(int x1, int y1, int x2, int y2) {
    if (!bereit())
        return;
    m_maler.setPen(stift());
    m_maler.setBrush(Qt::NoBrush);
    // normalized draws the same rectangle whichever two opposite corners are given, in any order.
    m_maler.drawRect(QRectF(punkt(x1, y1), punkt(x2, y2)).normalized());
    pruefe();
}

void DruckerFlaeche::text(const QString& t) {
    if (!bereit())
        return;
    m_maler.setPen(Qt::black);
    m_maler.setFont(m_schrift);
    // The current position is the top left corner of the line; QPainter wants the baseline.
    const QFontMetricsF fm(m_maler.font(), m_maler.device());
    const QPointF p = punkt(m_pos.x(), m_pos.y());
    m_maler.drawText(QPointF(p.x(), p.y() + fm.ascent()), t);
    pruefe();
}

void DruckerFlaeche::textImRechteck(const QString& t, const QRect& punkte) {
    if (!bereit())
        return;
    const double f = pixelProPunkt();
    const QRectF r(punkte.x() * f, punkte.y() * f, punkte.width() * f, punkte.height() * f);
    QString zeilen = t;
    // CRLF is replaced first and lone CR second, so "a\r\nb" gives one break and not two.
    zeilen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    zeilen.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // save and restore keep the clip, pen and font from affecting later drawing.
    m_maler.save();
    m_maler.setPen(Qt::black);
    m_maler.setFont(m_schrift);
    m_maler.setClipRect(r);
    // Without a mnemonic flag Qt prints "&" as it stands.
    m_maler.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, zeilen);
    m_maler.restore();
    pruefe();
}

void DruckerFlaeche::neueSeite() {
    // The page so far is drawn (a page is opened first when nothing was); the next drawing
    // operation starts the new one.
    if (!bereit())
        return;
    // A successful newPage is still followed by a check of the printer state; a failed one aborts
    // the job and reports it.
    if (m_drucker->newPage()) {
        pruefe();
        return;
    }
    m_zustand = Zustand::Gescheitert;
    m_drucker->abort();
    m_maler.end();
    meldeDruckfehler();
}

void DruckerFlaeche::dokumentEnde() {
    // In multi-page mode the document stays open and the page is only marked finished, so the next
    // sheet starts with a new page.
    if (m_mehrseitig && m_zustand == Zustand::Offen) {
        m_seiteFertig = true;
        return;
    }
    m_seiteFertig = false;
    // Ending the painter counts as failed when end returns false or the printer then reports an
    // error. A document that was never opened cannot fail here.
    const bool fehler = m_zustand == Zustand::Offen && (!m_maler.end() || gescheitert(*m_drucker));
    m_zustand = Zustand::Geschlossen;
    if (fehler)
        meldeDruckfehler();
}

bool DruckerFlaeche::abschliessen() {
    // The flag is cleared only for this call, so that dokumentEnde really closes the document, and
    // is then restored. The result covers every failure since the document was opened.
    const bool mehrseitig = m_mehrseitig;
    m_mehrseitig = false;
    dokumentEnde();
    m_mehrseitig = mehrseitig;
    return !m_gescheitert;
}

void DruckerFlaeche::abbrechen() {
    // Aborts without a message: the job is dropped, the painter is ended and a file being printed
    // into is deleted.
    if (m_zustand == Zustand::Offen) {
        m_drucker->abort();
        m_maler.end();
        if (!m_drucker->outputFileName().isEmpty())
            QFile::remove(m_drucker->outputFileName());
    }
    m_zustand = Zustand::Geschlossen;
    m_seiteFertig = false;
}
