#pragma once

#include <QString>

class QDate;
class QTextStream;

// What the companion program "import" does, apart from its main(): it creates a fresh database and
// never overwrites or changes an existing file.
namespace anlage {

// The database the program would open: the settings entry when it is set, else the default place
// for the program folder appPfad (standardort.h).
QString zielPfad(const QString& appPfad);

// "import /i": creates the database at zielPfad(appPfad) (the default "db" folder is made when
// missing) and tells the clerk through dialoge() where it is, or why nothing was created (an
// existing file is reported with the version it carries). Returns the exit code (0 = created).
int interaktiv(const QString& appPfad);

// "import /neu PFAD [/demo]" (PFAD a file or postgresql://...): creates the database at pfad
// without questions and prints where; when pfad exists or cannot be created, prints why on err.
// Returns the exit code (0 = created).
int ohneFragen(const QString& pfad, bool demo, QTextStream& out, QTextStream& err);

// "import /kopie QUELLE ZIEL": copies the database at quelle (a file or a server) to ziel (a file
// that does not exist, or a server database without tables), checks every row and prints what was
// copied; on a failure prints why and leaves nothing at ziel. Returns the exit code (0 = copied).
int kopiere(const QString& quelle, const QString& ziel, QTextStream& out, QTextStream& err);

// "import /aufbewahrung ORT [/probe]": erases in the database at ort what the retention periods
// make due on heute, or with probe only counts it, and prints the orders and clients per
// category. Returns the exit code: 0 done, 1 the database cannot be used (not found, not a
// database of this program, unreachable, only readable), 3 stopped part-way (what was erased
// stays erased; a second call finishes it).
int aufbewahrung(const QString& ort, bool probe, const QDate& heute, QTextStream& out,
                 QTextStream& err);

} // namespace anlage
