#pragma once

#include "gitterfenster.h"
#include "tabellenmodell.h"

#include <QFrame>
#include <QMainWindow>
#include <QRect>
#include <QTableView>
#include <array>

class QLabel;
class QToolBar;
class QMenu;
class QAction;

namespace lookup {

class Datensteuerung;

// What distinguishes the four grid windows.
struct Fenstereinstellung {
    Fenster art;
    QString name;         // frmAufgeber, frmAlles, frmWannen, frmUhrzeit
    QString tabelle;      // from the start-up state
    QString basisTitel;   // caption without the filter suffix
    int clientBreite;     // client area at the design size in twips (the toolbar included); the
    int clientHoehe;      // window is never made smaller
    QRect gitter;         // grid at design, twips
    Rechte rechte;        // add / delete / change rows
    bool suchfenster;     // filter frame, menu "&Filter", resize handler, five toolbar buttons
    QString pruefPraefix; // grid caption prefix on record validation
    QStringList datumsFelder;
};
Fenstereinstellung einstellungVon(Fenster f);

// Makes the record selector of a search window over a large table (the orders, the clients) while
// the clerk does not wait for it, so that even the first opening of that window takes it over as
// later ones do. Reads the table's count (one short read); nothing for tables of fewer than
// ab rows, where making it when the window opens costs little.
constexpr qint64 kVorbereitenAb = 200000;
void bereiteSelektorVor(Fenster f, const QString& dbPfad, qint64 ab = kVorbereitenAb);
// The same for the order search and the client search, as the program does after its start.
void bereiteSuchfensterVor(const QString& dbPfad);
// Frees the record selectors kept for the next windows (done at the program's end anyway).
void gibSelektorenFrei();

// The table of a grid window; the editor of the current cell can be closed from outside. Tab and
// Shift+Tab leave the table for the next or previous control of the window, also from an open
// cell editor (whose text is kept); the arrow keys move between cells.
class Tabellenansicht : public QTableView {
    Q_OBJECT
public:
    explicit Tabellenansicht(QWidget* parent = nullptr);
    using QTableView::edit;
    // Hands a still open cell editor's text to the model and closes the editor.
    void schliesseEditor();
    bool editorOffen() const { return state() == QAbstractItemView::EditingState; }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

// Bound grid with its caption bar.
class Gitter : public QFrame {
    Q_OBJECT
public:
    explicit Gitter(QWidget* parent);
    QLabel* Caption;
    Tabellenansicht* Tabelle;
};

// The skeleton shared by the four grid windows: toolbar, menu "&Datei", grid bound to the
// window's table, navigator bar, row confirmation, and leaving. The window knows nothing of the
// window that opened it: it says when it is left (verlassen) and each kind hands what the clerk
// takes over through a signal of its own.
class GitterFenster : public QMainWindow {
    Q_OBJECT
public:
    ~GitterFenster() override;

    const Fenstereinstellung& einstellung() const { return m_e; }
    Tabellenmodell* modell() const { return m_modell; }
    bool ladeFehlgeschlagen() const { return m_ladeFehler; }
    QString gitterCaption() const;

    QWidget* client; // client area below the menu bar, twip coordinates of the design
    QToolBar* Toolbar1;
    Gitter* grdDataGrid;
    Datensteuerung* Data1;
    QMenu* M_D;
    std::array<QAction*, 3> M_D1{}; // "Ü&bernehmen", separator, "&Beenden"
    QAction* M_Csv;                 // "Als CSV exportieren …", after "Ü&bernehmen"

    // The row the data source stands on (-1: none, e.g. an empty result).
    int aktuelleZeile() const;
    void setzeAktuelleZeile(int zeile);

    void Form_Activate();
    // The toolbar button with this key ("verlassen", "filtern", "kfiltern", "zuordnen").
    QAction* toolbarKnopf(const QString& key) const;
    // "Ü&bernehmen" and "zuordnen": take-over, then leave; "&Beenden", "verlassen", the title
    // bar's close button and Escape: leave without it.
    void Uebernehmen();
    void Beenden();
    // "filtern" and "kfiltern": the filter routines, then the row count in the grid caption.
    void FilterEin();
    void FilterAus();
    // "Als CSV exportieren …": the rows shown (filter and order as they are), all columns.
    void AlsCsvExportieren();
    // The rows the clerk selected (any selected cell counts its row), in the list's order; with
    // nothing selected the current row.
    QList<int> markierteZeilen() const;
    // Leaves the window: take-over first when asked for; the window closes and says so
    // (verlassen).
    void DatenUebernehmen(bool Uebernehmen);
    // Asks "Änderungen Speichern?" for the edited row and writes it on Yes; false when the
    // row was not written.
    bool grdDataGrid_BeforeUpdate();
    // Deletes a row (no question) and makes the first row current.
    bool loescheZeile(int zeile);
    // Orders the rows by the column; descending while Shift, Ctrl or Alt is held.
    void grdDataGrid_HeadClick(int spalte);

    // Another writer changed tabellen (empty: any table): a window showing one of them reads its
    // rows afresh and shows their count, keeping the current row, the selection, the scroll
    // position, the filter, the order and an open cell editor. A window that cannot read keeps
    // what it shows and says so in its caption until it can again.
    void auffrischen(const QStringList& tabellen = {});
    // The database became unreadable (grund: why) or readable again; readable again, the window
    // catches up.
    void setzeLesbar(bool lesbar, const QString& grund);
    // What the caption adds while the rows shown may be out of date (empty when they are not).
    const QString& nichtAktuell() const { return m_nichtAktuell; }

signals:
    // The window was left (after its take-over, if one was chosen) and is closed.
    void verlassen();

protected:
    explicit GitterFenster(Fenster f);
    // Binding and first display; called by the constructor of each window once its controls
    // exist.
    void Form_Load();
    // Caption after the load.
    virtual void setzeLadeTitel();
    virtual void FilterRoutine() {}
    virtual void FilterRoutineKeine() {}
    // The window's own take-over: sends the chosen value.
    virtual void Uebernahme() = 0;

    // Settles an edited row before the result changes or the window goes.
    void zeileVerlassen();
    // After a new result: first row current, caption of the data source.
    void nachNeuemErgebnis();
    void setzeGitterCaption(const QString& text);
    // The grid takes what the window's size leaves beside and below it; at the window's design
    // size it keeps its design width and is 2500 twips high.
    void passeGitterAn();
    void Data1_Validate();
    void Data1_Reposition();
    void platziereData1();
    // Reports the model's last failure with its number and description.
    void zeigeFehler();

    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    Fenstereinstellung m_e;
    Tabellenmodell* m_modell;

private:
    void ToolBarEinrichten();
    void zeileGewechselt(const QModelIndex& neu, const QModelIndex& alt);
    void loescheMarkierte();
    void zeigeAnzahl();
    // Size, state and column widths of this kind of window, from the settings and into them.
    void stelleAnsichtHer();
    void merkeAnsicht() const;

    void zeigeHinweisImTitel(const QString& hinweis);
    // The record selector a closed window of the same table left: taken over before the rows are
    // bound, bound to them after; and left for the next window when this one goes.
    void uebernimmSelektor();
    void bindeSelektor();
    void legeSelektorAb();

    bool m_ladeFehler = false;
    bool m_verlassen = false;
    QString m_nichtAktuell;
    bool m_nachholen = false;
    bool m_selektorWartet = false;
};

} // namespace lookup
