// The grid windows' "Als CSV exportieren …" and the order search window's selection printed as
// one job / one PDF.

#include "ausgabe.h"
#include "csvexport.h"
#include "druckauszug.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "gitterbasis.h"
#include "suchfenster.h"
#include "tabellenmodell.h"
#include "testhilfe.h"
#include "verbindung.h"
#include "zeilenquelle.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace lookup;

namespace {

// A CSV reader as a spreadsheet reads the file: semicolons, RFC 4180 quotes, CR LF records.
QList<QStringList> liesCsv(QByteArray roh, bool* bom = nullptr) {
    // The BOM is reported before it is stripped, so a caller can check that the file carries one
    // even though no parsed field ever contains it.
    if (bom)
        *bom = roh.startsWith("\xEF\xBB\xBF");
    if (roh.startsWith("\xEF\xBB\xBF"))
        roh.remove(0, 3);
    const QString t = QString::fromUtf8(roh);
    QList<QStringList> saetze;
    QStringList satz;
    QString feld;
    // inAnf is true while the reader is between an opening and a closing quote, where semicolons
    // and line breaks count as field text.
    bool inAnf = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (inAnf) {
            // Inside quotes a doubled quote stands for one literal quote and the second is
            // skipped. For example, "Sag ""Hallo""" reads as Sag "Hallo".
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                feld += '"';
                ++i;
            } else if (c == '"') {
                // A single quote closes the quoted part, but the field goes on, so any characters
                // after it up to the next semicolon are still appended to the same field.
                inAnf = false;
            } else {
                feld += c;
            }
        } else if (c == '"') {
            // A quote outside quotes opens a quoted part wherever it stands in the field, not only
            // at its start.
            inAnf = true;
        } else if (c == ';') {
            satz << feld;
            feld.clear();
        } else if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            satz << feld;
            feld.clear();
            saetze << satz;
            satz.clear();
            // This skips the LF of the CR LF pair.
            ++i;
        } else {
            feld += c;
        }
    }
    // A last record without a closing CR LF is still kept. A file that ends in CR LF leaves both
    // empty, so no empty record is added after it.
    if (!feld.isEmpty() || !satz.isEmpty())
        saetze << (satz << feld);
    return saetze;
}

// What the table held, from a text field of the file: one leading apostrophe is the file's mark.
QString ausFeld(const QString& f) {
    // Only one apostrophe is removed. A value that itself began with an apostrophe is written with
    // a second one (feldBytes expects 'x as ''x), so it comes back whole.
    return f.startsWith('\'') ? f.mid(1) : f;
}

// These are names mixing quotes, LIKE and SQL characters, formula starts, the separator, line
// breaks, leading blanks, umlauts and a non-BMP character. rundreise expects each to come back
// unchanged from the name and remark columns.
QStringList feindlich() {
    return {"\"Quote\"",
            "Anführung \"x\"",
            "100% Bau",
            "Bau_Nord",
            "[Klammer] GmbH",
            "O'Neill",
            "'; DROP TABLE T_Auftraggeber; --",
            "Back\\slash",
            "Frage?",
            "Stern*chen",
            "Köln-Bau",
            "SÜDSTRAßE",
            "=1+1",
            "=HYPERLINK(\"http://x\";\"y\")",
            "+49 421 1",
            "-2+3",
            "@SUMME(A1)",
            "\tTab",
            "'=schon markiert",
            "Semi;kolon",
            "Zeile 1\r\nZeile 2",
            "nur\nLF",
            " Leer vorn",
            "😀 Smile"};
}

// The rows are written through a Verbindung of its own to the database at pfad, so the windows and
// Zeilenquelle opened later read them from the database.
void speichereAuftraege(const QString& pfad, const QStringList& namen) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    // The three placeholders are M_Name, M_Strasse and BemErkung. Every other column is fixed: the
    // ISO date, Telefonisch -1 and Leerwohnung 0 are what rundreise expects back as a German date,
    // "Ja" and "Nein".
    q.prepare(gequotet(
        "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, M_Telefon, "
        "\"Innen/Aussen\", BemErkung, AustauschAm, Telefonisch, Leerwohnung, M_Privat, A_ID) "
        "VALUES (?, 'Bremen', ?, '1', '0421', 1, ?, '2026-12-24', -1, 0, 0, 1)"));
    // Each name is bound three times, in placeholder order. A failed insert makes QVERIFY2 return
    // from this helper, so later names are not stored.
    for (const QString& n : namen) {
        q.addBindValue(n);
        q.addBindValue(n);
        q.addBindValue(n);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

// lade builds the window for f with the main window's eingabe. Q_ASSERT checks the cast only in
// debug builds.
template <typename T> T* oeffne(Fenster f, Haupt& h) {
    auto* w = qobject_cast<T*>(lade(f, h.eingabe, {}));
    Q_ASSERT(w);
    return w;
}

// DatenUebernehmen(false) closes the window. Posted deferred deletes are then delivered at once,
// so a window removed with deleteLater is gone before the test's local Haupt and database objects
// are destroyed.
void verlasse(GitterFenster* w) {
    QPointer<GitterFenster> p(w);
    w->DatenUebernehmen(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Separators come out as "-", so a comparison pins where a separator stands as well as the wording
// and order of the actions.
QStringList texte(const QMenu* m) {
    QStringList r;
    for (const QAction* a : m->actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

// pdfinfo's output is searched for its page count. Without a "Pages:" line, for example when no
// PDF was written, the result is -1, so a comparison with an expected count fails instead of
// passing.
int seiten(const QString& pdf) {
    const auto m = QRegularExpression("Pages:\\s+(\\d+)")
                       .match(QString::fromUtf8(ausgabeVon("pdfinfo", {pdf})));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Only page n (pages count from 1) is converted with its layout kept. The output path "-" makes
// pdftotext write to standard output, which ausgabeVon returns.
QString seite(const QString& pdf, int n) {
    return QString::fromUtf8(ausgabeVon(
        "pdftotext", {"-f", QString::number(n), "-l", QString::number(n), "-layout", pdf, "-"}));
}

struct Wort {
    QString text;
    QRectF rahmen; // points
};

// Words of page n with their boxes (pdftotext -bbox).
QList<Wort> woerter(const QString& pdf, int n = 1) {
    // With -bbox, pdftotext writes XHTML in which each word carries its box in points, with y
    // growing downward, so yMin is the top of the word.
    const QString xhtml = QString::fromUtf8(ausgabeVon(
        "pdftotext", {"-f", QString::number(n), "-l", QString::number(n), "-bbox", pdf, "-"}));
    // The pattern relies on the attribute order xMin, yMin, xMax, yMax. The word text is taken as
    // written, so entities are not decoded; the words compared here contain none.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Wort> w;
    for (auto it = re.globalMatch(xhtml); it.hasNext();) {
        const auto m = it.next();
        // The box runs from (xMin, yMin) at the top left to (xMax, yMax) at the bottom right, so
        // its top() is yMin.
        w.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return w;
}

bool aufEinerZeile(const QRectF& a, const QRectF& b) {
    // Two boxes share a line when they overlap vertically, and touching edges do not count. For
    // example, tops and bottoms of 100–110 and 105–115 overlap; 100–110 and 110–120 do not.
    return a.top() < b.bottom() && b.top() < a.bottom();
}

// The protective-earth choice the sheet crosses: 1 "ja", 2 "nein", 3 "neu angelegt", 0 none, -1
// when the crosses do not stand where a reader would take them for one choice.
int schutzleiterAufDemBlatt(const QList<Wort>& w) {
    // The row is found from the first word that is exactly "Schutzleiter". Without it the sheet
    // counts as unreadable.
    const auto zeile =
        std::find_if(w.begin(), w.end(), [](const Wort& x) { return x.text == u"Schutzleiter"; });
    if (zeile == w.end())
        return -1;
    // The labels of the three boxes, left to right, after "Schutzleiter :".
    QList<QRectF> marken;
    // Labels are gathered in the order ja, nein, neu and are taken to stand left to right. Any
    // label word on that row counts.
    for (const char* name : {"ja", "nein", "neu"})
        for (const Wort& x : w)
            if (x.text == QLatin1String(name) && aufEinerZeile(x.rahmen, zeile->rahmen))
                marken << x.rahmen;
    // Anything but three label words on the row, whether one is absent or a label repeats, makes
    // the sheet unreadable.
    if (marken.size() != 3)
        return -1;
    int gewaehlt = 0;
    // Only words "X" that share the line of "Schutzleiter" are judged as crosses.
    for (const Wort& x : w) {
        if (x.text != u"X" || !aufEinerZeile(x.rahmen, zeile->rahmen))
            continue;
        // A cross stands in the box just before its label, after the previous label.
        int k = 0;
        for (int i = 0; i < 3; ++i) {
            // Box i lies strictly between the right edge of the previous label, or of
            // "Schutzleiter" for the first box, and the left edge of label i. For example, with
            // "Schutzleiter" ending at 120 and "ja" starting at 140, a cross from 125 to 132 gives
            // k = 1.
            const double links = i == 0 ? zeile->rahmen.right() : marken[i - 1].right();
            if (x.rahmen.left() > links && x.rahmen.right() < marken[i].left())
                k = i + 1;
        }
        // A cross that lies in no box, or a second cross, makes the result -1, so two crosses
        // never read as a valid choice.
        if (k == 0 || gewaehlt != 0)
            return -1;
        gewaehlt = k;
    }
    // When the row has no cross at all, the result is 0, as expected for a NULL value.
    return gewaehlt;
}

} // namespace

// QTest runs the private slots in declaration order. Each *_data slot supplies the rows of the
// slot with the same name without that suffix.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    // This runs once before the first test function.
    void initTestCase() { isoliereEinstellungen(); }

    // New entries stand between "Ü&bernehmen" and the separator before "&Beenden".
    void menues_data() {
        // The window is stored as an int and turned back into a Fenster in menues.
        QTest::addColumn<int>("fenster");
        QTest::addColumn<QStringList>("eintraege");
        // grund is the menu of a window that gets no entries besides the CSV export.
        const QStringList grund{"Ü&bernehmen", "Als CSV exportieren …", "-", "&Beenden"};
        // The client window adds only the person information entry before the separator.
        QTest::newRow("frmAufgeber") << int(Fenster::Aufgeber)
                                     << QStringList{"Ü&bernehmen", "Als CSV exportieren …",
                                                    "Auskunft zur Person …", "-", "&Beenden"};
        // The order search window carries the most entries, including the two selection print
        // actions tested below.
        QTest::newRow("frmAlles") << int(Fenster::Alles)
                                  << QStringList{"Ü&bernehmen",
                                                 "Als CSV exportieren …",
                                                 "Verlauf …",
                                                 "Auswahl drucken …",
                                                 "Auswahl als PDF speichern …",
                                                 "Mieteranschreiben …",
                                                 "Auskunft zur Person …",
                                                 "-",
                                                 "&Beenden"};
        QTest::newRow("frmWannen") << int(Fenster::Wannen) << grund;
        QTest::newRow("frmUhrzeit") << int(Fenster::Uhrzeit) << grund;
    }
    void menues() {
        QFETCH(int, fenster);
        QFETCH(QStringList, eintraege);
        TestDatenbank db(true);
        // SkriptDialoge answers file dialogs from dateiAntworten and records each call in aufrufe,
        // as rundreise and auswahlDrucken use them.
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<GitterFenster>(Fenster(fenster), h);
        // The whole menu is compared, so any entry added, moved or renamed, or a shifted
        // separator, fails the row.
        QCOMPARE(texte(w->M_D), eintraege);
        QCOMPARE(w->M_D1[2]->text(), QStringLiteral("&Beenden"));
        // Closing through verlasse deletes the window before h and db go out of scope.
        verlasse(w);
    }

    // Every hostile text survives the trip through the file and a CSV reader; formulas carry the
    // apostrophe mark; dates, truth values, header, BOM and CR LF as German spreadsheets want them.
    void rundreise() {
        TestDatenbank db;
        const QStringList namen = feindlich();
        // Every hostile text is stored as name, street and remark of its own order.
        speichereAuftraege(db.pfad(), namen);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QTemporaryDir dir;
        const QString datei = dir.filePath("gesamt.csv");
        // The save dialog opened by the CSV action returns this path.
        d.dateiAntworten << datei;
        w->M_Csv->trigger();
        QCOMPARE(d.aufrufe.size(), 1);
        // The suggested name is "Gesamt " followed by today's date as dd.MM.yyyy and ".csv"; only
        // the file name part is compared.
        QCOMPARE(QFileInfo(d.aufrufe[0].vorgabe).fileName(),
                 QStringLiteral("Gesamt %1.csv").arg(QDate::currentDate().toString("dd.MM.yyyy")));
        const QByteArray roh = liesDatei(datei);
        bool bom = false;
        const QList<QStringList> saetze = liesCsv(roh, &bom);
        QVERIFY(bom);
        // The file must begin with a BOM and end with CR LF.
        QVERIFY(roh.endsWith("\r\n"));
        // One header plus one record per name. A line break written into an unquoted field would
        // show up here as an extra record.
        QCOMPARE(saetze.size(), namen.size() + 1);
        const QStringList kopf = saetze[0];
        // The header is the model's field list in its own order and spelling.
        QCOMPARE(kopf, w->modell()->felder());
        // The number a clerk quotes goes with every order.
        QVERIFY(kopf.contains(QStringLiteral("Auftragsnummer")));
        // Columns are looked up by header name, so a change in column order does not break the
        // checks below.
        const int name = kopf.indexOf("M_Name"), bem = kopf.indexOf("BemErkung"),
                  am = kopf.indexOf("AustauschAm"), tel = kopf.indexOf("Telefonisch"),
                  leer = kopf.indexOf("Leerwohnung"), ort = kopf.indexOf("Innen/Aussen"),
                  schutz = kopf.indexOf("Schutz");
        for (int i = 0; i < namen.size(); ++i) {
            const QStringList& z = saetze[i + 1];
            QCOMPARE(z.size(), kopf.size());
            // The name and the remark come back equal to the stored text once the one mark
            // apostrophe is removed.
            QCOMPARE(ausFeld(z[name]), namen[i]);
            QCOMPARE(ausFeld(z[bem]), namen[i]);
            // The stored ISO date is written as dd.MM.yyyy, Telefonisch -1 as "Ja", and
            // Leerwohnung 0 as "Nein".
            QCOMPARE(z[am], QStringLiteral("24.12.2026"));
            QCOMPARE(z[tel], QStringLiteral("Ja"));
            QCOMPARE(z[leer], QStringLiteral("Nein"));
            // "Innen/Aussen" is written as the plain number, not as a truth value.
            QCOMPARE(z[ort], QStringLiteral("1"));
            QCOMPARE(z[schutz], QString()); // null
            // Nothing a spreadsheet would run as a formula.
            for (const QString& f : z)
                QVERIFY2(!QRegularExpression("^[=+\\-@\\t\\r]").match(f).hasMatch(), qPrintable(f));
        }
        verlasse(w);
    }

    // The bytes of one exported order whose one field holds an awkward value, as the engine
    // stores it (numbers in text columns, texts in number columns, invalid UTF-8, a leading
    // byte-order mark, a blob): the whole file is pinned, header and line end included.
    void feldBytes_data() {
        QTest::addColumn<QString>("spalte");
        // wert is an SQL expression that is pasted verbatim into the INSERT, so strings carry
        // their own single quotes.
        QTest::addColumn<QString>("wert"); // SQL
        // feld holds the exact bytes expected for that one field in the file.
        QTest::addColumn<QByteArray>("feld");
        const auto fall = [](const char* name, const char* spalte, const char* wert,
                             const QByteArray& feld) {
            QTest::newRow(name) << QString::fromUtf8(spalte) << QString::fromUtf8(wert) << feld;
        };
        fall("Text", "M_Name", "'Meier'", "Meier");
        fall("Umlaute", "M_Name", "'Müller-Lüdenscheidt ß'", "Müller-Lüdenscheidt ß");
        fall("leer", "M_Name", "''", "");
        fall("null", "M_Name", "NULL", "");
        // A value holding the separator is put in quotes.
        fall("Semikolon", "M_Name", "'A;B'", "\"A;B\"");
        // Quotes inside are doubled and the whole field is quoted.
        fall("Anführung", "M_Name", "'Sag \"Hallo\"'", "\"Sag \"\"Hallo\"\"\"");
        // CR LF inside a remark forces quotes, so the record stays one record.
        fall("Zeilenumbruch", "BemErkung", "'a' || char(13, 10) || 'b'", "\"a\r\nb\"");
        // A value starting with = gets the apostrophe mark and no quotes.
        fall("Formel", "M_Name", "'=SUMME(A1)'", "'=SUMME(A1)");
        // When a marked value also needs quotes, the apostrophe goes inside them.
        fall("Formel mit Semikolon", "M_Name", "'=1;2'", "\"'=1;2\"");
        fall("Minus", "M_Telefon", "'-5'", "'-5");
        fall("Plus", "M_Telefon", "'+49 421'", "'+49 421");
        fall("At", "M_Name", "'@x'", "'@x");
        // A leading tab is marked and left unquoted, because only the separator, quotes and line
        // breaks force quotes.
        fall("Tab vorn", "M_Name", "char(9) || 'x'", "'\tx");
        // A leading CR is both marked and quoted.
        fall("CR vorn", "M_Name", "char(13) || 'x'", "\"'\rx\"");
        // A leading apostrophe gets a second one, so reading strips only the added one.
        fall("Apostroph vorn", "M_Name", "'''x'", "''x");
        // A leading umlaut is not a formula start and gets no mark. Only the quote forces quoting.
        fall("Umlaut vorn mit Anführung", "M_Name", "'Ä\"'", "\"Ä\"\"\"");
        fall("ungültiges UTF-8", "M_Name", "CAST(X'41FF42' AS TEXT)",
             "A\xEF\xBF\xBD"
             "B");
        fall("Byte-Order-Mark vorn", "M_Name", "CAST(X'EFBBBF41' AS TEXT)", "A");
        fall("Surrogat", "M_Name", "CAST(X'EDA080' AS TEXT)",
             "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
        // A blob is written as its text and quoted here like any text holding the separator.
        fall("Blob", "M_Name", "X'413B42'", "\"A;B\"");
        fall("Ganzzahl", "Innen/Aussen", "3", "3");
        fall("negative Ganzzahl", "Innen/Aussen", "-7", "-7");
        // The smallest 64-bit integer is written exactly, with no rounding through floating point.
        fall("kleinste Ganzzahl", "Innen/Aussen", "-9223372036854775808", "-9223372036854775808");
        // Fractions are written with a decimal comma.
        fall("Kommazahl", "Innen/Aussen", "1.5", "1,5");
        // Text stored in a number column is still marked as a formula.
        fall("Text in Zahlenspalte", "Innen/Aussen", "'=x'", "'=x");
        // Only a valid ISO date is reformatted. An impossible date, a date already in German form
        // and other text are written as stored, and formula text is still marked.
        fall("Datum", "AustauschAm", "'2026-12-24'", "24.12.2026");
        fall("Datum ungültig", "AustauschAm", "'2026-02-30'", "2026-02-30");
        fall("Datum deutsch", "AustauschAm", "'24.12.2026'", "24.12.2026");
        fall("Datum mit Formel", "AustauschAm", "'=1'", "'=1");
        fall("Datum mit Umlaut", "AustauschAm", "'2026-ä1-01'", "2026-ä1-01");
        // In the truth column any nonzero number, including 1, 2 and 0.5, is "Ja" and zero is
        // "Nein". Text is written as text and quoted for its semicolon.
        fall("wahr", "Telefonisch", "-1", "Ja");
        fall("falsch", "Telefonisch", "0", "Nein");
        fall("eins", "Telefonisch", "1", "Ja");
        fall("zwei", "Telefonisch", "2", "Ja");
        fall("Text als Wahrheitswert", "Telefonisch", "'x;y'", "\"x;y\"");
        fall("Kommazahl als Wahrheitswert", "Telefonisch", "0.5", "Ja");
    }
    void feldBytes() {
        QFETCH(QString, spalte);
        QFETCH(QString, wert);
        QFETCH(QByteArray, feld);
        // The cases rely on how the file database stores these literals, so they are skipped when
        // the test database is on a server.
        if (testAufServer())
            QSKIP("values as the file's engine stores them");
        TestDatenbank db;
        // The column name is double-quoted, so "Innen/Aussen" with its slash works as a column.
        db.sql(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"%1\") VALUES (%2)").arg(spalte, wert));
        // The export reads a Zeilenquelle directly, with no window or grid involved.
        Zeilenquelle m(QStringLiteral("T_Gesamt"));
        QVERIFY(m.oeffne(db.pfad()));
        QTemporaryDir dir;
        QString fehler;
        // The empty callback means no progress is reported and nothing cancels the export.
        QCOMPARE(csv::exportiere(m, dir.filePath("x.csv"), {}, &fehler), csv::Ausgang::Gespeichert);
        // Every other field of the order is empty but its number and its state.
        QList<QByteArray> felder(m.felder().size());
        // The single order in the emptied table is expected to carry number 1.
        felder[m.felder().indexOf("Auftragsnummer")] = "1";
        // statusSpalte is negative when the source has no state column, and then no state is
        // expected.
        if (m.statusSpalte() >= 0)
            felder[m.statusSpalte()] = "Erfasst";
        // This is set last, so when spalte is the number or state column itself, the case's value
        // wins.
        felder[m.felder().indexOf(spalte)] = feld;
        const QByteArray erwartet =
            "\xEF\xBB\xBF" + m.felder().join(';').toUtf8() + "\r\n" + felder.join(';') + "\r\n";
        const QByteArray roh = liesDatei(dir.filePath("x.csv"));
        // von points past the header's CR LF. The failure message shows only the record,
        // percent-encoded except for the listed characters, so control and non-ASCII bytes stay
        // visible.
        const qsizetype von = roh.indexOf("\r\n") + 2;
        QVERIFY2(roh == erwartet, roh.mid(von).toPercentEncoding(" ;=+-@.,'\"").constData());
    }

    // Rows deleted before the export and while it runs are left out, a row stored after the
    // result was read stays out, and the rows keep their stored order across pages.
    void lueckenUndSpaeter() {
        TestDatenbank db;
        QStringList namen;
        // 2500 rows make the export read more than one batch; abbruch sees progress at 1000 and
        // 2000.
        for (int i = 0; i < 2500; ++i)
            namen << QStringLiteral("M%1").arg(i);
        speichereAuftraege(db.pfad(), namen);
        // In the fresh table, M{i} has rowid i+1, so M2, M9, M16 and so on are deleted before the
        // source is opened.
        db.sql(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE rowid % 7 = 3"));
        Zeilenquelle m(QStringLiteral("T_Gesamt"));
        QVERIFY(m.oeffne(db.pfad()));
        // M1500 is deleted after the source was opened and must still be left out of the file.
        db.sql(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE \"M_Name\" = 'M1500'"));
        // This row is stored after the source was opened and must not appear.
        speichereAuftraege(db.pfad(), {QStringLiteral("später")});
        QTemporaryDir dir;
        QString fehler;
        QCOMPARE(csv::exportiere(m, dir.filePath("x.csv"), {}, &fehler), csv::Ausgang::Gespeichert);
        QStringList erwartet;
        for (int i = 0; i < 2500; ++i)
            if ((i + 1) % 7 != 3 && i != 1500)
                erwartet << namen[i];
        QStringList gelesen;
        const auto saetze = liesCsv(liesDatei(dir.filePath("x.csv")));
        for (int i = 1; i < saetze.size(); ++i)
            gelesen << saetze[i][0];
        QCOMPARE(gelesen, erwartet);
    }

    // The rows shown: filter and order as they are.
    void filterUndOrdnung() {
        TestDatenbank db;
        speichereAuftraege(db.pfad(), {"Berta", "Anton", "Bruno", "Cäsar", "Bär"});
        // Read straight from the rows behind a grid, no grid needed.
        Zeilenquelle m(QStringLiteral("T_Gesamt"));
        QVERIFY(m.oeffne(db.pfad()));
        filter::Klausel k;
        k.feld = QStringLiteral("M_Name");
        // The filter "b" keeps Berta, Bruno and Bär and drops Anton and Cäsar, as the expected
        // list shows.
        k.wert = QStringLiteral("b");
        QVERIFY(m.filtere({k}));
        // Sorting by M_Name with true gives the descending order checked below.
        QVERIFY(m.sortiere(int(m.felder().indexOf("M_Name")), true));
        QTemporaryDir dir;
        QString fehler;
        QCOMPARE(csv::exportiere(m, dir.filePath("b.csv"), {}, &fehler), csv::Ausgang::Gespeichert);
        QStringList namen;
        const auto saetze = liesCsv(liesDatei(dir.filePath("b.csv")));
        for (int i = 1; i < saetze.size(); ++i)
            namen << saetze[i][0];
        // The result's own order (descending by name, in German order: "Bär" as "Bar"),
        // filtered to names beginning with "b".
        QCOMPARE(namen, (QStringList{"Bruno", "Berta", "Bär"}));
    }

    // A cancel or a failure leaves no file, and an existing one as it was.
    void abbruch() {
        TestDatenbank db;
        QStringList viele;
        for (int i = 0; i < 2500; ++i)
            viele << QStringLiteral("M%1").arg(i);
        speichereAuftraege(db.pfad(), viele);
        Zeilenquelle m(QStringLiteral("T_Gesamt"));
        QVERIFY(m.oeffne(db.pfad()));
        QTemporaryDir dir;
        const QString datei = dir.filePath("x.csv");
        // An existing file with known bytes shows that a cancelled export leaves it untouched.
        QVERIFY(schreibeDatei(datei, "alt"));
        QList<qint64> gefragt;
        QString fehler;
        QCOMPARE(csv::exportiere(
                     m, datei,
                     [&](qint64 fertig, qint64 gesamt) {
                         gefragt << fertig;
                         return gesamt == 2500 && fertig < 2000;
                     },
                     &fehler),
                 csv::Ausgang::Abgebrochen);
        // Progress is reported once per 1000 rows, and nothing is reported after the cancel.
        QCOMPARE(gefragt, (QList<qint64>{1000, 2000}));
        QCOMPARE(liesDatei(datei), QByteArray("alt"));
        // Hidden files are listed too, so no temporary file may be left beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.csv"});
        // Under /proc no file can be created, so the export reports Fehler with a message saying
        // the file was not saved.
        QCOMPARE(csv::exportiere(m, "/proc/x.csv", {}, &fehler), csv::Ausgang::Fehler);
        QVERIFY2(fehler.contains("nicht gespeichert"), qPrintable(fehler));
    }

    // A link at the chosen name is replaced by the export, never followed: the file it points to
    // stays as it was, and a link to nothing does not make its target appear.
    void linkAmZiel_data() {
        QTest::addColumn<bool>("zielDa");
        QTest::newRow("Link auf eine Datei") << true;
        QTest::newRow("Link ins Leere") << false;
    }
    void linkAmZiel() {
        QFETCH(bool, zielDa);
        TestDatenbank db;
        speichereAuftraege(db.pfad(), {"Anton"});
        Zeilenquelle m(QStringLiteral("T_Gesamt"));
        QVERIFY(m.oeffne(db.pfad()));
        QTemporaryDir dir;
        const QString fremd = dir.filePath("fremd.txt");
        if (zielDa)
            QVERIFY(schreibeDatei(fremd, "eigene Datei"));
        const QString datei = dir.filePath("x.csv");
        // datei is made a symbolic link to fremd, whether or not fremd exists.
        QVERIFY(QFile::link(fremd, datei));
        QString fehler;
        QCOMPARE(csv::exportiere(m, datei, {}, &fehler), csv::Ausgang::Gespeichert);
        // After the export, datei is a regular file holding the export, not the link.
        QVERIFY(!QFileInfo(datei).isSymLink());
        QVERIFY(liesDatei(datei).contains("Anton"));
        if (zielDa)
            QCOMPARE(liesDatei(fremd), QByteArray("eigene Datei"));
        else
            QVERIFY(!QFileInfo::exists(fremd));
        QStringList erwartet{"x.csv"};
        if (zielDa)
            erwartet.prepend("fremd.txt");
        // QDir::System also lists broken symbolic links, so a leftover link or stray file would
        // show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), erwartet);
    }

    // Several selected orders: one PDF, one page per order in the list's order, each with its
    // client as the take-over would show it; the main window stays untouched. Nothing selected:
    // the current row.
    void auswahlAlsPdf() {
        TestDatenbank db(true);
        // Only the four orders inserted below remain, so rows 0 to 3 hold Erste to Vierte.
        db.sql("DELETE FROM T_Gesamt");
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            QVERIFY(q.exec(gequotet(
                "INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, A_Hausnummer, "
                "A_Telefon, A_Privat) VALUES ('Bau Zwei', 'Kiel', 'Hafen', '2', '0431', 0)")));
            // The new client's id is the highest one, and all four orders point to it.
            QVERIFY(q.exec(gequotet("SELECT max(A_ID) FROM T_Auftraggeber")) && q.next());
            const qint64 id = q.value(0).toLongLong();
            QSqlQuery o(v.db());
            o.prepare(
                gequotet("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, "
                         "M_Telefon, \"Innen/Aussen\", Telefonisch, Leerwohnung, M_Privat, A_ID) "
                         "VALUES (?, 'Ort', 'Weg', '1', '0', 1, 0, 0, 0, ?)"));
            for (const char* n : {"Erste", "Zweite", "Dritte", "Vierte"}) {
                o.addBindValue(QString::fromUtf8(n));
                o.addBindValue(id);
                QVERIFY(o.exec());
            }
        }
        SkriptDialoge d;
        Haupt h;
        fuelleEingabe(*h.eingabe);
        // The main window's state is captured so the selection print can be shown to leave it
        // unchanged.
        const QStringList stand = fensterStand(*h.eingabe);
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        auto* sel = w->grdDataGrid->Tabelle->selectionModel();
        sel->clearSelection();
        // The cells lie in different columns and are picked out of order. markierteZeilen still
        // yields the rows sorted, once each.
        sel->select(w->modell()->index(3, 1), QItemSelectionModel::Select);
        sel->select(w->modell()->index(1, 0), QItemSelectionModel::Select);
        QCOMPARE(w->markierteZeilen(), (QList<int>{1, 3}));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("auswahl.pdf");
        d.dateiAntworten << pdf;
        w->M_AuswahlPdf->trigger();
        // Rows 1 and 3 give two pages, Zweite first and then Vierte, each showing the client's
        // name or town.
        QCOMPARE(seiten(pdf), 2);
        QVERIFY(seite(pdf, 1).contains("Zweite"));
        QVERIFY(seite(pdf, 1).contains("Bau Zwei"));
        QVERIFY(seite(pdf, 2).contains("Vierte"));
        QVERIFY(seite(pdf, 2).contains("Kiel"));
        QCOMPARE(fensterStand(*h.eingabe), stand);

        sel->clearSelection();
        w->setzeAktuelleZeile(2);
        // The selection is cleared again after the current row is moved, so the check sees only
        // the fallback to the current row.
        sel->clearSelection();
        QCOMPARE(w->markierteZeilen(), QList<int>{2});
        verlasse(w);
    }

    // The protective earth from the stored value to the cross on the sheet, through the take-over
    // and the main window's print and through the selection print.
    void schutzleiter_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<int>("kasten");
        // NULL must leave every box empty, so the sheet reads 0. The values 1 to 3 must cross the
        // matching box.
        QTest::newRow("leer") << "NULL" << 0;
        QTest::newRow("1 ja") << "1" << 1;
        QTest::newRow("2 nein") << "2" << 2;
        QTest::newRow("3 neu angelegt") << "3" << 3;
    }
    void schutzleiter() {
        QFETCH(QString, wert);
        QFETCH(int, kasten);
        TestDatenbank db(true);
        db.sql("DELETE FROM T_Gesamt");
        // wert is pasted into the SQL as is, so "NULL" stores a real NULL.
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, M_Telefon, "
               "\"Innen/Aussen\", Schutz, Telefonisch, Leerwohnung, M_Privat, A_ID) VALUES "
               "('Schutz', 'Ort', 'Weg', '1', '0', 3, " +
               wert + ", 0, 0, 0, 1)");
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QTemporaryDir dir;
        const QString auswahl = dir.filePath("auswahl.pdf");
        d.dateiAntworten << auswahl;
        w->grdDataGrid->Tabelle->selectAll();
        w->M_AuswahlPdf->trigger();
        // The first path is the selection print of the one row.
        QCOMPARE(schutzleiterAufDemBlatt(woerter(auswahl)), kasten);

        w->setzeAktuelleZeile(0);
        // The second path takes the row over into the main window and prints from there through
        // druckDatenAus.
        w->DatenUebernehmen(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString blatt = dir.filePath("blatt.pdf");
        QCOMPARE(ausgabe::schreibePdf(blatt, {druckDatenAus(*h.eingabe)}, {}, nullptr),
                 ausgabe::Ausgang::Gespeichert);
        QCOMPARE(schutzleiterAufDemBlatt(woerter(blatt)), kasten);
    }

    // 200 selected orders into one PDF: the order search and the job open the database once (one
    // login on a server), whatever the number of orders and clients.
    void auswahlMitEinerVerbindung() {
        TestDatenbank db(true);
        {
            Verbindung v(db.pfad());
            // The 200 inserts run in one write transaction, and its commit is checked.
            Schreibtransaktion t(v);
            QSqlQuery o(v.db());
            o.prepare(
                gequotet("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, "
                         "M_Telefon, \"Innen/Aussen\", Telefonisch, Leerwohnung, M_Privat, A_ID) "
                         "VALUES (?, 'Ort', 'Weg', '1', '0', 1, 0, 0, 0, ?)"));
            for (int i = 0; i < 200; ++i) {
                o.addBindValue(QStringLiteral("Auftrag %1").arg(i));
                // Client ids cycle from 1 to 5, so the orders span five clients.
                o.addBindValue(1 + i % 5);
                QVERIFY(o.exec());
            }
            QVERIFY(t.commit());
        }
        // Every order not inserted here is removed, so exactly 200 rows remain.
        db.sql("DELETE FROM T_Gesamt WHERE M_Name NOT LIKE 'Auftrag %'");
        SkriptDialoge d;
        Haupt h;
        const int oeffnungen = EineAktion::oeffnungen();
        // The counters are read before the window opens. Only the difference is checked, so
        // earlier connections do not count.
        const int anmeldungen = EineAktion::anmeldungen();
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QCOMPARE(w->modell()->anzahl(), qint64(200));
        w->grdDataGrid->Tabelle->selectAll();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("alle.pdf");
        d.dateiAntworten << pdf;
        w->M_AuswahlPdf->trigger();
        // Opening the window and printing all 200 pages together open the database once. There is
        // one login on a server and none on a file database.
        QCOMPARE(EineAktion::oeffnungen() - oeffnungen, 1);
        QCOMPARE(EineAktion::anmeldungen() - anmeldungen,
                 Datenbankort::aus(db.pfad()).istServer() ? 1 : 0);
        QCOMPARE(seiten(pdf), 200);
        // The last page holds the last order, so the list's order is kept across all pages.
        QVERIFY(seite(pdf, 200).contains("Auftrag 199"));
        verlasse(w);
    }

    // "Auswahl drucken …": one job with one page per order on the program's printer.
    void auswahlDrucken() {
        TestDatenbank db(true);
        QTemporaryDir dir;
        QPrinter p(QPrinter::HighResolution);
        // The printer writes a PDF file, so the job's page count can be read with pdfinfo.
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath("job.pdf"));
        p.setPageOrientation(QPageLayout::Landscape);
        // DruckModul prints on this printer until it is reset, which happens right after the
        // trigger and before p is destroyed.
        DruckModul::setzeDrucker(&p);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        w->grdDataGrid->Tabelle->selectAll();
        const int n = int(w->modell()->anzahl());
        // The seeded database must offer at least three orders, so one page per order is told
        // apart from a single page.
        QVERIFY(n >= 3);
        w->M_AuswahlDrucken->trigger();
        DruckModul::setzeDrucker(nullptr);
        QCOMPARE(seiten(dir.filePath("job.pdf")), n);
        // No dialog was opened, so the job went to the set printer without asking.
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w);
    }
};

// QTEST_MAIN provides main(), and the moc include is needed because TestExport declares Q_OBJECT
// in this source file.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
