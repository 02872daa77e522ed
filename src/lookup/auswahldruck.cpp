// Several orders of the order search window on paper or in a PDF, one complete sheet each.

#include "ausgabe.h"
#include "dialoge.h"
#include "startzustand.h"
#include "suchfenster.h"
#include "tabellenmodell.h"
#include "uebernahme.h"
#include "verbindung.h"

#include <QDate>
#include <QProgressDialog>
#include <memory>

namespace lookup {

namespace {

// The sheets of the rows: each order with its client as the take-over shows it. The clients are
// read on the order search's own connection, the one its rows come from, each client once.
// Empty when the clerk cancelled.
std::optional<QList<DruckDaten>> blaetterVon(Tabellenmodell& m, const QList<int>& zeilen,
                                             QProgressDialog& fortschritt) {
    QList<DruckDaten> blaetter;
    blaetter.reserve(zeilen.size());
    std::unique_ptr<Verbindung> eigene;
    Verbindung* v = m.quelle().verbindung();
    if (!v) {
        eigene = std::make_unique<Verbindung>(global().DbPfad);
        v = eigene.get();
    }
    QHash<qint64, std::optional<Kunde>> kunden;
    int n = 0;
    for (int z : zeilen) {
        const Datensatz zeile = m.zeile(z);
        if (!zeile.isEmpty()) {
            const Auftrag auftrag = Auftrag::ausZeile(zeile);
            std::optional<Kunde> kunde;
            if (const std::optional<qint64> id = auftrag.zahl(Auftrag::AId)) {
                const auto gelesen = kunden.constFind(*id);
                kunde = gelesen != kunden.cend()
                            ? *gelesen
                            : *kunden.insert(*id, kundeDesAuftrags(*v, auftrag));
            }
            blaetter << DruckDaten{auftrag, kundenangabenDesAuftrags(auftrag, kunde)};
        }
        fortschritt.setValue(++n);
        if (fortschritt.wasCanceled())
            return std::nullopt;
    }
    return blaetter;
}

std::unique_ptr<QProgressDialog> fortschrittFuer(QWidget* eltern, int anzahl) {
    auto f = std::make_unique<QProgressDialog>(QStringLiteral("Die Aufträge werden vorbereitet …"),
                                               QStringLiteral("Abbrechen"), 0, anzahl, eltern);
    f->setWindowTitle(QStringLiteral("Auswahl"));
    f->setWindowModality(Qt::WindowModal);
    f->setMinimumDuration(300);
    f->setAutoReset(false);
    f->setAutoClose(false);
    return f;
}

} // namespace

void frmAlles::AuswahlDrucken() {
    zeileVerlassen();
    const QList<int> zeilen = markierteZeilen();
    if (zeilen.isEmpty())
        return;
    auto fortschritt = fortschrittFuer(this, int(zeilen.size()));
    const auto blaetter = blaetterVon(*m_modell, zeilen, *fortschritt);
    // The print job opens only once every sheet is ready, so a cancel leaves no job behind.
    fortschritt->setCancelButton(nullptr);
    fortschritt->setLabelText(QStringLiteral("Die Aufträge werden gedruckt …"));
    if (blaetter && !blaetter->isEmpty())
        ausgabe::druckeBlaetter(*blaetter);
    fortschritt->close();
}

void frmAlles::AuswahlAlsPdf() {
    zeileVerlassen();
    const QList<int> zeilen = markierteZeilen();
    if (zeilen.isEmpty())
        return;
    const QString vorschlag =
        zeilen.size() == 1
            ? ausgabe::pdfVorschlag(
                  m_modell->zeile(zeilen.first()).value(QStringLiteral("M_Name")).toString(),
                  QDate::currentDate())
            : ausgabe::pdfVorschlag(QString(), QDate::currentDate())
                  .replace(QStringLiteral("/Auftrag "), QStringLiteral("/Aufträge "));
    // The place first, then the work: the clerk is not asked after waiting.
    const std::optional<QString> ziel =
        dialoge().speicherort(QStringLiteral("Auswahl als PDF speichern"), vorschlag,
                              QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!ziel)
        return;
    const int n = int(zeilen.size());
    auto fortschritt = fortschrittFuer(this, 2 * n);
    const auto blaetter = blaetterVon(*m_modell, zeilen, *fortschritt);
    if (!blaetter) {
        fortschritt->close();
        return;
    }
    fortschritt->setLabelText(QStringLiteral("Die PDF-Datei wird geschrieben …"));
    QString fehler;
    const ausgabe::Ausgang a = ausgabe::schreibePdf(
        *ziel, *blaetter,
        [&](int seiten) {
            fortschritt->setValue(n + seiten);
            return !fortschritt->wasCanceled();
        },
        &fehler);
    fortschritt->close();
    if (a == ausgabe::Ausgang::Fehler)
        dialoge().hinweis(fehler, Dialoge::Symbol::Ausruf);
}

} // namespace lookup
