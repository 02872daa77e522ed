// Planning after the order: calendar weeks, the warnings when an order goes to a fitter, the
// fitters' calendars, the week plan and the tenants' letters, and the tables behind them.
#include "auftraege.h"
#include "auftragsstatus.h"
#include "aufzeichnung.h"
#include "datenbank.h"
#include "gitterfenster.h"
#include "kalender.h"
#include "planung.h"
#include "planungsdruck.h"
#include "planungsmenu.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "tabellenmodell.h"
#include "testhilfe.h"
#include "verlauf.h"
#include "vorgabefenster.h"
#include "woche.h"

#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <libical/ical.h>

using planung::Einsatz;
using planung::Monteur;

namespace {

// Builds a planned order whose tenant texts all carry its number, so a test can find each order by
// that number in text, calendars and plans. For example, number 1001 gives "Mieter 1001", house
// number "1001a" and telephone "0561 1001". A monteur of std::nullopt leaves the order without a
// fitter, and status defaults to "Geplant".
Einsatz einsatz(qint64 nummer, const QVariant& am, const QString& ab, std::optional<qint64> monteur,
                const QString& status = QStringLiteral("Geplant")) {
    Einsatz e;
    e.nummer = nummer;
    e.auftrag.setze(Auftrag::AustauschAm, am);
    e.auftrag.setze(Auftrag::AustauschAb, ab);
    e.auftrag.setze(Auftrag::MName, QStringLiteral("Mieter %1").arg(nummer));
    e.auftrag.setze(Auftrag::MStrasse, QString::fromUtf8("Lindenstraße"));
    e.auftrag.setze(Auftrag::MHausnummer, QStringLiteral("%1a").arg(nummer));
    e.auftrag.setze(Auftrag::MWohnort, QStringLiteral("12345 Kassel"));
    e.auftrag.setze(Auftrag::MTelefon, QStringLiteral("0561 %1").arg(nummer));
    e.auftrag.setze(Auftrag::Wannenvorschlag, QStringLiteral("Stahl 170"));
    e.auftraggeber = QStringLiteral("Wohnbau Nord");
    e.monteur = monteur;
    e.status = status;
    return e;
}

// A fitter named "Monteur <nr>". proTag is the daily limit that pruefeZuweisung compares the day's
// count against, and it defaults to 3.
Monteur monteur(qint64 nr, int proTag = 3) {
    Monteur m;
    m.nr = nr;
    m.name = QStringLiteral("Monteur %1").arg(nr);
    m.proTag = proTag;
    return m;
}

// The firm used by the calendar, letter and plan tests. brieftext looks for its telephone and
// name, and anschriftImFenster finds its street word "Werkstraße" as the return line.
planung::Firma firma() {
    planung::Firma f;
    f.name = QString::fromUtf8("Wannen Müller GmbH");
    f.strasse = QStringLiteral("Werkstraße 4");
    f.ort = QString::fromUtf8("37073 Göttingen");
    f.telefon = QStringLiteral("0561 99 88 77");
    f.email = QStringLiteral("buero@example.org");
    return f;
}

// The words pdftotext finds on a page, with their boxes in points.
struct Wort {
    // The page number counts up from 1, once for each page element the reader has passed.
    int seite;
    QString text;
    // In points, with y growing downward from the page's top. top() is therefore the smaller y,
    // which matches the address field measured from the top edge in anschriftImFenster.
    QRectF box;
};
// Runs pdftotext with -bbox, writing to standard output ("-"), and reads its XHTML as a stream.
// Every page start element advances the page counter, and each word element that follows is stored
// with that page and its box.
QList<Wort> woerter(const QString& pdf) {
    QList<Wort> l;
    const QByteArray html = ausgabeVon(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // If the output is not well-formed, the reader reports atEnd and the loop stops with the words
    // read so far. Callers check that the list is not empty.
    QXmlStreamReader r(html);
    int seite = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("page"))
            ++seite;
        if (r.name() == QLatin1String("word")) {
            const auto a = r.attributes();
            const double x1 = a.value(QLatin1String("xMin")).toDouble();
            const double y1 = a.value(QLatin1String("yMin")).toDouble();
            const double x2 = a.value(QLatin1String("xMax")).toDouble();
            const double y2 = a.value(QLatin1String("yMax")).toDouble();
            // readElementText reads through the word's end element, so the loop goes on with the
            // next element.
            l << Wort{seite, r.readElementText(), QRectF(QPointF(x1, y1), QPointF(x2, y2))};
        }
    }
    return l;
}

// 72 points per inch divided by 25.4 mm per inch, about 2.835 points per mm. For example, 20 mm is
// about 56.7 pt.
constexpr double kPunktProMm = 72.0 / 25.4;

// Orders stored as the program stores them, one per date and time; their numbers.
QList<qint64> speichereAuftraege(const QString& ort,
                                 const QList<std::pair<QVariant, QString>>& termine) {
    // Each call opens its own connection. Order i gets tenant "Mieter i", house number i + 1 and
    // the given date and time text. An empty QVariant date stores an order without "Austausch am".
    Verbindung v(ort);
    QList<qint64> nummern;
    for (int i = 0; i < termine.size(); ++i) {
        Auftrag a;
        a.setze(Auftrag::MName, QStringLiteral("Mieter %1").arg(i));
        a.setze(Auftrag::MWohnort, QStringLiteral("Kassel"));
        a.setze(Auftrag::MStrasse, QStringLiteral("Ring"));
        a.setze(Auftrag::MHausnummer, QString::number(i + 1));
        a.setze(Auftrag::MTelefon, QStringLiteral("0561 %1").arg(i));
        a.setze(Auftrag::AustauschAm, termine[i].first);
        a.setze(Auftrag::AustauschAb, termine[i].second);
        a.setze(Auftrag::AId, 1);
        qint64 n = 0;
        // The new order's number comes back through the last argument. A failed save or a zero
        // number stops the whole run with qFatal, because the callers index the returned list
        // right away.
        const DbFehler f = auftraege::speichere(v, a, nullptr, &n);
        if (f.istFehler() || n == 0)
            qFatal("speichere: %s", qPrintable(f.beschreibung));
        nummern << n;
    }
    return nummern;
}

qint64 neuerMonteur(TestDatenbank& t, const QString& name, int proTag) {
    // The fitter is written directly by SQL, so only the name and daily limit are set and every
    // other column takes its default.
    t.sql(QStringLiteral("INSERT INTO vardel_monteur (\"Name\", \"Tagesauftraege\") VALUES "
                         "('%1', %2)")
              .arg(name)
              .arg(proTag));
    // The highest Nr is taken as the number of the row just inserted.
    return t.wert(QStringLiteral("SELECT max(\"Nr\") FROM vardel_monteur")).toLongLong();
}

// The newest history row of an order: field, old and new value.
QString letzterVerlauf(const QString& ort, qint64 nummer) {
    // Treats the first entry of verlauf::lies as the newest. The result is "feld|alt|neu", for
    // example "Monteur|Abel|Bode". An empty old or new value leaves two bars side by side, as in
    // "Monteur|Bode|". An order without history gives an empty string.
    Verbindung v(ort);
    DbFehler f;
    const QList<verlauf::Eintrag> l = verlauf::lies(v, nummer, &f);
    return l.isEmpty() ? QString()
                       : l[0].feld + QLatin1Char('|') + l[0].alt + QLatin1Char('|') + l[0].neu;
}

// Reads the stored state through a fresh connection and turns it into its display name, so tests
// compare against texts such as "Erfasst" or "Geplant".
QString status(const QString& ort, qint64 nummer) {
    Verbindung v(ort);
    DbFehler f;
    return auftragsstatus::name(auftragsstatus::lies(v, nummer, &f));
}

} // namespace

// Each slot with a _data partner runs once per row added there, and QFETCH takes that row's
// columns by name.
class TstPlanung : public QObject {
    Q_OBJECT

private slots:
    // Qt runs initTestCase once, before the first test function.
    void initTestCase() { isoliereEinstellungen(); }

    void kalenderwochen_data();
    void kalenderwochen();
    void wochenImJahr_data();
    void wochenImJahr();
    void naechsteWoche_data();
    void naechsteWoche();
    void wochenWahl_data();
    void wochenWahl();

    void uhrzeit_data();
    void uhrzeit();
    void warnungen_data();
    void warnungen();

    void kalenderRundreise();

    void wochenplanOhneStornierte();
    void wochenplanMehrereSeiten();
    void leereWoche();

    void brieftext();
    void ankuendigungsfrist();
    void anschriftImFenster();

    void tabellen();
    void firmaUndMonteure();
    void zuteilenUndAnschreiben();
    void monteurImGitter();
    void monteurNurDerGezeigtenZeilen();
    void wocheUeberIndex();
    void briefeNachFristUndFirma();
    void monteureBearbeiten();
    void wochenplanAusDatenbank();
};

// ---- calendar weeks

void TstPlanung::kalenderwochen_data() {
    QTest::addColumn<QDate>("tag");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QDate>("montag");
    // 1 January in the last week of the year before; 31 December in week 1 of the next.
    QTest::newRow("1.1.2021 in KW 53/2020")
        << QDate(2021, 1, 1) << 2020 << 53 << QDate(2020, 12, 28);
    // 1.1.2021 is a Friday, so its week's Thursday falls in 2020. The week is therefore the last
    // one of 2020, and its Monday is 28.12.2020.
    QTest::newRow("3.1.2021 Sonntag, noch KW 53")
        << QDate(2021, 1, 3) << 2020 << 53 << QDate(2020, 12, 28);
    QTest::newRow("4.1.2021 KW 1") << QDate(2021, 1, 4) << 2021 << 1 << QDate(2021, 1, 4);
    QTest::newRow("1.1.2023 Sonntag in KW 52/2022")
        << QDate(2023, 1, 1) << 2022 << 52 << QDate(2022, 12, 26);
    // 31.12.2024 is a Tuesday. Its week runs from Monday 30.12.2024, and its Thursday 2.1.2025
    // lies in 2025, so the week is 1/2025.
    QTest::newRow("31.12.2024 in KW 1/2025")
        << QDate(2024, 12, 31) << 2025 << 1 << QDate(2024, 12, 30);
    QTest::newRow("29.12.2025 KW 1/2026")
        << QDate(2025, 12, 29) << 2026 << 1 << QDate(2025, 12, 29);
    // 31.12.2026 is itself the Thursday of its week, so the week stays in 2026 as week 53.
    QTest::newRow("31.12.2026 KW 53/2026")
        << QDate(2026, 12, 31) << 2026 << 53 << QDate(2026, 12, 28);
    QTest::newRow("3.1.2027 Sonntag, KW 53/2026")
        << QDate(2027, 1, 3) << 2026 << 53 << QDate(2026, 12, 28);
    // 2032 begins on a Thursday, so week 1 starts on 29.12.2031. 23.2.2032 is 56 days, or eight
    // weeks, later, which makes it week 9.
    QTest::newRow("Schaltjahr 2032, 29.2.")
        << QDate(2032, 2, 29) << 2032 << 9 << QDate(2032, 2, 23);
}

void TstPlanung::kalenderwochen() {
    QFETCH(QDate, tag);
    QFETCH(int, jahr);
    QFETCH(int, nummer);
    QFETCH(QDate, montag);
    // Compares the year and the number separately, then the whole week, so the ISO week-year is
    // checked and not just the calendar year.
    const woche::Kalenderwoche w = woche::von(tag);
    QCOMPARE(w.jahr, jahr);
    QCOMPARE(w.nummer, nummer);
    QCOMPARE(woche::montag(w), montag);
    // Every day of the week belongs to it.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(woche::von(montag.addDays(i)), w);
}

void TstPlanung::wochenImJahr_data() {
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("wochen");
    // An ISO year has 53 weeks when it starts on a Thursday, or when it is a leap year starting on
    // a Wednesday. 2020 is a leap year starting on a Wednesday, hence 53.
    QTest::newRow("2020 (Schaltjahr, beginnt Mittwoch)") << 2020 << 53;
    // 2021 begins on a Friday, so it has 52 weeks.
    QTest::newRow("2021") << 2021 << 52;
    QTest::newRow("2026 (beginnt Donnerstag)") << 2026 << 53;
    QTest::newRow("2027") << 2027 << 52;
    QTest::newRow("2032 (Schaltjahr, beginnt Donnerstag)") << 2032 << 53;
}

void TstPlanung::wochenImJahr() {
    QFETCH(int, jahr);
    QFETCH(int, wochen);
    QCOMPARE(woche::wochenImJahr(jahr), wochen);
    // The last week exists, while one past it and week 0 have no Monday. This is how woche::montag
    // marks a week that is not real.
    QVERIFY(woche::montag({jahr, wochen}).isValid());
    // A week the year does not have has no Monday.
    QVERIFY(!woche::montag({jahr, wochen + 1}).isValid());
    QVERIFY(!woche::montag({jahr, 0}).isValid());
    // The week after the last is week 1 of the next year, and back.
    QCOMPARE(woche::plus({jahr, wochen}, 1), (woche::Kalenderwoche{jahr + 1, 1}));
    QCOMPARE(woche::plus({jahr + 1, 1}, -1), (woche::Kalenderwoche{jahr, wochen}));
}

void TstPlanung::naechsteWoche_data() {
    QTest::addColumn<QDate>("heute");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("nummer");
    // 16.6.2027 is a Wednesday in week 24, so the next week is 25.
    QTest::newRow("Mitte des Jahres") << QDate(2027, 6, 16) << 2027 << 25;
    QTest::newRow("KW 52 → KW 53") << QDate(2026, 12, 23) << 2026 << 53;
    QTest::newRow("KW 53 → KW 1") << QDate(2026, 12, 31) << 2027 << 1;
    QTest::newRow("Sonntag der KW 53") << QDate(2027, 1, 3) << 2027 << 1;
    // 27.12.2027 is the Monday of week 52/2027. 2027 has only 52 weeks, so the next week is
    // 1/2028.
    QTest::newRow("KW 52 → KW 1 des neuen Jahres") << QDate(2027, 12, 27) << 2028 << 1;
    // 31.12.2024 already lies in week 1/2025, so the week after it is 2/2025 and not week 1.
    QTest::newRow("Silvester in KW 1") << QDate(2024, 12, 31) << 2025 << 2;
}

void TstPlanung::naechsteWoche() {
    QFETCH(QDate, heute);
    QFETCH(int, jahr);
    QFETCH(int, nummer);
    QCOMPARE(woche::naechste(heute), (woche::Kalenderwoche{jahr, nummer}));
}

void TstPlanung::wochenWahl_data() {
    // The week box of the planning dialogs: its arrows lead over the end of a year into the
    // next and back, through week 53 where the year has one; a year without it takes week 52.
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QString>("schritte"); // "+" week up, "-" week down, "J<year>" year typed
    QTest::addColumn<int>("nachJahr");
    QTest::addColumn<int>("nachNummer");
    QTest::newRow("52/2026 → 53/2026") << 2026 << 52 << "+" << 2026 << 53;
    QTest::newRow("53/2026 → 1/2027") << 2026 << 53 << "+" << 2027 << 1;
    QTest::newRow("52/2027 → 1/2028") << 2027 << 52 << "+" << 2028 << 1;
    QTest::newRow("1/2027 → 53/2026") << 2027 << 1 << "-" << 2026 << 53;
    QTest::newRow("1/2028 → 52/2027") << 2028 << 1 << "-" << 2027 << 52;
    // 2027 has no week 53, so typing that year while week 53 is shown must bring the number down
    // to 52.
    QTest::newRow("53/2026, Jahr 2027 → 52/2027") << 2026 << 53 << "J2027" << 2027 << 52;
    QTest::newRow("hin und zurück") << 2026 << 52 << "++--" << 2026 << 52;
}

void TstPlanung::wochenWahl() {
    QFETCH(int, jahr);
    QFETCH(int, nummer);
    QFETCH(QString, schritte);
    QFETCH(int, nachJahr);
    QFETCH(int, nachNummer);
    // The year and the number are spin boxes. stepBy acts like an arrow press, and setValue acts
    // like a typed year.
    planungsmenu::WochenWahl w({jahr, nummer});
    QCOMPARE(w.woche(), (woche::Kalenderwoche{jahr, nummer}));
    // A row either types a year or steps the number, never both.
    if (schritte.startsWith(QLatin1Char('J')))
        w.jahr->setValue(schritte.mid(1).toInt());
    else
        for (const QChar c : schritte)
            w.nummer->stepBy(c == QLatin1Char('+') ? 1 : -1);
    QCOMPARE(w.woche(), (woche::Kalenderwoche{nachJahr, nachNummer}));
    // Whatever the steps gave must be a week the year actually has.
    QVERIFY(woche::montag(w.woche()).isValid());
}

// ---- warnings

void TstPlanung::uhrzeit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("zeit"); // empty: none
    QTest::newRow("8:00") << "8:00"
                          << "08:00";
    QTest::newRow("8.30 Uhr") << "8.30 Uhr"
                              << "08:30";
    QTest::newRow("ab 10") << "ab 10"
                           << "10:00";
    // When the text holds a range, only the first time counts, so the result is the start.
    QTest::newRow("13:15 - 15:00") << "13:15 - 15:00"
                                   << "13:15";
    QTest::newRow("vormittags") << "vormittags"
                                << "";
    // An hour over 23 is not a time, so nothing is found.
    QTest::newRow("25:00 ist keine") << "25:00"
                                     << "";
    QTest::newRow("leer") << ""
                          << "";
}

void TstPlanung::uhrzeit() {
    QFETCH(QString, text);
    QFETCH(QString, zeit);
    const auto t = planung::uhrzeitAus(text);
    // Both sides are formatted as HH:mm, so a found 8:00 compares as "08:00" and no time compares
    // as an empty string.
    QCOMPARE(t ? t->toString(QStringLiteral("HH:mm")) : QString(), zeit);
}

void TstPlanung::warnungen_data() {
    QTest::addColumn<QVariant>("am");
    QTest::addColumn<QString>("ab");
    QTest::addColumn<int>("proTag");
    QTest::addColumn<QList<Einsatz>>("amTag");
    QTest::addColumn<bool>("planbar");
    QTest::addColumn<QStringList>("warnungen"); // words each warning holds, in order

    // Tuesday, 12.1.2027. The three prepared orders all belong to fitter 1, at 8, 10 and 12
    // o'clock. The order being checked is number 99 and is built in warnungen.
    const QDate tag(2027, 1, 12);
    const Einsatz acht = einsatz(10, tag, QStringLiteral("8:00"), 1);
    const Einsatz zehn = einsatz(11, tag, QStringLiteral("10:00"), 1);
    const Einsatz mittag = einsatz(12, tag, QStringLiteral("12:00"), 1);
    // Two orders plus the new one make 3 on a day with a limit of 3. Reaching the limit is not
    // over it, so no warning.
    QTest::newRow("frei") << QVariant(tag) << "14:00" << 3 << QList<Einsatz>{acht, zehn} << true
                          << QStringList{};
    QTest::newRow("gleicher Termin") << QVariant(tag) << "8:00" << 3 << QList<Einsatz>{acht} << true
                                     << QStringList{"Auftrag 10"};
    // "8 Uhr" and "8:00" both read as 08:00, so they name the same slot.
    QTest::newRow("gleicher Termin anders geschrieben")
        << QVariant(tag) << "8 Uhr" << 3 << QList<Einsatz>{acht} << true
        << QStringList{"Auftrag 10"};
    // Neither text holds a time of day. The warning shows that the texts themselves are taken as
    // the same slot, even though one is capitalized and the other is not.
    QTest::newRow("gleicher Termin ohne Uhrzeit")
        << QVariant(tag) << "vormittags" << 3
        << QList<Einsatz>{einsatz(13, tag, QStringLiteral("Vormittags"), 1)} << true
        << QStringList{"Auftrag 13"};
    // Three existing orders and the new one give 4 against a limit of 3, and the warning names
    // both numbers.
    QTest::newRow("über der Tageszahl")
        << QVariant(tag) << "14:00" << 3 << QList<Einsatz>{acht, zehn, mittag} << true
        << QStringList{"4 Aufträge, mehr als die 3"};
    QTest::newRow("genau die Tageszahl")
        << QVariant(tag) << "14:00" << 3 << QList<Einsatz>{acht, zehn} << true << QStringList{};
    // With a limit of 1, one order in the same slot gives two warnings, in this order: the taken
    // slot first, then the count of 2.
    QTest::newRow("beides") << QVariant(tag) << "8:00" << 1 << QList<Einsatz>{acht} << true
                            << QStringList{"Auftrag 10", "2 Aufträge, mehr als die 1"};
    // A cancelled order neither blocks its slot nor counts toward the day, even with a limit of 1.
    QTest::newRow("stornierte zählen nicht")
        << QVariant(tag) << "8:00" << 1
        << QList<Einsatz>{einsatz(10, tag, QStringLiteral("8:00"), 1, QStringLiteral("Storniert"))}
        << true << QStringList{};
    // Only the fitter being given the order counts. An order of fitter 2 and one without a fitter
    // are both left out.
    QTest::newRow("andere Monteure zählen nicht")
        << QVariant(tag) << "8:00" << 1
        << QList<Einsatz>{einsatz(10, tag, QStringLiteral("8:00"), 2),
                          einsatz(14, tag, QStringLiteral("8:00"), std::nullopt)}
        << true << QStringList{};
    QTest::newRow("andere Tage zählen nicht")
        << QVariant(tag) << "8:00" << 1
        << QList<Einsatz>{einsatz(10, tag.addDays(1), QStringLiteral("8:00"), 1)} << true
        << QStringList{};
    // An entry with the order's own number 99 is the order itself, so giving it to its present
    // fitter again warns of nothing.
    QTest::newRow("der Auftrag selbst zählt nicht")
        << QVariant(tag) << "8:00" << 1
        << QList<Einsatz>{einsatz(99, tag, QStringLiteral("8:00"), 1)} << true << QStringList{};
    // With no date the order cannot be planned at all. grund is set, and no warnings are built.
    QTest::newRow("kein Datum") << QVariant() << "8:00" << 3 << QList<Einsatz>{} << false
                                << QStringList{};
    // A text that is not a real date is refused like a missing one, even though an order of that
    // fitter exists.
    QTest::newRow("Datum nicht lesbar") << QVariant(QStringLiteral("31.02.")) << "8:00" << 3
                                        << QList<Einsatz>{acht} << false << QStringList{};
}

void TstPlanung::warnungen() {
    QFETCH(QVariant, am);
    QFETCH(QString, ab);
    QFETCH(int, proTag);
    QFETCH(QList<Einsatz>, amTag);
    QFETCH(bool, planbar);
    QFETCH(QStringList, warnungen);
    // The order under test has no fitter and the state "Erfasst", as a freshly entered order
    // would.
    const Einsatz neu = einsatz(99, am, ab, std::nullopt, QStringLiteral("Erfasst"));
    // grund refuses the assignment outright, while warnungen only advise. The clerk decides on the
    // warnings, as monteurImGitter shows.
    const planung::Bedenken b = planung::pruefeZuweisung(neu, monteur(1, proTag), amTag);
    QCOMPARE(b.grund.isEmpty(), planbar);
    if (!planbar)
        QVERIFY2(b.grund.contains(QStringLiteral("Austausch am")), qPrintable(b.grund));
    QCOMPARE(b.warnungen.size(), warnungen.size());
    // Each warning is checked only for the words given, so the text around them may change without
    // breaking this test.
    for (int i = 0; i < warnungen.size(); ++i)
        QVERIFY2(b.warnungen[i].contains(warnungen[i]), qPrintable(b.warnungen[i]));
}

// ---- the fitters' calendars

void TstPlanung::kalenderRundreise() {
    // Winter and summer time, an order without a time of day, a cancelled one, and texts that
    // iCalendar must escape and fold.
    QList<Einsatz> l{
        einsatz(1001, QDate(2027, 1, 12), QStringLiteral("8:30"), 1),
        einsatz(1002, QDate(2027, 7, 6), QStringLiteral("13:00"), 1),
        einsatz(1003, QDate(2027, 7, 7), QStringLiteral("nach Absprache"), 1),
        einsatz(1004, QDate(2027, 7, 8), QStringLiteral("10:00"), 1, QStringLiteral("Storniert"))};
    // Semicolon, comma and backslash are characters that iCalendar TEXT values must escape, and
    // the umlauts are multi-byte in UTF-8.
    l[1].auftrag.setze(Auftrag::MStrasse,
                       QString::fromUtf8("Straße; mit, Zeichen \\ und Ümläuten"));
    // 200 characters on one line force folding, and the newline must be escaped. The description
    // is expected back whole after parsing.
    l[1].auftrag.setze(Auftrag::Bemerkung,
                       QString(200, QLatin1Char('x')) + QStringLiteral("\nzweite Zeile"));
    // Orders without a date are left out, so four events are expected for five orders.
    l << einsatz(1005, QVariant(), QStringLiteral("9:00"), 1); // no date: not exported
    QString fehler;
    // An empty result means the export failed, and fehler then holds the reason.
    const QByteArray ics = kalender::ics(l, firma(), monteur(1), &fehler);
    QVERIFY2(!ics.isEmpty(), qPrintable(fehler));
    // Lines of at most 75 octets, CR LF at their ends.
    for (const QByteArray& z : ics.split('\n')) {
        QVERIFY2(z.size() <= 76, z.constData());
        QVERIFY(z.isEmpty() || z.endsWith('\r'));
    }

    // The text is parsed with libical and freed with icalcomponent_free after the event loop.
    icalcomponent* kal = icalparser_parse_string(ics.constData());
    QVERIFY(kal);
    // The start times carry a TZID, and the calendar must define that zone itself.
    QVERIFY(icalcomponent_get_first_component(kal, ICAL_VTIMEZONE_COMPONENT));
    struct Erwartet {
        QString uid;
        QDateTime start; // UTC; invalid: a day
        QDate tag;
        QString ort;
        bool storniert;
    };
    // Expected UTC starts: 8:30 in January is winter time (UTC+1), so 7:30 UTC. 13:00 in July is
    // summer time (UTC+2), so 11:00 UTC. "nach Absprache" has no time, so that order becomes a
    // whole day on 7.7. The cancelled order at 10:00 becomes 8:00 UTC. Locations are compared
    // after parsing, which means unescaped.
    const QList<Erwartet> soll{
        {QStringLiteral("auftrag-1001@wannen-mueller-gmbh"),
         QDateTime(QDate(2027, 1, 12), QTime(7, 30), Qt::UTC),
         {},
         QString::fromUtf8("Lindenstraße 1001a, 12345 Kassel"),
         false},
        {QStringLiteral("auftrag-1002@wannen-mueller-gmbh"),
         QDateTime(QDate(2027, 7, 6), QTime(11, 0), Qt::UTC),
         {},
         QString::fromUtf8("Straße; mit, Zeichen \\ und Ümläuten 1002a, 12345 Kassel"),
         false},
        {QStringLiteral("auftrag-1003@wannen-mueller-gmbh"),
         {},
         QDate(2027, 7, 7),
         QString::fromUtf8("Lindenstraße 1003a, 12345 Kassel"),
         false},
        {QStringLiteral("auftrag-1004@wannen-mueller-gmbh"),
         QDateTime(QDate(2027, 7, 8), QTime(8, 0), Qt::UTC),
         {},
         QString::fromUtf8("Lindenstraße 1004a, 12345 Kassel"),
         true},
    };
    int n = 0;
    // n advances together with the next event. The events must come in the order of the list,
    // because soll[n] and the tenant number 1001 + n both depend on n.
    for (icalcomponent* ev = icalcomponent_get_first_component(kal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(kal, ICAL_VEVENT_COMPONENT), ++n) {
        QVERIFY(n < soll.size());
        const Erwartet& e = soll[n];
        QCOMPARE(QString::fromUtf8(icalcomponent_get_uid(ev)), e.uid);
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        const icaltimetype ende = icalcomponent_get_dtend(ev);
        if (e.start.isValid()) {
            QCOMPARE(QString::fromUtf8(icaltime_get_tzid(start)), QStringLiteral("Europe/Berlin"));
            // The start is converted to seconds since the epoch in its own zone, then compared in
            // UTC. This checks both the zone and the summer or winter offset.
            QCOMPARE(QDateTime::fromSecsSinceEpoch(
                         icaltime_as_timet_with_zone(start, icaltime_get_timezone(start)), Qt::UTC),
                     e.start);
            // Each timed event lasts two hours. For example, 7:30 to 9:30 UTC.
            QCOMPARE(icaltime_as_timet_with_zone(ende, icaltime_get_timezone(ende)) -
                         icaltime_as_timet_with_zone(start, icaltime_get_timezone(start)),
                     time_t(2 * 3600));
        } else {
            // A day without a time is a DATE value with no time zone.
            QVERIFY(start.is_date);
            QCOMPARE(QDate(start.year, start.month, start.day), e.tag);
        }
        QCOMPARE(QString::fromUtf8(icalcomponent_get_location(ev)), e.ort);
        const QString beschreibung = QString::fromUtf8(icalcomponent_get_description(ev));
        QVERIFY2(beschreibung.contains(QStringLiteral("Mieter %1").arg(1001 + n)),
                 qPrintable(beschreibung));
        QVERIFY(beschreibung.contains(QStringLiteral("Telefon: 0561 %1").arg(1001 + n)));
        QVERIFY(beschreibung.contains(QStringLiteral("Wanne: Stahl 170")));
        QCOMPARE(icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED, e.storniert);
        // Only the second event, order 1002, carries the long remark. It must survive folding and
        // the escaped newline unchanged.
        if (n == 1)
            QVERIFY(beschreibung.contains(QString(200, QLatin1Char('x')) +
                                          QStringLiteral("\nzweite Zeile")));
    }
    QCOMPARE(n, soll.size());
    icalcomponent_free(kal);

    // A second export gives every order the same UID.
    const QByteArray nochmal = kalender::ics(l, firma(), monteur(1), &fehler);
    // Takes "UID:" up to the CR. The UID lines of both exports are compared in document order.
    static const QRegularExpression uid(QStringLiteral("UID:[^\\r]*"));
    QStringList a, b;
    for (auto it = uid.globalMatch(QString::fromUtf8(ics)); it.hasNext();)
        a << it.next().captured();
    for (auto it = uid.globalMatch(QString::fromUtf8(nochmal)); it.hasNext();)
        b << it.next().captured();
    QCOMPARE(b, a);
}

// ---- week plan

namespace {

// A plan for week 2/2027 (11 to 17 January) with a single fitter, number 1.
planungsdruck::Wochenplan plan(const QList<Einsatz>& l) {
    planungsdruck::Wochenplan w;
    w.firma = firma().name;
    w.woche = {2027, 2};
    w.plaene << planungsdruck::Plan{monteur(1), l};
    return w;
}

// Keeps only the drawn texts, in drawing order, so a position in the list follows the order on the
// page.
QStringList texte(const AufzeichnendeFlaeche& f) {
    QStringList t;
    for (const auto& z : f.zuege)
        if (z.art == AufzeichnendeFlaeche::Art::Text ||
            z.art == AufzeichnendeFlaeche::Art::TextImRechteck)
            t << z.text;
    return t;
}

} // namespace

void TstPlanung::wochenplanOhneStornierte() {
    const QDate di(2027, 1, 12);
    AufzeichnendeFlaeche f;
    // The orders are passed with 10:00 before 8:00, so the plan must sort them itself. Order 22 is
    // cancelled.
    const int seiten = planungsdruck::zeichneWochenplan(
        f,
        plan({einsatz(21, di, QStringLiteral("10:00"), 1),
              einsatz(20, di, QStringLiteral("8:00"), 1),
              einsatz(22, di, QStringLiteral("9:00"), 1, QStringLiteral("Storniert"))}),
        planungsdruck::a4(true, 10));
    QCOMPARE(seiten, 1);
    const QStringList t = texte(f);
    QVERIFY(t.contains(QStringLiteral("Mieter 20")));
    QVERIFY(t.contains(QStringLiteral("Mieter 21")));
    QVERIFY(!t.contains(QStringLiteral("Mieter 22")));
    // In time order: 8:00 before 10:00.
    QVERIFY(t.indexOf(QStringLiteral("Mieter 20")) < t.indexOf(QStringLiteral("Mieter 21")));
    QVERIFY(t.contains(QStringLiteral("Seite 1 von 1")));
    QVERIFY(t.contains(QStringLiteral("Monteur: Monteur 1")));
    QVERIFY(t.contains(firma().name));
    // The Tuesday of week 2/2027 is 12.01.2027.
    QVERIFY(t.contains(QStringLiteral("Dienstag, 12.01.2027")));
    QVERIFY(t.contains(QString::fromUtf8("keine Aufträge"))); // the other working days
    // Only working days are drawn, so no Saturday column appears anywhere.
    QVERIFY(!t.join(QLatin1Char('|')).contains(QStringLiteral("Samstag")));
}

void TstPlanung::wochenplanMehrereSeiten() {
    // More orders than one landscape page holds: the header again on every page, "Seite x von y",
    // and nothing below the footer line.
    QList<Einsatz> l;
    // i % 5 spreads the orders over Monday to Friday of 11.1.2027, and 7 + i / 5 gives the hours
    // 7:00 to 14:00. That is eight orders a day and 40 in all.
    for (int i = 0; i < 40; ++i)
        l << einsatz(100 + i, QDate(2027, 1, 11).addDays(i % 5),
                     QStringLiteral("%1:00").arg(7 + i / 5), 1);
    AufzeichnendeFlaeche f;
    const planungsdruck::Seite s = planungsdruck::a4(true, 10);
    const int seiten = planungsdruck::zeichneWochenplan(f, plan(l), s);
    QVERIFY(seiten >= 2);
    int neue = 0, kopf = 0;
    QStringList fuss;
    for (const auto& z : f.zuege) {
        if (z.art == AufzeichnendeFlaeche::Art::NeueSeite)
            ++neue;
        if (z.text.startsWith(QStringLiteral("Wochenplan KW 2/2027")))
            ++kopf;
        if (z.text.startsWith(QStringLiteral("Seite ")))
            fuss << z.text;
        if (z.art == AufzeichnendeFlaeche::Art::TextImRechteck)
            QVERIFY(z.punkte.bottom() * 1440 / 300 < s.hoehe() - 400);
    }
    // A new page is recorded between pages, so n pages give n - 1 of them. The header and the
    // footer each appear once per page.
    QCOMPARE(neue, seiten - 1);
    QCOMPARE(kopf, seiten);
    QCOMPARE(fuss.size(), seiten);
    // The last footer carries the total twice, for example "Seite 2 von 2".
    QCOMPARE(fuss.last(), QStringLiteral("Seite %1 von %1").arg(seiten));
    const QStringList t = texte(f);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(t.count(QStringLiteral("Mieter %1").arg(100 + i)), 1);
}

void TstPlanung::leereWoche() {
    // The only order is cancelled, and the second fitter has none, so the week has nothing to
    // print.
    planungsdruck::Wochenplan w = plan(
        {einsatz(1, QDate(2027, 1, 12), QStringLiteral("8:00"), 1, QStringLiteral("Storniert"))});
    w.plaene << planungsdruck::Plan{monteur(2), {}};
    QVERIFY(planungsdruck::leer(w));
    AufzeichnendeFlaeche f;
    // An empty plan draws no page and returns 0. Callers can ask planungsdruck::leer before
    // opening a printer.
    QCOMPARE(planungsdruck::zeichneWochenplan(f, w, planungsdruck::a4(true, 10)), 0);
    QVERIFY(f.zuege.isEmpty());
}

// ---- letters

void TstPlanung::brieftext() {
    // The fields are the firm, the order, the fitter's name and the letter's date.
    planungsdruck::Brief b{firma(), einsatz(4711, QDate(2027, 1, 12), QStringLiteral("8:30"), 1),
                           QStringLiteral("Jens Kraft"), QDate(2026, 12, 20)};
    const QString t = planungsdruck::brieftext(b);
    for (const QString& s :
         {QStringLiteral("Dienstag, den 12.01.2027"), QStringLiteral("zwischen 8:30 und 10:30 Uhr"),
          QStringLiteral("Wohnbau Nord"), QStringLiteral("Jens Kraft"),
          QStringLiteral("0561 99 88 77"), QStringLiteral("4711"), firma().name})
        QVERIFY2(t.contains(s), qPrintable(s));
    // No placeholder in braces may be left unreplaced in the suggested text.
    QVERIFY(!t.contains(QLatin1Char('{')));
    QCOMPARE(planungsdruck::betreff(b), QStringLiteral("Austausch Ihrer Badewanne am 12.01.2027"));
    // The firm's own text, with a placeholder it uses twice.
    b.firma.vorlage = QStringLiteral("Am {Datum} ({Datum}) kommt {Monteur}.");
    // Every occurrence of a placeholder is replaced, not only the first one.
    QCOMPARE(planungsdruck::brieftext(b),
             QStringLiteral("Am 12.01.2027 (12.01.2027) kommt Jens Kraft."));
}

void TstPlanung::ankuendigungsfrist() {
    const QDate heute(2027, 1, 1);
    // With 1.1.2027 as today and a notice period of 14 days: order 1 is 13 days away, so too
    // short. Order 2 is exactly 14 days away and in time. Order 3 is today. Order 4 has no date
    // and is not listed.
    const QList<Einsatz> l{einsatz(1, heute.addDays(13), {}, 1),
                           einsatz(2, heute.addDays(14), {}, 1), einsatz(3, heute, {}, 1),
                           einsatz(4, QVariant(), {}, 1)};
    QList<qint64> knapp;
    for (const Einsatz& e : planungsdruck::zuKurzfristig(l, 14, heute))
        knapp << e.nummer;
    // Only orders 1 and 3 come back, and in the order of the input.
    QCOMPARE(knapp, (QList<qint64>{1, 3}));
}

void TstPlanung::anschriftImFenster() {
    // Two letters in one PDF: on each page the tenant's name, street and town lie inside the
    // address field of a window envelope (20 mm from the left, 45 mm from the top, 85 × 45 mm),
    // below the firm's return line, which lies in the field too.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("briefe.pdf"));
    const QList<planungsdruck::Brief> briefe{
        {firma(), einsatz(7001, QDate(2027, 1, 12), QStringLiteral("8:00"), 1),
         QStringLiteral("Jens"), QDate(2026, 12, 20)},
        {firma(), einsatz(7002, QDate(2027, 1, 13), QStringLiteral("9:00"), 1),
         QStringLiteral("Jens"), QDate(2026, 12, 20)}};
    QString fehler;
    // The callback draws all pages onto one surface. The second argument false gives the portrait
    // A4 page that pdfinfo reports below.
    QVERIFY2(planungsdruck::schreibePdf(
                 pdf, false,
                 [&](Zeichenflaeche& z, const planungsdruck::Seite& s) {
                     for (int i = 0; i < briefe.size(); ++i) {
                         // A new page comes before every letter but the first, so two letters give
                         // two pages.
                         if (i > 0)
                             z.neueSeite();
                         planungsdruck::zeichneBrief(z, briefe[i], s);
                     }
                 },
                 &fehler),
             qPrintable(fehler));
    QVERIFY(ausgabeVon(QStringLiteral("pdfinfo"), {pdf}).contains("Pages:           2"));
    QVERIFY(ausgabeVon(QStringLiteral("pdfinfo"), {pdf}).contains("595 x 842 pts (A4)"));
    const QList<Wort> w = woerter(pdf);
    QVERIFY(!w.isEmpty());
    // 20 mm from the left and 45 mm from the top, 85 by 45 mm. In points that is about 56.7,
    // 127.6, 241.0 and 127.6.
    const QRectF feld(20 * kPunktProMm, 45 * kPunktProMm, 85 * kPunktProMm, 45 * kPunktProMm);
    for (int seite = 1; seite <= 2; ++seite) {
        const QString nummer = QString::number(7000 + seite);
        const QStringList anschrift{QStringLiteral("Mieter"),          nummer,
                                    QString::fromUtf8("Lindenstraße"), nummer + QStringLiteral("a"),
                                    QStringLiteral("12345"),           QStringLiteral("Kassel")};
        double oben = 1e9;
        for (const QString& text : anschrift) {
            // Only a word whose top lies within the field's height is taken, so the same word
            // elsewhere on the page, such as "Mieter" in the body, is passed over.
            const auto it = std::find_if(w.begin(), w.end(), [&](const Wort& x) {
                return x.seite == seite && x.text == text && x.box.top() > feld.top() &&
                       x.box.top() < feld.bottom();
            });
            QVERIFY2(it != w.end(), qPrintable(text));
            QVERIFY2(feld.contains(it->box), qPrintable(QStringLiteral("%1 at %2,%3")
                                                            .arg(text)
                                                            .arg(it->box.left() / kPunktProMm)
                                                            .arg(it->box.top() / kPunktProMm)));
            // Not in the left 5 mm of the field, where the window's edge may cover it.
            QVERIFY(it->box.left() >= 24 * kPunktProMm);
            // oben ends as the top of the highest address word, the line the return address must
            // stay above.
            oben = std::min(oben, it->box.top());
        }
        // The return line: in the field, above the address.
        const auto ruecksende = std::find_if(w.begin(), w.end(), [&](const Wort& x) {
            return x.seite == seite && x.text == QStringLiteral("Werkstraße") &&
                   feld.contains(x.box);
        });
        QVERIFY(ruecksende != w.end());
        QVERIFY2(ruecksende->box.bottom() <= oben,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(ruecksende->box.bottom() / kPunktProMm)
                                .arg(oben / kPunktProMm)));
        // The subject below the field.
        const auto betreff = std::find_if(w.begin(), w.end(), [&](const Wort& x) {
            return x.seite == seite && x.text == QStringLiteral("Badewanne");
        });
        QVERIFY(betreff != w.end());
        QVERIFY(betreff->box.top() > feld.bottom());
    }
}

// ---- the tables

void TstPlanung::tabellen() {
    // A new database has the three tables; one made before them gets them when the planning
    // first needs them, with what it holds left as it is.
    TestDatenbank t;
    // The table names come from the planning code itself, so the test follows any rename.
    const QStringList namen{planung::kFirma, planung::kMonteur, planung::kEinsatz};
    {
        Verbindung v(t.pfad());
        for (const QString& n : namen) {
            DbFehler f;
            // A table that does not exist has no columns, so an empty list means missing.
            QVERIFY2(!v.spalten(n, &f).isEmpty(), qPrintable(n));
        }
    }
    // A fitter row is kept while the firm and order tables are dropped. This makes a database from
    // before those tables, with data that must survive.
    t.sql(QStringLiteral("INSERT INTO vardel_monteur (\"Name\") VALUES ('Jens')"));
    t.sql(QStringLiteral("DROP TABLE vardel_firma"));
    t.sql(QStringLiteral("DROP TABLE vardel_einsatz"));
    Verbindung v(t.pfad());
    DbFehler f;
    QVERIFY(v.spalten(planung::kFirma, &f).isEmpty());
    // sichereTabellen creates only what is missing. The fitter row inserted above must still be
    // read back afterwards.
    f = planung::sichereTabellen(v);
    QVERIFY2(!f.istFehler(), qPrintable(f.beschreibung));
    for (const QString& n : namen)
        QVERIFY2(!v.spalten(n, &f).isEmpty(), qPrintable(n));
    const QList<Monteur> m = planung::liesMonteure(v, false, &f);
    QCOMPARE(m.size(), 1);
    // The row was inserted with a name only, so both the daily limit and Aktiv come from the
    // column defaults.
    QCOMPARE(m[0].proTag, 3); // the column's default
    QVERIFY(m[0].aktiv);
    // The week's orders are read through an index on "Austausch am".
    if (!testAufServer())
        QCOMPARE(t.wert(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                       "'vardel_gesamt_austauscham'"))
                     .toInt(),
                 1);
}

void TstPlanung::firmaUndMonteure() {
    TestDatenbank t;
    Verbindung v(t.pfad());
    DbFehler f;
    // An empty database gives no error, an empty name and a notice period of 14 days.
    planung::Firma leer = planung::liesFirma(v, &f);
    QVERIFY(!f.istFehler());
    QVERIFY(leer.name.isEmpty());
    QCOMPARE(leer.frist, 14);

    planung::Firma a = firma();
    a.frist = 10;
    // The suggested template is written, but it is read back empty below.
    a.vorlage = planung::standardVorlage();
    QVERIFY(!planung::schreibeFirma(v, a).istFehler());
    // Written twice: still one row, the second one's values.
    a.telefon = QStringLiteral("0561 1");
    QVERIFY(!planung::schreibeFirma(v, a).istFehler());
    // Writing the firm twice must update the single row rather than add a second one.
    QCOMPARE(t.wert(QStringLiteral("SELECT COUNT(*) FROM vardel_firma")).toInt(), 1);
    planung::Firma b = planung::liesFirma(v, &f);
    QCOMPARE(b.name, a.name);
    QCOMPARE(b.strasse, a.strasse);
    QCOMPARE(b.ort, a.ort);
    QCOMPARE(b.telefon, QStringLiteral("0561 1"));
    QCOMPARE(b.email, a.email);
    QCOMPARE(b.frist, 10);
    // The suggested letter is not stored, so a better suggestion of a later version reaches the
    // firm; a text of its own is.
    QVERIFY(b.vorlage.isEmpty());
    a.vorlage = QStringLiteral("Guten Tag {Mieter}, wir kommen am {Datum}.");
    QVERIFY(!planung::schreibeFirma(v, a).istFehler());
    QCOMPARE(planung::liesFirma(v, &f).vorlage, a.vorlage);

    // Aktiv is -1, 0 or NULL, and Tagesauftraege is 2, NULL or 4. The expected lines show that
    // NULL reads as 3, that -1 and NULL both read as active, and that only 0 reads as inactive.
    t.sql(QStringLiteral("INSERT INTO vardel_monteur (\"Name\", \"Telefon\", \"Tagesauftraege\", "
                         "\"Aktiv\") VALUES ('Zander', '1', 2, -1), ('Abel', '2', NULL, 0), "
                         "('Meier', '3', 4, NULL)"));
    QStringList alle, aktive;
    for (const Monteur& m : planung::liesMonteure(v, false, &f))
        alle << QStringLiteral("%1 %2 %3").arg(m.name).arg(m.proTag).arg(m.aktiv);
    for (const Monteur& m : planung::liesMonteure(v, true, &f))
        aktive << m.name;
    // The fitters come sorted by name, not in the order they were inserted.
    QCOMPARE(alle, (QStringList{"Abel 3 0", "Meier 4 1", "Zander 2 1"}));
    // With the second argument true, only active fitters come back, so Abel is missing.
    QCOMPARE(aktive, (QStringList{"Meier", "Zander"}));
}

// ---- giving orders to fitters, and the letters

void TstPlanung::zuteilenUndAnschreiben() {
    TestDatenbank t;
    const QDate di(2027, 1, 12);
    // Two orders on Tuesday 12.1 at 8:00 and 10:00, and one on Wednesday at 8:00. All three are
    // new and so "Erfasst".
    const QList<qint64> n = speichereAuftraege(t.pfad(), {{di, QStringLiteral("8:00")},
                                                          {di, QStringLiteral("10:00")},
                                                          {di.addDays(1), QStringLiteral("8:00")}});
    const qint64 a = neuerMonteur(t, QStringLiteral("Abel"), 3);
    const qint64 b = neuerMonteur(t, QStringLiteral("Bode"), 3);
    Verbindung v(t.pfad());
    QCOMPARE(status(t.pfad(), n[0]), QStringLiteral("Erfasst"));

    // Given to a fitter: history, and "Erfasst" becomes "Geplant".
    QVERIFY(!planung::weiseZu(v, n[0], a).istFehler());
    QCOMPARE(status(t.pfad(), n[0]), QStringLiteral("Geplant"));
    Verbindung lesen(t.pfad());
    const QList<verlauf::Eintrag> l = verlauf::lies(lesen, n[0], nullptr);
    QStringList felder;
    for (const verlauf::Eintrag& e : l)
        felder << e.feld;
    QVERIFY2(felder.mid(0, 2) == (QStringList{"Status", "Monteur"}), qPrintable(felder.join(',')));
    // There was no fitter before, so the old value is empty and the new one is the fitter's name.
    QCOMPARE(l[1].alt, QString());
    QCOMPARE(l[1].neu, QStringLiteral("Abel"));
    // Changed to another: old and new name; the state stays.
    QVERIFY(!planung::weiseZu(v, n[0], b).istFehler());
    // A change of fitter is one history entry, with both names.
    QCOMPARE(letzterVerlauf(t.pfad(), n[0]), QStringLiteral("Monteur|Abel|Bode"));
    QCOMPARE(status(t.pfad(), n[0]), QStringLiteral("Geplant"));
    // The same fitter again writes nothing.
    const int zeilen = int(verlauf::lies(lesen, n[0], nullptr).size());
    QVERIFY(!planung::weiseZu(v, n[0], b).istFehler());
    // Giving the same fitter again leaves the history length as it was.
    QCOMPARE(int(verlauf::lies(lesen, n[0], nullptr).size()), zeilen);
    // Taken back.
    QVERIFY(!planung::weiseZu(v, n[0], std::nullopt).istFehler());
    QCOMPARE(letzterVerlauf(t.pfad(), n[0]), QStringLiteral("Monteur|Bode|"));
    // After taking it back, no assignment of that order is read any more.
    QVERIFY(!planung::liesEinsaetze(v, {n[0]}, nullptr).contains(n[0]));

    QVERIFY(!planung::weiseZu(v, n[0], a).istFehler());
    QVERIFY(!planung::weiseZu(v, n[1], b).istFehler());
    QVERIFY(!planung::weiseZu(v, n[2], a).istFehler());
    // The week of a fitter, by day and time; all fitters' orders of a day.
    DbFehler f;
    QList<qint64> woche;
    // Abel has n[0] on Tuesday and n[2] on Wednesday. Bode's n[1] stays out of Abel's week, and
    // the rest come in date order.
    for (const Einsatz& e : planung::zeitraum(v, QDate(2027, 1, 11), QDate(2027, 1, 17), a, &f))
        woche << e.nummer;
    QVERIFY(!f.istFehler());
    QCOMPARE(woche, (QList<qint64>{n[0], n[2]}));
    // std::nullopt stands for every fitter. Tuesday has n[0] (Abel) and n[1] (Bode), so two
    // orders.
    QCOMPARE(planung::zeitraum(v, di, di, std::nullopt, &f).size(), 2);

    // Letters printed: "Mieter informiert" and the date in the history, from "Geplant" and from
    // "Erfasst" alike; a later state stays.
    const QList<qint64> ohne = speichereAuftraege(t.pfad(), {{di, QStringLiteral("12:00")}});
    // n[2] is set to a later state first, to check that the letters leave it there.
    QVERIFY(!auftragsstatus::setze(v, n[2], auftragsstatus::Status::Ausgefuehrt).istFehler());
    QVERIFY(!planung::briefeVermerken(v, {n[0], ohne[0], n[2]}, QDate(2026, 12, 20)).istFehler());
    QCOMPARE(status(t.pfad(), n[0]), QStringLiteral("Mieter informiert"));
    QCOMPARE(status(t.pfad(), ohne[0]), QStringLiteral("Mieter informiert"));
    QCOMPARE(status(t.pfad(), n[2]), QStringLiteral("Ausgeführt"));
    // Every order on the list gets the history entry with an empty old value and the letter's date
    // in ISO form, including n[2], whose state did not change.
    for (const qint64 x : {n[0], ohne[0], n[2]})
        QCOMPARE(letzterVerlauf(t.pfad(), x), QStringLiteral("Mieter informiert||2026-12-20"));
    // n[1] was not on the list and keeps "Geplant".
    QCOMPARE(status(t.pfad(), n[1]), QStringLiteral("Geplant"));
}

void TstPlanung::monteurImGitter() {
    // The order search's column: the list holds the active fitters; a taken slot and a full day
    // are named and the clerk decides; an order without a date is refused.
    TestDatenbank t;
    const QDate di(2027, 1, 12);
    // n[0] and n[1] share Tuesday 8:00, and n[2] has no date.
    const QList<qint64> n = speichereAuftraege(t.pfad(), {{di, QStringLiteral("8:00")},
                                                          {di, QStringLiteral("8:00")},
                                                          {QVariant(), QStringLiteral("8:00")}});
    // Abel may take one order a day. Alt is made inactive and must not be offered.
    const qint64 a = neuerMonteur(t, QStringLiteral("Abel"), 1);
    neuerMonteur(t, QStringLiteral("Alt"), 3);
    t.sql(QStringLiteral("UPDATE vardel_monteur SET \"Aktiv\" = 0 WHERE \"Name\" = 'Alt'"));
    {
        Verbindung v(t.pfad());
        // n[0] goes to Abel over a separate connection, which is closed before the window reads
        // the orders.
        QVERIFY(!planung::weiseZu(v, n[0], a).istFehler());
    }
    // Answers queued in fragAntworten are taken by the next questions, and each dialog shown is
    // recorded in aufrufe with its kind and text.
    SkriptDialoge d;
    Haupt h;
    auto* w = qobject_cast<lookup::frmAlles*>(lookup::lade(lookup::Fenster::Alles, h.eingabe));
    QVERIFY(w && w->monteure);
    lookup::Tabellenmodell* m = w->modell();
    // The fitter column comes right after the model's own fields, so its index equals their count.
    const int spalte = int(m->felder().size());
    QVERIFY(m->istZusatz(spalte));
    QStringList wahl;
    for (const lookup::Wahl& x : m->wahlVon(spalte))
        wahl << x.text;
    // The choice starts with "(kein Monteur)" and lists only the active fitters.
    QCOMPARE(wahl, (QStringList{"(kein Monteur)", "Abel"}));
    // Looks up the grid row by order number, so the test does not depend on how the rows are
    // sorted.
    auto zeileVon = [&](qint64 nummer) {
        for (int r = 0; r < m->anzahl(); ++r)
            if (w->monteure->nummer(r) == nummer)
                return r;
        return -1;
    };
    QCOMPARE(m->data(m->index(zeileVon(n[0]), spalte)).toString(), QStringLiteral("Abel"));

    // The same slot and a second order on a day of one: both named; No leaves it.
    d.fragAntworten << false;
    // Both warnings come in a single question. Answering No makes setData fail, and the order
    // keeps its state.
    QVERIFY(!m->setData(m->index(zeileVon(n[1]), spalte), QString::number(a)));
    QCOMPARE(d.aufrufe.size(), 1);
    QVERIFY2(d.aufrufe[0].text.contains(QStringLiteral("bereits den Auftrag %1").arg(n[0])) &&
                 d.aufrufe[0].text.contains(QStringLiteral("mehr als die 1")),
             qPrintable(d.aufrufe[0].text));
    QCOMPARE(status(t.pfad(), n[1]), QStringLiteral("Erfasst"));
    // Yes gives it to him all the same.
    d.fragAntworten << true;
    // Answering Yes stores the fitter despite the warnings, and the state moves to "Geplant".
    QVERIFY(m->setData(m->index(zeileVon(n[1]), spalte), QString::number(a)));
    QCOMPARE(m->data(m->index(zeileVon(n[1]), spalte)).toString(), QStringLiteral("Abel"));
    QCOMPARE(status(t.pfad(), n[1]), QStringLiteral("Geplant"));
    // No date: a message, nothing given.
    QVERIFY(!m->setData(m->index(zeileVon(n[2]), spalte), QString::number(a)));
    QCOMPARE(d.aufrufe.last().art, QStringLiteral("hinweis"));
    QVERIFY(d.aufrufe.last().text.contains(QStringLiteral("Austausch am")));
    QCOMPARE(status(t.pfad(), n[2]), QStringLiteral("Erfasst"));
    // "(kein Monteur)" takes it back without a question.
    const int fragen = int(d.aufrufe.size());
    // "0" is the value for no fitter. Taking an order back asks nothing.
    QVERIFY(m->setData(m->index(zeileVon(n[1]), spalte), QStringLiteral("0")));
    QCOMPARE(int(d.aufrufe.size()), fragen);
    QCOMPARE(m->data(m->index(zeileVon(n[1]), spalte)).toString(), QString());
    w->close();
    // Processing the deferred deletes destroys the closed window within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstPlanung::monteurNurDerGezeigtenZeilen() {
    // Opening the order search reads the fitters of the orders in view, not of every planned
    // order; a row scrolled to later gets its fitter when it is shown.
    TestDatenbank t;
    // 300 orders on one day, many more than the grid shows at once.
    constexpr int kAuftraege = 300;
    QList<std::pair<QVariant, QString>> termine;
    for (int i = 0; i < kAuftraege; ++i)
        termine.append({QDate(2027, 1, 12), QStringLiteral("8:00")});
    const QList<qint64> n = speichereAuftraege(t.pfad(), termine);
    const qint64 a = neuerMonteur(t, QStringLiteral("Abel"), 3);
    {
        Verbindung v(t.pfad());
        QVERIFY(!planung::weiseZu(v, n[0], a).istFehler());
    }
    // Every other order gets Abel directly by SQL, so every row has a fitter to read.
    t.sql(QStringLiteral("INSERT INTO vardel_einsatz (\"Auftragsnummer\", \"Monteur\") SELECT "
                         "\"Auftragsnummer\", %1 FROM \"T_Gesamt\" WHERE \"Auftragsnummer\" <> %2")
              .arg(a)
              .arg(n[0]));
    SkriptDialoge d;
    Haupt h;
    auto* w = qobject_cast<lookup::frmAlles*>(lookup::lade(lookup::Fenster::Alles, h.eingabe));
    QVERIFY(w && w->monteure);
    lookup::Tabellenansicht* tabelle = w->grdDataGrid->Tabelle;
    lookup::Tabellenmodell* m = w->modell();
    const int spalte = int(m->felder().size());
    // The column is the last one: the rows in view are painted with it.
    tabelle->scrollTo(m->index(0, spalte));
    // Grabbing the viewport forces a paint without a window on screen.
    tabelle->viewport()->grab();
    // The last visible row plus 1 gives the number of rows in view.
    const int sichtbar = tabelle->rowAt(tabelle->viewport()->height() - 1) + 1;
    QVERIFY(sichtbar > 0 && sichtbar < kAuftraege);
    // The rows in view, rounded up to whole blocks. For example, with 25 rows in view and a block
    // of 100, (25 + 99) / 100 gives 1.
    const qint64 bloecke = (sichtbar + Zeilenquelle::kZeilenBlock - 1) / Zeilenquelle::kZeilenBlock;
    // The count of fitters read must be no more than the blocks covering the visible rows, and so
    // far below 300.
    QVERIFY2(w->monteure->gelesen() > 0 &&
                 w->monteure->gelesen() <= bloecke * Zeilenquelle::kZeilenBlock,
             qPrintable(QString::number(w->monteure->gelesen())));
    QCOMPARE(m->data(m->index(0, spalte)).toString(), QStringLiteral("Abel"));
    const qint64 vorher = w->monteure->gelesen();
    // Reading the last row fetches at most one further block.
    QCOMPARE(m->data(m->index(kAuftraege - 1, spalte)).toString(), QStringLiteral("Abel"));
    QVERIFY(w->monteure->gelesen() - vorher <= Zeilenquelle::kZeilenBlock);
    // A fitter given meanwhile at another workstation shows once the rows are read afresh.
    t.sql(QStringLiteral("DELETE FROM vardel_einsatz WHERE \"Auftragsnummer\" = %1").arg(n[0]));
    // The window still holds its earlier read of row 0 after the assignment was deleted elsewhere.
    QCOMPARE(w->monteure->nummer(0), std::optional<qint64>(n[0]));
    // After a fresh read the deleted assignment shows as an empty cell.
    w->auffrischen();
    QCOMPARE(m->data(m->index(0, spalte)).toString(), QString());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstPlanung::wocheUeberIndex() {
    // The week's orders come from the index on "Austausch am", not from reading every order.
    TestDatenbank t;
    Verbindung v(t.pfad());
    for (const bool mitMonteur : {false, true}) {
        QSqlQuery q(v.db());
        // EXPLAIN QUERY PLAN runs the statement's planning only. Each "?" is replaced by a literal
        // date so the statement needs no bound values.
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") +
                       QString(planung::zeitraumSql(mitMonteur))
                           .replace(QStringLiteral("?"), QStringLiteral("'2027-01-11'"))));
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        QVERIFY2(plan.join('\n').contains(QStringLiteral("INDEX vardel_gesamt_austauscham")),
                 qPrintable(plan.join('\n')));
        // A full scan of g would mean reading every order to find one week.
        QVERIFY2(!plan.join('\n').contains(QStringLiteral("SCAN g")), qPrintable(plan.join('\n')));
    }
}

void TstPlanung::briefeNachFristUndFirma() {
    // Before anything prints: a firm without a name is refused (naming where to enter it), an
    // order without a date is named and left out, and a letter the tenant gets too late is named
    // and printed only when the clerk says so; the printed letters mark their tenants informed.
    TestDatenbank t;
    QTemporaryDir dir;
    // Monday 4.1.2027. n[0] is due 5 days later (9.1), which is inside the 14-day notice. n[1] is
    // 30 days out (3.2). n[2] has no date.
    const QDate heute(2027, 1, 4);
    const QList<qint64> n =
        speichereAuftraege(t.pfad(), {{heute.addDays(5), QStringLiteral("8:00")},
                                      {heute.addDays(30), QStringLiteral("9:00")},
                                      {QVariant(), QStringLiteral("9:00")}});
    const qint64 a = neuerMonteur(t, QStringLiteral("Abel"), 3);
    {
        Verbindung v(t.pfad());
        QVERIFY(!planung::weiseZu(v, n[0], a).istFehler());
        QVERIFY(!planung::weiseZu(v, n[1], a).istFehler());
    }
    // The orders are read afresh for each call, so states written by an earlier step are current.
    auto auftraege = [&] {
        Verbindung v(t.pfad());
        return planung::mitNummern(v, n, nullptr);
    };
    {
        SkriptDialoge d;
        // No firm row exists yet, so nothing prints. The one message names the menu entry where
        // the firm is entered.
        QVERIFY(!planungsmenu::schreibeBriefe(t.pfad(), auftraege(), heute, nullptr));
        QCOMPARE(d.aufrufe.size(), 1);
        QVERIFY2(d.aufrufe[0].text.contains(QStringLiteral("„Firmenangaben …“")),
                 qPrintable(d.aufrufe[0].text));
    }
    {
        Verbindung v(t.pfad());
        QVERIFY(!planung::schreibeFirma(v, firma()).istFehler());
    }
    {
        SkriptDialoge d;
        // The answer No to the late-letter question stops the whole printing, and n[0] stays
        // "Geplant".
        d.fragAntworten << false;
        QVERIFY(!planungsmenu::schreibeBriefe(t.pfad(), auftraege(), heute, nullptr));
        QCOMPARE(d.aufrufe.size(), 2);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
        // The order without a date is named by its number, two spaces and the tenant.
        QVERIFY(d.aufrufe[0].text.contains(QStringLiteral("%1  Mieter 2").arg(n[2])));
        QCOMPARE(d.aufrufe[1].art, QStringLiteral("frage"));
        // Only n[0] is too close. n[1], 30 days away, is not named in the question.
        QVERIFY2(d.aufrufe[1].text.contains(QStringLiteral("weniger als 14 Tage")) &&
                     d.aufrufe[1].text.contains(QStringLiteral("%1  Mieter 0").arg(n[0])) &&
                     !d.aufrufe[1].text.contains(QStringLiteral("Mieter 1")),
                 qPrintable(d.aufrufe[1].text));
        QCOMPARE(status(t.pfad(), n[0]), QStringLiteral("Geplant"));
    }
    {
        SkriptDialoge d;
        d.fragAntworten << true;
        // The first choice answers which output to use, and the next file dialog gets the PDF
        // path.
        d.wahlAntworten << 1; // "Als PDF speichern …"
        const QString pdf = dir.filePath(QStringLiteral("briefe.pdf"));
        d.dateiAntworten << pdf;
        QVERIFY(planungsmenu::schreibeBriefe(t.pfad(), auftraege(), heute, nullptr));
        // Two pages for the two dated orders. The one without a date is left out and stays
        // "Erfasst".
        QVERIFY(ausgabeVon(QStringLiteral("pdfinfo"), {pdf}).contains("Pages:           2"));
        const QByteArray text = ausgabeVon(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.contains("Austausch Ihrer Badewanne am 09.01.2027"));
        QVERIFY(text.contains("Austausch Ihrer Badewanne am 03.02.2027"));
        QCOMPARE(status(t.pfad(), n[0]), QStringLiteral("Mieter informiert"));
        QCOMPARE(status(t.pfad(), n[1]), QStringLiteral("Mieter informiert"));
        QCOMPARE(status(t.pfad(), n[2]), QStringLiteral("Erfasst"));
    }
}

void TstPlanung::monteureBearbeiten() {
    // The fitters' editor on a database made before the fitters: the table comes with the window;
    // a new row asks as in the other preset editors and gets the defaults (3 a day, active); the
    // fitter's number stays out of sight and is never given twice.
    TestDatenbank t;
    // Dropping the table gives a database from before the fitters, which the window must create
    // when it loads.
    t.sql(QStringLiteral("DROP TABLE vardel_monteur"));
    SkriptDialoge d;
    Haupt h;
    auto* w =
        qobject_cast<lookup::frmMonteure*>(lookup::lade(lookup::Fenster::Monteure, h.eingabe));
    QVERIFY(w && !w->ladeFehlgeschlagen());
    lookup::Tabellenmodell* m = w->modell();
    const int name = m->spalteVon(QStringLiteral("Name"));
    QVERIFY(w->grdDataGrid->Tabelle->isColumnHidden(m->spalteVon(QStringLiteral("Nr"))));
    // An empty table shows only the row for a new entry, at index 0.
    QVERIFY(m->istNeueZeile(0));
    for (const char* n : {"Abel", "Bode"}) {
        // The new-entry row always sits after the existing rows, at index anzahl().
        const int zeile = int(m->anzahl());
        w->setzeAktuelleZeile(zeile);
        QVERIFY(m->setData(m->index(zeile, name), QString::fromLatin1(n)));
        // Leaving an edited row asks whether to save, once for each of the two rows.
        QVERIFY(w->grdDataGrid_BeforeUpdate());
    }
    QCOMPARE(d.texte(), (QStringList{"Änderungen Speichern?", "Änderungen Speichern?"}));
    // "Aktiv" is chosen from "Ja"/"Nein".
    QStringList wahl;
    for (const lookup::Wahl& x : m->wahlVon(m->spalteVon(QStringLiteral("Aktiv"))))
        wahl << x.text;
    QCOMPARE(wahl, (QStringList{"Ja", "Nein"}));
    // Row 1 is Bode, the second fitter entered.
    QVERIFY(w->loescheZeile(1)); // Bode
    w->Beenden();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Added after Bode was deleted, Christ gets Nr 3 rather than 2, so the number of a deleted
    // fitter is not given again.
    t.sql(QStringLiteral("INSERT INTO vardel_monteur (\"Name\") VALUES ('Christ')"));
    Verbindung v(t.pfad());
    QStringList alle;
    for (const Monteur& x : planung::liesMonteure(v, false, nullptr))
        alle << QStringLiteral("%1 %2 %3 %4").arg(x.nr).arg(x.name).arg(x.proTag).arg(x.aktiv);
    // Both remaining fitters carry the defaults of 3 a day and active.
    QCOMPARE(alle, (QStringList{"1 Abel 3 1", "3 Christ 3 1"}));
}

void TstPlanung::wochenplanAusDatenbank() {
    // The plan of a week: each fitter's orders of that week (the weeks around it stay out), one
    // fitter alone when asked for, and the orders of a fitter deleted since on a plan of their
    // own instead of nowhere.
    TestDatenbank t;
    // 2027 begins on a Friday, so Monday 4.1 starts week 1.
    const QDate mo(2027, 1, 4); // KW 1/2027
    // In order: Monday, Sunday 10.1 (still week 1), Monday 11.1 (week 2), Sunday 3.1 (week
    // 53/2026), and Wednesday 6.1 for Bode.
    const QList<qint64> n = speichereAuftraege(t.pfad(), {{mo, QStringLiteral("8:00")},
                                                          {mo.addDays(6), QStringLiteral("9:00")},
                                                          {mo.addDays(7), QStringLiteral("8:00")},
                                                          {mo.addDays(-1), QStringLiteral("8:00")},
                                                          {mo.addDays(2), QStringLiteral("8:00")}});
    const qint64 a = neuerMonteur(t, QStringLiteral("Abel"), 3);
    const qint64 b = neuerMonteur(t, QStringLiteral("Bode"), 3);
    {
        Verbindung v(t.pfad());
        for (const qint64 x : {n[0], n[1], n[2], n[3]})
            QVERIFY(!planung::weiseZu(v, x, a).istFehler());
        QVERIFY(!planung::weiseZu(v, n[4], b).istFehler());
    }
    // Bode's row is deleted while his assignment stays, so his order has a fitter number with no
    // name.
    t.sql(QStringLiteral("DELETE FROM vardel_monteur WHERE \"Nr\" = %1").arg(b));
    const auto alle = planungsmenu::wochenplan(t.pfad(), {2027, 1}, std::nullopt);
    QVERIFY(alle);
    QStringList plaene;
    for (const planungsdruck::Plan& p : alle->plaene) {
        QStringList nummern;
        for (const Einsatz& e : p.auftraege)
            nummern << QString::number(e.nummer);
        plaene << p.monteur.name + QLatin1Char(':') + nummern.join(QLatin1Char(','));
    }
    // Abel's plan holds only his two orders of week 1. The deleted fitter's order gets its own
    // plan, labelled with his number.
    QCOMPARE(plaene,
             (QStringList{QStringLiteral("Abel:%1,%2").arg(n[0]).arg(n[1]),
                          QStringLiteral("Nr. %1 (nicht mehr eingetragen):%2").arg(b).arg(n[4])}));
    // Asking for one fitter gives one plan with his two orders of the week.
    const auto einer = planungsmenu::wochenplan(t.pfad(), {2027, 1}, a);
    QCOMPARE(einer->plaene.size(), 1);
    QCOMPARE(einer->plaene[0].auftraege.size(), 2);
    // A week the year does not have.
    QVERIFY(!planungsmenu::wochenplan(t.pfad(), {2027, 53}, std::nullopt));
}

// QTEST_MAIN supplies main, creates the application object the windows need, and runs every
// private slot in declaration order. Because the class is declared in this .cpp file, its moc
// output is included below.
QTEST_MAIN(TstPlanung)
#include "tst_planung.moc"
