#pragma once

#include <QSqlDatabase>
#include <functional>

// For tests: called with the connection at the named steps of a server log-in ("angemeldet", right
// after Qt's driver opened it) and of every write transaction ("vor BEGIN", "nach BEGIN",
// "vor COMMIT", "nach COMMIT"), so that a test can break the connection there. Empty: nothing is
// called.
using Schritthaken = std::function<void(const char* schritt, QSqlDatabase& db)>;
void setzeSchritthaken(Schritthaken haken);
// The process id of the server session behind db (0 for the file or a closed connection).
int serverProzess(const QSqlDatabase& db);
