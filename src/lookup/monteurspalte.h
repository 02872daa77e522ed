#pragma once

#include "planung.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QWidget;
class Verbindung;

namespace lookup {

class Tabellenmodell;

// The order search's column "Monteur": each order's fitter, chosen from a list of the active
// ones (and "(kein Monteur)"). Choosing one checks the order (a valid "Austausch am"), warns of
// a slot the fitter has taken already and of more orders that day than his daily number (the
// clerk may go on), and gives the order to him: history, and "Erfasst" becomes "Geplant".
class Monteurspalte : public QObject {
    Q_OBJECT
public:
    Monteurspalte(Tabellenmodell& modell, const QString& ort, QWidget* fenster);
    // Reads the fitters afresh; the orders' fitters are read again as their rows are shown.
    void lade();
    // The order number of a result row; nullopt when the row has none.
    std::optional<qint64> nummer(int zeile) const;
    QString text(int zeile) const;
    // Gives the order of the row to the fitter nr (0: to none); false when it did not happen.
    bool weiseZu(int zeile, qint64 nr);
    // How many orders' fitters were read from the database so far.
    qint64 gelesen() const { return m_gelesen; }

private:
    // The fitter of the order in that row (none: nullopt). An order not known yet is read with
    // the other orders of its block of rows, which the grid has just read for their cells.
    std::optional<qint64> monteurVon(int zeile, qint64 nummer) const;
    // The search's own connection, or one of its own in eigene while the search has none.
    Verbindung* verbindung(std::unique_ptr<Verbindung>& eigene) const;

    Tabellenmodell& m_modell;
    QString m_ort;
    QWidget* m_fenster;
    QList<planung::Monteur> m_monteure;
    // The orders whose fitter is known: order number → fitter (nullopt: none). Forgotten with
    // every new or refreshed result.
    mutable QHash<qint64, std::optional<qint64>> m_einsatz;
    mutable qint64 m_gelesen = 0;
    // The database has no planning tables yet (the fitters could not be read): no order has a
    // fitter, and none is looked for until one is given an order.
    bool m_ohnePlanung = false;
};

} // namespace lookup
