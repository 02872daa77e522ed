// The entry frames of the main window and their preset lists.

#include "eingabe.h"
#include "eingabewerte.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "vorgaben.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>

namespace {

// Every control that Loesche may touch, by name, with its state as text.
QMap<QString, QString> zustand(const Eingabe& e) {
    // Encodes each control as text so one map comparison checks text, enabled state, list sizes
    // and ticks together. A disabled Text3 box gets "|aus" appended: an empty disabled box reads
    // "|aus", while an enabled box holding "x" reads "x".
    QMap<QString, QString> z;
    // Six Text1 and six Text3 boxes, indices 0 to 5; Text2 has only five, handled below.
    for (int i = 0; i < 6; ++i) {
        z[QStringLiteral("Text1_%1").arg(i)] = e.Text1[i]->text();
        z[QStringLiteral("Text3_%1").arg(i)] =
            e.Text3[i]->text() + (e.Text3[i]->isEnabled() ? QString() : QStringLiteral("|aus"));
    }
    for (int i = 0; i < 5; ++i)
        z[QStringLiteral("Text2_%1").arg(i)] = e.Text2[i]->text();
    z[QStringLiteral("CmbWanVor")] = e.CmbWanVor->currentText();
    z[QStringLiteral("CmbAusAb")] = e.CmbAusAb->currentText();
    // Only the sum of both list counts is kept, so removing entries from either list changes this
    // value, but it does not say which list lost them.
    z[QStringLiteral("Listen")] = QString::number(e.CmbWanVor->count() + e.CmbAusAb->count());
    z[QStringLiteral("rtbBemerkung")] = e.rtbBemerkung->toPlainText();
    // QString::number of a bool gives "1" or "0".
    z[QStringLiteral("ChkLeerwohnung")] = QString::number(e.ChkLeerwohnung->isChecked());
    // Generic lambda, so radio buttons and check boxes go through the same call.
    auto wahl = [](auto b) { return QString::number(b->isChecked()); };
    // Seven digits in a fixed order, one per button. Option1[0], OptOrt[1], OptOrt[2] and
    // OptTel[0] are the buttons that startZustand expects unchecked, and ChkSchutz[1] to [3] are
    // expected unticked there too.
    z[QStringLiteral("Optionen")] = wahl(e.Option1[0]) + wahl(e.OptOrt[1]) + wahl(e.OptOrt[2]) +
                                    wahl(e.OptTel[0]) + wahl(e.ChkSchutz[1]) +
                                    wahl(e.ChkSchutz[2]) + wahl(e.ChkSchutz[3]);
    return z;
}

// Item texts in list order, so a comparison with a QStringList checks both content and sorting.
QStringList zeilen(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Relative luminance of a colour (sRGB).
double luminanz(QColor c) {
    // Turns a gamma-encoded channel in 0..1 into linear light; for example 0.5 gives ((0.5 +
    // 0.055) / 1.055)^2.4, about 0.214.
    auto kanal = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1.0 and black gives 0.0; pure green (0, 255, 0)
    // gives 0.7152.
    return 0.2126 * kanal(c.redF()) + 0.7152 * kanal(c.greenF()) + 0.0722 * kanal(c.blueF());
}

} // namespace

class TestEingabe : public QObject {
    Q_OBJECT
private slots:
    // Checks the state of a freshly built Eingabe, before anything is filled in or clicked.
    void startZustand() {
        Eingabe e;
        QVERIFY(!e.Text1[5]->isEnabled());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!e.Text3[i]->isEnabled());
        // Only ChkSchutz[1] to [3] are checked here; index 0 is not touched.
        for (int k = 1; k <= 3; ++k)
            QVERIFY(!e.ChkSchutz[k]->isEnabled() && !e.ChkSchutz[k]->isChecked());
        QVERIFY(e.Option1[1]->isChecked() && e.OptOrt[3]->isChecked() && e.OptTel[1]->isChecked());
        QVERIFY(!e.ChkLeerwohnung->isChecked());
        // Text2[0] is checked in the normal palette group, while Text1[5] is checked in the
        // Disabled group, because that box starts disabled.
        QCOMPARE(e.Text2[0]->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(e.Text1[5]->palette().color(QPalette::Disabled, QPalette::Base),
                 QColor(0, 255, 0));
        QVERIFY(e.cmdMieter[0]->font().bold() && e.cmdAuftraggeber[1]->font().bold());
    }

    // Every caption fits its control in the window's font, every control lies inside its frame,
    // and no two controls (a label counted by the space its text takes) overlap.
    void nichtsUeberlappt() {
        Eingabe e;
        for (QGroupBox* rahmen : {e.Frame1, e.Frame2, e.Frame3}) {
            // The frame must fit into the window's size hint laid out from the origin, so the
            // window at its preferred size shows every frame whole.
            QVERIFY(QRect(QPoint(), e.sizeHint()).contains(rahmen->geometry()));
            QList<QPair<QString, QRect>> flaechen;
            // Only direct children are checked, so a widget inside a control, such as a combo
            // box's line edit, is not compared.
            for (QWidget* w : rahmen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QString name = w->objectName();
                QRect r = w->geometry();
                // Inside the frame's border and below its caption.
                QVERIFY2(
                    rahmen->rect().adjusted(1, rahmen->fontMetrics().height(), -1, -1).contains(r),
                    qPrintable(name));
                if (auto* l = qobject_cast<QLabel*>(w)) {
                    // Flags 0 measure the text as it is drawn, with line breaks taken into
                    // account.
                    const QSize text = l->fontMetrics().size(0, l->text());
                    QVERIFY2(text.width() <= r.width() && text.height() <= r.height(),
                             qPrintable(name));
                    // The label's area shrinks to its text, placed against the right edge and at
                    // the top. For example, a label at x 10..109 with text 60 wide counts as x
                    // 50..109.
                    r = QRect(r.right() + 1 - text.width(), r.top(), text.width(), text.height());
                } else if (auto* k = qobject_cast<QPushButton*>(w)) {
                    // The '&' mnemonic marker is not drawn, so it is removed before measuring; 8
                    // pixels of padding must still fit.
                    QString text = k->text();
                    text.remove(QLatin1Char('&'));
                    QVERIFY2(k->fontMetrics().horizontalAdvance(text) + 8 <= k->width(),
                             qPrintable(name));
                } else if (qobject_cast<QAbstractButton*>(w)) {
                    // Check boxes and radio buttons must get at least their size hint. Beyond that
                    // width they only count up to the hint, so a wide box may reach under a
                    // neighbour.
                    QVERIFY2(w->sizeHint().width() <= w->width(), qPrintable(name));
                    r.setWidth(w->sizeHint().width()); // the rest is transparent
                }
                // Two boxes of the vacant flat share one pixel of border, as they are placed.
                for (const auto& [anderer, flaeche] : flaechen) {
                    // An overlap passes if it is empty or at most one pixel thick in either
                    // direction.
                    const QRect schnitt = flaeche & r;
                    QVERIFY2(schnitt.isEmpty() || qMin(schnitt.width(), schnitt.height()) <= 1,
                             qPrintable(name + QLatin1String(" / ") + anderer));
                }
                // Each control is compared with all earlier ones in the same frame; controls in
                // different frames are never compared.
                flaechen.append({name, r});
            }
        }
    }

    void leerwohnung() {
        Eingabe e;
        // Ticking in code is enough to enable the first three Text3 boxes.
        e.ChkLeerwohnung->setChecked(true);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(e.Text3[i]->isEnabled());
            e.Text3[i]->setText(QStringLiteral("x"));
        }
        // A real click at (5, 5) inside the check box unticks it through the user path. That must
        // empty and disable Text3[0] to [2], but not Text3[3].
        QTest::mouseClick(e.ChkLeerwohnung, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!e.ChkLeerwohnung->isChecked());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!e.Text3[i]->isEnabled() && e.Text3[i]->text().isEmpty());
        QVERIFY(e.Text3[3]->isEnabled());

        // Ticking again enables the boxes but does not bring back the text that was cleared.
        e.ChkLeerwohnung->setChecked(true);
        for (int i = 0; i < 3; ++i)
            QVERIFY(e.Text3[i]->isEnabled() && e.Text3[i]->text().isEmpty());
    }

    // Each row gives a range erster..letzter, a group number and the zustand keys that Loesche
    // must change. meldung says whether exactly one note is expected.
    void loesche_data() {
        QTest::addColumn<int>("erster");
        QTest::addColumn<int>("letzter");
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<QStringList>("geleert"); // controls emptied (unticked, disabled)
        QTest::addColumn<bool>("meldung");

        // Besides the Text3 boxes, group 3 clears these; rows below show this happens even for a
        // reversed range.
        const QStringList daten3 = {
            QStringLiteral("CmbWanVor"),    QStringLiteral("CmbAusAb"),
            QStringLiteral("rtbBemerkung"), QStringLiteral("ChkLeerwohnung"),
            QStringLiteral("Text3_0"),      QStringLiteral("Text3_1"),
            QStringLiteral("Text3_2")};
        // Builds names such as "Text1_1".."Text1_3"; it gives an empty list when von > bis.
        auto felder = [](const char* name, int von, int bis) {
            QStringList r;
            for (int i = von; i <= bis; ++i)
                r << QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i);
            return r;
        };
        // Groups 0 and 4 leave every control as it was and show no note.
        QTest::newRow("Gruppe 0") << 0 << 5 << 0 << QStringList() << false;
        QTest::newRow("Gruppe 4") << 0 << 5 << 4 << QStringList() << false;
        QTest::newRow("Kunde") << 0 << 5 << 1 << felder("Text1", 0, 5) << false;
        QTest::newRow("Mieter") << 0 << 4 << 2 << felder("Text2", 0, 4) << false;
        QTest::newRow("Daten") << 0 << 5 << 3 << (daten3 + felder("Text3", 3, 5)) << false;
        QTest::newRow("Teil") << 1 << 3 << 1 << felder("Text1", 1, 3) << false;
        // A reversed range clears no field. For group 3 the lists, the remark and the check box
        // are still cleared, as the next row shows.
        QTest::newRow("letzter<erster, Kunde") << 3 << 1 << 1 << QStringList() << false;
        QTest::newRow("letzter<erster, Daten") << 5 << 0 << 3 << daten3 << false;
        // Index 6 is past the six Text1 boxes: 0..5 are cleared, then one note appears. With
        // Text2, the range 3..5 clears 3 and 4 before the note.
        QTest::newRow("Index zu gross, Kunde") << 0 << 6 << 1 << felder("Text1", 0, 5) << true;
        QTest::newRow("Index zu gross, Mieter") << 3 << 5 << 2 << felder("Text2", 3, 4) << true;
        // A negative start fails before any box is cleared.
        QTest::newRow("negativer Index") << -1 << 2 << 2 << QStringList() << true;
        // The failure stops the group: lists, remarks and "Leerwohnung" stay as they are.
        QTest::newRow("Index zu gross, Daten") << 0 << 6 << 3 << felder("Text3", 0, 5) << true;
    }

    void loesche() {
        QFETCH(int, erster);
        QFETCH(int, letzter);
        QFETCH(int, gruppe);
        QFETCH(QStringList, geleert);
        QFETCH(bool, meldung);

        // SkriptDialoge is built before the window and its aufrufe are read after Loesche, so
        // every call made in between is counted.
        SkriptDialoge d;
        Eingabe e;
        // The expected map starts from the filled state, so every key not listed in geleert must
        // keep its filled value.
        fuelleEingabe(e);
        QMap<QString, QString> erwartet = zustand(e);
        for (const QString& name : geleert) {
            // An unticked box encodes as "0". When the same row also clears ChkLeerwohnung,
            // Text3_0..2 become empty and disabled ("|aus"); otherwise they only become empty. The
            // last character is compared because indices are single digits.
            if (name == QLatin1String("ChkLeerwohnung"))
                erwartet[name] = QStringLiteral("0");
            else if (name.startsWith(QLatin1String("Text3_")) && name.back() <= QLatin1Char('2') &&
                     geleert.contains(QLatin1String("ChkLeerwohnung")))
                erwartet[name] = QStringLiteral("|aus");
            else
                erwartet[name] = QString();
        }

        e.Loesche(erster, letzter, gruppe);

        // Comparing the whole map also catches controls that changed but should not have.
        QCOMPARE(zustand(e), erwartet);
        if (meldung) {
            QCOMPARE(d.aufrufe.size(), 1);
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
            QCOMPARE(d.aufrufe[0].titel, kAppTitel);
            // The note has exactly two lines, split at vbCrLf. Each must hold more than its
            // prefix: "Text: " is 6 characters and "Beschreibung : " is 15.
            const QStringList teile = d.aufrufe[0].text.split(vbCrLf);
            QCOMPARE(teile.size(), 2);
            QVERIFY(teile[0].startsWith(QLatin1String("Text: ")) && teile[0].size() > 6);
            QVERIFY(teile[1].startsWith(QLatin1String("Beschreibung : ")) && teile[1].size() > 15);
        } else {
            QVERIFY(d.aufrufe.isEmpty());
        }
    }

    // An order and its client shown in the frames read back as the same values: every field of
    // the field tables reaches a control and comes back from it.
    void werteHinUndZurueck_data() {
        // ort 1..3 feeds InnenAussen, schutz may be a null QVariant, and ja drives Telefonisch,
        // Leerwohnung, MPrivat and APrivat.
        QTest::addColumn<int>("ort");
        QTest::addColumn<QVariant>("schutz");
        QTest::addColumn<bool>("ja"); // by phone, vacant flat, private person
        QTest::newRow("Innen, Schutz 1, ja") << 1 << QVariant(1) << true;
        QTest::newRow("Aussen, Schutz 2, nein") << 2 << QVariant(2) << false;
        QTest::newRow("Nicht bekannt, Schutz 3") << 3 << QVariant(3) << true;
        QTest::newRow("ohne Schutz") << 3 << QVariant() << false;
    }
    void werteHinUndZurueck() {
        QFETCH(int, ort);
        QFETCH(QVariant, schutz);
        QFETCH(bool, ja);
        Auftrag a;
        // Each text field gets its own column name plus " Wert", so values differ from field to
        // field and a swap between two controls shows in the failure message.
        for (int i = 0; i < Auftrag::kAnzahl; ++i)
            if (Auftrag::art(Auftrag::Feld(i)) == Feldart::Text)
                a.setze(Auftrag::Feld(i),
                        Auftrag::spalte(Auftrag::Feld(i)) + QStringLiteral(" Wert"));
        // A line break and a no-break space check that the remark keeps both through the
        // plain-text box.
        a.setze(Auftrag::Bemerkung, QStringLiteral("Zeile 1\nZeile\u00a02"));
        a.setze(Auftrag::AustauschAm, QStringLiteral("24.12.2026"));
        a.setze(Auftrag::InnenAussen, ort);
        a.setze(Auftrag::Schutz, schutz);
        a.setze(Auftrag::Telefonisch, ja);
        a.setze(Auftrag::Leerwohnung, ja);
        a.setze(Auftrag::MPrivat, ja);
        a.setze(Auftrag::AId, 42);
        // With ja false, LSchluessel, LWohnung and LTel are set to null, and the read-back must
        // also give null for them.
        if (!ja) // the contact of a flat that is not vacant is not kept
            for (const auto f : {Auftrag::LSchluessel, Auftrag::LWohnung, Auftrag::LTel})
                a.setze(f, QVariant());
        Kunde k;
        // All Kunde fields get text first; AId and APrivat are then set again with a number and a
        // bool.
        for (int i = 0; i < Kunde::kAnzahl; ++i)
            k.setze(Kunde::Feld(i), Kunde::spalte(Kunde::Feld(i)) + QStringLiteral(" Wert"));
        k.setze(Kunde::AId, 42);
        k.setze(Kunde::APrivat, ja);

        Eingabe e;
        // Filling first means any control that zeigeKunde or zeigeAuftrag skips keeps its old text
        // and breaks the comparison.
        fuelleEingabe(e); // whatever stood there before
        zeigeKunde(e, k);
        zeigeAuftrag(e, a);
        QCOMPARE(kundeAus(e), k);
        const Auftrag zurueck = auftragAus(e);
        // Compared field by field; a failure names the column and the text read back.
        for (int i = 0; i < Auftrag::kAnzahl; ++i)
            QVERIFY2(zurueck.wert(Auftrag::Feld(i)) == a.wert(Auftrag::Feld(i)),
                     qPrintable(Auftrag::spalte(Auftrag::Feld(i)) + QStringLiteral(": ") +
                                zurueck.text(Auftrag::Feld(i))));
        QCOMPARE(e.Text3[5]->text(), QStringLiteral("24.12.2026"));
        QCOMPARE(e.ChkLeerwohnung->isChecked(), ja);
    }

    void datenVollstaendig_data() {
        // feld names one control to change after the window is filled; an empty feld leaves the
        // order complete. text is what that control then holds.
        QTest::addColumn<QString>("feld"); // the control changed from the complete order
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ergebnis");
        QTest::newRow("vollstaendig") << QString() << QString() << true;
        // An empty id fails the check, but a single space counts as present; the same holds for
        // the Text2 boxes. Text1_0 and Text3_3 are not required.
        QTest::newRow("ohne A_ID") << QStringLiteral("Text1_5") << QString() << false;
        QTest::newRow("A_ID ein Leerzeichen")
            << QStringLiteral("Text1_5") << QStringLiteral(" ") << true;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("Text2_%1").arg(i);
            QTest::addRow("ohne %s", qPrintable(name)) << name << QString() << false;
        }
        QTest::newRow("Mieter nur Leerzeichen")
            << QStringLiteral("Text2_3") << QStringLiteral("  ") << true;
        QTest::newRow("ohne Kundennamen") << QStringLiteral("Text1_0") << QString() << true;
        QTest::newRow("ohne Auftragsdaten") << QStringLiteral("Text3_3") << QString() << true;
    }

    void datenVollstaendig() {
        QFETCH(QString, feld);
        QFETCH(QString, text);
        QFETCH(bool, ergebnis);
        Eingabe e;
        fuelleEingabe(e);
        if (!feld.isEmpty())
            e.findChild<QLineEdit*>(feld)->setText(text);
        QCOMPARE(e.DatenVollstaendig(), ergebnis);
    }

    // Tab walks the frames in the clerk's order, over disabled controls; an option group is one
    // stop, at its chosen button.
    void tabReihenfolge_data() {
        QTest::addColumn<bool>("leerwohnung");
        QTest::newRow("Start") << false;
        QTest::newRow("Leerwohnung, Privat") << true;
    }

    void tabReihenfolge() {
        QFETCH(bool, leerwohnung);
        Eingabe e;
        // The second row also chooses Option1[0], so Tab must stop at that button instead of
        // Option1[1].
        e.ChkLeerwohnung->setChecked(leerwohnung);
        e.Option1[0]->setChecked(leerwohnung);
        // The window must be shown and active before focus and key events reach it.
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        // The walk starts at Text2_0 and the list ends there again, so the Tab order must wrap
        // around.
        e.Text2[0]->setFocus();

        QStringList erwartet;
        auto feld = [&](const char* name, int von, int bis) {
            for (int i = von; i <= bis; ++i)
                erwartet << QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i);
        };
        feld("Text2", 0, 4);
        feld("Text1", 0, 4);
        // Text3_0..2 are disabled unless the flat is vacant, so Tab skips them then.
        feld("Text3", leerwohnung ? 0 : 3, 4);
        // For each option group, only its checked button appears. rtbBemerkung is followed by
        // Text2_0, so Tab must leave the remark box rather than be typed into it.
        erwartet << QStringLiteral("CmbWanVor") << QStringLiteral("Text3_5")
                 << QStringLiteral("CmbAusAb") << QStringLiteral("cmdAuftraggeber_0")
                 << QStringLiteral("Option1_%1").arg(leerwohnung ? 0 : 1)
                 << QStringLiteral("cmdAuftraggeber_1") << QStringLiteral("OptOrt_3")
                 << QStringLiteral("ChkLeerwohnung") << QStringLiteral("OptTel_1")
                 << QStringLiteral("cmdMieter_0") << QStringLiteral("cmdMieter_1")
                 << QStringLiteral("rtbBemerkung") << QStringLiteral("Text2_0");

        // The first entry is the starting focus, so erwartet.size() - 1 Tab presses cover the
        // list.
        QStringList gesehen{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < erwartet.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            // A combo box's own line edit holds the focus for it.
            while (f && f->objectName().isEmpty() && f->parentWidget())
                f = f->parentWidget();
            gesehen << (f ? f->objectName() : QString());
        }
        QCOMPARE(gesehen, erwartet);
        // Shift+Tab from Text2_0 must go back through the same cycle: first the remark, then
        // cmdMieter_1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), e.rtbBemerkung);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), e.cmdMieter[1]);
    }

    // ---- Typed text stays as typed ----

    // The preset boxes never complete what the clerk types, neither while typing nor when the
    // box is left, and keep the letter case; the list is only a choice.
    void tippfeldOhneErgaenzung_data() {
        QTest::addColumn<bool>("wannen");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<int>("taste");
        // Stored as int so the rows can also carry Return and Backtab.
        const int tab = Qt::Key_Tab;
        QTest::newRow("Anfang eines Vorschlags") << true << "Eckwanne" << tab;
        QTest::newRow("klein geschrieben") << true << "acryl" << tab;
        // The whole suggestion typed in lower case must stay lower case and not be swapped for the
        // list entry.
        QTest::newRow("ganzer Vorschlag, andere Schreibung")
            << true << "acrylwanne 170 x 70" << tab;
        // "1" must not grow into "10:00", whichever key leaves the box; "8:00" equals a list
        // entry, and the trailing space in "10:00 " must stay.
        QTest::newRow("Ziffer einer Uhrzeit") << false << "1" << tab;
        QTest::newRow("Ziffer, Eingabetaste") << false << "1" << int(Qt::Key_Return);
        QTest::newRow("Ziffer, zurück") << false << "1" << int(Qt::Key_Backtab);
        QTest::newRow("vorhandene Uhrzeit") << false << "8:00" << tab;
        QTest::newRow("Leerzeichen am Ende") << false << "10:00 " << tab;
    }

    void tippfeldOhneErgaenzung() {
        QFETCH(bool, wannen);
        QFETCH(QString, getippt);
        QFETCH(int, taste);
        Eingabe e;
        e.CmbWanVor->addItems(
            {QStringLiteral("Acrylwanne 170 x 70"), QStringLiteral("Eckwanne 140 x 140")});
        e.CmbAusAb->addItems({QStringLiteral("10:00"), QStringLiteral("8:00")});
        QComboBox* c = wannen ? e.CmbWanVor : e.CmbAusAb;
        // Emptying the box first means the typed text is the only content.
        c->setEditText(QString());
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        // TabFocusReason enters the box as Tab would, which is the path that could select or
        // complete text.
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), getippt);
        QCOMPARE(c->currentText(), getippt);
        // No selected tail, so nothing was completed inline while typing.
        QVERIFY(!c->lineEdit()->hasSelectedText());
        // Backtab is sent with Shift, as the keyboard would send it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(taste),
                        taste == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(c->currentText(), getippt);
        // Focusing the box again must not change the text either.
        c->setFocus();
        QCOMPARE(c->currentText(), getippt);
    }

    // Picking an entry of the drop-down puts its text into the box.
    void auswahlAusListe() {
        Eingabe e;
        e.CmbWanVor->addItems(
            {QStringLiteral("Acrylwanne 170 x 70"), QStringLiteral("Eckwanne 140 x 140")});
        // "Eck" stands in the box; picking item 1 must replace it with the full entry text.
        e.CmbWanVor->setEditText(QStringLiteral("Eck"));
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.CmbWanVor->showPopup();
        QAbstractItemView* liste = e.CmbWanVor->view();
        // QTRY_VERIFY polls until the popup is visible or the timeout passes.
        QTRY_VERIFY(liste->isVisible());
        const QModelIndex eintrag = liste->model()->index(1, 0);
        // The click lands at the centre of item 1's rectangle on the list viewport.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                          liste->visualRect(eintrag).center());
        QTRY_VERIFY(!liste->isVisible());
        QCOMPARE(e.CmbWanVor->currentText(), QStringLiteral("Eckwanne 140 x 140"));
    }

    // A box reached with Tab or Shift+Tab keeps its text unselected, so the next key adds to it
    // instead of replacing it.
    void tabOhneAuswahl_data() {
        QTest::addColumn<QString>("von");
        QTest::addColumn<bool>("zurueck");
        QTest::addColumn<QString>("nach");
        // Each row gives the starting control, the direction and the control that should then hold
        // focus.
        QTest::newRow("Tab in den Wohnort") << "Text2_0" << false << "Text2_1";
        QTest::newRow("Shift+Tab in den Namen") << "Text2_1" << true << "Text2_0";
        QTest::newRow("Tab in den Wannenvorschlag") << "Text3_4" << false << "CmbWanVor";
        QTest::newRow("Shift+Tab in Austausch ab") << "cmdAuftraggeber_0" << true << "CmbAusAb";
    }

    void tabOhneAuswahl() {
        QFETCH(QString, von);
        QFETCH(bool, zurueck);
        QFETCH(QString, nach);
        Eingabe e;
        // Every target holds text beforehand, so a selection made on entering would be visible.
        e.Text2[0]->setText(QStringLiteral("Meier"));
        e.Text2[1]->setText(QStringLiteral("Köln"));
        e.CmbWanVor->setEditText(QStringLiteral("Stahl"));
        e.CmbAusAb->setEditText(QStringLiteral("9:00"));
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        // MouseFocusReason gives the start control focus without it counting as a Tab.
        e.findChild<QWidget*>(von)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(QApplication::focusWidget(), zurueck ? Qt::Key_Backtab : Qt::Key_Tab,
                        zurueck ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* ziel = e.findChild<QWidget*>(nach);
        auto* feld = qobject_cast<QLineEdit*>(ziel);
        // For a combo box, the text and the selection live in its line edit.
        if (auto* c = qobject_cast<QComboBox*>(ziel))
            feld = c->lineEdit();
        QVERIFY(feld);
        // Focus may sit on the combo box or on its line edit.
        QVERIFY(ziel->hasFocus() || feld->hasFocus());
        const QString vorher = feld->text();
        QVERIFY(!feld->hasSelectedText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        // Exactly one character is added. Removing the character before the cursor must give back
        // the old text: "Meier" becomes "Meierx" with the cursor at 6, and removing index 5 gives
        // "Meier".
        QCOMPARE(feld->text().size(), vorher.size() + 1);
        QVERIFY(feld->text().remove(feld->cursorPosition() - 1, 1) == vorher);
    }

    // The disabled id box stays green, and the id in it is legible: at least 4.5:1 contrast.
    void kennungLesbar() {
        Eingabe e;
        // Four wide digits fill the left part of the box, which is where the scan looks.
        e.Text1[5]->setText(QStringLiteral("8888"));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(!e.Text1[5]->isEnabled());
        const QImage bild = e.Text1[5]->grab().toImage();
        // The background is sampled 4 pixels from the right edge at half height, away from the
        // text.
        const QColor grund = bild.pixelColor(bild.width() - 4, bild.height() / 2);
        QCOMPARE(grund, QColor(0, 255, 0));
        // Starts at white (1.0) and keeps the darkest pixel found.
        double dunkelste = 1.0;
        // Inside the frame, where the text is.
        for (int y = 4; y < bild.height() - 4; ++y)
            for (int x = 4; x < bild.width() / 2; ++x)
                dunkelste = std::min(dunkelste, luminanz(bild.pixelColor(x, y)));
        // The ratio is (L1 + 0.05) / (L2 + 0.05). With green at 0.7152, the darkest pixel must
        // have a luminance of at most about 0.7652 / 4.5 - 0.05 ≈ 0.12.
        const double kontrast = (luminanz(grund) + 0.05) / (dunkelste + 0.05);
        QVERIFY2(kontrast >= 4.5, qPrintable(QString::number(kontrast)));
    }

    // ---- Preset lists, on a real database file ----

    void vorgabenSortiert() {
        TestDatenbank db;
        // NULL is dropped and the duplicate "10:00" is kept. Order is by characters, not by time,
        // so "10:00" comes before "7:30", and "ab 12" comes last.
        db.sql(QStringLiteral("INSERT INTO T_Uhrzeit VALUES ('8:00'), ('10:00'), (NULL), "
                              "('7:30'), ('10:00'), ('ab 12')"));
        // The expected order ignores letter case and places "Ölwanne" among the O words; the NULL
        // row is dropped.
        db.sql(QStringLiteral("INSERT INTO T_Wannen VALUES ('stahl 170'), ('Acryl 160'), "
                              "('Ölwanne'), (NULL), ('acryl 160'), ('Zink'), ('Ablauf')"));
        SkriptDialoge d;
        Eingabe e;
        // Text already in the box must survive UhrzeitEinrichten.
        e.CmbAusAb->setEditText(QStringLiteral("9:15"));
        UhrzeitEinrichten(e.CmbAusAb);
        WannenEinrichten(e.CmbWanVor);
        QCOMPARE(zeilen(e.CmbAusAb), (QStringList{QStringLiteral("10:00"), QStringLiteral("10:00"),
                                                  QStringLiteral("7:30"), QStringLiteral("8:00"),
                                                  QStringLiteral("ab 12")}));
        QCOMPARE(zeilen(e.CmbWanVor),
                 (QStringList{QStringLiteral("Ablauf"), QStringLiteral("Acryl 160"),
                              QStringLiteral("acryl 160"), QStringLiteral("Ölwanne"),
                              QStringLiteral("stahl 170"), QStringLiteral("Zink")}));
        QCOMPARE(e.CmbAusAb->currentText(), QStringLiteral("9:15"));
        // WannenEinrichten selects no entry, so the box stays empty.
        QCOMPARE(e.CmbWanVor->currentText(), QString());
        QVERIFY(d.aufrufe.isEmpty());

        // Adding again keeps what the list holds and sorts the newcomers in.
        fuegeSortiertEin(e.CmbAusAb, {QStringLiteral("09:00"), QStringLiteral("11:00")});
        QCOMPARE(zeilen(e.CmbAusAb), (QStringList{QStringLiteral("09:00"), QStringLiteral("10:00"),
                                                  QStringLiteral("10:00"), QStringLiteral("11:00"),
                                                  QStringLiteral("7:30"), QStringLiteral("8:00"),
                                                  QStringLiteral("ab 12")}));
        QCOMPARE(e.CmbAusAb->currentText(), QStringLiteral("9:15"));

        // The grid windows' refill starts from an empty list.
        db.sql(QStringLiteral("DELETE FROM T_Uhrzeit WHERE Uhrzeit <> '8:00'"));
        ListeNeuFuellen(e.CmbAusAb, global().TabUhrzeit, QStringLiteral("Uhrzeit"));
        QCOMPARE(zeilen(e.CmbAusAb), QStringList{QStringLiteral("8:00")});
        QCOMPARE(e.CmbAusAb->currentText(), QStringLiteral("9:15"));
    }

    void vorgabenOhneTabelle_data() {
        QTest::addColumn<QString>("fall");
        // An empty table, dropped tables and a missing database file must all end in empty lists
        // without a note.
        QTest::newRow("leere Tabelle") << QStringLiteral("leer");
        QTest::newRow("Tabelle fehlt") << QStringLiteral("fehlt");
        QTest::newRow("keine Datenbank") << QStringLiteral("keineDatei");
    }

    void vorgabenOhneTabelle() {
        QFETCH(QString, fall);
        TestDatenbank db;
        if (fall == QLatin1String("fehlt")) {
            db.sql(QStringLiteral("DROP TABLE T_Uhrzeit"));
            db.sql(QStringLiteral("DROP TABLE T_Wannen"));
        } else if (fall == QLatin1String("keineDatei")) {
            // DbPfad points to a file that does not exist, inside the test directory.
            global().DbPfad = db.verzeichnis() + QStringLiteral("/db/fehlt.dat");
        }
        SkriptDialoge d;
        Eingabe e;
        UhrzeitEinrichten(e.CmbAusAb);
        WannenEinrichten(e.CmbWanVor);
        QCOMPARE(e.CmbAusAb->count(), 0);
        QCOMPARE(e.CmbWanVor->count(), 0);
        QVERIFY(d.aufrufe.isEmpty());
        // Trying to open the missing file must not create it.
        QVERIFY(!QFileInfo::exists(db.verzeichnis() + QStringLiteral("/db/fehlt.dat")));
        // The clerk can still type a time.
        e.CmbAusAb->setEditText(QStringLiteral("7:00"));
        QCOMPARE(e.CmbAusAb->currentText(), QStringLiteral("7:00"));
    }

    // More records than a 16-bit counter could count all arrive.
    void vorgabenGrosseTabelle() {
        TestDatenbank db;
        // The recursive query inserts "Wanne 1" to "Wanne 40000", more than 32767 rows.
        db.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 40000) INSERT INTO T_Wannen SELECT 'Wanne ' || i FROM n"));
        Eingabe e;
        WannenEinrichten(e.CmbWanVor);
        QCOMPARE(e.CmbWanVor->count(), 40000);
        // Sorted by characters, "Wanne 10" comes right after "Wanne 1", and "Wanne 9999" comes
        // last.
        QCOMPARE(e.CmbWanVor->itemText(0), QStringLiteral("Wanne 1"));
        QCOMPARE(e.CmbWanVor->itemText(1), QStringLiteral("Wanne 10"));
        QCOMPARE(e.CmbWanVor->itemText(39999), QStringLiteral("Wanne 9999"));
    }
};

// QTEST_MAIN creates the QApplication and runs each slot, once per row of its _data slot.
QTEST_MAIN(TestEingabe)
#include "tst_eingabe.moc"
