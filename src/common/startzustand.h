#pragma once

#include <QString>

// Program-wide state computed once at start-up and read everywhere.
struct Startzustand {
    QString TabAuftraggeber = QStringLiteral("T_Auftraggeber");
    QString TabGesamt = QStringLiteral("T_Gesamt");
    QString TabWannen = QStringLiteral("T_Wannen");
    QString TabUhrzeit = QStringLiteral("T_Uhrzeit");
    QString AppPfad; // directory of the executable, no trailing separator
    QString FehlerLog = QStringLiteral("fehler.log");
    QString FehlerDat = QStringLiteral("fehler.dat");
    QString DbPfad; // full path of the database file

    // AppPfad + "/db/"
    QString datenVerzeichnis() const { return AppPfad + QStringLiteral("/db/"); }
};

// The one instance of the program; tests set its fields to temporary places.
Startzustand& global();

// Application title used by message boxes that have no title of their own.
inline const QString kAppTitel = QStringLiteral("Tolvarin");
// Line break inside messages (carriage return, line feed).
inline const QString vbCrLf = QStringLiteral("\r\n");
