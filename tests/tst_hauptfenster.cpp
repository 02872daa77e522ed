// The main window's frame (menus, toolbar, status bar, size) and its command dispatch.

#include "befehlsziele.h"
#include "druckmodul.h"
#include "eingabe.h"
#include "frminfo.h"
#include "frmstart.h"
#include "gitterbasis.h"
#include "melde.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "twips.h"
#include "vorgaben.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// Records every call with the main window's state at that moment: shown or hidden, enabled or
// disabled, and the line of the notice window if one is loaded.
class Aufnahme : public Befehlsziele {
public:
    explicit Aufnahme(frmStart& f) : m_f(f) { f.setzeBefehlsziele(this); }
    ~Aufnahme() override {
        m_f.setzeBefehlsziele(nullptr);
        delete gitter.data();
    }

    QStringList aufrufe;
    bool dsVorhanden = false;
    bool loescheFehlerGelingt = true;
    bool speichernWirft = false;
    bool keinFenster = false;
    QPointer<QWidget> gitter;
    QStringList filter;
    DruckDaten daten;

    QString lage() const {
        const frmMelde* m = Melde::fenster();
        return QStringLiteral("[%1,%2,%3]")
            .arg(m_f.isVisible() ? QStringLiteral("sichtbar") : QStringLiteral("versteckt"),
                 m_f.isEnabled() ? QStringLiteral("frei") : QStringLiteral("gesperrt"),
                 m && m->isVisible() ? m->Label1->text() : QString());
    }

    void DSspeichern(Eingabe& e) override {
        aufrufe << QStringLiteral("DSspeichern") + lage();
        if (speichernWirft)
            throw std::runtime_error("Speichern misslungen");
        if (speichern)
            speichern(e);
    }
    std::function<void(Eingabe&)> speichern; // what a store does to the frames
    std::function<void()> beimLaden;         // a grid window's take-over, while it is open
    bool druckGelungen = false;
    bool DruckGelungen() override { return druckGelungen; }
    bool DSvorhanden(Eingabe&) override {
        aufrufe << QStringLiteral("DSvorhanden") + lage();
        return dsVorhanden;
    }
    void AuftSpeichern(Eingabe&) override { aufrufe << QStringLiteral("AuftSpeichern") + lage(); }
    QWidget* lade(lookup::Fenster f, Eingabe* e, const QStringList& filterTexte) override {
        static const char* namen[] = {"Aufgeber", "Alles", "Wannen", "Uhrzeit", "Monteure"};
        aufrufe << QStringLiteral("lade(%1)").arg(QLatin1String(namen[int(f)])) + lage();
        if (e != m_f.eingabe)
            aufrufe << QStringLiteral("falsches Hauptfenster");
        filter = filterTexte;
        if (beimLaden)
            beimLaden();
        Melde::entlade(); // as a grid window's load does
        if (keinFenster)
            return nullptr;
        gitter = new QWidget;
        return gitter;
    }
    void DruckeFormular(bool flag) override {
        aufrufe << QStringLiteral("DruckeFormular(%1)").arg(flag ? "true" : "false");
    }
    void DruckeDaten(const DruckDaten& d, bool flag) override {
        aufrufe << QStringLiteral("DruckeDaten(%1)").arg(flag ? "true" : "false");
        daten = d;
    }
    void DruckerEinrichten(QWidget* parent) override {
        aufrufe << QStringLiteral("DruckerEinrichten") +
                       (parent == &m_f ? QString() : QStringLiteral("(ohne Hauptfenster)"));
    }
    void Verzeichniseinstellungen() override {
        aufrufe << QStringLiteral("Verzeichniseinstellungen");
    }
    bool KopiereDatei() override {
        aufrufe << QStringLiteral("KopiereDatei");
        return true;
    }
    bool LoescheFehler() override {
        aufrufe << QStringLiteral("LoescheFehler");
        return loescheFehlerGelingt;
    }
    void zeigeInfo(QWidget* parent) override {
        aufrufe << QStringLiteral("zeigeInfo") +
                       (parent == &m_f ? QString() : QStringLiteral("(ohne Hauptfenster)"));
    }
    void Wochenplan(QWidget* parent) override { merke("Wochenplan", parent); }
    void Mieteranschreiben(QWidget* parent) override { merke("Mieteranschreiben", parent); }
    void KalenderExportieren(QWidget* parent) override { merke("KalenderExportieren", parent); }
    void Firmenangaben(QWidget* parent) override { merke("Firmenangaben", parent); }
    void merke(const char* name, QWidget* parent) {
        aufrufe << QLatin1String(name) +
                       (parent == &m_f ? QString() : QStringLiteral("(ohne Hauptfenster)"));
    }

private:
    frmStart& m_f;
};

// Which groups of entry fields are empty: "Text1", "Text2", "Text3".
QString leereGruppen(const Eingabe& e) {
    QStringList r;
    if (e.Text1[0]->text().isEmpty() && e.Text1[5]->text().isEmpty())
        r << QStringLiteral("Text1");
    if (e.Text2[0]->text().isEmpty() && e.Text2[4]->text().isEmpty())
        r << QStringLiteral("Text2");
    if (e.Text3[3]->text().isEmpty() && e.CmbWanVor->currentText().isEmpty() &&
        e.rtbBemerkung->toPlainText().isEmpty() && !e.ChkLeerwohnung->isChecked())
        r << QStringLiteral("Text3");
    return r.join(QLatin1Char(','));
}

QStringList beschriftungen(const QMenu* m) {
    QStringList r;
    for (const QAction* a : m->actions())
        r << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return r;
}

// The name of the control that has the focus; a combo box stands for its own line edit.
QString fokusName() {
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty() && w->parentWidget())
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(keiner)");
}

// The grid window that is open, if any.
lookup::GitterFenster* offenesGitter() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<lookup::GitterFenster*>(w); g && g->isVisible())
            return g;
    return nullptr;
}

} // namespace

class TestHauptfenster : public QObject {
    Q_OBJECT
private slots:
    void init() { global().AppPfad = QStringLiteral("/opt/vardel"); }
    void cleanup() { Melde::entlade(); }

    // ---- Frame ----

    void menues() {
        frmStart f;
        QStringList oben;
        for (const QAction* a : f.menuBar()->actions())
            oben << a->text();
        QCOMPARE(oben, (QStringList{QStringLiteral("&Datei"), QStringLiteral("D&atenbank"),
                                    QStringLiteral("&Planung"), QStringLiteral("&Hilfe")}));
        QCOMPARE(beschriftungen(f.mnuPlanung),
                 (QStringList{QStringLiteral("Monteure …"), QStringLiteral("Wochenplan …"),
                              QStringLiteral("Mieteranschreiben …"),
                              QStringLiteral("Kalender exportieren …"), QStringLiteral("—"),
                              QStringLiteral("Firmenangaben …")}));
        QCOMPARE(beschriftungen(f.mnuDatei[0]),
                 (QStringList{QStringLiteral("Drucken"), QStringLiteral("Datensatz &speichern"),
                              QStringLiteral("—"), QStringLiteral("Programm beenden")}));
        // The preview, the PDF and the backup entries follow the entries they extend.
        QCOMPARE(beschriftungen(f.mnuDruckenDummy),
                 (QStringList{QStringLiteral("Leerformular"), QStringLiteral("Nur Daten"),
                              QStringLiteral("Alles"), QStringLiteral("—"),
                              QStringLiteral("Drucker einrichten"), QStringLiteral("—"),
                              QStringLiteral("Seitenansicht …"),
                              QStringLiteral("Als PDF speichern …")}));
        QCOMPARE(beschriftungen(f.mnuDatei[1]),
                 (QStringList{
                     QStringLiteral("Verzeichniseinstellungen"), QStringLiteral("—"),
                     QStringLiteral("Bearbeiten"), QStringLiteral("Sicherung erstellen …"),
                     QStringLiteral("Sicherung zurückspielen …"), QStringLiteral("Aufbewahrung …"),
                     QStringLiteral("—"), QStringLiteral("Auftrag&geber suchen …"),
                     QStringLiteral("&Aufträge suchen …"),
                     QStringLiteral("&Wannenvorschläge bearbeiten …"),
                     QStringLiteral("&Uhrzeit bearbeiten …"), QStringLiteral("—"),
                     QStringLiteral("FehlerExportieren"), QStringLiteral("Fehler löschen")}));
        QCOMPARE(beschriftungen(f.mnudummy4),
                 (QStringList{QStringLiteral("Über dieses Programm"), QStringLiteral("—"),
                              QStringLiteral("Info")}));

        // The index arrays name the entries in menu order.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.mnuDrucken[i], f.mnuDruckenDummy->actions().at(i));
        const QList<QAction*> dazu{f.mnuSpeichern,
                                   f.mnuSicherung,
                                   f.mnuRueckspielen,
                                   f.mnuAufbewahrung,
                                   f.findChild<QAction*>(QStringLiteral("mnuListenTrenner")),
                                   f.mnuAuftraggeberSuchen,
                                   f.mnuAuftragSuchen,
                                   f.mnuWannen,
                                   f.mnuUhrzeit,
                                   f.mnuSeitenansicht,
                                   f.mnuPdf,
                                   f.mnuDruckenTrenner};
        QList<QAction*> db = f.mnuDatei[1]->actions();
        for (QAction* a : dazu)
            db.removeOne(a);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(f.mnuDB[i], db.at(i));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.mnuHilfe[i], f.mnudummy4->actions().at(i));

        // The entries of the original menus have no access key; all start usable.
        for (QMenu* m : {f.mnuDatei[0], f.mnuDruckenDummy, f.mnuDatei[1], f.mnudummy4}) {
            for (const QAction* a : m->actions()) {
                if (!dazu.contains(a))
                    QVERIFY2(!a->text().contains(QLatin1Char('&')), qPrintable(a->text()));
                QVERIFY(a->isVisible() && a->isEnabled());
            }
        }
        // Within a menu no two entries share an access key or a shortcut.
        for (QMenu* m : {f.mnuDatei[0], f.mnuDruckenDummy, f.mnuDatei[1], f.mnudummy4}) {
            QStringList tasten;
            for (const QAction* a : m->actions()) {
                const int amp = a->text().indexOf(QLatin1Char('&'));
                if (amp >= 0)
                    tasten << a->text().mid(amp + 1, 1).toLower();
                if (!a->shortcut().isEmpty())
                    tasten << a->shortcut().toString();
            }
            QCOMPARE(QSet<QString>(tasten.cbegin(), tasten.cend()).size(), tasten.size());
        }

        f.setzeFehlerEintraegeSichtbar(false);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(f.mnuDB[i]->isVisible(), i < 3);
        f.setzeFehlerEintraegeSichtbar(true);
        for (int i = 0; i < 6; ++i)
            QVERIFY(f.mnuDB[i]->isVisible());
    }

    // Twelve buttons in six groups of 1, 1, 3, 1, 4 and 2, set apart by gaps that are no
    // buttons; each has a picture and a tooltip of its own, by which a screen reader names it
    // too, and none takes the focus.
    void toolbar() {
        frmStart f;
        QVERIFY(f.toolbarSchluessel().isEmpty()); // filled by Start()
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QList<QToolButton*> knoepfe;
        for (QAction* a : f.Toolbar1->actions())
            if (auto* k = qobject_cast<QToolButton*>(f.Toolbar1->widgetForAction(a)))
                knoepfe << k;
        QCOMPARE(knoepfe.size(), 12);
        QList<int> gruppen{1};
        QSet<QString> tips;
        for (int i = 0; i < knoepfe.size(); ++i) {
            QToolButton* k = knoepfe[i];
            QVERIFY(k->isVisible());
            QVERIFY2(!k->toolTip().isEmpty(), qPrintable(k->objectName()));
            QVERIFY2(!k->icon().pixmap(32, 32).isNull(), qPrintable(k->toolTip()));
            QCOMPARE(k->accessibleName(), k->toolTip());
            QCOMPARE(k->focusPolicy(), Qt::NoFocus);
            tips << k->toolTip();
            if (i == 0)
                continue;
            const int abstand = k->geometry().left() - knoepfe[i - 1]->geometry().right();
            if (abstand > 6)
                gruppen << 1;
            else
                ++gruppen.last();
        }
        QCOMPARE(gruppen, (QList<int>{1, 1, 3, 1, 4, 2}));
        QCOMPARE(tips.size(), 12);
        QCOMPARE(f.Toolbar1->iconSize(), QSize(32, 32));
        QCOMPARE(f.Toolbar1->toolButtonStyle(), Qt::ToolButtonIconOnly);

        // A gap is a narrow empty space, not a button.
        for (QAction* a : f.Toolbar1->actions()) {
            if (!a->data().toString().isEmpty())
                continue;
            auto* w = qobject_cast<QWidgetAction*>(a);
            QVERIFY(w && w->defaultWidget());
            QVERIFY(!qobject_cast<QAbstractButton*>(w->defaultWidget()));
            QVERIFY(w->defaultWidget()->width() <= 10);
        }
        QVERIFY(!f.windowIcon().isNull());
    }

    void statusleiste() {
        global().AppPfad = QStringLiteral("/srv/programme");
        global().DbPfad = QStringLiteral("/srv/daten/") + QString(300, QLatin1Char('x'));
        frmStart f;
        f.Start();
        f.resize(f.normalGroesse());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        QWidget* pfad = f.panel(QStringLiteral("Applikationspfad"));
        auto* name = qobject_cast<QLabel*>(f.panel(QStringLiteral("Applikationsname")));
        auto* zeit = qobject_cast<QLabel*>(f.panel(QStringLiteral("Uhrzeit")));
        QVERIFY(pfad && name && zeit);
        QCOMPARE(pfad->findChild<QLabel*>(QStringLiteral("Applikationspfad_Text"))->text(),
                 global().DbPfad);
        bool bild = false;
        for (const QLabel* l : pfad->findChildren<QLabel*>())
            bild = bild || !l->pixmap().isNull();
        QVERIFY(bild);
        QCOMPARE(name->text(), QStringLiteral("tst_hauptfenster"));
        const QTime jetzt = QTime::currentTime();
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(zeit->text()).hasMatch());
        QVERIFY(qAbs(QTime::fromString(zeit->text(), QStringLiteral("hh:mm")).secsTo(jetzt)) < 120);

        // Left to right; the path takes what the other two leave.
        QVERIFY(pfad->geometry().right() < name->geometry().left());
        QVERIFY(name->geometry().right() < zeit->geometry().left());
        QVERIFY(pfad->width() > f.width() / 2);
        QCOMPARE(f.statusBar()->objectName(), QStringLiteral("Sta1"));
    }

    // The status bar names the database in use: a file by its path, a server place by host,
    // database and user, and never a connection parameter.
    void statusleisteOrt_data() {
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("anzeige");
        QTest::newRow("Datei") << "/home/büro/Aufträge 2026/vardel.dat"
                               << "/home/büro/Aufträge 2026/vardel.dat";
        QTest::newRow("Server") << "postgresql://buero@db.firma.example:5433/vardel?sslmode=require"
                                << "Server db.firma.example:5433, Datenbank vardel, Benutzer buero";
        QTest::newRow("Server ohne Benutzer und Port")
            << "postgresql://db.firma.example/auftraege"
            << "Server db.firma.example, Datenbank auftraege";
        QTest::newRow("Server mit Passwort") << "postgresql://buero:geheim@db.firma.example/vardel"
                                             << "Server (Ort nicht lesbar)";
    }
    void statusleisteOrt() {
        QFETCH(QString, ort);
        QFETCH(QString, anzeige);
        global().DbPfad = ort;
        frmStart f;
        f.Start();
        QWidget* pfad = f.panel(QStringLiteral("Applikationspfad"));
        QVERIFY(pfad);
        const auto* text = pfad->findChild<QLabel*>(QStringLiteral("Applikationspfad_Text"));
        QCOMPARE(text->text(), anzeige);
        QVERIFY(!pfad->toolTip().contains(QStringLiteral("geheim")));
        QVERIFY(!pfad->toolTip().contains(QStringLiteral("sslmode")));
    }

    // The restored window is never narrower than 8940 twips, even with a long program path; it
    // may be made lower. Restored, it shows all three frames between toolbar and status bar.
    void fenstergroesse() {
        global().AppPfad = QStringLiteral("/srv/") + QString(400, QLatin1Char('p'));
        frmStart f;
        f.Start();
        QCOMPARE(f.normalGroesse().width(), twipsZuPixel(11880));
        f.resize(f.normalGroesse());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.font().family(), QStringLiteral("Arial"));
        QCOMPARE(f.font().pointSizeF(), 9.75);

        const int unterkante = f.eingabe->mapTo(&f, f.eingabe->Frame3->geometry().bottomLeft()).y();
        QVERIFY(unterkante < f.statusBar()->geometry().top());
        QVERIFY(f.eingabe->mapTo(&f, f.eingabe->Frame2->geometry().topLeft()).y() >
                f.Toolbar1->geometry().bottom());

        f.resize(100, f.normalGroesse().height() - 200);
        QCOMPARE(f.width(), twipsZuPixel(8940));
        QCOMPARE(f.height(), f.normalGroesse().height() - 200);
        QCOMPARE(f.minimumWidth(), twipsZuPixel(8940));
        f.resize(twipsZuPixel(10000), f.height());
        QCOMPARE(f.width(), twipsZuPixel(10000));
    }

    void fokusBeimStart() {
        frmStart f;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(QApplication::focusWidget(), f.eingabe->Text2[0]);
    }

    // ---- Dispatch ----

    void toolbarBefehle_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("aufrufe");
        QTest::addColumn<QString>("geleert");
        QTest::addColumn<QString>("danach"); // the main window's state afterwards

        const QString frei = QStringLiteral("[sichtbar,frei,]");
        const QString liste = QStringLiteral("[sichtbar,gesperrt,Daten werden sortiert]");
        const QString offen = QStringLiteral("[versteckt,gesperrt,]");
        QTest::newRow("druckEin") << "druckEin"
                                  << "DruckerEinrichten"
                                  << "" << frei;
        QTest::newRow("beenden") << "beenden"
                                 << ""
                                 << ""
                                 << "[versteckt,frei,]";
        QTest::newRow("leerblatt") << "leerblatt"
                                   << "DruckeFormular(true)"
                                   << "" << frei;
        QTest::newRow("datenblatt") << "datenblatt"
                                    << "DruckeDaten(true)"
                                    << "" << frei;
        QTest::newRow("komplettblatt") << "komplettblatt"
                                       << "DruckeFormular(false);DruckeDaten(true)"
                                       << "" << frei;
        QTest::newRow("speichern") << "speichern"
                                   << "DSspeichern[versteckt,gesperrt,Prüfe Daten !]"
                                   << "" << frei;
        QTest::newRow("delAlle") << "delAlle"
                                 << ""
                                 << "Text1,Text2,Text3" << frei;
        QTest::newRow("delKunde") << "delKunde"
                                  << ""
                                  << "Text1" << frei;
        QTest::newRow("delDaten") << "delDaten"
                                  << ""
                                  << "Text3" << frei;
        QTest::newRow("delMiet") << "delMiet"
                                 << ""
                                 << "Text2" << frei;
        QTest::newRow("Wannen") << "Wannen"
                                << "lade(Wannen)" + liste << "" << offen;
        QTest::newRow("Uhrzeit") << "Uhrzeit"
                                 << "lade(Uhrzeit)" + liste << "" << offen;
    }

    void toolbarBefehle() {
        QFETCH(QString, schluessel);
        QFETCH(QString, aufrufe);
        QFETCH(QString, geleert);
        QFETCH(QString, danach);

        SkriptDialoge d;
        frmStart f;
        Aufnahme a(f);
        f.Start();
        fuelleEingabe(*f.eingabe);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        d.wahlAntworten = {1}; // "beenden" with the typed data: Nein, close without storing

        QAction* knopf = f.toolbarKnopf(schluessel);
        QVERIFY(knopf);
        QTest::mouseClick(f.Toolbar1->widgetForAction(knopf), Qt::LeftButton);

        QCOMPARE(a.aufrufe.join(QLatin1Char(';')), aufrufe);
        QCOMPARE(leereGruppen(*f.eingabe), geleert);
        QCOMPARE(a.lage(), danach);
        QCOMPARE(bool(a.gitter && a.gitter->isVisible()),
                 aufrufe.startsWith(QLatin1String("lade")));
        // Deleting leaves the options and the protective-earth boxes alone.
        QVERIFY(f.eingabe->Option1[0]->isChecked() && f.eingabe->ChkSchutz[2]->isChecked());
        // Only ending asks, about the data typed: "Änderungen speichern?"
        QCOMPARE(d.aufrufe.size(), schluessel == u"beenden" ? 1 : 0);
    }

    void menueBefehle_data() {
        QTest::addColumn<QString>("eintrag"); // "<array>_<index>"
        QTest::addColumn<bool>("loescheGelingt");
        QTest::addColumn<QString>("aufrufe");
        QTest::addColumn<bool>("fehlerSichtbar");

        QTest::newRow("Leerformular") << "mnuDrucken_0" << true << "DruckeFormular(true)" << true;
        QTest::newRow("Nur Daten") << "mnuDrucken_1" << true << "DruckeDaten(true)" << true;
        QTest::newRow("Alles") << "mnuDrucken_2" << true
                               << "DruckeFormular(false);DruckeDaten(true)" << true;
        QTest::newRow("Drucken-Trennlinie") << "mnuDrucken_3" << true << "" << true;
        QTest::newRow("Drucker einrichten")
            << "mnuDrucken_4" << true << "DruckerEinrichten" << true;
        QTest::newRow("Verzeichniseinstellungen")
            << "mnuDB_0" << true << "Verzeichniseinstellungen" << true;
        QTest::newRow("DB-Trennlinie 1") << "mnuDB_1" << true << "" << true;
        QTest::newRow("Bearbeiten") << "mnuDB_2" << true << "" << true;
        QTest::newRow("DB-Trennlinie 3") << "mnuDB_3" << true << "" << true;
        QTest::newRow("FehlerExportieren") << "mnuDB_4" << true << "KopiereDatei" << true;
        QTest::newRow("Fehler löschen") << "mnuDB_5" << true << "LoescheFehler" << false;
        QTest::newRow("Fehler löschen misslingt") << "mnuDB_5" << false << "LoescheFehler" << true;
        QTest::newRow("Über dieses Programm") << "mnuHilfe_0" << true << "zeigeInfo" << true;
        QTest::newRow("Info") << "mnuHilfe_2" << true << "zeigeInfo" << true;
        QTest::newRow("Wochenplan") << "mnuWochenplan" << true << "Wochenplan" << true;
        QTest::newRow("Mieteranschreiben")
            << "mnuAnschreiben" << true << "Mieteranschreiben" << true;
        QTest::newRow("Kalender exportieren")
            << "mnuKalender" << true << "KalenderExportieren" << true;
        QTest::newRow("Planung-Trennlinie") << "mnuPlanungTrenner" << true << "" << true;
        QTest::newRow("Firmenangaben") << "mnuFirma" << true << "Firmenangaben" << true;
    }

    void menueBefehle() {
        QFETCH(QString, eintrag);
        QFETCH(bool, loescheGelingt);
        QFETCH(QString, aufrufe);
        QFETCH(bool, fehlerSichtbar);

        frmStart f;
        Aufnahme a(f);
        a.loescheFehlerGelingt = loescheGelingt;
        f.Start();
        f.show();
        auto* eintragAktion = f.findChild<QAction*>(eintrag);
        QVERIFY(eintragAktion);
        eintragAktion->trigger(); // a separator too: it does nothing

        QCOMPARE(a.aufrufe.join(QLatin1Char(';')), aufrufe);
        for (int i = 3; i <= 5; ++i)
            QCOMPARE(f.mnuDB[i]->isVisible(), fehlerSichtbar);
        QCOMPARE(a.lage(), QStringLiteral("[sichtbar,frei,]"));
    }

    // What only the toolbar and the frame buttons offered has a menu entry and a key: storing,
    // the three prints, the searches, the preset editors. Key and entry run what the button
    // runs.
    void tastenUndEintraege_data() {
        QTest::addColumn<QString>("taste"); // empty: the entry only
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<QString>("aufrufe");
        const QString liste = QStringLiteral("[sichtbar,gesperrt,Daten werden sortiert]");
        QTest::newRow("speichern") << "Ctrl+S"
                                   << "mnuSpeichern"
                                   << "DSspeichern[versteckt,gesperrt,Prüfe Daten !]";
        QTest::newRow("Alles") << "Ctrl+P"
                               << "mnuDrucken_2"
                               << "DruckeFormular(false);DruckeDaten(true)";
        QTest::newRow("Nur Daten") << "Ctrl+Shift+P"
                                   << "mnuDrucken_1"
                                   << "DruckeDaten(true)";
        QTest::newRow("Leerformular") << "Ctrl+Alt+P"
                                      << "mnuDrucken_0"
                                      << "DruckeFormular(true)";
        QTest::newRow("Aufträge suchen") << "Ctrl+F"
                                         << "mnuAuftragSuchen"
                                         << "lade(Alles)" + liste;
        QTest::newRow("Auftraggeber suchen") << "Ctrl+Shift+F"
                                             << "mnuAuftraggeberSuchen"
                                             << "lade(Aufgeber)" + liste;
        QTest::newRow("Wannenvorschläge") << ""
                                          << "mnuWannen"
                                          << "lade(Wannen)" + liste;
        QTest::newRow("Uhrzeit") << ""
                                 << "mnuUhrzeit"
                                 << "lade(Uhrzeit)" + liste;
        QTest::newRow("Monteure") << ""
                                  << "mnuMonteure"
                                  << "lade(Monteure)" + liste;
    }
    void tastenUndEintraege() {
        QFETCH(QString, taste);
        QFETCH(QString, eintrag);
        QFETCH(QString, aufrufe);
        for (bool perTaste : {true, false}) {
            if (perTaste && taste.isEmpty())
                continue;
            frmStart f;
            Aufnahme a(f);
            f.Start();
            f.show();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            f.eingabe->Text2[1]->setFocus();
            auto* aktion = f.findChild<QAction*>(eintrag);
            QVERIFY(aktion);
            QCOMPARE(aktion->shortcut(), QKeySequence(taste));
            if (perTaste)
                QTest::keySequence(&f, QKeySequence(taste));
            else
                aktion->trigger();
            QCOMPARE(a.aufrufe.join(QLatin1Char(';')), aufrufe);
        }
    }

    // Enter and the keypad's Enter click the frame button that has the focus, as Space does.
    void enterKlicktKnopf_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<int>("taste");
        QTest::addColumn<QString>("aufruf");
        for (const auto& [taste, name] :
             {std::pair{Qt::Key_Return, "Enter"}, std::pair{Qt::Key_Enter, "Ziffernblock"},
              std::pair{Qt::Key_Space, "Leertaste"}}) {
            QTest::addRow("Mieter Suchen, %s", name)
                << "cmdMieter_0" << int(taste) << "lade(Alles)";
            QTest::addRow("Mieter Neu, %s", name) << "cmdMieter_1" << int(taste) << "DSspeichern";
            QTest::addRow("Auftraggeber Suchen, %s", name)
                << "cmdAuftraggeber_0" << int(taste) << "lade(Aufgeber)";
            QTest::addRow("Auftraggeber Neu, %s", name)
                << "cmdAuftraggeber_1" << int(taste) << "DSvorhanden";
        }
    }
    void enterKlicktKnopf() {
        QFETCH(QString, knopf);
        QFETCH(int, taste);
        QFETCH(QString, aufruf);
        frmStart f;
        Aufnahme a(f);
        a.dsVorhanden = true;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto* k = f.findChild<QPushButton*>(knopf);
        QVERIFY(k);
        k->setFocus(Qt::TabFocusReason);
        QTest::keyClick(k, Qt::Key(taste));
        QCOMPARE(a.aufrufe.size(), 1);
        QVERIFY2(a.aufrufe.first().startsWith(aufruf), qPrintable(a.aufrufe.first()));
    }

    void programmBeenden() {
        frmStart f;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QWidget anderes;
        anderes.show();
        f.mnuEnde->trigger();
        QVERIFY(!f.isVisible());
        QVERIFY(!anderes.isVisible());
    }

    // Closing with data that were neither stored nor printed asks "Änderungen speichern?": Ja
    // stores (and the window closes only when it was stored), Nein closes, Abbrechen stays. Every
    // way of closing asks: the window's close button (Alt+F4), "Programm beenden", the toolbar.
    void schliessenMitUngesichertem_data() {
        QTest::addColumn<QString>("weg");      // "fenster", "menue", "toolbar"
        QTest::addColumn<QString>("vorher");   // what happened to the frames before closing
        QTest::addColumn<int>("antwort");      // 0 Ja, 1 Nein, 2 Abbrechen; -1: no question
        QTest::addColumn<bool>("gespeichert"); // Ja: the store succeeds
        QTest::addColumn<bool>("zu");
        for (const char* weg : {"fenster", "menue", "toolbar"}) {
            QTest::addRow("%s, getippt, Nein", weg) << weg << "getippt" << 1 << false << true;
            QTest::addRow("%s, getippt, Abbrechen", weg) << weg << "getippt" << 2 << false << false;
        }
        QTest::newRow("getippt, Ja, gespeichert") << "fenster"
                                                  << "getippt" << 0 << true << true;
        QTest::newRow("getippt, Ja, nicht gespeichert") << "menue"
                                                        << "getippt" << 0 << false << false;
        QTest::newRow("nichts getippt") << "fenster"
                                        << "nichts" << -1 << false << true;
        QTest::newRow("getippt und wieder gelöscht") << "toolbar"
                                                     << "gelöscht" << -1 << false << true;
        QTest::newRow("gespeichert") << "fenster"
                                     << "gespeichert" << -1 << false << true;
        QTest::newRow("gedruckt") << "menue"
                                  << "gedruckt" << -1 << false << true;
        QTest::newRow("gedruckt, dann getippt") << "fenster"
                                                << "gedruckt+nachgetippt" << 2 << false << false;
        QTest::newRow("Kunde übernommen") << "fenster"
                                          << "Kunde übernommen" << -1 << false << true;
        QTest::newRow("getippt, dann Kunde übernommen")
            << "fenster"
            << "getippt+Kunde übernommen" << 2 << false << false;
        QTest::newRow("getippt, dann Auftrag übernommen")
            << "fenster"
            << "getippt+Auftrag übernommen" << -1 << false << true;
    }

    void schliessenMitUngesichertem() {
        QFETCH(QString, weg);
        QFETCH(QString, vorher);
        QFETCH(int, antwort);
        QFETCH(bool, gespeichert);
        QFETCH(bool, zu);
        frmStart f;
        Aufnahme a(f);
        a.speichern = [&](Eingabe& e) {
            if (gespeichert)
                e.merkeStand();
        };
        a.druckGelungen = true;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Eingabe& e = *f.eingabe;
        SkriptDialoge d;
        const auto tippe = [&] {
            e.Text2[0]->clear();
            e.Text2[0]->setFocus();
            QTest::keyClicks(e.Text2[0], QStringLiteral("Schr"));
            e.Text2[0]->insert(QStringLiteral("öder"));
            e.CmbWanVor->setEditText(QStringLiteral("Stahl"));
        };
        // A grid window's take-over writes into the frames while the main window waits.
        const auto uebernimm = [&](lookup::Fenster fenster, const std::function<void()>& schreibe) {
            a.beimLaden = schreibe;
            if (fenster == lookup::Fenster::Aufgeber)
                f.AuftraggeberSuchen();
            else
                f.AuftragSuchen();
            QVERIFY(a.gitter);
            a.beimLaden = nullptr;
            a.gitter->close();
            f.show(); // as the grid window does when it is left
            f.setEnabled(true);
        };
        for (const QString& schritt : vorher.split(u'+')) {
            if (schritt == u"getippt") {
                tippe();
            } else if (schritt == u"nachgetippt") {
                QTest::keyClicks(e.Text2[1], QStringLiteral("Bonn"));
            } else if (schritt == u"gelöscht") {
                tippe();
                f.LoescheAlle();
            } else if (schritt == u"gespeichert") {
                tippe();
                gespeichert = true;
                f.DatensatzSpeichern();
                gespeichert = false;
            } else if (schritt == u"gedruckt") {
                tippe();
                f.DruckeAlles();
            } else if (schritt == u"Kunde übernommen") {
                uebernimm(lookup::Fenster::Aufgeber, [&] {
                    e.Text1[0]->setText(QStringLiteral("Wohnbau"));
                    e.Text1[5]->setText(QStringLiteral("7"));
                });
            } else if (schritt == u"Auftrag übernommen") {
                uebernimm(lookup::Fenster::Alles, [&] {
                    e.Text2[0]->setText(QStringLiteral("Alt"));
                    e.CmbWanVor->setEditText(QString());
                });
            }
        }
        QVERIFY(f.isVisible() && f.isEnabled());
        d.aufrufe.clear();
        if (antwort >= 0)
            d.wahlAntworten = {antwort};

        if (weg == u"fenster")
            f.close();
        else if (weg == u"menue")
            f.mnuEnde->trigger();
        else
            f.toolbarKnopf(QStringLiteral("beenden"))->trigger();

        if (antwort < 0) {
            QCOMPARE(d.aufrufe.size(), 0);
        } else {
            QVERIFY(!d.aufrufe.isEmpty());
            QCOMPARE(d.aufrufe[0].art, QStringLiteral("wahl"));
            QCOMPARE(d.aufrufe[0].text, QStringLiteral("Änderungen speichern?"));
            QCOMPARE(d.aufrufe[0].vorgabe, QStringLiteral("&Ja|&Nein|Abbrechen"));
            QCOMPARE(a.aufrufe.filter(QStringLiteral("DSspeichern")).size(), antwort == 0 ? 1 : 0);
        }
        QCOMPARE(!f.isVisible(), zu);
        if (!zu) // the typed data are still there
            QCOMPARE(e.Text2[0]->text(), QStringLiteral("Schröder"));
    }

    // The search buttons pass the name, town and street typed so far to their search window.
    void suchen_data() {
        QTest::addColumn<bool>("kunde");
        QTest::addColumn<QString>("fenster");
        QTest::newRow("Auftraggeber &Suchen") << true << "Aufgeber";
        QTest::newRow("Mieter Suchen") << false << "Alles";
    }

    void suchen() {
        QFETCH(bool, kunde);
        QFETCH(QString, fenster);
        frmStart f;
        Aufnahme a(f);
        f.Start();
        QLineEdit* const* text = kunde ? f.eingabe->Text1.data() : f.eingabe->Text2.data();
        text[0]->setText(QString());
        text[1]->setText(QStringLiteral("Köln"));
        text[2]->setText(QStringLiteral("Haupt*"));
        text[3]->setText(QStringLiteral("12"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        QTest::mouseClick(kunde ? f.eingabe->cmdAuftraggeber[0] : f.eingabe->cmdMieter[0],
                          Qt::LeftButton);

        QCOMPARE(a.aufrufe, QStringList{QStringLiteral("lade(%1)[sichtbar,gesperrt,Daten werden "
                                                       "sortiert]")
                                            .arg(fenster)});
        QCOMPARE(a.filter,
                 (QStringList{QString(), QStringLiteral("Köln"), QStringLiteral("Haupt*")}));
        QCOMPARE(a.lage(), QStringLiteral("[versteckt,gesperrt,]"));
        QVERIFY(a.gitter && a.gitter->isVisible());
    }

    // "&Neu" of the client frame registers only a client that is not there yet; "Neu" of the
    // tenant frame stores the order. Both keep the main window hidden behind "Prüfe Daten !".
    void neu_data() {
        QTest::addColumn<bool>("kunde");
        QTest::addColumn<bool>("vorhanden");
        QTest::addColumn<QString>("aufrufe");
        const QString pruefe = QStringLiteral("[versteckt,gesperrt,Prüfe Daten !]");
        QTest::newRow("Kunde neu")
            << true << false << "DSvorhanden" + pruefe + ";AuftSpeichern" + pruefe;
        QTest::newRow("Kunde vorhanden") << true << true << "DSvorhanden" + pruefe;
        QTest::newRow("Auftrag") << false << false << "DSspeichern" + pruefe;
    }

    void neu() {
        QFETCH(bool, kunde);
        QFETCH(bool, vorhanden);
        QFETCH(QString, aufrufe);
        frmStart f;
        Aufnahme a(f);
        a.dsVorhanden = vorhanden;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::mouseClick(kunde ? f.eingabe->cmdAuftraggeber[1] : f.eingabe->cmdMieter[1],
                          Qt::LeftButton);
        QCOMPARE(a.aufrufe.join(QLatin1Char(';')), aufrufe);
        QCOMPARE(a.lage(), QStringLiteral("[sichtbar,frei,]"));
        QVERIFY(!Melde::fenster());
    }

    // Whatever happens while storing, the main window comes back visible and enabled.
    void speichernKehrtImmerZurueck() {
        frmStart f;
        Aufnahme a(f);
        a.speichernWirft = true;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.DatensatzSpeichern());
        QCOMPARE(a.aufrufe.size(), 1);
        QCOMPARE(a.lage(), QStringLiteral("[sichtbar,frei,]"));
        QVERIFY(!Melde::fenster());
    }

    // A list window that does not come up leaves the main window usable.
    void listenfensterFehlt() {
        frmStart f;
        Aufnahme a(f);
        a.keinFenster = true;
        f.Start();
        f.show();
        f.UhrzeitBearbeiten();
        QCOMPARE(a.aufrufe.size(), 1);
        QCOMPARE(a.lage(), QStringLiteral("[sichtbar,frei,]"));
    }

    // ---- The clerk's place: the focus comes back where it was ----

    // Whatever command hides or blocks the main window, and however it ends, the control that had
    // the focus has it again once the main window is back. A command button started by mouse or
    // access key has the focus itself; a toolbar button never takes it.
    void fokusNachBefehl_data() {
        QTest::addColumn<QString>("vorher");    // control that has the focus before the command
        QTest::addColumn<QString>("befehl");    // "klick X", "taste Alt+K", "toolbar K", "menue X"
        QTest::addColumn<QString>("ausgang");   // how the command ends
        QTest::addColumn<QString>("verlassen"); // grid window: "Beenden" or "Übernehmen"
        QTest::addColumn<QString>("danach");    // control that has the focus afterwards

        const QString neuM = QStringLiteral("klick cmdMieter_1");
        // A message that names a field puts the focus there: without a client id, the client's
        // name box (the id itself cannot be typed).
        for (const char* a : {"Ja", "Nein", "unvollständig", "Speicherfehler"}) {
            const bool feld = QString::fromUtf8(a) == u"unvollständig";
            QTest::addRow("Neu (Mieter), %s", a)
                << "Text2_3" << neuM << a << "" << (feld ? "Text1_0" : "cmdMieter_1");
            QTest::addRow("Toolbar speichern, %s", a)
                << "Text3_4"
                << "toolbar speichern" << a << "" << (feld ? "Text1_0" : "Text3_4");
        }
        QTest::newRow("Toolbar speichern aus der Liste, Ja") << "CmbWanVor"
                                                             << "toolbar speichern"
                                                             << "Ja"
                                                             << ""
                                                             << "CmbWanVor";
        QTest::newRow("Toolbar speichern aus den Bemerkungen, Nein") << "rtbBemerkung"
                                                                     << "toolbar speichern"
                                                                     << "Nein"
                                                                     << ""
                                                                     << "rtbBemerkung";
        for (const char* a : {"Kunde neu", "Kunde vorhanden", "Feld fehlt", "Speicherfehler"}) {
            const bool feld = QLatin1String(a) == QLatin1String("Feld fehlt"); // the empty phone
            QTest::addRow("Alt+N (Auftraggeber), %s", a)
                << "Text1_4"
                << "taste Alt+N" << a << "" << (feld ? "Text1_4" : "cmdAuftraggeber_1");
            QTest::addRow("Klick &Neu (Auftraggeber), %s", a)
                << "Text2_0"
                << "klick cmdAuftraggeber_1" << a << "" << (feld ? "Text1_4" : "cmdAuftraggeber_1");
        }
        QTest::newRow("Alt+S Kunde suchen, Beenden") << "Text1_0"
                                                     << "taste Alt+S"
                                                     << ""
                                                     << "Beenden"
                                                     << "cmdAuftraggeber_0";
        QTest::newRow("Alt+S Kunde suchen, Übernehmen") << "Text1_0"
                                                        << "taste Alt+S"
                                                        << ""
                                                        << "Übernehmen"
                                                        << "cmdAuftraggeber_0";
        QTest::newRow("Auftrag suchen, Übernehmen") << "Text2_1"
                                                    << "klick cmdMieter_0"
                                                    << ""
                                                    << "Übernehmen"
                                                    << "cmdMieter_0";
        QTest::newRow("Wannen, zuordnen") << "CmbWanVor"
                                          << "toolbar Wannen"
                                          << ""
                                          << "Übernehmen"
                                          << "CmbWanVor";
        QTest::newRow("Uhrzeit, verlassen") << "CmbAusAb"
                                            << "toolbar Uhrzeit"
                                            << ""
                                            << "Beenden"
                                            << "CmbAusAb";
        QTest::newRow("Aufträge suchen, Escape") << "Text2_1"
                                                 << "klick cmdMieter_0"
                                                 << ""
                                                 << "Escape"
                                                 << "cmdMieter_0";
        QTest::newRow("Wannen, Titelleiste") << "CmbWanVor"
                                             << "toolbar Wannen"
                                             << ""
                                             << "Schließen"
                                             << "CmbWanVor";
        QTest::newRow("Uhrzeit, Liste lädt nicht") << "Text2_2"
                                                   << "toolbar Uhrzeit"
                                                   << "Ladefehler"
                                                   << "Beenden"
                                                   << "Text2_2";
        QTest::newRow("Leerblatt, Druckermeldung") << "Text3_3"
                                                   << "toolbar leerblatt"
                                                   << "Druckerfehler"
                                                   << ""
                                                   << "Text3_3";
        QTest::newRow("Verzeichniseinstellungen, Pfad") << "Text2_4"
                                                        << "menue mnuDB_0"
                                                        << "Pfad"
                                                        << ""
                                                        << "Text2_4";
        QTest::newRow("Verzeichniseinstellungen, Abbruch") << "Text1_1"
                                                           << "menue mnuDB_0"
                                                           << ""
                                                           << ""
                                                           << "Text1_1";
        QTest::newRow("Fehler löschen misslingt") << "Text3_5"
                                                  << "menue mnuDB_5"
                                                  << ""
                                                  << ""
                                                  << "Text3_5";
    }

    void fokusNachBefehl() {
        QFETCH(QString, vorher);
        QFETCH(QString, befehl);
        QFETCH(QString, ausgang);
        QFETCH(QString, verlassen);
        QFETCH(QString, danach);

        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO T_Auftraggeber (A_Name, A_Wohnort, A_Strasse, "
                              "A_Hausnummer, A_Telefon, A_Privat) VALUES ('Wohnbau', 'Köln', "
                              "'Ring', '1', '0221', 0)"));
        db.sql(QStringLiteral("INSERT INTO T_Gesamt (M_Name, M_Wohnort, M_Strasse, M_Hausnummer, "
                              "M_Telefon, \"Innen/Aussen\", Telefonisch, Leerwohnung, M_Privat, "
                              "A_ID) VALUES ('Alt', 'Bonn', 'Weg', '2', '0228', 3, 0, 0, 0, 1)"));
        db.sql(QStringLiteral("INSERT INTO T_Uhrzeit VALUES ('8:00')"));
        db.sql(QStringLiteral("INSERT INTO T_Wannen VALUES ('Stahl')"));
        if (ausgang == QLatin1String("Speicherfehler"))
            for (const char* t : {"T_Gesamt", "T_Auftraggeber"})
                db.sql(QStringLiteral("CREATE TRIGGER sperre_%1 BEFORE INSERT ON %1 BEGIN "
                                      "SELECT RAISE(ABORT, 'gesperrt'); END")
                           .arg(QLatin1String(t)));
        if (ausgang == QLatin1String("Kunde neu"))
            db.sql(QStringLiteral("DELETE FROM T_Auftraggeber WHERE A_ID = 1"));
        if (ausgang == QLatin1String("Ladefehler"))
            global().DbPfad = db.verzeichnis() + QStringLiteral("/fehlt.dat");
        QPrinter drucker(QPrinter::HighResolution);
        if (ausgang == QLatin1String("Druckerfehler")) {
            drucker.setOutputFormat(QPrinter::PdfFormat);
            drucker.setOutputFileName(db.verzeichnis() + QStringLiteral("/fehlt/aus.pdf"));
            DruckModul::setzeDrucker(&drucker);
        }

        SkriptDialoge d;
        d.fragAntworten = {ausgang != QLatin1String("Nein")};
        if (ausgang == QLatin1String("Pfad"))
            d.eingabeAntworten = {QStringLiteral("/srv/neu.dat")};
        frmStart f;
        f.Start();
        Eingabe& e = *f.eingabe;
        for (int i = 0; i < 5; ++i) {
            e.Text2[i]->setText(QStringLiteral("m%1").arg(i));
            e.Text1[i]->setText(QStringLiteral("k%1").arg(i));
        }
        if (ausgang == QLatin1String("Kunde vorhanden"))
            tippeKunde(e, {"Wohnbau", "Köln", "Ring", "1", "0221"}, false);
        if (ausgang == QLatin1String("Feld fehlt"))
            e.Text1[4]->clear();
        // (an umlaut: compared as UTF-16, never as Latin-1 bytes)
        if (ausgang != u"unvollständig")
            e.Text1[5]->setText(QStringLiteral("1"));
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto* start = f.findChild<QWidget*>(vorher);
        QVERIFY(start);
        start->setFocus(Qt::MouseFocusReason);
        QCOMPARE(fokusName(), vorher);

        const QString art = befehl.section(QLatin1Char(' '), 0, 0);
        const QString was = befehl.section(QLatin1Char(' '), 1);
        if (art == QLatin1String("klick")) {
            auto* knopf = f.findChild<QPushButton*>(was);
            QVERIFY(knopf);
            QTest::mouseClick(knopf, Qt::LeftButton);
        } else if (art == QLatin1String("taste")) {
            QTest::keyClick(QApplication::focusWidget(), was.back().toLower().toLatin1(),
                            Qt::AltModifier);
        } else if (art == QLatin1String("toolbar")) {
            QWidget* knopf = f.Toolbar1->widgetForAction(f.toolbarKnopf(was));
            QVERIFY(knopf);
            QCOMPARE(knopf->focusPolicy(), Qt::NoFocus);
            QTest::mouseClick(knopf, Qt::LeftButton);
        } else {
            auto* eintrag = f.findChild<QAction*>(was);
            QVERIFY(eintrag);
            eintrag->trigger();
        }
        // An access key clicks its button a moment after it moved the focus there.
        QTRY_VERIFY(!d.aufrufe.isEmpty() || offenesGitter());
        if (!verlassen.isEmpty()) {
            lookup::GitterFenster* g = offenesGitter();
            QVERIFY(g);
            QVERIFY(!f.isVisible() && !f.isEnabled());
            if (verlassen == QLatin1String("Escape"))
                QTest::keyClick(g->grdDataGrid->Tabelle, Qt::Key_Escape);
            else if (verlassen == QLatin1String("Schließen"))
                g->close();
            else
                g->M_D1[verlassen == QLatin1String("Beenden") ? 2 : 0]->trigger();
        }
        QTRY_VERIFY(f.isVisible() && f.isEnabled());
        QTRY_COMPARE(fokusName(), danach);
        QCOMPARE(f.focusWidget(), QApplication::focusWidget());
        // A focus the access key moved shows its frame again.
        if (art == QLatin1String("taste"))
            QTRY_VERIFY(f.testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(!offenesGitter());
        DruckModul::setzeDrucker(nullptr);
    }

    // A whole order by keyboard: tenant, client, order data; "&Neu" of the client frame by its
    // access key, five Tabs on to "Neu" of the tenant frame, Yes; the clerk types on where the
    // focus is. Every stored text is what was typed.
    void ganzerAuftragPerTastatur() {
        TestDatenbank db;
        db.sql(QStringLiteral("INSERT INTO T_Wannen VALUES ('Eckwanne 140 x 140'), "
                              "('Acrylwanne 170 x 70')"));
        db.sql(QStringLiteral("INSERT INTO T_Uhrzeit VALUES ('10:00'), ('8:00')"));
        SkriptDialoge d;
        frmStart f;
        f.Start();
        UhrzeitEinrichten(f.eingabe->CmbAusAb);
        WannenEinrichten(f.eingabe->CmbWanVor);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(fokusName(), QStringLiteral("Text2_0"));

        // Key by key, umlauts included.
        auto tippe = [](const QString& text) {
            for (const QChar c : text) {
                QWidget* w = QApplication::focusWidget();
                if (c.unicode() < 128)
                    QTest::keyClick(w, char(c.unicode()));
                else
                    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
        };
        auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        const QStringList mieter = {QStringLiteral("Meier"), QStringLiteral("Köln"),
                                    QStringLiteral("Domgasse"), QStringLiteral("3a"),
                                    QStringLiteral("0221 1")};
        const QStringList kunde = {QStringLiteral("wohnbau nord"), QStringLiteral("Hamburg"),
                                   QStringLiteral("Hafenstraße"), QStringLiteral("12"),
                                   QStringLiteral("040 1")};
        for (const QStringList* gruppe : {&mieter, &kunde})
            for (const QString& text : *gruppe) {
                tippe(text);
                tab();
            }
        // The vacant-flat boxes are passed over while "Leerwohnung" is not ticked.
        QCOMPARE(fokusName(), QStringLiteral("Text3_3"));
        for (const char* text : {"15.12.2026", "10.12.2026", "Eckwanne", "24.12.2026", "1"}) {
            tippe(QString::fromUtf8(text));
            tab();
        }
        QCOMPARE(fokusName(), QStringLiteral("cmdAuftraggeber_0"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(d.texte(), QStringList{QStringLiteral("Datensatz gespeichert")});
        QTRY_COMPARE(fokusName(), QStringLiteral("cmdAuftraggeber_1"));
        for (int i = 0; i < 5; ++i)
            tab();
        QCOMPARE(fokusName(), QStringLiteral("cmdMieter_1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(d.texte().size(), 3);
        QCOMPARE(d.aufrufe[1].titel, QStringLiteral("Sicherheitsabfrage"));
        QCOMPARE(d.aufrufe[2].text, QStringLiteral("Daten wurden erfolgreich eingetragen"));
        QTRY_COMPARE(fokusName(), QStringLiteral("cmdMieter_1"));
        tab();
        tippe(QStringLiteral("weiter"));
        QCOMPARE(f.eingabe->rtbBemerkung->toPlainText(), QStringLiteral("weiter"));
        QCOMPARE(f.eingabe->Text2[0]->text(), mieter[0]);

        const QString id = db.wert(QStringLiteral("SELECT A_ID FROM T_Auftraggeber")).toString();
        QCOMPARE(f.eingabe->Text1[5]->text(), id);
        const QStringList kundeFelder = {
            QStringLiteral("A_Name"), QStringLiteral("A_Wohnort"), QStringLiteral("A_Strasse"),
            QStringLiteral("A_Hausnummer"), QStringLiteral("A_Telefon")};
        const QStringList mieterFelder = {
            QStringLiteral("M_Name"), QStringLiteral("M_Wohnort"), QStringLiteral("M_Strasse"),
            QStringLiteral("M_Hausnummer"), QStringLiteral("M_Telefon")};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(
                db.wert(QStringLiteral("SELECT \"%1\" FROM T_Auftraggeber").arg(kundeFelder[i]))
                    .toString(),
                kunde[i]);
            QCOMPARE(db.wert(QStringLiteral("SELECT \"%1\" FROM T_Gesamt").arg(mieterFelder[i]))
                         .toString(),
                     mieter[i]);
        }
        const QList<QPair<const char*, QString>> auftrag = {
            {"MessenAm", QStringLiteral("15.12.2026")},
            {"AuftragVom", QStringLiteral("10.12.2026")},
            {"Wannenvorschlag", QStringLiteral("Eckwanne")},
            {"AustauschAm", QStringLiteral("2026-12-24")},
            {"AustauschAb", QStringLiteral("1")},
            {"A_ID", id}};
        for (const auto& [feld, wert] : auftrag)
            QCOMPARE(db.wert(QStringLiteral("SELECT \"%1\" FROM T_Gesamt").arg(QLatin1String(feld)))
                         .toString(),
                     wert);
    }

    // The data print gets the entry frames as they stand.
    void druckDaten() {
        frmStart f;
        Aufnahme a(f);
        f.Start();
        Eingabe& e = *f.eingabe;
        fuelleEingabe(e);
        e.OptOrt[2]->setChecked(true);
        e.rtbBemerkung->setPlainText(QStringLiteral("a & b"));
        f.mnuDrucken[1]->trigger();
        const Auftrag& auftrag = a.daten.auftrag;
        const Kunde& kunde = a.daten.kunde;
        const Kunde::Feld kundenfelder[] = {Kunde::AName, Kunde::AWohnort, Kunde::AStrasse,
                                            Kunde::AHausnummer, Kunde::ATelefon};
        const Auftrag::Feld mieter[] = {Auftrag::MName, Auftrag::MWohnort, Auftrag::MStrasse,
                                        Auftrag::MHausnummer, Auftrag::MTelefon};
        const Auftrag::Feld daten[] = {Auftrag::LSchluessel, Auftrag::LWohnung,
                                       Auftrag::LTel,        Auftrag::MessenAm,
                                       Auftrag::AuftragVom,  Auftrag::AustauschAm};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(kunde.text(kundenfelder[i]), e.Text1[i]->text());
            QCOMPARE(auftrag.text(mieter[i]), e.Text2[i]->text());
        }
        for (int i = 0; i < 6; ++i)
            QCOMPARE(auftrag.text(daten[i]), e.Text3[i]->text());
        QCOMPARE(auftrag.text(Auftrag::Wannenvorschlag), QStringLiteral("Stahl"));
        QCOMPARE(auftrag.text(Auftrag::AustauschAb), QStringLiteral("9:00"));
        QCOMPARE(auftrag.text(Auftrag::Bemerkung), QStringLiteral("a & b"));
        QCOMPARE(auftrag.zahl(Auftrag::InnenAussen), std::optional<qint64>(2));
        QVERIFY(auftrag.wahr(Auftrag::Telefonisch) && auftrag.wahr(Auftrag::Leerwohnung));
        QCOMPARE(auftrag.zahl(Auftrag::Schutz), std::optional<qint64>(3)); // every box ticked
    }

    // Both help entries open the real info window, modal over the main window.
    void infoFenster() {
        frmStart f;
        f.Start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QStringList gesehen;
        auto schliesse = [&] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                gesehen << QString::fromLatin1(dlg->metaObject()->className()) +
                               (dlg->isModal() && dlg->parentWidget() == &f ? "" : "?");
                dlg->accept();
            }
        };
        for (int index : {0, 2}) {
            QTimer uhr;
            connect(&uhr, &QTimer::timeout, this, schliesse);
            uhr.start(20);
            f.mnuHilfe[index]->trigger();
        }
        QCOMPARE(gesehen, (QStringList{QStringLiteral("frmInfo"), QStringLiteral("frmInfo")}));
    }
};

QTEST_MAIN(TestHauptfenster)
#include "tst_hauptfenster.moc"
