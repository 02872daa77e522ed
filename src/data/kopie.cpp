// Copying a whole database from the shared file to a server or back.
#include "anweisung.h"
#include "datenbank.h"
#include "ort.h"
#include "planung.h"
#include "schema.h"
#include "treiber.h"
#include "verbindung.h"

#include <QSqlError>
#include <QSqlQuery>

namespace schema {

namespace {

struct Kopie {
    Verbindung& von;
    Verbindung& nach;
    QString fehler;
    QStringList bericht;

    bool sql(const QString& text) {
        QSqlQuery z(nach.db());
        if (z.exec(text))
            return true;
        fehler = nach.fehlerVon(z).beschreibung;
        return false;
    }

    // The fields of a table at both ends must agree.
    QStringList felder(const QString& tabelle) {
        DbFehler f;
        const QList<Spalte> a = von.spalten(tabelle, &f);
        if (f.istFehler()) {
            fehler = f.beschreibung;
            return {};
        }
        const QList<Spalte> b = nach.spalten(tabelle, &f);
        QStringList n, m;
        for (const Spalte& s : a)
            n << s.name;
        for (const Spalte& s : b)
            m << s.name;
        // A file made before the order number: the copy numbers its orders in stored order.
        if (n + QStringList{kAuftragsnummer} == m && eigenesFeld(tabelle, kAuftragsnummer))
            return n;
        if (n != m) {
            fehler =
                QStringLiteral("Die Felder der Tabelle %1 stimmen nicht überein.").arg(tabelle);
            return {};
        }
        return n;
    }

    static QString spaltenSql(const QString& schluessel, const QStringList& felder) {
        QStringList s{schluessel};
        for (const QString& f : felder)
            s << q(f);
        return s.join(QStringLiteral(", "));
    }

    // Writes every row lesen reads (its values from column ab on, anzahl of them) with the
    // prepared schreiben, counting them in n; then brings the target's counters of table name up
    // to what was copied.
    bool uebertrage(const QString& name, Anweisung& lesen, QSqlQuery& schreiben, int ab, int anzahl,
                    qint64& n) {
        while (lesen.schritt()) {
            for (int i = 0; i < anzahl; ++i)
                schreiben.bindValue(i, lesen.wert(ab + i));
            if (!schreiben.exec()) {
                fehler = nach.fehlerVon(schreiben).beschreibung;
                return false;
            }
            ++n;
        }
        if (!lesen.ok()) {
            fehler = lesen.fehler().beschreibung;
            return false;
        }
        for (const auto& [sql, werte] : treiberFuer(nach.ort())->zaehlerNachKopie(name)) {
            QSqlQuery z(nach.db());
            z.prepare(sql);
            for (const QVariant& w : werte)
                z.addBindValue(w);
            if (!z.exec()) {
                fehler = nach.fehlerVon(z).beschreibung;
                return false;
            }
        }
        return true;
    }

    // Copies one table, rows in their stored order, each with its hidden key.
    bool tabelle(const QString& name) {
        const QStringList f = felder(name);
        if (f.isEmpty())
            return false;
        Anweisung lesen(von, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(spaltenSql(von.schluessel(), f), q(name), von.schluessel()));
        QSqlQuery schreiben(nach.db());
        // A counter that is the row key itself takes the key's value.
        const bool ohneSchluessel = treiberFuer(nach.ort())->zaehlerIstSchluessel(name);
        const int ab = ohneSchluessel ? 1 : 0;
        QStringList spalten = spaltenSql(nach.schluessel(), f).split(QStringLiteral(", "));
        if (ohneSchluessel)
            spalten.removeFirst();
        if (!schreiben.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(
                        q(name), spalten.join(QStringLiteral(", ")),
                        QStringList(spalten.size(), QStringLiteral("?")).join(QLatin1Char(','))))) {
            fehler = nach.fehlerVon(schreiben).beschreibung;
            return false;
        }
        qint64 n = 0;
        if (!uebertrage(name, lesen, schreiben, ab, f.size() + 1 - ab, n))
            return false;
        return pruefe(name, f, n);
    }

    // A table of the program's own (status, history): every column as it is, rows in the order
    // of the first column, which is its key at both ends.
    bool eigeneTabelle(const QString& name) {
        const QStringList f = felder(name);
        if (f.isEmpty())
            return false;
        QStringList spalten;
        for (const QString& s : f)
            spalten << q(s);
        const QString liste = spalten.join(QStringLiteral(", "));
        Anweisung lesen(
            von,
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(liste, q(name), spalten.first()));
        QSqlQuery schreiben(nach.db());
        if (!schreiben.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(q(name), liste,
                         QStringList(f.size(), QStringLiteral("?")).join(QLatin1Char(','))))) {
            fehler = nach.fehlerVon(schreiben).beschreibung;
            return false;
        }
        qint64 n = 0;
        if (!uebertrage(name, lesen, schreiben, 0, f.size(), n))
            return false;
        Anweisung zahl(nach, QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(name)));
        if (!zahl.schritt() || zahl.ganzzahl(0) != n) {
            fehler = QStringLiteral("Die Tabelle %1 hat nach dem Kopieren eine andere Zahl "
                                    "von Datensätzen.")
                         .arg(name);
            return false;
        }
        while (zahl.schritt()) {
        }
        bericht << QStringLiteral("%1: %2 Datensätze").arg(name).arg(n);
        return true;
    }

    // The counter of the order numbers goes with the orders: no number the source ever gave is
    // given again at the copy (the order that held the highest one may be deleted).
    bool zaehler() {
        Anweisung lesen(von, von.letzteNummerSql());
        if (!lesen.schritt()) {
            fehler = lesen.ok() ? QStringLiteral("Der Zähler der Auftragsnummern fehlt.")
                                : lesen.fehler().beschreibung;
            return false;
        }
        const qint64 letzte = lesen.ganzzahl(0);
        while (lesen.schritt()) {
        }
        Anweisung setzen(nach, nach.nummerMindestensSql());
        setzen.binde({letzte});
        while (setzen.schritt()) {
        }
        if (!setzen.ok()) {
            fehler = setzen.fehler().beschreibung;
            return false;
        }
        return true;
    }

    static bool gleich(const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        return a.toString() == b.toString();
    }

    // Reads both tables again in stored order and compares count and every value.
    bool pruefe(const QString& name, const QStringList& f, qint64 erwartet) {
        Anweisung a(von, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                             .arg(spaltenSql(von.schluessel(), f), q(name), von.schluessel()));
        Anweisung b(nach, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(spaltenSql(nach.schluessel(), f), q(name), nach.schluessel()));
        qint64 n = 0;
        for (;;) {
            const bool hatA = a.schritt();
            const bool hatB = b.schritt();
            if (hatA != hatB) {
                fehler = QStringLiteral("Die Tabelle %1 hat nach dem Kopieren eine andere Zahl "
                                        "von Datensätzen.")
                             .arg(name);
                return false;
            }
            if (!hatA)
                break;
            ++n;
            for (int i = 1; i <= f.size(); ++i) {
                if (!gleich(a.wert(i), b.wert(i))) {
                    fehler = QStringLiteral("Der Datensatz %1 der Tabelle %2 weicht nach dem "
                                            "Kopieren ab.")
                                 .arg(n)
                                 .arg(name);
                    return false;
                }
            }
        }
        if (!a.ok() || !b.ok()) {
            fehler = (!a.ok() ? a.fehler() : b.fehler()).beschreibung;
            return false;
        }
        if (n != erwartet) {
            fehler = QStringLiteral("Die Tabelle %1: %2 von %3 Datensätzen kopiert.")
                         .arg(name)
                         .arg(n)
                         .arg(erwartet);
            return false;
        }
        bericht << QStringLiteral("%1: %2 Datensätze").arg(name).arg(n);
        return true;
    }
};

} // namespace

bool kopiereDatenbank(const QString& quelle, const QString& ziel, QString* fehler,
                      QString* meldung) {
    const Datenbankort zielOrt = Datenbankort::aus(ziel);
    const Datenbankort quellOrt = Datenbankort::aus(quelle);
    QString grund;
    // A place that holds a password is never repeated in a message.
    for (const Datenbankort* o : {&quellOrt, &zielOrt}) {
        if (!o->gueltig()) {
            if (fehler)
                *fehler = o->fehler();
            return false;
        }
    }
    auto melde = [&](const QString& text) {
        if (fehler)
            *fehler = QStringLiteral("Die Datenbank konnte nicht von %1 nach %2 kopiert werden: %3")
                          .arg(quelle, ziel, text);
        return false;
    };
    Verbindung von(quelle);
    if (!von.ok())
        return melde(von.fehler().beschreibung);
    if (!zielOrt.gueltig())
        return melde(zielOrt.fehler());

    // The copy is written where the target's driver builds it (the file: under a name of its
    // own, given the target's name only when complete).
    const std::unique_ptr<Treiber> treiber = treiberFuer(zielOrt);
    const QString neu = treiber->neueKopie(zielOrt, &grund);
    if (neu.isEmpty())
        return melde(grund);
    bool ok = false;
    QStringList bericht;
    {
        Verbindung nach(neu);
        Kopie k{von, nach, {}, {}};
        ok = nach.ok();
        if (!ok)
            k.fehler = nach.fehler().beschreibung;
        {
            // The layout just created is part of the same step: emptied and filled in one
            // transaction (the file target is not yet under its name), which may take long.
            Schreibtransaktion t(nach, 0);
            ok = ok && t.ok();
            if (ok && !t.ok())
                k.fehler = t.fehler().beschreibung;
            for (const QString& sql : treiber->vorKopie())
                ok = ok && k.sql(sql);
            for (const QString& name : tabellenNamen()) {
                ok = ok && k.sql(QStringLiteral("DELETE FROM %1").arg(q(name)));
                ok = ok && k.tabelle(name);
            }
            if (ok && von.mitAuftragsnummer() && nach.mitAuftragsnummer()) {
                for (const QString& name : eigeneTabellen()) {
                    ok = ok && k.sql(QStringLiteral("DELETE FROM %1").arg(q(name)));
                    ok = ok && k.eigeneTabelle(name);
                }
                ok = ok && k.zaehler();
            }
            // The planning tables, where the source has them (an older one may not): their
            // fields only, the first one being each row's key.
            for (const QString& name : planung::tabellen()) {
                DbFehler f;
                if (!ok || von.spalten(name, &f).isEmpty())
                    continue;
                ok = ok && k.sql(QStringLiteral("DELETE FROM %1").arg(q(name)));
                ok = ok && k.eigeneTabelle(name);
            }
            for (const QString& sql : treiber->nachKopie())
                ok = ok && k.sql(sql);
            ok = ok && t.commit();
            if (!ok && k.fehler.isEmpty())
                k.fehler = t.fehler().beschreibung;
        }
        grund = k.fehler;
        bericht = k.bericht;
    }
    ok = ok && treiber->gibKopieIhrenPlatz(neu, zielOrt, &grund);
    if (!ok) {
        const QStringList leeren = treiber->verwirfKopie(neu);
        if (!leeren.isEmpty()) {
            Verbindung nach(ziel);
            for (const QString& sql : leeren)
                QSqlQuery(nach.db()).exec(sql);
        }
    }
    if (!ok)
        return melde(grund);
    {
        // The copy stands either way: a failure here is only reported.
        std::unique_ptr<Verbindung> nach;
        for (const QString& name : tabellenNamen()) {
            const QStringList anweisungen = treiber->auffrischen(name);
            if (anweisungen.isEmpty())
                continue;
            if (!nach)
                nach = std::make_unique<Verbindung>(ziel);
            bool gut = true;
            for (const QString& sql : anweisungen) {
                QSqlQuery z(nach->db());
                if (!z.exec(sql)) {
                    // What a server does here is its VACUUM ANALYZE.
                    bericht << QStringLiteral("Hinweis: VACUUM ANALYZE %1 nicht ausgeführt: %2")
                                   .arg(name, nach->fehlerVon(z).beschreibung);
                    gut = false;
                    break;
                }
            }
            if (!gut)
                break;
        }
    }
    if (meldung)
        *meldung = bericht.join(QLatin1Char('\n'));
    return true;
}

} // namespace schema
