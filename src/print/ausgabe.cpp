/*
 * Draws orders for the printer, the print preview and PDF files through DruckerFlaeche, with the
 * form pass followed by the data pass. zeichneBlaetter is the only drawing loop; vorschau,
 * druckeBlaetter and schreibePdf each hand it a different QPrinter. A PDF is drawn into a
 * temporary file beside the target and checked for the PDF end mark. Only then is it renamed over
 * the target, so a cancel or a failure leaves any old file as it was.
 */
#include "ausgabe.h"

#include "dialoge.h"
#include "druckerflaeche.h"
#include "startzustand.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>

namespace ausgabe {

namespace {

// A PDF that was written to its end: it closes with the end-of-file mark.
bool vollstaendig(const QString& pfad) {
    // A file shorter than 64 bytes counts as incomplete. Searching the last 64 bytes, not just the
    // very end, still finds the mark when a line break follows it.
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 64)
        return false;
    f.seek(f.size() - 64);
    return f.readAll().contains("%%EOF");
}

} // namespace

bool zeichneBlaetter(QPrinter& p, const QList<DruckDaten>& blaetter,
                     const std::function<bool(int)>& weiter) {
    DruckerFlaeche f(&p);
    // In multi-page mode each sheet's dokumentEnde only marks its page finished. The next sheet
    // then starts a new page of the same document, and abschliessen ends that document once.
    f.setzeMehrseitig(true);
    int n = 0;
    for (const DruckDaten& d : blaetter) {
        ::DruckeFormular(f, false);
        ::DruckeDaten(f, d, true);
        // The surface has already told the clerk about the failure, so the remaining sheets are
        // skipped without another message.
        if (f.fehlgeschlagen())
            return false;
        ++n;
        // weiter receives the number of sheets drawn so far, for example 3 after the third.
        // Answering false aborts the job, and abbrechen deletes a file being printed into.
        if (weiter && !weiter(n)) {
            f.abbrechen();
            return false;
        }
    }
    // Closes the document and reports false if a failure occurred on any sheet.
    return f.abschliessen();
}

QPrintPreviewDialog* vorschau(const DruckDaten& d, QWidget* parent) {
    // The preview uses the program's printer, so its page layout applies and printing from the
    // dialog goes to that printer.
    auto* dlg = new QPrintPreviewDialog(&DruckModul::drucker(), parent);
    dlg->setWindowTitle(QStringLiteral("Seitenansicht"));
    // The lambda keeps its own copy of d, so repaints after vorschau returns do not depend on the
    // caller's object. With dlg as the context object, the connection ends when the dialog is
    // destroyed.
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg,
                     [d](QPrinter* p) { zeichneBlaetter(*p, {d}); });
    return dlg;
}

void Seitenansicht(const DruckDaten& d, QWidget* parent) {
    QPrintPreviewDialog* dlg = vorschau(d, parent);
    dlg->exec();
    // The dialog is deleted right after exec instead of living on until parent is destroyed.
    delete dlg;
}

bool druckeBlaetter(const QList<DruckDaten>& blaetter) {
    return zeichneBlaetter(DruckModul::drucker(), blaetter);
}

Ausgang schreibePdfMit(const QString& ziel, const QPageLayout& seite,
                       const std::function<bool(QPrinter&, bool& abgebrochen)>& zeichne,
                       QString* fehler) {
    const QFileInfo info(ziel);
    const QString ordner = info.absolutePath();
    auto scheitern = [&](const QString& text) {
        if (fehler)
            *fehler = text;
        return Ausgang::Fehler;
    };
    // A missing folder gets its own message before any temporary file is tried.
    if (!QFileInfo(ordner).isDir())
        return scheitern(QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(ordner) + vbCrLf +
                         QStringLiteral("Die PDF-Datei wurde nicht gespeichert."));
    // The hidden temporary name is the target's name with a dot in front and six random characters
    // after it. It sits in the same folder, so the final rename stays within one file system.
    QTemporaryFile teil(
        QDir(ordner).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!teil.open())
        return scheitern(
            QStringLiteral("In den Ordner „%1“ kann nicht geschrieben werden.").arg(ordner) +
            vbCrLf + QStringLiteral("Die PDF-Datei wurde nicht gespeichert."));
    // Closed so that QPrinter can write to the name itself. teil still removes the file when it
    // goes out of scope, as long as autoRemove stays on.
    teil.close();

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(teil.fileName());
    pdf.setDocName(info.completeBaseName());
    pdf.setCreator(QStringLiteral("vardel"));
    pdf.setPageLayout(seite);
    pdf.setFontEmbeddingEnabled(true);

    bool abgebrochen = false;
    // zeichne reports success and a cancel separately, so a cancel returns Abgebrochen and never
    // Fehler.
    const bool ok = zeichne(pdf, abgebrochen);
    if (abgebrochen)
        return Ausgang::Abgebrochen; // the temporary file goes with `teil`
    if (!ok)
        return scheitern(QStringLiteral("Die PDF-Datei wurde nicht gespeichert."));
    // Even after a reported success, a file without the end mark, for example on a full disk, is
    // rejected and never replaces ziel.
    if (!vollstaendig(teil.fileName()))
        return scheitern(
            QStringLiteral("Die PDF-Datei ließ sich nicht vollständig schreiben (ist der "
                           "Datenträger voll?).") +
            vbCrLf + QStringLiteral("Die PDF-Datei wurde nicht gespeichert."));
    // The permissions are set to owner read/write and read for group and others, so the saved PDF
    // is not left with the temporary file's permissions.
    QFile::setPermissions(teil.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
    // One rename: ziel is either the old file or the complete new one.
    if (std::rename(QFile::encodeName(teil.fileName()).constData(),
                    QFile::encodeName(ziel).constData()) != 0)
        return scheitern(QStringLiteral("„%1“ ließ sich nicht ersetzen.").arg(ziel) + vbCrLf +
                         QStringLiteral("Die PDF-Datei wurde nicht gespeichert."));
    // After the rename the temporary name no longer exists; turning autoRemove off keeps teil from
    // removing anything under that name.
    teil.setAutoRemove(false);
    return Ausgang::Gespeichert;
}

Ausgang schreibePdf(const QString& ziel, const QList<DruckDaten>& blaetter,
                    const std::function<bool(int)>& weiter, QString* fehler) {
    // The page as the program's printer has it: A4 landscape with that printer's margins.
    return schreibePdfMit(
        ziel, DruckModul::drucker().pageLayout(),
        [&](QPrinter& pdf, bool& abgebrochen) {
            // Wraps weiter so that a false answer is recorded as a cancel, which schreibePdfMit
            // turns into Abgebrochen.
            auto fragen = [&](int n) {
                if (weiter && !weiter(n)) {
                    abgebrochen = true;
                    return false;
                }
                return true;
            };
            return zeichneBlaetter(pdf, blaetter, fragen);
        },
        fehler);
}

QString dateinamenTauglich(const QString& name) {
    QString r;
    r.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char(0x7f) ||
            QStringLiteral("/\\:*?\"<>|").contains(c))
            r += QLatin1Char('_');
        else
            r += c;
    }
    // Not hidden, not "." or "..".
    while (r.startsWith(QLatin1Char('.')))
        r[0] = QLatin1Char('_');
    // Only the first character changes, so "..pdf" becomes "_.pdf" and the loop stops after one
    // pass.
    return r;
}

QString pdfVorschlag(const QString& mieter, const QDate& tag, qint64 auftragsnummer) {
    // A number above 0 wins, for example 12 gives "Auftrag-12.pdf". Otherwise a blank tenant name
    // gives "Auftrag <date>.pdf". A tenant name is trimmed before it goes between the word and the
    // date.
    const QString name =
        auftragsnummer > 0 ? QStringLiteral("Auftrag-%1.pdf").arg(auftragsnummer)
        : mieter.trimmed().isEmpty()
            ? QStringLiteral("Auftrag %1.pdf").arg(tag.toString(QStringLiteral("dd.MM.yyyy")))
            : QStringLiteral("Auftrag %1 %2.pdf")
                  .arg(mieter.trimmed(), tag.toString(QStringLiteral("dd.MM.yyyy")));
    // The documents folder, or the home folder where there is none.
    QString ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location, or one that is not a folder, falls back to the home folder.
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
        ordner = QDir::homePath();
    return QDir(ordner).filePath(dateinamenTauglich(name));
}

bool AlsPdfSpeichern(const QList<DruckDaten>& blaetter, const QString& vorschlag,
                     const std::function<bool(int)>& weiter) {
    const std::optional<QString> ziel = dialoge().speicherort(
        QStringLiteral("Als PDF speichern"), vorschlag, QStringLiteral("PDF-Dateien (*.pdf)"));
    // A cancelled file dialog returns false without writing anything.
    if (!ziel)
        return false;
    QString fehler;
    const Ausgang a = schreibePdf(*ziel, blaetter, weiter, &fehler);
    // Only Fehler gets a message; a cancel returns false without one.
    if (a == Ausgang::Fehler)
        dialoge().hinweis(fehler, Dialoge::Symbol::Ausruf);
    return a == Ausgang::Gespeichert;
}

} // namespace ausgabe
