#pragma once

#include "verbindung.h"

#include <QString>
#include <QVariant>
#include <memory>

class Befehl;

// A field of the current row as the engine holds it, without a conversion (for reading many rows
// fast): a whole number, a text as its UTF-8 bytes (valid until the next step), null, or
// Anders, which wert() gives (a real number, a blob, or any value of an engine that gives none).
struct Rohwert {
    enum class Art : unsigned char { Anders, Null, Ganz, Text };
    Art art = Art::Anders;
    qint64 ganz = 0;
    const char* text = nullptr;
    qsizetype laenge = 0;
};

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
    // Makes a statement that has reached its end ready to run again with new values bound;
    // false when this engine cannot (a new Anweisung is needed then).
    bool nochEinmal();
    // Runs a statement that returns no rows; true when it finished.
    bool ausfuehren();
    // Rows the last INSERT, UPDATE or DELETE changed.
    qint64 geaendert() const;

    QVariant wert(int spalte) const; // null → QVariant()
    // A value in the form every engine keeps it (true -1, a date as ISO text, null invalid).
    static QVariant gespeichert(const QVariant& wert);
    qint64 ganzzahl(int spalte) const;
    // The fields [ab, ab + anzahl) of the current row as the engine holds them (see Rohwert).
    void roh(int ab, int anzahl, Rohwert* aus) const;
    int spalten() const;

private:
    // The engine's own statement; none when the connection was not open.
    std::unique_ptr<Befehl> m_befehl;
    DbFehler m_fehler;
};

namespace lookup {
using ::Anweisung;
}
