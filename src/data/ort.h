#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where the database lives: a file path (the shared file) or a PostgreSQL server, written as
// postgresql://[user@]host[:port]/dbname[?param=value&...]. Read once from the settings text and
// handed down; everything else follows from it.
//
// Blanks around a server's URI are left out; a text that begins like one (postgresql: or
// postgres:) is never taken for a file path. A URI that carries a password is refused, and so is
// any other text of that beginning that holds one (postgresql:user:secret@host/db): passwords
// belong in libpq's own places (~/.pgpass, PGPASSFILE, PGPASSWORD), never in the settings file,
// and a message never repeats one. Further parameters (sslmode, ...) are
// passed on to libpq as they are; a parameter that would change more than its own value (spaces,
// quotes, a password) is refused.
class Datenbankort {
public:
    Datenbankort() = default;
    static Datenbankort aus(const QString& text);

    bool gueltig() const { return m_fehler.isEmpty(); }
    const QString& fehler() const { return m_fehler; } // German, for the clerk
    const QString& text() const { return m_text; }     // as given (a server's: trimmed)

    bool istServer() const { return m_server; }
    const QString& pfad() const { return m_text; } // the file's path (file only)
    const QString& host() const { return m_host; }
    int port() const { return m_port; } // -1: libpq's default
    const QString& benutzer() const { return m_benutzer; }
    const QString& datenbank() const { return m_datenbank; }
    // libpq parameters besides host, port, user and dbname, in the order given.
    const QList<QPair<QString, QString>>& parameter() const { return m_parameter; }
    // The same place with another database name (server only), e.g. for creating it.
    Datenbankort mitDatenbank(const QString& name) const;

private:
    QString m_text;
    QString m_fehler;
    bool m_server = false;
    QString m_host;
    int m_port = -1;
    QString m_benutzer;
    QString m_datenbank;
    QList<QPair<QString, QString>> m_parameter;
};
