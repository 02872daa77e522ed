#include "tippen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QShortcutEvent>

namespace {

// Hands a focus-in by Tab or Shift+Tab on as a plain one: the box keeps its cursor and does not
// select its text.
class OhneAuswahl : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason grund = static_cast<QFocusEvent*>(e)->reason();
        if (grund != Qt::TabFocusReason && grund != Qt::BacktabFocusReason)
            return false;
        QFocusEvent schlicht(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(o, &schlicht);
        return true;
    }
};

// Gives a button the focus when its access key is pressed; the button then clicks itself.
class FokusMitZugriffstaste : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
            auto* knopf = static_cast<QAbstractButton*>(o);
            if (knopf->isEnabled() && knopf->focusPolicy() != Qt::NoFocus)
                knopf->setFocus(Qt::ShortcutFocusReason);
        }
        return false;
    }
};

OhneAuswahl* filter() {
    static auto* f = new OhneAuswahl(QCoreApplication::instance());
    return f;
}

} // namespace

void ohneAuswahlBeimTab(QLineEdit* feld) {
    feld->installEventFilter(filter());
}

void alsTippfeld(QComboBox* feld) {
    feld->setEditable(true);
    feld->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer the box neither completes inline nor matches its list ignoring case
    // when the clerk leaves it.
    feld->setCompleter(nullptr);
    // The combo box passes its focus-in on to its line edit.
    feld->installEventFilter(filter());
}

void fokusMitZugriffstaste(QAbstractButton* knopf) {
    static auto* f = new FokusMitZugriffstaste(QCoreApplication::instance());
    knopf->installEventFilter(f);
}
