#include "anlage.h"
#include "sicherung.h"

#include <QApplication>
#include <QDate>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

// The companion program "import": creates a fresh database, never changes an existing file.
//   import /i                   at the place the program looks for it, with a message box
//   import /neu PFAD [/demo]    at PFAD, without questions (/demo adds sample records); PFAD
//                               may be an empty server database (postgresql://...)
//   import /kopie QUELLE ZIEL   copies a database from a file to a server or back
//   import /sicherung QUELLE ZIEL  a checked copy of the database QUELLE as the new file ZIEL
//                               (for a nightly job; an existing ZIEL is never replaced)
//   import /aufbewahrung ORT [/probe]  erases what the retention periods make due (/probe only
//                               counts it)
int main(int argc, char* argv[]) {
    QStringList a;
    for (int i = 1; i < argc; ++i)
        a << QString::fromLocal8Bit(argv[i]);
    const auto ist = [](const QString& arg, const char* schalter) {
        return arg.compare(QLatin1String(schalter), Qt::CaseInsensitive) == 0;
    };
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (a.size() == 1 && ist(a.at(0), "/i")) {
        QApplication app(argc, argv);
        QTranslator qt;
        if (qt.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qt);
        return anlage::interaktiv(QCoreApplication::applicationDirPath());
    }
    if ((a.size() == 2 || (a.size() == 3 && ist(a.at(2), "/demo"))) && ist(a.at(0), "/neu")) {
        QCoreApplication app(argc, argv);
        return anlage::ohneFragen(a.at(1), a.size() == 3, out, err);
    }
    if (a.size() == 3 && ist(a.at(0), "/kopie")) {
        QCoreApplication app(argc, argv);
        return anlage::kopiere(a.at(1), a.at(2), out, err);
    }
    if (a.size() == 3 && ist(a.at(0), "/sicherung")) {
        QCoreApplication app(argc, argv);
        const sicherung::Ergebnis e = sicherung::kopiere(a.at(1), a.at(2));
        if (!e.ok) {
            err << "Keine Sicherung: " << e.meldung << Qt::endl;
            return 1;
        }
        out << "Sicherung erstellt: " << e.ziel << Qt::endl;
        for (const auto& [tabelle, anzahl] : e.anzahlen)
            out << "  " << tabelle << ": " << anzahl << Qt::endl;
        return 0;
    }
    if ((a.size() == 2 || (a.size() == 3 && ist(a.at(2), "/probe"))) &&
        ist(a.at(0), "/aufbewahrung")) {
        QCoreApplication app(argc, argv);
        return anlage::aufbewahrung(a.at(1), a.size() == 3, QDate::currentDate(), out, err);
    }
    err << "Aufruf: import /i" << Qt::endl
        << "        import /neu PFAD [/demo]" << Qt::endl
        << "        import /kopie QUELLE ZIEL" << Qt::endl
        << "        import /sicherung QUELLE ZIEL" << Qt::endl
        << "        import /aufbewahrung ORT [/probe]" << Qt::endl;
    return 2;
}
