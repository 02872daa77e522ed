// Another workstation for the backup tests: stores orders in a loop, each in its own short write
// transaction, until the file given as STOP exists.
//   sicherung_schreiber PFAD STOP
// Prints "bereit" after the first store, then at the end "gespeichert N fehler F laengste MS"
// (the longest time one store took, in milliseconds).
#include "schema.h"
#include "verbindung.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sicherung_schreiber PFAD STOP\n");
        return 2;
    }
    const QString stop = QString::fromLocal8Bit(argv[2]);
    Verbindung v(QString::fromLocal8Bit(argv[1]));
    if (!v.ok()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(v.fehler().beschreibung));
        return 3;
    }
    const QString sql =
        schema::einfuegen(QStringLiteral("T_Gesamt"),
                          {"M_Name", "M_Wohnort", "M_Strasse", "M_Hausnummer", "M_Telefon",
                           "Innen/Aussen", "Telefonisch", "Leerwohnung", "M_Privat", "A_ID"});
    qint64 gespeichert = 0, fehler = 0, laengste = 0;
    while (!QFile::exists(stop)) {
        QElapsedTimer uhr;
        uhr.start();
        bool ok = false;
        {
            Schreibtransaktion t(v);
            if (t.ok()) {
                QSqlQuery q(v.db());
                q.prepare(sql);
                for (const QVariant& w :
                     QVariantList{QStringLiteral("Zweitplatz %1").arg(gespeichert), "Bremen", "Weg",
                                  "1", "0421", 3, 0, 0, 0, 1})
                    q.addBindValue(w);
                ok = q.exec();
                q.finish();
                ok = ok && t.commit();
            }
            if (!ok)
                std::fprintf(stderr, "store failed: %s\n", qPrintable(t.fehler().beschreibung));
        }
        laengste = std::max(laengste, uhr.elapsed());
        ok ? ++gespeichert : ++fehler;
        if (gespeichert == 1 && ok) {
            std::printf("bereit\n");
            std::fflush(stdout);
        }
    }
    std::printf("gespeichert %lld fehler %lld laengste %lld\n", gespeichert, fehler, laengste);
    std::fflush(stdout);
    return 0;
}
