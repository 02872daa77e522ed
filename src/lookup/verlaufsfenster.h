#pragma once

#include "verlauf.h"

#include <QDialog>
#include <QList>

class QAction;
class QMenu;
class QStandardItemModel;
class QTableView;

namespace lookup {

// "Verlauf …" of the order search: the history of one order, newest first, read-only. Each row
// names the time, the user and the workstation, the field (in the grid's words) and its value
// before and after. The window reads the history once when it opens; it prints the list on the
// program's printer and writes it as a CSV file like the grids do.
class VerlaufFenster : public QDialog {
    Q_OBJECT
public:
    VerlaufFenster(const QString& dbPfad, qint64 nummer, QWidget* parent = nullptr);

    qint64 nummer() const { return m_nummer; }
    QTableView* Tabelle;
    QMenu* M_D;
    QAction* M_Drucken; // "Drucken …"
    QAction* M_Csv;     // "Als CSV exportieren …"
    QAction* M_Beenden; // "&Schließen"

    // The rows as shown: time, user, workstation, field, before, after.
    static QStringList kopf();
    QList<QStringList> zeilen() const { return m_zeilen; }

    // The list on the program's printer, one table with the order number above it.
    void Drucken();
    // Asks for the file (a CSV of the rows as shown) and writes it.
    void AlsCsvExportieren();

    // How one history row is shown (dates in German, choices in words, fields by their caption).
    static QStringList anzeige(const verlauf::Eintrag& e);

private:
    qint64 m_nummer;
    QList<QStringList> m_zeilen;
    QStandardItemModel* m_modell;
};

} // namespace lookup
