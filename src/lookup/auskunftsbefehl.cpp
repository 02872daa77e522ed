/*
 * Builds a request for information about one person, searches the database for everything stored
 * on them, and saves the result as a PDF at a place the user chooses. On request it then erases
 * the person's data. personAusAuftrag and personAusKunde make the auskunft::Person from an order
 * row or a client row. AuskunftZurPerson opens a connection only for the search and a second one
 * only for the erasure. No connection stays open while a dialog waits for the user.
 */
#include "auskunftsbefehl.h"

#include "auskunftsbericht.h"
#include "dialoge.h"

#include <QApplication>
#include <QFileInfo>

namespace lookup {

namespace {
const QString kTitel = QString::fromUtf8("Auskunft zur Person");
}

std::optional<auskunft::Person> personAusAuftrag(const Datensatz& zeile) {
    auskunft::Person p;
    p.name = zeile.value(QStringLiteral("M_Name")).toString();
    p.strasse = zeile.value(QStringLiteral("M_Strasse")).toString();
    p.hausnummer = zeile.value(QStringLiteral("M_Hausnummer")).toString();
    // Without a tenant name there is no one to search for; an empty street or house number is
    // accepted.
    if (p.name.isEmpty())
        return std::nullopt;
    return p;
}

std::optional<auskunft::Person> personAusKunde(const Datensatz& zeile) {
    const Kunde k = Kunde::ausZeile(zeile);
    // Only private clients that have an id give a person; any other client gives nullopt.
    if (!k.wahr(Kunde::APrivat) || !k.zahl(Kunde::AId))
        return std::nullopt;
    auskunft::Person p;
    p.kundeId = *k.zahl(Kunde::AId);
    p.name = k.text(Kunde::AName);
    p.strasse = k.text(Kunde::AStrasse);
    p.hausnummer = k.text(Kunde::AHausnummer);
    return p;
}

// Returns true once the PDF is saved, also when the erasure is declined or fails. It returns false
// when the search fails, the save dialog is cancelled or the file cannot be written.
bool AuskunftZurPerson(const QString& ort, const auskunft::Person& p, const QDateTime& jetzt) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auskunft::Ergebnis e;
    {
        // The block closes the connection before the save dialog opens.
        Verbindung v(ort);
        e = auskunft::suche(v, p);
    }
    QApplication::restoreOverrideCursor();
    if (e.fehler.istFehler()) {
        dialoge().hinweis(
            QStringLiteral("Fehler: %1 %2").arg(e.fehler.nummer).arg(e.fehler.beschreibung),
            Dialoge::Symbol::Kritisch, kTitel);
        return false;
    }
    const std::optional<QString> pdf = dialoge().speicherort(
        QString::fromUtf8("Auskunft speichern"), auskunftsbericht::vorschlag(e, jetzt.date()),
        QStringLiteral("PDF (*.pdf)"));
    if (!pdf)
        return false;
    QString fehler;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = auskunftsbericht::schreibe(e, jetzt, *pdf, &fehler);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        dialoge().hinweis(fehler, Dialoge::Symbol::Kritisch, kTitel);
        return false;
    }
    const QFileInfo info(*pdf);
    // The message names the PDF and a .csv file beside it with the same base name: for /x/a.pdf it
    // names /x/a.csv.
    const QString text =
        QString::fromUtf8("Die Auskunft über %1 Aufträge ist gespeichert:\r\n%2\r\n%3")
            .arg(e.auftraege.size())
            .arg(info.absoluteFilePath(), info.absolutePath() + QLatin1Char('/') +
                                              info.completeBaseName() + QStringLiteral(".csv"));
    // With no order and no client found there is nothing to erase, so erasure is not offered.
    if (e.auftraege.isEmpty() && !e.kunde) {
        dialoge().hinweis(text, Dialoge::Symbol::Information, kTitel);
        return true;
    }
    const int wahl = dialoge().wahl(
        text, kTitel, Dialoge::Symbol::Information,
        {QStringLiteral("OK"), QString::fromUtf8("Personendaten jetzt &löschen …")}, 0, 0);
    // Any answer other than the second button ends here, with the report saved.
    if (wahl != 1)
        return true;
    const QString wer = e.kunde ? e.kunde->text(Kunde::AName) : p.name;
    // The second confirmation defaults to no, because the erasure cannot be undone.
    if (!dialoge().frage(QString::fromUtf8("Sollen die Personendaten von „%1“ in %2 Aufträgen "
                                           "jetzt gelöscht werden?%3\r\n\r\nName, Straße, "
                                           "Hausnummer, Telefon, Schlüssel und Bemerkungen "
                                           "werden leer (der Name „anonymisiert“); das lässt "
                                           "sich nicht rückgängig machen.")
                             .arg(zitat(wer))
                             .arg(e.auftraege.size())
                             .arg(e.kunde ? QString::fromUtf8(" Auch der Privatkunde wird "
                                                              "gelöscht.")
                                          : QString()),
                         kTitel, Dialoge::Symbol::Ausruf, false))
        return true;
    // Only orders in which the person's role contains "Mieter" are erased. Orders found under
    // other roles appear in the report but stay as they are.
    QList<qint64> zeilen;
    for (const auskunft::Fund& f : e.auftraege)
        if (f.rolle.contains(QLatin1String("Mieter")))
            zeilen << f.zeile;
    DbFehler f;
    {
        Verbindung v(ort);
        // The client id is passed only when the search found a client record; 0 passes no client.
        aufbewahrung::loescheAufVerlangen(v, zeilen, e.kunde ? p.kundeId : 0, &f);
    }
    if (f.istFehler())
        dialoge().hinweis(QStringLiteral("Fehler: %1 %2").arg(f.nummer).arg(f.beschreibung),
                          Dialoge::Symbol::Kritisch, kTitel);
    else
        dialoge().hinweis(QString::fromUtf8("Die Personendaten sind gelöscht."),
                          Dialoge::Symbol::Information, kTitel);
    return true;
}

} // namespace lookup
