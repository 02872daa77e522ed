/*
 * Builds the record navigator bar: four arrow buttons flank a centred caption label in one row
 * without spacing. Each button's click is passed on as the matching signal (erster, voriger,
 * naechster, letzter), so the bar moves no record itself; its owner connects the signals and sets
 * the caption text.
 */
#include "datensteuerung.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace lookup {

namespace {
// The tooltip also becomes the accessible name, since the button text is only arrow marks; NoFocus
// keeps keyboard focus where it was when a button is clicked.
QToolButton* knopf(QWidget* eltern, const QString& text, const QString& tipp) {
    auto* k = new QToolButton(eltern);
    k->setText(text);
    k->setToolTip(tipp);
    k->setAccessibleName(tipp);
    k->setAutoRaise(false);
    k->setFocusPolicy(Qt::NoFocus);
    return k;
}
} // namespace

Datensteuerung::Datensteuerung(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Data1"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    auto* erst = knopf(this, QStringLiteral("|\u25C0"), QStringLiteral("Erster Datensatz"));
    auto* vor = knopf(this, QStringLiteral("\u25C0"), QStringLiteral("Voriger Datensatz"));
    m_caption = new QLabel(QStringLiteral("Data1"), this);
    m_caption->setObjectName(QStringLiteral("Data1Caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    auto* nach = knopf(this, QStringLiteral("\u25B6"), QStringLiteral("Nächster Datensatz"));
    auto* letzt = knopf(this, QStringLiteral("\u25B6|"), QStringLiteral("Letzter Datensatz"));
    lay->addWidget(erst);
    lay->addWidget(vor);
    // Stretch factor 1 gives the caption all space left between the button pairs.
    lay->addWidget(m_caption, 1);
    lay->addWidget(nach);
    lay->addWidget(letzt);
    connect(erst, &QToolButton::clicked, this, &Datensteuerung::erster);
    connect(vor, &QToolButton::clicked, this, &Datensteuerung::voriger);
    connect(nach, &QToolButton::clicked, this, &Datensteuerung::naechster);
    connect(letzt, &QToolButton::clicked, this, &Datensteuerung::letzter);
}

QString Datensteuerung::caption() const {
    return m_caption->text();
}

void Datensteuerung::setzeCaption(const QString& text) {
    m_caption->setText(text);
}

} // namespace lookup
