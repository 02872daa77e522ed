#pragma once

// Starting the second workstation (register_helfer) from a test.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <memory>

namespace register_prozess {

inline QString programm() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/register_helfer");
}

inline std::unique_ptr<QProcess> starte(const QStringList& argumente) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(programm(), argumente);
    return p;
}

// Waits until the process printed a line starting with anfang and returns it; collects every
// line read on the way into gelesen. Empty when the process ended or 30 s passed.
inline QString warteAufZeile(QProcess& p, const QString& anfang, QStringList* gelesen = nullptr) {
    const QDeadlineTimer frist(30000);
    while (!frist.hasExpired()) {
        while (p.canReadLine()) {
            const QString z = QString::fromUtf8(p.readLine()).chopped(1);
            if (gelesen)
                *gelesen << z;
            if (z.startsWith(anfang))
                return z;
        }
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            return {};
        p.waitForReadyRead(100);
    }
    return {};
}

// A second workstation that holds the write lock of the file for ms milliseconds; returns once
// the lock is taken.
inline std::unique_ptr<QProcess> sperre(const QString& pfad, int ms) {
    auto p = starte({QStringLiteral("sperre"), pfad, QString::number(ms)});
    if (warteAufZeile(*p, QStringLiteral("gesperrt")).isEmpty())
        return {};
    return p;
}

} // namespace register_prozess
