// Start-up of the program up to the main window shown on screen, against a bare Qt main window
// built and shown in the same run. The delay Warten(40) that keeps the start-up picture up is
// measured apart.
//   bench_start [RUNDEN]    (run under xvfb-run or on a desktop; offscreen works too)
#include "frmstart.h"
#include "schema.h"
#include "start.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    // Settings of this run in a temporary home, never the user's.
    QTemporaryDir heim;
    qputenv("HOME", heim.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (heim.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    ladeQtUebersetzung();
    const int runden = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTextStream out(stdout);

    // Program folder: demo database and the start-up picture of the build.
    QTemporaryDir appDir;
    QDir(appDir.path()).mkpath(QStringLiteral("db"));
    QString fehler;
    if (!schema::erzeugeDatenbank(appDir.path() + QStringLiteral("/db/vardel.dat"), true,
                                  &fehler)) {
        out << fehler << Qt::endl;
        return 1;
    }
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/wann_001.dll"),
                appDir.path() + QStringLiteral("/wann_001.dll"));
    const QString name = QStringLiteral("bench_start_%1").arg(QCoreApplication::applicationPid());

    std::vector<double> bare, programm, warten;
    for (int i = 0; i < runden + 1; ++i) {
        QElapsedTimer t;
        t.start();
        {
            QMainWindow w;
            w.setCentralWidget(new QLabel(QStringLiteral("Hallo")));
            w.setWindowState(Qt::WindowMaximized);
            w.show();
            if (!QTest::qWaitForWindowExposed(&w))
                return 1;
            if (i > 0) // the first round warms up
                bare.push_back(ms(t));
        }
        QApplication::processEvents();

        t.restart();
        {
            Programmstart s(appDir.path(), name);
            if (!s.Form_Load()) {
                out << "Start nicht gelungen" << Qt::endl;
                return 1;
            }
            if (!QTest::qWaitForWindowExposed(s.hauptfenster()))
                return 1;
            if (i > 0)
                programm.push_back(ms(t));
        }
        QApplication::processEvents();

        t.restart();
        Warten(40);
        if (i > 0)
            warten.push_back(ms(t));
    }

    const double b = median(bare), p = median(programm), w = median(warten);
    out << "Plattform: " << QGuiApplication::platformName() << ", Runden: " << runden << Qt::endl;
    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "leeres Qt-Fenster bis sichtbar:        " << b << " ms" << Qt::endl;
    out << "Programmstart bis Hauptfenster sichtbar: " << p << " ms (Faktor "
        << qSetRealNumberPrecision(2) << p / b << ")" << Qt::endl;
    out << qSetRealNumberPrecision(1);
    out << "  davon Warten(40):                     " << w << " ms" << Qt::endl;
    out << "  ohne Warten(40):                      " << (p - w) << " ms (Faktor "
        << qSetRealNumberPrecision(2) << (p - w) / b << ")" << Qt::endl;
    return 0;
}
