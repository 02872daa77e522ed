/*
 * Shows the change history of one order in a read-only table. The constructor reads the entries
 * once, on a connection of its own. It turns each entry into six display texts through anzeige and
 * keeps these in m_zeilen as well as in the item model. Printing and CSV export work from m_zeilen
 * alone, so they give exactly the texts the grid shows without reading the database again.
 */
#include "verlaufsfenster.h"

#include "csvexport.h"
#include "dialoge.h"
#include "druckmodul.h"
#include "spalten.h"
#include "verbindung.h"
#include "werte.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QMenuBar>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace lookup {

namespace {

const QString kTabelle = QStringLiteral("T_Gesamt");

// A stored value of an order's field as the grid shows it.
QString wertText(const QString& feld, const QString& wert) {
    // An empty value stays empty, so a cleared field shows blank instead of going through choice
    // or date formatting.
    if (wert.isEmpty())
        return wert;
    // Fields with a list of choices show the words for the stored number; text that does not parse
    // as a number becomes 0 through toLongLong.
    if (const QList<Wahl>& w = wahlen(kTabelle, feld); !w.isEmpty())
        return wahlText(w, wert.toLongLong());
    if (werte::artVon(kTabelle, feld) == Feldart::Datum)
        return werte::anzeige(Feldart::Datum, wert);
    return wert;
}

} // namespace

QStringList VerlaufFenster::kopf() {
    return {QStringLiteral("Zeit"), QStringLiteral("Benutzer"), QStringLiteral("Arbeitsplatz"),
            QStringLiteral("Feld"), QStringLiteral("Bisher"),   QStringLiteral("Neu")};
}

QStringList VerlaufFenster::anzeige(const verlauf::Eintrag& e) {
    // Times are stored as ISO text; one that does not parse is shown as stored, since an invalid
    // QDateTime would format to an empty string.
    const QDateTime zeit = QDateTime::fromString(e.zeit, Qt::ISODate);
    return {zeit.isValid() ? zeit.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : e.zeit,
            e.benutzer,
            e.arbeitsplatz,
            spaltenTitel(kTabelle, e.feld),
            wertText(e.feld, e.alt),
            wertText(e.feld, e.neu)};
}

VerlaufFenster::VerlaufFenster(const QString& dbPfad, qint64 nummer, QWidget* parent)
    : QDialog(parent), m_nummer(nummer) {
    setObjectName(QStringLiteral("frmVerlauf"));
    // The dialog deletes itself when closed, so a caller must not use or delete its pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Verlauf Auftrag %1").arg(nummer));
    auto* menue = new QMenuBar(this);
    M_D = menue->addMenu(QStringLiteral("&Datei"));
    M_Drucken = M_D->addAction(QString::fromUtf8("Drucken …"));
    M_Drucken->setObjectName(QStringLiteral("M_Drucken"));
    M_Csv = M_D->addAction(QString::fromUtf8("Als CSV exportieren …"));
    M_Csv->setObjectName(QStringLiteral("M_Csv"));
    M_D->addSeparator();
    M_Beenden = M_D->addAction(QStringLiteral("&Schließen"));
    connect(M_Drucken, &QAction::triggered, this, &VerlaufFenster::Drucken);
    connect(M_Csv, &QAction::triggered, this, &VerlaufFenster::AlsCsvExportieren);
    connect(M_Beenden, &QAction::triggered, this, &QDialog::close);

    // The column count comes from kopf(), so the model's columns match the six texts that anzeige
    // returns for each row.
    m_modell = new QStandardItemModel(0, int(kopf().size()), this);
    m_modell->setHorizontalHeaderLabels(kopf());
    Tabelle = new QTableView(this);
    Tabelle->setObjectName(QStringLiteral("Tabelle"));
    Tabelle->setModel(m_modell);
    Tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabelle->verticalHeader()->hide();
    Tabelle->horizontalHeader()->setStretchLastSection(true);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menue);
    l->addWidget(Tabelle);
    resize(820, 420);

    Verbindung v(dbPfad);
    DbFehler f;
    const QList<verlauf::Eintrag> eintraege = verlauf::lies(v, nummer, &f);
    // A failed read is reported, but the window still opens with whatever entries the read
    // returned.
    if (f.istFehler())
        dialoge().hinweis(QStringLiteral("Fehler: ") + QString::number(f.nummer) +
                          QLatin1Char(' ') + f.beschreibung);
    for (const verlauf::Eintrag& e : eintraege) {
        const QStringList z = anzeige(e);
        // The texts are kept apart from the items so that Drucken and AlsCsvExportieren need not
        // read them back from the model.
        m_zeilen << z;
        QList<QStandardItem*> reihe;
        for (const QString& t : z)
            reihe << new QStandardItem(t);
        m_modell->appendRow(reihe);
    }
    // Widths are fitted once, after all rows are in, so that each column suits its longest text.
    Tabelle->resizeColumnsToContents();
}

void VerlaufFenster::Drucken() {
    // Every caption and cell text is HTML-escaped, so a value containing < or & prints literally
    // rather than as markup.
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" "
                                  "cellpadding=\"3\" width=\"100%\"><tr>")
                       .arg(windowTitle().toHtmlEscaped());
    for (const QString& k : kopf())
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(k.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const QStringList& z : std::as_const(m_zeilen)) {
        html += QStringLiteral("<tr>");
        for (const QString& t : z)
            html += QStringLiteral("<td>%1</td>").arg(t.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument dokument;
    dokument.setDefaultFont(QFont(QStringLiteral("Arial"), 9));
    dokument.setHtml(html);
    QPrinter& p = DruckModul::drucker();
    // The printer is shared with the rest of the program; when none is set up, the clerk is told
    // and nothing prints.
    if (!p.isValid()) {
        dialoge().hinweis(QStringLiteral("Es ist kein Drucker eingerichtet."),
                          Dialoge::Symbol::Ausruf);
        return;
    }
    dokument.print(&p);
}

void VerlaufFenster::AlsCsvExportieren() {
    const std::optional<QString> ziel = dialoge().speicherort(
        QString::fromUtf8("Als CSV exportieren"),
        csv::vorschlag(QStringLiteral("Verlauf Auftrag %1").arg(m_nummer), QDate::currentDate()),
        QStringLiteral("CSV-Dateien (*.csv)"));
    if (!ziel)
        return;
    // The text starts with a byte-order mark, so the UTF-8 file announces its encoding; every
    // field of every column goes through csv::feld as the same kind, Text.
    QString text = QString(QChar(0xFEFF)) + csv::zeile(kopf());
    for (const QStringList& z : std::as_const(m_zeilen)) {
        QStringList felder;
        for (const QString& t : z)
            felder << csv::feld(t, csv::Art::Text);
        text += csv::zeile(felder);
    }
    QSaveFile datei(*ziel);
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
    // existing file unchanged; the message carries errorString.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(text.toUtf8()) < 0 || !datei.commit())
        dialoge().hinweis(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2")
                              .arg(*ziel, datei.errorString()),
                          Dialoge::Symbol::Ausruf);
}

} // namespace lookup
