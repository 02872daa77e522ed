/*
 * Keeps at most one notice window through a guarded pointer: zeige first deletes any earlier one,
 * builds a fresh frmMelde, centres and shows it, then runs pending events once so it paints before
 * the caller's long work starts. Closing the window deletes it (WA_DeleteOnClose), and the
 * QPointer then reads nullptr.
 */
#include "melde.h"

#include "dialoge.h"
#include "twips.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {
QPointer<frmMelde> g_melde;
}

frmMelde::frmMelde(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmMelde"));
    setWindowTitle(QStringLiteral("Meldung"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsZuPixel(4680), twipsZuPixel(930));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(360, 240, 3735, 495));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    Label1->setFont(f);
}

frmMelde* Melde::zeige(const QString& text) {
    entlade();
    g_melde = new frmMelde;
    g_melde->Label1->setText(text);
    zentriere(g_melde);
    g_melde->show();
    QApplication::processEvents();
    return g_melde;
}

void Melde::entlade() {
    if (g_melde) {
        g_melde->hide();
        delete g_melde.data();
    }
}

frmMelde* Melde::fenster() {
    return g_melde;
}

void Meldung(const QString& text) {
    dialoge().meldung(text);
}

void zentriere(QWidget* w) {
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect frei = s->availableGeometry();
    QRect r = w->frameGeometry();
    // Before the window has a frame, frameGeometry may be narrower than the widget, so the
    // widget's own size is used instead.
    if (r.width() < w->width())
        r.setSize(w->size());
    w->move(frei.center().x() - r.width() / 2, frei.center().y() - r.height() / 2);
}
