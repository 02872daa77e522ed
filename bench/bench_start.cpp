// Start-up of the program up to the main window shown on screen, against a bare Qt main window
// built and shown in the same run:
//  - as fresh processes (process start, Qt start-up, window exposed), the way a user sees it;
//  - within one running process (the start-up sequence alone).
// The pause Warten(40) that keeps the start-up picture up is measured apart.
//   bench_start [RUNDEN]    (under xvfb-run or on a desktop; offscreen works too)
#include "benchhilfe.h"
#include "datenbank.h"
#include "frmstart.h"
#include "start.h"
#include "startzustand.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>

namespace {

using bench::ms;
using bench::zeitBisSichtbar;

// The bare window the program is compared with: ms from its construction until it is exposed,
// -1 when it never is.
double nacktesFenster() {
    QElapsedTimer t;
    t.start();
    QMainWindow w;
    w.setCentralWidget(new QLabel(QStringLiteral("Hallo")));
    w.setWindowState(Qt::WindowMaximized);
    w.show();
    return QTest::qWaitForWindowExposed(&w) ? ms(t) : -1;
}

double median(const QList<double>& v) {
    return bench::Reihe{v}.median();
}

QString instanzName(const QString& zusatz) {
    return QStringLiteral("bench_start_%1_%2").arg(QCoreApplication::applicationPid()).arg(zusatz);
}

// Child process: shows one window, says so on stdout and ends.
int kind(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString art = QString::fromLocal8Bit(argv[2]);
    QTextStream out(stdout);
    if (art == QLatin1String("nackt")) {
        if (nacktesFenster() < 0)
            return 1;
        out << "sichtbar" << Qt::endl;
        return 0;
    }
    // The same start-up as the program's main().
    ladeQtUebersetzung();
    QApplication::setApplicationName(kAppTitel);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/programm.svg")));
    Programmstart s(QString::fromLocal8Bit(argv[3]), instanzName(QStringLiteral("kind")));
    if (!s.Form_Load() || !QTest::qWaitForWindowExposed(s.hauptfenster()))
        return 1;
    out << "sichtbar" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 2 && qstrcmp(argv[1], "--kind") == 0)
        return kind(argc, argv);

    // Settings of this run in a temporary home, never the user's (children inherit it).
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

    // Fresh processes, taking turns.
    QList<double> prozNackt, prozProgramm, cpuNackt, cpuProgramm;
    const QString lastAnfang = bench::lastMittel();
    // CPU time of the ended children (the whole child: start, window, exit).
    const auto kinderCpu = [] { return bench::cpuMs(true) - bench::cpuMs(false); };
    for (int i = 0; i < runden + 1; ++i) {
        double c = kinderCpu();
        const double n = zeitBisSichtbar({QStringLiteral("--kind"), QStringLiteral("nackt")});
        const double cn = kinderCpu() - c;
        c = kinderCpu();
        const double p =
            zeitBisSichtbar({QStringLiteral("--kind"), QStringLiteral("programm"), appDir.path()});
        const double cp = kinderCpu() - c;
        if (n < 0 || p < 0) {
            out << "Kindprozess fehlgeschlagen" << Qt::endl;
            return 1;
        }
        if (i > 0) { // the first round warms the file cache
            prozNackt.append(n);
            prozProgramm.append(p);
            cpuNackt.append(cn);
            cpuProgramm.append(cp);
        }
    }

    // Within this process.
    QList<double> nackt, programm, warten;
    for (int i = 0; i < runden + 1; ++i) {
        const double n = nacktesFenster();
        if (n < 0)
            return 1;
        if (i > 0)
            nackt.append(n);
        QApplication::processEvents();

        QElapsedTimer t;
        t.start();
        {
            Programmstart s(appDir.path(), instanzName(QStringLiteral("innen")));
            if (!s.Form_Load() || !QTest::qWaitForWindowExposed(s.hauptfenster())) {
                out << "Start nicht gelungen" << Qt::endl;
                return 1;
            }
            if (i > 0)
                programm.append(ms(t));
        }
        QApplication::processEvents();

        t.restart();
        Warten(40);
        if (i > 0)
            warten.append(ms(t));
    }

    const double w = median(warten);
    auto zeile = [&](const char* was, double programmMs, double nacktMs) {
        out << was << "\n  leeres Qt-Fenster:  " << qSetRealNumberPrecision(1) << nacktMs
            << " ms\n  Programm:           " << programmMs << " ms (Faktor "
            << qSetRealNumberPrecision(2) << programmMs / nacktMs << ")" << Qt::endl;
    };
    out << Qt::fixed;
    out << "Plattform: " << QGuiApplication::platformName() << ", Runden: " << runden
        << " (Mediane)" << Qt::endl;
    zeile("Neuer Prozess bis Hauptfenster sichtbar:", median(prozProgramm), median(prozNackt));
    zeile("CPU des ganzen Kindprozesses (Start, Fenster, Ende):", median(cpuProgramm),
          median(cpuNackt));
    zeile("Im laufenden Prozess (Startablauf allein):", median(programm), median(nackt));
    // The pause of the start-up counts from the start-up picture; the work done meanwhile
    // shortens it.
    out << "Warten(40) allein (Pause ohne Uhr): " << qSetRealNumberPrecision(1) << w << " ms"
        << Qt::endl;
    out << "Last am Anfang: " << lastAnfang << ", am Ende: " << bench::lastMittel() << Qt::endl;
    return 0;
}
