#pragma once

#include "verbindung.h"

#include <QString>
#include <QVariant>
#include <memory>

class Befehl;

// One SQL statement on an open connection, with "?" placeholders. Prepared when constructed and
// finished when destroyed, so no statement outlives the few lines that use it: an unfinished
// SELECT would hold a shared lock on the file and keep every other workstation from storing.
class Anweisung {
public:
    Anweisung(Verbindung& v, const QString& sql);
    ~Anweisung();
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    bool ok() const { return !fehler().istFehler(); }
    const DbFehler& fehler() const;

    // Binds values from position `ab` (1-based). A null or invalid QVariant binds NULL, true -1.
    void binde(const QVariantList& werte, int ab = 1);
    void binde(int stelle, const QVariant& wert);

    // Next row: true when one is ready; false at the end or on a failure (see ok()).
    bool schritt();
    // Runs a statement that returns no rows; true when it finished.
    bool ausfuehren();
    // Rows the last INSERT, UPDATE or DELETE changed.
    qint64 geaendert() const;

    QVariant wert(int spalte) const; // null → QVariant()
    // A value in the form every engine keeps it (true -1, a date as ISO text, null invalid).
    static QVariant gespeichert(const QVariant& wert);
    qint64 ganzzahl(int spalte) const;
    int spalten() const;

private:
    // The engine's own statement; none when the connection was not open.
    std::unique_ptr<Befehl> m_befehl;
    DbFehler m_fehler;
};

namespace lookup {
using ::Anweisung;
}
