#pragma once

// Starting the second workstation (register_helfer) from a test.

#include "testhilfe.h"
#include "verbindung.h"

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

namespace register_prozess {

inline std::unique_ptr<QProcess> starte(const QStringList& argumente) {
    return starteHelfer(QStringLiteral("register_helfer"), argumente);
}

// A second workstation that holds the write lock of the file for ms milliseconds; returns once
// the lock is taken.
inline std::unique_ptr<QProcess> sperre(const QString& pfad, int ms) {
    auto p = starte({QStringLiteral("sperre"), pfad, QString::number(ms)});
    if (warteAufZeile(*p, QStringLiteral("gesperrt")).isEmpty())
        return {};
    return p;
}

// The two cases of a store while another workstation holds the file's write lock for two
// seconds: it waits and succeeds, or its waiting time runs out first.
inline void belegteDateiFaelle() {
    QTest::addColumn<int>("wartezeitMs");
    QTest::addColumn<bool>("gespeichert");
    QTest::newRow("wartet") << 10000 << true;
    QTest::newRow("Wartezeit läuft ab") << 200 << false;
}

// Runs speichern with the waiting time wartezeitMs while another workstation holds the write
// lock of the file: for two seconds when the store is to get it (gespeichert), else until the
// failed store let it go. Fails the test when that workstation does not end cleanly.
inline void speichereBeiSperre(const QString& pfad, int wartezeitMs, bool gespeichert,
                               const std::function<void()>& speichern) {
    Verbindung::setzeWartezeitMs(wartezeitMs);
    auto andere = sperre(pfad, gespeichert ? 2000 : 30000);
    QVERIFY(andere);
    speichern();
    andere->write("fertig\n");
    QVERIFY(andere->waitForFinished(30000));
    QCOMPARE(andere->exitCode(), 0);
}

} // namespace register_prozess
