#include "eingabewerte.h"

#include "eingabe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>

namespace {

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

// The remark as typed: toPlainText() would turn non-breaking spaces into plain ones. The raw
// text keeps them and marks a line break as a paragraph separator (Enter) or a line separator
// (Shift+Enter).
QString rohtext(const QPlainTextEdit* t) {
    QString s = t->document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

// The member k of a group of controls named stem_k.
template <typename W> W* glied(const Eingabe& e, const char* stamm, int k) {
    return e.findChild<W*>(QStringLiteral("%1_%2").arg(QLatin1String(stamm)).arg(k));
}

QVariant lies(const Eingabe& e, const Feldbeschreibung& b) {
    const QString name = QString::fromUtf8(b.steuerelement);
    if (auto* t = e.findChild<QLineEdit*>(name)) {
        const QString s = t->text();
        if (b.art == Feldart::Nummer)
            return s.isEmpty() ? QVariant() : QVariant(zahlWert(s));
        return s;
    }
    if (auto* c = e.findChild<QComboBox*>(name))
        return c->currentText();
    if (auto* p = e.findChild<QPlainTextEdit*>(name))
        return rohtext(p);
    if (auto* k = e.findChild<QCheckBox*>(name))
        return k->isChecked();
    if (b.art == Feldart::Wahrheit) {
        const auto* ja = glied<QAbstractButton>(e, b.steuerelement, 0);
        return ja ? QVariant(ja->isChecked()) : QVariant();
    }
    // A choice: the chosen option, or the highest ticked box.
    QVariant gewaehlt;
    for (int k = 1; k <= 9; ++k)
        if (const auto* g = glied<QAbstractButton>(e, b.steuerelement, k); g && g->isChecked())
            gewaehlt = k;
    return gewaehlt;
}

void zeige(Eingabe& e, const Feldbeschreibung& b, const QVariant& wert) {
    const QString name = QString::fromUtf8(b.steuerelement);
    const QString text = werte::anzeige(b.art, wert);
    if (auto* t = e.findChild<QLineEdit*>(name)) {
        t->setText(text);
        return;
    }
    if (auto* c = e.findChild<QComboBox*>(name)) {
        // A combo box takes any text, also one that is not in its list.
        c->setEditText(text);
        return;
    }
    if (auto* p = e.findChild<QPlainTextEdit*>(name)) {
        p->setPlainText(text);
        return;
    }
    const QVariant w = werte::fuerFeld(b.art, wert);
    if (auto* k = e.findChild<QCheckBox*>(name)) {
        k->setChecked(w.toBool());
        return;
    }
    if (b.art == Feldart::Wahrheit) {
        if (auto* g = glied<QAbstractButton>(e, b.steuerelement, w.toBool() ? 0 : 1))
            g->setChecked(true);
        return;
    }
    // A choice: a value no option has counts as no value.
    const qint64 n = w.isNull() ? 0 : w.toLongLong();
    const bool bekannt = n > 0 && glied<QAbstractButton>(e, b.steuerelement, int(n));
    const qint64 k = bekannt ? n : b.ohneWert;
    for (int i = 1; i <= 9; ++i)
        if (auto* g = glied<QAbstractButton>(e, b.steuerelement, i))
            g->setChecked(i == k);
}

// Whether the client's table binds this control too (the client id and kind).
bool zeigtKunde(const Feldbeschreibung& b) {
    for (const Feldbeschreibung& k : Kundenfelder::felder)
        if (qstrcmp(k.steuerelement, b.steuerelement) == 0)
            return true;
    return false;
}

} // namespace

Auftrag auftragAus(const Eingabe& e) {
    Auftrag a;
    for (const Feldbeschreibung& b : Auftragsfelder::felder)
        a.setze(Auftrag::Feld(b.feld), lies(e, b));
    if (!a.wahr(Auftrag::Leerwohnung))
        for (const auto f : {Auftrag::LSchluessel, Auftrag::LWohnung, Auftrag::LTel})
            a.setze(f, QVariant());
    return a;
}

Kunde kundeAus(const Eingabe& e) {
    Kunde k;
    for (const Feldbeschreibung& b : Kundenfelder::felder)
        k.setze(Kunde::Feld(b.feld), lies(e, b));
    return k;
}

void zeigeAuftrag(Eingabe& e, const Auftrag& a) {
    // The vacant flat first: unticking it empties the contact boxes, ticking opens them.
    e.ChkLeerwohnung->setChecked(istLeerwohnung(a));
    e.ChkLeerwohnung_Click();
    for (const Feldbeschreibung& b : Auftragsfelder::felder) {
        if (b.feld == Auftrag::Leerwohnung || zeigtKunde(b))
            continue;
        zeige(e, b, a.wert(Auftrag::Feld(b.feld)));
    }
}

void zeigeKunde(Eingabe& e, const Kunde& k) {
    for (const Feldbeschreibung& b : Kundenfelder::felder)
        zeige(e, b, k.wert(Kunde::Feld(b.feld)));
}
