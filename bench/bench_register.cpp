// Duplicate test of the client register and storing one order, on a large shared file.
//
//   bench_register [PFAD] [WIEDERHOLUNGEN]
//
// PFAD defaults to /tmp/vardel_1m.dat; vardel_generator makes it there (1 000 000 orders, 100 000
// clients) when it is missing. The orders and clients this run stores are deleted again at its
// end. Prints the median of each measurement in milliseconds.

#include "auftrag.h"
#include "benchhilfe.h"
#include "dialoge.h"
#include "eingabe.h"
#include "kundenregister.h"
#include "registrierung.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

using namespace bench;

namespace {

double median(int n, const std::function<void()>& f) {
    return wiederholeGanz(n, f).median();
}

// The same test done the plain way, for comparison: every client read in one finished query and
// compared in C++.
constexpr Kunde::Feld kTexte[] = {Kunde::AName, Kunde::AWohnort, Kunde::AStrasse,
                                  Kunde::AHausnummer, Kunde::ATelefon};

Kunde kunde(const std::array<QString, 5>& texte, bool privat) {
    Kunde k;
    for (int i = 0; i < 5; ++i)
        k.setze(kTexte[i], texte[size_t(i)]);
    k.setze(Kunde::APrivat, privat);
    return k;
}

qint64 sucheEinzeln(const QString& pfad, const Kunde& k) {
    Verbindung v(pfad);
    QSqlQuery q(v.db());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT \"A_ID\", \"A_Name\", \"A_Wohnort\", \"A_Strasse\", "
                          "\"A_Hausnummer\", \"A_Telefon\", \"A_Privat\" FROM \"T_Auftraggeber\" "
                          "ORDER BY rowid"));
    std::array<QString, 5> schluessel;
    for (int i = 0; i < 5; ++i)
        schluessel[i] = kundenregister::gross(k.text(kTexte[i]));
    qint64 id = 0;
    while (!id && q.next()) {
        bool gleich = (q.value(6).toInt() != 0) == k.wahr(Kunde::APrivat) && !q.isNull(6);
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
    const int n = a.size() > 2 ? std::max(1, a[2].toInt()) : 21;
    const QString pfad = QFileInfo(a.value(1, standardDatei())).absoluteFilePath();
    if (!sorgeFuerDatei(pfad))
        return 1;
    global().DbPfad = pfad;
    StilleDialoge d;
    const auto hoechste = [&](const char* sql) {
        Verbindung v(pfad);
        QSqlQuery q(v.db());
        return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toLongLong() : 0;
    };
    const qint64 letzterAuftrag = hoechste("SELECT max(rowid) FROM \"T_Gesamt\"");
    const qint64 letzterKunde = hoechste("SELECT max(\"A_ID\") FROM \"T_Auftraggeber\"");

    const Kunde neuer =
        kunde({QStringLiteral("Meier, Anna"), QStringLiteral("Köln"), QStringLiteral("Domgasse"),
               QStringLiteral("3a"), QStringLiteral("0221 98765")},
              true);
    // Written otherwise, kind, name, town and street agree with firms of the file (ß against
    // SS): the comparison runs through to the phone.
    const Kunde fastGleich =
        kunde({QStringLiteral("BAUVEREIN FRANKE EG"), QStringLiteral("berlin"),
               QStringLiteral("HAUPTSTRASSE"), QStringLiteral("1"), QStringLiteral("0")},
              false);
    zeige("Dublettentest, neuer Kunde (ganze Tabelle)",
          median(n, [&] { kundenregister::suche(pfad, neuer); }));
    zeige("Dublettentest, Name/Ort/Straße wie bei anderen (ganze Tabelle)",
          median(n, [&] { kundenregister::suche(pfad, fastGleich); }));
    zeige("Dublettentest zum Vergleich: alle Sätze lesen, in C++ vergleichen",
          median(std::max(3, n / 4), [&] { sucheEinzeln(pfad, neuer); }));

    Eingabe e;
    for (int i = 0; i <= 4; ++i)
        e.Text1[i]->setText(neuer.text(kTexte[i]));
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
    const bool gespeichert =
        d.texte.contains(QStringLiteral("Daten wurden erfolgreich eingetragen"));
    {
        // What this run stored goes again.
        Verbindung v(pfad);
        QSqlQuery q(v.db());
        q.exec(QStringLiteral("DELETE FROM \"T_Gesamt\" WHERE rowid > %1").arg(letzterAuftrag));
        q.exec(
            QStringLiteral("DELETE FROM \"T_Auftraggeber\" WHERE \"A_ID\" > %1").arg(letzterKunde));
    }
    if (!gespeichert) {
        std::fprintf(stderr, "Speichern fehlgeschlagen: %s\n", qPrintable(d.texte.join('|')));
        return 1;
    }
    return 0;
}
