/*
 * Checks the client frame and asks the client register whether its client exists or stores it.
 * kundeAus turns the boxes Text1(0) to Text1(4) and the option Option1(0) into a Kunde.
 * DSvorhanden runs a search that only reads. AuftSpeichern runs the search again and inserts in
 * the same call. Both stop at the first empty box, and both put a found or new id into Text1(5);
 * failures go through zeigeFehler.
 */
#include "registrierung.h"

#include "dialoge.h"
#include "eingabe.h"
#include "kundenregister.h"
#include "startzustand.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using kundenregister::Ergebnis;

namespace {

// Names the first empty field of the client frame (name, town, street, house number, phone);
// false when one is empty.
bool felderVollstaendig(Eingabe& e) {
    for (int i = 0; i <= 4; ++i) {
        // Only the first empty box is reported and focused. Its label is Auftraggeber(i), so Text1
        // and Auftraggeber must list the fields in the same order.
        if (e.Text1[i]->text().isEmpty()) {
            dialoge().hinweis(e.Auftraggeber[i]->text() + vbCrLf + vbCrLf +
                              QStringLiteral("wurde nicht eingegeben"));
            e.fokusDanach(e.Text1[i]);
            return false;
        }
    }
    return true;
}

kundenregister::Kunde kundeAus(const Eingabe& e) {
    kundenregister::Kunde k;
    for (int i = 0; i <= 4; ++i)
        k.felder[i] = e.Text1[i]->text();
    // The kind comes from Option1(0) alone: ticked means private, and any other state stores the
    // client as not private.
    k.privat = e.Option1[0]->isChecked();
    return k;
}

void zeigeFehler(const DbFehler& f) {
    const QString zweiZeilen = vbCrLf + vbCrLf;
    QString text = QStringLiteral("Fehler beim Speichern des Datensatzes") + zweiZeilen +
                   QStringLiteral("Code: ") + QString::number(f.nummer) + zweiZeilen +
                   QStringLiteral("Beschreibung: ") + f.beschreibung + zweiZeilen;
    // ungewiss adds a paragraph asking the user to search before storing again, since the error
    // alone cannot tell whether the row was written.
    if (f.ungewiss)
        text += QStringLiteral("Der Auftraggeber wurde möglicherweise trotzdem gespeichert: Die "
                               "Verbindung zur Datenbank brach ab, bevor sie das Speichern "
                               "bestätigen konnte. Suchen Sie ihn in der Kundensuche, bevor Sie "
                               "ihn noch einmal anlegen.") +
                zweiZeilen;
    dialoge().hinweis(text);
}

void zeigeVorhanden(Eingabe& e, qint64 id) {
    dialoge().hinweis(QStringLiteral("Datensatz bereits vorhanden"));
    // The frame then names the stored client's id, so an order can refer to it without a second
    // insert.
    e.Text1[5]->setText(QString::number(id));
}

} // namespace

bool DSvorhanden(Eingabe& e) {
    if (!felderVollstaendig(e))
        return true;
    // With false, suche opens no write transaction. It gives Neu, Vorhanden, or Fehler with fehler
    // filled when the table could not be read.
    const Ergebnis r = kundenregister::suche(global().DbPfad, kundeAus(e), false);
    switch (r.art) {
    case Ergebnis::Art::Neu:
        return false;
    case Ergebnis::Art::Vorhanden:
        zeigeVorhanden(e, r.id);
        return true;
    default:
        // A table that cannot be read proves nothing: report it and store nothing.
        zeigeFehler(r.fehler);
        return true;
    }
}

void AuftSpeichern(Eingabe& e) {
    if (!felderVollstaendig(e))
        return;
    // The test is repeated inside the write transaction: another workstation may have stored the
    // same client since DSvorhanden looked.
    const Ergebnis r = kundenregister::suche(global().DbPfad, kundeAus(e), true);
    // Gespeichert comes only after the commit succeeded. A failed commit arrives as Fehler with id
    // 0, so Text1(5) is left alone.
    switch (r.art) {
    case Ergebnis::Art::Gespeichert:
        e.Text1[5]->setText(QString::number(r.id));
        dialoge().hinweis(QStringLiteral("Datensatz gespeichert"));
        break;
    case Ergebnis::Art::Vorhanden:
        zeigeVorhanden(e, r.id);
        break;
    default:
        zeigeFehler(r.fehler);
        break;
    }
}
