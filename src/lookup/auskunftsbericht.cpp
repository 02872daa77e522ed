/*
 * Builds the answer to a person's request for their stored data from an auskunft::Ergebnis. html()
 * renders the person, every found order with its fields, deletion dates and history, and the
 * retention rules as one HTML page. csv() flattens the same data into one value per line.
 * schreibe() prints that HTML into a PDF through QTextDocument and QPdfWriter, then writes the CSV
 * beside it. vorschlag() proposes the PDF path. The PDF is committed before the CSV is begun, so a
 * failing CSV leaves the finished PDF in place.
 */
#include "auskunftsbericht.h"

#include "csvexport.h"
#include "spalten.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTextDocument>

namespace lookup::auskunftsbericht {

namespace {

// An invalid date, meaning no deletion day is known, is shown as a dash rather than an empty cell.
QString tag(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("–");
}

QString personName(const auskunft::Ergebnis& e) {
    // A private client's own record supplies the name, otherwise the searched person's name; it
    // titles the PDF and names the proposed file.
    return e.kunde ? e.kunde->text(Kunde::AName) : e.person.name;
}

// The fields an order shows, in the order of its field table, captioned and worded as the
// order search shows them.
QList<std::pair<QString, QString>> felderVon(const Auftrag& a) {
    QList<std::pair<QString, QString>> r;
    for (int i = 0; i < Auftrag::kAnzahl; ++i) {
        const auto f = Auftrag::Feld(i);
        // A column with a choice list shows the choice text for the stored value, converted by the
        // field's kind first; any other column shows the order's plain text.
        const QList<Wahl>& wahl = wahlen(Auftrag::tabelle(), Auftrag::spalte(f));
        r.append({spaltenTitel(Auftrag::tabelle(), Auftrag::spalte(f)),
                  wahl.isEmpty() ? a.text(f)
                                 : wahlText(wahl, werte::fuerSpalte(Auftrag::art(f), a.wert(f)))});
    }
    return r;
}

// CRLF is replaced before a lone LF, so "a\r\nb" yields one break instead of a stray CR plus a
// break.
QString h(const QString& t) {
    QString r = t.toHtmlEscaped();
    r.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    r.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return r;
}

// Only the three periods come from fristen, filling %1 to %3 in that order; the backup period is
// fixed text.
QString regelText(const aufbewahrung::Fristen& f) {
    return QString::fromUtf8(
               "<ul><li>Telefon des Mieters, Schlüssel, Wohnung und Telefon der Kontaktperson "
               "einer Leerwohnung, Bemerkungen: %1 Monate nach „Austausch am“ (ohne "
               "Austauschdatum nach „Auftrag vom“).</li>"
               "<li>Name, Straße und Hausnummer des Mieters: am Ende des %2. Kalenderjahres nach "
               "dem Jahr des Auftrags (Aufbewahrung von Geschäftsbriefen, § 257 HGB, § 147 "
               "AO).</li>"
               "<li>Name, Straße, Hausnummer und Telefon eines Privatkunden: wenn keiner seiner "
               "Aufträge jünger ist (%3 Jahre nach dem Ende des Jahres des jüngsten).</li>"
               "<li>Auftragsnummer, Daten, Ort, Wanne, Status und Auftraggeber bleiben; die "
               "gelöschten Werte werden durch einen leeren Wert (beim Namen "
               "„anonymisiert“) ersetzt.</li>"
               "<li>Sicherungskopien der Datenbank werden 14 Tage aufbewahrt.</li></ul>")
        .arg(f.kontaktMonate)
        .arg(f.mieterJahre)
        .arg(f.kundeJahre);
}

} // namespace

QString html(const auskunft::Ergebnis& e, const QDateTime& erstellt) {
    QString s;
    s += QStringLiteral("<html><body style=\"font-family: Arial; font-size: 10pt\">");
    s += QString::fromUtf8("<h2>Auskunft über gespeicherte personenbezogene Daten</h2>");
    s += QString::fromUtf8("<p>Erstellt am %1 um %2 Uhr (Art. 15 DSGVO).</p>")
             .arg(erstellt.toString(QStringLiteral("dd.MM.yyyy")),
                  erstellt.toString(QStringLiteral("HH:mm")));
    s += QString::fromUtf8("<h3>Person</h3><table cellspacing=\"0\" cellpadding=\"2\">");
    // Appends a two-cell row to s and escapes both cells, so callers pass plain text.
    const auto zeile = [&](const QString& a, const QString& b) {
        s += QStringLiteral("<tr><td width=\"30%\"><b>%1</b></td><td>%2</td></tr>").arg(h(a), h(b));
    };
    if (e.kunde) {
        zeile(QStringLiteral("Privatkunde Nr."), e.kunde->text(Kunde::AId));
        for (const auto f : {Kunde::AName, Kunde::AWohnort, Kunde::AStrasse, Kunde::AHausnummer,
                             Kunde::ATelefon}) {
            zeile(spaltenTitel(Kunde::tabelle(), Kunde::spalte(f)), e.kunde->text(f));
        }
        // An invalid deletion day is worded as "after the last order" instead of a date.
        zeile(QString::fromUtf8("Löschung der Kundendaten"),
              e.kundeLoeschtag.isValid() ? QString::fromUtf8("am %1").arg(tag(e.kundeLoeschtag))
                                         : QString::fromUtf8("nach dem letzten Auftrag"));
    } else {
        zeile(QStringLiteral("Mieter"), e.person.name);
        zeile(QString::fromUtf8("Straße"), e.person.strasse);
        zeile(QStringLiteral("Hausnummer"), e.person.hausnummer);
    }
    s += QStringLiteral("</table>");
    s += QString::fromUtf8("<h3>Aufträge (%1)</h3>").arg(e.auftraege.size());
    if (e.auftraege.isEmpty())
        s += QString::fromUtf8("<p>Zu dieser Person sind keine Aufträge gespeichert.</p>");
    for (const auskunft::Fund& f : e.auftraege) {
        // Order numbers of zero or less print as "ohne Nummer"; the role is escaped here because
        // this heading does not go through zeile.
        s += QString::fromUtf8("<h4>Auftrag %1 (als %2)</h4>")
                 .arg(f.nummer > 0 ? QString::number(f.nummer) : QStringLiteral("ohne Nummer"),
                      h(f.rolle));
        s += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" border=\"0\">");
        for (const auto& [label, wert] : felderVon(f.auftrag))
            zeile(label, wert);
        zeile(QString::fromUtf8("Löschung Telefon, Schlüssel, Bemerkung"), tag(f.kontaktLoeschtag));
        zeile(QString::fromUtf8("Löschung Name und Anschrift"), tag(f.mieterLoeschtag));
        s += QStringLiteral("</table>");
        // The history table, with its header row, appears only for orders that have entries.
        if (!f.verlauf.isEmpty()) {
            s += QString::fromUtf8("<p><b>Verlauf</b></p><table cellspacing=\"0\" "
                                   "cellpadding=\"2\" border=\"1\"><tr><th>Zeit</th>"
                                   "<th>Benutzer</th><th>Arbeitsplatz</th><th>Feld</th>"
                                   "<th>Alt</th><th>Neu</th></tr>");
            for (const verlauf::Eintrag& v : f.verlauf)
                s += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                                    "<td>%6</td></tr>")
                         .arg(h(v.zeit), h(v.benutzer), h(v.arbeitsplatz), h(v.feld), h(v.alt),
                              h(v.neu));
            s += QStringLiteral("</table>");
        }
    }
    // The rules follow the orders, filled from the periods carried in the result.
    s += QString::fromUtf8("<h3>Wann die Daten gelöscht werden</h3>") + regelText(e.fristen);
    s += QStringLiteral("</body></html>");
    return s;
}

QString csv(const auskunft::Ergebnis& e, const QDateTime& erstellt) {
    using lookup::csv::Art;
    // Every cell is written as Art::Text, so a value beginning with '=' gets the apostrophe mark
    // and one holding ';' or a quote is enclosed in quotes.
    const auto z = [](const QStringList& werte) {
        QStringList f;
        for (const QString& w : werte)
            f << lookup::csv::feld(w, Art::Text);
        return lookup::csv::zeile(f);
    };
    QString s =
        z({QStringLiteral("Bereich"), QStringLiteral("Auftragsnummer"), QStringLiteral("Feld"),
           QStringLiteral("Wert"), QStringLiteral("Zeit"), QStringLiteral("Benutzer"),
           QStringLiteral("Arbeitsplatz"), QStringLiteral("Alt"), QStringLiteral("Neu")});
    // The order number column stays empty for rows that belong to no order.
    s += z({QStringLiteral("Auskunft"),
            {},
            QStringLiteral("erstellt"),
            erstellt.toString(Qt::ISODate)});
    if (e.kunde) {
        // Unlike the PDF, the CSV lists every client field under its raw column name and raw text,
        // with no captions or choice texts.
        for (int i = 0; i < Kunde::kAnzahl; ++i)
            s += z({QStringLiteral("Privatkunde"),
                    {},
                    Kunde::spalte(Kunde::Feld(i)),
                    e.kunde->text(Kunde::Feld(i))});
        s += z({QStringLiteral("Privatkunde"),
                {},
                QString::fromUtf8("Löschung"),
                e.kundeLoeschtag.isValid() ? e.kundeLoeschtag.toString(Qt::ISODate) : QString()});
    } else {
        s += z({QStringLiteral("Mieter"), {}, QStringLiteral("M_Name"), e.person.name});
        s += z({QStringLiteral("Mieter"), {}, QStringLiteral("M_Strasse"), e.person.strasse});
        s += z({QStringLiteral("Mieter"), {}, QStringLiteral("M_Hausnummer"), e.person.hausnummer});
    }
    for (const auskunft::Fund& f : e.auftraege) {
        // A number of zero or less leaves the order number column empty, matching "ohne Nummer" in
        // the PDF.
        const QString nr = f.nummer > 0 ? QString::number(f.nummer) : QString();
        s += z({QStringLiteral("Auftrag"), nr, QStringLiteral("Rolle"), f.rolle});
        for (int i = 0; i < Auftrag::kAnzahl; ++i)
            s += z({QStringLiteral("Auftrag"), nr, Auftrag::spalte(Auftrag::Feld(i)),
                    f.auftrag.text(Auftrag::Feld(i))});
        s += z(
            {QString::fromUtf8("Löschung"), nr, QStringLiteral("Telefon, Schlüssel, Bemerkung"),
             f.kontaktLoeschtag.isValid() ? f.kontaktLoeschtag.toString(Qt::ISODate) : QString()});
        s += z({QString::fromUtf8("Löschung"), nr, QStringLiteral("Name und Anschrift"),
                f.mieterLoeschtag.isValid() ? f.mieterLoeschtag.toString(Qt::ISODate) : QString()});
        // History rows leave Wert empty and use the five trailing columns instead.
        for (const verlauf::Eintrag& v : f.verlauf)
            s += z({QStringLiteral("Verlauf"),
                    nr,
                    v.feld,
                    {},
                    v.zeit,
                    v.benutzer,
                    v.arbeitsplatz,
                    v.alt,
                    v.neu});
    }
    return s;
}

bool schreibe(const auskunft::Ergebnis& e, const QDateTime& erstellt, const QString& pdf,
              QString* fehler) {
    const QFileInfo info(pdf);
    // completeBaseName drops only the last suffix, so "/x/a.b.pdf" becomes "/x/a.b.csv".
    const QString csvPfad =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".csv");
    {
        // QSaveFile writes into a temporary file and replaces pdf only on commit; an early return
        // discards that temporary file, so no partial PDF appears.
        QSaveFile datei(pdf);
        if (!datei.open(QIODevice::WriteOnly)) {
            *fehler = QString::fromUtf8("„%1“ lässt sich nicht schreiben: %2")
                          .arg(pdf, datei.errorString());
            return false;
        }
        QPdfWriter w(&datei);
        w.setTitle(QString::fromUtf8("Auskunft %1").arg(personName(e)));
        w.setCreator(QStringLiteral("vardel"));
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument d;
        d.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
        d.setHtml(html(e, erstellt));
        // print() lays the document out on A4 pages within the margins set above and must finish
        // before the commit.
        d.print(&w);
        if (!datei.commit()) {
            *fehler = QString::fromUtf8("„%1“ lässt sich nicht schreiben: %2")
                          .arg(pdf, datei.errorString());
            return false;
        }
    }
    // This block's QSaveFile has already been destroyed, so the name datei is free again for the
    // CSV.
    QSaveFile datei(csvPfad);
    // The UTF-8 byte-order mark leads the file, ahead of the header line that csv() produces.
    const QByteArray inhalt = QByteArray("\xEF\xBB\xBF") + csv(e, erstellt).toUtf8();
    // A short write is treated as a failure just like a failed open or commit, and the CSV is then
    // not replaced.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(inhalt) != inhalt.size() ||
        !datei.commit()) {
        *fehler = QString::fromUtf8("„%1“ lässt sich nicht schreiben: %2")
                      .arg(csvPfad, datei.errorString());
        return false;
    }
    return true;
}

QString vorschlag(const auskunft::Ergebnis& e, const QDate& tagHeute) {
    QString name = personName(e);
    // Characters that are not allowed in Windows file names become '_', e.g. "A/B" becomes "A_B".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    // The day is formatted as dd.MM.yyyy, so the proposed name sorts by person first and then by
    // day.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Auskunft %1 %2.pdf")
                      .arg(name, tagHeute.toString(QStringLiteral("dd.MM.yyyy"))));
}

} // namespace lookup::auskunftsbericht
