#include "start.h"
#include "startzustand.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // German texts on Qt's own buttons (Ja/Nein), whatever the system locale says.
    ladeQtUebersetzung();
    QApplication::setApplicationName(kAppTitel);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/programm.svg")));

    // The command line is ignored.
    Programmstart start(QCoreApplication::applicationDirPath());
    if (!start.Form_Load())
        return start.rueckgabe();
    return app.exec();
}
