// Second workstation for the grid tests: stores one order into the file given and says whether
// it could. Usage: lookup_schreiber PATH WAIT_MS
#include "verbindung.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each failing step has its own exit code (2 to 6), so the test can tell which step failed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: lookup_schreiber PATH WAIT_MS\n");
        return 2;
    }
    // The wait time is set before the connection opens. A non-numeric argv[2] gives 0, because
    // toInt returns 0 when it fails.
    Verbindung::setzeWartezeitMs(QByteArray(argv[2]).toInt());
    Verbindung v(QString::fromLocal8Bit(argv[1]));
    if (!v.ok()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(v.fehler().beschreibung));
        return 3;
    }
    // The insert runs inside a write transaction, and only a successful commit stores the row.
    Schreibtransaktion t(v);
    if (!t.ok()) {
        std::fprintf(stderr, "begin: %s\n", qPrintable(t.fehler().beschreibung));
        return 4;
    }
    QSqlQuery q(v.db());
    q.prepare(QStringLiteral("INSERT INTO \"T_Gesamt\" (\"M_Name\", \"M_Wohnort\", \"M_Strasse\", "
                             "\"M_Hausnummer\", \"M_Telefon\", \"Innen/Aussen\", \"Telefonisch\", "
                             "\"Leerwohnung\", \"M_Privat\", \"A_ID\") "
                             "VALUES (?, ?, ?, ?, ?, 3, 0, 0, 0, 1)"));
    // Binds the five texts to the five placeholders in column order; the other columns have fixed
    // values in the statement.
    for (const char* w : {"Zweitprozess", "Bremen", "Weserstraße", "1", "0421 1"})
        q.addBindValue(QString::fromUtf8(w));
    if (!q.exec()) {
        std::fprintf(stderr, "insert: %s\n", qPrintable(v.fehlerVon(q).beschreibung));
        return 5;
    }
    // Finishing the statement before the commit leaves no active query on the connection while the
    // transaction ends.
    q.finish();
    if (!t.commit()) {
        std::fprintf(stderr, "commit: %d %s\n", t.fehler().nummer,
                     qPrintable(t.fehler().beschreibung));
        return 6;
    }
    return 0;
}
