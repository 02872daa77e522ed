#include "schema.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (a.size() >= 3 && a.at(1) == QLatin1String("/neu")) {
        QString fehler;
        if (!schema::erzeugeDatenbank(a.at(2), a.contains(QStringLiteral("/demo")), &fehler)) {
            err << fehler << Qt::endl;
            return 1;
        }
        out << "Datenbank angelegt: " << a.at(2) << Qt::endl;
        return 0;
    }
    err << "Aufruf: import /i | import /neu PFAD [/demo]" << Qt::endl;
    return 2;
}
