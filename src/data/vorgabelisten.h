#pragma once

#include <QString>
#include <QStringList>

// The non-null texts of tabelle.feld (a preset list) in the table's own order, read in one
// finished statement at the place ort. Empty when the database or the table cannot be read
// (*gelesen false then).
QStringList liesVorgabeliste(const QString& ort, const QString& tabelle, const QString& feld,
                             bool* gelesen = nullptr);
