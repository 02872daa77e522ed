// Preview, PDF files and several sheets in one document, drawn by the printing passes; the
// preview and PDF entries of the main window.

#include "ausgabe.h"
#include "befehlsziele.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "frmstart.h"
#include "testhilfe.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Runs pdfinfo on the file and matches the line that starts with the field name and a colon.
// MultilineOption makes ^ and $ work per line, and the rest of the line is returned trimmed. For
// example, "Pages:          1" with feld "Pages" gives "1". When no line matches, the result is an
// empty string.
QString pdfInfo(const QString& pdf, const QString& feld) {
    const QString info = QString::fromUtf8(ausgabeVon(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(feld),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

// The text of one page (1-based).
QString seite(const QString& pdf, int n) {
    // "-f n -l n" makes both the first and the last page n, so only that page is extracted.
    // "-layout" keeps the columns side by side, and "-" sends the text to standard output, which
    // is read back as UTF-8.
    return QString::fromUtf8(
        ausgabeVon(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                    QString::number(n), QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

// A sheet whose fields hold exactly the strings the checks below search for. Only the tenant name
// in Text2[0] varies per call, so the pages of a multi-sheet PDF can be told apart by it alone.
DruckDaten blatt(const QString& mieter) {
    DruckDaten d;
    d.Text2 = {mieter, QStringLiteral("Bremen"), QStringLiteral("Weserstraße"),
               QStringLiteral("12a"), QStringLiteral("0421 55")};
    d.Text1 = {QStringLiteral("Wohnbau Nord"), QStringLiteral("Hamburg"),
               QStringLiteral("Alsterweg"), QStringLiteral("3"), QStringLiteral("040 1")};
    // The date in Text3[5] is the one einBlatt expects to find as "24.12.2026".
    d.Text3[5] = QStringLiteral("24.12.2026");
    d.CmbWanVor = QStringLiteral("Acryl 170");
    // Holds an ampersand and non-ASCII letters, so the PDF check also covers characters that need
    // care in text output.
    d.rtbBemerkung = QStringLiteral("Schlüssel & Hund beim Hausmeister");
    d.OptTel0 = true;
    return d;
}

// The program's printer for the test: A4 landscape into a PDF file, as a real queue would be.
std::unique_ptr<QPrinter> testDrucker(const QString& datei) {
    // The PDF lands in datei. einBlatt later checks that the page is 842 x 595 points, which is A4
    // in landscape.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(datei);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Landscape);
    p->setPageMargins(QMarginsF(4.2, 4.2, 4.2, 4.2), QPageLayout::Millimeter);
    return p;
}

} // namespace

// The slots share m_dir as the folder for every output file. The printer is installed once in
// DruckModul for the whole run.
class TestAusgabe : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned here and handed to DruckModul as a raw pointer, so it must stay alive until
    // cleanupTestCase has taken it back out.
    std::unique_ptr<QPrinter> m_drucker;

private slots:
    // Fails early with the tool's name as the message when one of the command-line tools the
    // checks call is not on the path.
    void initTestCase() {
        isoliereEinstellungen();
        QVERIFY(m_dir.isValid());
        for (const char* werkzeug : {"pdftotext", "pdfinfo", "pdffonts"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(werkzeug)).isEmpty(), werkzeug);
        // The printer writes into m_dir. The vorschau test then checks that this file was never
        // created.
        m_drucker = testDrucker(m_dir.filePath(QStringLiteral("drucker.pdf")));
        DruckModul::setzeDrucker(m_drucker.get());
    }
    // Clears the module's pointer before m_drucker is freed along with this object.
    void cleanupTestCase() { DruckModul::setzeDrucker(nullptr); }

    // "Seitenansicht …" of the main window previews the sheet of what the window holds at that
    // moment, over the main window.
    void vorschauAusDemHauptfenster() {
        // Overrides Seitenansicht to record the tenant name and the parent widget instead of
        // opening a real preview.
        struct Vorschau : Befehlsziele {
            QStringList namen;
            QWidget* ueber = nullptr;
            void Seitenansicht(const DruckDaten& d, QWidget* parent) override {
                namen << d.Text2[0];
                ueber = parent;
            }
        } ziele;
        frmStart f;
        f.setzeBefehlsziele(&ziele);
        f.eingabe->Text2[0]->setText(QStringLiteral("Meier"));
        // Triggering twice with a changed name between the calls shows that the data is read at
        // each trigger, not captured once.
        f.mnuSeitenansicht->trigger();
        f.eingabe->Text2[0]->setText(QStringLiteral("Schulz"));
        f.mnuSeitenansicht->trigger();
        QCOMPARE(ziele.namen, (QStringList{"Meier", "Schulz"}));
        // The preview's parent must be the main window itself.
        QCOMPARE(ziele.ueber, &f);
        f.setzeBefehlsziele(nullptr);
    }

    // The preview shows the complete sheet on one landscape page.
    void vorschau() {
        // The caller owns the returned dialog, so the unique_ptr deletes it when the test ends.
        std::unique_ptr<QPrintPreviewDialog> dlg(ausgabe::vorschau(blatt("Vorschau"), nullptr));
        dlg->show();
        // Lets the dialog handle the events from show() before its preview widget is looked up.
        QCoreApplication::processEvents();
        auto* w = dlg->findChild<QPrintPreviewWidget*>();
        QVERIFY(w);
        // Forces the pages to be drawn, so pageCount reports the laid-out sheet.
        w->updatePreview();
        QCOMPARE(w->pageCount(), 1);
        QCOMPARE(w->orientation(), QPageLayout::Landscape);
        dlg->close();
        // Preview draws nothing on the printer itself.
        QVERIFY(!QFile::exists(m_drucker->outputFileName()));
    }

    // One sheet: labels and data, one landscape A4 page with the printer's margins, fonts embedded.
    void einBlatt() {
        const QString pdf = m_dir.filePath(QStringLiteral("Auftrag Meier.pdf"));
        QString fehler;
        // An empty callback means there is no cancel check. Any error text would go to fehler.
        QCOMPARE(ausgabe::schreibePdf(pdf, {blatt("Meier")}, {}, &fehler),
                 ausgabe::Ausgang::Gespeichert);
        QCOMPARE(pdfInfo(pdf, "Pages"), QStringLiteral("1"));
        const QString groesse = pdfInfo(pdf, "Page size");
        // pdfinfo reports the size in points followed by the paper name.
        QVERIFY2(groesse.startsWith("842 x 595") && groesse.contains("A4"), qPrintable(groesse));
        const QString text = seite(pdf, 1);
        for (const char* s : {"Mieter :", "Meßdaten:", "Monteure:", "Meier", "Weserstraße",
                              "Wohnbau Nord", "24.12.2026", "Acryl 170", "Schlüssel & Hund"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        // The first two lines of pdffonts output are the header and its rule, so mid(2) leaves one
        // line per font.
        const QStringList schriften =
            QString::fromUtf8(ausgabeVon("pdffonts", {pdf})).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!schriften.isEmpty());
        // The regex requires "yes" in the emb column, followed by the sub and uni columns and the
        // two object numbers at the end of the line.
        for (const QString& z : schriften)
            QVERIFY2(z.contains(
                         QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")),
                     qPrintable(z)); // embedded
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({"*Meier*"}, QDir::Files | QDir::Hidden),
                 QStringList{"Auftrag Meier.pdf"});
    }

    // Several sheets: one page each, in the given order.
    void mehrereBlaetter() {
        const QString pdf = m_dir.filePath(QStringLiteral("drei.pdf"));
        QString fehler;
        // All three sheets go in one call, and their order in the list must become the page order.
        QCOMPARE(ausgabe::schreibePdf(pdf, {blatt("Erster"), blatt("Zweiter"), blatt("Dritter")},
                                      {}, &fehler),
                 ausgabe::Ausgang::Gespeichert);
        QCOMPARE(pdfInfo(pdf, "Pages"), QStringLiteral("3"));
        const QStringList namen{"Erster", "Zweiter", "Dritter"};
        // Every page must show its own tenant and the labels, and neither of the other two names.
        for (int i = 0; i < 3; ++i) {
            const QString t = seite(pdf, i + 1);
            QVERIFY2(t.contains(namen[i]) && t.contains("Mieter :"), qPrintable(t));
            for (int j = 0; j < 3; ++j)
                if (j != i)
                    QVERIFY(!t.contains(namen[j]));
        }
    }

    // A cancel or a failure leaves no file, and an existing one as it was.
    void abbruchUndFehler_data() {
        QTest::addColumn<QString>("ordner");
        QTest::addColumn<int>("abbruchNach"); // sheets; 0: none
        QTest::addColumn<int>("ausgang");
        QTest::addColumn<QString>("meldung");
        // An empty folder means the fresh temporary folder, which already holds alt.pdf. The
        // callback stops the run at 2.
        QTest::newRow("Abbruch") << QString() << 2 << int(ausgabe::Ausgang::Abgebrochen)
                                 << QString();
        // A relative path under the temporary folder that does not exist.
        QTest::newRow("Ordner fehlt")
            << "fehlt/gar" << 0 << int(ausgabe::Ausgang::Fehler) << "gibt es nicht";
        // An absolute path, used as it stands. The expected message text is given.
        QTest::newRow("Ordner nicht beschreibbar")
            << "/proc" << 0 << int(ausgabe::Ausgang::Fehler) << "kann nicht geschrieben werden";
    }
    void abbruchUndFehler() {
        QFETCH(QString, ordner);
        QFETCH(int, abbruchNach);
        QFETCH(int, ausgang);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        // Only absolute folders are taken as they are; every other one is placed below the per-row
        // temporary folder.
        const QString ort = ordner.startsWith('/') ? ordner : dir.filePath(ordner);
        const QString pdf = QDir(ort).filePath(QStringLiteral("alt.pdf"));
        // Only the cancel row starts with an existing file, whose content must survive unchanged.
        if (ordner.isEmpty())
            QVERIFY(schreibeDatei(pdf, "alter Inhalt"));
        QString fehler;
        const auto a = ausgabe::schreibePdf(
            pdf, {blatt("A"), blatt("B"), blatt("C")},
            [abbruchNach](int n) { return abbruchNach == 0 || n < abbruchNach; }, &fehler);
        QCOMPARE(int(a), ausgang);
        QVERIFY2(fehler.contains(meldung), qPrintable(fehler));
        if (ordner.isEmpty()) {
            QCOMPARE(liesDatei(pdf), QByteArray("alter Inhalt"));
            // Apart from alt.pdf itself, no temporary or partial file may remain in the folder.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"alt.pdf"});
        } else {
            // The failure rows had no file before, and none may appear.
            QVERIFY(!QFile::exists(pdf));
        }
    }

    void dateinamen_data() {
        QTest::addColumn<QString>("mieter");
        QTest::addColumn<QString>("name");
        QTest::newRow("einfach") << "Meier"
                                 << "Auftrag Meier 24.12.2026.pdf";
        // A slash in the tenant name becomes an underscore.
        QTest::newRow("Schrägstrich") << "Müller/Söhne"
                                      << "Auftrag Müller_Söhne 24.12.2026.pdf";
        QTest::newRow("verbotene Zeichen") << "a:b*c?\"<>|\\"
                                           << "Auftrag a_b_c______ 24.12.2026.pdf";
        // With no tenant there is a single space between "Auftrag" and the date, not two.
        QTest::newRow("leer") << ""
                              << "Auftrag 24.12.2026.pdf";
    }
    void dateinamen() {
        QFETCH(QString, mieter);
        QFETCH(QString, name);
        // The date is passed explicitly, so the expected names do not depend on the day the test
        // runs.
        const QString v = ausgabe::pdfVorschlag(mieter, QDate(2026, 12, 24));
        QCOMPARE(QFileInfo(v).fileName(), name);
        // The documents folder; a home without one gets the home folder.
        const QString dokumente =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QFileInfo(v).absolutePath(),
                 QFileInfo(dokumente).isDir() ? dokumente : QDir::homePath());
    }

    // "Als PDF speichern …" of the main window: the suggested name, the file with the window's
    // data; a failing place gives a message.
    void pdfAusDemHauptfenster() {
        // SkriptDialoge answers file dialogs from dateiAntworten in order and records every dialog
        // call in aufrufe.
        SkriptDialoge d;
        frmStart f;
        f.eingabe->Text2[0]->setText(QStringLiteral("Schulz/Berg"));
        f.eingabe->Text1[0]->setText(QStringLiteral("Hausverwaltung Süd"));
        const QString pdf = m_dir.filePath(QStringLiteral("haupt.pdf"));
        // The first answer is a writable path. The second lies under /proc, where writing fails.
        d.dateiAntworten << pdf << QStringLiteral("/proc/nein.pdf");
        f.mnuPdf->trigger();
        // A successful save shows only the file dialog and no further message.
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("datei"));
        // The suggested name turns "/" into "_" and uses today's date as dd.MM.yyyy.
        QCOMPARE(QFileInfo(d.aufrufe[0].vorgabe).fileName(),
                 QStringLiteral("Auftrag Schulz_Berg %1.pdf")
                     .arg(QDate::currentDate().toString("dd.MM.yyyy")));
        QVERIFY(seite(pdf, 1).contains("Hausverwaltung Süd"));
        f.mnuPdf->trigger();
        // The failing save adds two calls, the file dialog and a hint, so the count goes from one
        // to three.
        QCOMPARE(d.aufrufe.size(), 3);
        QCOMPARE(d.aufrufe[2].art, QStringLiteral("hinweis"));
        QVERIFY(d.aufrufe[2].text.contains("nicht gespeichert"));
        // Cancelled dialog: nothing happens.
        f.mnuPdf->trigger();
        // With no answer left, the dialog counts as cancelled: only the dialog call itself is
        // added.
        QCOMPARE(d.aufrufe.size(), 4);
    }
};

// Creates the application object and runs the private slots in declaration order, each _data slot
// feeding its test.
QTEST_MAIN(TestAusgabe)
#include "tst_ausgabe.moc"
