#pragma once

#include "dialoge.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// Dialogs for tests: record every box that would have been shown and answer from a script.
class SkriptDialoge : public Dialoge {
public:
    struct Aufruf {
        QString art;   // "meldung", "hinweis", "frage", "eingabe", "piep"
        QString titel; // as shown (empty title replaced by the application title)
        QString text;
        Symbol symbol = Symbol::Kein;
        QString vorgabe; // eingabe: the pre-filled answer
        bool jaIstStandard = false;
    };

    SkriptDialoge();           // installs itself
    ~SkriptDialoge() override; // restores the real dialogs

    QList<Aufruf> aufrufe;
    QList<bool> fragAntworten;                      // popped by frage(); default Yes
    QList<std::optional<QString>> eingabeAntworten; // popped by eingabe(); default cancel

    void meldung(const QString& text) override;
    void hinweis(const QString& text, Symbol symbol, const QString& titel) override;
    bool frage(const QString& text, const QString& titel, Symbol symbol,
               bool jaIstStandard) override;
    std::optional<QString> eingabe(const QString& prompt, const QString& titel,
                                   const QString& vorgabe) override;
    void piep() override;

    // Texts of all calls, in order.
    QStringList texte() const;
};

// A fresh database of the current layout in a temporary folder; global().DbPfad and AppPfad point
// into it while it lives.
class TestDatenbank {
public:
    explicit TestDatenbank(bool demo = false);
    ~TestDatenbank();
    QString pfad() const { return m_pfad; }
    QString verzeichnis() const { return m_dir.path(); }
    // Runs one SQL statement on its own connection; fails the test on error.
    void sql(const QString& statement);
    // First column of the first row of a query (invalid QVariant when no row).
    QVariant wert(const QString& abfrage);

private:
    QTemporaryDir m_dir;
    QString m_pfad;
};

// Points the settings store at a temporary home for the test process.
void isoliereEinstellungen();
