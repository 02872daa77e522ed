// Duplicate test of the client register and storing one order, on a large shared file.
//
//   bench_register [PFAD] [WIEDERHOLUNGEN]
//
// Without PFAD a file with 100 000 clients and 1 000 000 orders is made in a temporary folder
// (takes a few seconds); with PFAD an existing file is used, or made there once and kept.
// Prints the median of each measurement in milliseconds.

#include "auftrag.h"
#include "dialoge.h"
#include "eingabe.h"
#include "kundenregister.h"
#include "registrierung.h"
#include "schema.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kKunden = 100000;
constexpr int kAuftraege = 1000000;

// Answers Yes, shows nothing.
class StilleDialoge : public Dialoge {
public:
    QStringList texte;
    void meldung(const QString& t) override { texte << t; }
    void hinweis(const QString& t, Symbol, const QString&) override { texte << t; }
    bool frage(const QString& t, const QString&, Symbol, bool) override {
        texte << t;
        return true;
    }
    std::optional<QString> eingabe(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void piep() override {}
};

const char* const kNachnamen[] = {
    "Müller",   "Schmidt",  "Schneider", "Fischer",    "Weber",  "Meyer",   "Wagner",  "Becker",
    "Schulz",   "Hoffmann", "Schäfer",   "Koch",       "Bauer",  "Richter", "Klein",   "Wolf",
    "Schröder", "Neumann",  "Schwarz",   "Zimmermann", "Braun",  "Krüger",  "Hofmann", "Hartmann",
    "Lange",    "Schmitt",  "Werner",    "Schmitz",    "Krause", "Meier",   "Lehmann", "Schmid",
    "Schulze",  "Maier",    "Köhler",    "Herrmann",   "König",  "Walter",  "Mayer",   "Huber",
    "Kaiser",   "Fuchs",    "Peters",    "Lang",       "Scholz", "Möller",  "Weiß",    "Jung",
    "Hahn",     "Özdemir"};
const char* const kVornamen[] = {"Anna",    "Jürgen", "Maria",  "Peter",   "Ursula",
                                 "Klaus",   "Jörg",   "Sabine", "Thomas",  "Ölaf",
                                 "Monika",  "Stefan", "Renate", "Uwe",     "Karin",
                                 "Michael", "Günter", "Petra",  "Andreas", "Brigitte"};
const char* const kOrte[] = {"Hamburg", "Köln",   "München", "Berlin",   "Düsseldorf",
                             "Essen",   "Lübeck", "Bremen",  "Nürnberg", "Göttingen",
                             "Aachen",  "Bochum", "Münster", "Würzburg", "Kiel"};
const char* const kStrassen[] = {"Hauptstraße", "Bahnhofstraße", "Gartenweg", "Schulstraße",
                                 "Am Markt",    "Lindenallee",   "Domgasse",  "Ringstraße",
                                 "Birkenweg",   "Mühlenstraße"};

bool sql(sqlite3* db, const char* s) {
    if (sqlite3_exec(db, s, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", s, sqlite3_errmsg(db));
    return false;
}

void text(sqlite3_stmt* st, int i, const QByteArray& t) {
    sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

// Fills the tables through one transaction of prepared inserts.
bool fuelle(const QString& pfad) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pfad.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return false;
    bool ok = sql(db, "PRAGMA synchronous=OFF") && sql(db, "BEGIN");
    sqlite3_stmt* k = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"T_Auftraggeber\" (\"A_Name\", \"A_Wohnort\", \"A_Strasse\", "
                       "\"A_Hausnummer\", \"A_Telefon\", \"A_Privat\") VALUES (?,?,?,?,?,?)",
                       -1, &k, nullptr);
    for (int i = 0; ok && i < kKunden; ++i) {
        const bool firma = i % 3 == 0;
        QByteArray name = QByteArray(kNachnamen[i % 50]) + ", " + kVornamen[(i / 50) % 20];
        if (firma)
            name = QByteArray(kNachnamen[i % 50]) + " Wohnbau GmbH";
        text(k, 1, name);
        text(k, 2, kOrte[(i / 7) % 15]);
        text(k, 3, kStrassen[(i / 11) % 10]);
        text(k, 4, QByteArray::number(1 + i % 97));
        text(k, 5, "0" + QByteArray::number(100000000 + i * 7919LL % 900000000));
        sqlite3_bind_int(k, 6, firma ? 0 : -1);
        ok = sqlite3_step(k) == SQLITE_DONE;
        sqlite3_reset(k);
    }
    sqlite3_finalize(k);
    sqlite3_stmt* a = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"T_Gesamt\" VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &a, nullptr);
    for (int i = 0; ok && i < kAuftraege; ++i) {
        text(a, 1, QByteArray(kNachnamen[(i / 3) % 50]) + ", " + kVornamen[i % 20]);
        text(a, 2, kOrte[i % 15]);
        text(a, 3, kStrassen[(i / 5) % 10]);
        text(a, 4, QByteArray::number(1 + i % 113));
        text(a, 5, "0" + QByteArray::number(200000000 + i));
        sqlite3_bind_int(a, 6, 1 + i % 3);
        text(a, 7, "Stahlwanne 170 x 75");
        if (i % 4 == 0)
            text(a, 8, "Bitte vorher anrufen.\r\nHund im Hof.");
        else
            sqlite3_bind_null(a, 8);
        text(a, 9, QDate(2020, 1, 1).addDays(i % 2500).toString(Qt::ISODate).toUtf8());
        text(a, 10, "8:00");
        sqlite3_bind_int(a, 11, 1 + i % 3);
        text(a, 12, "10.12.2026");
        sqlite3_bind_int(a, 13, i % 2 ? -1 : 0);
        text(a, 14, "15.12.2026");
        sqlite3_bind_int(a, 15, 0);
        for (int n = 16; n <= 18; ++n)
            sqlite3_bind_null(a, n);
        sqlite3_bind_int(a, 19, i % 3 ? -1 : 0);
        sqlite3_bind_int(a, 20, 1 + i % kKunden);
        ok = sqlite3_step(a) == SQLITE_DONE;
        sqlite3_reset(a);
    }
    sqlite3_finalize(a);
    ok = ok && sql(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

double median(int n, const std::function<void()>& f) {
    std::vector<double> ms;
    f(); // warm the file cache
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The same test done the plain way, for comparison: every client read in one finished query and
// compared in C++.
qint64 sucheEinzeln(const QString& pfad, const kundenregister::Kunde& k) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT \"A_ID\", \"A_Name\", \"A_Wohnort\", \"A_Strasse\", "
                          "\"A_Hausnummer\", \"A_Telefon\", \"A_Privat\" FROM \"T_Auftraggeber\" "
                          "ORDER BY rowid"));
    std::array<QString, 5> schluessel;
    for (int i = 0; i < 5; ++i)
        schluessel[i] = kundenregister::gross(k.felder[i]);
    qint64 id = 0;
    while (!id && q.next()) {
        bool gleich = (q.value(6).toInt() != 0) == k.privat && !q.isNull(6);
        for (int i = 0; gleich && i < 5; ++i)
            gleich = !q.isNull(1 + i) &&
                     kundenregister::gross(q.value(1 + i).toString()) == schluessel[i];
        if (gleich)
            id = q.value(0).toLongLong();
    }
    q.finish();
    return id;
}

void zeige(const char* was, double ms) {
    std::printf("%-62s %8.2f ms\n", was, ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int n = a.size() > 2 ? a[2].toInt() : 21;
    QTemporaryDir tmp;
    const QString pfad = a.size() > 1 ? a[1] : tmp.filePath(QStringLiteral("vardel.dat"));
    if (!QFileInfo::exists(pfad)) {
        QElapsedTimer t;
        t.start();
        QString fehler;
        if (!schema::erzeugeDatenbank(pfad, false, &fehler) || !fuelle(pfad)) {
            std::fprintf(stderr, "Datei nicht angelegt: %s\n", qPrintable(fehler));
            return 1;
        }
        std::printf("%d Kunden und %d Aufträge angelegt in %.1f s\n", kKunden, kAuftraege,
                    t.elapsed() / 1000.0);
    }
    global().DbPfad = pfad;
    StilleDialoge d;
    setzeDialoge(&d);

    kundenregister::Kunde neuer{{QStringLiteral("Meier, Anna"), QStringLiteral("Köln"),
                                 QStringLiteral("Domgasse"), QStringLiteral("3a"),
                                 QStringLiteral("0221 98765")},
                                true};
    // Name and town agree with a thousand clients each (mixed case, umlauts): only the phone
    // differs.
    kundenregister::Kunde fastGleich{{QStringLiteral("MÜLLER, ANNA"), QStringLiteral("hamburg"),
                                      QStringLiteral("HAUPTSTRASSE"), QStringLiteral("1"),
                                      QStringLiteral("0")},
                                     true};
    zeige("Dublettentest, neuer Kunde (ganze Tabelle)",
          median(n, [&] { kundenregister::suche(pfad, neuer, false); }));
    zeige("Dublettentest, Name/Ort/Straße oft gleich (ganze Tabelle)",
          median(n, [&] { kundenregister::suche(pfad, fastGleich, false); }));
    zeige("Dublettentest zum Vergleich: alle Sätze lesen, in C++ vergleichen",
          median(std::max(3, n / 4), [&] { sucheEinzeln(pfad, neuer); }));

    Eingabe e;
    for (int i = 0; i <= 4; ++i)
        e.Text1[i]->setText(neuer.felder[i]);
    e.Option1[0]->setChecked(true);
    zeige("DSvorhanden (Feldtest, Verbindung, Dublettentest)", median(n, [&] { DSvorhanden(e); }));
    int nr = 0;
    zeige("AuftSpeichern (Test und Einfügen in einer Transaktion)", median(n, [&] {
              e.Text1[4]->setText(QStringLiteral("bench %1").arg(++nr));
              AuftSpeichern(e);
          }));

    for (int i = 0; i <= 4; ++i)
        e.Text2[i]->setText(QStringLiteral("Mieter %1").arg(i));
    e.Text1[5]->setText(QStringLiteral("4711"));
    e.Text3[5]->setText(QStringLiteral("24.12.26"));
    zeige("DSspeichern, ein Auftrag in 1 000 000 Aufträge", median(n, [&] { DSspeichern(e); }));
    if (!d.texte.contains(QStringLiteral("Daten wurden erfolgreich eingetragen"))) {
        std::fprintf(stderr, "Speichern fehlgeschlagen: %s\n", qPrintable(d.texte.join('|')));
        return 1;
    }
    setzeDialoge(nullptr);
    return 0;
}
