#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Every message box, question and input box of the program goes through this interface, so that
// tests can script the answers and record what was shown.
class Dialoge {
public:
    enum class Symbol { Kein, Information, Frage, Ausruf, Kritisch };

    virtual ~Dialoge() = default;

    // Information message titled "Mitteilung!" with an information icon and an OK button.
    virtual void meldung(const QString& text) = 0;
    // Plain box with an OK button; an empty title shows the application title.
    virtual void hinweis(const QString& text, Symbol symbol = Symbol::Kein,
                         const QString& titel = QString()) = 0;
    // Yes/No question; returns true for Yes. An empty title shows the application title.
    virtual bool frage(const QString& text, const QString& titel = QString(),
                       Symbol symbol = Symbol::Frage, bool jaIstStandard = true) = 0;
    // A question with buttons of its own (captions, left to right, "&" marks the access key):
    // the index of the button chosen. standard is the default button; abbruch is what Escape and
    // the box's close button give.
    virtual int wahl(const QString& /*text*/, const QString& /*titel*/, Symbol /*symbol*/,
                     const QStringList& /*knoepfe*/, int /*standard*/, int abbruch) {
        return abbruch;
    }
    // Characters of a typed path that an input box shows at least, besides its whole title.
    static constexpr int kSichtbareZeichen = 80;
    // Input box; std::nullopt when cancelled.
    virtual std::optional<QString> eingabe(const QString& prompt, const QString& titel,
                                           const QString& vorgabe) = 0;
    virtual void piep() = 0;
    // Save-file dialog (it asks itself before an existing file is replaced): the chosen path, or
    // std::nullopt when cancelled. vorschlag is the suggested path, filter e.g. "PDF (*.pdf)".
    virtual std::optional<QString>
    speicherort(const QString& /*titel*/, const QString& /*vorschlag*/, const QString& /*filter*/) {
        return std::nullopt;
    }
};

// Message boxes through QMessageBox and QInputDialog.
class QtDialoge : public Dialoge {
public:
    void meldung(const QString& text) override;
    void hinweis(const QString& text, Symbol symbol, const QString& titel) override;
    bool frage(const QString& text, const QString& titel, Symbol symbol,
               bool jaIstStandard) override;
    int wahl(const QString& text, const QString& titel, Symbol symbol, const QStringList& knoepfe,
             int standard, int abbruch) override;
    std::optional<QString> eingabe(const QString& prompt, const QString& titel,
                                   const QString& vorgabe) override;
    void piep() override;
    std::optional<QString> speicherort(const QString& titel, const QString& vorschlag,
                                       const QString& filter) override;
};

// A typed text as a message quotes it: a long one is cut after 50 characters and marked with "…",
// so that the message box still fits on the screen.
QString zitat(const QString& text);

// The dialogs in use (QtDialoge unless a test installed its own).
Dialoge& dialoge();
// Installs d (not owned); nullptr restores the real dialogs.
void setzeDialoge(Dialoge* d);
