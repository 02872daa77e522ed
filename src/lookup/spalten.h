#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What the grids show a clerk for the fields of their tables: a caption in words (the field name
// stays the column's tooltip) and, for fields that hold a choice as a number, the word of each
// stored number.
namespace lookup {

struct Wahl {
    qlonglong wert; // as stored
    QString text;   // as shown
};

// The caption of a field of tabelle; the field name itself for a field without one.
QString spaltenTitel(const QString& tabelle, const QString& feld);

// The choices of a field that stores a truth value ("Ja"/"Nein") or an option number; empty for
// any other field.
const QList<Wahl>& wahlen(const QString& tabelle, const QString& feld);

// The word for a stored value among wahl; a value that is none of them as it is, null as empty.
QString wahlText(const QList<Wahl>& wahl, const QVariant& wert);

} // namespace lookup
