/*
 * Stores the order held in the entry frames, either as a new record or as a change to the stored
 * order they hold. DSspeichern checks completeness, turns the exchange date into a QDate, and asks
 * whether to change or re-store when the frames hold a stored order. It then checks the client
 * boxes against the register with pruefeKunde, and that check can end everything before any write.
 * The register entry is always written before the order, so a failed client write stores no order.
 * After a confirmed write, Eingabe remembers the contents, number and values, which later decide
 * the change path and the unsaved-data test.
 */
#include "auftrag.h"

#include "auftraege.h"
#include "datumseingabe.h"
#include "dialoge.h"
#include "eingabe.h"
#include "eingabewerte.h"
#include "kunden.h"
#include "melde.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Lassen leaves the register entry alone, which is also the result when no comparison is possible.
// Aendern writes the boxes' client values into the entry before the order is written. Zurueck
// stores nothing at all.
enum class KundeSchritt { Lassen, Aendern, Zurueck };

// The client boxes against the register entry with the order's client id: when they differ, the
// clerk says whether the entry takes the boxes' values, stays as it is, or nothing is stored yet.
KundeSchritt pruefeKunde(Verbindung& v, const Eingabe& e, const Kunde& boxen) {
    // Without a client id in the boxes, or without a working connection, there is nothing to
    // compare, so the order is stored with the entry as it is.
    const std::optional<qint64> id = boxen.zahl(Kunde::AId);
    if (!id || !v.ok())
        return KundeSchritt::Lassen;
    // An id the register does not know gives no entry and is treated like no difference.
    const std::optional<Kunde> eintrag = kunden::mitId(v, *id);
    if (!eintrag)
        return KundeSchritt::Lassen;
    QString unterschiede;
    for (int i = 0; i < Kunde::kAnzahl; ++i) {
        const auto f = Kunde::Feld(i);
        // The id is the key of the comparison and is never listed as a difference; every other
        // field is compared as text.
        if (f == Kunde::AId || boxen.text(f) == eintrag->text(f))
            continue;
        // The private/company flag has no label of its own. For every other field the label is
        // taken from Auftraggeber at the field's offset from AName, so AName uses label 0.
        const QString beschriftung = f == Kunde::APrivat
                                         ? QStringLiteral("Privat / Firma :")
                                         : e.Auftraggeber[size_t(f - Kunde::AName)]->text();
        // Shows the flag as the word the clerk sees ("Privat" or "Firma") rather than its stored
        // text; other fields are shown as their text.
        const auto art = [f](const Kunde& k) {
            if (f == Kunde::APrivat)
                return k.wahr(f) ? QStringLiteral("Privat") : QStringLiteral("Firma");
            return k.text(f);
        };
        unterschiede += beschriftung + QLatin1Char(' ') + zitat(art(boxen)) +
                        QStringLiteral(" (im Register: ") + zitat(art(*eintrag)) +
                        QLatin1Char(')') + vbCrLf;
    }
    // With every field equal, the clerk is not asked.
    if (unterschiede.isEmpty())
        return KundeSchritt::Lassen;
    const std::optional<bool> antwort = dialoge().frageMitAbbruch(
        QStringLiteral("Die Angaben zum Auftraggeber weichen vom Eintrag Nr. %1 im Register ab:")
                .arg(*id) +
            vbCrLf + vbCrLf + unterschiede + vbCrLf +
            QStringLiteral("Soll der Eintrag im Register geändert werden?") + vbCrLf + vbCrLf +
            QStringLiteral("Ja: Eintrag ändern und Auftrag speichern") + vbCrLf +
            QStringLiteral("Nein: Auftrag speichern, Eintrag nicht ändern") + vbCrLf +
            QStringLiteral("Abbrechen: zurück zum Auftrag, nichts speichern"),
        QStringLiteral("Auftraggeber geändert"), Dialoge::Symbol::Frage);
    // No answer means Abbrechen, so nothing is stored. Ja gives Aendern and Nein gives Lassen.
    if (!antwort)
        return KundeSchritt::Zurueck;
    return *antwort ? KundeSchritt::Aendern : KundeSchritt::Lassen;
}

// A failed store; beiAbbruch is added when the connection broke before the store was confirmed.
void zeigeSpeicherfehler(const DbFehler& f, const QString& beiAbbruch = QString()) {
    // The message has a heading, then the error number and its description, for example
    // "1234:text".
    QString text = QStringLiteral("Fehler beim Speichern") + vbCrLf + QString::number(f.nummer) +
                   QStringLiteral(":") + f.beschreibung;
    // The hint about a possibly stored write is added only when the error is flagged uncertain and
    // the caller passed one. Client-entry failures pass none.
    if (f.ungewiss && !beiAbbruch.isEmpty())
        text += vbCrLf + vbCrLf + beiAbbruch;
    dialoge().hinweis(text);
}

// Writes the fields of the stored order nummer that the frames changed, with the client step the
// clerk chose; refuses when another workstation changed the order since it was read.
void aendereAuftrag(Eingabe& e, Verbindung& v, qint64 nummer, const Auftrag& neu,
                    const Kunde& kunde, KundeSchritt schritt) {
    // These are the values last read or written for this order. They are handed to
    // auftraege::aendere, which can tell from them what the frames changed.
    const Auftrag vorher = e.gespeicherterAuftrag();
    // With identical values and no client update there is nothing to write, so the database is not
    // touched.
    if (neu.zeile() == vorher.zeile() && schritt != KundeSchritt::Aendern) {
        Meldung(QStringLiteral("Am Auftrag %1 wurde nichts geändert.").arg(nummer));
        return;
    }
    // The client entry comes first; if it fails, the order itself is not written.
    if (schritt == KundeSchritt::Aendern) {
        if (const DbFehler f = kunden::aendere(v, kunde); f.istFehler()) {
            zeigeSpeicherfehler(f);
            return;
        }
    }
    // This is filled when the write went through but was not confirmed on the disk; the write
    // itself still counts as done.
    DbFehler unbestaetigt;
    const DbFehler f = auftraege::aendere(v, nummer, vorher, neu, &unbestaetigt);
    if (f.art == DbFehler::Art::Abgelehnt) {
        // Changed on another workstation since it was read: the clerk takes it over again.
        dialoge().hinweis(f.beschreibung, Dialoge::Symbol::Ausruf);
        return;
    }
    if (f.istFehler()) {
        zeigeSpeicherfehler(
            f, QStringLiteral("Die Änderung wurde möglicherweise trotzdem gespeichert: Die "
                              "Verbindung zur Datenbank brach ab, bevor sie das Speichern "
                              "bestätigen konnte. Sehen Sie im Verlauf des Auftrags nach."));
        return;
    }
    // The frames now count as saved, and the new values become the reference for the next change.
    // merkeAuftrag keeps the same number, so it emits no signal, but it clears the "just stored as
    // new" contents.
    e.merkeStand();
    e.merkeAuftrag(nummer, neu);
    emit e.statusmeldung(QStringLiteral("Auftrag %1 geändert").arg(nummer));
    // The data is in, so the state above is already remembered. Only the success message gives way
    // to the warning.
    if (unbestaetigt.istFehler()) {
        dialoge().hinweis(
            QStringLiteral("Daten wurden gespeichert, aber nicht sicher auf dem Datenträger "
                           "bestätigt.") +
                vbCrLf + QString::number(unbestaetigt.nummer) + QStringLiteral(":") +
                unbestaetigt.beschreibung,
            Dialoge::Symbol::Ausruf);
        return;
    }
    Meldung(QStringLiteral("Die Änderungen an Auftrag %1 wurden gespeichert.").arg(nummer));
}

} // namespace

void DSspeichern(Eingabe& e) {
    // The frames are incomplete when the client id or any tenant box is empty. The extra hint
    // appears only for a missing client id, because the id cannot be typed.
    if (!e.DatenVollstaendig()) {
        QString text = QStringLiteral("Es wurden nicht alle Datenfelder ausgefüllt");
        if (e.Text1[5]->text().isEmpty())
            text += vbCrLf + vbCrLf +
                    QStringLiteral("Der Auftraggeber muss zuerst angelegt („Neu“) oder über "
                                   "„Suchen“ übernommen werden.");
        Meldung(text);
        // The focus moves there only after the message is closed, through the main window.
        e.fokusDanach(e.erstesLeeresPflichtfeld());
        return;
    }
    Auftrag auftrag = auftragAus(e);
    // A date that cannot be read is reported before the clerk confirms anything.
    if (auftrag.hat(Auftrag::AustauschAm)) {
        const QString am = auftrag.text(Auftrag::AustauschAm);
        const std::optional<QDate> datum = leseDatum(am);
        if (!datum) {
            dialoge().hinweis(e.Label1[5]->text() + vbCrLf + vbCrLf + QStringLiteral("»") +
                              zitat(am) + QStringLiteral("« ist kein gültiges Datum."));
            e.fokusDanach(e.Text3[5]);
            return;
        }
        auftrag.setze(Auftrag::AustauschAm, *datum);
    }

    // Frames that hold a stored order: change that order, or store a new one.
    const std::optional<qint64> nummer = e.auftragsnummer();
    bool aendern = false;
    // The frames still match exactly what was just stored as a new order, so the clerk confirms
    // before a second copy is stored. Declining ends without storing.
    if (nummer && e.ebenNeuGespeichert()) {
        if (!dialoge().frage(
                QStringLiteral("Dieser Auftrag wurde eben als Auftrag %1 gespeichert.")
                        .arg(*nummer) +
                    vbCrLf + vbCrLf +
                    QStringLiteral("Soll er noch einmal als neuer Auftrag gespeichert werden?"),
                QStringLiteral("Auftrag schon gespeichert"), Dialoge::Symbol::Frage, false))
            return;
    } else if (nummer) {
        const int wahl = dialoge().wahl(
            QStringLiteral("Die Eingabe enthält den gespeicherten Auftrag %1.").arg(*nummer) +
                vbCrLf + vbCrLf +
                QStringLiteral("Soll dieser Auftrag geändert oder ein neuer Auftrag gespeichert "
                               "werden?"),
            QStringLiteral("Speichern"), Dialoge::Symbol::Frage,
            {QStringLiteral("Auftrag %1 &ändern").arg(*nummer), QStringLiteral("&Neuer Auftrag"),
             QStringLiteral("Abbrechen")},
            0, 2);
        // Only button 0 (change) and button 1 (new) go on; anything else, including Abbrechen,
        // stores nothing.
        if (wahl != 0 && wahl != 1)
            return;
        aendern = wahl == 0;
    }

    Verbindung v(global().DbPfad);
    const Kunde kunde = kundeAus(e);
    // The client check runs before the confirmation question and before any write. Choosing
    // Abbrechen there leaves the database untouched on both paths.
    const KundeSchritt schritt = pruefeKunde(v, e, kunde);
    if (schritt == KundeSchritt::Zurueck)
        return;

    // The change path has no confirmation question of its own; it is covered by the change-or-new
    // choice above.
    if (aendern) {
        aendereAuftrag(e, v, *nummer, auftrag, kunde, schritt);
        return;
    }

    // The question lists the five tenant fields, each with its label, so the clerk can see which
    // order is about to be created.
    QString frage =
        QStringLiteral("Sind Sie sicher, daß Sie folgenden Auftrag neu anlegen wollen :") + vbCrLf +
        vbCrLf;
    // Each box cut to a readable length: a pasted page of text would make the question unusable.
    for (int i = 0; i <= 4; ++i)
        frage += e.Mieter[i]->text() + zitat(e.Text2[i]->text()) + vbCrLf;
    if (!dialoge().frage(frage, QStringLiteral("Sicherheitsabfrage"), Dialoge::Symbol::Frage, true))
        return;

    // As on the change path, the client entry is written before the order, and a failed client
    // write stores no order.
    if (schritt == KundeSchritt::Aendern) {
        if (const DbFehler f = kunden::aendere(v, kunde); f.istFehler()) {
            zeigeSpeicherfehler(f);
            return;
        }
    }
    DbFehler unbestaetigt;
    qint64 neueNummer = 0;
    // neueNummer receives the number of the new record. It stays 0 when none is reported.
    if (const DbFehler f = auftraege::speichere(v, auftrag, &unbestaetigt, &neueNummer);
        f.istFehler()) {
        zeigeSpeicherfehler(
            f, QStringLiteral("Der Auftrag wurde möglicherweise trotzdem gespeichert: Die "
                              "Verbindung zur Datenbank brach ab, bevor sie das Speichern "
                              "bestätigen konnte. Sehen Sie in der Auftragssuche nach, bevor "
                              "Sie ihn noch einmal eingeben."));
        return;
    }
    // The function returns before anything is remembered. The frames then still count as unsaved
    // and not as "just stored", which is why the message warns against entering the order again.
    if (unbestaetigt.istFehler()) {
        dialoge().hinweis(
            QStringLiteral("Daten wurden gespeichert, aber nicht sicher auf dem Datenträger "
                           "bestätigt.") +
                vbCrLf + QStringLiteral("Geben Sie den Auftrag nicht noch einmal ein.") + vbCrLf +
                QString::number(unbestaetigt.nummer) + QStringLiteral(":") +
                unbestaetigt.beschreibung,
            Dialoge::Symbol::Ausruf);
        return;
    }
    e.merkeStand();
    // Without a new number the frames hold no stored order. merkeNeuGespeichert must come after
    // merkeAuftrag, because merkeAuftrag clears what it records.
    e.merkeAuftrag(neueNummer > 0 ? std::optional<qint64>(neueNummer) : std::nullopt, auftrag);
    e.merkeNeuGespeichert();
    if (neueNummer > 0)
        emit e.statusmeldung(QStringLiteral("Auftrag %1 gespeichert").arg(neueNummer));
    Meldung(QStringLiteral("Daten wurden erfolgreich eingetragen"));
}
