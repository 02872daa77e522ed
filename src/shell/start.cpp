#include "start.h"

#include "datenbankmenu.h"
#include "dialoge.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "frmpause.h"
#include "frmstart.h"
#include "schema.h"
#include "sicherungslauf.h"
#include "startzustand.h"
#include "verbindung.h"
#include "vorgaben.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlQuery>
#include <QTranslator>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

#ifdef VARDEL_MIT_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#ifndef VARDEL_VERSION_MAJOR
#error "VARDEL_VERSION_MAJOR/MINOR/REVISION come from the project version in CMake"
#endif

namespace {

Programmstarter g_starter;

bool echterStart(const QString& programm, const QStringList& argumente, QString* fehler) {
    QProcess p;
    p.setProgram(programm);
    p.setArguments(argumente);
    if (p.startDetached())
        return true;
    if (fehler)
        *fehler = p.errorString();
    return false;
}

// ---- single instance: a one-line request and a one-line answer ----
const QByteArray kAnfrage = QByteArrayLiteral("nach-vorn\n");
const QByteArray kAntwort = QByteArrayLiteral("ok\n");
constexpr int kVerbindenMs = 2000;
constexpr int kAntwortMs = 10000;

// Only a process of the same user may ask for (or answer) the front: an abstract socket name
// carries no file permissions.
bool gleicherBenutzer(qintptr deskriptor) {
    struct ucred cred {};
    socklen_t laenge = sizeof(cred);
    if (getsockopt(static_cast<int>(deskriptor), SOL_SOCKET, SO_PEERCRED, &cred, &laenge) != 0)
        return false;
    return cred.uid == getuid();
}

#ifdef VARDEL_MIT_XCB
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// On X11 a program that is not in the foreground is not allowed to take the focus with its own
// (older) event time, so activateWindow() alone leaves the window behind. The user has just
// started the program again, which is a request for this window: ask the window manager as a
// pager would, or set the focus directly when there is none.
void x11Vorholen(QWidget* w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const auto fenster = static_cast<xcb_window_t>(w->winId());
    xcb_query_tree_reply_t* baum = xcb_query_tree_reply(c, xcb_query_tree(c, fenster), nullptr);
    if (!baum)
        return;
    const xcb_window_t wurzel = baum->root;
    free(baum);

    const xcb_atom_t aktiv = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t pruef = atom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* wm = xcb_get_property_reply(
        c, xcb_get_property(c, 0, wurzel, pruef, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool mitFensterverwaltung = wm && xcb_get_property_value_length(wm) > 0;
    free(wm);

    if (mitFensterverwaltung && aktiv != xcb_atom_t(XCB_ATOM_NONE)) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = fenster;
        e.type = aktiv;
        e.data.data32[0] = 2; // source: pager, i.e. on the user's request
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, wurzel,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, fenster, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}
#endif

} // namespace

// ---------------------------------------------------------------------------------------------
// Module procedures

void Initialisieren(frmStart* hauptfenster, const QString& appPfad) {
    Startzustand& g = global();
    g = Startzustand{}; // table and error-file names
    g.AppPfad = appPfad;

    // The error-file entries are shown only while the first error file exists.
    if (hauptfenster && !DateiVorhanden(g.datenVerzeichnis() + g.FehlerLog))
        hauptfenster->setzeFehlerEintraegeSichtbar(false);

    g.DbPfad = einstellung::wirksamerDatenbankPfad(g.AppPfad);
}

bool VersionPruefen() {
    // The connection opens read-write without ever creating the file; a missing file, a
    // directory or a file that is not a database fails here. The first record is the one in
    // table order.
    Verbindung v(global().DbPfad);
    if (!v.ok())
        return false;
    QSqlQuery q(v.db()); // ends before the connection does
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
            .arg(schema::q(QStringLiteral("Version")), schema::q(QStringLiteral("T_Version")));
    if (!q.exec(sql) || !q.next())
        return false;
    const QVariant wert = q.value(0);
    return wert.typeId() == QMetaType::QString && wert.toString() == schema::kVersion;
}

void Warten(qint16 anzahl) {
    for (int i = 0; i < anzahl; ++i)
        for (int j = 0; j < 1000; ++j)
            QCoreApplication::processEvents();
}

bool DateiVorhanden(const QString& pfad) {
    if (pfad.isEmpty())
        return false;
    const QFileInfo info(pfad); // taken literally: no wildcard expansion
    return info.exists() && info.isFile() && !info.isHidden();
}

QString Beschriftung(int major, int minor, int revision) {
    return QStringLiteral("Auftragserstellung Ver. [%1.%2.%3]")
        .arg(major)
        .arg(minor)
        .arg(revision, 4, 10, QLatin1Char('0'));
}

QString Beschriftung() {
    return Beschriftung(VARDEL_VERSION_MAJOR, VARDEL_VERSION_MINOR, VARDEL_VERSION_REVISION);
}

bool ladeQtUebersetzung() {
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Wrong-version dialog

void setzeProgrammstarter(Programmstarter starter) {
    g_starter = std::move(starter);
}

FalscheVersion FalscheVersionDialog(const QString& appPfad) {
    const QString frage = QStringLiteral("Falsche Version, wollen Sie von") + vbCrLf + vbCrLf +
                          QStringLiteral("eine alte Version importieren[JA] oder den Pfad "
                                         "eingeben [NEIN] ?");
    if (dialoge().frage(frage, QStringLiteral("Warnung!"), Dialoge::Symbol::Kein, true)) {
        const QString programm = appPfad + QStringLiteral("/import");
        QString fehler;
        const bool ok = g_starter ? g_starter(programm, {QStringLiteral("/i")}, &fehler)
                                  : echterStart(programm, {QStringLiteral("/i")}, &fehler);
        if (ok)
            return FalscheVersion::ImportGestartet;
        QString text =
            QStringLiteral("Das Importprogramm konnte nicht gestartet werden:") + vbCrLf + programm;
        if (!fehler.isEmpty())
            text += vbCrLf + vbCrLf + fehler;
        dialoge().hinweis(text, Dialoge::Symbol::Kritisch);
        return FalscheVersion::ImportFehlgeschlagen;
    }

    if (DatenbankMenue::DatenbankPfadAbfragen())
        return FalscheVersion::PfadGespeichert;
    return FalscheVersion::EingabeFehler;
}

// ---------------------------------------------------------------------------------------------
// Single instance

QString Einzelinstanz::standardName() {
    const QString vorgabe = qEnvironmentVariable("VARDEL_INSTANZNAME");
    if (!vorgabe.isEmpty())
        return vorgabe;
    return kAppTitel + QString::number(getuid());
}

Einzelinstanz::Einzelinstanz(const QString& name, QObject* parent) : QObject(parent), m_name(name) {
    vorholen = [] { holeNachVorn(); };
}

Einzelinstanz::~Einzelinstanz() = default;

bool Einzelinstanz::TestAppAktiv() {
    // Two starts at the same moment: the one that loses the name asks the other.
    for (int versuch = 0; versuch < 3; ++versuch) {
        if (frageLaufendeInstanz())
            return true;
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(m_name)) {
            m_server = server;
            connect(m_server, &QLocalServer::newConnection, this, &Einzelinstanz::neueVerbindung);
            return false;
        }
        const bool belegt = server->serverError() == QAbstractSocket::AddressInUseError;
        delete server;
        if (!belegt)
            return false; // no local sockets at all: run without the test
    }
    return false;
}

bool Einzelinstanz::frageLaufendeInstanz() {
    QLocalSocket s;
    s.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    s.connectToServer(m_name);
    if (!s.waitForConnected(kVerbindenMs))
        return false;
    if (!gleicherBenutzer(s.socketDescriptor()))
        return false; // the name is held by another user: not our program
    s.write(kAnfrage);
    s.flush();
    QByteArray antwort;
    while (!antwort.contains('\n') && s.waitForReadyRead(kAntwortMs))
        antwort += s.readAll();
    if (antwort != kAntwort) {
        dialoge().hinweis(QStringLiteral("Das Programm läuft bereits, konnte aber nicht in den "
                                         "Vordergrund geholt werden."),
                          Dialoge::Symbol::Kritisch);
    }
    return true;
}

void Einzelinstanz::neueVerbindung() {
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        if (!gleicherBenutzer(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] { anfrageLesen(s); });
        if (s->bytesAvailable() > 0)
            anfrageLesen(s);
    }
}

void Einzelinstanz::anfrageLesen(QLocalSocket* s) {
    if (!s->canReadLine())
        return;
    const QByteArray zeile = s->readLine(64);
    if (zeile == kAnfrage) {
        if (vorholen)
            vorholen();
        emit vorholenAngefordert();
        s->write(kAntwort);
        s->flush();
    }
    s->disconnectFromServer();
}

void holeNachVorn() {
    QWidget* ziel = QApplication::activeModalWidget();
    if (!ziel) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmStart*>(w) && w->isVisible()) {
                ziel = w;
                break;
            }
        }
    }
    if (!ziel) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isWindow() && w->isVisible()) {
                ziel = w;
                break;
            }
        }
    }
    if (!ziel)
        return;
    if (ziel->isMinimized())
        ziel->setWindowState((ziel->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    ziel->raise();
    ziel->activateWindow();
#ifdef VARDEL_MIT_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x11Vorholen(ziel);
#endif
}

// ---------------------------------------------------------------------------------------------
// Start-up sequence

Programmstart::Programmstart(const QString& appPfad, const QString& instanzName)
    : m_appPfad(appPfad), m_instanz(instanzName) {}

Programmstart::~Programmstart() {
    delete m_pause.data();
    delete m_haupt.data();
}

frmStart* Programmstart::hauptfenster() const {
    return m_haupt.data();
}

frmPause* Programmstart::startbild() const {
    return m_pause.data();
}

bool Programmstart::Form_Load() {
    // 1. Another instance runs: it has come to the front; nothing of this one is shown.
    if (m_instanz.TestAppAktiv()) {
        m_rueckgabe = 0;
        return false;
    }

    // 2. Start-up picture, not modal; it stays until the main window is shown.
    m_pause = new frmPause(m_appPfad + QStringLiteral("/wann_001.dll"));
    m_pause->show();

    // 3. The main window, loaded and hidden, opens maximized.
    m_haupt = new frmStart;
    m_haupt->setWindowState(Qt::WindowMaximized);

    // 4. and 5.
    Initialisieren(m_haupt, m_appPfad);
    if (!VersionPruefen()) {
        // 6. The start-up picture stays beneath the dialogs; the program ends afterwards.
        const FalscheVersion e = FalscheVersionDialog(m_appPfad);
        m_rueckgabe = e == FalscheVersion::ImportFehlgeschlagen ? 1 : 0;
        return false;
    }

    // 7.
    UhrzeitEinrichten(m_haupt->eingabe->CmbAusAb);
    WannenEinrichten(m_haupt->eingabe->CmbWanVor);
    m_haupt->Start();
    m_haupt->setWindowTitle(Beschriftung());
    Warten(40);
    m_haupt->show();
    delete m_pause.data();
    // The first start of a day backs the database up in the background.
    sicherungslauf::automatisch(global().DbPfad);
    return true;
}
