#include "frmstart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    frmStart f;
    f.showMaximized();
    return app.exec();
}
