/*
 * Lets the clerk pick a backup and puts it in place of the database. SicherungZurueckspielen
 * refuses a server database that holds tables and lists the backups of a file database. It takes
 * the choice from a function set through setzeAuswahl, or else from the Sicherungswahl window, and
 * asks once more before restoring onto the file or the server. It then reports the outcome
 * together with where the previous database was kept. The window shows one row per entry, keeps
 * the full path in the first column, and gewaehlt prefers a file picked through "Andere Datei …".
 */
#include "sicherungswahl.h"

#include "arbeitsplatz.h"
#include "dialoge.h"
#include "ort.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Frueher, and any value outside the switch, falls through to "ältere Version".
QString artText(sicherung::Art art) {
    switch (art) {
    case sicherung::Art::Automatisch:
        return QStringLiteral("automatisch");
    case sicherung::Art::VonHand:
        return QStringLiteral("von Hand");
    case sicherung::Art::VorRueckspielen:
        return QString::fromUtf8("vor dem Zurückspielen");
    case sicherung::Art::Frueher:
        break;
    }
    return QString::fromUtf8("ältere Version");
}

// Tests false until setzeAuswahl gives it a chooser; when set, it replaces the window in
// SicherungZurueckspielen.
sicherungslauf::Auswahl g_auswahl;

// nullopt when the window is cancelled or nothing is chosen.
std::optional<QString> waehleMitFenster(const QList<rueckspielen::Eintrag>& eintraege) {
    Sicherungswahl w(eintraege, QApplication::activeWindow());
    if (w.exec() != QDialog::Accepted || w.gewaehlt().isEmpty())
        return std::nullopt;
    return w.gewaehlt();
}

// A backup as the question names it: its moment (from its name, or the file's time) and orders.
QString beschreibe(const QString& pfad, const QList<rueckspielen::Eintrag>& eintraege,
                   qint64 auftraege) {
    // The last entry with this path wins; a path not in the list (another file, or any file for a
    // server, whose list is empty) takes the file's modification time.
    const QLocale de(QLocale::German, QLocale::Germany);
    QDateTime z;
    for (const auto& e : eintraege)
        if (e.pfad == pfad)
            z = e.zeitpunkt;
    if (!z.isValid())
        z = QFileInfo(pfad).lastModified();
    return QString::fromUtf8("vom %1 um %2 Uhr (%3 Aufträge)")
        .arg(de.toString(z.date(), QStringLiteral("dd.MM.yyyy")),
             de.toString(z.time(), QStringLiteral("HH:mm")), de.toString(auftraege));
}

} // namespace

// Rows follow the order of eintraege; nothing is sorted here.
Sicherungswahl::Sicherungswahl(const QList<rueckspielen::Eintrag>& eintraege, QWidget* parent)
    : QDialog(parent), m_liste(new QTreeWidget(this)) {
    setWindowTitle(QString::fromUtf8("Sicherung zurückspielen"));
    setObjectName(QStringLiteral("Sicherungswahl"));
    auto* text = new QLabel(
        QString::fromUtf8("Welche Sicherung soll die Datenbank ersetzen? Die jetzige Datenbank "
                          "wird vorher im Ordner „Sicherungen“ aufbewahrt."),
        this);
    text->setWordWrap(true);
    m_liste->setObjectName(QStringLiteral("Sicherungen"));
    m_liste->setRootIsDecorated(false);
    m_liste->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Uhrzeit"),
                              QString::fromUtf8("Aufträge"), QStringLiteral("Art"),
                              QStringLiteral("Datei")});
    m_liste->setAccessibleName(QStringLiteral("Sicherungen"));
    text->setBuddy(m_liste);
    const QLocale de(QLocale::German, QLocale::Germany);
    for (const rueckspielen::Eintrag& e : eintraege) {
        auto* z = new QTreeWidgetItem(m_liste);
        z->setText(0, de.toString(e.zeitpunkt.date(), QStringLiteral("dd.MM.yyyy")));
        z->setText(1, de.toString(e.zeitpunkt.time(), QStringLiteral("HH:mm:ss")));
        // A negative count means the backup could not be read and shows as "unlesbar".
        z->setText(2, e.auftraege < 0 ? QString::fromUtf8("unlesbar") : de.toString(e.auftraege));
        z->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        z->setText(3, artText(e.art));
        z->setText(4, QFileInfo(e.pfad).fileName());
        // The full path lives in the first column's user data; the visible column 4 holds only the
        // file name.
        z->setData(0, Qt::UserRole, e.pfad);
    }
    // The first row is preselected, so Zurückspielen starts enabled whenever there is at least one
    // entry.
    if (m_liste->topLevelItemCount() > 0)
        m_liste->setCurrentItem(m_liste->topLevelItem(0));
    m_liste->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* knoepfe = new QDialogButtonBox(this);
    auto* ok =
        knoepfe->addButton(QString::fromUtf8("&Zurückspielen …"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Zurueckspielen"));
    ok->setEnabled(m_liste->currentItem() != nullptr);
    auto* andere =
        knoepfe->addButton(QString::fromUtf8("&Andere Datei …"), QDialogButtonBox::ActionRole);
    andere->setObjectName(QStringLiteral("AndereDatei"));
    knoepfe->addButton(QDialogButtonBox::Cancel);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(andere, &QPushButton::clicked, this, &Sicherungswahl::andereDatei);
    // With no current row Zurückspielen is disabled, which keeps an empty choice from being
    // accepted through the button.
    connect(m_liste, &QTreeWidget::currentItemChanged, this,
            [ok](QTreeWidgetItem* z) { ok->setEnabled(z != nullptr); });
    // A double click or Enter on a row accepts the window directly.
    connect(m_liste, &QTreeWidget::itemActivated, this, &QDialog::accept);

    auto* l = new QVBoxLayout(this);
    l->addWidget(text);
    l->addWidget(m_liste, 1);
    l->addWidget(knoepfe);
    resize(640, 360);
}

// A file picked through "Andere Datei …" takes precedence over the selected row.
QString Sicherungswahl::gewaehlt() const {
    if (!m_andere.isEmpty())
        return m_andere;
    const QTreeWidgetItem* z = m_liste->currentItem();
    return z ? z->data(0, Qt::UserRole).toString() : QString();
}

// A cancelled file window leaves the list open; a picked file accepts at once.
void Sicherungswahl::andereDatei() {
    const QString pfad =
        QFileDialog::getOpenFileName(this, QString::fromUtf8("Sicherung wählen"), QString(),
                                     QStringLiteral("Datenbanken (*.dat);;Alle Dateien (*)"));
    if (pfad.isEmpty())
        return;
    m_andere = pfad;
    accept();
}

namespace sicherungslauf {

// Setting one that tests false brings the window back.
void setzeAuswahl(Auswahl a) {
    g_auswahl = std::move(a);
}

bool SicherungZurueckspielen(const QString& ort, const QDateTime& jetzt) {
    const Datenbankort d = Datenbankort::aus(ort);
    const QString titel = QString::fromUtf8("Sicherung zurückspielen");
    // A server database that holds tables is not replaced from here: the message says how.
    if (d.istServer()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString grund = rueckspielen::serverNichtLeer(d);
        QApplication::restoreOverrideCursor();
        if (!grund.isEmpty()) {
            dialoge().hinweis(grund, Dialoge::Symbol::Information, titel);
            return false;
        }
    }
    // A server gets no list, so only "Andere Datei …" can supply its source.
    const QList<rueckspielen::Eintrag> eintraege =
        d.istServer() ? QList<rueckspielen::Eintrag>{} : rueckspielen::sicherungen(ort);
    const std::optional<QString> quelle =
        g_auswahl ? g_auswahl(eintraege) : waehleMitFenster(eintraege);
    // Cancelling the choice, or choosing nothing, ends here without a question.
    if (!quelle || quelle->isEmpty())
        return false;
    if (!dialoge().frage(
            QString::fromUtf8("Soll die Datenbank durch die Sicherung „%1“ ersetzt werden?")
                    .arg(QFileInfo(*quelle).fileName()) +
                QStringLiteral("\r\n\r\n") +
                (d.istServer()
                     ? QString::fromUtf8("Die Sicherung wird in die leere Datenbank auf dem "
                                         "Server kopiert.")
                     : QString::fromUtf8("Die jetzige Datenbank wird vorher im Ordner "
                                         "„Sicherungen“ aufbewahrt. Aufträge, die seit der "
                                         "Sicherung gespeichert wurden, sind danach nur noch "
                                         "dort zu finden.")),
            titel, Dialoge::Symbol::Frage, false))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only a file restore takes jetzt and this workstation; the server restore copies into the
    // empty database.
    const rueckspielen::Ergebnis e =
        d.istServer() ? rueckspielen::spieleAufServerZurueck(d, *quelle)
                      : rueckspielen::spieleZurueck(ort, *quelle, jetzt, arbeitsplatz::eigene());
    QApplication::restoreOverrideCursor();
    if (!e.ok) {
        dialoge().hinweis(e.meldung, Dialoge::Symbol::Ausruf, titel);
        return false;
    }
    QString text = QString::fromUtf8("Die Sicherung %1 ist zurückgespielt.")
                       .arg(beschreibe(*quelle, eintraege, e.auftraege));
    // When no previous database was kept, the message leaves out the line about the folder.
    if (!e.vorher.isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                QString::fromUtf8("Die bisherige Datenbank ist als „%1“ im Ordner „Sicherungen“ "
                                  "aufbewahrt.")
                    .arg(QFileInfo(e.vorher).fileName());
    dialoge().hinweis(text, Dialoge::Symbol::Information, titel);
    // True only after a successful restore.
    return true;
}

} // namespace sicherungslauf
