// An order and a client as values: how a field's value is read from a row, written back to its
// column and shown to the clerk.

#include "schema.h"
#include "werte.h"

#include <QTest>

class TestWerte : public QObject {
    Q_OBJECT
private slots:
    // What the clerk sees of a value, by kind; values of the wrong shape show as nothing rather
    // than as something else.
    void anzeige_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("erwartet");
        const int text = int(Feldart::Text), datum = int(Feldart::Datum),
                  wahr = int(Feldart::Wahrheit), wahl = int(Feldart::Auswahl),
                  nummer = int(Feldart::Nummer);
        QTest::newRow("Text") << text << QVariant("Hafen 3") << "Hafen 3";
        QTest::newRow("Text null") << text << QVariant() << "";
        QTest::newRow("Text CR LF") << text << QVariant("a\r\nb") << "a\nb";
        QTest::newRow("Datum gespeichert") << datum << QVariant("2027-02-05") << "05.02.2027";
        QTest::newRow("Datum als QDate") << datum << QVariant(QDate(2026, 12, 24)) << "24.12.2026";
        QTest::newRow("Datum getippt") << datum << QVariant("24.12.26") << "24.12.26";
        QTest::newRow("kein Datum") << datum << QVariant("bald") << "bald";
        QTest::newRow("Datum unmöglich") << datum << QVariant("2027-02-31") << "2027-02-31";
        QTest::newRow("wahr -1") << wahr << QVariant(-1) << "Ja";
        QTest::newRow("wahr 1") << wahr << QVariant(qint64(1)) << "Ja";
        QTest::newRow("falsch") << wahr << QVariant(0) << "Nein";
        QTest::newRow("wahr bool") << wahr << QVariant(true) << "Ja";
        QTest::newRow("Wahrheit null") << wahr << QVariant() << "";
        QTest::newRow("Wahrheit als Text") << wahr << QVariant("ja") << "";
        QTest::newRow("Auswahl") << wahl << QVariant(3) << "3";
        QTest::newRow("Nummer als Text") << nummer << QVariant("42") << "42";
        QTest::newRow("Nummer kein Wert") << nummer << QVariant("x") << "";
    }
    void anzeige() {
        QFETCH(int, art);
        QFETCH(QVariant, wert);
        QFETCH(QString, erwartet);
        QCOMPARE(werte::anzeige(Feldart(art), wert), erwartet);
    }

    // A row read and written back gives the row again, in the table's column order and in the
    // forms the columns keep (dates as yyyy-MM-dd, truth values -1 / 0, line breaks CR LF).
    void zeileHinUndZurueck() {
        const QHash<QString, QVariant> zeile = {{"M_Name", "Wagner"},
                                                {"M_Wohnort", "Leipzig"},
                                                {"M_Strasse", "Gohliser Str."},
                                                {"M_Hausnummer", "17"},
                                                {"M_Telefon", "0341 1"},
                                                {"Innen/Aussen", qint64(3)},
                                                {"Wannenvorschlag", "Eckwanne"},
                                                {"BemErkung", "Zeile 1\r\nZeile 2"},
                                                {"AustauschAm", "2027-01-18"},
                                                {"AustauschAb", "10:00"},
                                                {"Schutz", qint64(1)},
                                                {"AuftragVom", "06.01.2027"},
                                                {"Telefonisch", qint64(-1)},
                                                {"MessenAm", QVariant()},
                                                {"Leerwohnung", qint64(0)},
                                                {"L_Schlüssel", QVariant()},
                                                {"L_Wohnung", QVariant()},
                                                {"L_Tel", QVariant()},
                                                {"M_Privat", qint64(0)},
                                                {"A_ID", qint64(5)}};
        const Auftrag a = Auftrag::ausZeile(zeile);
        QCOMPARE(a.text(Auftrag::Bemerkung), QStringLiteral("Zeile 1\nZeile 2"));
        QCOMPARE(a.wert(Auftrag::AustauschAm).toDate(), QDate(2027, 1, 18));
        QVERIFY(a.wahr(Auftrag::Telefonisch));
        QVERIFY(!a.hat(Auftrag::MessenAm));
        QCOMPARE(a.zahl(Auftrag::Schutz), std::optional<qint64>(1));

        const auto zurueck = a.zeile();
        QCOMPARE(zurueck.size(), qsizetype(Auftrag::kAnzahl));
        QStringList spalten;
        for (const auto& [spalte, wert] : zurueck) {
            spalten << spalte;
            QCOMPARE(wert.isNull(), zeile.value(spalte).isNull());
            if (!wert.isNull())
                QCOMPARE(wert.toString(), zeile.value(spalte).toString());
        }
        QCOMPARE(spalten.first(), QStringLiteral("M_Name"));
        QCOMPARE(spalten.last(), QStringLiteral("A_ID"));
        QCOMPARE(Auftrag::ausZeile(zeile), a);
    }

    // A typed date that is no stored date stays the text the clerk typed, so that it can be read
    // by the entry rules (or refused) before it is stored.
    void getipptesDatum() {
        Auftrag a;
        a.setze(Auftrag::AustauschAm, QStringLiteral("24.12.26"));
        QVERIFY(a.unlesbaresDatum(Auftrag::AustauschAm));
        a.setze(Auftrag::AustauschAm, QDate(2026, 12, 24));
        QVERIFY(!a.unlesbaresDatum(Auftrag::AustauschAm));
        QCOMPARE(a.zeile()[Auftrag::AustauschAm].second, QVariant(QStringLiteral("2026-12-24")));
    }

    // Each record names every column of its table, in the table's order.
    void tabellenUndLayout() {
        QStringList auftrag, kunde;
        for (const Feldbeschreibung& b : Auftragsfelder::felder)
            auftrag << QString::fromUtf8(b.spalte);
        for (const Feldbeschreibung& b : Kundenfelder::felder)
            kunde << QString::fromUtf8(b.spalte);
        QCOMPARE(auftrag, schema::feldNamen(Auftrag::tabelle()));
        QCOMPARE(kunde, schema::feldNamen(Kunde::tabelle()));
    }

    // The kinds that the CSV file and the grids take from the field tables.
    void artenDerSpalten() {
        QCOMPARE(werte::artVon("T_Gesamt", "AustauschAm"), Feldart::Datum);
        QCOMPARE(werte::artVon("T_Gesamt", "Leerwohnung"), Feldart::Wahrheit);
        QCOMPARE(werte::artVon("T_Auftraggeber", "A_Privat"), Feldart::Wahrheit);
        QCOMPARE(werte::artVon("T_Gesamt", "A_Privat"), Feldart::Text); // not a column there
        QCOMPARE(werte::artVon("T_Wannen", "Wannenvorschlag"), Feldart::Text);
        QCOMPARE(werte::spaltenDerArt("T_Gesamt", Feldart::Datum), QStringList{"AustauschAm"});
        QCOMPARE(werte::spaltenDerArt("T_Gesamt", Feldart::Wahrheit),
                 (QStringList{"Telefonisch", "Leerwohnung", "M_Privat"}));
    }
};

QTEST_GUILESS_MAIN(TestWerte)
#include "tst_werte.moc"
