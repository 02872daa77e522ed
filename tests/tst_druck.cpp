/*
 * Runs the print module's three commands (blank form, data only, form and data) against three
 * kinds of target and checks what arrives. The first is a recording surface whose drawing steps
 * are inspected directly. The second is a real QPrinter writing PDF, which is read back with the
 * poppler command-line tools as word boxes, page text or a greyscale picture. The third is a fake
 * print engine that counts calls and can fail on demand. Each test hands its printer to
 * DruckModul::setzeDrucker before running a command, and cleanup clears it again after each test.
 * Form positions are in twips from the printable area's top left, 20 twips to a point.
 */
#include "aufzeichnung.h"
#include "druckmodul.h"
#include "satz.h"
#include "testhilfe.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>

#include <pwd.h>
#include <unistd.h>

using Zug = AufzeichnendeFlaeche::Zug;
using Art = AufzeichnendeFlaeche::Art;
using Schrift = AufzeichnendeFlaeche::Schrift;

namespace {

// The main window as it starts: all fields empty, "Nicht bekannt", not by phone, no vacant flat.
DruckDaten leer() {
    // kreuze, schutzleiter and the long-value tests start from this and change only the fields
    // under test, so any other output comes from the defaults.
    return {};
}

// Each text field of the order and the client gets its own space-free value, so pdftotext reports
// it as one word that a test can find by its exact text. The three flags are set away from their
// defaults.
DruckDaten voll() {
    DruckDaten d;
    const std::pair<Auftrag::Feld, const char*> auftrag[] = {
        {Auftrag::MName, "Mieter-Name"},
        {Auftrag::MWohnort, "Mieter-Ort"},
        {Auftrag::MStrasse, "Mieter-Strasse"},
        {Auftrag::MHausnummer, "Mieter-Nr"},
        {Auftrag::MTelefon, "Mieter-Tel"},
        {Auftrag::LSchluessel, "Schluessel-Halter"},
        {Auftrag::LWohnung, "Wohnung-Lage"},
        {Auftrag::LTel, "Kontakt-Tel"},
        {Auftrag::MessenAm, "Messdatum"},
        {Auftrag::AuftragVom, "Auftragsdatum"},
        {Auftrag::AustauschAm, "Austauschdatum"},
        {Auftrag::AustauschAb, "Uhrzeit-ab"},
        {Auftrag::Wannenvorschlag, "Wanne-Vorschlag"},
        {Auftrag::Bemerkung, "Bemerkung-Text"}};
    for (const auto& [f, t] : auftrag)
        d.auftrag.setze(f, QString::fromUtf8(t));
    const std::pair<Kunde::Feld, const char*> kunde[] = {{Kunde::AName, "Auftraggeber-Name"},
                                                         {Kunde::AWohnort, "Auftraggeber-Ort"},
                                                         {Kunde::AStrasse, "Auftraggeber-Strasse"},
                                                         {Kunde::AHausnummer, "Auftraggeber-Nr"},
                                                         {Kunde::ATelefon, "Auftraggeber-Tel"}};
    for (const auto& [f, t] : kunde)
        d.kunde.setze(f, QString::fromUtf8(t));
    // Set after the texts: InnenAussen 1 stands for "Innen" in kreuze_data's legend, so this fills
    // the opposite of each blank-form default.
    d.auftrag.setze(Auftrag::InnenAussen, 1);
    d.auftrag.setze(Auftrag::Telefonisch, true);
    d.auftrag.setze(Auftrag::Leerwohnung, true);
    return d;
}

// One value of the order by the name of its control.
void setze(DruckDaten& d, const QString& feld, const QString& wert) {
    // Compares the control name as UTF-8 bytes with each field's steuerelement, searching the
    // order's fields before the client's and stopping at the first match; a name found in both
    // lists would only ever set the order field.
    const QByteArray name = feld.toUtf8();
    for (int i = 0; i < Auftrag::kAnzahl; ++i)
        if (name == Auftrag::beschreibung(Auftrag::Feld(i)).steuerelement) {
            d.auftrag.setze(Auftrag::Feld(i), wert);
            return;
        }
    for (int i = 0; i < Kunde::kAnzahl; ++i)
        if (name == Kunde::beschreibung(Kunde::Feld(i)).steuerelement) {
            d.kunde.setze(Kunde::Feld(i), wert);
            return;
        }
    // QFAIL records the failure and returns from this helper only; the calling test goes on but is
    // already marked as failed.
    QFAIL(qPrintable(QStringLiteral("no field for the control ") + feld));
}

// True when the printed text holds t, blanks and line breaks aside (a word broken over two lines
// counts once its parts meet).
bool enthaeltInReihe(const QString& gedruckt, const QString& t) {
    // Whitespace is removed from both sides before the search. Example: printed "Bemer
    // kung1\nBemerkung2" and t "Bemerkung1 Bemerkung2" both become "Bemerkung1Bemerkung2", so a
    // word wrapped mid-way still counts.
    QString ohne = gedruckt;
    ohne.remove(QRegularExpression(QStringLiteral("\\s")));
    QString gesucht = t;
    gesucht.remove(QRegularExpression(QStringLiteral("\\s")));
    return ohne.contains(gesucht);
}

// Numbered words, e.g. (3, "W") gives "W1 W2 W3", so a test can check that the last word of a long
// value survived somewhere, as langeTexteAufDemBlatt does with "Hinweis300".
QString woerterKette(int n, const QString& wort) {
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << wort + QString::number(i + 1);
    return w.join(u' ');
}

// ---- The three print commands as the main window runs them ---------------------------------

void leerformular() {
    // With true the form ends its document by itself; formularFlagUndZustandDanach checks this on
    // the recording surface.
    DruckModul::DruckeFormular(true);
}
void nurDaten(const DruckDaten& d) {
    // The data pass ends the document, so this prints a sheet holding the data alone.
    DruckModul::DruckeDaten(d, true);
}
void alles(const DruckDaten& d) {
    // false leaves the document open, so the data pass draws on the same sheet and ends it;
    // befehle expects exactly one begin and one end for this pair.
    DruckModul::DruckeFormular(false);
    DruckModul::DruckeDaten(d, true);
}

// ---- A printer that counts what reaches it and can fail on demand --------------------------

class ProbeMotor : public QPaintEngine, public QPrintEngine {
public:
    // Claims every paint feature, so QPainter hands its drawing calls straight to this engine
    // instead of emulating them, and the counters below see them.
    ProbeMotor() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QString datei;              // "written" from begin() on, like a print job's file
    int fehlerNach = -1;        // the printer reports an error after this many drawing calls
    bool endeScheitert = false; // the printer refuses the finished document
    // Counts of begin(), end(), newPage() and abort() calls; befehle compares them with the number
    // of documents a command should make.
    int anfaenge = 0, enden = 0, seiten = 0, abbrueche = 0;
    // linien adds up single lines, not calls; texte counts text items; zuege counts drawing calls
    // of every kind and is the count fehlerNach is compared with.
    int linien = 0, texte = 0, zuege = 0;
    // Returned by printerState(); tests reset it by hand after a failure because end() never
    // clears Error or Aborted.
    QPrinter::PrinterState zustand = QPrinter::Idle;

    // Creates or truncates the job file, so a test can tell by its existence whether a job started
    // and was left in place; returns false when the file cannot be opened.
    bool begin(QPaintDevice*) override {
        ++anfaenge;
        zustand = QPrinter::Active;
        QFile f(datei);
        return f.open(QIODevice::WriteOnly);
    }
    // Only an Active state goes back to Idle, so a job that failed or was aborted still reports
    // that after it ends.
    bool end() override {
        ++enden;
        if (zustand == QPrinter::Active)
            zustand = QPrinter::Idle;
        return !endeScheitert;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { zug(); }
    // Adds the number of lines, not 1, so linien > 0 shows that form lines were drawn.
    void drawLines(const QLineF*, int n) override {
        linien += n;
        zug();
    }
    void drawRects(const QRectF*, int) override { zug(); }
    void drawPath(const QPainterPath&) override { zug(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { zug(); }
    void drawTextItem(const QPointF&, const QTextItem&) override {
        ++texte;
        zug();
    }
    // User type, so the engine is not taken for any built-in engine type.
    Type type() const override { return QPaintEngine::User; }

    // The output file name is the only property kept, so a file name set on the printer reaches
    // datei; every other setting is dropped.
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
        if (key == PPK_OutputFileName)
            datei = value.toString();
    }
    // Resolution 1200 matches the DPI that metric() reports; other keys yield an invalid QVariant.
    QVariant property(PrintEnginePropertyKey key) const override {
        switch (key) {
        case PPK_Resolution:
            return 1200;
        case PPK_OutputFileName:
            return datei;
        default:
            return {};
        }
    }
    // Counts extra pages; befehle expects none, one sheet per document.
    bool newPage() override {
        ++seiten;
        return true;
    }
    // Marks the job Aborted, which end() then leaves as it is.
    bool abort() override {
        ++abbrueche;
        zustand = QPrinter::Aborted;
        return true;
    }
    // A4 landscape at 1200 dpi: 297 mm / 25.4 × 1200 ≈ 14031 dots wide and 210 mm / 25.4 × 1200 ≈
    // 9921 high, matching the sheet pdfDrucker sets up.
    int metric(QPaintDevice::PaintDeviceMetric m) const override {
        switch (m) {
        case QPaintDevice::PdmWidth:
            return 14031; // A4 landscape at 1200 dpi
        case QPaintDevice::PdmHeight:
            return 9921;
        case QPaintDevice::PdmWidthMM:
            return 297;
        case QPaintDevice::PdmHeightMM:
            return 210;
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return 1200;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            // The scaled ratio is the scale factor itself, i.e. a device pixel ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
    QPrinter::PrinterState printerState() const override { return zustand; }

private:
    // Once the count reaches fehlerNach the state becomes Error and stays so. With fehlerNach 30
    // the 30th call is the failing one, and druckerFehlerWaehrendDerSeite expects drawing to stop
    // right there with zuege == 30.
    void zug() {
        ++zuege;
        if (fehlerNach >= 0 && zuege >= fehlerNach)
            zustand = QPrinter::Error;
    }
};

// A QPrinter whose paint engine and print engine are both the member motor, so every drawing call
// and state query goes through the counters.
class ProbeDrucker : public QPrinter {
public:
    // setEngines replaces the engines that the QPrinter constructor made; the file name goes
    // straight into the engine, which is created before this body runs.
    explicit ProbeDrucker(const QString& datei) : QPrinter(QPrinter::HighResolution) {
        setEngines(&motor, &motor);
        motor.datei = datei;
    }
    ProbeMotor motor;
};

// ---- PDF output ------------------------------------------------------------------------------

std::unique_ptr<QPrinter> pdfDrucker(const QString& datei) {
    // A4 landscape PDF at high resolution; the caller keeps the printer alive for as long as the
    // module holds its pointer, which cleanup clears after each test.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(datei);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Landscape);
    return p;
}

struct Wort {
    QString text;
    // Boxes come from pdftotext's xMin/yMin/xMax/yMax, so y grows downwards as in the twip
    // coordinates of the form.
    QRectF rahmen; // points, page top left = (0,0)
};

// Words of a page (all pages when seite is 0) with their boxes (pdftotext -bbox).
QList<Wort> woerter(const QString& pdf, int seite = 0) {
    // -f and -l limit the output to one page; "-" sends the XHTML to standard output, which
    // ausgabeVon returns.
    QStringList argumente = {QStringLiteral("-bbox")};
    if (seite > 0)
        argumente << QStringLiteral("-f") << QString::number(seite) << QStringLiteral("-l")
                  << QString::number(seite);
    argumente << pdf << QStringLiteral("-");
    const QString xhtml = QString::fromUtf8(ausgabeVon(QStringLiteral("pdftotext"), argumente));
    // Matches only word elements with their attributes in pdftotext's order; any other markup is
    // ignored.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Wort> w;
    for (auto it = re.globalMatch(xhtml); it.hasNext();) {
        const auto m = it.next();
        QString t = m.captured(5);
        // Undoes the XML escapes with &amp; last, so "&amp;lt;" becomes "&lt;" and not "<".
        t.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        w.append({t, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return w;
}

// The first word with exactly this text in pdftotext's order, or null; repeated labels such as
// "Wohnort" therefore yield the upper one.
const Wort* erstes(const QList<Wort>& w, const QString& text) {
    for (const Wort& x : w)
        if (x.text == text)
            return &x;
    return nullptr;
}

// Vertical overlap of the two boxes; boxes that only touch (a's bottom equal to b's top) are not
// on one line.
bool aufEinerZeile(const QRectF& a, const QRectF& b) {
    return a.top() < b.bottom() && b.top() < a.bottom();
}

// -layout keeps the words of a line together in reading order; allesAufDemStandarddrucker removes
// all whitespace before searching.
QString seitenText(const QString& pdf) {
    return QString::fromUtf8(ausgabeVon(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

// The value after "feld:" on its line, trimmed; empty when pdfinfo has no such line or cannot read
// the file, which the CUPS test uses to wait for a complete file.
QString pdfInfo(const QString& pdf, const QString& feld) {
    const QString info = QString::fromUtf8(ausgabeVon(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(feld),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

// The first page as a picture, 1 pixel = 10 twips.
QImage bild(const QString& pdf) {
    // 144 dpi greyscale PNG; -singlefile converts only the first page and writes basis + ".png"
    // without a page number.
    const QString basis = pdf + QStringLiteral("-bild");
    ausgabeVon(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"),
                QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, basis});
    return QImage(basis + QStringLiteral(".png"));
}

// Dark pixels inside a rectangle given in twips on the printable area.
int tinte(const QImage& img, QPointF ursprungPt, int x1, int y1, int x2, int y2) {
    // 144 pixels per inch over 1440 twips per inch gives 0.1 pixel per twip, and the origin in
    // points is × 20 to twips. Example: with an origin of (20, 20) pt, x1 = 1800 maps to (400 +
    // 1800) × 0.1 = 220 px. Pixels outside the picture are skipped, and grey below 128 counts as
    // ink.
    const double pxProTwip = 144.0 / 1440.0;
    const QRect r(QPoint(int((ursprungPt.x() * 20 + x1) * pxProTwip),
                         int((ursprungPt.y() * 20 + y1) * pxProTwip)),
                  QPoint(int((ursprungPt.x() * 20 + x2) * pxProTwip),
                         int((ursprungPt.y() * 20 + y2) * pxProTwip)));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y) && qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

// The folder where the cups-pdf queue puts its files (its "Out" setting, for this user).
QString cupsPdfOrdner() {
    // Home and user name come from the password database, falling back to the environment when no
    // entry exists.
    const passwd* pw = getpwuid(getuid());
    const QString heim = pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
    // Used when the config file is missing or has no Out line; only the first Out line is taken.
    QString aus = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        static const QRegularExpression re(QStringLiteral(R"(^\s*Out\s+(\S.*?)\s*$)"),
                                           QRegularExpression::MultilineOption);
        const auto m = re.match(QString::fromUtf8(conf.readAll()));
        if (m.hasMatch())
            aus = m.captured(1);
    }
    // Replaces the two placeholders the config may use, e.g. "${HOME}/PDF" becomes the user's home
    // folder followed by "/PDF".
    return aus.replace(QStringLiteral("${HOME}"), heim).replace(QStringLiteral("${USER}"), name);
}

// The second line that the failure tests expect after each printer message, joined with CR LF.
const QString kNichtGedruckt = QStringLiteral("\r\nDas Formular wurde nicht gedruckt.");

} // namespace

// Files live in a temporary directory owned by the test object, so a PDF made by one data row is
// still there for the next; datenBeiIhrenBeschriftungen prints only once because of this.
class TestDruck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString datei(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Stops the run at the start when a poppler tool is absent, instead of letting each PDF test
    // fail on empty tool output.
    void initTestCase() {
        for (const char* werkzeug : {"pdftotext", "pdftoppm", "pdfinfo"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(werkzeug)).isEmpty(),
                     "poppler-utils fehlt (scripts/install-test-deps.sh)");
    }

    // Runs after each test function and data row; clears the module's printer so no later command
    // draws on a printer that went out of scope with the previous test.
    void cleanup() { DruckModul::setzeDrucker(nullptr); }

    // ---- Blank form ---------------------------------------------------------------------------

    // The labels down the left edge of the sheet, in the order a reader meets them; the ones
    // beside them on the same lines; the notes of the right half; nothing printed over anything.
    void formularAufDerSeite() {
        // Compares the blank form's word boxes with the layout: a left column, words beside it,
        // the right half, no overlaps, and empty tick boxes.
        const QString pdf = datei(QStringLiteral("formular.pdf"));
        auto p = pdfDrucker(pdf);
        DruckModul::setzeDrucker(p.get());
        leerformular();
        const QList<Wort> w = woerter(pdf);
        // Top left of the printable area in points; the form's twip coordinates count from here,
        // so each position check adds this origin.
        const QPointF ursprung = p->pageLayout().paintRect(QPageLayout::Point).topLeft();

        // Left edge, top to bottom.
        const QStringList links = {"Mieter",       "Wohnort", "Strasse",      "Tel",
                                   "Auftraggeber", "Wohnort", "Strasse",      "Tel",
                                   "Austausch",    "Messen",  "Leerwohnung",  "Schlüssel",
                                   "Wohnung",      "Tel.",    "Schutzleiter", "Wannenvorschlag",
                                   "Hiermit"};
        // The left column is made of the words whose left edge lies within 1 pt of 300 twips (15
        // pt) right of the origin, listed in pdftotext's reading order.
        QStringList amRand;
        for (const Wort& x : w)
            if (qAbs(x.rahmen.left() - (ursprung.x() + 300 / 20.0)) < 1.0)
                amRand << x.text;
        QCOMPARE(amRand, links);

        // Beside them on the same line, further right.
        const QList<std::pair<QString, QStringList>> zeilen = {
            {"Strasse", {"Hausnummer"}},
            {"Tel", {"Innen", "Aussen"}},
            {"Austausch", {"am:", "ab:"}},
            {"Leerwohnung", {"ja", "nein"}},
            {"Schutzleiter", {"ja", "nein", "neu", "angelegt"}}};
        // For each line start, the listed words must lie on its line, to its right, in this order;
        // other words on the line are ignored.
        for (const auto& [anfang, rechts] : zeilen) {
            const Wort* a = erstes(w, anfang);
            QVERIFY(a);
            QStringList gefunden;
            for (const Wort& x : w)
                if (aufEinerZeile(x.rahmen, a->rahmen) && x.rahmen.left() > a->rahmen.right() &&
                    rechts.contains(x.text))
                    gefunden << x.text;
            QCOMPARE(gefunden, rechts);
        }
        // The order's date heading over the two ways an order comes in.
        const Wort* vom = erstes(w, "U");
        const Wort* tel = erstes(w, "telefonisch");
        // No run of X's may appear on the blank form, because only the data pass crosses out
        // alternatives.
        QVERIFY(vom && tel && !erstes(w, "XXX"));
        QCOMPARE_LT(vom->rahmen.bottom(), tel->rahmen.top());
        // The right half: measurements at the top, the fitters low down.
        const double mitte = ursprung.x() + 7350 / 20.0;
        const Wort* mess = erstes(w, "Meßdaten:");
        const Wort* monteure = erstes(w, "Monteure:");
        QVERIFY(mess && monteure);
        QCOMPARE_GT(mess->rahmen.left(), mitte);
        QCOMPARE_GT(monteure->rahmen.left(), mitte);
        QCOMPARE_LT(mess->rahmen.top(), erstes(w, "Mieter")->rahmen.top());
        QCOMPARE_GT(monteure->rahmen.top(), erstes(w, "Hiermit")->rahmen.top());
        // Signature and date below everything else on the left.
        for (const char* unten : {"Unterschrift", "Datum"})
            QCOMPARE_GT(erstes(w, unten)->rahmen.top(),
                        erstes(w, "Emaillienschäden")->rahmen.bottom());
        // Nothing printed over anything (line boxes of 10 point lines 10 point apart touch).
        for (int i = 0; i < w.size(); ++i)
            for (int k = i + 1; k < w.size(); ++k)
                QVERIFY2(!w[i].rahmen.adjusted(0.5, 1.5, -0.5, -1.5).intersects(w[k].rahmen),
                         qPrintable(w[i].text + QStringLiteral(" / ") + w[k].text));

        // The three tick boxes: drawn, and empty on a blank form.
        const QImage img = bild(pdf);
        // The three tick boxes sit 1200 twips apart. The outer area (10 twips beyond the frame)
        // must hold ink, the frame; the inner square, 30 to 120 twips in, must hold none on a
        // blank form.
        for (const int x : {1800, 3000, 4200}) {
            QCOMPARE_GT(tinte(img, ursprung, x - 10, 7190, x + 160, 7360), 0);
            QCOMPARE(tinte(img, ursprung, x + 30, 7230, x + 120, 7320), 0);
        }
    }

    // The section headings stand out (bold, underlined); nothing else on the sheet is underlined,
    // and everything is in Arial.
    void formularSchrift() {
        // Both passes are recorded on one surface, so the check covers labels and data together.
        AufzeichnendeFlaeche f;
        DruckeFormular(f, false);
        DruckeDaten(f, voll(), true);
        QStringList hervorgehoben;
        for (const Zug& z : f.zuege) {
            if (z.art != Art::Text && z.art != Art::TextImRechteck)
                continue;
            QCOMPARE(z.schrift.name, QStringLiteral("Arial"));
            if (z.schrift.unterstrichen) {
                QVERIFY(z.schrift.fett);
                hervorgehoben << z.text;
            }
        }
        // Only these two headings are underlined, always together with bold, and they come in this
        // drawing order.
        QCOMPARE(hervorgehoben, (QStringList{"Mieter :", "Auftraggeber :"}));
    }

    // The same surface type is used twice, once for each value of the flag.
    void formularFlagUndZustandDanach() {
        AufzeichnendeFlaeche offen;
        DruckeFormular(offen, false);
        QCOMPARE(offen.dokumente(), 0);
        // The exact number of drawing steps of the form pass; any added or removed line or label
        // changes it.
        QCOMPARE(offen.zuege.size(), 66);
        // Left for the data pass: pen 2, "Arial" 10, neither bold nor underlined.
        QCOMPARE(offen.stift, 2);
        QCOMPARE(offen.schrift, (Schrift{QStringLiteral("Arial"), 10, false, false}));

        AufzeichnendeFlaeche zu;
        DruckeFormular(zu, true);
        QCOMPARE(zu.dokumente(), 1);
    }

    // ---- Data on the form ---------------------------------------------------------------------

    // Each value stands on the line of its label, right after it (or below it), in its person's
    // part of the sheet: the tenant's above "Auftraggeber :", the client's below it.
    void datenBeiIhrenBeschriftungen_data() {
        // One row per value of voll(); "davor" lists the last words to its left, nearest last.
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QStringList>("davor"); // the words just before it on its line
        QTest::newRow("Mieter Name") << "Mieter-Name" << QStringList{"Mieter", ":"};
        QTest::newRow("Mieter Ort") << "Mieter-Ort" << QStringList{"Wohnort", ":"};
        QTest::newRow("Mieter Strasse") << "Mieter-Strasse" << QStringList{"Strasse", ":"};
        QTest::newRow("Mieter Nr") << "Mieter-Nr" << QStringList{"Hausnummer", ":"};
        QTest::newRow("Mieter Tel") << "Mieter-Tel" << QStringList{"Tel", ":"};
        QTest::newRow("Kunde Name") << "Auftraggeber-Name" << QStringList{"Auftraggeber", ":"};
        QTest::newRow("Kunde Ort") << "Auftraggeber-Ort" << QStringList{"Wohnort", ":"};
        QTest::newRow("Kunde Strasse") << "Auftraggeber-Strasse" << QStringList{"Strasse", ":"};
        QTest::newRow("Kunde Nr") << "Auftraggeber-Nr" << QStringList{"Hausnummer", ":"};
        QTest::newRow("Kunde Tel") << "Auftraggeber-Tel" << QStringList{"Tel", ":"};
        QTest::newRow("Austausch am") << "Austauschdatum" << QStringList{"Austausch", "am:"};
        QTest::newRow("Austausch ab") << "Uhrzeit-ab" << QStringList{"ab:"};
        QTest::newRow("Messen am") << "Messdatum" << QStringList{"Messen", "am", ":"};
        QTest::newRow("Schlüssel") << "Schluessel-Halter" << QStringList{"Schlüssel", "bei:"};
        QTest::newRow("Wohnung") << "Wohnung-Lage" << QStringList{"Wohnung", ":"};
        QTest::newRow("Kontakt") << "Kontakt-Tel" << QStringList{"Tel.", ":"};
        QTest::newRow("Wanne") << "Wanne-Vorschlag"
                               << QStringList{"Wannenvorschlag", "aus", "Datenbank", ":"};
        QTest::newRow("Auftrag vom") << "Auftragsdatum" << QStringList{};
    }
    // A value must follow its label on the same line and lie in the right person's half, above or
    // below the client heading.
    void datenBeiIhrenBeschriftungen() {
        QFETCH(QString, wert);
        QFETCH(QStringList, davor);
        const QString pdf = datei(QStringLiteral("daten.pdf"));
        // Printed only by the first row; later rows reuse the file in m_dir.
        if (!QFileInfo::exists(pdf)) {
            auto p = pdfDrucker(pdf);
            DruckModul::setzeDrucker(p.get());
            alles(voll());
        }
        const QList<Wort> w = woerter(pdf);
        const Wort* v = erstes(w, wert);
        QVERIFY(v);
        // An empty "davor" marks the order date, which lies below the heading instead of beside a
        // label.
        if (davor.isEmpty()) { // below the letter-spaced heading, at its left edge
            const Wort* kopf = erstes(w, "A");
            QVERIFY(kopf && erstes(w, "U"));
            // Within 1 pt of the heading's left edge and less than 10 pt below its bottom.
            QCOMPARE_LT(qAbs(v->rahmen.left() - kopf->rahmen.left()), 1.0);
            QCOMPARE_LT(kopf->rahmen.bottom(), v->rahmen.top());
            QCOMPARE_LT(v->rahmen.top() - kopf->rahmen.bottom(), 10.0);
            return;
        }
        // Words on the value's line that end left of its start, sorted by left edge; the last ones
        // must equal davor.
        QList<const Wort*> links;
        for (const Wort& x : w)
            if (&x != v && aufEinerZeile(x.rahmen, v->rahmen) &&
                x.rahmen.right() <= v->rahmen.left())
                links << &x;
        std::sort(links.begin(), links.end(),
                  [](const Wort* a, const Wort* b) { return a->rahmen.left() < b->rahmen.left(); });
        QStringList vorher;
        // Takes the last davor.size() words. Example: with five words to the left and davor
        // {"Messen", "am", ":"}, i starts at 2; with fewer words, at 0.
        for (qsizetype i = std::max<qsizetype>(0, links.size() - davor.size()); i < links.size();
             ++i)
            vorher << links[i]->text;
        QCOMPARE(vorher, davor);
        // The top of the first "Auftraggeber" word divides the tenant's part of the sheet from the
        // client's.
        const double grenze = erstes(w, "Auftraggeber")->rahmen.top();
        if (wert.startsWith(QStringLiteral("Mieter-")))
            QCOMPARE_LT(v->rahmen.bottom(), grenze);
        if (wert.startsWith(QStringLiteral("Auftraggeber-")))
            QCOMPARE_GE(v->rahmen.top() + 0.5, grenze);
    }

    // The X rows lie over the alternative that does not apply, so that the one that applies
    // stays legible; exactly one of "ja"/"nein" and one of "telefonisch"/"schriftlich" is crossed
    // on every sheet.
    void kreuze_data() {
        QTest::addColumn<int>("ort"); // 1 "Innen", 2 "Aussen", 3 "Nicht bekannt"
        QTest::addColumn<bool>("telefonisch");
        QTest::addColumn<bool>("leerwohnung");
        QTest::addColumn<QStringList>("durchgestrichen");
        // Each row lists the crossed words in the order the marks, then the words below them, come
        // out of pdftotext.
        QTest::newRow("Nicht bekannt") << 3 << false << false << QStringList{"ja", "telefonisch"};
        QTest::newRow("Innen") << 1 << false << false << QStringList{"Aussen", "ja", "telefonisch"};
        QTest::newRow("Aussen") << 2 << false << false << QStringList{"Innen", "ja", "telefonisch"};
        QTest::newRow("telefonisch") << 3 << true << false << QStringList{"ja", "schriftlich"};
        QTest::newRow("Leerwohnung") << 3 << false << true << QStringList{"nein", "telefonisch"};
        QTest::newRow("Aussen, telefonisch, Leerwohnung")
            << 2 << true << true << QStringList{"Innen", "nein", "schriftlich"};
    }
    // Checks which alternative each run of X's lies over; the crossed list must match in content
    // and order.
    void kreuze() {
        QFETCH(int, ort);
        QFETCH(bool, telefonisch);
        QFETCH(bool, leerwohnung);
        QFETCH(QStringList, durchgestrichen);
        DruckDaten d = leer();
        d.auftrag.setze(Auftrag::InnenAussen, ort);
        d.auftrag.setze(Auftrag::Telefonisch, telefonisch);
        d.auftrag.setze(Auftrag::Leerwohnung, leerwohnung);
        const QString pdf = datei(QStringLiteral("kreuze.pdf"));
        auto p = pdfDrucker(pdf);
        DruckModul::setzeDrucker(p.get());
        alles(d);
        const QList<Wort> w = woerter(pdf);
        QStringList gekreuzt;
        for (const Wort& x : w) {
            // A mark is a word of at least three characters, all of them 'X'.
            if (x.text.size() < 3 || x.text.count(QLatin1Char('X')) != x.text.size())
                continue;
            for (const Wort& unter : w) {
                const QRectF schnitt = x.rahmen.intersected(unter.rahmen);
                // A word counts as crossed when a mark covers more than 80 % of its width; a mark
                // touching only the edge of a neighbour does not count.
                if (&unter != &x && schnitt.width() > unter.rahmen.width() * 0.8)
                    gekreuzt << unter.text;
            }
        }
        QCOMPARE(gekreuzt, durchgestrichen);
    }

    // The protective earth of the order: a cross inside its box, none in the others.
    void schutzleiter_data() {
        // An invalid QVariant stands for an empty field; the numbers pick one of the three boxes.
        QTest::addColumn<QVariant>("schutz");
        QTest::newRow("leer") << QVariant();
        QTest::newRow("1 ja") << QVariant(1);
        QTest::newRow("2 nein") << QVariant(2);
        QTest::newRow("3 neu angelegt") << QVariant(3);
    }
    void schutzleiter() {
        QFETCH(QVariant, schutz);
        DruckDaten d = leer();
        d.auftrag.setze(Auftrag::Schutz, schutz);
        const QString pdf = datei(QStringLiteral("schutz.pdf"));
        auto p = pdfDrucker(pdf);
        DruckModul::setzeDrucker(p.get());
        alles(d);
        const QPointF ursprung = p->pageLayout().paintRect(QPageLayout::Point).topLeft();
        const QImage img = bild(pdf);
        for (int k = 1; k <= 3; ++k) {
            // Box k lies at 1800 + (k − 1) × 1200 twips: 1800, 3000 and 4200, the boxes
            // formularAufDerSeite finds.
            const int x = 1800 + (k - 1) * 1200;
            const int innen = tinte(img, ursprung, x + 30, 7230, x + 120, 7320);
            // Ink is expected inside only the box whose number equals the value; an invalid value
            // leaves all three empty.
            if (schutz.isValid() && schutz.toInt() == k)
                QCOMPARE_GT(innen, 0);
            else
                QCOMPARE(innen, 0);
            // The cross stays inside its box.
            QCOMPARE(tinte(img, ursprung, x - 200, 7380, x + 350, 7440), 0);
        }
    }

    // A value longer than its room stays inside its box on the form: wrapped where the box has
    // room for more lines, set smaller down to 7 pt, and what even then does not fit ends with a
    // hint and continues on a second page. Nothing is lost: every word is printed somewhere.
    void langerWertImKasten_data() {
        // Each row gives the control name, the value, the room it must fit and whether it
        // continues.
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QRect>("raum"); // from the value's place to the next label or line
        QTest::addColumn<int>("weiter"); // 1: continues on page 2, 0: all on the sheet, -1: either
        // QRect from two corners includes both, so raum.right() equals x2 and raum.bottom() equals
        // y2.
        const auto raum = [](int x1, int y1, int x2, int y2) {
            return QRect(QPoint(x1, y1), QPoint(x2, y2));
        };
        const QString name = QStringLiteral(
            "Maximiliane Alexandra Freifrau von Hohenzollern-Sigmaringen-Württemberg");
        const QString strasse =
            QStringLiteral("Allerlängste Strassenbezeichnung im ganzen "
                           "Landkreis Nordwestlich-Oberhausen-an-der-Ruhr Ende");
        QTest::newRow("Mieter Name") << "Text2_0" << name << raum(1350, 380, 7300, 800) << 0;
        QTest::newRow("Mieter Name riesig")
            << "Text2_0" << woerterKette(60, QStringLiteral("Namensteil"))
            << raum(1350, 380, 7300, 800) << 1;
        QTest::newRow("Mieter Wohnort")
            << "Text2_1" << strasse << raum(1350, 800, 7300, 1200) << -1;
        QTest::newRow("Mieter Strasse")
            << "Text2_2" << strasse << raum(1350, 1200, 4200, 1600) << -1;
        QTest::newRow("Mieter Hausnummer")
            << "Text2_3" << QStringLiteral("123a–125c Hinterhaus, 3. Aufgang links")
            << raum(5550, 1200, 7300, 1600) << -1;
        QTest::newRow("Mieter Tel")
            << "Text2_4" << QStringLiteral("0201 / 123 456 78 oder mobil 0171 / 98 76 54 32")
            << raum(1350, 1600, 4200, 2100) << 0;
        QTest::newRow("Auftraggeber Name")
            << "Text1_0" << name << raum(2250, 2250, 7300, 2750) << 0;
        QTest::newRow("Auftraggeber Strasse")
            << "Text1_2" << strasse << raum(1350, 3120, 4200, 3490) << -1;
        QTest::newRow("Auftraggeber Hausnummer")
            << "Text1_3" << QStringLiteral("Auftraggeber-Nr") << raum(5550, 3120, 7300, 3490) << 0;
        QTest::newRow("Auftraggeber Tel")
            << "Text1_4" << strasse << raum(1350, 3490, 7300, 4050) << 0;
        QTest::newRow("Austausch am") << "Text3_5" << QStringLiteral("24.12.1998 oder 28.12.1998")
                                      << raum(2400, 4240, 4200, 4800) << 0;
        QTest::newRow("Austausch ab")
            << "CmbAusAb"
            << QStringLiteral("ab 7:30 Uhr, Hausmeister vorher anrufen, sonst ab 10 Uhr")
            << raum(4650, 4240, 7300, 4800) << -1;
        QTest::newRow("Messen am")
            << "Text3_3" << QStringLiteral("nach Absprache mit der Hausverwaltung")
            << raum(1670, 4950, 4100, 5400) << -1;
        QTest::newRow("Schluessel bei") << "Text3_0" << name << raum(1650, 5900, 4100, 6250) << -1;
        QTest::newRow("Leerwohnung Tel")
            << "Text3_2" << strasse << raum(900, 6600, 4100, 7050) << -1;
        QTest::newRow("Auftrag vom") << "Text3_4" << strasse << raum(4650, 5200, 7300, 5600) << -1;
        QTest::newRow("Wannenvorschlag")
            << "CmbWanVor"
            << QStringLiteral("Kaldewei Saniform Plus 170 x 75 cm, weiß, mit "
                              "Wannenträger und Ablaufgarnitur, Sonderbestellung")
            << raum(3600, 7650, 7300, 8100) << -1;
        QTest::newRow("Bemerkung fünf Zeilen")
            << "rtbBemerkung"
            << QStringLiteral("Schlüssel beim Hausmeister\r\nvorher anrufen\r\nHund im "
                              "Treppenhaus\r\nAltwanne entsorgen\r\nRechnung an die Verwaltung")
            << raum(4320, 6000, 7200, 6960) << 0;
        QTest::newRow("Bemerkung ein langes Wort")
            << "rtbBemerkung" << QString(80, QLatin1Char('W')) << raum(4320, 6000, 7200, 6960) << 0;
        // Longer than a line edit's usual limit: a box keeps it whole, so the sheet does too.
        QTest::newRow("Bemerkung über 32 767 Zeichen")
            << "rtbBemerkung" << woerterKette(3000, QStringLiteral("Bemerkung"))
            << raum(4320, 6000, 7200, 6960) << 1;
        QTest::newRow("Bemerkung lang")
            << "rtbBemerkung" << woerterKette(400, QStringLiteral("Bemerkung"))
            << raum(4320, 6000, 7200, 6960) << 1;
    }

    // Checks on the recording surface that every data step on the first sheet fits its room and at
    // least 7 pt, and that nothing is lost.
    void langerWertImKasten() {
        QFETCH(QString, feld);
        QFETCH(QString, wert);
        QFETCH(QRect, raum);
        QFETCH(int, weiter);
        DruckDaten d = leer();
        setze(d, feld, wert);
        AufzeichnendeFlaeche f;
        // Only the data pass is recorded, so every text step on the sheet belongs to a value.
        DruckeDaten(f, d, true);

        QStringList blatt, fortsetzung;
        bool zweiteSeite = false;
        // Steps after the first NeueSeite belong to the continuation page.
        for (const Zug& z : f.zuege) {
            if (z.art == Art::NeueSeite)
                zweiteSeite = true;
            if (z.art != Art::Text && z.art != Art::TextImRechteck)
                continue;
            // Empty texts and crossing marks are no part of a value.
            if (z.text.isEmpty() || z.text.startsWith(QStringLiteral("XXX")))
                continue;
            if (zweiteSeite) {
                fortsetzung << z.text;
                continue;
            }
            blatt << z.text;
            QVERIFY2(z.schrift.groesse >= 7, qPrintable(beschreibe(z)));
            // Remarks drawn inside a rectangle are only checked for that rectangle, which must be
            // the same in every case.
            if (z.art == Art::TextImRechteck) { // the usual remarks box
                QCOMPARE(z.punkte, QRect(900, 1250, 600, 200));
                continue;
            }
            // Width and line height come from satz's measures for the step's size and weight;
            // start, right end and bottom must lie in raum, with 1 unit of tolerance.
            const double breite = satz::breite(z.text, z.schrift.groesse, z.schrift.fett);
            const double hoehe = satz::zeilenabstand(z.schrift.groesse, z.schrift.fett);
            QVERIFY2(raum.contains(z.von), qPrintable(beschreibe(z)));
            QVERIFY2(z.von.x() + breite <= raum.right() + 1, qPrintable(beschreibe(z)));
            QVERIFY2(z.von.y() + hoehe <= raum.bottom() + 1, qPrintable(beschreibe(z)));
        }
        // Even with a continuation page there is exactly one document.
        QCOMPARE(f.dokumente(), 1);
        // -1 rows accept either outcome, and the checks below follow what happened.
        if (weiter >= 0)
            QCOMPARE(zweiteSeite, weiter == 1);
        // Without a second page the whole value, blanks aside, must be on the sheet.
        if (!zweiteSeite) {
            QVERIFY2(enthaeltInReihe(blatt.join(u' '), wert), qPrintable(blatt.join(u'|')));
            return;
        }
        // The sheet says where it goes on; the second page names the order's value and holds
        // every word that the sheet does not.
        QVERIFY2(blatt.last().endsWith(QStringLiteral("s. Blatt 2")), qPrintable(blatt.last()));
        // Each continuation page starts with its number.
        QCOMPARE(fortsetzung.first(), QStringLiteral("Blatt 2"));
        // Drops page headers such as "Blatt 2"; texts of 10 or more characters that start with
        // "Blatt " stay, since they can be part of a value.
        fortsetzung.removeIf([](const QString& t) {
            return t.startsWith(QStringLiteral("Blatt ")) && t.size() < 10;
        });
        // Removes the 12-character hint "… s. Blatt 2" from the end of the sheet's text.
        QString vorn = blatt.join(u' ');
        vorn.chop(QStringLiteral("… s. Blatt 2").size());
        const QString hinten = fortsetzung.join(u' ');
        // Remarks are split between the sheet and the text after the last colon on page 2; any
        // other value must be whole on page 2.
        if (feld == u"rtbBemerkung")
            QVERIFY(enthaeltInReihe(vorn + hinten.section(u':', -1), wert));
        else
            QVERIFY2(enthaeltInReihe(hinten, wert), qPrintable(hinten));
    }

    // The longest texts on a real sheet: no value runs into a label of the form, and what does
    // not fit goes on on a second page.
    void langeTexteAufDemBlatt() {
        // Prints the blank form first to learn the labels' boxes, then form and data on the same
        // printer into a second file.
        const QString formularPdf = datei(QStringLiteral("formular-lang.pdf"));
        const QString pdf = datei(QStringLiteral("lang.pdf"));
        auto p = pdfDrucker(formularPdf);
        DruckModul::setzeDrucker(p.get());
        leerformular();
        // Page 1 of the blank form; more than 40 words shows that the labels were read.
        const QList<Wort> beschriftung = woerter(formularPdf, 1);
        QVERIFY(beschriftung.size() > 40);

        DruckDaten d = voll();
        const QString name = QStringLiteral(
            "Maximiliane Alexandra Freifrau von Hohenzollern-Sigmaringen-Württemberg");
        const QString strasse = QStringLiteral("Allerlängste Strassenbezeichnung im ganzen "
                                               "Landkreis Nordwestlich-Oberhausen-an-der-Ruhr");
        const QString person[] = {
            name, strasse, strasse, QStringLiteral("123a–125c Hinterhaus links"),
            QStringLiteral("0201 / 123 456 78 oder mobil 0171 / 98 76 54 32")};
        // The same five values go to the tenant's controls (Text2_i) and the client's (Text1_i).
        for (int i = 0; i < 5; ++i) {
            setze(d, QStringLiteral("Text2_%1").arg(i), person[i]);
            setze(d, QStringLiteral("Text1_%1").arg(i), person[i]);
        }
        const QString auftrag[] = {name,    strasse, strasse,
                                   strasse, strasse, QStringLiteral("24.12.1998")};
        for (int i = 0; i < 6; ++i)
            setze(d, QStringLiteral("Text3_%1").arg(i), auftrag[i]);
        setze(d, QStringLiteral("CmbAusAb"), strasse);
        setze(d, QStringLiteral("CmbWanVor"), strasse);
        setze(d, QStringLiteral("rtbBemerkung"), woerterKette(300, QStringLiteral("Hinweis")));
        // Same QPrinter, so the page layout and origin match those of the blank form.
        p->setOutputFileName(pdf);
        alles(d);

        QCOMPARE_GE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), 2);
        const QPointF ursprung = p->pageLayout().paintRect(QPageLayout::Point).topLeft();
        // A word is a label when the blank form has the same text with a center less than 1 pt
        // away, so data words equal to a label elsewhere still count as data.
        const auto istBeschriftung = [&](const Wort& w) {
            return std::any_of(beschriftung.begin(), beschriftung.end(), [&](const Wort& b) {
                return b.text == w.text &&
                       (b.rahmen.center() - w.rahmen.center()).manhattanLength() < 1;
            });
        };
        int daten = 0;
        for (const Wort& w : woerter(pdf, 1)) {
            if (istBeschriftung(w) || w.text.startsWith(QStringLiteral("XXX")))
                continue; // the form, and the marks that cross out an alternative
            ++daten;
            // Every value lies in the left half of the sheet, and on no label.
            QVERIFY2(w.rahmen.right() <= ursprung.x() + 7350 / 20.0, qPrintable(w.text));
            for (const Wort& b : beschriftung)
                QVERIFY2(!w.rahmen.adjusted(0.3, 0.3, -0.3, -0.3).intersects(b.rahmen),
                         qPrintable(w.text + QStringLiteral(" über ") + b.text));
        }
        // More than 60 data words must reach the first sheet; more overflow would fail this.
        QCOMPARE_GT(daten, 60);
        QString zwei;
        for (const Wort& w : woerter(pdf, 2))
            zwei += w.text + QLatin1Char(' ');
        QVERIFY2(zwei.startsWith(QStringLiteral("Blatt 2 ")), qPrintable(zwei));
        QVERIFY2(zwei.contains(QStringLiteral("Hohenzollern")), qPrintable(zwei));
        QString alle;
        for (const Wort& w : woerter(pdf))
            alle += w.text + QLatin1Char(' ');
        // The last two words stand next to each other somewhere, so the end of the remarks was not
        // lost.
        QVERIFY2(alle.contains(QStringLiteral("Hinweis299 Hinweis300")), qPrintable(alle));
    }

    // Remarks: "&" as it stands, wrapped at the box's width, inside the box on the sheet; more
    // lines than the box holds go on on the second page.
    void bemerkungImRechteck() {
        // Data alone, so every word on the page belongs to the remarks or to other fields.
        const QString pdf = datei(QStringLiteral("bemerkung.pdf"));
        auto p = pdfDrucker(pdf);
        DruckModul::setzeDrucker(p.get());
        DruckDaten d = leer();
        d.auftrag.setze(
            Auftrag::Bemerkung,
            QStringLiteral(
                "Schlüssel bei Müller & Söhne, bitte vorher anrufen und nach dem "
                "Hausmeister fragen\r\nZeile2\r\nZeile3\r\nZeile4\r\nZeile5\r\nZeile6\r\n"
                "Zeile7\r\nZeile8"));
        nurDaten(d);

        const QPointF ursprung = p->pageLayout().paintRect(QPageLayout::Point).topLeft();
        const QList<Wort> w = woerter(pdf, 1);
        QStringList texte;
        for (const Wort& x : w)
            texte << x.text;
        // "&" must print as itself between the two names.
        QVERIFY2(texte.join(u' ').contains(QStringLiteral("Müller & Söhne")),
                 qPrintable(texte.join(u' ')));
        QStringList alle;
        for (const Wort& x : woerter(pdf))
            alle << x.text;
        // The eighth line, beyond the box's lines, must be on some page.
        QVERIFY2(alle.contains(QStringLiteral("Zeile8")), qPrintable(alle.join(u' ')));
        // A local name that hides the helper erstes for the rest of this test.
        auto erstes =
            std::find_if(w.begin(), w.end(), [](const Wort& x) { return x.text == u"Schlüssel"; });
        QVERIFY(erstes != w.end());
        // The first word starts within 1 pt of 4320 twips = 216 pt from the origin.
        QCOMPARE_LT(qAbs(erstes->rahmen.left() - (ursprung.x() + 4320 / 20.0)), 1.0);
        for (const Wort& x : w) // wrapped inside the box's width
            QVERIFY2(x.rahmen.right() <= ursprung.x() + 7200 / 20.0 + 0.5, qPrintable(x.text));

        const QImage img = bild(pdf);
        QVERIFY(!img.isNull());
        QCOMPARE_GT(tinte(img, ursprung, 4320, 6000, 7200, 6960), 0);
        // Nothing beyond the bottom or right edge.
        QCOMPARE(tinte(img, ursprung, 4000, 6980, 7600, 7600), 0);
        QCOMPARE(tinte(img, ursprung, 7220, 5800, 8000, 6960), 0);
    }

    // ---- The three commands on a printer ------------------------------------------------------

    void befehle_data() {
        // Expected documents, whether form lines appear, and the number of text items for each
        // command.
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<int>("dokumente");
        QTest::addColumn<bool>("mitFormular");
        QTest::addColumn<int>("texte");
        // 35 text items make up the blank form; the empty data pass adds 2.
        QTest::newRow("Leerformular") << "leer" << 1 << true << 35;
        QTest::newRow("Nur Daten") << "daten" << 1 << false << 2;
        QTest::newRow("Alles") << "alles" << 1 << true << 35 + 2;
        QTest::newRow("Leerformular zweimal") << "leer2" << 2 << true << 2 * 35;
    }

    void befehle() {
        QFETCH(QString, befehl);
        QFETCH(int, dokumente);
        QFETCH(bool, mitFormular);
        QFETCH(int, texte);
        // The fake engine records what each command sends to it.
        ProbeDrucker p(datei(QStringLiteral("probe.prn")));
        DruckModul::setzeDrucker(&p);
        // Collects the messages shown while it lives; aufrufe stays empty when no message was
        // shown.
        SkriptDialoge dlg;

        if (befehl == u"leer")
            leerformular();
        else if (befehl == u"daten")
            nurDaten(leer());
        else if (befehl == u"alles")
            alles(leer());
        else {
            leerformular();
            leerformular();
        }

        QVERIFY(dlg.aufrufe.isEmpty());
        QCOMPARE(p.motor.anfaenge, dokumente);
        QCOMPARE(p.motor.enden, dokumente);
        // No newPage call: each document is one sheet.
        QCOMPARE(p.motor.seiten, 0); // one sheet per document
        QCOMPARE(p.motor.texte, texte);
        // Lines appear only when the form is printed.
        QCOMPARE(p.motor.linien > 0, mitFormular);
    }

    // Two runs of the blank form must give identical PDFs, one page, and only Arial regular and
    // bold (or the Liberation Sans equivalent).
    void leerformularZweimalGleich() {
        auto p = pdfDrucker(datei(QStringLiteral("eins.pdf")));
        DruckModul::setzeDrucker(p.get());
        leerformular();
        // Same printer, new file, so the second run starts from the state the first one left.
        p->setOutputFileName(datei(QStringLiteral("zwei.pdf")));
        leerformular();

        const auto inhalt = [](const QString& pfad) {
            QFile f(pfad);
            if (!f.open(QIODevice::ReadOnly))
                return QByteArray();
            // The two files differ only in their creation time.
            static const QRegularExpression zeit(QStringLiteral(R"(/CreationDate \(D:[^)]*\))"));
            // Removes the creation date; the Latin-1 round trip keeps each byte, so everything
            // else is compared byte for byte.
            return QString::fromLatin1(f.readAll()).remove(zeit).toLatin1();
        };
        const QByteArray eins = inhalt(datei(QStringLiteral("eins.pdf")));
        QVERIFY(!eins.isEmpty());
        QCOMPARE(inhalt(datei(QStringLiteral("zwei.pdf"))), eins);
        QCOMPARE(pdfInfo(datei(QStringLiteral("eins.pdf")), QStringLiteral("Pages")),
                 QStringLiteral("1"));

        // "Arial" regular and bold (Liberation Sans, its metric twin, where Arial is absent).
        const QStringList schriften =
            QString::fromUtf8(
                ausgabeVon(QStringLiteral("pdffonts"), {datei(QStringLiteral("eins.pdf"))}))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .mid(2);
        QStringList namen;
        for (const QString& zeile : schriften)
            namen << zeile.section(QLatin1Char(' '), 0, 0)
                         .remove(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")));
        static const QRegularExpression arial(QStringLiteral("^(Arial|LiberationSans)"));
        // Exactly two fonts, both Arial or Liberation Sans, one of them bold.
        QVERIFY2(namen.size() == 2 && namen.filter(arial).size() == 2 &&
                     namen.filter(QStringLiteral("Bold")).size() == 1,
                 qPrintable(namen.join(u',')));
    }

    // ---- Printer failures ---------------------------------------------------------------------

    void keinDrucker() {
        // PDF output with no file name, as QPrinter falls back to when no printer exists.
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat); // what QPrinter falls back to without a printer
        DruckModul::setzeDrucker(&p);
        SkriptDialoge dlg;

        alles(voll());
        // One message with the printer text and the common second line, shown with the exclamation
        // symbol.
        QCOMPARE(dlg.texte(),
                 QStringList{QStringLiteral("Es ist kein Drucker eingerichtet.") + kNichtGedruckt});
        QCOMPARE(dlg.aufrufe[0].symbol, Dialoge::Symbol::Ausruf);

        // The failure is not remembered: the next command reports again and adds a second message.
        leerformular(); // the next command tries again
        QCOMPARE(dlg.aufrufe.size(), 2);
    }

    void druckerNichtBenutzbar() {
        // The folder "fehlt" does not exist, so the PDF cannot be opened and painting cannot
        // begin.
        const QString pdf = datei(QStringLiteral("fehlt/formular.pdf"));
        auto p = pdfDrucker(pdf);
        DruckModul::setzeDrucker(p.get());
        SkriptDialoge dlg;
        // QPainter warns when begin() fails; the test declares the warning expected.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");

        alles(voll());

        QCOMPARE(
            dlg.texte(),
            QStringList{QStringLiteral("Der Drucker „%1“ kann nicht benutzt werden.").arg(pdf) +
                        kNichtGedruckt});
        // No file is left behind.
        QVERIFY(!QFile::exists(pdf));
    }

    void druckerFehlerWaehrendDerSeite() {
        const QString job = datei(QStringLiteral("job.prn"));
        ProbeDrucker p(job);
        // The 30th drawing call puts the fake printer into Error while the form is drawn.
        p.motor.fehlerNach = 30; // fails among the labels
        DruckModul::setzeDrucker(&p);
        SkriptDialoge dlg;

        alles(voll());

        QCOMPARE(dlg.texte(), QStringList{QStringLiteral("Der Drucker „%1“ hat beim Drucken einen "
                                                         "Fehler gemeldet.")
                                              .arg(job) +
                                          kNichtGedruckt});
        // Drawing stops at the failing call; the data pass adds nothing.
        QCOMPARE(p.motor.zuege, 30); // nothing more was drawn, the data pass included
        QCOMPARE(p.motor.abbrueche, 1);
        QCOMPARE(p.motor.enden, 1);
        // begin() created the file, so its absence shows the half document was removed.
        QVERIFY(!QFile::exists(job)); // the half document is gone

        // The next command prints normally again.
        p.motor.fehlerNach = -1;
        // The fake engine keeps Error and Aborted, so the state is reset here as a fresh job would
        // find it.
        p.motor.zustand = QPrinter::Idle;
        leerformular();
        // Still only the one message from the failed command.
        QCOMPARE(dlg.aufrufe.size(), 1);
        QCOMPARE(p.motor.anfaenge, 2);
        QVERIFY(QFile::exists(job));
    }

    // A printer that refuses the finished document: reported, its file gone, the next one prints.
    void druckerFehlerAmEnde() {
        // The drawing succeeds and only end() fails.
        const QString job = datei(QStringLiteral("ende.prn"));
        ProbeDrucker p(job);
        p.motor.endeScheitert = true;
        DruckModul::setzeDrucker(&p);
        SkriptDialoge dlg;

        alles(voll());

        QCOMPARE(dlg.texte(), QStringList{QStringLiteral("Der Drucker „%1“ hat beim Drucken einen "
                                                         "Fehler gemeldet.")
                                              .arg(job) +
                                          kNichtGedruckt});
        // Failure at the end causes no abort, yet the file must still be removed.
        QCOMPARE(p.motor.abbrueche, 0);
        QVERIFY(!QFile::exists(job));

        p.motor.endeScheitert = false;
        leerformular();
        QCOMPARE(dlg.aufrufe.size(), 1);
        QCOMPARE(p.motor.anfaenge, 2);
        QVERIFY(QFile::exists(job));
    }

    // ---- The program's printer ----------------------------------------------------------------

    void druckerEinrichten_data() {
        QTest::addColumn<bool>("annehmen");
        QTest::newRow("Abbrechen ändert nichts") << false;
        QTest::newRow("OK übernimmt die Wahl") << true;
    }

    // Runs the printer setup on the module's own printer and checks that only an accepted dialog
    // changes the copies, never the printer or the orientation.
    void druckerEinrichten() {
        QFETCH(bool, annehmen);
        QPrinter& p = DruckModul::drucker();
        // Only the accepting row is skipped; the cancelling row runs even with PDF output.
        if (annehmen && p.outputFormat() != QPrinter::NativeFormat)
            QSKIP("Kein Drucker eingerichtet: der Dialog böte nur eine Datei an");
        QCOMPARE(p.pageLayout().orientation(), QPageLayout::Landscape);
        const QString name = p.printerName();
        const int kopien = p.copyCount();
        bool geaendert = false;
        // Polls every 50 ms for the modal print dialog, since DruckerEinrichten blocks until the
        // dialog closes.
        QTimer t;
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            t.stop();
            // Looks up Qt's copies spin box by name; when there is none, geaendert stays false and
            // the test fails.
            if (auto* spin = dlg->findChild<QSpinBox*>(QStringLiteral("copies"))) {
                spin->setValue(kopien + 3);
                geaendert = true;
            }
            if (annehmen)
                dlg->accept();
            else
                dlg->reject();
        });
        t.start(50);

        DruckModul::DruckerEinrichten(nullptr);

        QVERIFY(geaendert); // the clerk changed the number of copies in the dialog
        const int danach = p.copyCount();
        // Restores the copy count before comparing, so a failed comparison leaves the shared
        // printer unchanged for later tests.
        p.setCopyCount(kopien);
        QCOMPARE(danach, annehmen ? kopien + 3 : kopien);
        QCOMPARE(p.printerName(), name);
        QCOMPARE(p.pageLayout().orientation(), QPageLayout::Landscape);
    }

    // "Alles" through the program's own print path to the default printer, a CUPS PDF queue.
    void allesAufDemStandarddrucker() {
        // Skips unless the default printer is a CUPS-PDF queue, so no paper is printed.
        const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
        if (standard.isNull())
            QSKIP("Kein CUPS-Standarddrucker (scripts/start-cups.sh richtet einen ein)");
        if (!standard.makeAndModel().contains(QStringLiteral("CUPS-PDF"), Qt::CaseInsensitive))
            QSKIP("Der Standarddrucker ist kein PDF-Drucker; es wird kein Papier bedruckt");

        QPrinter& p = DruckModul::drucker();
        QCOMPARE(p.outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(p.printerName(), standard.printerName());
        QCOMPARE(p.pageLayout().orientation(), QPageLayout::Landscape);
        const QString alterName = p.docName();
        // Process id plus milliseconds make a title no other run shares, so the output file can be
        // found by its name.
        const QString titel = QStringLiteral("vardeltest_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QDateTime::currentMSecsSinceEpoch());
        p.setDocName(titel);
        SkriptDialoge dlg;
        DruckDaten d = voll();
        d.auftrag.setze(Auftrag::MName, QStringLiteral("Kowalski"));
        d.auftrag.setze(Auftrag::Bemerkung, QStringLiteral("Hund & Katze"));
        alles(d);
        // Restores the old title at once so later tests see the printer unchanged.
        p.setDocName(alterName);
        QVERIFY(dlg.aufrufe.isEmpty());

        const QDir ordner(cupsPdfOrdner());
        QString pdf;
        // Waits up to 120 s, looking every 250 ms; a file counts only once pdfinfo reads its page
        // count, i.e. it is complete.
        QDeadlineTimer frist(120 * 1000);
        while (!frist.hasExpired()) {
            const QStringList da = ordner.entryList({titel + QStringLiteral("*.pdf")}, QDir::Files);
            if (!da.isEmpty() &&
                !pdfInfo(ordner.filePath(da.first()), QStringLiteral("Pages")).isEmpty()) {
                pdf = ordner.filePath(da.first());
                break;
            }
            QTest::qWait(250);
        }
        QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("keine PDF-Datei in ") + ordner.path()));
        // Removes the PDF on every way out of the test, failures included.
        const auto weg = qScopeGuard([&] { QFile::remove(pdf); });

        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        // A landscape form either fills a landscape sheet with level lines of text, or lies turned
        // on a portrait sheet (as a paper printer prints it): then its words run up the page.
        const QStringList groesse =
            pdfInfo(pdf, QStringLiteral("Page size")).split(QLatin1Char(' '));
        QVERIFY(groesse.size() >= 3);
        // Example: "Page size: 595 x 842 pts" gives 595 and 842, a portrait sheet; with "Page rot:
        // 90" gedreht is true and blattQuer is (false != true) = true.
        const bool gedreht = pdfInfo(pdf, QStringLiteral("Page rot")).toInt() % 180 != 0;
        const bool blattQuer = (groesse[0].toDouble() > groesse[2].toDouble()) != gedreht;
        const QList<Wort> w = woerter(pdf);
        const auto name =
            std::find_if(w.begin(), w.end(), [](const Wort& x) { return x.text == u"Kowalski"; });
        QVERIFY(name != w.end());
        // A word wider than high runs level; on a turned page the result is flipped, so both sides
        // of the comparison describe the same view.
        const bool textWaagerecht = (name->rahmen.width() > name->rahmen.height()) != gedreht;
        QVERIFY2(blattQuer == textWaagerecht,
                 qPrintable(pdfInfo(pdf, QStringLiteral("Page size"))));

        // Labels and data, compared without spaces (the text tool closes up spaced letters).
        QString t = seitenText(pdf);
        // Removes all whitespace, because pdftotext closes up spaced letters; the headings are
        // therefore searched as "AUFTRAGVOM:" and "Schlüsselbei:".
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& s : {QStringLiteral("Mieter:"), QStringLiteral("Auftraggeber:"),
                                 QStringLiteral("AUFTRAGVOM:"), QStringLiteral("Meßdaten:"),
                                 QStringLiteral("Monteure:"), QStringLiteral("Schlüsselbei:"),
                                 QStringLiteral("Kowalski"), QStringLiteral("Auftraggeber-Strasse"),
                                 QStringLiteral("Wanne-Vorschlag"), QStringLiteral("Hund&Katze")})
            QVERIFY2(t.contains(s), qPrintable(s + QStringLiteral(" fehlt in: ") + t));
    }
};

// Creates a QApplication, which the print dialog in druckerEinrichten needs.
QTEST_MAIN(TestDruck)
#include "tst_druck.moc"
