/*
 * Builds and runs the main window: the entry widget in the middle, the menus wired to the window's
 * commands, a toolbar made from a fixed table and a status bar of panels. The constructor creates
 * the menus and an empty toolbar and status bar, and `Start()` fills both, starts watching the
 * database and sets the restored size again once the toolbar's real height is known. The status
 * bar keeps three fixed panels in `m_panels`, with index 2 the clock, which a one-second timer
 * keeps current. An order label and a backup label are created only when first needed and placed
 * at the left.
 */
#include "frmstart.h"

#include "eingabe.h"
#include "ort.h"
#include "startzustand.h"
#include "twips.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace {

// Restored window: 11880 twips wide. The entry area keeps the height it has below the toolbar and
// above the status bar of a window 8310 twips high inside, but never less than the frames need
// (the lowest frame would otherwise reach under the status bar).
constexpr int kNormalBreiteTwips = 11880;
// Inside height of the whole restored window; `normalGroesse()` subtracts the entry widget's
// toolbar twips and `kStatusbarTwips` from it to get the entry area's share.
constexpr int kNormalHoeheTwips = 8310;
constexpr int kStatusbarTwips = 285;
// Applied by `setMinimumWidth` in the constructor after conversion through `twipsZuPixel`.
constexpr int kMindestBreiteTwips = 8940;

// A gap of the toolbar: one narrow empty space.
constexpr int kLueckePixel = 8;

// One toolbar entry. The key becomes both the action's object name and its data, which is what
// `toolbarSchluessel()` and `toolbarKnopf()` read back. `befehl` is connected to the action's
// `triggered` signal.
struct Knopf {
    const char* schluessel; // nullptr: a gap
    const char* tooltip;
    // Number of the icon resource that `icon()` turns into a path.
    int icon;
    void (frmStart::*befehl)();
};

// Only the null `schluessel` is tested, so this entry's other fields are never read.
constexpr Knopf kLuecke{nullptr, nullptr, 0, nullptr};

// The toolbar shows these entries left to right in this order. Two gaps in a row give twice
// `kLueckePixel`, which is 16 pixels, of space between groups.
const Knopf kToolbar[] = {
    {"beenden", "Programm beenden", 19, &frmStart::Ende},
    kLuecke,
    {"speichern", "Datensatz speichern", 15, &frmStart::DatensatzSpeichern},
    kLuecke,
    kLuecke,
    {"datenblatt", "Nur Daten drucken", 13, &frmStart::DruckeDatenBlatt},
    {"leerblatt", "Leerblatt drucken", 14, &frmStart::DruckeLeerformular},
    {"komplettblatt", "Komplettes Blatt drucken", 20, &frmStart::DruckeAlles},
    kLuecke,
    kLuecke,
    {"druckEin", "Drucker einrichten", 12, &frmStart::DruckerEinrichten},
    kLuecke,
    kLuecke,
    {"delAlle", "Alle Daten löschen", 21, &frmStart::LoescheAlle},
    {"delMiet", "Mieter Daten löschen", 22, &frmStart::LoescheMieter},
    {"delKunde", "Auftraggeber Daten löschen", 23, &frmStart::LoescheKunde},
    {"delDaten", "Auftragsdaten löschen", 24, &frmStart::LoescheDaten},
    kLuecke,
    kLuecke,
    {"Wannen", "Wannenvorschläge bearbeiten", 10, &frmStart::WannenBearbeiten},
    {"Uhrzeit", "Uhrzeit bearbeiten", 42, &frmStart::UhrzeitBearbeiten},
};

// For example, 19 gives ":/icons/19.svg".
QIcon icon(int nummer) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(nummer));
}

// A sunken panel label parented to `eltern`; the caller adds it to the status bar.
QLabel* panelText(QWidget* eltern) {
    auto* l = new QLabel(eltern);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

} // namespace

frmStart::frmStart(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmStart"));
    QFont schrift(QStringLiteral("Arial"));
    schrift.setPointSizeF(9.75);
    setFont(schrift);
    setWindowIcon(QIcon(QStringLiteral(":/icons/programm.svg")));

    // Must exist before `normalGroesse()` and the button connections further down, since both
    // dereference it.
    eingabe = new Eingabe(this);
    setCentralWidget(eingabe);

    // Menus
    mnuDatei[0] = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnuDatei[0]->setObjectName(QStringLiteral("mnuDatei_0"));
    mnuDruckenDummy = mnuDatei[0]->addMenu(QStringLiteral("Drucken"));
    mnuDruckenDummy->setObjectName(QStringLiteral("mnuDruckenDummy"));
    mnuDrucken[0] = mnuDruckenDummy->addAction(QStringLiteral("Leerformular"));
    mnuDrucken[1] = mnuDruckenDummy->addAction(QStringLiteral("Nur Daten"));
    mnuDrucken[2] = mnuDruckenDummy->addAction(QStringLiteral("Alles"));
    // The separator is kept in the array so that each index matches the entry's position in the
    // menu; `benenne` names it as well.
    mnuDrucken[3] = mnuDruckenDummy->addSeparator();
    mnuDrucken[4] = mnuDruckenDummy->addAction(QStringLiteral("Drucker einrichten"));
    mnuDruckenTrenner = mnuDruckenDummy->addSeparator();
    mnuSeitenansicht = mnuDruckenDummy->addAction(QString::fromUtf8("Seitenansicht …"));
    mnuSeitenansicht->setObjectName(QStringLiteral("mnuSeitenansicht"));
    connect(mnuSeitenansicht, &QAction::triggered, this, &frmStart::mnuSeitenansicht_Click);
    mnuPdf = mnuDruckenDummy->addAction(QString::fromUtf8("Als PDF speichern …"));
    mnuPdf->setObjectName(QStringLiteral("mnuPdf"));
    connect(mnuPdf, &QAction::triggered, this, &frmStart::mnuPdf_Click);
    mnuSpeichern = mnuDatei[0]->addAction(QStringLiteral("Datensatz &speichern"));
    mnuSpeichern->setObjectName(QStringLiteral("mnuSpeichern"));
    mnuSpeichern->setShortcut(QKeySequence::Save);
    connect(mnuSpeichern, &QAction::triggered, this, &frmStart::DatensatzSpeichern);
    mnudummy1 = mnuDatei[0]->addSeparator();
    mnuEnde = mnuDatei[0]->addAction(QStringLiteral("Programm beenden"));
    mnuEnde->setObjectName(QStringLiteral("mnuEnde"));
    connect(mnuEnde, &QAction::triggered, this, &frmStart::mnuEnde_Click);

    mnuDatei[1] = menuBar()->addMenu(QStringLiteral("D&atenbank"));
    mnuDatei[1]->setObjectName(QStringLiteral("mnuDatei_1"));
    mnuDB[0] = mnuDatei[1]->addAction(QStringLiteral("Verzeichniseinstellungen"));
    mnuDB[1] = mnuDatei[1]->addSeparator();
    mnuDB[2] = mnuDatei[1]->addAction(QStringLiteral("Bearbeiten"));
    mnuDB[3] = mnuDatei[1]->addSeparator();
    mnuDB[4] = mnuDatei[1]->addAction(QStringLiteral("FehlerExportieren"));
    mnuDB[5] = mnuDatei[1]->addAction(QStringLiteral("Fehler löschen"));
    // Between "Bearbeiten" and the error-file entries, which keep their indices.
    mnuSicherung = new QAction(QString::fromUtf8("Sicherung erstellen …"), mnuDatei[1]);
    mnuSicherung->setObjectName(QStringLiteral("mnuSicherung"));
    mnuDatei[1]->insertAction(mnuDB[3], mnuSicherung);
    connect(mnuSicherung, &QAction::triggered, this, &frmStart::mnuSicherung_Click);
    mnuRueckspielen = new QAction(QString::fromUtf8("Sicherung zurückspielen …"), mnuDatei[1]);
    mnuRueckspielen->setObjectName(QStringLiteral("mnuRueckspielen"));
    mnuDatei[1]->insertAction(mnuDB[3], mnuRueckspielen);
    connect(mnuRueckspielen, &QAction::triggered, this, &frmStart::mnuRueckspielen_Click);
    mnuAufbewahrung = new QAction(QString::fromUtf8("Aufbewahrung …"), mnuDatei[1]);
    mnuAufbewahrung->setObjectName(QStringLiteral("mnuAufbewahrung"));
    mnuDatei[1]->insertAction(mnuDB[3], mnuAufbewahrung);
    connect(mnuAufbewahrung, &QAction::triggered, this, &frmStart::mnuAufbewahrung_Click);
    // The searches and preset editors, also from the keyboard; the error-file entries follow.
    mnuDatei[1]->insertSeparator(mnuDB[3])->setObjectName(QStringLiteral("mnuListenTrenner"));
    // Inserts before `mnuDB[3]` as well, so each call lands after the previous one. An empty key
    // sequence leaves the action without a shortcut.
    auto neu = [this](const QString& text, const char* name, void (frmStart::*befehl)(),
                      const QKeySequence& taste = {}) {
        auto* a = new QAction(text, mnuDatei[1]);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(taste);
        mnuDatei[1]->insertAction(mnuDB[3], a);
        connect(a, &QAction::triggered, this, befehl);
        return a;
    };
    // Ctrl+Shift+F, because the plain find key goes to the order search below.
    mnuAuftraggeberSuchen =
        neu(QString::fromUtf8("Auftrag&geber suchen …"), "mnuAuftraggeberSuchen",
            &frmStart::AuftraggeberSuchen, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    mnuAuftragSuchen = neu(QString::fromUtf8("&Aufträge suchen …"), "mnuAuftragSuchen",
                           &frmStart::AuftragSuchen, QKeySequence::Find);
    mnuWannen = neu(QString::fromUtf8("&Wannenvorschläge bearbeiten …"), "mnuWannen",
                    &frmStart::WannenBearbeiten);
    mnuUhrzeit =
        neu(QString::fromUtf8("&Uhrzeit bearbeiten …"), "mnuUhrzeit", &frmStart::UhrzeitBearbeiten);

    // Added after "D&atenbank" and before "&Hilfe", which is how it gets its place in the menu
    // bar.
    mnuPlanung = menuBar()->addMenu(QStringLiteral("&Planung"));
    mnuPlanung->setObjectName(QStringLiteral("mnuPlanung"));
    auto planung = [this](const QString& text, const char* name, void (frmStart::*befehl)()) {
        QAction* a = mnuPlanung->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, befehl);
        return a;
    };
    mnuMonteure =
        planung(QString::fromUtf8("Monteure …"), "mnuMonteure", &frmStart::MonteureBearbeiten);
    mnuWochenplan =
        planung(QString::fromUtf8("Wochenplan …"), "mnuWochenplan", &frmStart::Wochenplan);
    mnuAnschreiben = planung(QString::fromUtf8("Mieteranschreiben …"), "mnuAnschreiben",
                             &frmStart::Mieteranschreiben);
    mnuKalender = planung(QString::fromUtf8("Kalender exportieren …"), "mnuKalender",
                          &frmStart::KalenderExportieren);
    mnuPlanung->addSeparator()->setObjectName(QStringLiteral("mnuPlanungTrenner"));
    mnuFirma = planung(QString::fromUtf8("Firmenangaben …"), "mnuFirma", &frmStart::Firmenangaben);

    mnudummy4 = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    mnudummy4->setObjectName(QStringLiteral("mnudummy4"));
    mnuHilfe[0] = mnudummy4->addAction(QStringLiteral("Über dieses Programm"));
    mnuHilfe[1] = mnudummy4->addSeparator();
    mnuHilfe[2] = mnudummy4->addAction(QStringLiteral("Info"));

    // Names each array entry "<name>_<index>"; for example `mnuDB[4]` becomes "mnuDB_4". Every
    // entry must already be set, because a null pointer here would be dereferenced.
    auto benenne = [](auto& feld, const char* name) {
        for (int i = 0; i < static_cast<int>(feld.size()); ++i)
            feld[i]->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
    };
    benenne(mnuDrucken, "mnuDrucken");
    benenne(mnuDB, "mnuDB");
    benenne(mnuHilfe, "mnuHilfe");
    // The three prints by key as well; the complete sheet is the usual one.
    mnuDrucken[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    mnuDrucken[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // The platform's standard print key goes to the complete sheet.
    mnuDrucken[2]->setShortcut(QKeySequence::Print);
    connect(mnuDrucken[0], &QAction::triggered, this, &frmStart::DruckeLeerformular);
    connect(mnuDrucken[1], &QAction::triggered, this, &frmStart::DruckeDatenBlatt);
    connect(mnuDrucken[2], &QAction::triggered, this, &frmStart::DruckeAlles);
    // Index 4, because index 3 is the separator.
    connect(mnuDrucken[4], &QAction::triggered, this, &frmStart::DruckerEinrichten);
    // "Bearbeiten" does nothing.
    connect(mnuDB[0], &QAction::triggered, this, &frmStart::Verzeichniseinstellungen);
    connect(mnuDB[4], &QAction::triggered, this, &frmStart::FehlerExportieren);
    connect(mnuDB[5], &QAction::triggered, this, &frmStart::FehlerLoeschen);
    // Both help entries open the same information.
    connect(mnuHilfe[0], &QAction::triggered, this, &frmStart::zeigeInfo);
    connect(mnuHilfe[2], &QAction::triggered, this, &frmStart::zeigeInfo);

    // Toolbar and status bar exist from the start and are filled by Start().
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    // Toolbar icons at 32 by 32, shown without text; the text appears only as a tooltip.
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    statusBar()->setObjectName(QStringLiteral("Sta1"));

    // The restored window is never narrower than this; nothing inside limits it further.
    setMinimumWidth(twipsZuPixel(kMindestBreiteTwips));
    // The toolbar is still empty here, so its height hint is too small. `Start()` applies the size
    // again after the buttons exist.
    resize(normalGroesse());

    // The tenant frame's first button searches orders, and its second stores the record, the same
    // as the toolbar's "speichern".
    connect(eingabe->cmdMieter[0], &QPushButton::clicked, this, &frmStart::AuftragSuchen);
    connect(eingabe->cmdMieter[1], &QPushButton::clicked, this, &frmStart::DatensatzSpeichern);
    connect(eingabe->cmdAuftraggeber[0], &QPushButton::clicked, this,
            &frmStart::AuftraggeberSuchen);
    connect(eingabe->cmdAuftraggeber[1], &QPushButton::clicked, this, &frmStart::AuftraggeberNeu);
    // No order number gives an empty text, which hides the order label, or never creates it.
    connect(eingabe, &Eingabe::auftragsnummerGeaendert, this, [this] {
        const std::optional<qint64> n = eingabe->auftragsnummer();
        zeigeAuftragsstand(n ? QStringLiteral("Auftrag %1").arg(*n) : QString());
    });
    connect(eingabe, &Eingabe::statusmeldung, this, &frmStart::zeigeAuftragsstand);
    // The first entry field of the entry widget has the focus at start-up.
    eingabe->Text2[0]->setFocus();
}

void frmStart::Start() {
    ToolBarEinrichten();
    StatusbarEinrichten();
    // Called after the status bar is built, so watching starts only once the window is fully set
    // up.
    beobachte();
    // The toolbar's real height is known now: set the restored size again, keeping a maximized
    // state that start-up may already have set.
    if (!isVisible()) {
        const Qt::WindowStates zustand = windowState();
        setWindowState(Qt::WindowNoState);
        resize(normalGroesse());
        setWindowState(zustand);
    }
}

void frmStart::ToolBarEinrichten() {
    // Iterates a copy of the action list, so removing actions inside the loop does not disturb it.
    // Clearing first lets a second call rebuild the toolbar without adding duplicates.
    for (QAction* a : Toolbar1->actions()) {
        Toolbar1->removeAction(a);
        delete a;
    }
    for (const Knopf& k : kToolbar) {
        if (!k.schluessel) {
            // A gap is a fixed-width empty widget that takes no focus, so keyboard navigation
            // passes over it. Its action carries no data, which `toolbarSchluessel()` turns into
            // an empty string.
            auto* luecke = new QWidget(Toolbar1);
            luecke->setFixedWidth(kLueckePixel);
            luecke->setFocusPolicy(Qt::NoFocus);
            Toolbar1->addWidget(luecke);
            continue;
        }
        const QString tip = QString::fromUtf8(k.tooltip);
        QAction* a = Toolbar1->addAction(icon(k.icon), tip);
        a->setObjectName(QLatin1String(k.schluessel));
        // The key that `toolbarKnopf()` compares against.
        a->setData(QString::fromLatin1(k.schluessel));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, k.befehl);
        // A screen reader names the button by its tooltip.
        if (QWidget* knopf = Toolbar1->widgetForAction(a))
            knopf->setAccessibleName(tip);
    }
}

// A non-server place is returned unchanged. For a server place with host "db1", port 5432,
// database "miete" and user "amt", the result is "Server db1:5432, Datenbank miete, Benutzer amt".
// An empty host shows "(lokal)", a negative port is left out and an empty user is left out.
QString datenbankAnzeige(const QString& dbPfad) {
    const Datenbankort ort = Datenbankort::aus(dbPfad);
    if (!ort.istServer())
        return dbPfad;
    if (!ort.gueltig())
        return QStringLiteral("Server (Ort nicht lesbar)");
    // Host, port, database and user: what tells the clerk where the data are, and never a
    // parameter of the connection (nothing of a password can show).
    QString t =
        QStringLiteral("Server ") + (ort.host().isEmpty() ? QStringLiteral("(lokal)") : ort.host());
    if (ort.port() >= 0)
        t += QLatin1Char(':') + QString::number(ort.port());
    t += QStringLiteral(", Datenbank ") + ort.datenbank();
    if (!ort.benutzer().isEmpty())
        t += QStringLiteral(", Benutzer ") + ort.benutzer();
    return t;
}

// Removes and deletes the three panels from an earlier call first, so the bar can be rebuilt. The
// order and backup labels are not in `m_panels` and survive a rebuild.
void frmStart::StatusbarEinrichten() {
    QStatusBar* sta = statusBar();
    for (QWidget*& p : m_panels) {
        if (p) {
            sta->removeWidget(p);
            delete p;
            p = nullptr;
        }
    }

    // 1: the database in use with the bathtub icon, taking the width the others leave.
    auto* pfad = new QFrame(sta);
    pfad->setObjectName(QStringLiteral("Applikationspfad"));
    pfad->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* reihe = new QHBoxLayout(pfad);
    reihe->setContentsMargins(2, 0, 2, 0);
    reihe->setSpacing(4);
    auto* bild = new QLabel(pfad);
    bild->setPixmap(icon(5).pixmap(QSize(16, 16)));
    // Reads `global().DbPfad` at build time, so a changed database place shows only after the bar
    // is rebuilt.
    auto* pfadText = new QLabel(datenbankAnzeige(global().DbPfad), pfad);
    // The tooltip keeps the full text even when the label itself is cut short.
    pfad->setToolTip(QStringLiteral("Datenbank: ") + pfadText->text());
    pfadText->setObjectName(QStringLiteral("Applikationspfad_Text"));
    // A long path is cut rather than widening the window.
    pfadText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pfadText->setMinimumWidth(0);
    reihe->addWidget(bild);
    reihe->addWidget(pfadText, 1);
    pfad->setMinimumWidth(0);
    // Stretch factor 1 gives this panel the width that the fixed panels leave.
    sta->addPermanentWidget(pfad, 1);

    // 2: the executable's name without its extension.
    auto* name = panelText(sta);
    name->setObjectName(QStringLiteral("Applikationsname"));
    // `completeBaseName` drops only the last suffix; for example "Wannen.exe" becomes "Wannen".
    name->setText(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    sta->addPermanentWidget(name);

    // 3: the time of day, kept current.
    auto* zeit = panelText(sta);
    zeit->setObjectName(QStringLiteral("Uhrzeit"));
    sta->addPermanentWidget(zeit);

    // This order matters: `zeigeUhrzeit()` reads the clock from index 2.
    m_panels = {pfad, name, zeit};
    // Fills the clock at once, rather than leaving it blank for up to a second.
    zeigeUhrzeit();
    // The timer is created only on the first call. Later rebuilds keep it, and it reaches the new
    // clock label through `m_panels`.
    if (!m_uhr) {
        m_uhr = new QTimer(this);
        m_uhr->setInterval(1000);
        connect(m_uhr, &QTimer::timeout, this, &frmStart::zeigeUhrzeit);
        m_uhr->start();
    }
}

void frmStart::zeigeUhrzeit() {
    // Before the first `StatusbarEinrichten()` the entry is null, and the cast then yields null,
    // so nothing is done.
    auto* zeit = qobject_cast<QLabel*>(m_panels[2]);
    if (!zeit)
        return;
    const QString jetzt = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    // The text changes only once a minute, so the label is written only when the minute text
    // differs.
    if (zeit->text() != jetzt)
        zeit->setText(jetzt);
}

void frmStart::setzeFehlerEintraegeSichtbar(bool sichtbar) {
    // Index 3 is the separator before the two error-file entries, so the separator is hidden or
    // shown with them.
    for (int i = 3; i <= 5; ++i)
        mnuDB[i]->setVisible(sichtbar);
}

void frmStart::zeigeAuftragsstand(const QString& text) {
    // Created lazily. An empty text before the label exists creates nothing; once it exists, an
    // empty text hides it.
    if (!m_auftragsstand) {
        if (text.isEmpty())
            return;
        m_auftragsstand = new QLabel(statusBar());
        m_auftragsstand->setObjectName(QStringLiteral("Auftragsstand"));
        m_auftragsstand->setAccessibleName(QStringLiteral("Auftrag"));
        // Index 0 places it left of every other permanent panel.
        statusBar()->insertPermanentWidget(0, m_auftragsstand);
    }
    m_auftragsstand->setText(text);
    m_auftragsstand->setVisible(!text.isEmpty());
}

void frmStart::zeigeSicherungsstand(const QString& text, bool fehler) {
    // An empty text leaves whatever the label currently shows.
    if (text.isEmpty())
        return;
    if (!m_sicherungsstand) {
        m_sicherungsstand = new QLabel(statusBar());
        m_sicherungsstand->setObjectName(QStringLiteral("Sicherungsstand"));
        // Takes the room of the path panel rather than widening the window.
        m_sicherungsstand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_sicherungsstand->setMinimumWidth(0);
        // Stretch 2 against the path panel's 1, so the backup line takes about two thirds of the
        // free width. Inserted at index 0, it sits left of an order label created earlier.
        statusBar()->insertPermanentWidget(0, m_sicherungsstand, 2);
    }
    m_sicherungsstand->setText(text);
    m_sicherungsstand->setToolTip(text);
    // Dark red for a failure; an empty style sheet returns to the normal color.
    m_sicherungsstand->setStyleSheet(fehler ? QStringLiteral("color: #a00000;") : QString());
    m_sicherungsstand->show();
    if (fehler) {
        // The error-file entries are shown only if the error log actually exists in the data
        // folder.
        if (QFile::exists(global().datenVerzeichnis() + global().FehlerLog))
            setzeFehlerEintraegeSichtbar(true);
        return;
    }
    // The guarded pointer lets the delayed hide skip a label that has been deleted. The text
    // comparison keeps an older timer from hiding a newer message.
    QPointer<QLabel> l = m_sicherungsstand;
    // 30000 ms is half a minute. Using `this` as the context drops the timer if the window is
    // destroyed first.
    QTimer::singleShot(30000, this, [l, text] {
        if (l && l->text() == text)
            l->hide();
    });
}

QStringList frmStart::toolbarSchluessel() const {
    QStringList r;
    for (const QAction* a : Toolbar1->actions())
        r << a->data().toString();
    return r;
}

QAction* frmStart::toolbarKnopf(const QString& schluessel) const {
    for (QAction* a : Toolbar1->actions())
        if (!schluessel.isEmpty() && a->data().toString() == schluessel)
            return a;
    return nullptr;
}

QWidget* frmStart::panel(const QString& schluessel) const {
    // Searches only the three fixed panels by object name, skipping null entries from before
    // `Start()`; the order and backup labels cannot be found here.
    for (QWidget* p : m_panels)
        if (p && p->objectName() == schluessel)
            return p;
    return nullptr;
}

QSize frmStart::normalGroesse() const {
    // The entry area's height is the larger of the converted (8310 − the entry widget's toolbar
    // twips − 285) twips and the entry widget's own size hint. The full height then adds the
    // height hints of the menu bar, toolbar and status bar.
    const int eingabeHoehe =
        std::max(twipsZuPixel(kNormalHoeheTwips - Eingabe::kToolbarTwips - kStatusbarTwips),
                 eingabe->sizeHint().height());
    const int hoehe = menuBar()->sizeHint().height() + Toolbar1->sizeHint().height() +
                      eingabeHoehe + statusBar()->sizeHint().height();
    return {twipsZuPixel(kNormalBreiteTwips), hoehe};
}
