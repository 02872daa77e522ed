#pragma once

#include "aufbewahrung.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;

// "Aufbewahrung …": the retention periods of the database for every workstation, how many orders
// and clients each rule would erase today, and the run at once.
class Aufbewahrungsfenster : public QDialog {
    Q_OBJECT
public:
    Aufbewahrungsfenster(const QString& ort, const QDate& heute, QWidget* parent = nullptr);

    QSpinBox* kontaktMonate;
    QSpinBox* mieterJahre;
    QSpinBox* kundeJahre;
    QLabel* vorschauKontakt;
    QLabel* vorschauMieter;
    QLabel* vorschauKunden;
    QPushButton* cmdSpeichern;
    QPushButton* cmdAnwenden;

    aufbewahrung::Fristen fristen() const;
    // Counts what the periods shown would erase today.
    void vorschau();
    // Stores the periods shown; true when stored.
    bool speichern();
    // Stores the periods, asks (naming the counts) and erases what is due now.
    void anwenden();

private:
    QString m_ort;
    QDate m_heute;
};

namespace aufbewahrungslauf {
// At start-up, the first workstation of the day erases what the periods make due, on a thread of
// its own after verzoegerungMs; bericht receives a line for the status bar (on the thread that
// called). A failure is also written to the error file "fehler.log". Nothing for a workstation that
// can only read the database, or when another workstation ran it today.
void automatisch(const QString& ort, int verzoegerungMs,
                 std::function<void(const QString& zeile, bool fehler)> bericht);
// Stops a run still going and waits for it (the program's end).
void beende();
} // namespace aufbewahrungslauf
