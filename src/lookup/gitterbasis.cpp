#include "gitterbasis.h"

#include "datensteuerung.h"
#include "dialoge.h"
#include "einstellungen.h"
#include "melde.h"
#include "startzustand.h"
#include "twips.h"
#include "werte.h"
#include "zellmaler.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <malloc.h>

namespace lookup {

namespace {

// How soon a refresh put off by an open question is tried again, ms.
constexpr int kNachholenMs = 500;

// Widest column the automatic widths give, in pixels.
constexpr int kMaxSpaltenBreite = 260;

// The font of the grid windows.
QFont gitterSchrift() {
    QFont schrift(QStringLiteral("Arial"));
    schrift.setPointSizeF(8.25);
    return schrift;
}

// The record selector: a fixed width and rows of one height, so its size never depends on what
// the rows show. QHeaderView would measure the marks of the first and last hundred rows after
// every new result (each filter, sort, reload) only to have the fixed width win.
class Datensatzmarkierer : public QHeaderView {
public:
    explicit Datensatzmarkierer(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        // As the table view's own row header: a click selects the row, the current row is marked.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override { return {width(), defaultSectionSize()}; }
};

// Stands in for the rows of a closed window while its record selector waits for the next window
// of the same table: as many rows as the selector has, no columns.
class Platzhalter : public QAbstractTableModel {
public:
    Platzhalter(int zeilen, QObject* parent) : QAbstractTableModel(parent), m_zeilen(zeilen) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_zeilen; }
    int columnCount(const QModelIndex& = {}) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    int m_zeilen;
};

// The record selector keeps a record of every row, and a selector given a new model makes them
// all anew (at five million orders a good part of opening the order search). A closed window
// leaves its selector here, one per table, with the number of rows it had; the next window of
// the table takes it over, and binding its rows then only adds or removes the rows that changed
// in between.
QHash<QString, QHeaderView*>& abgelegteSelektoren() {
    static QHash<QString, QHeaderView*> ablage;
    return ablage;
}

// The settings of the record selector; those that walk over every row only when they change.
void richteSelektorEin(QHeaderView* zeilen, const QTableView* tabelle) {
    if (zeilen->count() == 0 || zeilen->sectionResizeMode(0) != QHeaderView::Fixed)
        zeilen->setSectionResizeMode(QHeaderView::Fixed);
    const int hoehe = tabelle->fontMetrics().height() + 6;
    if (zeilen->defaultSectionSize() != hoehe)
        zeilen->setDefaultSectionSize(hoehe);
    zeilen->setFixedWidth(twipsZuPixel(300));
    zeilen->setDefaultAlignment(Qt::AlignCenter);
    zeilen->setSectionsClickable(true);
    zeilen->setHighlightSections(true);
}

// Qt's table view keeps a record of every row of its row header, made anew for each result in
// one block: for five million orders a block of some 40 to 80 MB. A block that large would come
// straight from the system and go back to it when the window closes, so that every new result
// and every new search window had the system clear and map it page by page again (more than half
// of opening the order search on a large file). The heap keeps such blocks instead, for the next
// result to reuse; the peak memory stays what it was.
void behalteGrosseBloecke() {
    static const bool einmal = [] {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(einmal);
}

} // namespace

Fenstereinstellung einstellungVon(Fenster f) {
    const Startzustand& g = global();
    const Rechte keine{false, false, false};
    const Rechte aendern{false, false, true};
    const Rechte alle{true, true, true};
    switch (f) {
    case Fenster::Aufgeber:
        return {f,
                QStringLiteral("frmAufgeber"),
                g.TabAuftraggeber,
                QStringLiteral("Auftraggeber"),
                9330,
                5130,
                QRect(240, 2280, 8655, 2295),
                keine,
                true,
                QStringLiteral("Krankenkassenanzahl : "),
                {}};
    case Fenster::Alles:
        return {f,
                QStringLiteral("frmAlles"),
                g.TabGesamt,
                QStringLiteral("Gesamt"),
                9330,
                5895,
                QRect(240, 2160, 8655, 1695),
                aendern,
                true,
                QStringLiteral("Krankenkassenanzahl : "),
                werte::spaltenDerArt(g.TabGesamt, Feldart::Datum)};
    case Fenster::Monteure:
        // The fitters: a preset editor with a few columns more (their number stays hidden).
        return {f,
                QStringLiteral("frmMonteure"),
                QStringLiteral("vardel_monteur"),
                QStringLiteral("Monteure"),
                7395,
                4080,
                QRect(240, 720, 6975, 3255),
                alle,
                false,
                QString::fromUtf8("Monteure : "),
                {}};
    case Fenster::Wannen:
    case Fenster::Uhrzeit:
        break;
    }
    // The two preset editors differ only in their table and caption.
    const bool wannen = f == Fenster::Wannen;
    return {f,
            wannen ? QStringLiteral("frmWannen") : QStringLiteral("frmUhrzeit"),
            wannen ? g.TabWannen : g.TabUhrzeit,
            wannen ? QString::fromUtf8("Wannenvorschläge") : QStringLiteral("Uhrzeitvorgaben"),
            4395,
            4080,
            QRect(240, 720, 3975, 3255),
            alle,
            false,
            QString::fromUtf8("Vorschläge : "),
            {}};
}

Tabellenansicht::Tabellenansicht(QWidget* parent) : QTableView(parent) {
    behalteGrosseBloecke();
    setTabKeyNavigation(false);
    setItemDelegate(new Zellmaler(this));
    // Names, places and numbers need no shaping: the font engine's glyphs are taken as they are
    // (text that needs shaping, such as combining marks or non-Latin scripts, is still shaped).
    QFont f = font();
    f.setStyleStrategy(QFont::PreferNoShaping);
    setFont(f);
}

void Tabellenansicht::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool weiter = hint == QAbstractItemDelegate::EditNextItem;
    if (!weiter && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab in a cell editor: the cell keeps its text and the focus leaves the table.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(weiter);
}

bool Tabellenansicht::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool offen = editorOffen();
    if (!QTableView::edit(index, trigger, event))
        return false;
    // The value the clerk starts from: written back only while the database still holds it.
    if (!offen)
        if (auto* m = qobject_cast<Tabellenmodell*>(model()))
            m->merkeGelesen(index);
    return true;
}

void Tabellenansicht::schliesseEditor() {
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) {
        editor = QApplication::focusWidget();
        if (!editor || !viewport()->isAncestorOf(editor))
            return;
        while (editor->parentWidget() != viewport())
            editor = editor->parentWidget();
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

Gitter::Gitter(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("grdDataGrid"));
    setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignCenter);
    Caption->setAutoFillBackground(true);
    Caption->setBackgroundRole(QPalette::Mid);
    Caption->setMargin(2);
    Tabelle = new Tabellenansicht(this);
    Tabelle->setObjectName(QStringLiteral("Tabelle"));
    Tabelle->setWordWrap(false);
    Tabelle->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tabelle->setSelectionBehavior(QAbstractItemView::SelectItems);
    Tabelle->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Tabelle->setVerticalHeader(new Datensatzmarkierer(Tabelle));
    // Record selector: uniform rows, never sized by content (the result may have a million rows).
    richteSelektorEin(Tabelle->verticalHeader(), Tabelle);
    QHeaderView* kopf = Tabelle->horizontalHeader();
    kopf->setResizeContentsPrecision(0); // automatic widths from the visible rows only
    kopf->setSectionsClickable(true);
    kopf->setHighlightSections(false);
    kopf->setStretchLastSection(true);
    lay->addWidget(Caption);
    lay->addWidget(Tabelle, 1);
}

GitterFenster::GitterFenster(Fenster f)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint),
      m_e(einstellungVon(f)) {
    setObjectName(m_e.name);
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing a grid window never ends the program: its opener comes back instead.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(m_e.basisTitel);
    setFont(gitterSchrift());

    // The design size is the smallest; a larger window gives the grid the room.
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumSize(twipsZuPixel(m_e.clientBreite), twipsZuPixel(m_e.clientHoehe));
    setCentralWidget(client);

    Toolbar1 = new QToolBar(client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Aligned to the top edge across the client area; its height follows the button images.
    const int icon = twipsZuPixel(360);
    Toolbar1->setIconSize(QSize(icon, icon));

    m_modell = new Tabellenmodell(m_e.tabelle, m_e.rechte, m_e.datumsFelder, this);
    grdDataGrid = new Gitter(client);
    grdDataGrid->setGeometry(
        twipsRect(m_e.gitter.x(), m_e.gitter.y(), m_e.gitter.width(), m_e.gitter.height()));
    Tabellenansicht* t = grdDataGrid->Tabelle;
    t->setModel(m_modell);
    t->setAccessibleName(m_e.basisTitel);
    if (!m_e.rechte.aendern && !m_e.rechte.hinzufuegen)
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(t->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GitterFenster::zeileGewechselt);
    connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &GitterFenster::grdDataGrid_HeadClick);
    connect(m_modell, &Tabellenmodell::wertAbgelehnt, this,
            [](const QString& meldung) { dialoge().hinweis(meldung, Dialoge::Symbol::Ausruf); });
    // A read that failed while the rows were painted: the engine's message, and the rows are read
    // again as soon as the clerk scrolls.
    connect(m_modell, &Tabellenmodell::lesenFehlgeschlagen, this, [this] {
        const DbFehler& f = m_modell->lesefehler();
        dialoge().hinweis(QStringLiteral("Fehler: ") + QString::number(f.nummer) +
                          QLatin1Char(' ') + f.beschreibung);
    });
    connect(m_modell, &Tabellenmodell::ergebnisVeraltet, this, [this] { auffrischen(); });
    connect(m_modell, &Tabellenmodell::bearbeiteteZeileGeloescht, this, [] {
        dialoge().hinweis(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen "
                                         "Arbeitsplatz gelöscht; die Änderung wurde nicht "
                                         "gespeichert."),
                          Dialoge::Symbol::Ausruf);
    });
    connect(t->verticalScrollBar(), &QScrollBar::valueChanged, m_modell,
            &Tabellenmodell::erneutLesen);
    t->viewport()->installEventFilter(this);
    t->horizontalHeader()->viewport()->installEventFilter(this);
    t->installEventFilter(this);

    Data1 = new Datensteuerung(client);
    Data1->setGeometry(twipsRect(4440, 3480, 1140, 345));
    connect(Data1, &Datensteuerung::erster, this, [this] { setzeAktuelleZeile(0); });
    connect(Data1, &Datensteuerung::voriger, this,
            [this] { setzeAktuelleZeile(std::max(0, aktuelleZeile() - 1)); });
    connect(Data1, &Datensteuerung::naechster, this, [this] {
        setzeAktuelleZeile(int(std::min<qint64>(aktuelleZeile() + 1, m_modell->anzahl() - 1)));
    });
    connect(Data1, &Datensteuerung::letzter, this,
            [this] { setzeAktuelleZeile(int(m_modell->anzahl() - 1)); });

    M_D = menuBar()->addMenu(QStringLiteral("&Datei"));
    M_D->setObjectName(QStringLiteral("M_D"));
    M_D1[0] = M_D->addAction(QString::fromUtf8("Ü&bernehmen"));
    M_D1[1] = M_D->addSeparator();
    M_D1[2] = M_D->addAction(QStringLiteral("&Beenden"));
    for (int i = 0; i < 3; ++i)
        M_D1[i]->setObjectName(QStringLiteral("M_D1_%1").arg(i));
    // "Ü&bernehmen" and "&Beenden" share their access key: the take-over has a key of its own
    // (leaving has Escape).
    M_D1[0]->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(M_D1[0], &QAction::triggered, this, &GitterFenster::Uebernehmen);
    connect(M_D1[2], &QAction::triggered, this, &GitterFenster::Beenden);
    // Further entries stand between "Ü&bernehmen" and the separator before "&Beenden".
    M_Csv = new QAction(QString::fromUtf8("Als CSV exportieren …"), M_D);
    M_Csv->setObjectName(QStringLiteral("M_Csv"));
    M_D->insertAction(M_D1[1], M_Csv);
    connect(M_Csv, &QAction::triggered, this, &GitterFenster::AlsCsvExportieren);
}

GitterFenster::~GitterFenster() {
    legeSelektorAb();
}

namespace {

// Keeps a record selector for the next window of the table (one per table).
void legeAb(const QString& tabelle, QHeaderView* zeilen) {
    QHash<QString, QHeaderView*>& ablage = abgelegteSelektoren();
    delete ablage.take(tabelle);
    ablage.insert(tabelle, zeilen);
    static const bool angemeldet = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, gibSelektorenFrei);
        qAddPostRoutine(gibSelektorenFrei);
        return true;
    }();
    Q_UNUSED(angemeldet);
}

} // namespace

void gibSelektorenFrei() {
    QHash<QString, QHeaderView*>& ablage = abgelegteSelektoren();
    const QList<QHeaderView*> alle = ablage.values();
    ablage.clear();
    qDeleteAll(alle);
}

void bereiteSelektorVor(Fenster f, const QString& dbPfad, qint64 ab) {
    const Fenstereinstellung e = einstellungVon(f);
    if (abgelegteSelektoren().contains(e.tabelle))
        return;
    qint64 zeilen = 0;
    {
        Zeilenquelle quelle(e.tabelle);
        if (!quelle.oeffne(dbPfad))
            return;
        zeilen = quelle.anzahl();
    }
    if (zeilen < ab || zeilen > std::numeric_limits<int>::max())
        return;
    // Set up as a grid window's table view sets up its own (its font, its rows' height) before
    // the rows are made, so that taking it over changes nothing that walks over every row.
    QWidget traeger;
    traeger.setFont(gitterSchrift());
    Tabellenansicht ansicht(&traeger);
    auto* selektor = new Datensatzmarkierer(nullptr);
    richteSelektorEin(selektor, &ansicht);
    selektor->setModel(new Platzhalter(int(zeilen), selektor));
    legeAb(e.tabelle, selektor);
}

void bereiteSuchfensterVor(const QString& dbPfad) {
    bereiteSelektorVor(Fenster::Alles, dbPfad);
    bereiteSelektorVor(Fenster::Aufgeber, dbPfad);
}

void GitterFenster::uebernimmSelektor() {
    QHeaderView* zeilen = abgelegteSelektoren().take(m_e.tabelle);
    if (!zeilen)
        return;
    // Before the rows are bound: the selector still stands on the rows of the window it came
    // from, and the table view lets it keep them.
    Tabellenansicht* t = grdDataGrid->Tabelle;
    t->setVerticalHeader(zeilen);
    richteSelektorEin(zeilen, t);
    m_selektorWartet = true;
}

void GitterFenster::bindeSelektor() {
    if (!m_selektorWartet)
        return;
    m_selektorWartet = false;
    Tabellenansicht* t = grdDataGrid->Tabelle;
    QHeaderView* zeilen = t->verticalHeader();
    QAbstractItemModel* platzhalter = zeilen->model();
    zeilen->setModel(m_modell);
    zeilen->setSelectionModel(t->selectionModel());
    delete platzhalter;
}

void GitterFenster::legeSelektorAb() {
    Tabellenansicht* t = grdDataGrid->Tabelle;
    QHeaderView* zeilen = t->verticalHeader();
    // Onto a stand-in with the same rows before the window's rows go (which would empty it),
    // then out of the table view, which gets an empty selector of its own for its last moments.
    QAbstractItemModel* vorher = m_selektorWartet ? zeilen->model() : nullptr;
    zeilen->setModel(new Platzhalter(zeilen->count(), zeilen));
    delete vorher;
    zeilen->setOffset(0);
    zeilen->setParent(nullptr);
    auto* leer = new QHeaderView(Qt::Vertical);
    leer->setModel(new Platzhalter(0, leer));
    t->setVerticalHeader(leer);
    legeAb(m_e.tabelle, zeilen);
}

void GitterFenster::ToolBarEinrichten() {
    struct Knopf {
        const char* key; // nullptr: a placeholder
        const char* bild;
        const char* tipp; // empty: the button has no tooltip
        const char* name; // what a screen reader calls it
        void (GitterFenster::*befehl)();
    };
    static constexpr Knopf luecke{nullptr, nullptr, nullptr, nullptr, nullptr};
    static constexpr Knopf verlassen{"verlassen", "30", "Fenster Verlassen", "Fenster Verlassen",
                                     &GitterFenster::Beenden};
    static constexpr Knopf zuordnen{"zuordnen", "34", "Daten übernehmen", "Daten übernehmen",
                                    &GitterFenster::Uebernehmen};
    static constexpr Knopf suche[] = {
        verlassen,
        luecke,
        luecke,
        {"filtern", "104", "Filter Ein", "Filter Ein", &GitterFenster::FilterEin},
        luecke,
        luecke,
        {"kfiltern", "105", "Filter Aus", "Filter Aus", &GitterFenster::FilterAus},
        luecke,
        luecke,
        zuordnen};
    // The preset windows' "verlassen" shows no tooltip.
    static constexpr Knopf vorgabe[] = {
        {"verlassen", "30", "", "Fenster Verlassen", &GitterFenster::Beenden},
        luecke,
        luecke,
        zuordnen};
    const int breite = Toolbar1->iconSize().width() + 8;
    auto baue = [&](const Knopf& k) {
        if (!k.key) {
            // Placeholder: an empty slot of button width.
            auto* platz = new QWidget(Toolbar1);
            platz->setFixedSize(breite, Toolbar1->iconSize().height());
            Toolbar1->addWidget(platz);
            return;
        }
        const QString key = QString::fromLatin1(k.key);
        QAction* a = Toolbar1->addAction(
            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(k.bild))), QString());
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(QString::fromUtf8(k.tipp));
        if (auto* b = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(a))) {
            b->setObjectName(QStringLiteral("Toolbar1_") + key);
            b->setAccessibleName(QString::fromUtf8(k.name));
        }
        connect(a, &QAction::triggered, this, k.befehl);
    };
    if (m_e.suchfenster)
        for (const Knopf& k : suche)
            baue(k);
    else
        for (const Knopf& k : vorgabe)
            baue(k);
    Toolbar1->setGeometry(0, 0, client->width(), Toolbar1->sizeHint().height());
}

QAction* GitterFenster::toolbarKnopf(const QString& key) const {
    for (QAction* a : Toolbar1->actions())
        if (!key.isEmpty() && a->data().toString() == key)
            return a;
    return nullptr;
}

void GitterFenster::Form_Load() {
    // 1. invisible while it is built; the grid hidden
    hide();
    grdDataGrid->hide();
    // 2. the size the clerk left this kind of window in, centred
    stelleAnsichtHer();
    // 3. toolbar
    ToolBarEinrichten();
    // 4. bind the data source to the table
    uebernimmSelektor();
    const bool gebunden = m_modell->binde(global().DbPfad);
    bindeSelektor();
    if (!gebunden) {
        m_ladeFehler = true;
        const DbFehler& f = m_modell->fehler();
        dialoge().hinweis(QStringLiteral("Error:%1 %2").arg(f.nummer).arg(f.beschreibung));
        return;
    }
    // 5. caption
    setzeLadeTitel();
    // 6. grid and window shown, the notice window unloaded
    grdDataGrid->show();
    show();
    activateWindow();
    nachNeuemErgebnis();
    Tabellenansicht* t = grdDataGrid->Tabelle;
    t->resizeColumnsToContents();
    const QVariantMap breiten =
        einstellung::fensterWert(m_e.name, QStringLiteral("Spaltenbreiten")).toMap();
    for (int c = 0; c < m_modell->columnCount(); ++c) {
        const int gemerkt = breiten.value(m_modell->felder().value(c)).toInt();
        if (gemerkt > 0)
            t->setColumnWidth(c, gemerkt);
        else if (t->columnWidth(c) > kMaxSpaltenBreite)
            t->setColumnWidth(c, kMaxSpaltenBreite);
    }
    Melde::entlade();
}

void GitterFenster::stelleAnsichtHer() {
    const QSize gemerkt = einstellung::fensterWert(m_e.name, QStringLiteral("Groesse")).toSize();
    if (gemerkt.isValid())
        resize(gemerkt.expandedTo(minimumSizeHint()));
    else
        adjustSize();
    zentriere(this);
    if (einstellung::fensterWert(m_e.name, QStringLiteral("Maximiert")).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void GitterFenster::merkeAnsicht() const {
    const bool maximiert = isMaximized();
    einstellung::setzeFensterWert(m_e.name, QStringLiteral("Maximiert"), maximiert);
    // The size of the restored window; a maximized one keeps the size it had before.
    const QSize groesse = maximiert ? normalGeometry().size() : size();
    if (groesse.isValid())
        einstellung::setzeFensterWert(m_e.name, QStringLiteral("Groesse"), groesse);
    if (m_ladeFehler || m_modell->columnCount() == 0)
        return;
    QVariantMap breiten;
    for (int c = 0; c < m_modell->columnCount(); ++c)
        breiten.insert(m_modell->felder().value(c), grdDataGrid->Tabelle->columnWidth(c));
    einstellung::setzeFensterWert(m_e.name, QStringLiteral("Spaltenbreiten"), breiten);
}

void GitterFenster::setzeLadeTitel() {
    setWindowTitle(m_e.basisTitel);
}

QString GitterFenster::gitterCaption() const {
    return grdDataGrid->Caption->text();
}

void GitterFenster::setzeGitterCaption(const QString& text) {
    grdDataGrid->Caption->setText(text);
}

void GitterFenster::passeGitterAn() {
    // The margins right of and below the grid as the design size has them.
    constexpr int kHoehe = 2500;
    const int rechts = twipsZuPixel(m_e.clientBreite - m_e.gitter.x() - m_e.gitter.width());
    const int unten = twipsZuPixel(m_e.clientHoehe - m_e.gitter.y() - kHoehe);
    const QRect r = grdDataGrid->geometry();
    grdDataGrid->setGeometry(r.x(), r.y(), std::max(1, client->width() - r.x() - rechts),
                             std::max(1, client->height() - r.y() - unten));
    Toolbar1->setGeometry(0, 0, client->width(), Toolbar1->sizeHint().height());
    platziereData1();
}

void GitterFenster::platziereData1() {
    if (!m_e.suchfenster)
        return; // the preset windows keep it beyond the right edge of the client area
    // The navigator bar lies in the client area under the grid, wide enough for its caption.
    const int breite = std::max(twipsZuPixel(1140), Data1->sizeHint().width());
    Data1->setGeometry(twipsZuPixel(4440), grdDataGrid->geometry().bottom() + 1, breite,
                       twipsZuPixel(345));
}

int GitterFenster::aktuelleZeile() const {
    const QModelIndex i = grdDataGrid->Tabelle->currentIndex();
    if (!i.isValid() || i.row() >= m_modell->anzahl())
        return -1;
    return i.row();
}

void GitterFenster::setzeAktuelleZeile(int zeile) {
    if (zeile < 0 || zeile >= m_modell->rowCount())
        return;
    Tabellenansicht* t = grdDataGrid->Tabelle;
    const int spalte = std::max(0, t->currentIndex().column());
    t->setCurrentIndex(m_modell->index(zeile, spalte));
}

void GitterFenster::Form_Activate() {
    zeigeAnzahl();
    passeGitterAn();
}

void GitterFenster::zeigeAnzahl() {
    setzeGitterCaption(QStringLiteral("Datensätze : ") + QString::number(m_modell->anzahl()));
}

void GitterFenster::Data1_Validate() {
    setzeGitterCaption(m_e.pruefPraefix + QString::number(m_modell->anzahl()));
}

void GitterFenster::Data1_Reposition() {
    // The position of the current row counted from 1; the rows are counted exactly, so the
    // number is always whole. Without a current row: 1.
    const int zeile = std::max(0, aktuelleZeile());
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    Data1->setzeCaption(QStringLiteral("Record: ") + l.toString(qint64(zeile) + 1));
    platziereData1();
}

void GitterFenster::nachNeuemErgebnis() {
    if (m_modell->anzahl() > 0) {
        setzeAktuelleZeile(0);
    } else {
        Data1_Validate();
        Data1_Reposition();
    }
}

void GitterFenster::zeileGewechselt(const QModelIndex& neu, const QModelIndex& alt) {
    if (alt.isValid() && m_modell->bearbeiteteZeile() == alt.row() &&
        (!neu.isValid() || neu.row() != alt.row()))
        grdDataGrid_BeforeUpdate();
    Data1_Validate();
    m_modell->setzeAktuelleZeile(neu.isValid() ? neu.row() : -1);
    Data1_Reposition();
}

bool GitterFenster::grdDataGrid_BeforeUpdate() {
    if (!m_modell->hatAenderungen()) {
        m_modell->verwerfeZeile();
        return false;
    }
    if (!dialoge().frage(QStringLiteral("Änderungen Speichern?"), QString(),
                         Dialoge::Symbol::Frage)) {
        m_modell->verwerfeZeile();
        return false;
    }
    Data1_Validate();
    if (!m_modell->speichereZeile()) {
        const QString konflikt = m_modell->konfliktMeldung();
        m_modell->verwerfeZeile();
        if (konflikt.isEmpty()) {
            zeigeFehler();
            return false;
        }
        // Another writer was first: the clerk sees the stored values (a row deleted meanwhile
        // leaves the grid) and is told who changed them.
        auffrischen();
        dialoge().hinweis(konflikt, Dialoge::Symbol::Ausruf);
        return false;
    }
    return true;
}

void GitterFenster::auffrischen(const QStringList& tabellen) {
    if (m_ladeFehler || m_verlassen || !m_modell->gebunden())
        return;
    if (!tabellen.isEmpty() && !tabellen.contains(m_e.tabelle, Qt::CaseInsensitive))
        return;
    if (QApplication::activeModalWidget()) {
        // A question or message is open (perhaps about the very row being written): the rows
        // are read afresh once it is answered.
        if (!m_nachholen) {
            m_nachholen = true;
            QTimer::singleShot(kNachholenMs, this, [this] {
                m_nachholen = false;
                auffrischen();
            });
        }
        return;
    }
    Tabellenansicht* t = grdDataGrid->Tabelle;
    // The row at the top of the grid stays there (the grid scrolls by whole rows: the scroll
    // bar's value is that row, even when the row above it shows a sliver).
    const int oben = t->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                         ? t->verticalScrollBar()->value()
                         : t->rowAt(0);
    const qint64 obenSchluessel = oben >= 0 ? m_modell->rowidVon(oben) : 0;
    if (!m_modell->auffrischen()) {
        const DbFehler& f = m_modell->fehler();
        setzeLesbar(false, f.art == DbFehler::Art::Besetzt ? QStringLiteral("Datenbank besetzt")
                           : f.art == DbFehler::Art::Verbindung
                               ? QStringLiteral("keine Verbindung zur Datenbank")
                               : QStringLiteral("Fehler %1").arg(f.nummer));
        return;
    }
    if (obenSchluessel != 0) {
        const int neu = m_modell->zeileVon(obenSchluessel, oben);
        if (neu >= 0)
            t->verticalScrollBar()->setValue(neu);
    }
    // The count in the grid's caption, after the words it shows now.
    const QString c = gitterCaption();
    const qsizetype p = c.lastIndexOf(QStringLiteral(": "));
    setzeGitterCaption((p >= 0 ? c.left(p + 2) : QStringLiteral("Datensätze : ")) +
                       QString::number(m_modell->anzahl()));
    Data1_Reposition();
    if (!m_nichtAktuell.isEmpty())
        zeigeHinweisImTitel({});
}

void GitterFenster::setzeLesbar(bool lesbar, const QString& grund) {
    if (m_ladeFehler || m_verlassen)
        return;
    if (lesbar) {
        if (!m_nichtAktuell.isEmpty())
            auffrischen(); // catches up, and takes the note away once it could read
        return;
    }
    zeigeHinweisImTitel(QStringLiteral(" (nicht aktuell: %1)").arg(grund));
}

void GitterFenster::zeigeHinweisImTitel(const QString& hinweis) {
    QString titel = windowTitle();
    if (!m_nichtAktuell.isEmpty() && titel.endsWith(m_nichtAktuell))
        titel.chop(m_nichtAktuell.size());
    m_nichtAktuell = hinweis;
    setWindowTitle(titel + hinweis);
}

void GitterFenster::zeileVerlassen() {
    grdDataGrid->Tabelle->schliesseEditor();
    if (m_modell->bearbeiteteZeile() >= 0)
        grdDataGrid_BeforeUpdate();
}

bool GitterFenster::loescheZeile(int zeile) {
    if (!m_e.rechte.loeschen)
        return false;
    grdDataGrid->Tabelle->schliesseEditor();
    if (m_modell->istNeueZeile(zeile)) {
        m_modell->verwerfeZeile();
        return false;
    }
    if (m_modell->bearbeiteteZeile() >= 0 && m_modell->bearbeiteteZeile() != zeile)
        zeileVerlassen();
    Data1_Validate();
    if (!m_modell->loescheZeile(zeile)) {
        zeigeFehler();
        return false;
    }
    // After a delete the first row is current.
    if (m_modell->rowCount() > 0)
        setzeAktuelleZeile(0);
    return true;
}

void GitterFenster::loescheMarkierte() {
    Tabellenansicht* t = grdDataGrid->Tabelle;
    QList<int> zeilen;
    for (const QModelIndex& i : t->selectionModel()->selectedRows())
        if (!m_modell->istNeueZeile(i.row()))
            zeilen << i.row();
    std::sort(zeilen.begin(), zeilen.end(), std::greater<int>());
    for (int z : std::as_const(zeilen))
        if (!loescheZeile(z))
            break;
}

QList<int> GitterFenster::markierteZeilen() const {
    QList<int> zeilen;
    const qint64 n = m_modell->anzahl();
    for (const QItemSelectionRange& r : grdDataGrid->Tabelle->selectionModel()->selection())
        for (int z = r.top(); z <= r.bottom(); ++z)
            if (z < n)
                zeilen << z;
    std::sort(zeilen.begin(), zeilen.end());
    zeilen.erase(std::unique(zeilen.begin(), zeilen.end()), zeilen.end());
    if (zeilen.isEmpty() && aktuelleZeile() >= 0)
        zeilen << aktuelleZeile();
    return zeilen;
}

void GitterFenster::zeigeFehler() {
    const DbFehler& f = m_modell->fehler();
    dialoge().hinweis(QStringLiteral("Fehler: ") + QString::number(f.nummer) + QLatin1Char(' ') +
                      f.beschreibung);
}

void GitterFenster::Uebernehmen() {
    DatenUebernehmen(true);
}

void GitterFenster::Beenden() {
    DatenUebernehmen(false);
}

void GitterFenster::FilterEin() {
    FilterRoutine();
    zeigeAnzahl();
}

void GitterFenster::FilterAus() {
    FilterRoutineKeine();
    zeigeAnzahl();
}

void GitterFenster::DatenUebernehmen(bool Uebernehmen) {
    if (m_verlassen)
        return;
    // A row still being edited is settled first, so the take-over sees what the table holds.
    zeileVerlassen();
    if (Uebernehmen && !m_ladeFehler)
        Uebernahme();
    m_verlassen = true;
    merkeAnsicht();
    close(); // unloads the window (deleted on close)
    Melde::entlade();
    emit verlassen();
}

void GitterFenster::grdDataGrid_HeadClick(int spalte) {
    // A column of the window's own is no field the database could order by.
    if (m_modell->istZusatz(spalte))
        return;
    const bool absteigend = QGuiApplication::keyboardModifiers() &
                            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    zeileVerlassen();
    Tabellenansicht* t = grdDataGrid->Tabelle;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_modell->sortiere(spalte, absteigend);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        zeigeFehler();
        return;
    }
    t->horizontalHeader()->setSortIndicatorShown(true);
    t->horizontalHeader()->setSortIndicator(spalte,
                                            absteigend ? Qt::DescendingOrder : Qt::AscendingOrder);
    nachNeuemErgebnis();
}

bool GitterFenster::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !m_ladeFehler && !m_verlassen)
        Form_Activate();
    return QMainWindow::event(e);
}

bool GitterFenster::eventFilter(QObject* o, QEvent* e) {
    Tabellenansicht* t = grdDataGrid->Tabelle;
    if (o == t && e->type() == QEvent::KeyPress && !t->editorOffen() &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        // Escape in a cell editor takes back the cell; a second Escape takes back the whole
        // row as it stands in the table, without a question; a third leaves the window.
        if (m_modell->bearbeiteteZeile() >= 0)
            m_modell->verwerfeZeile();
        else
            Beenden();
        return true;
    } else if (o == t && e->type() == QEvent::KeyPress && m_e.rechte.loeschen &&
               !t->editorOffen()) {
        // Del deletes the rows chosen with the record selector.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
            !t->selectionModel()->selectedRows().isEmpty()) {
            loescheMarkierte();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void GitterFenster::keyPressEvent(QKeyEvent* e) {
    // Escape that no control took (an open cell editor takes it back itself, a changed row is
    // taken back first) leaves the window as "&Beenden" does.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier &&
        !grdDataGrid->Tabelle->editorOffen()) {
        Beenden();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void GitterFenster::closeEvent(QCloseEvent* e) {
    if (m_verlassen) {
        QMainWindow::closeEvent(e);
        return;
    }
    // The title bar's close button (or the window manager) leaves the window as "&Beenden"
    // does, once this close has returned.
    e->ignore();
    QTimer::singleShot(0, this, &GitterFenster::Beenden);
}

void GitterFenster::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    passeGitterAn();
}

} // namespace lookup
