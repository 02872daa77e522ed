#include "auftrag.h"

#include "datumseingabe.h"
#include "dialoge.h"
#include "eingabe.h"
#include "melde.h"
#include "schema.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVariant>
#include <utility>
#include <vector>

namespace {

using Feld = std::pair<const char*, QVariant>;

// The text when it has at least one character, null otherwise.
QVariant wennNichtLeer(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Numeric value of a text the way the id box is read: leading blanks, an optional sign and the
// digits that follow; anything else ends the number, and no digits give 0.
qint64 zahlWert(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negativ = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negativ = text[i++] == QLatin1Char('-');
    qint64 n = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        n = n * 10 + (text[i].unicode() - '0');
    return negativ ? -n : n;
}

// The record of T_Gesamt for the order of the main window, in the table's field order. Fields
// whose condition does not hold are null.
std::vector<Feld> auftragssatz(const Eingabe& e, const QVariant& austauschAm) {
    const int ort = e.OptOrt[1]->isChecked() ? 1 : e.OptOrt[2]->isChecked() ? 2 : 3;
    QVariant schutz;
    for (int k = 1; k <= 3; ++k)
        if (e.ChkSchutz[k]->isChecked())
            schutz = k;
    // The remark as typed: toPlainText() would turn non-breaking spaces into plain ones. The raw
    // text keeps them and marks a line break as a paragraph separator (Enter) or a line separator
    // (Shift+Enter).
    QString bemerkung = e.rtbBemerkung->document()->toRawText();
    bemerkung.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    bemerkung.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // The file keeps line breaks as carriage return and line feed.
    bemerkung.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bemerkung.replace(QLatin1Char('\n'), vbCrLf);
    const bool leer = e.ChkLeerwohnung->isChecked();
    const auto leerFeld = [&](int i) {
        return leer ? wennNichtLeer(e.Text3[i]->text()) : QVariant();
    };
    return {
        {"M_Name", e.Text2[0]->text()},
        {"M_Wohnort", e.Text2[1]->text()},
        {"M_Strasse", e.Text2[2]->text()},
        {"M_Hausnummer", e.Text2[3]->text()},
        {"M_Telefon", e.Text2[4]->text()},
        {"Innen/Aussen", ort},
        {"Wannenvorschlag", wennNichtLeer(e.CmbWanVor->currentText())},
        {"BemErkung", wennNichtLeer(bemerkung)},
        {"AustauschAm", austauschAm},
        {"AustauschAb", wennNichtLeer(e.CmbAusAb->currentText())},
        {"Schutz", schutz},
        {"AuftragVom", wennNichtLeer(e.Text3[4]->text())},
        {"Telefonisch", schema::wahrheit(e.OptTel[0]->isChecked())},
        {"MessenAm", wennNichtLeer(e.Text3[3]->text())},
        {"Leerwohnung", schema::wahrheit(leer)},
        {"L_Schlüssel", leerFeld(0)},
        {"L_Wohnung", leerFeld(1)},
        {"L_Tel", leerFeld(2)},
        {"M_Privat", schema::wahrheit(e.Option1[0]->isChecked())},
        {"A_ID", zahlWert(e.Text1[5]->text())},
    };
}

// Appends the record to T_Gesamt in one write transaction; on a failure nothing is stored.
// unbestaetigt: set when it was stored but the disk did not confirm it.
DbFehler speichere(const std::vector<Feld>& satz, DbFehler* unbestaetigt) {
    Verbindung v(global().DbPfad);
    if (!v.ok())
        return v.fehler();
    Schreibtransaktion t(v);
    if (!t.ok())
        return t.fehler();
    QStringList spalten;
    for (const Feld& f : satz)
        spalten << QString::fromUtf8(f.first);
    QSqlQuery q(v.db());
    if (!q.prepare(schema::einfuegen(global().TabGesamt, spalten)))
        return v.fehlerVon(q);
    for (const Feld& f : satz)
        q.addBindValue(f.second);
    if (!q.exec())
        return v.fehlerVon(q);
    q.finish();
    if (!t.commit())
        return t.fehler();
    *unbestaetigt = t.unbestaetigtWeil();
    return {};
}

} // namespace

void DSspeichern(Eingabe& e) {
    if (!e.DatenLeer()) {
        QString text = QStringLiteral("Es wurden nicht alle Datenfelder ausgefüllt");
        if (e.Text1[5]->text().isEmpty())
            text += vbCrLf + vbCrLf +
                    QStringLiteral("Der Auftraggeber muss zuerst angelegt („Neu“) oder über "
                                   "„Suchen“ übernommen werden.");
        Meldung(text);
        e.fokusDanach(e.erstesLeeresPflichtfeld());
        return;
    }
    // A date that cannot be read is reported before the clerk confirms anything.
    QVariant austauschAm;
    const QString am = e.Text3[5]->text();
    if (!am.isEmpty()) {
        const std::optional<QDate> datum = leseDatum(am);
        if (!datum) {
            dialoge().hinweis(e.Label1[5]->text() + vbCrLf + vbCrLf + QStringLiteral("»") +
                              zitat(am) + QStringLiteral("« ist kein gültiges Datum."));
            e.fokusDanach(e.Text3[5]);
            return;
        }
        austauschAm = datum->toString(Qt::ISODate);
    }

    QString frage =
        QStringLiteral("Sind Sie sicher, daß Sie folgenden Auftrag neu anlegen wollen :") + vbCrLf +
        vbCrLf;
    // Each box cut to a readable length: a pasted page of text would make the question unusable.
    for (int i = 0; i <= 4; ++i)
        frage += e.Mieter[i]->text() + zitat(e.Text2[i]->text()) + vbCrLf;
    if (!dialoge().frage(frage, QStringLiteral("Sicherheitsabfrage"), Dialoge::Symbol::Frage, true))
        return;

    DbFehler unbestaetigt;
    const DbFehler f = speichere(auftragssatz(e, austauschAm), &unbestaetigt);
    if (f.istFehler()) {
        QString text = QStringLiteral("Fehler beim Speichern") + vbCrLf +
                       QString::number(f.nummer) + QStringLiteral(":") + f.beschreibung;
        if (f.ungewiss)
            text += vbCrLf + vbCrLf +
                    QStringLiteral("Der Auftrag wurde möglicherweise trotzdem gespeichert: Die "
                                   "Verbindung zur Datenbank brach ab, bevor sie das Speichern "
                                   "bestätigen konnte. Sehen Sie in der Auftragssuche nach, bevor "
                                   "Sie ihn noch einmal eingeben.");
        dialoge().hinweis(text);
        return;
    }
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
    Meldung(QStringLiteral("Daten wurden erfolgreich eingetragen"));
}
