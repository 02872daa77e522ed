#pragma once

#include "verbindung.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace lookup {

// One SQL statement on an open connection. Prepared when constructed and finalized when destroyed,
// so no statement outlives the few lines that use it: an unfinished SELECT would hold a shared lock
// on the file and keep every other workstation from storing.
class Anweisung {
public:
    Anweisung(sqlite3* db, const QString& sql);
    ~Anweisung();
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    bool ok() const { return !m_fehler.istFehler(); }
    const DbFehler& fehler() const { return m_fehler; }

    // Binds values from position `ab` (1-based). A null or invalid QVariant binds NULL, true -1.
    void binde(const QVariantList& werte, int ab = 1);
    void binde(int stelle, const QVariant& wert);

    // Next row: true when one is ready; false at the end or on a failure (see ok()).
    bool schritt();
    // Runs a statement that returns no rows; true when it finished.
    bool ausfuehren();

    QVariant wert(int spalte) const; // null → QVariant()
    qint64 ganzzahl(int spalte) const;
    int spalten() const;

private:
    void setzeFehler();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    DbFehler m_fehler;
};

} // namespace lookup
