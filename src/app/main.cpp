#include "gitterbasis.h"
#include "start.h"
#include "startzustand.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Without any screen Qt would abort with a terse English note; say it plainly instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("Auftragserstellung: Es wurde kein Bildschirm gefunden (DISPLAY ist nicht "
                   "gesetzt). Starten Sie das Programm in einer grafischen Sitzung.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // German texts on Qt's own buttons (Ja/Nein), whatever the system locale says.
    ladeQtUebersetzung();
    QApplication::setApplicationName(kAppTitel);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/programm.svg")));

    // The command line is ignored.
    Programmstart start(QCoreApplication::applicationDirPath());
    if (!start.Form_Load())
        return start.rueckgabe();
    // While the clerk looks at the main window, the search windows over a large database get
    // their record selectors, so that the first opening does not wait for them either.
    QTimer::singleShot(1500, &app, [] { lookup::bereiteSuchfensterVor(global().DbPfad); });
    return app.exec();
}
