#pragma once

#include "verbindung.h"

struct sqlite3;

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>

struct sqlite3;

// Notices what other writers store in the database (another workstation, the companion, the
// plain sqlite3 shell or psql) and says so with a signal; the windows above read afresh what they
// show. One per program, with a connection of its own.
//
// The file: about once a second one short statement asks the engine whether the file changed
// since the last poll (PRAGMA data_version); nothing stays open between two polls, and a poll
// with nothing changed reads at most the file's first page. Which tables changed the file does
// not tell: every table counts as changed.
//
// A server: every program table has a trigger that sends a notice with the table's name on the
// channel kKanal at the end of each statement that changes it, whoever runs the statement; the
// watcher listens on that channel. Once a second it checks that its connection still answers;
// after a lost connection it logs in again, listens anew and reports every table as changed
// once, since notices sent meanwhile are lost.
//
// While the database cannot be read (a file busy for longer than a poll, a server away) the
// watcher says so (lesbarkeit) once, and once more when it can read again, together with a
// change of every table, so that the windows catch up.
class Aenderungswaechter : public QObject {
    Q_OBJECT
public:
    // The notice channel of a server database.
    static inline const QString kKanal = QStringLiteral("vardel_aenderung");
    // Time between two polls of a file (and between two checks of a server connection).
    static constexpr int kTaktMs = 1000;

    // Starts watching the database at ort; taktMs < 0: kTaktMs.
    explicit Aenderungswaechter(const QString& ort, int taktMs = -1, QObject* parent = nullptr);
    ~Aenderungswaechter() override;

    // One poll now (the file) or one check of the connection (a server).
    void pruefe();
    bool lesbar() const { return m_lesbar; }
    // Why the database cannot be read (empty while it can).
    const QString& grund() const { return m_grund; }
    // How many polls (or checks) ran so far.
    qint64 abfragen() const { return m_abfragen; }
    // The file's engine handle of the watcher's own connection (null on a server, or while it
    // has none): for measuring what a poll reads.
    sqlite3* handle() const;

signals:
    // Tables another writer changed (names as the database has them); empty: any table may have
    // changed.
    void geaendert(const QStringList& tabellen);
    // The database became unreadable (grund tells why), or readable again.
    void lesbarkeit(bool lesbar, const QString& grund);

private:
    bool verbinde();
    void pruefeDatei();
    void pruefeServer();
    void meldung(const QString& name, const QVariant& nutzlast);
    void setzeLesbar(bool lesbar, const QString& grund);

    QString m_ort;
    bool m_server = false;
    std::unique_ptr<Verbindung> m_v;
    QTimer m_takt;
    QTimer m_sammeln;
    QSet<QString> m_tabellen;
    qint64 m_version = -1;
    bool m_lesbar = true;
    int m_fehlversuche = 0;
    QString m_grund;
    qint64 m_abfragen = 0;
};

namespace aenderungen {
// The statements that make every change of a program table send a notice on a server (the
// notice function and one trigger per table), for those of tabellen that the database has and
// that lack it; empty on a file.
QStringList meldungenEinrichten(Verbindung& v, const QStringList& tabellen, DbFehler* fehler);
// The statements that create the notice function and the triggers of these tables.
QStringList meldungenAnlegen(const QStringList& tabellen);
// The tables whose changes the windows show.
QStringList beobachteteTabellen();
} // namespace aenderungen
