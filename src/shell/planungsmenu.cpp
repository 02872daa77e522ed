/*
 * Carries out the commands of the "Planung" menu: the week plan, letters to tenants, calendar
 * export and company details, together with a week-picker widget and the company details dialog.
 * Each command reads the database place from `global().DbPfad` and opens a `Verbindung`. Before
 * reading, it makes sure the planning tables exist, and any `DbFehler` is shown to the clerk
 * through `gemeldet`, after which the command stops. The week plan, the letters and the calendar
 * export share `WochenDialog` for choosing a fitter and a week. The letters run through
 * `schreibeBriefe`, which records them in the database only after they were printed or saved as
 * PDF.
 */
#include "planungsmenu.h"

#include "ausgabe.h"
#include "dialoge.h"
#include "kalender.h"
#include "startzustand.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace planungsmenu {

namespace {

// For example, error number 3 with description "x" gives "Fehler: 3 x".
QString fehlerText(const DbFehler& f) {
    return QStringLiteral("Fehler: ") + QString::number(f.nummer) + QLatin1Char(' ') +
           f.beschreibung;
}

// True means an error occurred and the clerk has already been told; callers stop on true.
bool gemeldet(const DbFehler& f) {
    if (!f.istFehler())
        return false;
    dialoge().hinweis(fehlerText(f), Dialoge::Symbol::Ausruf);
    return true;
}

// The fitters for a choice; nullopt after a failure the clerk was told of.
std::optional<QList<planung::Monteur>> monteure(const QString& ort, bool nurAktive) {
    Verbindung v(ort);
    // The tables are made sure of before they are read.
    if (gemeldet(planung::sichereTabellen(v)))
        return std::nullopt;
    DbFehler f;
    QList<planung::Monteur> l = planung::liesMonteure(v, nurAktive, &f);
    if (gemeldet(f))
        return std::nullopt;
    return l;
}

// A list of orders for a message: number, tenant, date.
QString auflistung(const QList<planung::Einsatz>& l) {
    // One line per order: its number, the tenant's name, and its date or "ohne Datum".
    QStringList z;
    for (const planung::Einsatz& e : l)
        z << QStringLiteral("%1  %2  %3")
                 .arg(e.nummer)
                 .arg(e.auftrag.text(Auftrag::MName),
                      e.am().isValid() ? e.am().toString(QStringLiteral("dd.MM.yyyy"))
                                       : QStringLiteral("ohne Datum"));
    // Caps the list at 20 lines; for example, 23 orders give 20 lines plus "… und 3 weitere".
    if (z.size() > 20) {
        const qsizetype mehr = z.size() - 20;
        z = z.mid(0, 20);
        z << QStringLiteral("… und %1 weitere").arg(mehr);
    }
    return z.join(vbCrLf);
}

// Choice of a fitter (or all of them) and a week.
class WochenDialog : public QDialog {
public:
    // With `alleErlaubt`, the first item carries an invalid `QVariant`, which `monteurNr()` turns
    // into nullopt. With `bereich`, a second picker starts three weeks after the first, and the
    // first starts at `woche::naechste` of today. The button box starts empty; each caller adds
    // its own buttons and connections.
    WochenDialog(const QString& titelText, const QList<planung::Monteur>& monteure,
                 bool alleErlaubt, bool bereich, QWidget* parent)
        : QDialog(parent) {
        setWindowTitle(titelText);
        auto* form = new QFormLayout;
        monteur = new QComboBox(this);
        monteur->setObjectName(QStringLiteral("monteur"));
        if (alleErlaubt)
            monteur->addItem(QStringLiteral("Alle Monteure"), QVariant());
        for (const planung::Monteur& m : monteure)
            monteur->addItem(m.name + (m.aktiv ? QString() : QStringLiteral(" (nicht aktiv)")),
                             m.nr);
        form->addRow(QStringLiteral("&Monteur:"), monteur);
        const woche::Kalenderwoche naechste = woche::naechste(QDate::currentDate());
        von = new WochenWahl(naechste, this);
        von->setObjectName(QStringLiteral("von"));
        form->addRow(bereich ? QStringLiteral("&Von Woche:") : QStringLiteral("&Woche:"), von);
        if (bereich) {
            bis = new WochenWahl(woche::plus(naechste, 3), this);
            bis->setObjectName(QStringLiteral("bis"));
            form->addRow(QStringLiteral("&Bis Woche:"), bis);
        }
        knoepfe = new QDialogButtonBox(this);
        auto* lay = new QVBoxLayout(this);
        lay->addLayout(form);
        lay->addWidget(knoepfe);
    }
    // Nullopt for the "Alle Monteure" item; otherwise the fitter's number stored as the item's
    // data.
    std::optional<qint64> monteurNr() const {
        const QVariant d = monteur->currentData();
        return d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt;
    }
    QComboBox* monteur;
    WochenWahl* von;
    // Stays null unless `bereich` was set; only callers that asked for a range may use it.
    WochenWahl* bis = nullptr;
    QDialogButtonBox* knoepfe;
};

} // namespace

// ---- the firm

std::optional<planung::Firma> firmaLesen(const QString& ort) {
    // Nullopt after a failure the clerk has been told of.
    Verbindung v(ort);
    if (gemeldet(planung::sichereTabellen(v)))
        return std::nullopt;
    DbFehler f;
    planung::Firma firma = planung::liesFirma(v, &f);
    if (gemeldet(f))
        return std::nullopt;
    return firma;
}

bool firmaVollstaendig(const planung::Firma& f) {
    // A name of only blanks counts as missing, and the clerk is then pointed to the
    // "Firmenangaben" entry.
    if (!f.name.trimmed().isEmpty())
        return true;
    dialoge().hinweis(QString::fromUtf8("Es ist noch kein Firmenname eingetragen.") + vbCrLf +
                          QString::fromUtf8("Bitte tragen Sie ihn zuerst im Menü „Planung“ unter "
                                            "„Firmenangaben …“ ein."),
                      Dialoge::Symbol::Ausruf);
    return false;
}

std::optional<planung::Firma> firmaMitNamen(const QString& ort) {
    // Nullopt both when reading fails and when the name is missing; in both cases a notice has
    // already been shown.
    std::optional<planung::Firma> firma = firmaLesen(ort);
    if (firma && !firmaVollstaendig(*firma))
        return std::nullopt;
    return firma;
}

// ---- week plan

std::optional<planungsdruck::Wochenplan>
wochenplan(const QString& ort, const woche::Kalenderwoche& w, std::optional<qint64> monteur) {
    const QDate montag = woche::montag(w);
    // An invalid week gives nullopt without any message.
    if (!montag.isValid())
        return std::nullopt;
    Verbindung v(ort);
    if (gemeldet(planung::sichereTabellen(v)))
        return std::nullopt;
    DbFehler f;
    planungsdruck::Wochenplan plan;
    plan.woche = w;
    plan.firma = planung::liesFirma(v, &f).name;
    if (gemeldet(f))
        return std::nullopt;
    // All fitters, active or not, so that past orders of inactive ones still get a plan.
    const QList<planung::Monteur> alle = planung::liesMonteure(v, false, &f);
    if (gemeldet(f))
        return std::nullopt;
    // Monday through Sunday, limited to one fitter when `monteur` is set.
    const QList<planung::Einsatz> auftraege =
        planung::zeitraum(v, montag, montag.addDays(6), monteur, &f);
    if (gemeldet(f))
        return std::nullopt;
    // One plan per listed fitter, added even when that fitter has no orders that week.
    for (const planung::Monteur& m : alle) {
        if (monteur && m.nr != *monteur)
            continue;
        planungsdruck::Plan p{m, {}};
        for (const planung::Einsatz& e : auftraege)
            if (e.monteur == m.nr)
                p.auftraege << e;
        plan.plaene << p;
    }
    // Orders of a fitter deleted from the list since: on a plan of their own, not lost.
    QMap<qint64, planungsdruck::Plan> geloescht;
    for (const planung::Einsatz& e : auftraege) {
        // Skips orders without a fitter, which appear on no plan, and orders whose fitter is still
        // listed.
        if (!e.monteur || std::any_of(alle.cbegin(), alle.cend(), [&](const planung::Monteur& m) {
                return m.nr == *e.monteur;
            }))
            continue;
        // The map collects each missing fitter number into a single plan, and the plans come out
        // ordered by that number.
        planungsdruck::Plan& p = geloescht[*e.monteur];
        p.monteur.nr = *e.monteur;
        p.monteur.name = QString::fromUtf8("Nr. %1 (nicht mehr eingetragen)").arg(*e.monteur);
        p.auftraege << e;
    }
    for (const planungsdruck::Plan& p : std::as_const(geloescht))
        plan.plaene << p;
    return plan;
}

void Wochenplan(QWidget* parent) {
    const QString ort = global().DbPfad;
    const auto firma = firmaMitNamen(ort);
    if (!firma)
        return;
    const auto liste = monteure(ort, false);
    if (!liste)
        return;
    WochenDialog dlg(QStringLiteral("Wochenplan"), *liste, true, false, parent);
    // Action-role buttons do not close the dialog, so the clerk can preview, print and save in
    // turn for different choices.
    QPushButton* ansicht =
        dlg.knoepfe->addButton(QString::fromUtf8("&Vorschau …"), QDialogButtonBox::ActionRole);
    QPushButton* drucken =
        dlg.knoepfe->addButton(QStringLiteral("&Drucken"), QDialogButtonBox::ActionRole);
    QPushButton* pdf = dlg.knoepfe->addButton(QString::fromUtf8("Als &PDF speichern …"),
                                              QDialogButtonBox::ActionRole);
    dlg.knoepfe->addButton(QString::fromUtf8("&Schließen"), QDialogButtonBox::RejectRole);
    // "Schließen" has the reject role, so it closes the dialog through the `rejected` signal.
    QObject::connect(dlg.knoepfe, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(dlg.knoepfe, &QDialogButtonBox::clicked, &dlg, [&](QAbstractButton* knopf) {
        // `clicked` also fires for "Schließen", which this check ignores.
        if (knopf != ansicht && knopf != drucken && knopf != pdf)
            return;
        const woche::Kalenderwoche w = dlg.von->woche();
        // The plan is rebuilt from the database on every click, using the dialog's current choice.
        const auto plan = wochenplan(ort, w, dlg.monteurNr());
        if (!plan)
            return;
        if (planungsdruck::leer(*plan)) {
            // The message names the fitter when one was chosen.
            dialoge().meldung(
                dlg.monteurNr() ? QString::fromUtf8("In %1 sind für %2 keine Aufträge eingeplant.")
                                      .arg(woche::text(w), dlg.monteur->currentText())
                                : QString::fromUtf8("In %1 sind keine Aufträge eingeplant.")
                                      .arg(woche::text(w)));
            return;
        }
        // The drawing function holds its own copy of the plan.
        const planungsdruck::Zeichner zeichne = [p = *plan](Zeichenflaeche& z,
                                                            const planungsdruck::Seite& s) {
            planungsdruck::zeichneWochenplan(z, p, s);
        };
        if (knopf == ansicht)
            planungsdruck::vorschau(true, zeichne, QStringLiteral("Wochenplan"), &dlg);
        else if (knopf == drucken)
            planungsdruck::drucke(true, zeichne);
        else
            planungsdruck::alsPdf(
                true, zeichne,
                ausgabe::pdfVorschlag(
                    QStringLiteral("Wochenplan KW %1-%2").arg(w.nummer).arg(w.jahr),
                    QDate::currentDate())
                    .replace(QStringLiteral("Auftrag "), QString()));
    });
    // Runs modally; all output happens from the click handler above.
    dlg.exec();
}

// ---- letters

QList<planung::Einsatz> briefeDerWoche(const QList<planung::Einsatz>& auftraege) {
    QList<planung::Einsatz> r;
    // Keeps orders that have a fitter and have one of the three statuses; any other status is
    // dropped.
    for (const planung::Einsatz& e : auftraege)
        if (e.monteur &&
            (e.status == QStringLiteral("Erfasst") || e.status == QStringLiteral("Geplant") ||
             e.status == QStringLiteral("Mieter informiert")))
            r << e;
    return r;
}

bool schreibeBriefe(const QString& ort, QList<planung::Einsatz> auftraege, const QDate& heute,
                    QWidget* parent) {
    // The letters need a company name; without one, nothing is written.
    const auto firma = firmaMitNamen(ort);
    if (!firma)
        return false;
    QList<planung::Einsatz> ohneDatum;
    QList<planung::Einsatz> storniert;
    // Walks backwards so that `takeAt` does not shift indices still to be visited, and prepends so
    // the removed lists keep their original order. An undated order that is also cancelled is
    // counted only as undated.
    for (qsizetype i = auftraege.size() - 1; i >= 0; --i) {
        if (!auftraege[i].am().isValid())
            ohneDatum.prepend(auftraege.takeAt(i));
        else if (auftraege[i].storniert())
            storniert.prepend(auftraege.takeAt(i));
    }
    // One combined notice, with a blank line between the two lists when both have entries.
    if (!ohneDatum.isEmpty() || !storniert.isEmpty()) {
        QString text;
        if (!ohneDatum.isEmpty())
            text += QString::fromUtf8("Diese Aufträge haben kein gültiges Datum unter „Austausch "
                                      "am“ und bekommen kein Anschreiben:") +
                    vbCrLf + auflistung(ohneDatum);
        if (!storniert.isEmpty())
            text += (text.isEmpty() ? QString() : vbCrLf + vbCrLf) +
                    QString::fromUtf8("Diese Aufträge sind storniert und bekommen kein "
                                      "Anschreiben:") +
                    vbCrLf + auflistung(storniert);
        dialoge().hinweis(text, Dialoge::Symbol::Ausruf);
    }
    // False when nothing is left to write, after the notice above.
    if (auftraege.isEmpty())
        return false;
    planung::sortiere(auftraege);
    const QList<planung::Einsatz> knapp =
        planungsdruck::zuKurzfristig(auftraege, firma->frist, heute);
    // Declining the short-notice question ends the command without output.
    if (!knapp.isEmpty() &&
        !dialoge().frage(QString::fromUtf8("Diese Mieter erfahren den Termin weniger als %1 Tage "
                                           "vorher:")
                                 .arg(firma->frist) +
                             vbCrLf + auflistung(knapp) + vbCrLf + vbCrLf +
                             QString::fromUtf8("Sollen die Anschreiben trotzdem gedruckt werden?"),
                         QStringLiteral("Ankündigungsfrist"), Dialoge::Symbol::Ausruf, false))
        return false;

    // The fitters' names for the letters.
    const auto liste = monteure(ort, false);
    if (!liste)
        return false;
    QList<planungsdruck::Brief> briefe;
    for (const planung::Einsatz& e : std::as_const(auftraege)) {
        // Stays empty if the fitter is no longer listed; with several matches, the last one wins.
        QString name;
        for (const planung::Monteur& m : *liste)
            if (e.monteur == m.nr)
                name = m.name;
        briefe << planungsdruck::Brief{*firma, e, name, heute};
    }
    const planungsdruck::Zeichner zeichne = [briefe](Zeichenflaeche& z,
                                                     const planungsdruck::Seite& s) {
        // Each letter starts on a new page; the page break comes before every letter except the
        // first.
        for (int i = 0; i < briefe.size(); ++i) {
            if (i > 0)
                z.neueSeite();
            planungsdruck::zeichneBrief(z, briefe[i], s);
        }
    };
    const int wahl =
        dialoge().wahl(QString::fromUtf8("%1 Anschreiben an die Mieter:").arg(briefe.size()),
                       QStringLiteral("Mieteranschreiben"), Dialoge::Symbol::Frage,
                       {QStringLiteral("&Drucken"), QString::fromUtf8("Als &PDF speichern …"),
                        QString::fromUtf8("&Vorschau …"), QStringLiteral("Abbrechen")},
                       0, 3);
    // Only printing or saving as PDF can set this. The preview and "Abbrechen" leave it false, so
    // no letters are recorded.
    bool raus = false;
    if (wahl == 0)
        raus = planungsdruck::drucke(false, zeichne);
    else if (wahl == 1)
        raus =
            planungsdruck::alsPdf(false, zeichne,
                                  ausgabe::pdfVorschlag(QStringLiteral("Mieteranschreiben"), heute)
                                      .replace(QStringLiteral("Auftrag "), QString()));
    else if (wahl == 2)
        planungsdruck::vorschau(false, zeichne, QStringLiteral("Mieteranschreiben"), parent);
    if (!raus)
        return false;
    QList<qint64> nummern;
    for (const planung::Einsatz& e : std::as_const(auftraege))
        nummern << e.nummer;
    // Records the letters for all orders that got one. A failure here is only reported, and the
    // function still returns true because output was made.
    Verbindung v(ort);
    gemeldet(planung::briefeVermerken(v, nummern, heute));
    return true;
}

void Mieteranschreiben(QWidget* parent) {
    const QString ort = global().DbPfad;
    const auto firma = firmaMitNamen(ort);
    if (!firma)
        return;
    const auto liste = monteure(ort, false);
    if (!liste)
        return;
    WochenDialog dlg(QStringLiteral("Mieteranschreiben"), *liste, true, false, parent);
    // Unlike the week plan, this dialog only chooses a week; its OK closes it and the work
    // follows.
    dlg.knoepfe->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(dlg.knoepfe, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(dlg.knoepfe, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const woche::Kalenderwoche w = dlg.von->woche();
    const QDate montag = woche::montag(w);
    // The tables were already made sure of by the company and fitter reads above.
    Verbindung v(ort);
    DbFehler f;
    const QList<planung::Einsatz> l =
        briefeDerWoche(planung::zeitraum(v, montag, montag.addDays(6), dlg.monteurNr(), &f));
    if (gemeldet(f))
        return;
    // No order in that week has both a fitter and a status that gets a letter.
    if (l.isEmpty()) {
        dialoge().meldung(
            QString::fromUtf8("In %1 gibt es keine geplanten Aufträge.").arg(woche::text(w)));
        return;
    }
    schreibeBriefe(ort, l, QDate::currentDate(), parent);
}

// Letters for the given order numbers, without the week dialog and without the status filter of
// `briefeDerWoche`. `schreibeBriefe` still leaves out undated and cancelled orders.
void Anschreiben(const QList<qint64>& nummern, QWidget* parent) {
    const QString ort = global().DbPfad;
    Verbindung v(ort);
    DbFehler f = planung::sichereTabellen(v);
    if (gemeldet(f))
        return;
    const QList<planung::Einsatz> l = planung::mitNummern(v, nummern, &f);
    if (gemeldet(f))
        return;
    schreibeBriefe(ort, l, QDate::currentDate(), parent);
}

// ---- calendars

void KalenderExportieren(QWidget* parent) {
    const QString ort = global().DbPfad;
    const auto firma = firmaMitNamen(ort);
    if (!firma)
        return;
    const auto liste = monteure(ort, false);
    if (!liste)
        return;
    // The dialog offers no "Alle Monteure" item here, so at least one fitter is needed.
    if (liste->isEmpty()) {
        dialoge().meldung(QString::fromUtf8("Es ist noch kein Monteur eingetragen (Menü "
                                            "„Planung“, „Monteure …“)."));
        return;
    }
    // A range picker, so `dlg.bis` exists below.
    WochenDialog dlg(QStringLiteral("Kalender exportieren"), *liste, false, true, parent);
    dlg.knoepfe->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dlg.knoepfe->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("&Exportieren …"));
    QObject::connect(dlg.knoepfe, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(dlg.knoepfe, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // From the Monday of the first week to the Sunday of the last.
    const QDate von = woche::montag(dlg.von->woche());
    const QDate bis = woche::montag(dlg.bis->woche()).addDays(6);
    if (bis < von) {
        dialoge().hinweis(QString::fromUtf8("Die letzte Woche liegt vor der ersten."),
                          Dialoge::Symbol::Ausruf);
        return;
    }
    // The combo index maps straight into the list, because no "Alle" item comes first.
    const planung::Monteur m = liste->at(dlg.monteur->currentIndex());
    Verbindung v(ort);
    DbFehler f;
    const QList<planung::Einsatz> l = planung::zeitraum(v, von, bis, m.nr, &f);
    if (gemeldet(f))
        return;
    if (l.isEmpty()) {
        dialoge().meldung(QString::fromUtf8("%1 hat vom %2 bis %3 keine Aufträge.")
                              .arg(m.name, von.toString(QStringLiteral("dd.MM.yyyy")),
                                   bis.toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    QString fehler;
    // An empty result means failure, with the reason in `fehler`.
    const QByteArray inhalt = kalender::ics(l, *firma, m, &fehler);
    if (inhalt.isEmpty()) {
        dialoge().hinweis(fehler, Dialoge::Symbol::Ausruf);
        return;
    }
    // The PDF name suggestion is reused with ".pdf" replaced by ".ics".
    const QString vorschlag = ausgabe::pdfVorschlag(QStringLiteral("Kalender %1").arg(m.name), von)
                                  .replace(QStringLiteral("Auftrag "), QString())
                                  .replace(QStringLiteral(".pdf"), QStringLiteral(".ics"));
    const std::optional<QString> ziel = dialoge().speicherort(
        QStringLiteral("Kalender exportieren"), vorschlag, QStringLiteral("iCalendar (*.ics)"));
    // Nullopt when the clerk cancels the save dialog.
    if (!ziel)
        return;
    if (!kalender::schreibe(*ziel, inhalt, &fehler))
        dialoge().hinweis(fehler, Dialoge::Symbol::Ausruf);
}

// ---- firm details

void Firmenangaben(QWidget* parent) {
    const QString ort = global().DbPfad;
    // Uses `firmaLesen`, not `firmaMitNamen`, because this is where the name is first entered.
    const auto firma = firmaLesen(ort);
    if (!firma)
        return;
    FirmenDialog dlg(*firma, parent);
    // A successful write ends the command. After a reported failure, the same dialog opens again
    // with the clerk's input still in it. Cancel leaves without storing.
    while (dlg.exec() == QDialog::Accepted) {
        Verbindung v(ort);
        if (!gemeldet(planung::schreibeFirma(v, dlg.firma())))
            return;
    }
}

// ---- widgets

WochenWahl::WochenWahl(const woche::Kalenderwoche& w, QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    nummer = new QSpinBox(this);
    nummer->setObjectName(QStringLiteral("nummer"));
    nummer->setPrefix(QStringLiteral("KW "));
    nummer->setAccessibleName(QStringLiteral("Kalenderwoche"));
    jahr = new QSpinBox(this);
    jahr->setObjectName(QStringLiteral("jahr"));
    // Years 2000 to 2100 only.
    jahr->setRange(2000, 2100);
    jahr->setAccessibleName(QStringLiteral("Jahr"));
    m_tage = new QLabel(this);
    lay->addWidget(nummer);
    lay->addWidget(jahr);
    lay->addWidget(m_tage, 1);
    // Sets the initial week before the handlers are connected.
    setzeWoche(w);
    // Past the last week of a year into the first of the next, and back.
    connect(nummer, &QSpinBox::valueChanged, this, [this](int n) {
        if (n > woche::wochenImJahr(jahr->value())) {
            setzeWoche({jahr->value() + 1, 1});
            return;
        }
        if (n < 1) {
            setzeWoche({jahr->value() - 1, woche::wochenImJahr(jahr->value() - 1)});
            return;
        }
        aktualisiere();
    });
    // Changing the year clamps the week to that year's number of weeks; for example, week 53 in a
    // 52-week year becomes 52.
    connect(jahr, &QSpinBox::valueChanged, this, [this](int j) {
        if (nummer->value() > woche::wochenImJahr(j))
            nummer->setValue(woche::wochenImJahr(j));
        aktualisiere();
    });
}

void WochenWahl::setzeWoche(const woche::Kalenderwoche& w) {
    // With both boxes blocked, neither handler runs while the year and week are set, so a week
    // that is too high for the old year cannot roll the year over.
    const QSignalBlocker a(nummer), b(jahr);
    // One beyond each end, so the arrows lead into the neighbouring year.
    nummer->setRange(0, 54);
    // The year is set before the week, so the week is checked against the new year.
    jahr->setValue(w.jahr);
    nummer->setValue(w.nummer);
    aktualisiere();
}

woche::Kalenderwoche WochenWahl::woche() const {
    return {jahr->value(), nummer->value()};
}

void WochenWahl::aktualisiere() {
    // Shows the Monday and the Sunday of the chosen week, the Sunday with its year; an invalid
    // week leaves the label empty.
    const QDate m = woche::montag(woche());
    m_tage->setText(m.isValid() ? m.toString(QStringLiteral("dd.MM.")) + QString::fromUtf8(" – ") +
                                      m.addDays(6).toString(QStringLiteral("dd.MM.yyyy"))
                                : QString());
}

FirmenDialog::FirmenDialog(const planung::Firma& f, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FirmenDialog"));
    setWindowTitle(QStringLiteral("Firmenangaben"));
    auto* form = new QFormLayout;
    // One line edit per company field, named with `objekt` and filled with the stored value.
    auto feld = [&](const QString& beschriftung, const char* objekt, const QString& wert) {
        auto* e = new QLineEdit(wert, this);
        e->setObjectName(QLatin1String(objekt));
        form->addRow(beschriftung, e);
        return e;
    };
    name = feld(QStringLiteral("&Firmenname:"), "name", f.name);
    strasse = feld(QString::fromUtf8("&Straße und Hausnummer:"), "strasse", f.strasse);
    ort = feld(QStringLiteral("&PLZ und Ort:"), "ort", f.ort);
    telefon = feld(QStringLiteral("&Telefon:"), "telefon", f.telefon);
    email = feld(QStringLiteral("&E-Mail:"), "email", f.email);
    frist = new QSpinBox(this);
    frist->setObjectName(QStringLiteral("frist"));
    // Notice period of 0 to 365 days, used by `zuKurzfristig` when letters are written.
    frist->setRange(0, 365);
    frist->setSuffix(QStringLiteral(" Tage"));
    frist->setValue(f.frist);
    form->addRow(QString::fromUtf8("Kürzeste &Ankündigungsfrist:"), frist);
    vorlage = new QPlainTextEdit(this);
    vorlage->setObjectName(QStringLiteral("vorlage"));
    // A blank stored template is replaced by the standard text.
    vorlage->setPlainText(f.vorlage.trimmed().isEmpty() ? planung::standardVorlage() : f.vorlage);
    vorlage->setMinimumSize(560, 260);
    // Tab moves to the next control instead of typing a tab character.
    vorlage->setTabChangesFocus(true);
    QStringList hilfe;
    // The help line lists each placeholder with its meaning, separated by semicolons.
    for (const auto& [platz, bedeutung] : planung::platzhalter())
        hilfe << platz + QStringLiteral(" – ") + bedeutung;
    auto* platzhalter =
        new QLabel(QStringLiteral("Platzhalter: ") + hilfe.join(QStringLiteral("; ")), this);
    platzhalter->setWordWrap(true);
    auto* vorschlag = new QPushButton(QString::fromUtf8("&Vorschlag wiederherstellen"), this);
    // Replaces the template text with the standard one; the old text is lost unless the dialog is
    // cancelled.
    connect(vorschlag, &QPushButton::clicked, this,
            [this] { vorlage->setPlainText(planung::standardVorlage()); });
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    auto* vl = new QLabel(QStringLiteral("&Text der Mieteranschreiben:"), this);
    // Lets the label's mnemonic move the focus to the template.
    vl->setBuddy(vorlage);
    lay->addWidget(vl);
    lay->addWidget(vorlage, 1);
    lay->addWidget(platzhalter);
    lay->addWidget(vorschlag, 0, Qt::AlignLeft);
    lay->addWidget(knoepfe);
}

planung::Firma FirmenDialog::firma() const {
    // Takes the fields exactly as typed, without trimming. A template the clerk blanked is stored
    // blank and shows the standard text the next time the dialog opens.
    planung::Firma f;
    f.name = name->text();
    f.strasse = strasse->text();
    f.ort = ort->text();
    f.telefon = telefon->text();
    f.email = email->text();
    f.frist = frist->value();
    f.vorlage = vorlage->toPlainText();
    return f;
}

} // namespace planungsmenu
