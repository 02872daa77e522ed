// A workstation storing orders through the program's own storing, for the numbering tests
// (tst_auftragsnummer): several of them at once on one database.
//   nummer_schreiber PFAD ANZAHL LOSDATEI
// Prints "bereit", waits until LOSDATEI exists, stores ANZAHL orders and prints the number each
// got ("N 4711"), or "F <message>" for a store that failed; exit code 0 when all were stored.
#include "auftraege.h"
#include "verbindung.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: nummer_schreiber PFAD ANZAHL LOSDATEI\n");
        return 2;
    }
    const QString pfad = QString::fromLocal8Bit(argv[1]);
    const int anzahl = QByteArray(argv[2]).toInt();
    const QString los = QString::fromLocal8Bit(argv[3]);
    std::printf("bereit\n");
    std::fflush(stdout);
    while (!QFile::exists(los))
        QThread::msleep(5);
    int fehler = 0;
    for (int i = 0; i < anzahl; ++i) {
        Auftrag a;
        a.setze(Auftrag::MName,
                QStringLiteral("Platz %1 / %2").arg(QCoreApplication::applicationPid()).arg(i));
        a.setze(Auftrag::MWohnort, QStringLiteral("Bremen"));
        a.setze(Auftrag::AId, 1);
        Verbindung v(pfad);
        qint64 nummer = 0;
        const DbFehler f = auftraege::speichere(v, a, nullptr, &nummer);
        if (f.istFehler()) {
            ++fehler;
            std::printf("F %s\n", qPrintable(f.beschreibung));
        } else {
            std::printf("N %lld\n", static_cast<long long>(nummer));
        }
        std::fflush(stdout);
    }
    return fehler == 0 ? 0 : 1;
}
