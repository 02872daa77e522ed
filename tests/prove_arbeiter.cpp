// A workstation that stores through the program's own code, for the long-run tests
// (tst_dauerbetrieb). Every box the program would show is answered "Ja" and checked.
//
//   prove_arbeiter gleichzeitig PFAD NR LOSDATEI ERGEBNIS
//       prints "bereit", waits until LOSDATEI exists, then registers 50 clients and stores four
//       orders for each, naming the id shown in Text1(5). Writes one line per store to ERGEBNIS:
//         K k id anfang ende        client k got id
//         A k j id anfang ende      order j of client k stored with id
//       (anfang/ende: monotonic clock in ns around the store). An unexpected box writes
//       "F <what> nach <ms> ms: <boxes shown>" and ends with exit code 3.
//   prove_arbeiter dauer PFAD PRAEFIX
//       stores clients and orders in turn until killed; prints "K name id" or "A name id" after
//       each store the program reported as done.
//   prove_arbeiter halb PFAD PRAEFIX
//       stores one client and one order like "dauer", then opens a write transaction, adds
//       incomplete order records until they no longer fit the page cache (so the file itself is
//       changed and the journal is needed), prints "mitten" and waits to be killed.

#include "auftrag.h"
#include "eingabe.h"
#include "schema.h"
#include "startzustand.h"
#include "testhilfe.h"
#include "verbindung.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kGespeichert = QStringLiteral("Datensatz gespeichert");
const QString kEingetragen = QStringLiteral("Daten wurden erfolgreich eingetragen");

qint64 jetztNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Registers the client through "&Neu" of the client frame; the id shown, or empty with the boxes
// shown in *fehler.
QString registriere(Eingabe& e, SkriptDialoge& d, const QStringList& felder, bool privat,
                    QString* fehler) {
    d.aufrufe.clear();
    tippeKunde(e, felder, privat);
    e.Text1[5]->clear();
    neuerKunde(e);
    if (d.texte() != QStringList{kGespeichert} || e.Text1[5]->text().isEmpty()) {
        *fehler = einzeilig(d.texte().join(QLatin1String(" | ")));
        return {};
    }
    return e.Text1[5]->text();
}

// Stores the order of the window for the client in Text1(5); false with the boxes in *fehler.
bool speichereAuftrag(Eingabe& e, SkriptDialoge& d, const QStringList& mieter, QString* fehler) {
    d.aufrufe.clear();
    for (int i = 0; i <= 4; ++i)
        e.Text2[i]->setText(mieter[i]);
    DSspeichern(e);
    if (d.aufrufe.size() != 2 || d.aufrufe[0].art != QLatin1String("frage") ||
        d.aufrufe[1].text != kEingetragen) {
        *fehler = einzeilig(d.texte().join(QLatin1String(" | ")));
        return false;
    }
    return true;
}

QStringList kunde(const QString& name) {
    return {name, QStringLiteral("Köln"), QStringLiteral("Domgasse"), QStringLiteral("3a"),
            QStringLiteral("0221 98765")};
}

QStringList mieter(const QString& name) {
    return {name, QStringLiteral("Hamburg"), QStringLiteral("Elbchaussee"), QStringLiteral("7"),
            QStringLiteral("040 777888")};
}

int gleichzeitig(const QString& pfad, int nr, const QString& losDatei, const QString& ergebnis) {
    global().DbPfad = pfad;
    QFile aus(ergebnis);
    if (!aus.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    const auto schreibe = [&](const QString& z) {
        aus.write(z.toUtf8() + '\n');
        aus.flush();
    };
    SkriptDialoge d;
    Eingabe e;
    gibZeileAus(QStringLiteral("bereit"));
    const QByteArray los = QFile::encodeName(losDatei);
    while (access(los.constData(), F_OK) != 0)
        usleep(200);

    for (int k = 0; k < 50; ++k) {
        QString fehler;
        qint64 anfang = jetztNs();
        const QString id = registriere(
            e, d, kunde(QStringLiteral("Prozess %1 Kunde %2").arg(nr).arg(k)), k % 2 == 0, &fehler);
        if (id.isEmpty()) {
            schreibe(QStringLiteral("F Kunde %1 nach %2 ms: %3")
                         .arg(k)
                         .arg((jetztNs() - anfang) / 1000000)
                         .arg(fehler));
            return 3;
        }
        schreibe(QStringLiteral("K %1 %2 %3 %4").arg(k).arg(id).arg(anfang).arg(jetztNs()));
        for (int j = 0; j < 4; ++j) {
            anfang = jetztNs();
            if (!speichereAuftrag(
                    e, d, mieter(QStringLiteral("Prozess %1 Mieter %2-%3").arg(nr).arg(k).arg(j)),
                    &fehler)) {
                schreibe(QStringLiteral("F Auftrag %1-%2 nach %3 ms: %4")
                             .arg(k)
                             .arg(j)
                             .arg((jetztNs() - anfang) / 1000000)
                             .arg(fehler));
                return 3;
            }
            schreibe(QStringLiteral("A %1 %2 %3 %4 %5")
                         .arg(k)
                         .arg(j)
                         .arg(e.Text1[5]->text())
                         .arg(anfang)
                         .arg(jetztNs()));
        }
    }
    return 0;
}

// One client and one order per step; false (after printing "F ...") on an unexpected box.
bool schritt(Eingabe& e, SkriptDialoge& d, const QString& praefix, int n) {
    QString fehler;
    const QString name = QStringLiteral("%1 Kunde %2").arg(praefix).arg(n);
    const QString id = registriere(e, d, kunde(name), n % 2 == 0, &fehler);
    if (id.isEmpty()) {
        gibZeileAus(QStringLiteral("F ") + fehler);
        return false;
    }
    gibZeileAus(QStringLiteral("K %1 %2").arg(name, id));
    const QString m = QStringLiteral("%1 Mieter %2").arg(praefix).arg(n);
    if (!speichereAuftrag(e, d, mieter(m), &fehler)) {
        gibZeileAus(QStringLiteral("F ") + fehler);
        return false;
    }
    gibZeileAus(QStringLiteral("A %1 %2").arg(m, id));
    return true;
}

int dauer(const QString& pfad, const QString& praefix) {
    global().DbPfad = pfad;
    SkriptDialoge d;
    Eingabe e;
    for (int n = 0; n < 1000000; ++n)
        if (!schritt(e, d, praefix, n))
            return 3;
    return 0;
}

int halb(const QString& pfad, const QString& praefix) {
    global().DbPfad = pfad;
    SkriptDialoge d;
    Eingabe e;
    if (!schritt(e, d, praefix, 0))
        return 3;
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    if (!v.ok() || !q.exec(QStringLiteral("PRAGMA cache_size = 10")))
        return 4;
    Schreibtransaktion t(v);
    if (!t.ok() ||
        !q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                       .arg(schema::q(global().TabGesamt), schema::q(QStringLiteral("M_Name")))))
        return 5;
    // About 300 pages of incomplete records: far more than the cache holds.
    const QString fuellung(500, QLatin1Char('x'));
    for (int i = 0; i < 2000; ++i) {
        q.addBindValue(QStringLiteral("%1 halb %2 ").arg(praefix).arg(i) + fuellung);
        if (!q.exec())
            return 6;
    }
    gibZeileAus(QStringLiteral("mitten"));
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() == 5 && a[0] == QLatin1String("gleichzeitig"))
        return gleichzeitig(a[1], a[2].toInt(), a[3], a[4]);
    if (a.size() == 3 && a[0] == QLatin1String("dauer"))
        return dauer(a[1], a[2]);
    if (a.size() == 3 && a[0] == QLatin1String("halb"))
        return halb(a[1], a[2]);
    std::fputs("Aufruf: prove_arbeiter gleichzeitig PFAD NR LOSDATEI ERGEBNIS | dauer PFAD "
               "PRAEFIX | halb PFAD PRAEFIX\n",
               stderr);
    return 1;
}
