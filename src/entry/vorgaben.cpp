#include "vorgaben.h"

#include "startzustand.h"
#include "vorgabelisten.h"

#include <QCollator>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// German order, letter case ignored; digits are compared as characters, so "10:00" comes before
// "8:00" as it does in any alphabetical list.
const QCollator& kollator() {
    static const QCollator k = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return k;
}

// A list shows at most this many characters of a text (and "…"): a huge preset would otherwise
// take the program seconds and much memory for every look at the list. The entry keeps the whole
// text, which is what a choice puts into the box.
constexpr qsizetype kListenZeichen = 200;

// Sorting compares this much of a text; equal beginnings keep the order in which they came.
constexpr qsizetype kSortierZeichen = 1000;

QString listenText(const QString& t) {
    return t.size() <= kListenZeichen ? t : t.left(kListenZeichen) + QChar(0x2026);
}

// The whole text of entry i.
QString volltext(const QComboBox* cmb, int i) {
    const QVariant v = cmb->itemData(i);
    return v.isValid() ? v.toString() : cmb->itemText(i);
}

// Choosing an entry puts its whole text into the box, not the shortened one the list shows.
void uebernimmVolltext(QComboBox* cmb) {
    static const char* const kVerbunden = "vardelVolltext";
    if (cmb->property(kVerbunden).toBool())
        return;
    cmb->setProperty(kVerbunden, true);
    const auto setze = [cmb](int i) {
        if (i >= 0 && cmb->isEditable() && cmb->itemData(i).isValid())
            cmb->setEditText(volltext(cmb, i));
    };
    QObject::connect(cmb, &QComboBox::activated, cmb, setze);
    QObject::connect(cmb, &QComboBox::currentIndexChanged, cmb, setze);
}

// Replaces the list of cmb by eintraege (whole texts); the typed text stays as it was.
void setzeListe(QComboBox* cmb, const QStringList& eintraege) {
    const QString getippt = cmb->currentText();
    const QSignalBlocker sperre(cmb);
    cmb->clear();
    for (const QString& t : eintraege)
        cmb->addItem(listenText(t), t.size() > kListenZeichen ? QVariant(t) : QVariant());
    cmb->setCurrentIndex(-1);
    if (cmb->isEditable())
        cmb->setEditText(getippt);
    uebernimmVolltext(cmb);
}

} // namespace

void fuegeSortiertEin(QComboBox* cmb, const QStringList& texte) {
    if (!cmb || texte.isEmpty())
        return;
    QStringList alle;
    alle.reserve(cmb->count() + texte.size());
    for (int i = 0; i < cmb->count(); ++i)
        alle << volltext(cmb, i);
    alle << texte;

    std::vector<QCollatorSortKey> schluessel;
    schluessel.reserve(alle.size());
    for (const QString& t : alle)
        schluessel.push_back(kollator().sortKey(t.left(kSortierZeichen)));
    std::vector<qsizetype> folge(alle.size());
    std::iota(folge.begin(), folge.end(), 0);
    std::stable_sort(folge.begin(), folge.end(), [&](qsizetype a, qsizetype b) {
        return schluessel[a].compare(schluessel[b]) < 0;
    });

    QStringList sortiert;
    sortiert.reserve(alle.size());
    for (qsizetype i : folge)
        sortiert << alle[i];
    setzeListe(cmb, sortiert);
}

void WannenEinrichten(QComboBox* CmbWanVor) {
    fuegeSortiertEin(CmbWanVor, liesVorgabeliste(global().DbPfad, global().TabWannen,
                                                 QStringLiteral("Wannenvorschlag")));
}

void UhrzeitEinrichten(QComboBox* CmbAusAb) {
    fuegeSortiertEin(CmbAusAb, liesVorgabeliste(global().DbPfad, global().TabUhrzeit,
                                                QStringLiteral("Uhrzeit")));
}

void ListeNeuFuellen(QComboBox* cmb, const QString& tabelle, const QString& feld) {
    if (!cmb)
        return;
    setzeListe(cmb, {});
    fuegeSortiertEin(cmb, liesVorgabeliste(global().DbPfad, tabelle, feld));
}

bool ListeAuffrischen(QComboBox* cmb, const QString& tabelle, const QString& feld) {
    if (!cmb)
        return false;
    bool gelesen = false;
    QStringList neu = liesVorgabeliste(global().DbPfad, tabelle, feld, &gelesen);
    if (!gelesen)
        return false;
    QStringList alt;
    for (int i = 0; i < cmb->count(); ++i)
        alt << volltext(cmb, i);
    std::sort(neu.begin(), neu.end());
    std::sort(alt.begin(), alt.end());
    if (neu == alt)
        return false;
    QLineEdit* zeile = cmb->lineEdit();
    const int cursor = zeile ? zeile->cursorPosition() : 0;
    const int anfang = zeile ? zeile->selectionStart() : -1;
    const int laenge = zeile ? zeile->selectionLength() : 0;
    setzeListe(cmb, {});
    fuegeSortiertEin(cmb, neu);
    if (zeile) {
        if (anfang >= 0)
            zeile->setSelection(anfang, laenge);
        else
            zeile->setCursorPosition(cursor);
    }
    return true;
}
