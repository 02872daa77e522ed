// A second workstation for the tests of client registration and order storing.
//
//   register_helfer sperre PFAD MS
//       takes the file's write lock (BEGIN IMMEDIATE), prints "gesperrt", holds the lock for MS
//       milliseconds or until a line arrives on standard input, commits and prints "frei".
//   register_helfer registriere PFAD NAME WOHNORT STRASSE HAUSNUMMER TELEFON PRIVAT(0|1)
//       runs the duplicate test of the client frame and prints "geprueft 0|1"; when the client
//       is new, waits for one line on standard input and then stores it. At the end prints every
//       message shown ("text ...", line breaks as \r\n) and the id box ("id ...").

#include "eingabe.h"
#include "registrierung.h"
#include "startzustand.h"
#include "testhilfe.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <sqlite3.h>
#include <string>

namespace {

int sperre(const QString& pfad, int ms) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pfad.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 3;
    gibZeileAus(QStringLiteral("gesperrt"));
    pollfd eingabe{0, POLLIN, 0};
    poll(&eingabe, 1, ms);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    gibZeileAus(QStringLiteral("frei"));
    return rc == SQLITE_OK ? 0 : 4;
}

int registriere(const QStringList& a) {
    global().DbPfad = a[0];
    SkriptDialoge d;
    Eingabe e;
    tippeKunde(e, a.mid(1, 5), a[6] == QLatin1String("1"));
    const bool vorhanden = DSvorhanden(e);
    gibZeileAus(QStringLiteral("geprueft %1").arg(vorhanden ? 1 : 0));
    if (!vorhanden) {
        std::string los;
        std::getline(std::cin, los);
        AuftSpeichern(e);
    }
    for (const QString& t : d.texte())
        gibZeileAus(QStringLiteral("text ") + einzeilig(t));
    gibZeileAus(QStringLiteral("id ") + e.Text1[5]->text());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() == 3 && a[0] == QLatin1String("sperre"))
        return sperre(a[1], a[2].toInt());
    if (a.size() == 8 && a[0] == QLatin1String("registriere"))
        return registriere(a.mid(1));
    std::fputs("Aufruf: register_helfer sperre PFAD MS | registriere PFAD NAME WOHNORT STRASSE "
               "HAUSNUMMER TELEFON PRIVAT\n",
               stderr);
    return 1;
}
