/*
 * Drives the lookup program's grid windows (order search, client search and the two preset
 * editors) through Qt Test against a throw-away database, checking what the clerk sees, what is
 * stored and which dialogs were asked. The helpers in the anonymous namespace seed known rows,
 * open a window through lade with the main window's input form, and leave it again so that its
 * deferred deletion runs. Most tests follow one order: a TestDatenbank first, then SkriptDialoge
 * to record and answer every message box, then a Haupt whose input form receives take-overs, then
 * the window. Each test ends by leaving the window, so no grid window carries over into the next
 * test. Window sizes and column widths go to the settings file that initTestCase isolates, and
 * vergissFenster clears them where a test needs design sizes.
 */
#include "aufzeichnung.h"
#include "datensteuerung.h"
#include "druckauszug.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "gitterfenster.h"
#include "melde.h"
#include "schema.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "testhilfe.h"
#include "treiber.h"
#include "twips.h"
#include "verbindung.h"
#include "vorgabefenster.h"
#include "vorgaben.h"
#include "zellmaler.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace lookup;

namespace {

// Opens a window of kind f over the main window's input form, prefilling its filter boxes with
// texte in order. The cast gives null when the loaded window is not a T; the assert catches that
// only in builds where Q_ASSERT is active.
template <typename T> T* oeffne(Fenster f, Haupt& h, const QStringList& texte = {}) {
    auto* w = qobject_cast<T*>(lade(f, h.eingabe, texte));
    Q_ASSERT(w);
    return w;
}

// Leaves the window and lets its deletion run; the window says once that it was left.
void verlasse(GitterFenster* w, bool uebernehmen) {
    // The guard turns null once the window is deleted, which is how the helper proves the leave
    // really destroyed it.
    QPointer<GitterFenster> p(w);
    // The spy must exist before the leave, or the signal emitted during DatenUebernehmen would be
    // missed.
    QSignalSpy verlassen(w, &GitterFenster::verlassen);
    // With true the current row is taken over into the input form before leaving; with false the
    // window is only left, though an edited row may still be asked for.
    w->DatenUebernehmen(uebernehmen);
    // A window removed with deleteLater is only destroyed when the posted DeferredDelete events
    // are delivered; without this call the guard would still point at a live window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A failing check in this helper returns from the helper only; the calling test goes on but is
    // marked failed.
    QVERIFY(p.isNull());
    QCOMPARE(verlassen.count(), 1);
}

// Collects the shown texts of one field for every counted row, from 0 up to anzahl. The empty new
// row of an editable table is not counted by anzahl, so it never appears; reading each index also
// makes the model fetch every page of the result.
QStringList spalte(GitterFenster* w, const QString& feld) {
    QStringList werte;
    Tabellenmodell* m = w->modell();
    const int c = m->spalteVon(feld);
    for (int r = 0; r < m->anzahl(); ++r)
        werte << m->index(r, c).data().toString();
    return werte;
}

// A small, known set of rows: five tub models, five times, three clients, two orders.
void kleineDaten(TestDatenbank& db) {
    // Five tub presets and five time presets, in this stored order; the preset windows show them
    // as rows 0 to 4.
    db.sql("INSERT INTO T_Wannen VALUES ('Stahlwanne 170 x 75'), ('Acrylwanne 170 x 70'), "
           "('Duschtasse 80 x 80'), ('Duschtasse 90 x 90'), ('Eckwanne 140 x 140')");
    db.sql("INSERT INTO T_Uhrzeit VALUES ('7:30'), ('8:00'), ('10:00'), ('13:00'), "
           "('ganztägig')");
    // A_Privat uses -1 for a private client and 0 for a firm, so the first and third clients are
    // firms and the second is private; their A_ID values are 1, 2 and 3 in insertion order.
    db.sql("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, A_Hausnummer, A_Telefon, "
           "A_Privat) VALUES ('Wohnbau Nord GmbH', 'Hamburg', 'Hafenstraße', '12', '040 123456', "
           "0), ('Müller, Erika', 'Köln', 'Domgasse', '3a', '0221 98765', -1), "
           "('Siedlungswerk Süd eG', 'München', 'Isarweg', '45', '089 555123', 0)");
    // Two orders: the first (Hamburg) refers to client 1, the second (Köln) to client 2.
    // AustauschAm is stored in ISO form while AuftragVom and MessenAm are stored dotted;
    // Innen/Aussen 1 and 3, Telefonisch -1 and 0, and Leerwohnung 0 and -1 give the grid's word
    // columns one value of each kind.
    db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, M_Telefon, "
           "\"Innen/Aussen\", Wannenvorschlag, BemErkung, AustauschAm, AustauschAb, Schutz, "
           "AuftragVom, Telefonisch, MessenAm, Leerwohnung, \"L_Schlüssel\", L_Wohnung, L_Tel, "
           "M_Privat, A_ID) VALUES ('Schröder', 'Hamburg', 'Elbchaussee', '7', '040 777888', 1, "
           "'Stahlwanne 170 x 75', 'Bitte vorher anrufen.', '2026-12-21', '8:00', 1, "
           "'10.12.2026', -1, '15.12.2026', 0, NULL, NULL, NULL, 0, 1), ('Yılmaz', 'Köln', "
           "'Ringstraße', '21', '0221 444333', 3, NULL, NULL, NULL, NULL, NULL, '11.12.2026', 0, "
           "NULL, -1, 'Hausmeister Becker', 'EG links', '0221 111222', -1, 2)");
}

// The caption the grid shows before a row is made current, for example "Datensätze : 2" for the
// two orders of kleineDaten; once a row is current the window's own prefix replaces it.
QString datensaetze(qint64 n) {
    return QStringLiteral("Datensätze : ") + QString::number(n);
}

// Doubles every single quote in the name so a name such as one with an apostrophe still forms a
// valid literal. The first arg fills %1 and %2 with name and town, the second fills %3 with the
// kind, -1 for private and 0 for a firm.
void kunde(TestDatenbank& db, const QString& name, const QString& ort, int privat) {
    db.sql(QStringLiteral("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, "
                          "A_Hausnummer, A_Telefon, A_Privat) VALUES ('%1', '%2', 'Weg', '1', "
                          "'0', %3)")
               .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")), ort)
               .arg(privat));
}

// The grid windows start at their design size with the automatic column widths.
void vergissFenster() {
    // Drops the whole "Fenster" group of the settings file, which holds each window kind's size,
    // maximised state and column widths.
    QSettings(einstellung::einstellungsDatei(), QSettings::IniFormat).remove("Fenster");
}

// Turns the toolbar into a list of action keys, writing "-" for each action without a key, so the
// layout of buttons and separators can be compared as one list.
QStringList toolbarKeys(GitterFenster* w) {
    QStringList keys;
    for (QAction* a : w->Toolbar1->actions())
        keys << (a->data().toString().isEmpty() ? QStringLiteral("-") : a->data().toString());
    return keys;
}

// Three more orders behind the two of kleineDaten: Adler (Hamburg), Berg (Köln), Zander (Hamburg).
void fuenfAuftraege(TestDatenbank& db) {
    // The two orders of kleineDaten come first, so the five orders have rowids 1 to 5 and stored
    // rows 0 to 4 in the grid.
    kleineDaten(db);
    db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Telefon) VALUES ('Adler', "
           "'Hamburg', 'Weg', '1'), ('Berg', 'Köln', 'Weg', '2'), ('Zander', 'Hamburg', 'Weg', "
           "'3')");
}

// The order number of the order with this tenant.
qint64 auftragsnummer(TestDatenbank& db, const QString& name) {
    // The name is put into the query as it stands, so callers pass names without quotes.
    return db
        .wert(
            QStringLiteral("SELECT \"Auftragsnummer\" FROM T_Gesamt WHERE M_Name = '%1'").arg(name))
        .toLongLong();
}

} // namespace

// Each private slot is one test run in declaration order; a slot ending in _data supplies the rows
// for the test of the same name, and QFETCH reads the current row's columns.
class TestLookup : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every window opened by any test reads and writes the
    // settings isoliereEinstellungen sets up, the inode check of groesseGemerkt included.
    void initTestCase() { isoliereEinstellungen(); }

    // A message box shown while no window is active (right after a question closed) has no
    // parent; closing it must not end the program while a grid window is open and the main
    // window hidden (the grid window then closed as if the clerk had left it).
    void meldungOhneAktivesFensterBeendetNichts() {
        TestDatenbank db;
        kleineDaten(db);
        Haupt h;
        // A guarded pointer, so the final check can tell whether the window was destroyed while
        // the box was closing.
        QPointer<GitterFenster> w = oeffne<frmAlles>(Fenster::Alles, h);
        w->show();
        // A close of the last visible window would raise lastWindowClosed, which is what ends a Qt
        // application whose windows quit on close.
        QSignalSpy zuletzt(qApp, &QGuiApplication::lastWindowClosed);
        // Clears the active window to reproduce a box shown right after another dialog closed,
        // when nothing is active to become its parent.
        QApplication::setActiveWindow(nullptr);
        bool beendet = true;
        // The box is modal and blocks inside hinweis, so the check runs from a timer inside the
        // box's own event loop. If no modal box appears, beendet stays true and the test fails, so
        // a box that was never shown cannot pass.
        QTimer::singleShot(100, [&beendet] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                // a box without a parent that would end the program when it closes
                beendet = !box->parentWidget() && box->testAttribute(Qt::WA_QuitOnClose);
                box->close();
            }
        });
        // The real QtDialoge, not the scripted ones, so an actual message box is created and
        // closed.
        QtDialoge().hinweis(QStringLiteral("Der Wert wurde inzwischen geändert."),
                            Dialoge::Symbol::Ausruf, {});
        // Delivers whatever the closing box posted, such as a quit request, before the checks look
        // at the outcome.
        QCoreApplication::processEvents();
        QVERIFY(!beendet);
        QCOMPARE(zuletzt.count(), 0);
        QVERIFY(!w.isNull() && w->isVisible());
        verlasse(w, false);
    }

    // A preset editor follows another workstation's presets (its new empty row stays last, a row
    // being typed keeps its text), and so does the main window's list, keeping what the clerk
    // typed into the box.
    void vorgabenAuffrischen() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        // The time box of the main window is the list whose refresh must keep what the clerk is
        // typing.
        QComboBox* cmb = h.eingabe->CmbAusAb;
        UhrzeitEinrichten(cmb);
        // A half-typed entry with the cursor after its first character; both must survive the
        // refresh unchanged.
        cmb->setEditText("9:1");
        cmb->lineEdit()->setCursorPosition(1);
        auto* w = oeffne<frmUhrzeit>(Fenster::Uhrzeit, h);
        Tabellenmodell* m = w->modell();
        // Row 5 is the empty new row after the five stored times; typing into it keeps the value
        // in the model without storing it.
        w->setzeAktuelleZeile(5);
        QVERIFY(m->setData(m->index(5, 0), QStringLiteral("17:00"))); // typing a new row
        // Another workstation adds one time and removes another while the window is open.
        db.sql("INSERT INTO T_Uhrzeit VALUES ('6:00')");
        db.sql("DELETE FROM T_Uhrzeit WHERE Uhrzeit = '13:00'");
        // The window does not look at the table by itself; only this call reads it afresh.
        w->auffrischen();
        // Five stored rows after the refresh: 5 + 1 - 1; the row being typed is not counted until
        // it is stored.
        QCOMPARE(m->anzahl(), qint64(5));
        QStringList werte;
        for (int r = 0; r < m->rowCount(); ++r)
            werte << m->index(r, 0).data().toString();
        // Stored order for the rows read, and the typed new row still last with its text.
        QCOMPARE(werte, (QStringList{"7:30", "8:00", "10:00", "ganztägig", "6:00", "17:00"}));
        QVERIFY(m->istNeueZeile(5));
        QCOMPARE(w->gitterCaption(), "Vorschläge : 5");

        // Returns true when the list had to change. The list comes out sorted by text, so "10:00"
        // sorts before "6:00" and "7:30".
        QVERIFY(ListeAuffrischen(cmb, "T_Uhrzeit", "Uhrzeit"));
        QStringList liste;
        for (int i = 0; i < cmb->count(); ++i)
            liste << cmb->itemText(i);
        QCOMPARE(liste, (QStringList{"10:00", "6:00", "7:30", "8:00", "ganztägig"}));
        QCOMPARE(cmb->currentText(), QStringLiteral("9:1"));
        QCOMPARE(cmb->lineEdit()->cursorPosition(), 1);
        // Called again with nothing changed in the table, the box is left alone and the call says
        // so.
        QVERIFY(!ListeAuffrischen(cmb, "T_Uhrzeit", "Uhrzeit")); // nothing new: left alone
        // Leaving the new row stores it; the scripted dialogs answer the save question with yes,
        // so the table then holds six times.
        w->setzeAktuelleZeile(0);
        QCOMPARE(db.wert("SELECT count(*) FROM T_Uhrzeit").toInt(), 6);
        verlasse(w, false);
    }

    // Another workstation's store reaches an open order search: the count, the rows and the
    // caption follow; the current row and the selection stay on their order (not on their
    // place), and a filter and an order stay as the clerk set them.
    void auffrischen_data() {
        // Each row gives the state before the other workstation acts, its statements, the names
        // shown afterwards and the name of the current row afterwards.
        QTest::addColumn<QString>("vorher");    // "", "filter Hamburg", "sortiert"
        QTest::addColumn<QStringList>("sql");   // what the other workstation does
        QTest::addColumn<QStringList>("namen"); // the tenants the grid shows afterwards
        QTest::addColumn<QString>("aktuell");   // the tenant of the current row ("": none)
        // Without a filter the current row is the fourth order, so the new order is appended and
        // the current row stays on it.
        QTest::newRow("neuer Auftrag")
            << ""
            << QStringList{"INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES ('Neumann', "
                           "'Hamburg')"}
            << QStringList{"Schröder", "Yılmaz", "Adler", "Berg", "Zander", "Neumann"} << "Berg";
        // Two orders before the current one are gone; the current row moves up with its order
        // instead of staying at its old place.
        QTest::newRow("davor gelöscht")
            << "" << QStringList{"DELETE FROM T_Gesamt WHERE M_Name IN ('Schröder', 'Adler')"}
            << QStringList{"Yılmaz", "Berg", "Zander"} << "Berg";
        // When the current order itself is gone there is no current row and no selection.
        QTest::newRow("aktueller gelöscht")
            << "" << QStringList{"DELETE FROM T_Gesamt WHERE M_Name = 'Berg'"}
            << QStringList{"Schröder", "Yılmaz", "Adler", "Zander"} << "";
        QTest::newRow("geändert") << ""
                                  << QStringList{"UPDATE T_Gesamt SET M_Name = 'Berger' "
                                                 "WHERE M_Name = 'Berg'"}
                                  << QStringList{"Schröder", "Yılmaz", "Adler", "Berger", "Zander"}
                                  << "Berger";
        // The filter keeps only Hamburg orders: of the three before, the first is deleted, the new
        // Hamburg order joins and the Köln one stays out, giving the two remaining Hamburg orders
        // plus the new one.
        QTest::newRow("Filter bleibt")
            << "filter Hamburg"
            << QStringList{"INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES ('Neumann', "
                           "'Hamburg'), ('Otto', 'Köln')",
                           "DELETE FROM T_Gesamt WHERE M_Name = 'Schröder'"}
            << QStringList{"Adler", "Zander", "Neumann"} << "Zander";
        // A search for a piece of text is read page by page: it follows the same way.
        QTest::newRow("Teilsuche bleibt")
            << "filter *der*"
            << QStringList{"INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES ('Oder', "
                           "'Hamburg'), ('Otto', 'Köln')",
                           "DELETE FROM T_Gesamt WHERE M_Name = 'Schröder'"}
            << QStringList{"Zander", "Oder"} << "Zander";
        // With the ascending name sort kept, the two new names take their sorted places instead of
        // being appended.
        QTest::newRow("Ordnung bleibt")
            << "sortiert"
            << QStringList{"INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES ('Bauer', 'Bonn'), "
                           "('Ahrens', 'Bonn')"}
            << QStringList{"Adler", "Ahrens", "Bauer", "Berg", "Schröder", "Yılmaz", "Zander"}
            << "Berg";
    }
    void auffrischen() {
        QFETCH(QString, vorher);
        QFETCH(QStringList, sql);
        QFETCH(QStringList, namen);
        QFETCH(QString, aktuell);
        TestDatenbank db;
        fuenfAuftraege(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        const int name = m->spalteVon("M_Name");
        // The town box filters on its start, leaving the three Hamburg orders of fuenfAuftraege.
        if (vorher == "filter Hamburg") {
            w->Text1[1]->setText("Hamburg");
            w->FilterEin();
        } else if (vorher == "filter *der*") {
            // A leading and trailing star make a search for the piece anywhere in the name.
            w->Text1[0]->setText("*der*");
            w->FilterEin();
            // Both engines read it page by page (its rows are more than one in a hundred).
            QVERIFY(w->modell()->quelle().seitenweise());
        } else if (vorher == "sortiert") {
            // Sorts ascending by name explicitly, since an earlier test may have left modifier
            // keys that would turn a header click descending.
            QVERIFY(m->sortiere(name, false)); // ascending whatever keys an earlier test left
        }
        const QString titel = w->windowTitle();
        // The filtered results do not contain the fourth order, so filter cases use the last
        // Hamburg order as the current row instead.
        const QString ziel = vorher.startsWith("filter") ? "Zander" : "Berg";
        // The row is found by name in the grid as currently shown, filtered or sorted.
        w->setzeAktuelleZeile(spalte(w, "M_Name").indexOf(ziel));
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        // Selects the whole current row, so the check afterwards can tell whether the selection
        // followed its order.
        t->selectionModel()->select(t->currentIndex(),
                                    QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
        // Painting the viewport makes the grid read the rows in view, as a clerk looking at them
        // would.
        t->viewport()->grab();
        const QStringList vorherNamen = spalte(w, "M_Name");
        for (const QString& s : std::as_const(sql))
            db.sql(s);
        // Before the refresh the window still shows what it read, however the table has changed
        // meanwhile.
        QCOMPARE(spalte(w, "M_Name"), vorherNamen); // nothing read afresh yet

        w->auffrischen();
        QCOMPARE(spalte(w, "M_Name"), namen);
        QCOMPARE(m->anzahl(), qint64(namen.size()));
        // The caption ends with the new count, whatever prefix the window uses for it.
        QVERIFY2(w->gitterCaption().endsWith(" : " + QString::number(namen.size())),
                 qPrintable(w->gitterCaption()));
        QCOMPARE(w->windowTitle(), titel);
        const int z = w->aktuelleZeile();
        // A current row of -1 means none, compared as an empty name.
        QCOMPARE(z < 0 ? QString() : m->index(z, name).data().toString(), aktuell);
        QStringList markiert;
        for (const QModelIndex& i : t->selectionModel()->selectedRows())
            markiert << m->index(i.row(), name).data().toString();
        QCOMPARE(markiert, aktuell.isEmpty() ? QStringList{} : QStringList{aktuell});
        // "jump to the last row" lands on the last order of the result
        w->Data1->letzter();
        QCOMPARE(m->index(w->aktuelleZeile(), name).data().toString(), namen.last());
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w, false);
    }

    // A text search whose kept counts were written past (a client outside the program): the
    // grid notices it on the rows it paints and reads the result afresh by itself, so the caption
    // and the rows agree and no row stays empty.
    void teilsucheKorrigiertSich() {
        TestDatenbank db;
        // The kept counts are a table of the file engine, so the corruption below cannot be made
        // on a server.
        if (testAufServer())
            QSKIP("the file's counts");
        kleineDaten(db);
        QStringList zeilen;
        // Padded to three digits, so the names sort in the same order as their numbers, 000 to
        // 249.
        for (int i = 0; i < 250; ++i)
            zeilen << QStringLiteral("('Oder %1', 'Ort')").arg(i, 3, 10, QLatin1Char('0'));
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES " + zeilen.join(", "));
        // Raises the stored count of one value by four, so the kept counts promise 254 matches
        // while only 250 rows exist.
        db.sql("UPDATE vardel_werte_T_Gesamt_M_Name SET \"Anzahl\" = \"Anzahl\" + 4 WHERE "
               "\"Wert\" = 'Oder 100'");
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        w->Text1[0]->setText("*oder*");
        w->FilterEin();
        QVERIFY(m->quelle().seitenweise());
        // The first count trusts the kept counts: 250 real rows plus the four written past them.
        QCOMPARE(m->anzahl(), qint64(254));
        // The clerk scrolls through the result.
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        // Scrolls through the whole result in steps of 20 rows, painting each screen, so every
        // page is read and the missing rows are met.
        for (int oben = 0; oben < 254; oben += 20) {
            t->verticalScrollBar()->setValue(oben);
            t->viewport()->grab();
        }
        // Retried until it holds, as the grid reads the result afresh on its own once it notices
        // the gap.
        QTRY_COMPARE(m->anzahl(), qint64(250));
        // After reading afresh the result is held without paging, so counts and rows come from the
        // same read.
        QVERIFY(!m->quelle().seitenweise());
        QVERIFY2(w->gitterCaption().endsWith(" : 250"), qPrintable(w->gitterCaption()));
        // The two replacements turn each inserted value list back into the bare name, giving the
        // 250 names in order.
        QCOMPARE(spalte(w, "M_Name"),
                 zeilen.replaceInStrings("('", "").replaceInStrings("', 'Ort')", ""));
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w, false);
    }

    // An open cell editor stays open across a refresh, with the text typed so far, on its order
    // (rows before it were deleted meanwhile); the row at the top of the grid stays at the top.
    void auffrischenMitOffenemEditor() {
        TestDatenbank db;
        kleineDaten(db);
        QStringList zeilen;
        // 300 extra orders, so that scrolling to the middle leaves rows above the view.
        for (int i = 0; i < 300; ++i)
            zeilen << QStringLiteral("('Mieter %1', 'Ort')").arg(i);
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES " + zeilen.join(", "));
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        const int tel = m->spalteVon("M_Telefon");
        // Scrolls 150 rows down; the top row of the view is noted so the refresh can be checked
        // not to move it.
        t->verticalScrollBar()->setValue(150);
        const int oben = t->rowAt(0);
        const QString obenName = m->index(oben, 0).data().toString();
        // The phone cell two rows below the top, whose editor will stay open across the refresh.
        const QModelIndex zelle = m->index(oben + 2, tel);
        const QString name = m->index(zelle.row(), m->spalteVon("M_Name")).data().toString();
        t->setCurrentIndex(zelle);
        t->edit(zelle);
        QVERIFY(t->editorOffen());
        // Depending on the delegate the editor may not be registered as an index widget, so the
        // focused line edit is taken instead.
        auto* editor = qobject_cast<QLineEdit*>(t->indexWidget(zelle));
        if (!editor)
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText("040 99");

        // Three rows above the open editor disappear, shifting its order three rows up.
        db.sql("DELETE FROM T_Gesamt WHERE M_Name IN ('Mieter 0', 'Mieter 1', 'Mieter 2')");
        w->auffrischen();
        // 302 rows before, 3 deleted, 299 counted.
        QCOMPARE(m->anzahl(), qint64(299));
        QVERIFY(t->editorOffen());
        QCOMPARE(editor->text(), QStringLiteral("040 99"));
        // The current cell follows its order three rows up rather than staying at the same row
        // number.
        QCOMPARE(t->currentIndex().row(), zelle.row() - 3);
        QCOMPARE(m->index(t->rowAt(0), 0).data().toString(), obenName);

        // Closing the editor hands its text to the row, and moving to another row stores it; the
        // scripted dialogs answer yes.
        t->schliesseEditor();
        w->setzeAktuelleZeile(0);
        QCOMPARE(
            db.wert(QStringLiteral("SELECT M_Telefon FROM T_Gesamt WHERE M_Name = '%1'").arg(name))
                .toString(),
            QStringLiteral("040 99"));
        verlasse(w, false);
    }

    // A window that cannot read keeps its rows and says so in its caption, with no message box;
    // readable again, it catches up by itself.
    void nichtLesbar() {
        TestDatenbank db;
        fuenfAuftraege(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        const QString titel = w->windowTitle();
        // The reason is appended to the title once; a second call with the same reason does not
        // append it again.
        w->setzeLesbar(false, "keine Verbindung zur Datenbank");
        QCOMPARE(w->windowTitle(), titel + " (nicht aktuell: keine Verbindung zur Datenbank)");
        w->setzeLesbar(false, "keine Verbindung zur Datenbank");
        QCOMPARE(w->windowTitle(), titel + " (nicht aktuell: keine Verbindung zur Datenbank)");
        // A change made while the window cannot read, which the window must pick up when it can
        // read again.
        db.sql("INSERT INTO T_Gesamt (M_Name) VALUES ('Neumann')");
        // Readable again, the window drops the note from its title and reads the table afresh: six
        // orders.
        w->setzeLesbar(true, {});
        QCOMPARE(w->windowTitle(), titel);
        QCOMPARE(w->modell()->anzahl(), qint64(6));
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w, false);
    }

    // A grid edit never overwrites unseen what another workstation stored after the window read
    // the row: the cell shows the stored value and the clerk is told who changed it and when.
    void keinVerlorenesUpdate_data() {
        // Each row names the other workstation's statements, whether the window refreshes while an
        // editor is open, the phone and town stored afterwards, the expected notice and the names
        // shown.
        QTest::addColumn<QStringList>("anderer"); // the other workstation, after this one read
        QTest::addColumn<bool>("auffrischen");    // a refresh while the editor is open
        QTest::addColumn<QString>("telefon");     // M_Telefon of Berg afterwards
        QTest::addColumn<QString>("ort");         // M_Wohnort of Berg afterwards
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QStringList>("namen"); // the grid afterwards
        const QStringList alle{"Schröder", "Yılmaz", "Adler", "Berg", "Zander"};
        // The other workstation sets the phone of the fourth order, whose stored value was "2", to
        // "040 2".
        const QString telefonVonBuero2 =
            "UPDATE T_Gesamt SET M_Telefon = '040 2' WHERE M_Name = 'Berg'";
        // A history row for that change; %1 becomes the order number and %2 the time, filled in by
        // the test.
        const QString verlauf =
            "INSERT INTO \"vardel_verlauf\" (\"Auftragsnummer\", \"Zeit\", "
            "\"Benutzer\", \"Arbeitsplatz\", \"Feld\", \"Alt\", \"Neu\") VALUES (%1, "
            "'%2', 'buero2', 'BUERO2', 'M_Telefon', '2', '040 2')";
        // Nobody else wrote, so this workstation's "040 1" is stored without a notice.
        QTest::newRow("niemand dazwischen") << QStringList{} << false << "040 1"
                                            << "Köln"
                                            << "" << alle;
        // The same field changed elsewhere: the stored value wins and the notice names
        // workstation, user and time from the history row.
        QTest::newRow("gleiches Feld") << QStringList{telefonVonBuero2, verlauf} << false << "040 2"
                                       << "Köln"
                                       << "Der Wert wurde inzwischen an Arbeitsplatz BUERO2 "
                                          "(Benutzer buero2, 10:42) geändert."
                                       << alle;
        QTest::newRow("gleiches Feld, aufgefrischt")
            << QStringList{telefonVonBuero2, verlauf} << true << "040 2"
            << "Köln"
            << "Der Wert wurde inzwischen an Arbeitsplatz BUERO2 (Benutzer buero2, 10:42) "
               "geändert."
            << alle;
        // Without a history row the notice can only say that another workstation changed the
        // value.
        QTest::newRow("gleiches Feld ohne Verlauf")
            << QStringList{telefonVonBuero2} << false << "040 2"
            << "Köln"
            << "Der Wert wurde inzwischen an einem anderen Arbeitsplatz geändert." << alle;
        // A different field changed elsewhere: this workstation's phone is stored and the other
        // town is kept too.
        QTest::newRow("anderes Feld")
            << QStringList{"UPDATE T_Gesamt SET M_Wohnort = 'Bonn' WHERE M_Name = 'Berg'"} << false
            << "040 1"
            << "Bonn"
            << "" << alle;
        // The order was deleted elsewhere: nothing is stored, and the row disappears from the
        // grid.
        QTest::newRow("gelöscht") << QStringList{"DELETE FROM T_Gesamt WHERE M_Name = 'Berg'"}
                                  << false << ""
                                  << ""
                                  << "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz "
                                     "gelöscht; die Änderung wurde nicht gespeichert."
                                  << QStringList{"Schröder", "Yılmaz", "Adler", "Zander"};
    }
    void keinVerlorenesUpdate() {
        QFETCH(QStringList, anderer);
        QFETCH(bool, auffrischen);
        QFETCH(QString, telefon);
        QFETCH(QString, ort);
        QFETCH(QString, meldung);
        QFETCH(QStringList, namen);
        TestDatenbank db;
        fuenfAuftraege(db);
        // 10:42 today at UTC+1, written in ISO form as the history's time.
        const QString zeit = QDateTime(QDate::currentDate(), QTime(10, 42))
                                 .toOffsetFromUtc(3600)
                                 .toString(Qt::ISODate);
        // The notice shows the time in local time, so the expected text is built from the same
        // instant converted; in a zone at UTC+2, for example, it shows 11:42.
        const QString verlaufZeit =
            QDateTime::fromString(zeit, Qt::ISODate).toLocalTime().toString("HH:mm");
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        const int berg = spalte(w, "M_Name").indexOf("Berg");
        const QModelIndex zelle = m->index(berg, m->spalteVon("M_Telefon"));
        w->setzeAktuelleZeile(berg);
        // Painting the row means the window has read it, so the other workstation writes after
        // this one read.
        t->viewport()->grab(); // the clerk sees the row
        // In the refresh case the editor opens before the other workstation writes, and must
        // survive the refresh.
        if (auffrischen) {
            t->setCurrentIndex(zelle);
            t->edit(zelle);
            QVERIFY(t->editorOffen());
        }
        for (const QString& s : std::as_const(anderer))
            db.sql(s.contains("%1") ? s.arg(auftragsnummer(db, "Berg")).arg(zeit) : s);
        if (auffrischen) {
            w->auffrischen();
            QVERIFY(t->editorOffen());
            t->schliesseEditor();
        }
        // This workstation's edit of the phone, made after the other one wrote.
        QVERIFY(m->setData(zelle, QStringLiteral("040 1")));
        // Moving to another row stores the edit; the check against the other workstation's value
        // happens here.
        w->setzeAktuelleZeile(0);

        QStringList hinweise;
        // Only notices count; the save question also asked here is left out.
        for (const auto& a : std::as_const(d.aufrufe))
            if (a.art == "hinweis")
                hinweise << a.text;
        QString erwartet = meldung;
        erwartet.replace("10:42", verlaufZeit);
        QCOMPARE(hinweise, meldung.isEmpty() ? QStringList{} : QStringList{erwartet});
        QCOMPARE(db.wert("SELECT M_Telefon FROM T_Gesamt WHERE M_Name = 'Berg'").toString(),
                 telefon);
        QCOMPARE(db.wert("SELECT M_Wohnort FROM T_Gesamt WHERE M_Name = 'Berg'").toString(), ort);
        // what this workstation wrote is in the order's history, and nothing else
        QCOMPARE(db.wert("SELECT count(*) FROM \"vardel_verlauf\" WHERE \"Neu\" = '040 1'").toInt(),
                 telefon == "040 1" ? 1 : 0);
        QCOMPARE(spalte(w, "M_Name"), namen);
        // The deleted order is not found, so its phone is checked only when it is still shown.
        const int b = spalte(w, "M_Name").indexOf("Berg");
        if (b >= 0)
            QCOMPARE(m->index(b, m->spalteVon("M_Telefon")).data().toString(), telefon);
        verlasse(w, false);
    }

    // The grid's cell painter leaves every pixel as the style's own delegate paints it: short
    // and cut texts, umlauts, right-aligned numbers, several lines, a selected cell, the current
    // cell with the focus, another colour and font, an empty cell, a window that is not active.
    void zellmalerWieStil_data() {
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<bool>("abwechselnd");
        QTest::addColumn<QString>("stil");
        for (const char* stil : {"fusion", "windows"}) {
            // Each style gets three rows: an active window, an inactive one, and an active one
            // with alternating row colours.
            QTest::newRow(QByteArray(stil) + " aktiv") << true << false << QString(stil);
            QTest::newRow(QByteArray(stil) + " inaktiv") << false << false << QString(stil);
            QTest::newRow(QByteArray(stil) + " abwechselnd") << true << true << QString(stil);
        }
    }
    void zellmalerWieStil() {
        QFETCH(bool, aktiv);
        QFETCH(bool, abwechselnd);
        QFETCH(QString, stil);
        // The style is owned here and outlives both views, each built and destroyed inside the
        // lambda.
        std::unique_ptr<QStyle> s(QStyleFactory::create(stil));
        QVERIFY(s);
        // Five rows of three columns; the twelve texts fill rows 0 to 3, with i / 3 as row and i %
        // 3 as column, and row 4 stays without items.
        QStandardItemModel m(5, 3);
        const QStringList texte{"Müller",
                                "Straße des 17. Juni 135",
                                "Ein langer Text, der nicht in die Zelle passt und gekürzt wird",
                                "1234",
                                "zwei\nZeilen",
                                "",
                                "ẞ Größe İ ſ",
                                "Москва 😀",
                                "x",
                                "Kö",
                                "rechts",
                                "Ende"};
        for (int i = 0; i < texte.size(); ++i)
            m.setItem(i / 3, i % 3, new QStandardItem(texte[i]));
        // Right alignment, a red text, a bold font and a yellow background each give the painter a
        // different branch to match.
        m.item(1, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m.item(3, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m.item(2, 2)->setForeground(Qt::red);
        QFont fett = m.item(3, 0)->font();
        fett.setBold(true);
        m.item(3, 0)->setFont(fett);
        m.item(0, 2)->setBackground(Qt::yellow);
        // Builds the same view for either delegate, so only the delegate differs between the two
        // images.
        const auto bild = [&](QAbstractItemDelegate* maler) {
            lookup::Tabellenansicht v;
            v.setStyle(s.get());
            v.setAlternatingRowColors(abwechselnd);
            v.setWordWrap(false);
            v.setModel(&m);
            v.setItemDelegate(maler);
            v.setColumnWidth(0, 120);
            v.setColumnWidth(1, 90);
            v.setColumnWidth(2, 60);
            v.resize(360, 200);
            v.show();
            if (aktiv) {
                v.activateWindow();
                v.setFocus();
            }
            // A current cell and a separately selected cell, both drawn with their own highlight.
            v.setCurrentIndex(m.index(1, 1));
            v.selectionModel()->select(m.index(2, 0), QItemSelectionModel::Select);
            // Lets the view lay itself out and apply activation before it is grabbed.
            QCoreApplication::processEvents();
            return v.grab().toImage();
        };
        QStyledItemDelegate wieStil;
        lookup::Zellmaler zellmaler;
        const QImage soll = bild(&wieStil);
        const QImage ist = bild(&zellmaler);
        QCOMPARE(ist.size(), soll.size());
        // Pixel-for-pixel equality of the two images.
        QVERIFY(ist == soll);
    }

    void fenster_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<bool>("aendern");
        QTest::addColumn<bool>("hinzufuegen");
        QTest::addColumn<bool>("loeschen");
        QTest::addColumn<QString>("praefix");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("tipps");
        // Search windows have ten toolbar entries: four keyed actions and six separators marked
        // "-".
        const QStringList suche{"verlassen", "-",        "-", "filtern", "-",
                                "-",         "kfiltern", "-", "-",       "zuordnen"};
        // Only the first and last of these tips are compared by the test.
        const QStringList sucheTipps{"Fenster Verlassen", "Filter Ein", "Filter Aus",
                                     "Daten übernehmen"};
        const QStringList vorgabe{"verlassen", "-", "-", "zuordnen"};
        // The client search: three clients, no editing, adding or deleting.
        QTest::newRow("frmAufgeber")
            << int(Fenster::Aufgeber) << "Auftraggeber [Kein Filter]" << 3 << false << false
            << false << "Krankenkassenanzahl : " << suche << sucheTipps;
        // The order search: two orders, editable but without adding or deleting.
        QTest::newRow("frmAlles") << int(Fenster::Alles) << "Gesamt [Kein Filter]" << 2 << true
                                  << false << false << "Krankenkassenanzahl : " << suche
                                  << sucheTipps;
        // The preset editors allow everything, and their first keyed action shows no tip.
        QTest::newRow("frmWannen")
            << int(Fenster::Wannen) << "Wannenvorschläge" << 5 << true << true << true
            << "Vorschläge : " << vorgabe << QStringList{"", "Daten übernehmen"};
        QTest::newRow("frmUhrzeit")
            << int(Fenster::Uhrzeit) << "Uhrzeitvorgaben" << 5 << true << true << true
            << "Vorschläge : " << vorgabe << QStringList{"", "Daten übernehmen"};
    }
    void fenster() {
        QFETCH(int, art);
        QFETCH(QString, titel);
        QFETCH(int, zeilen);
        QFETCH(bool, aendern);
        QFETCH(bool, hinzufuegen);
        QFETCH(bool, loeschen);
        QFETCH(QString, praefix);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, tipps);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        // A notice shown before loading, which a successful load must close.
        Melde::zeige(QStringLiteral("Daten werden sortiert"));
        auto* w = oeffne<GitterFenster>(Fenster(art), h);
        QVERIFY(!Melde::fenster()); // the load unloads the notice window
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), titel);
        // closed and maximised by its title bar; not minimised, as nothing else would be left
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));

        // every column of the table, with its field name as tooltip
        Tabellenmodell* m = w->modell();
        QVERIFY(m->columnCount() > 0);
        // The loop checks every column: a table field has its field name as tooltip and a
        // non-empty header.
        for (int c = 0; c < m->columnCount(); ++c) {
            // The order search's fitter is a column of its own after the table's.
            if (m->istZusatz(c)) {
                QCOMPARE(Fenster(art), Fenster::Alles);
                QCOMPARE(c, int(m->felder().size()));
                QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Monteur"));
                continue;
            }
            QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     m->felder().at(c));
            QVERIFY(!m->headerData(c, Qt::Horizontal).toString().isEmpty());
        }

        // Form_Activate sets the plain record count caption and the grid's design height of 2500
        // twips.
        w->Form_Activate();
        QCOMPARE(w->gitterCaption(), datensaetze(zeilen));
        QCOMPARE(w->grdDataGrid->height(), twipsZuPixel(2500));
        // Once a row is current the caption uses the window's prefix, and the navigator counts
        // from 1, so row 1 shows "Record: 2".
        w->setzeAktuelleZeile(1);
        QCOMPARE(w->gitterCaption(), praefix + QString::number(zeilen));
        QCOMPARE(w->Data1->caption(), QStringLiteral("Record: 2"));

        // rights
        QCOMPARE(bool(m->flags(m->index(0, 0)) & Qt::ItemIsEditable), aendern);
        // A table that allows adding shows one more row than it counts: the empty new row.
        QCOMPARE(m->rowCount(), zeilen + (hinzufuegen ? 1 : 0));
        QCOMPARE(w->einstellung().rechte.loeschen, loeschen);
        // A window without the right to delete refuses the deletion, and the count below stays the
        // same.
        if (!loeschen)
            QVERIFY(!w->loescheZeile(0));
        QCOMPARE(m->anzahl(), qint64(zeilen));

        // toolbar, menus
        QCOMPARE(toolbarKeys(w), keys);
        QStringList gezeigt;
        for (QAction* a : w->Toolbar1->actions())
            if (!a->data().toString().isEmpty())
                gezeigt << a->toolTip();
        // A first tip written as empty means the first keyed action shows no tip.
        if (tipps.first().isEmpty())
            QCOMPARE(gezeigt.first(), QString());
        else
            QCOMPARE(gezeigt.first(), tipps.first());
        QCOMPARE(gezeigt.last(), tipps.last());
        QCOMPARE(w->M_D->title(), QStringLiteral("&Datei"));
        QCOMPARE(w->M_D1[0]->text(), QStringLiteral("Ü&bernehmen"));
        QVERIFY(w->M_D1[1]->isSeparator());
        QCOMPARE(w->M_D1[2]->text(), QStringLiteral("&Beenden"));
        // Only search windows cast to SuchFenster, and that must agree with the window's own
        // setting.
        auto* s = qobject_cast<SuchFenster*>(w);
        QCOMPARE(s != nullptr, w->einstellung().suchfenster);
        // Search windows have a filter menu beside the file menu.
        QCOMPARE(w->menuBar()->actions().size(), s ? 2 : 1);
        if (s) {
            QCOMPARE(s->M_K->title(), QStringLiteral("&Filter"));
            QCOMPARE(s->M_K1[0]->text(), QStringLiteral("&An"));
            QVERIFY(!s->M_K1[0]->isChecked());
        }

        // the separator does nothing; "&Beenden" leaves the window
        QSignalSpy verlassen(w, &GitterFenster::verlassen);
        // Triggering the separator entry must do nothing, and the window stays visible.
        w->M_D1[1]->trigger();
        QVERIFY(w->isVisible());
        QPointer<GitterFenster> p(w);
        // The "&Beenden" entry leaves the window, which is then deleted once deferred deletes run.
        w->M_D1[2]->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.isNull());
        QCOMPARE(verlassen.count(), 1);
        QVERIFY(d.aufrufe.isEmpty());
    }

    // Columns captioned in words; truth values and options shown as words, while the model
    // keeps the stored number for the editor.
    void spaltenInWorten_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<QVariant>("gespeichert");
        const int alles = int(Fenster::Alles);
        // Plain text fields show what is stored.
        QTest::newRow("Name") << alles << "M_Name"
                              << "Name" << 0 << "Schröder" << QVariant("Schröder");
        QTest::newRow("Bemerkung leer") << alles << "BemErkung"
                                        << "Bemerkung" << 1 << "" << QVariant("");
        // A date stored in ISO form is shown dotted.
        QTest::newRow("Austausch am")
            << alles << "AustauschAm"
            << "Austausch am" << 0 << "21.12.2026" << QVariant("21.12.2026");
        // The place option 1 is shown as "Innen" and 3 as "Nicht bekannt", while the edit role
        // still gives the stored number.
        QTest::newRow("Innen") << alles << "Innen/Aussen"
                               << "Innen/Außen" << 0 << "Innen" << QVariant("1");
        QTest::newRow("Nicht bekannt") << alles << "Innen/Aussen"
                                       << "Innen/Außen" << 1 << "Nicht bekannt" << QVariant("3");
        // Truth values are stored as -1 and 0 and shown as "Ja" and "Nein".
        QTest::newRow("telefonisch ja") << alles << "Telefonisch"
                                        << "Telefonisch" << 0 << "Ja" << QVariant("-1");
        QTest::newRow("telefonisch nein") << alles << "Telefonisch"
                                          << "Telefonisch" << 1 << "Nein" << QVariant("0");
        QTest::newRow("Leerwohnung") << alles << "Leerwohnung"
                                     << "Leerwohnung" << 1 << "Ja" << QVariant("-1");
        // The protective conductor field stored as 1 is shown as "Ja"; a stored null shows and
        // edits as empty.
        QTest::newRow("Schutzleiter") << alles << "Schutz"
                                      << "Schutzleiter" << 0 << "Ja" << QVariant("1");
        QTest::newRow("Schutzleiter leer") << alles << "Schutz"
                                           << "Schutzleiter" << 1 << "" << QVariant("");
        QTest::newRow("Schlüssel")
            << alles << "L_Schlüssel"
            << "Schlüssel" << 1 << "Hausmeister Becker" << QVariant("Hausmeister Becker");
        QTest::newRow("Kunde privat") << int(Fenster::Aufgeber) << "A_Privat"
                                      << "Privat" << 1 << "Ja" << QVariant("-1");
        QTest::newRow("Kunde Firma") << int(Fenster::Aufgeber) << "A_Privat"
                                     << "Privat" << 0 << "Nein" << QVariant("0");
        // The third client's number is 3, shown under the caption "Nr.".
        QTest::newRow("Kundennummer") << int(Fenster::Aufgeber) << "A_ID"
                                      << "Nr." << 2 << "3" << QVariant("3");
    }
    void spaltenInWorten() {
        QFETCH(int, art);
        QFETCH(QString, feld);
        QFETCH(QString, titel);
        QFETCH(int, zeile);
        QFETCH(QString, gezeigt);
        QFETCH(QVariant, gespeichert);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<GitterFenster>(Fenster(art), h);
        Tabellenmodell* m = w->modell();
        const int c = m->spalteVon(feld);
        QVERIFY(c >= 0);
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titel);
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), feld);
        QCOMPARE(m->index(zeile, c).data().toString(), gezeigt);
        QCOMPARE(m->index(zeile, c).data(Qt::EditRole).toString(), gespeichert.toString());
        verlasse(w, false);
    }

    // A truth value or an option is changed by choosing its word; the table keeps the number.
    void wahlBearbeiten_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("wort");
        QTest::addColumn<int>("gespeichert");
        // Choosing a word stores its number: "Außen" 2, "Innen" 1, "Ja" -1, "Nein" 0, "neu
        // angelegt" 3.
        QTest::newRow("Außen") << "Innen/Aussen"
                               << "Außen" << 2;
        QTest::newRow("Innen") << "Innen/Aussen"
                               << "Innen" << 1;
        QTest::newRow("telefonisch") << "Telefonisch"
                                     << "Ja" << -1;
        QTest::newRow("keine Leerwohnung") << "Leerwohnung"
                                           << "Nein" << 0;
        QTest::newRow("Schutzleiter neu") << "Schutz"
                                          << "neu angelegt" << 3;
    }
    void wahlBearbeiten() {
        QFETCH(QString, feld);
        QFETCH(QString, wort);
        QFETCH(int, gespeichert);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d; // "Änderungen Speichern?": Yes
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        // The cell of the second order, whose rowid is 2.
        const QModelIndex zelle = w->modell()->index(1, w->modell()->spalteVon(feld));
        t->setCurrentIndex(zelle);
        t->edit(zelle);
        // The word editor is a combo box created inside the grid's viewport.
        auto* liste = t->viewport()->findChild<QComboBox*>();
        QVERIFY(liste);
        QStringList worte;
        for (int i = 0; i < liste->count(); ++i)
            worte << liste->itemText(i);
        QVERIFY2(worte.contains(wort), qPrintable(worte.join(',')));
        liste->setCurrentIndex(liste->findText(wort));
        // Closing the editor hands the chosen word to the model.
        t->schliesseEditor();
        QCOMPARE(zelle.data().toString(), wort);
        // Leaving with the edited row asks to save; the scripted yes stores it, so the number can
        // be read back afterwards.
        verlasse(w, false);
        QCOMPARE(db.wert(QStringLiteral("SELECT \"%1\" FROM T_Gesamt WHERE rowid = 2").arg(feld))
                     .toInt(),
                 gespeichert);
    }

    // The title bar's close button and Escape leave the window as "&Beenden" does; Escape in an
    // open cell editor only closes the editor, a second one leaves. A changed row is asked for
    // first.
    void schliessenUndEscape_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("geaendert");
        QTest::newRow("Titelleiste") << "schliessen" << false;
        QTest::newRow("Titelleiste, geänderte Zeile") << "schliessen" << true;
        QTest::newRow("Escape im Gitter") << "escape gitter" << false;
        QTest::newRow("Escape im Filterfeld") << "escape filter" << false;
        QTest::newRow("Escape im Zelleditor") << "escape editor" << false;
        QTest::newRow("Escape im Filterfeld, geänderte Zeile") << "escape filter" << true;
    }
    void schliessenUndEscape() {
        QFETCH(QString, weg);
        QFETCH(bool, geaendert);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        // Waits until the window is active, since key clicks need a focused widget of an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QPointer<GitterFenster> p(w);
        QSignalSpy verlassen(w, &GitterFenster::verlassen);
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        Tabellenmodell* m = w->modell();
        const QModelIndex zelle = m->index(0, m->spalteVon("M_Telefon"));
        // Changes the first order's phone without storing, so leaving must ask first.
        if (geaendert)
            QVERIFY(m->setData(zelle, QStringLiteral("040 1")));
        if (weg == QLatin1String("schliessen")) {
            // close refuses the close event at once; the window leaves afterwards through its own
            // path.
            QVERIFY(!w->close()); // refused now, left right after
        } else if (weg == QLatin1String("escape gitter")) {
            t->setFocus();
            QTest::keyClick(t, Qt::Key_Escape);
        } else if (weg == QLatin1String("escape filter")) {
            auto* s = static_cast<SuchFenster*>(w);
            s->Text1[0]->setFocus();
            QTest::keyClick(s->Text1[0], Qt::Key_Escape);
        } else {
            t->setFocus();
            t->setCurrentIndex(zelle);
            t->edit(zelle);
            QVERIFY(t->editorOffen());
            // The first Escape goes to the open editor and only closes it; the window must still
            // be there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!t->editorOffen());
            QCoreApplication::processEvents();
            QVERIFY(w->isVisible());
            QCOMPARE(verlassen.count(), 0);
            // A second Escape, now on the grid, leaves the window.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        // Retried, as the leave may be queued behind the key event.
        QTRY_COMPARE(verlassen.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.isNull());
        // One question, the save question, only when a row was changed; the scripted yes stores
        // it.
        QCOMPARE(d.aufrufe.size(), geaendert ? 1 : 0);
        QCOMPARE(db.wert("SELECT M_Telefon FROM T_Gesamt WHERE rowid = 1").toString(),
                 geaendert ? QStringLiteral("040 1") : QStringLiteral("040 777888"));
    }

    // Ctrl+Enter takes the current row over from wherever the focus is, a cell being edited
    // included (its text counts).
    void uebernehmenPerTaste_data() {
        QTest::addColumn<QString>("wo");
        QTest::newRow("Gitter") << "gitter";
        QTest::newRow("Filterfeld") << "filter";
        QTest::newRow("Zelleditor") << "editor";
    }
    void uebernehmenPerTaste() {
        QFETCH(QString, wo);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d; // "Änderungen Speichern?": Yes
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QSignalSpy verlassen(w, &GitterFenster::verlassen);
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        // The second order is current, so the take-over fills the input form with it.
        w->setzeAktuelleZeile(1);
        QWidget* ziel = t;
        if (wo == QLatin1String("filter")) {
            ziel = w->Text1[1];
        } else if (wo == QLatin1String("editor")) {
            const QModelIndex zelle = w->modell()->index(1, w->modell()->spalteVon("M_Telefon"));
            t->setCurrentIndex(zelle);
            t->edit(zelle);
            // The cell editor, which must hand its text over before the row is taken over.
            ziel = t->indexWidget(zelle);
            QVERIFY(ziel);
            static_cast<QLineEdit*>(ziel)->setText(QStringLiteral("0221 1"));
        }
        ziel->setFocus();
        // Ctrl+Return takes the current row over and leaves the window, from whatever widget has
        // the focus.
        QTest::keyClick(ziel, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(verlassen.count(), 1);
        // The tenant name and the phone arrive in the input form; in the editor case the typed
        // phone replaces the stored one.
        QCOMPARE(h.eingabe->Text2[0]->text(), QStringLiteral("Yılmaz"));
        QCOMPARE(h.eingabe->Text2[4]->text(), wo == QLatin1String("editor")
                                                  ? QStringLiteral("0221 1")
                                                  : QStringLiteral("0221 444333"));
    }

    // A window may be made larger and maximised, never smaller than its design; the grid takes
    // the room. The size, the maximised state and the column widths of each kind of window are
    // kept for its next opening.
    void groesseGemerkt() {
        // Design size to begin with, since nothing stored is left.
        vergissFenster();
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Form_Activate();
        // The design size and grid size of a freshly opened window.
        const QSize klein = w->size();
        const QSize gitter = w->grdDataGrid->size();
        QCOMPARE(gitter.height(), twipsZuPixel(2500));
        // An attempt to shrink below the design size is refused; the size stays as it was.
        w->resize(klein - QSize(100, 100));
        QCOMPARE(w->size(), klein);
        // Growing is allowed; retried because the window system may apply the size later.
        w->resize(klein + QSize(300, 200));
        QTRY_COMPARE(w->size(), klein + QSize(300, 200));
        // All extra room goes to the grid.
        QCOMPARE(w->grdDataGrid->size(), gitter + QSize(300, 200));
        // The navigator stays below the grid after the resize.
        QVERIFY(w->Data1->geometry().top() > w->grdDataGrid->geometry().bottom());
        w->Form_Activate(); // the grid keeps its room when the window comes back
        QCOMPARE(w->grdDataGrid->size(), gitter + QSize(300, 200));
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        // A changed column width, which must be kept for the next opening.
        t->setColumnWidth(w->modell()->spalteVon("BemErkung"), 321);
        verlasse(w, false);

        // Reopened, the window comes back at its stored size and with the stored column width.
        w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->size(), klein + QSize(300, 200));
        QCOMPARE(w->grdDataGrid->Tabelle->columnWidth(w->modell()->spalteVon("BemErkung")), 321);
        // another kind of window keeps its own
        auto* k = oeffne<frmAufgeber>(Fenster::Aufgeber, h);
        QVERIFY(k->size().width() < klein.width() + 300);
        verlasse(k, false);
        // The maximised state is stored too, and the next opening starts maximised.
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        verlasse(w, false);
        w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(w->isMaximized());
        // Returning to normal gives back the stored normal size, not the design size.
        w->showNormal();
        QTRY_COMPARE(w->size(), klein + QSize(300, 200));
        verlasse(w, false);
        // Opened and left as it was (as at every take-over), the window writes nothing: the
        // settings file is not rewritten, which would wait for the disk.
        const QString datei = einstellung::einstellungsDatei();
        // The file's inode, or 0 when it cannot be read; the check takes an unchanged inode as a
        // sign that the file was not rewritten.
        const auto inode = [&datei] {
            struct stat s {};
            return ::stat(QFile::encodeName(datei).constData(), &s) == 0 ? s.st_ino : ino_t(0);
        };
        const ino_t vorher = inode();
        // The file must exist by now, since the sizes above were stored.
        QVERIFY(vorher != 0);
        w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        verlasse(w, false);
        QCOMPARE(inode(), vorher);
        vergissFenster();
    }

    // Each opening of a window over the same table shows the table as it is now: its record
    // selector has a mark for every row (the new row of an editable table included), all of one
    // height and in their places, follows the rows of a filter, and a click on it selects the row.
    void wiederOeffnen_data() {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("weg");
        QTest::newRow("frmAlles")
            << int(Fenster::Alles) << "T_Gesamt"
            << "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Telefon) VALUES ('Ohm', "
               "'Kiel', 'Weg', '4'), ('Pauli', 'Kiel', 'Weg', '5'), ('Quast', 'Bonn', 'Weg', "
               "'6')"
            << "DELETE FROM T_Gesamt WHERE M_Wohnort <> 'Kiel'";
        QTest::newRow("frmWannen") << int(Fenster::Wannen) << "T_Wannen"
                                   << "INSERT INTO T_Wannen VALUES ('Sitzwanne 120 x 70'), "
                                      "('Duschtasse 100 x 80')"
                                   << "DELETE FROM T_Wannen WHERE rowid > 2";
    }

    void wiederOeffnen() {
        QFETCH(int, art);
        QFETCH(QString, tabelle);
        QFETCH(QString, neu);
        QFETCH(QString, weg);
        vergissFenster();
        TestDatenbank db;
        fuenfAuftraege(db);
        SkriptDialoge d;
        Haupt h;
        // Counts the window's table in the database at the moment of the call, so each check
        // compares against the table as it is now.
        const auto anzahl = [&] {
            return db.wert(QStringLiteral("SELECT count(*) FROM ") + tabelle).toInt();
        };
        // Checks the record selector of an open window: one fixed-height mark per row, all of one
        // height, bound to the grid's model and selection, and the first row current. QCOMPARE
        // inside the lambda returns only from the lambda, so the test checks currentTestFailed
        // after each call.
        const auto pruefe = [&](GitterFenster* w, int zeilen) {
            Tabellenansicht* t = w->grdDataGrid->Tabelle;
            QHeaderView* kopf = t->verticalHeader();
            QCOMPARE(w->modell()->anzahl(), zeilen);
            QCOMPARE(kopf->count(), t->model()->rowCount());
            QCOMPARE(kopf->model(), t->model());
            QCOMPARE(kopf->selectionModel(), t->selectionModel());
            QCOMPARE(kopf->parentWidget(), t);
            QVERIFY(kopf->isVisible());
            // An offset of 0 means the marks start at the top, whatever the previous window was
            // scrolled to.
            QCOMPARE(kopf->offset(), 0);
            // The marks' column is 300 twips wide.
            QCOMPARE(kopf->width(), twipsZuPixel(300));
            const int hoehe = kopf->defaultSectionSize();
            for (int r = 0; r < kopf->count(); ++r) {
                QCOMPARE(kopf->sectionSize(r), hoehe);
                // With equal heights each mark starts at its row number times the height, so row 3
                // of height 20 starts at 60.
                QCOMPARE(kopf->sectionPosition(r), r * hoehe);
                QCOMPARE(kopf->sectionResizeMode(r), QHeaderView::Fixed);
            }
            QCOMPARE(w->aktuelleZeile(), 0);
            QCOMPARE(t->currentIndex().row(), 0);
            // A click on the second row's mark selects that row.
            QTest::mouseClick(
                kopf->viewport(), Qt::LeftButton, {},
                QPoint(kopf->width() / 2, kopf->sectionViewportPosition(1) + hoehe / 2));
            QVERIFY(t->selectionModel()->isRowSelected(1, {}));
            QCOMPARE(w->aktuelleZeile(), 1);
        };

        auto* w = oeffne<GitterFenster>(Fenster(art), h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        pruefe(w, anzahl());
        if (QTest::currentTestFailed())
            return;
        // Leaves the last row current, so the next opening can be checked to start on the first
        // row again.
        w->setzeAktuelleZeile(int(w->modell()->anzahl()) - 1);
        verlasse(w, false);

        // Rows added between two openings must all get a mark in the next window.
        db.sql(neu);
        w = oeffne<GitterFenster>(Fenster(art), h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        pruefe(w, anzahl());
        if (QTest::currentTestFailed())
            return;
        // Only the order search has filters: the Kiel filter keeps the two new Kiel orders, and
        // switching it off brings all marks back.
        if (auto* s = qobject_cast<SuchFenster*>(w)) {
            // A filter: the marks follow the rows found, and back.
            s->Text1[1]->setText(QStringLiteral("Kiel"));
            s->FilterEin();
            QCOMPARE(w->modell()->anzahl(), 2);
            QCOMPARE(w->grdDataGrid->Tabelle->verticalHeader()->count(), 2);
            s->FilterAus();
            QCOMPARE(w->grdDataGrid->Tabelle->verticalHeader()->count(), w->modell()->rowCount());
        }
        // Another kind of window in between keeps its own.
        auto* k = oeffne<frmAufgeber>(Fenster::Aufgeber, h);
        QCOMPARE(k->grdDataGrid->Tabelle->verticalHeader()->count(), 3);
        verlasse(k, false);
        // Left scrolled to its end: the next window starts at the first row all the same.
        w->grdDataGrid->Tabelle->scrollToBottom();
        QVERIFY(w->grdDataGrid->Tabelle->verticalHeader()->offset() > 0);
        verlasse(w, false);

        // For the orders only the Kiel rows remain, for the tubs only the first two.
        db.sql(weg);
        w = oeffne<GitterFenster>(Fenster(art), h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        pruefe(w, anzahl());
        verlasse(w, false);
        // What waits for the next window is never shown.
        for (QWidget* o : QApplication::topLevelWidgets())
            if (auto* kopf = qobject_cast<QHeaderView*>(o)) {
                QVERIFY(!kopf->isVisible());
                QVERIFY(kopf->model());
            }
        vergissFenster();
    }

    // A record selector made ahead for a large table is the one the first window of that table
    // takes over: hidden until then, and then with a mark for every row as the table is now,
    // bound to the window's rows, of the height a window makes its own.
    void vorbereiteterSelektor() {
        vergissFenster();
        // Drops any selector still waiting from earlier tests, so the counts below start from
        // none.
        gibSelektorenFrei();
        TestDatenbank db;
        fuenfAuftraege(db);
        SkriptDialoge d;
        Haupt h;
        const auto wartende = [] {
            QList<QHeaderView*> l;
            for (QWidget* o : QApplication::topLevelWidgets())
                if (auto* k = qobject_cast<QHeaderView*>(o))
                    l << k;
            return l;
        };
        // With 6 as the last argument no selector is made for the five orders; with 5 one is made,
        // with five marks.
        bereiteSelektorVor(Fenster::Alles, global().DbPfad, 6); // five rows: not worth it
        QVERIFY(wartende().isEmpty());
        bereiteSelektorVor(Fenster::Alles, global().DbPfad, 5);
        const QList<QHeaderView*> vorher = wartende();
        QCOMPARE(vorher.size(), 1);
        QCOMPARE(vorher.first()->count(), 5);
        QVERIFY(!vorher.first()->isVisible());

        // The client search builds its own selector, which shows the row height a window sets for
        // its marks.
        auto* k = oeffne<frmAufgeber>(Fenster::Aufgeber, h); // a selector made by its window
        const int hoehe = k->grdDataGrid->Tabelle->verticalHeader()->defaultSectionSize();
        verlasse(k, false);

        // A row added after the selector was made must still get a mark when the window takes it
        // over.
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort) VALUES ('Ohm', 'Kiel')");
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        QHeaderView* kopf = t->verticalHeader();
        // The window took over the prepared header object itself rather than making a new one.
        QCOMPARE(kopf, vorher.first());
        QCOMPARE(kopf->count(), 6);
        QCOMPARE(t->model()->rowCount(), 6);
        QCOMPARE(kopf->model(), t->model());
        QCOMPARE(kopf->selectionModel(), t->selectionModel());
        QCOMPARE(kopf->parentWidget(), t);
        QVERIFY(kopf->isVisible());
        QCOMPARE(kopf->defaultSectionSize(), hoehe);
        for (int r = 0; r < kopf->count(); ++r)
            QCOMPARE(kopf->sectionPosition(r), r * hoehe);
        // A click on the sixth mark makes row 5 current.
        QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {},
                          QPoint(kopf->width() / 2, kopf->sectionViewportPosition(5) + hoehe / 2));
        QCOMPARE(w->aktuelleZeile(), 5);
        verlasse(w, false);
        vergissFenster();
    }

    void leereTabelle() {
        TestDatenbank db;
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAufgeber>(Fenster::Aufgeber, h);
        // An empty table: the plain caption counts 0 and no row is current.
        w->Form_Activate();
        QCOMPARE(w->gitterCaption(), datensaetze(0));
        QCOMPARE(w->aktuelleZeile(), -1);
        // A take-over with no current row leaves the input form untouched.
        verlasse(w, true); // nothing to take over
        QCOMPARE(h.eingabe->Text1[0]->text(), QString());
        QVERIFY(d.aufrufe.isEmpty());
    }

    void ladeFehler() {
        TestDatenbank db;
        // A database file that does not exist, so loading must fail.
        global().DbPfad = db.verzeichnis() + QStringLiteral("/fehlt.dat");
        SkriptDialoge d;
        Haupt h;
        // The notice shown before loading must also be closed when loading fails.
        Melde::zeige(QStringLiteral("Daten werden sortiert"));
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(w->ladeFehlgeschlagen());
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("hinweis"));
        QCOMPARE(d.aufrufe[0].titel, kAppTitel);
        // The notice starts with the engine's error number; SQLite uses 14 for a file it cannot
        // open.
        QVERIFY2(d.aufrufe[0].text.startsWith(QStringLiteral("Error:14 ")),
                 qPrintable(d.aufrufe[0].text));
        // A failed load hides the grid instead of showing an empty one.
        QVERIFY(!w->grdDataGrid->isVisibleTo(w));
        verlasse(w, true);
        QVERIFY(!Melde::fenster());
    }

    // "Änderungen Speichern?" before a changed row is written; No leaves the table unchanged.
    void bestaetigen_data() {
        QTest::addColumn<bool>("ja");
        QTest::newRow("Ja") << true;
        QTest::newRow("Nein") << false;
    }
    void bestaetigen() {
        QFETCH(bool, ja);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        // The queued answer to the save question: yes stores, no discards.
        d.fragAntworten << ja;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        // Two cells of the first order are changed; nothing is stored or asked while the row is
        // being edited.
        QVERIFY(m->setData(m->index(0, m->spalteVon("M_Telefon")), QStringLiteral("040 1")));
        QVERIFY(m->setData(m->index(0, m->spalteVon("AustauschAm")), QStringLiteral("3.1.2027")));
        QVERIFY(d.aufrufe.isEmpty()); // nothing asked while the row is edited
        // Moving to another row asks once to save the whole row.
        w->setzeAktuelleZeile(1);
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(d.aufrufe[0].art, QStringLiteral("frage"));
        QCOMPARE(d.aufrufe[0].text, QStringLiteral("Änderungen Speichern?"));
        QCOMPARE(d.aufrufe[0].titel, kAppTitel);
        QCOMPARE(d.aufrufe[0].symbol, Dialoge::Symbol::Frage);
        const QString tel = db.wert("SELECT M_Telefon FROM T_Gesamt WHERE rowid = 1").toString();
        const QString am = db.wert("SELECT AustauschAm FROM T_Gesamt WHERE rowid = 1").toString();
        QCOMPARE(tel, ja ? QStringLiteral("040 1") : QStringLiteral("040 777888"));
        // The typed "3.1.2027" is stored as 2027-01-03 and shown as 03.01.2027; with no, the old
        // date stays.
        QCOMPARE(am, ja ? QStringLiteral("2027-01-03") : QStringLiteral("2026-12-21"));
        QCOMPARE(m->index(0, m->spalteVon("AustauschAm")).data().toString(),
                 ja ? QStringLiteral("03.01.2027") : QStringLiteral("21.12.2026"));
        // the other row untouched
        QCOMPARE(db.wert("SELECT M_Telefon FROM T_Gesamt WHERE rowid = 2").toString(),
                 QStringLiteral("0221 444333"));
        verlasse(w, false);
        // Leaving afterwards asks nothing more, since the row was already stored or discarded.
        QCOMPARE(d.aufrufe.size(), 1);
    }

    // The grid takes a date in the same forms as the main window; two-digit years 00-29 are
    // 20xx, 30-99 are 19xx.
    void datumImGitter_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("gespeichert"); // empty: refused
        // Each row gives the typed date and what is stored; an empty expectation means the cell
        // refuses the value.
        QTest::newRow("vierstellig") << "3.1.2027"
                                     << "2027-01-03";
        QTest::newRow("zweistellig 20xx") << "24.12.29"
                                          << "2029-12-24";
        QTest::newRow("zweistellig 19xx") << "1.1.99"
                                          << "1999-01-01";
        QTest::newRow("gespeicherte Form") << "2026-12-24"
                                           << "2026-12-24";
        QTest::newRow("ohne Jahr") << "24.12."
                                   << "";
        // A day that does not exist, such as 31 February, is refused like a date without a year.
        QTest::newRow("kein Tag") << "31.02.2027"
                                  << "";
    }
    void datumImGitter() {
        QFETCH(QString, getippt);
        QFETCH(QString, gespeichert);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        d.fragAntworten << true;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        // setData reports whether the cell took the value; a refused value leaves the row
        // unchanged.
        const bool genommen = m->setData(m->index(0, m->spalteVon("AustauschAm")), getippt);
        QCOMPARE(genommen, !gespeichert.isEmpty());
        // Moving to another row stores the row with the queued yes; a refused date leaves the old
        // stored date.
        w->setzeAktuelleZeile(1);
        const QString am = db.wert("SELECT AustauschAm FROM T_Gesamt WHERE rowid = 1").toString();
        QCOMPARE(am, gespeichert.isEmpty() ? QStringLiteral("2026-12-21") : gespeichert);
        verlasse(w, false);
    }

    // A value that does not fit its column is refused at once, with a message.
    void falscherWert() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        // A word in a date cell and a word in a number field are both refused, each with one
        // message.
        QVERIFY(!m->setData(m->index(0, m->spalteVon("AustauschAm")), QStringLiteral("morgen")));
        QVERIFY(!m->setData(m->index(0, m->spalteVon("Schutz")), QStringLiteral("ja")));
        QCOMPARE(d.aufrufe.size(), 2);
        // Refused values leave nothing to save, so leaving asks nothing.
        QVERIFY(!m->hatAenderungen());
        verlasse(w, false);
        QCOMPARE(d.aufrufe.size(), 2); // nothing to confirm
    }

    // Tab and Shift+Tab leave the grid for the window's other controls, also from an open cell
    // editor, whose text stays in the row; the arrow keys move between cells.
    void tabVerlaesstGitter_data() {
        QTest::addColumn<bool>("auftraege");
        QTest::addColumn<bool>("zelleOffen");
        QTest::newRow("Auftraggeber") << false << false;
        QTest::newRow("Gesamt") << true << false;
        QTest::newRow("Gesamt, Zelle offen") << true << true;
    }

    void tabVerlaesstGitter() {
        QFETCH(bool, auftraege);
        QFETCH(bool, zelleOffen);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        d.fragAntworten << true;
        Haupt h;
        // The client search or the order search, depending on the row.
        auto* w = oeffne<SuchFenster>(auftraege ? Fenster::Alles : Fenster::Aufgeber, h);
        QVERIFY(QTest::qWaitForWindowActive(w));
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        // Gives the grid the focus as a mouse click would.
        t->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), t);
        // Right then Down moves the current cell from (0, 0) to (1, 1).
        QTest::keyClick(t, Qt::Key_Right);
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->currentIndex().row(), 1);
        QCOMPARE(t->currentIndex().column(), 1);
        if (zelleOffen) {
            // F2 opens the cell's editor; End and the typed text append to the stored value.
            QTest::keyClick(t, Qt::Key_F2);
            QVERIFY(t->editorOffen());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-Ost"));
        }

        // Tab leaves the grid for the first filter box, closing an open editor and keeping its
        // text in the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Text1[0]);
        QVERIFY(!t->editorOffen());
        // Shift+Tab comes back to the grid on the same row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), t);
        QCOMPARE(t->currentIndex().row(), 1);
        QVERIFY(d.aufrufe.isEmpty()); // the row is still being edited, nothing asked yet

        // Leaving with the edited row asks to save, and the queued yes stores the appended town.
        verlasse(w, false);
        const QString ort =
            auftraege ? db.wert("SELECT M_Wohnort FROM T_Gesamt WHERE rowid = 2").toString()
                      : QString();
        if (auftraege)
            QCOMPARE(ort, zelleOffen ? QStringLiteral("Köln-Ost") : QStringLiteral("Köln"));
        // The save question appears only when the editor changed the row.
        QCOMPARE(d.texte(),
                 zelleOffen ? QStringList{QStringLiteral("Änderungen Speichern?")} : QStringList{});
    }

    // Escape in a cell editor takes back the cell; Escape on the edited row takes back the row,
    // and leaving it then asks nothing and changes nothing.
    void escapeNimmtZurueck() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        QVERIFY(QTest::qWaitForWindowActive(w));
        Tabellenansicht* t = w->grdDataGrid->Tabelle;
        Tabellenmodell* m = w->modell();
        const int name = m->spalteVon("M_Name");
        const int ort = m->spalteVon("M_Wohnort");
        t->setFocus(Qt::MouseFocusReason);
        t->setCurrentIndex(m->index(0, name));
        // Opens the current cell's editor with F2 and appends the given text at its end.
        auto tippe = [&](const QString& text) {
            QTest::keyClick(t, Qt::Key_F2);
            QVERIFY(t->editorOffen());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), text);
        };
        tippe(QStringLiteral("-Nord"));
        // Return commits the name, and the editor closes a moment later.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!t->editorOffen()); // the editor hands its text over a moment later
        QTest::keyClick(t, Qt::Key_Right);
        QCOMPARE(t->currentIndex().column(), ort);
        tippe(QStringLiteral("-Ost"));
        // Escape in the editor takes back only this cell; the committed name stays changed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!t->editorOffen());
        QCOMPARE(m->index(0, ort).data().toString(), QStringLiteral("Hamburg"));
        QCOMPARE(m->index(0, name).data().toString(), QStringLiteral("Schröder-Nord"));
        // Escape on the grid takes back the whole edited row, leaving no pending changes.
        QTest::keyClick(t, Qt::Key_Escape);
        QCOMPARE(m->index(0, name).data().toString(), QStringLiteral("Schröder"));
        QVERIFY(!m->hatAenderungen());
        // Moving to the next row afterwards has nothing to store and asks nothing.
        QTest::keyClick(t, Qt::Key_Down);
        verlasse(w, false);
        QVERIFY(d.aufrufe.isEmpty());
        QCOMPARE(db.wert("SELECT M_Name FROM T_Gesamt WHERE rowid = 1").toString(),
                 QStringLiteral("Schröder"));
    }

    // Leaving the window with an edited row asks too.
    void verlassenFragt() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        // An edited name that is never left by moving rows; leaving the window asks, and the
        // scripted yes stores it.
        QVERIFY(m->setData(m->index(1, m->spalteVon("M_Name")), QStringLiteral("Yildiz")));
        verlasse(w, false);
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Änderungen Speichern?")});
        QCOMPARE(db.wert("SELECT M_Name FROM T_Gesamt WHERE rowid = 2").toString(),
                 QStringLiteral("Yildiz"));
    }

    // T_Gesamt has no key: two equal orders stay two rows, and a change touches one of them.
    void gleicheAuftraege() {
        TestDatenbank db;
        kleineDaten(db);
        QStringList felder;
        // Every field of the order table, each quoted by schema::q.
        for (const QString& f : schema::feldNamen(QStringLiteral("T_Gesamt")))
            felder << schema::q(f);
        // Copies the first order field by field, so rows 1 and 3 hold the same values.
        db.sql(QStringLiteral("INSERT INTO T_Gesamt (%1) SELECT %1 FROM T_Gesamt WHERE rowid = 1")
                   .arg(felder.join(QStringLiteral(", "))));
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        QCOMPARE(m->anzahl(), qint64(3));
        QCOMPARE(spalte(w, "M_Name"), (QStringList{"Schröder", "Yılmaz", "Schröder"}));
        w->setzeAktuelleZeile(2);
        // Changes the copy, the third row, whose rowid is 3.
        QVERIFY(m->setData(m->index(2, m->spalteVon("M_Strasse")), QStringLiteral("Neuer Weg")));
        w->setzeAktuelleZeile(0);
        // Exactly one row changed, and it is rowid 3, so the store addresses a row by its rowid
        // rather than by its values.
        QCOMPARE(db.wert("SELECT count(*) FROM T_Gesamt WHERE M_Strasse = 'Neuer Weg'").toInt(), 1);
        QCOMPARE(db.wert("SELECT M_Strasse FROM T_Gesamt WHERE rowid = 3").toString(),
                 QStringLiteral("Neuer Weg"));
        QCOMPARE(db.wert("SELECT M_Strasse FROM T_Gesamt WHERE rowid = 1").toString(),
                 QStringLiteral("Elbchaussee"));
        verlasse(w, false);
    }

    // Client filter cases.
    void filterFaelle_data() {
        QTest::addColumn<QStringList>("schritte");
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QString>("titel");
        // steps: "name=..", "ort=..", "privat=0", "firma=0", "filtern", "kfiltern", "an"
        QTest::newRow("Anfang des Namens")
            << QStringList{"name=Bau", "filtern"} << QStringList{"Bauhaus Köln", "Bauer, Anna"}
            << "Auftraggeber [Filter aktiv]";
        // "haus" appears only inside a name, and the name box matches from the start only.
        QTest::newRow("nur am Anfang") << QStringList{"name=haus", "filtern"} << QStringList{}
                                       << "Auftraggeber [Filter aktiv]";
        // The second filter narrows the first result: the "Bau" names, then only the one in Bonn.
        QTest::newRow("schrittweise enger")
            << QStringList{"name=Bau", "filtern", "name=", "ort=Bonn", "filtern"}
            << QStringList{"Bauer, Anna"} << "Auftraggeber [Filter aktiv]";
        // Unticking private clients leaves the two firms, unticking firms the two private clients.
        QTest::newRow("nur Privat aus: Firmen")
            << QStringList{"privat=0", "filtern"} << QStringList{"Bauhaus Köln", "Kranbau AG"}
            << "Auftraggeber [Filter aktiv]";
        QTest::newRow("nur Firma aus: Privatleute")
            << QStringList{"firma=0", "filtern"} << QStringList{"Bauer, Anna", "Meier, Jo"}
            << "Auftraggeber [Filter aktiv]";
        // Both kinds unticked are ticked again and no filter is active.
        QTest::newRow("beide aus: beide wieder an")
            << QStringList{"privat=0", "firma=0", "filtern"} << QStringList{}
            << "Auftraggeber [Kein Filter]";
        QTest::newRow("leere Felder: nichts")
            << QStringList{"filtern"} << QStringList{} << "Auftraggeber [Kein Filter]";
        // The menu's "An" switches the filter on when it was off and off when it was on.
        QTest::newRow("An schaltet ein")
            << QStringList{"name=Meier", "an"} << QStringList{"Meier, Jo"}
            << "Auftraggeber [Filter aktiv]";
        QTest::newRow("An schaltet aus") << QStringList{"name=Meier", "filtern", "name=Kran", "an"}
                                         << QStringList{} << "Auftraggeber [Kein Filter]";
        // The clear-filter button switches the filter off.
        QTest::newRow("kfiltern") << QStringList{"name=Meier", "filtern", "kfiltern"}
                                  << QStringList{} << "Auftraggeber [Kein Filter]";
    }
    void filterFaelle() {
        QFETCH(QStringList, schritte);
        QFETCH(QStringList, namen);
        QFETCH(QString, titel);
        TestDatenbank db;
        kunde(db, "Bauhaus Köln", "Köln", 0);
        kunde(db, "Bauer, Anna", "Bonn", -1);
        kunde(db, "Kranbau AG", "Bonn", 0);
        kunde(db, "Meier, Jo", "Bonn", -1);
        const QStringList alle{"Bauhaus Köln", "Bauer, Anna", "Kranbau AG", "Meier, Jo"};
        SkriptDialoge d;
        Haupt h;
        // The prefilled texts fill the boxes but are not applied; all clients are still shown.
        auto* w = oeffne<frmAufgeber>(Fenster::Aufgeber, h, {"x", "y", "z"});
        QCOMPARE(w->Text1[0]->text(), QStringLiteral("x")); // prefilled, yet not applied
        QCOMPARE(spalte(w, "A_Name"), alle);
        for (auto* t : w->Text1)
            t->clear();
        for (const QString& s : schritte) {
            // The text after "=", empty for "name=", which empties the box.
            const QString wert = s.section(QLatin1Char('='), 1);
            if (s.startsWith("name="))
                w->Text1[0]->setText(wert);
            else if (s.startsWith("ort="))
                w->Text1[1]->setText(wert);
            else if (s == "privat=0")
                w->Check1[0]->setChecked(false);
            else if (s == "firma=0")
                w->Check1[1]->setChecked(false);
            else if (s == "an")
                w->M_K1[0]->trigger();
            else if (QAction* knopf = w->toolbarKnopf(s))
                knopf->trigger();
            else
                QFAIL(qPrintable(s));
        }
        const bool aktiv = titel.endsWith(QStringLiteral("[Filter aktiv]"));
        QCOMPARE(w->windowTitle(), titel);
        QCOMPARE(w->M_K1[0]->isChecked(), aktiv);
        // With the filter off all clients are shown, whatever the steps left in the boxes.
        QCOMPARE(spalte(w, "A_Name"), aktiv ? namen : alle);
        QVERIFY(w->Check1[0]->isChecked() || w->Check1[1]->isChecked());
        if (schritte.contains("privat=0") && schritte.contains("firma=0"))
            QVERIFY(w->Check1[0]->isChecked() && w->Check1[1]->isChecked());
        // A filter switched off empties the boxes and ticks both kinds again.
        if (!aktiv && schritte.size() > 1) { // switched off: boxes emptied, both kinds ticked
            QCOMPARE(w->Text1[0]->text(), QString());
            QVERIFY(w->Check1[0]->isChecked() && w->Check1[1]->isChecked());
        }
        // After "An" the caption may carry a prefix, so the plain record caption is checked only
        // otherwise.
        if (schritte.last() != "an") {
            QCOMPARE(w->gitterCaption(), datensaetze(w->modell()->anzahl()));
        }
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w, false);
    }

    // The order window's three boxes: name and street given, town empty.
    void auftragFilter() {
        TestDatenbank db;
        kleineDaten(db);
        // Two more orders with the same tenant name: one in Kiel on a street starting with
        // "Hafen", one in Köln on a street starting with "Elb".
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse) VALUES "
               "('Schröder', 'Kiel', 'Hafen'), ('Schröder', 'Köln', 'Elbweg')");
        SkriptDialoge d;
        Haupt h;
        // Name and street boxes filled, town empty: the name matches without regard to case, and
        // of the three orders with that name the two whose street starts with "elb" remain.
        auto* w = oeffne<frmAlles>(Fenster::Alles, h, {"schrö", "", "elb"});
        w->toolbarKnopf("filtern")->trigger();
        QCOMPARE(spalte(w, "M_Strasse"), (QStringList{"Elbchaussee", "Elbweg"}));
        QCOMPARE(w->windowTitle(), QStringLiteral("Gesamt [Filter aktiv]"));
        QCOMPARE(w->gitterCaption(), datensaetze(2));
        w->toolbarKnopf("kfiltern")->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("Gesamt [Kein Filter]"));
        // The clear-filter button brings back all four orders and empties the boxes.
        QCOMPARE(w->modell()->anzahl(), qint64(4));
        QCOMPARE(w->Text1[2]->text(), QString());
        verlasse(w, false);
    }

    // Typed text matches itself; only * and ? are wildcards.
    void feindlicheFilter_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QStringList>("treffer");
        // Quotes, percent, underscore, brackets, apostrophes, SQL text and backslashes match only
        // themselves.
        QTest::newRow("Anführungszeichen") << "\"" << QStringList{"\"Quote\""};
        QTest::newRow("Prozent") << "100%" << QStringList{"100% Bau"};
        QTest::newRow("Unterstrich") << "Bau_" << QStringList{"Bau_Nord"};
        QTest::newRow("Klammer") << "[K" << QStringList{"[Klammer] GmbH"};
        QTest::newRow("Apostroph") << "O'" << QStringList{"O'Neill"};
        QTest::newRow("SQL") << "'; DROP TABLE T_Auftraggeber; --"
                             << QStringList{"'; DROP TABLE T_Auftraggeber; --"};
        QTest::newRow("Backslash") << "Back\\" << QStringList{"Back\\slash"};
        // "?" stands for exactly one character: it matches "Frage?" and "Fragen" but not "Frage".
        QTest::newRow("Fragezeichen: ein Zeichen") << "Frage?" << QStringList{"Frage?", "Fragen"};
        // "*" stands for any number of characters; a leading star lets the rest match anywhere.
        QTest::newRow("Stern: beliebig viele") << "Stern*e" << QStringList{"Stern*chen", "Sterne"};
        QTest::newRow("Stern vorn") << "*Klammer" << QStringList{"[Klammer] GmbH", "Klammer"};
        // Umlauts match regardless of case, and "ß" in the stored text does not stop a match on
        // its start.
        QTest::newRow("Umlaut klein") << "kö" << QStringList{"Köln-Bau"};
        QTest::newRow("Umlaut groß") << "KÖLN" << QStringList{"Köln-Bau"};
        QTest::newRow("ß und Ü") << "süd" << QStringList{"SÜDSTRAßE"};
    }
    void feindlicheFilter() {
        QFETCH(QString, getippt);
        QFETCH(QStringList, treffer);
        TestDatenbank db;
        const QStringList namen{"\"Quote\"",      "Anführung \"x\"",
                                "100% Bau",       "100 Prozent",
                                "Bau_Nord",       "BauXNord",
                                "[Klammer] GmbH", "Klammer",
                                "O'Neill",        "'; DROP TABLE T_Auftraggeber; --",
                                "Back\\slash",    "Backslash",
                                "Frage?",         "Fragen",
                                "Frage",          "Stern*chen",
                                "Sterne",         "Stella",
                                "Köln-Bau",       "SÜDSTRAßE"};
        {
            // Inserts through bound values, so every name is stored exactly as written.
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            q.prepare(gequotet("INSERT INTO T_Auftraggeber (A_Name, A_Privat) VALUES (?, 0)"));
            for (const QString& n : namen) {
                q.addBindValue(n);
                QVERIFY(q.exec());
            }
        }
        SkriptDialoge d;
        Haupt h;
        // The typed text arrives prefilled in the name box.
        auto* w = oeffne<frmAufgeber>(Fenster::Aufgeber, h, {getippt});
        w->toolbarKnopf("filtern")->trigger();
        QVERIFY2(d.aufrufe.isEmpty(), qPrintable(d.texte().join('|')));
        QCOMPARE(spalte(w, "A_Name"), treffer);
        verlasse(w, false);
        // The table still has every client, so the SQL-like text was only matched, never run.
        QCOMPARE(db.wert("SELECT count(*) FROM T_Auftraggeber").toInt(), int(namen.size()));
    }

    // A filter that fails reports it; caption and check mark already switched, rows kept.
    void filterFehler() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAufgeber>(Fenster::Aufgeber, h, {"M"});
        // Removes the table behind the open window, so the filter query fails.
        db.sql("DROP TABLE T_Auftraggeber");
        w->toolbarKnopf("filtern")->trigger();
        QCOMPARE(d.aufrufe.size(), 1);
        // The message carries the engine's error number and text.
        QCOMPARE(d.aufrufe[0].text, QStringLiteral("Fehler: 1 no such table: T_Auftraggeber"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Auftraggeber [Filter aktiv]"));
        QVERIFY(w->M_K1[0]->isChecked());
        // The window keeps the three rows it had.
        QCOMPARE(w->modell()->anzahl(), qint64(3));
        verlasse(w, false);
    }

    void kundeUebernehmen_data() {
        QTest::addColumn<QString>("telefon");
        QTest::addColumn<QString>("privat");
        QTest::addColumn<QString>("erwartetTelefon");
        QTest::addColumn<int>("option");
        // Each row gives the phone and kind as SQL literals, the phone expected in the form and
        // the option that must be ticked.
        QTest::newRow("privat") << "'0221 1'"
                                << "-1"
                                << "0221 1" << 0;
        QTest::newRow("Firma") << "'0221 1'"
                               << "0"
                               << "0221 1" << 1;
        // A null kind ticks the firm option, the same one as a firm.
        QTest::newRow("Telefon leer, Art leer") << "NULL"
                                                << "NULL"
                                                << "" << 1;
    }
    void kundeUebernehmen() {
        QFETCH(QString, telefon);
        QFETCH(QString, privat);
        QFETCH(QString, erwartetTelefon);
        QFETCH(int, option);
        TestDatenbank db;
        // A first client, so the one taken over is the second row with number 2.
        db.sql("INSERT INTO T_Auftraggeber (A_Name) VALUES ('Erster')");
        db.sql(QStringLiteral("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, "
                              "A_Hausnummer, A_Telefon, A_Privat) VALUES ('Özdemir', 'Köln', "
                              "'Ring', '5', %1, %2)")
                   .arg(telefon, privat));
        SkriptDialoge d;
        Haupt h;
        // Old text in every client box, so each box is shown to be overwritten.
        for (auto* t : h.eingabe->Text1)
            t->setText(QStringLiteral("alt"));
        // Ticks the opposite option first, so the check proves the take-over changed it.
        h.eingabe->Option1[option == 0 ? 1 : 0]->setChecked(true);
        auto* w = oeffne<frmAufgeber>(Fenster::Aufgeber, h);
        w->setzeAktuelleZeile(1);
        w->toolbarKnopf("zuordnen")->trigger();
        Eingabe& e = *h.eingabe;
        QCOMPARE(e.Text1[0]->text(), QStringLiteral("Özdemir"));
        QCOMPARE(e.Text1[1]->text(), QStringLiteral("Köln"));
        QCOMPARE(e.Text1[3]->text(), QStringLiteral("5"));
        QCOMPARE(e.Text1[4]->text(), erwartetTelefon);
        // The client's number, 2, goes into the sixth box.
        QCOMPARE(e.Text1[5]->text(), QStringLiteral("2"));
        QVERIFY(e.Option1[option]->isChecked());
    }

    void auftragUebernehmen_data() {
        // Each row gives the SET list applied to the single order, the client name expected, the
        // three contact boxes joined by "|", the vacant-flat state, the ticked protection box, the
        // phone option and the place option.
        QTest::addColumn<QString>("werte"); // SQL SET list for the order
        QTest::addColumn<QString>("kundeName");
        QTest::addColumn<QString>("leer"); // Text3(0..2) joined by '|'
        QTest::addColumn<bool>("leerwohnung");
        QTest::addColumn<int>("schutz");  // ticked box, 0 none
        QTest::addColumn<int>("telefon"); // OptTel index
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("id"); // what the id box shows
        // Protection 1 ticks box 1; -1 by phone ticks option 0; place 1 ticks "Innen".
        QTest::newRow("Schutz 1, telefonisch")
            << "Schutz = 1, Telefonisch = -1, \"Innen/Aussen\" = 1"
            << "Kunde Zwei"
            << "||" << false << 1 << 0 << "Innen"
            << "2";
        QTest::newRow("Schutz 3, nicht telefonisch")
            << "Schutz = 3, Telefonisch = 0, \"Innen/Aussen\" = 2"
            << "Kunde Zwei"
            << "||" << false << 3 << 1 << "Aussen"
            << "2";
        // No client, or one that is not in the register: no other order's client either.
        QTest::newRow("alles leer")
            << "Schutz = NULL, Telefonisch = NULL, \"Innen/Aussen\" = NULL, A_ID = NULL"
            << ""
            << "||" << false << 0 << 1 << "Nicht bekannt"
            << "";
        // A client number that is not in the register: no name, yet the number box shows 99.
        QTest::newRow("Kunde fehlt") << "A_ID = 99, \"Innen/Aussen\" = 7"
                                     << ""
                                     << "||" << false << 0 << 1 << "Nicht bekannt"
                                     << "99";
        // Contact fields filled turn the vacant-flat box on and fill its boxes.
        QTest::newRow("Leerwohnung") << "\"L_Schlüssel\" = 'Hausmeister', L_Tel = '0421 9'"
                                     << "Kunde Zwei"
                                     << "Hausmeister||0421 9" << true << 0 << 1 << "Nicht bekannt"
                                     << "2";
    }
    void auftragUebernehmen() {
        QFETCH(QString, werte);
        QFETCH(QString, kundeName);
        QFETCH(QString, leer);
        QFETCH(bool, leerwohnung);
        QFETCH(int, schutz);
        QFETCH(int, telefon);
        QFETCH(QString, ort);
        QFETCH(QString, id);
        TestDatenbank db;
        // Two clients; the second is private, in Bremen, with a null phone.
        db.sql("INSERT INTO T_Auftraggeber (A_Name, A_Privat) VALUES ('Kunde Eins', 0)");
        db.sql("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Telefon, A_Privat) VALUES "
               "('Kunde Zwei', 'Bremen', NULL, -1)");
        // One order for client 2, with a remark on two lines separated by CR LF.
        db.sql("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, M_Telefon, "
               "Wannenvorschlag, BemErkung, AustauschAm, AustauschAb, AuftragVom, MessenAm, "
               "A_ID) VALUES ('Mieter', 'Kiel', 'Hafen', '3', '0431 1', 'Alte Wanne', "
               "'Zeile 1\r\nZeile 2', '2027-02-05', '9:30', '01.02.2027', "
               "NULL, 2)");
        // The statement has no WHERE clause, which suits the table's single order.
        db.sql("UPDATE T_Gesamt SET " + werte);
        SkriptDialoge d;
        Haupt h;
        Eingabe& e = *h.eingabe;
        // Old values in the client boxes, the measuring date, the firm option and one protection
        // box, which the take-over must all replace or clear.
        for (auto* t : e.Text1)
            t->setText(QStringLiteral("alt"));
        e.Text3[3]->setText(QStringLiteral("messen alt"));
        e.Option1[1]->setChecked(true);
        e.ChkSchutz[2]->setChecked(true);
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        // The client is read on the order search's connection: no connection of its own, no
        // further login on a server.
        const int oeffnungen = EineAktion::oeffnungen();
        w->M_D1[0]->trigger();
        QCOMPARE(EineAktion::oeffnungen() - oeffnungen, 0);
        QCOMPARE(e.Text1[0]->text(), kundeName);
        QCOMPARE(e.Text1[4]->text(), QString()); // the client's phone is null
        QCOMPARE(e.Text1[5]->text(), id);
        // Only the private client ticks the private option.
        QCOMPARE(e.Option1[0]->isChecked(), kundeName == QStringLiteral("Kunde Zwei"));
        QCOMPARE(e.Text2[0]->text(), QStringLiteral("Mieter"));
        QCOMPARE(e.Text2[4]->text(), QStringLiteral("0431 1"));
        // Place option indexes: 1 "Innen", 2 "Aussen", 3 anything else.
        QVERIFY(e.OptOrt[ort == "Innen" ? 1 : ort == "Aussen" ? 2 : 3]->isChecked());
        QCOMPARE(
            QStringList({e.Text3[0]->text(), e.Text3[1]->text(), e.Text3[2]->text()}).join('|'),
            leer);
        QCOMPARE(e.ChkLeerwohnung->isChecked(), leerwohnung);
        // The contact boxes are enabled only with the vacant-flat box ticked.
        QCOMPARE(e.Text3[0]->isEnabledTo(&h.fenster), leerwohnung);
        QCOMPARE(e.Text3[3]->text(), QString()); // MessenAm null
        QCOMPARE(e.Text3[4]->text(), QStringLiteral("01.02.2027"));
        // AustauschAm stored as 2027-02-05 arrives as 05.02.2027.
        QCOMPARE(e.Text3[5]->text(), QStringLiteral("05.02.2027"));
        QCOMPARE(e.CmbWanVor->currentText(), QStringLiteral("Alte Wanne"));
        QCOMPARE(e.CmbAusAb->currentText(), QStringLiteral("9:30"));
        // The CR LF of the stored remark arrives as a plain line break.
        QCOMPARE(e.rtbBemerkung->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(e.ChkSchutz[k]->isChecked(), k == schutz);
        QVERIFY(e.OptTel[telefon]->isChecked());
    }

    // A ticked "Leerwohnung" with its contact does not outlive the take-over of an order that has
    // neither: the next sheet must not name another flat's key holder.
    void leerwohnungBleibt() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        // A vacant flat with a contact, left over from the previous order.
        h.eingabe->ChkLeerwohnung->setChecked(true);
        h.eingabe->Text3[1]->setText(QStringLiteral("EG"));
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        // The first order has no contact fields and is not a vacant flat.
        w->setzeAktuelleZeile(0); // no contact fields, Leerwohnung false
        w->DatenUebernehmen(true);
        QVERIFY(!h.eingabe->ChkLeerwohnung->isChecked());
        QCOMPARE(h.eingabe->Text3[1]->text(), QString());
        QVERIFY(!h.eingabe->Text3[1]->isEnabled());
    }

    // The demo's "Wagner" taken over after a full order: every control shows Wagner's order, the
    // empty fields empty, and so does the sheet printed from the window.
    void leereFelderLeerenIhreSteuerelemente() {
        // The database with demo data.
        TestDatenbank db(true);
        SkriptDialoge d;
        Haupt h;
        Eingabe& e = *h.eingabe;
        // Fills every control of the input form with the previous order's values.
        fuelleEingabe(e); // vacant flat, key holder, dates, remark, every box ticked
        // The demo order is found by filtering on its name.
        auto* w = oeffne<frmAlles>(Fenster::Alles, h, {"Wagner"});
        w->FilterEin();
        QCOMPARE(w->modell()->anzahl(), qint64(1));
        w->setzeAktuelleZeile(0);
        verlasse(w, true);

        const QStringList erwartet = {
            "Text2_0=Wagner", "Text2_1=Leipzig", "Text2_2=Gohliser Straße", "Text2_3=17",
            "Text2_4=0341 5566778",
            // the client of A_ID 5 from the register
            "Text1_5=5",
            // nothing of the previous order's data
            "Text3_0=", "Text3_1=", "Text3_2=", "Text3_3=", "Text3_4=06.01.2027",
            "Text3_5=", "CmbWanVor=Eckwanne 140 x 140", "CmbAusAb=10:00", "ChkLeerwohnung=0",
            "OptOrt_3=1", "OptTel_0=1", "ChkSchutz_1=0", "ChkSchutz_2=0", "ChkSchutz_3=0",
            "rtbBemerkung="};
        // The form's state as "control=value" texts, one for each control.
        const QStringList stand = fensterStand(e);
        for (const QString& s : erwartet)
            QVERIFY2(stand.contains(s), qPrintable(s + QStringLiteral(" fehlt in ") +
                                                   stand.join(QStringLiteral(", "))));
        QVERIFY(!e.Text3[0]->isEnabled());
        QCOMPARE_NE(e.Text1[0]->text(), QStringLiteral("k0"));

        // The sheet: no text of the order before.
        AufzeichnendeFlaeche f;
        // Prints the sheet onto a surface that records each drawn text.
        DruckeDaten(f, druckDatenAus(e), true);
        for (const auto& z : f.zuege)
            QVERIFY2(!QRegularExpression(QStringLiteral("^(d[0-5]|k[0-4]|Stahl|9:00|Zeile)"))
                          .match(z.text)
                          .hasMatch(),
                     qPrintable(z.text));
    }

    // No current row (a filter that matched nothing): the take-over changes nothing.
    void keineZeileKeineUebernahme() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        // A name that matches no order, so the filter leaves no current row.
        auto* w = oeffne<frmAlles>(Fenster::Alles, h, {"gibt es nicht"});
        w->toolbarKnopf("filtern")->trigger();
        QCOMPARE(w->modell()->anzahl(), qint64(0));
        QCOMPARE(w->aktuelleZeile(), -1);
        // The take-over with no row changes nothing in the input form.
        verlasse(w, true);
        QCOMPARE(h.eingabe->Text2[0]->text(), QString());
        QCOMPARE(h.eingabe->Text1[5]->text(), QString());
    }

    // Preset editor: add in the empty last row, take over; delete without a question.
    void vorgaben() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        // An old entry in the time box, which the take-over must replace.
        h.eingabe->CmbAusAb->addItem(QStringLiteral("alt"));
        auto* w = oeffne<frmUhrzeit>(Fenster::Uhrzeit, h);
        Tabellenmodell* m = w->modell();
        // Five times plus the empty new row.
        QCOMPARE(m->rowCount(), 6);
        QVERIFY(m->istNeueZeile(5));
        w->setzeAktuelleZeile(5);
        // A new time typed into the new row and stored by moving away, after the save question.
        QVERIFY(m->setData(m->index(5, 0), QStringLiteral("6:45")));
        w->setzeAktuelleZeile(0);
        QCOMPARE(d.texte(), QStringList{QStringLiteral("Änderungen Speichern?")});
        QCOMPARE(m->anzahl(), qint64(6));
        // Six stored rows and a fresh new row after them.
        QCOMPARE(m->rowCount(), 7);
        QCOMPARE(m->index(5, 0).data().toString(), QStringLiteral("6:45"));
        QCOMPARE(db.wert("SELECT count(*) FROM T_Uhrzeit WHERE Uhrzeit = '6:45'").toInt(), 1);

        // delete: no question, first row current
        w->setzeAktuelleZeile(3);
        // Preset rows are deleted without a question, and the first row becomes current.
        QVERIFY(w->loescheZeile(3));
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(w->aktuelleZeile(), 0);
        QCOMPARE(m->anzahl(), qint64(5));
        QCOMPARE(db.wert("SELECT count(*) FROM T_Uhrzeit WHERE Uhrzeit = '13:00'").toInt(), 0);

        // a refused new row is not stored
        d.fragAntworten << false;
        // After the deletion row 5 is the new row again; the refused value must not be stored.
        QVERIFY(m->setData(m->index(5, 0), QStringLiteral("verworfen")));
        w->setzeAktuelleZeile(0);
        QCOMPARE(db.wert("SELECT count(*) FROM T_Uhrzeit").toInt(), 5);

        // Taking over refills the time box from the table; it is sorted here only because the
        // check ignores order.
        w->toolbarKnopf("zuordnen")->trigger();
        QStringList liste;
        for (int i = 0; i < h.eingabe->CmbAusAb->count(); ++i)
            liste << h.eingabe->CmbAusAb->itemText(i);
        liste.sort();
        QCOMPARE(liste, (QStringList{"10:00", "6:45", "7:30", "8:00", "ganztägig"}));
    }

    // Leaving without take-over keeps the old list although the table changed.
    void vorgabenOhneUebernahme() {
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        h.eingabe->CmbWanVor->addItem(QStringLiteral("alt"));
        auto* w = oeffne<frmWannen>(Fenster::Wannen, h);
        QVERIFY(w->loescheZeile(0));
        w->toolbarKnopf("verlassen")->trigger();
        QCOMPARE(h.eingabe->CmbWanVor->count(), 1);
        QCOMPARE(db.wert("SELECT count(*) FROM T_Wannen").toInt(), 4);
    }

    // A header click orders by that column; with Shift, Ctrl or Alt held: descending. The keys
    // held at the click count, whatever was held at an earlier one.
    void sortieren_data() {
        QTest::addColumn<int>("taste");
        QTest::addColumn<QString>("erste");
        // The first tub preset ascending and the first descending.
        const QString auf = QStringLiteral("Acrylwanne 170 x 70");
        const QString ab = QStringLiteral("Stahlwanne 170 x 75");
        QTest::newRow("ohne") << int(Qt::NoModifier) << auf;
        QTest::newRow("Umschalt") << int(Qt::ShiftModifier) << ab;
        QTest::newRow("Strg") << int(Qt::ControlModifier) << ab;
        QTest::newRow("Alt") << int(Qt::AltModifier) << ab;
    }
    void sortieren() {
        QFETCH(int, taste);
        QFETCH(QString, erste);
        TestDatenbank db;
        kleineDaten(db);
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmWannen>(Fenster::Wannen, h);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QHeaderView* kopf = w->grdDataGrid->Tabelle->horizontalHeader();
        // The middle of the first header section in window coordinates, so the click goes through
        // the window like a real one.
        const QPoint mitte = kopf->viewport()->mapTo(
            w, QPoint(kopf->sectionViewportPosition(0) + 10, kopf->viewport()->height() / 2));
        // First the other way round, so that the click under test has to turn the order.
        const auto vorher = taste == Qt::NoModifier ? Qt::ShiftModifier : Qt::NoModifier;
        // A first click the other way round, so that the click under test has to turn the order.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, vorher, mitte);
        QVERIFY(spalte(w, "Wannenvorschlag").first() != erste);
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::KeyboardModifiers(taste), mitte);
        QCOMPARE(spalte(w, "Wannenvorschlag").first(), erste);
        QCOMPARE(w->aktuelleZeile(), 0);
        verlasse(w, false);
    }

    // Bound anew, a grid starts in stored order: the direction of an earlier header sort does not
    // stay behind and turn the next filter's rows round.
    void neuGebundenInGespeicherterOrdnung() {
        // Three names stored in this order: Berta, Anton, Bruno.
        TestDatenbank db;
        for (const char* n : {"Berta", "Anton", "Bruno"})
            db.sql(gequotet(QStringLiteral("INSERT INTO T_Gesamt (M_Name) VALUES ('%1')")
                                .arg(QLatin1String(n))));
        // A model bound straight to the file, without a window.
        Tabellenmodell m(QStringLiteral("T_Gesamt"), {}, {});
        QVERIFY(m.binde(db.pfad()));
        const int c = m.spalteVon("M_Name");
        // A descending sort, which rebinding must forget.
        QVERIFY(m.sortiere(c, true));
        // Binding again starts in stored order, with no sort column.
        QVERIFY(m.binde(db.pfad()));
        QCOMPARE(m.sortSpalte(), -1);
        // A filter on names starting with "B" keeps Berta and Bruno in stored order, not turned
        // round by the earlier sort.
        filter::Klausel k;
        k.feld = QStringLiteral("M_Name");
        k.wert = QStringLiteral("B");
        QVERIFY(m.filtere({k}));
        QStringList namen;
        for (int r = 0; r < m.rowCount(); ++r)
            namen << m.index(r, c).data().toString();
        QCOMPARE(namen, (QStringList{"Berta", "Bruno"}));
    }

    // The whole table read page by page where the clerk looks (from the start, from the end, on
    // from a page read before) gives the rows of one plain query, in the same order: stored order
    // and a header sort either way, with and without gaps between the rowids.
    void seitenWieAbfrage_data() {
        // Each row gives the field to sort on (-1 for stored order), the direction, and whether
        // rowids get gaps.
        QTest::addColumn<int>("spalte"); // -1: stored order
        QTest::addColumn<bool>("absteigend");
        QTest::addColumn<bool>("luecken");
        QTest::newRow("gespeichert") << -1 << false << false;
        QTest::newRow("gespeichert, Lücken") << -1 << false << true;
        QTest::newRow("Name auf") << 0 << false << true;
        QTest::newRow("Name ab") << 0 << true << false;
        QTest::newRow("Straße ab, ohne Index") << 2 << true << true;
        QTest::newRow("Zahl auf") << 5 << false << true;
    }
    void seitenWieAbfrage() {
        QFETCH(int, spalte);
        QFETCH(bool, absteigend);
        QFETCH(bool, luecken);
        TestDatenbank db;
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // One transaction for the 1050 inserts, so they are written together.
            q.exec("BEGIN");
            q.prepare(gequotet("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, "
                               "\"Innen/Aussen\") VALUES (?, ?, ?, ?)"));
            const QStringList namen{"Müller", "müller", "MÜLLER", "Schmidt", "schmidt",
                                    "Öz",     "Zahn",   "abel",   "Abel",    "ſchulz"};
            for (int i = 0; i < 1050; ++i) {
                // Stepping by 7 through the ten name forms and adding i % 13 gives many names that
                // differ only in case or umlauts.
                q.addBindValue(namen[(i * 7) % namen.size()] + QString::number(i % 13));
                q.addBindValue(QStringLiteral("Ort %1").arg(i % 17));
                // Every fifth street is null, so empty fields appear among the sorted ones.
                q.addBindValue(i % 5 == 0 ? QVariant()
                                          : QVariant(QStringLiteral("Weg %1").arg(i % 11)));
                q.addBindValue(i % 3);
                QVERIFY(q.exec());
            }
            q.exec("COMMIT");
        }
        if (luecken)
            db.sql("DELETE FROM T_Gesamt WHERE rowid % 9 = 4 OR rowid = 1");
        const QStringList felder{"M_Name",       "M_Wohnort", "M_Strasse",
                                 "M_Hausnummer", "M_Telefon", "Innen/Aussen"};
        // The reference ordering: the sort field first, then rowid in the same direction as a
        // tiebreak.
        QString ordnung = QStringLiteral("rowid");
        if (spalte >= 0) {
            const QString feld = schema::q(felder[spalte]);
            const QString f =
                QStringLiteral("%1 %2").arg(spalte == 5 ? feld : schema::deutscherSchluessel(feld),
                                            absteigend ? "DESC" : "ASC");
            ordnung = f + (absteigend ? ", rowid DESC" : ", rowid");
        }
        // The order the clerk gets on every engine: empty fields first, texts in German order
        // (the file: Ä, Ö, Ü as A, O, U, ß as ss, letter case of A to Z ignored, otherwise by
        // character code; a server: its ICU German collation), numbers by value; equal ones in
        // stored order; descending the whole order reversed.
        struct Zeile {
            QString name;
            QVariant wert;
            qint64 schluessel;
        };
        std::vector<Zeile> zeilen;
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // Name, sort field and rowid of every row, in no particular order.
            QVERIFY(q.exec(gequotet(QStringLiteral("SELECT M_Name, \"%1\", rowid FROM T_Gesamt")
                                        .arg(felder[spalte < 0 ? 0 : spalte]))));
            while (q.next())
                zeilen.push_back({q.value(0).toString(), q.value(1), q.value(2).toLongLong()});
        }
        // The file's German order: lower-cases A to Z only, maps Ä, Ö, Ü to a, o, u and ß to ss.
        // "MÜLLER3" becomes "muller3"; "ſchulz" keeps its long s and sorts by character code.
        auto deutsch = [](QString t) {
            for (QChar& c : t)
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    c = QChar(c.unicode() + 32);
            for (const auto& [von, nach] : {std::pair{u"ä", u"a"},
                                            {u"Ä", u"a"},
                                            {u"ö", u"o"},
                                            {u"Ö", u"o"},
                                            {u"ü", u"u"},
                                            {u"Ü", u"u"},
                                            {u"ß", u"ss"},
                                            {u"ẞ", u"ss"}})
                t.replace(QString::fromUtf16(von), QString::fromUtf16(nach));
            return t;
        };
        // A German collation for server engines.
        QCollator icu{QLocale(QLocale::German, QLocale::Germany)};
        const auto vergleiche = [&](const QString& a, const QString& b) {
            return testAufServer() ? icu.compare(a, b) : deutsch(a).compare(deutsch(b));
        };
        // Null fields first, then by value, then by rowid, so equal values keep stored order.
        auto vor = [&](const Zeile& a, const Zeile& b) {
            if (spalte >= 0) {
                if (a.wert.isNull() != b.wert.isNull())
                    return a.wert.isNull();
                if (!a.wert.isNull()) {
                    // Three-way comparison of the numbers: 1, 0 or -1.
                    const int c = spalte == 5 ? (a.wert.toLongLong() > b.wert.toLongLong()) -
                                                    (a.wert.toLongLong() < b.wert.toLongLong())
                                              : vergleiche(a.wert.toString(), b.wert.toString());
                    if (c != 0)
                        return c < 0;
                }
            }
            return a.schluessel < b.schluessel;
        };
        // The tiebreak on rowid makes the expected order unique.
        std::sort(zeilen.begin(), zeilen.end(), vor);
        // Descending turns the whole order round, the rowid tiebreak included.
        if (absteigend)
            std::reverse(zeilen.begin(), zeilen.end());
        QStringList erwartet;
        for (const Zeile& z : zeilen)
            erwartet << z.name;
        // On the file engine the expectation must match what SQLite itself returns for the same
        // ordering.
        if (!testAufServer()) {
            // The reference is the file's own order.
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            QVERIFY(q.exec("SELECT M_Name FROM T_Gesamt ORDER BY " + ordnung));
            QStringList datei;
            while (q.next())
                datei << q.value(0).toString();
            QCOMPARE(erwartet, datei);
        }
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        // Sorts through the model as a header click would.
        if (spalte >= 0)
            QVERIFY(m->sortiere(m->spalteVon(felder[spalte]), absteigend));
        QCOMPARE(m->anzahl(), qint64(erwartet.size()));
        const int c = m->spalteVon("M_Name");
        // The last rows first, then the middle, then the start.
        for (int r : {int(erwartet.size()) - 1, int(erwartet.size()) / 2, 250, 0, 101, 899})
            QCOMPARE(m->index(r, c).data().toString(), erwartet[r]);
        // The local variable spalte hides the helper of the same name, so the helper is called
        // with ::.
        QCOMPARE(::spalte(w, "M_Name"), erwartet);
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w, false);
    }

    // A header sort puts names, towns and streets in German order (Ä with A, Ö with O, Ü with U,
    // ß as ss; "Ärger" and "Öztürk" no longer after "Yılmaz"), both ways, on every engine, and
    // the file reads the first screen from the field's index.
    void deutscheSortierung_data() {
        QTest::addColumn<QString>("tabelle");
        QTest::addColumn<QString>("feld");
        for (const char* f : {"M_Name", "M_Wohnort", "M_Strasse"})
            QTest::addRow("%s", f) << "T_Gesamt" << f;
        for (const char* f : {"A_Name", "A_Wohnort", "A_Strasse"})
            QTest::addRow("%s", f) << "T_Auftraggeber" << f;
    }
    void deutscheSortierung() {
        QFETCH(QString, tabelle);
        QFETCH(QString, feld);
        // The expected ascending order of the names.
        const QStringList reihe{"Adler", "Ärger", "arndt",  "Becker", "Müller",  "Mumm",
                                "Otto",  "Oz",    "Öztürk", "Straub", "Strauch", "Strauß",
                                "Tal",   "Übel",  "ÜBRIG",  "Vogel",  "Yılmaz",  "Zander"};
        TestDatenbank db;
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                  .arg(schema::q(tabelle), schema::q(feld))));
            // Stored in an order of their own; one empty field.
            for (int i = 0; i < reihe.size(); ++i) {
                // 7 and 18 have no common factor, so stepping by 7 stores every name once in a
                // different order.
                q.addBindValue(reihe[(i * 7) % reihe.size()]);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            // One empty field, which must come first ascending and last descending.
            q.addBindValue(QVariant());
            QVERIFY(q.exec());
        }
        SkriptDialoge d;
        Haupt h;
        const bool alles = tabelle == QLatin1String("T_Gesamt");
        GitterFenster* w = alles ? static_cast<GitterFenster*>(oeffne<frmAlles>(Fenster::Alles, h))
                                 : oeffne<frmAufgeber>(Fenster::Aufgeber, h);
        Tabellenmodell* m = w->modell();
        for (const bool ab : {false, true}) {
            QVERIFY(m->sortiere(m->spalteVon(feld), ab));
            // An empty text for the null field, then the names.
            QStringList erwartet = QStringList{QString()} + reihe;
            if (ab)
                std::reverse(erwartet.begin(), erwartet.end());
            QCOMPARE(::spalte(w, feld), erwartet);
            if (testAufServer())
                continue;
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            // The file's plan for reading the first screen sorted by this field.
            QVERIFY(q.exec(
                QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM %1 ORDER BY %2, "
                               "rowid%3 LIMIT 30")
                    .arg(schema::q(tabelle), v.kopfOrdnung(tabelle, feld, ab), ab ? " DESC" : "")));
            QString plan;
            while (q.next())
                plan += q.value(3).toString() + '\n';
            // The plan must use the field's sort index and need no temporary sort tree.
            QVERIFY2(plan.contains(tabelle + "_" + feld + "_sortiert") &&
                         !plan.contains("TEMP B-TREE"),
                     qPrintable(plan));
        }
        QVERIFY(d.aufrufe.isEmpty());
        verlasse(w, false);
    }

    // A read that fails (another program holds the file) shows the engine's message once and
    // leaves the rows readable: scrolling on reads them, and the take-over reads its row again.
    void lesefehlerLeertNichts() {
        TestDatenbank db;
        // 450 orders named "Name 1" to "Name 450".
        db.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
               "INSERT INTO T_Gesamt (M_Name, M_Wohnort) SELECT 'Name ' || i, 'Ort' FROM n");
        SkriptDialoge d;
        Haupt h;
        // The window's connection waits only 50 ms on a lock, so the reads below fail quickly; the
        // longer wait is set back for later connections.
        Verbindung::setzeWartezeitMs(50);
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Verbindung::setzeWartezeitMs(10000);
        Tabellenmodell* m = w->modell();
        const int c = m->spalteVon("M_Name");
        QCOMPARE(m->index(0, c).data().toString(), QStringLiteral("Name 1"));
        // A second connection holding an exclusive lock keeps the window from reading.
        sqlite3* sperre = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(db.pfad()).constData(), &sperre), SQLITE_OK);
        QCOMPARE(sqlite3_exec(sperre, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Row 420 has not been read yet and shows empty instead of failing.
        QCOMPARE(m->index(420, c).data().toString(), QString());
        // The row next to it is not read again in the same paint, so a lock is met once per paint.
        QCOMPARE(m->index(421, c).data().toString(), QString()); // not tried again in this paint
        QVERIFY(m->zeile(430).isEmpty());
        QCOMPARE(m->fehler().nummer, SQLITE_BUSY);
        // The error message is shown from the event loop, so it appears only after events are
        // processed.
        QCoreApplication::processEvents();
        QCOMPARE(d.texte(), QStringList{"Fehler: 5 database is locked"});
        sqlite3_exec(sperre, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(sperre);
        // With the lock released the take-over's read gets the row.
        QCOMPARE(m->zeile(430).value("M_Name").toString(), QStringLiteral("Name 431"));
        // Scrolling to the unread rows reads them.
        w->grdDataGrid->Tabelle->verticalScrollBar()->setValue(300);
        QCOMPARE(m->index(420, c).data().toString(), QStringLiteral("Name 421"));
        QCOMPARE(m->anzahl(), qint64(450));
        QCoreApplication::processEvents();
        // The error was reported once, not again for the later reads.
        QCOMPARE(d.aufrufe.size(), 1);
        verlasse(w, false);
    }

    // A huge text shows cut in its cell and cannot be changed there; the take-over gets it whole.
    void riesigerText() {
        TestDatenbank db;
        // A remark of over three million characters.
        const QString lang = QStringLiteral("Anfang ") + QString(3'000'000, QChar(u'ä'));
        {
            Verbindung v(db.pfad());
            QSqlQuery q(v.db());
            q.prepare("INSERT INTO T_Gesamt (M_Name, BemErkung) VALUES (?, ?)");
            q.addBindValue(QStringLiteral("Kurz"));
            q.addBindValue(lang);
            QVERIFY(q.exec());
        }
        SkriptDialoge d;
        Haupt h;
        auto* w = oeffne<frmAlles>(Fenster::Alles, h);
        Tabellenmodell* m = w->modell();
        const QModelIndex zelle = m->index(0, m->spalteVon("BemErkung"));
        const QString gezeigt = zelle.data().toString();
        // The cell shows kAnzeigeZeichen characters plus an ellipsis.
        QCOMPARE(gezeigt.size(), Tabellenmodell::kAnzeigeZeichen + 1);
        QVERIFY(gezeigt.startsWith(QStringLiteral("Anfang ää")));
        QVERIFY(gezeigt.endsWith(QChar(0x2026)));
        QVERIFY(m->gekuerzt(0, zelle.column()));
        // A cut cell is not editable, while another cell of the same row still is.
        QVERIFY(!(m->flags(zelle) & Qt::ItemIsEditable));
        QVERIFY(m->flags(m->index(0, m->spalteVon("M_Name"))) & Qt::ItemIsEditable);
        // The row read for a take-over, and a direct row read, both give the whole text.
        QCOMPARE(m->zeile(0).value("BemErkung").toString(), lang);
        std::vector<QVector<QVariant>> zeilen;
        QVERIFY(m->liesZeilen(0, 1, zeilen));
        QCOMPARE(zeilen.size(), size_t(1));
        QCOMPARE(zeilen[0][zelle.column()].toString(), lang);
        verlasse(w, false);
    }

    // An open grid window never blocks another workstation: a second process stores an order at
    // once while the window is open, scrolled into the middle of a large table and filtered. The
    // second process waits at most 150 ms, so a lock held by the window would make it fail.
    void zweiterProzess() {
        TestDatenbank db;
        kleineDaten(db);
        // 30000 orders, even numbers in Kiel, odd numbers in Köln, after the two of kleineDaten.
        db.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
               "INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, A_ID) "
               "SELECT 'Mieter ' || i, CASE i % 2 WHEN 0 THEN 'Kiel' ELSE 'Köln' END, 'Weg', 1 "
               "FROM n");
        // Starts the writer with the file and a 150 ms wait, returning its exit code, or -1 when
        // it does not finish within 30 seconds.
        auto schreibe = [&] {
            const auto p = starteHelfer(QStringLiteral("lookup_schreiber"),
                                        {db.pfad(), QStringLiteral("150")});
            return p->waitForFinished(30000) ? p->exitCode() : -1;
        };

        // The check itself catches a lock: an unfinished SELECT makes the second process fail.
        {
            // An unfinished SELECT keeps a read lock; the writer must then fail, which shows the
            // check can see a lock.
            Verbindung v(db.pfad());
            sqlite3_stmt* st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(sqliteHandle(v.db()), "SELECT rowid FROM T_Gesamt", -1, &st,
                                        nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            QVERIFY(schreibe() != 0);
            sqlite3_finalize(st);
        }

        SkriptDialoge d;
        Haupt h;
        // Prefilled with the name start "Mieter 1" and the town start "kö", not yet applied.
        auto* w = oeffne<frmAlles>(Fenster::Alles, h, {"Mieter 1", "kö"});
        QTableView* t = w->grdDataGrid->Tabelle;
        // Row 15000 holds order 14999, since the two orders of kleineDaten come first.
        w->setzeAktuelleZeile(15000);
        t->scrollTo(t->currentIndex());
        t->viewport()->grab(); // paints the rows in view
        QCOMPARE(w->modell()->index(15000, 0).data().toString(), QStringLiteral("Mieter 14999"));
        // Opened and scrolled to the middle, the window still lets the writer store.
        QCOMPARE(schreibe(), 0);

        w->toolbarKnopf("filtern")->trigger();
        w->setzeAktuelleZeile(2000);
        t->scrollTo(t->currentIndex());
        t->viewport()->grab();
        // Odd orders starting with "Mieter 1" are in Köln: 1, 5 of 10 to 19, 50 of 100 to 199, 500
        // of 1000 to 1999 and 5000 of 10000 to 19999, together 5556.
        QCOMPARE(w->modell()->anzahl(), qint64(5556)); // odd numbers starting with "Mieter 1"
        QCOMPARE(schreibe(), 0);

        // a changed row being edited holds no lock either
        Tabellenmodell* m = w->modell();
        // An edited row not yet stored must not hold a lock either.
        QVERIFY(m->setData(m->index(2000, m->spalteVon("M_Telefon")), QStringLiteral("1")));
        QCOMPARE(schreibe(), 0);
        verlasse(w, false);
        // Each of the three writer runs that succeeded stored one order under this name.
        QCOMPARE(db.wert("SELECT count(*) FROM T_Gesamt WHERE M_Name = 'Zweitprozess'").toInt(), 3);
    }
};

// Creates the application and runs every test slot of TestLookup.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
