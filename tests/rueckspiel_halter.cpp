// Another workstation for the restore tests, holding the database until its standard input ends.
//   rueckspiel_halter arbeitsplatz PFAD   registered as a running program at the file
//   rueckspiel_halter lesend PFAD         another program in the middle of reading it
// Prints "bereit" once it holds the file.
#include "arbeitsplatz.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: rueckspiel_halter arbeitsplatz|lesend PFAD\n");
        return 2;
    }
    const QByteArray art = argv[1];
    const QString pfad = QString::fromLocal8Bit(argv[2]);
    std::optional<arbeitsplatz::Anmeldung> anmeldung;
    sqlite3* h = nullptr;
    if (art == "arbeitsplatz") {
        anmeldung.emplace(pfad);
        if (!anmeldung->angemeldet())
            return 3;
    } else {
        if (sqlite3_open_v2(QFile::encodeName(pfad).constData(), &h, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK ||
            sqlite3_exec(h, "BEGIN; SELECT count(*) FROM T_Gesamt;", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            return 3;
    }
    std::printf("bereit\n");
    std::fflush(stdout);
    char puffer[64];
    while (std::fgets(puffer, sizeof puffer, stdin))
        ;
    if (h)
        sqlite3_close_v2(h);
    return 0;
}
