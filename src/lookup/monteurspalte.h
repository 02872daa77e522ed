#pragma once

#include "planung.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class QWidget;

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
    // Reads the fitters and the orders' fitters afresh.
    void lade();
    // The order number of a result row; nullopt when the row has none.
    std::optional<qint64> nummer(int zeile) const;
    QString text(int zeile) const;
    // Gives the order of the row to the fitter nr (0: to none); false when it did not happen.
    bool weiseZu(int zeile, qint64 nr);

private:
    Tabellenmodell& m_modell;
    QString m_ort;
    QWidget* m_fenster;
    QList<planung::Monteur> m_monteure;
    QHash<qint64, qint64> m_einsatz; // order number → fitter
};

} // namespace lookup
