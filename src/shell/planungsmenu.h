#pragma once

#include "planung.h"
#include "planungsdruck.h"
#include "woche.h"

#include <QDialog>
#include <QList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

// The commands of the menu "&Planung": the firm's details, the week plan, the tenants' letters
// and the fitters' calendars. What they do lies in functions a test can call with the database
// place; the windows only collect the clerk's choice.
namespace planungsmenu {

// The firm's details, read from the database at ort (tables created where missing); nullopt
// after a failure the clerk was told of.
std::optional<planung::Firma> firmaLesen(const QString& ort);
// False (and the clerk is told where to enter it) when the firm has no name.
bool firmaVollstaendig(const planung::Firma& f);
// Both: the firm's details for a letter, a plan or a calendar; nullopt (the clerk told why) when
// they cannot be read or name no firm yet.
std::optional<planung::Firma> firmaMitNamen(const QString& ort);

// The week plan of woche at ort: one plan per fitter (only monteur, when given), each with the
// fitter's orders of the week. nullopt after a failure the clerk was told of.
std::optional<planungsdruck::Wochenplan>
wochenplan(const QString& ort, const woche::Kalenderwoche& w, std::optional<qint64> monteur);
// The orders that get a letter in woche: those with a fitter that are neither cancelled nor
// carried out.
QList<planung::Einsatz> briefeDerWoche(const QList<planung::Einsatz>& auftraege);

// The letters of these orders: refuses orders without a date (names them), warns about those
// whose notice is shorter than the firm's (the clerk may go on), lets the clerk choose printer or
// PDF, and marks the tenants of the printed letters as informed. True when letters went out.
bool schreibeBriefe(const QString& ort, QList<planung::Einsatz> auftraege, const QDate& heute,
                    QWidget* parent);

// The menu's commands.
void Firmenangaben(QWidget* parent);
void Wochenplan(QWidget* parent);
void Mieteranschreiben(QWidget* parent);
void KalenderExportieren(QWidget* parent);
// The letters of the orders with these numbers (chosen in the order search).
void Anschreiben(const QList<qint64>& nummern, QWidget* parent);

// A calendar week to choose: year and week, the dates beside them.
class WochenWahl : public QWidget {
    Q_OBJECT
public:
    explicit WochenWahl(const woche::Kalenderwoche& w, QWidget* parent = nullptr);
    woche::Kalenderwoche woche() const;
    void setzeWoche(const woche::Kalenderwoche& w);
    QSpinBox* jahr;
    QSpinBox* nummer;

private:
    void aktualisiere();
    QLabel* m_tage;
};

// "Firmenangaben …"
class FirmenDialog : public QDialog {
    Q_OBJECT
public:
    FirmenDialog(const planung::Firma& f, QWidget* parent = nullptr);
    planung::Firma firma() const;

    QLineEdit* name;
    QLineEdit* strasse;
    QLineEdit* ort;
    QLineEdit* telefon;
    QLineEdit* email;
    QSpinBox* frist;
    QPlainTextEdit* vorlage;
};

} // namespace planungsmenu
