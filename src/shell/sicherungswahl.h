#pragma once

#include "rueckspielen.h"

#include <QDialog>
#include <QString>

class QTreeWidget;

// "Sicherung zurückspielen …": the backups in "Sicherungen", newest first, with date, time, kind
// and number of orders, and a button to take any other file.
class Sicherungswahl : public QDialog {
    Q_OBJECT
public:
    Sicherungswahl(const QList<rueckspielen::Eintrag>& eintraege, QWidget* parent = nullptr);
    // The file chosen (empty before one is chosen).
    QString gewaehlt() const;
    QTreeWidget* liste() const { return m_liste; }

private:
    void andereDatei();
    QTreeWidget* m_liste;
    QString m_andere;
};

namespace sicherungslauf {
// Asks which backup to restore (nullopt: cancelled). Tests put their own answer in its place.
using Auswahl = std::function<std::optional<QString>(const QList<rueckspielen::Eintrag>&)>;
void setzeAuswahl(Auswahl a);

// "Sicherung zurückspielen …" for the database ort (a file path or a server). Returns true when a
// backup was restored.
bool SicherungZurueckspielen(const QString& ort, const QDateTime& jetzt);
} // namespace sicherungslauf
