// What both drivers share: the base of the driver interface, the waiting times every connection
// keeps and the test seam at the steps of a log-in and a write transaction. Calls nothing above
// the drivers.
#include "treiber.h"

#include <QSqlQuery>

namespace {
int g_wartezeitMs = 10000;
int g_antwortfristMs = 15000;
Schritthaken g_schritthaken;
} // namespace

void setzeWartezeit(int ms) {
    g_wartezeitMs = ms;
}
int wartezeit() {
    return g_wartezeitMs;
}

void setzeAntwortfrist(int ms) {
    g_antwortfristMs = ms;
}
int antwortfrist() {
    return g_antwortfristMs;
}

void setzeSchritthaken(Schritthaken haken) {
    g_schritthaken = std::move(haken);
}

void meldeSchritt(const char* schritt, QSqlDatabase& db) {
    if (g_schritthaken)
        g_schritthaken(schritt, db);
}

DbFehler Treiber::ohneGrund(const QSqlDatabase& db) const {
    if (!db.isOpen())
        return {14, QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."),
                DbFehler::Art::Verbindung};
    return {1, QStringLiteral("Unbekannter Fehler der Datenbank.")};
}

void Treiber::verwirf(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK"));
}
