#include "anweisung.h"

#include "treiber.h"

#include <QDate>
#include <algorithm>

// A value as the database keeps it on every engine: true and false as -1 and 0, a date as ISO
// text (an invalid one as null), a text never null unless the value itself is null (a control's
// empty text is empty text). Null: an invalid QVariant.
QVariant Anweisung::gespeichert(const QVariant& wert) {
    if (!wert.isValid() || wert.isNull())
        return {};
    switch (wert.typeId()) {
    case QMetaType::Bool:
        return QVariant(qlonglong(wert.toBool() ? -1 : 0));
    case QMetaType::QDate: {
        const QDate d = wert.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case QMetaType::QString:
        if (wert.toString().isNull())
            return QVariant(QStringLiteral(""));
        return wert;
    default:
        return wert;
    }
}

Anweisung::Anweisung(Verbindung& v, const QString& sql) {
    if (!v.ok()) {
        m_fehler = v.fehler();
        return;
    }
    m_befehl = v.m_treiber->befehl(v.db(), sql);
}

Anweisung::~Anweisung() = default;

const DbFehler& Anweisung::fehler() const {
    return m_befehl ? m_befehl->fehler() : m_fehler;
}

void Anweisung::binde(int stelle, const QVariant& wert) {
    if (m_befehl && ok())
        m_befehl->binde(stelle, gespeichert(wert));
}

void Anweisung::binde(const QVariantList& werte, int ab) {
    for (int i = 0; i < werte.size(); ++i)
        binde(ab + i, werte[i]);
}

bool Anweisung::schritt() {
    return m_befehl && ok() && m_befehl->naechsteZeile();
}

bool Anweisung::nochEinmal() {
    return m_befehl && ok() && m_befehl->nochEinmal();
}

bool Anweisung::ausfuehren() {
    while (schritt()) {
    }
    return ok();
}

qint64 Anweisung::geaendert() const {
    return m_befehl ? m_befehl->geaendert() : 0;
}

QVariant Anweisung::wert(int spalte) const {
    return m_befehl ? m_befehl->wert(spalte) : QVariant();
}

qint64 Anweisung::ganzzahl(int spalte) const {
    return m_befehl ? m_befehl->ganzzahl(spalte) : 0;
}

void Anweisung::roh(int ab, int anzahl, Rohwert* aus) const {
    if (m_befehl) {
        m_befehl->roh(ab, anzahl, aus);
        return;
    }
    std::fill(aus, aus + anzahl, Rohwert{});
}

int Anweisung::spalten() const {
    return m_befehl ? m_befehl->spalten() : 0;
}
