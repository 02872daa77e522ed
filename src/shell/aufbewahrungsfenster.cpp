/*
 * A dialog for the retention periods of personal data, plus the daily background run that applies
 * them. The dialog reads the stored periods from the database at m_ort into three spin boxes and
 * shows how many records each period makes due today. It can save the periods, or save them and
 * then anonymise at once after a confirmation. automatisch and beende share a thread pointer and
 * an abort flag. The flag lets a quit stop the pending or running background pass.
 */
#include "aufbewahrungsfenster.h"

#include "dialoge.h"
#include "sicherungslauf.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitel = QString::fromUtf8("Aufbewahrung");

// For nummer 5 and beschreibung "x" this gives "Fehler: 5 x"; the same text is used for the
// preview labels, the message boxes and the background report.
QString fehlerText(const DbFehler& f) {
    return QStringLiteral("Fehler: %1 %2").arg(f.nummer).arg(f.beschreibung);
}

// The range starts at 1, so no period can be set to zero.
QSpinBox* zahlFeld(int bis, const QString& einheit, QWidget* eltern) {
    auto* s = new QSpinBox(eltern);
    s->setRange(1, bis);
    s->setSuffix(QLatin1Char(' ') + einheit);
    return s;
}

} // namespace

Aufbewahrungsfenster::Aufbewahrungsfenster(const QString& ort, const QDate& heute, QWidget* parent)
    : QDialog(parent), m_ort(ort), m_heute(heute) {
    setWindowTitle(kTitel);
    setObjectName(QStringLiteral("Aufbewahrungsfenster"));
    kontaktMonate = zahlFeld(240, QStringLiteral("Monate"), this);
    mieterJahre = zahlFeld(50, QStringLiteral("Jahre"), this);
    kundeJahre = zahlFeld(50, QStringLiteral("Jahre"), this);
    vorschauKontakt = new QLabel(this);
    vorschauMieter = new QLabel(this);
    vorschauKunden = new QLabel(this);

    auto* fristenRahmen =
        new QGroupBox(QString::fromUtf8("Fristen (für alle Arbeitsplätze)"), this);
    auto* form = new QFormLayout(fristenRahmen);
    // Each row gets a spin box, a wrapped explanation and the preview label in one column.
    // setBuddy makes the "&" letter of the row's label move the focus to that spin box.
    const auto zeile = [&](const QString& text, QSpinBox* feld, QLabel* vorschau,
                           const QString& erklaerung) {
        auto* l = new QLabel(text, fristenRahmen);
        l->setBuddy(feld);
        auto* erkl = new QLabel(erklaerung, fristenRahmen);
        erkl->setWordWrap(true);
        auto* spalte = new QVBoxLayout;
        spalte->addWidget(feld);
        spalte->addWidget(erkl);
        spalte->addWidget(vorschau);
        form->addRow(l, spalte);
    };
    zeile(QString::fromUtf8("&Telefon, Schlüssel, Bemerkung:"), kontaktMonate, vorschauKontakt,
          QString::fromUtf8("nach „Austausch am“ (ohne Austauschdatum nach „Auftrag vom“)"));
    zeile(QString::fromUtf8("&Name und Anschrift des Mieters:"), mieterJahre, vorschauMieter,
          QString::fromUtf8("nach dem Ende des Auftragsjahres (§ 147 AO, § 257 HGB: 6 Jahre)"));
    zeile(QString::fromUtf8("&Privatkunden:"), kundeJahre, vorschauKunden,
          QString::fromUtf8("nach dem Ende des Jahres ihres jüngsten Auftrags"));

    auto* knoepfe = new QDialogButtonBox(this);
    auto* cmdVorschau =
        knoepfe->addButton(QString::fromUtf8("&Vorschau"), QDialogButtonBox::ActionRole);
    cmdSpeichern = knoepfe->addButton(QString::fromUtf8("&Speichern"), QDialogButtonBox::ApplyRole);
    cmdAnwenden =
        knoepfe->addButton(QString::fromUtf8("Jetzt &anwenden …"), QDialogButtonBox::ActionRole);
    knoepfe->addButton(QDialogButtonBox::Close);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdVorschau, &QPushButton::clicked, this, &Aufbewahrungsfenster::vorschau);
    connect(cmdSpeichern, &QPushButton::clicked, this, &Aufbewahrungsfenster::speichern);
    connect(cmdAnwenden, &QPushButton::clicked, this, &Aufbewahrungsfenster::anwenden);

    auto* hinweis = new QLabel(
        QString::fromUtf8("Was fällig ist, wird durch einen leeren Wert ersetzt (der Name durch "
                          "„anonymisiert“); Auftragsnummer, Daten, Ort, Wanne, Status und "
                          "Auftraggeber bleiben. Das geschieht auch jeden Tag beim ersten Start "
                          "des Programms. Die Fristen sollte der Berater der Firma bestätigen."),
        this);
    hinweis->setWordWrap(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(fristenRahmen);
    l->addWidget(hinweis);
    l->addWidget(knoepfe);

    // Stored periods outside a spin box's range are clamped by QSpinBox::setValue. The first
    // preview then runs with the values as shown.
    Verbindung v(m_ort);
    const aufbewahrung::Fristen f = aufbewahrung::lies(v);
    kontaktMonate->setValue(f.kontaktMonate);
    mieterJahre->setValue(f.mieterJahre);
    kundeJahre->setValue(f.kundeJahre);
    vorschau();
}

// The periods as they stand in the fields, saved or not.
aufbewahrung::Fristen Aufbewahrungsfenster::fristen() const {
    aufbewahrung::Fristen f;
    f.kontaktMonate = kontaktMonate->value();
    f.mieterJahre = mieterJahre->value();
    f.kundeJahre = kundeJahre->value();
    return f;
}

// Passes the unsaved field values as the fourth argument, so the counts follow the fields before
// anything is stored. The third argument is true here, as in the check that anwenden runs before
// it asks.
void Aufbewahrungsfenster::vorschau() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Verbindung v(m_ort);
    const aufbewahrung::Fristen f = fristen();
    const aufbewahrung::Bericht b = aufbewahrung::laufe(v, m_heute, true, &f);
    QApplication::restoreOverrideCursor();
    // A failed run puts the same error text in all three labels in place of the counts.
    if (b.fehler.istFehler()) {
        for (QLabel* l : {vorschauKontakt, vorschauMieter, vorschauKunden})
            l->setText(fehlerText(b.fehler));
        return;
    }
    vorschauKontakt->setText(QString::fromUtf8("heute fällig: %1 Aufträge").arg(b.kontakt));
    vorschauMieter->setText(QString::fromUtf8("heute fällig: %1 Aufträge").arg(b.mieter));
    vorschauKunden->setText(QString::fromUtf8("heute fällig: %1 Privatkunden").arg(b.privatkunden));
}

// A connection that did not open is reported like a failed save; the caller only learns true or
// false.
bool Aufbewahrungsfenster::speichern() {
    Verbindung v(m_ort);
    const DbFehler f = v.ok() ? aufbewahrung::speichere(v, fristen()) : v.fehler();
    if (f.istFehler()) {
        dialoge().hinweis(fehlerText(f), Dialoge::Symbol::Kritisch, kTitel);
        return false;
    }
    return true;
}

// Saves first, so the run below works with the periods the clerk sees. A failed save stops here
// before anything is counted or deleted.
void Aufbewahrungsfenster::anwenden() {
    if (!speichern())
        return;
    Verbindung v(m_ort);
    // Called without the periods pointer, unlike vorschau. Its counts decide whether there is
    // anything to do and fill the question.
    const aufbewahrung::Bericht probe = aufbewahrung::laufe(v, m_heute, true);
    // Nothing due means no question and no run.
    if (probe.kontakt + probe.mieter + probe.privatkunden == 0) {
        dialoge().hinweis(QString::fromUtf8("Heute ist nichts fällig."),
                          Dialoge::Symbol::Information, kTitel);
        return;
    }
    if (!dialoge().frage(QString::fromUtf8("Jetzt löschen?\r\n\r\nTelefon, Schlüssel und "
                                           "Bemerkung: %1 Aufträge\r\nName und Anschrift des "
                                           "Mieters: %2 Aufträge\r\nPrivatkunden: %3")
                             .arg(probe.kontakt)
                             .arg(probe.mieter)
                             .arg(probe.privatkunden),
                         kTitel, Dialoge::Symbol::Frage, false))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The same call without the true, after the clerk said yes.
    const aufbewahrung::Bericht b = aufbewahrung::laufe(v, m_heute);
    QApplication::restoreOverrideCursor();
    // The text tells the clerk that records already anonymised stay so, and that the next run
    // handles the rest.
    if (b.fehler.istFehler())
        dialoge().hinweis(fehlerText(b.fehler) + QString::fromUtf8("\r\n\r\nWas schon gelöscht "
                                                                   "ist, bleibt gelöscht; der "
                                                                   "nächste Lauf erledigt den "
                                                                   "Rest."),
                          Dialoge::Symbol::Kritisch, kTitel);
    else
        dialoge().hinweis(QString::fromUtf8("Anonymisiert: %1 Aufträge, %2 Privatkunden.")
                              .arg(b.auftraege)
                              .arg(b.privatkunden),
                          Dialoge::Symbol::Information, kTitel);
    // Refreshes the counts after the run, whether it failed or not.
    vorschau();
}

namespace aufbewahrungslauf {

namespace {
// QPointer turns null once the finished thread is deleted via deleteLater, so beende never touches
// a deleted thread.
QPointer<QThread> g_lauf;
// Read by the timer, by beende and by laufe inside the worker thread, hence atomic.
std::atomic_bool g_abbruch{false};
} // namespace

// Starts the day's anonymisation on a low-priority thread after verzoegerungMs. bericht, when set,
// receives a one-line summary and whether it was an error.
void automatisch(const QString& ort, int verzoegerungMs,
                 std::function<void(const QString&, bool)> bericht) {
    g_abbruch = false;
    // These live on the heap because the thread body and the finished handler outlive this call.
    // The finished handler deletes both.
    auto* ergebnis = new aufbewahrung::Bericht;
    auto* faellig = new bool(false);
    QThread* t = QThread::create([ort, ergebnis, faellig] {
        const QDate heute = QDate::currentDate();
        Verbindung v(ort);
        // A failed or read-only connection, or a run already done today, leaves faellig false, so
        // nothing is reported.
        if (!v.ok() || v.nurLesen() || !aufbewahrung::tageslaufFaellig(v, heute))
            return;
        *faellig = true;
        *ergebnis = aufbewahrung::laufe(v, heute, false, nullptr, &g_abbruch);
    });
    g_lauf = t;
    // With qApp as context, the handler runs in the main thread after the worker ends. Only there
    // are the results read and freed.
    QObject::connect(t, &QThread::finished, qApp, [t, ergebnis, faellig, bericht] {
        // An aborted run is not reported and not written to the error file.
        if (*faellig && !ergebnis->abgebrochen) {
            const bool fehler = ergebnis->fehler.istFehler();
            const QString zeile =
                fehler ? QString::fromUtf8("Aufbewahrung: Lauf abgebrochen (%1)")
                             .arg(ergebnis->fehler.beschreibung)
                       : QString::fromUtf8("Aufbewahrung: %1 Aufträge und %2 Privatkunden "
                                           "anonymisiert")
                             .arg(ergebnis->auftraege)
                             .arg(ergebnis->privatkunden);
            if (fehler)
                sicherungslauf::schreibeFehlerdatei(zeile);
            if (bericht)
                bericht(zeile, fehler);
        }
        delete ergebnis;
        delete faellig;
        t->deleteLater();
    });
    // Static, so the quit hook is connected only once however often automatisch is called.
    static bool angemeldet = false;
    if (!angemeldet && qApp) {
        angemeldet = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, beende);
    }
    // If beende ran during the delay, the flag is set and the thread is never started.
    QTimer::singleShot(verzoegerungMs, qApp, [t] {
        if (!g_abbruch)
            t->start(QThread::LowPriority);
    });
}

// Sets the flag that laufe watches, then blocks until a running pass has returned. It is connected
// to aboutToQuit so that the program does not exit in the middle of a pass.
void beende() {
    g_abbruch = true;
    if (g_lauf && g_lauf->isRunning())
        g_lauf->wait();
}

} // namespace aufbewahrungslauf
