#pragma once

#include <QString>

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

// "import /neu PFAD [/demo]": creates the database at pfad without questions and prints where;
// when pfad exists or cannot be created, prints why on err. Returns the exit code (0 = created).
int ohneFragen(const QString& pfad, bool demo, QTextStream& out, QTextStream& err);

} // namespace anlage
