#include "start.h"

#include "arbeitsplatz.h"
#include "aufbewahrungsfenster.h"
#include "datenbank.h"
#include "datenbankmenu.h"
#include "dialoge.h"
#include "eingabe.h"
#include "einstellungen.h"
#include "frmpause.h"
#include "frmstart.h"
#include "melde.h"
#include "pruefung.h"
#include "sicherungslauf.h"
#include "startzustand.h"
#include "verbindung.h"
#include "vorgaben.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStatusBar>
#include <QTranslator>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop warten;
    QObject::connect(&p, &QProcess::finished, &warten, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &warten, [&warten](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            warten.quit();
    });
    p.start();
    if (!p.waitForStarted(10000)) {
        if (fehler)
            *fehler = p.errorString();
        return false;
    }
    // Its dialogs are the clerk's work now: the program's windows only paint meanwhile, and the
    // start-up picture steps aside so that nothing covers them.
    QList<QPointer<QWidget>> versteckt;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() == Qt::SplashScreen) {
            w->hide();
            versteckt.append(w);
        }
    }
    warten.exec(QEventLoop::ExcludeUserInputEvents);
    for (const QPointer<QWidget>& w : versteckt)
        if (w)
            w->show();
    return true;
}

// ---- single instance: a one-line request and a one-line answer ----
const QByteArray kAnfrage = QByteArrayLiteral("nach-vorn\n");
const QByteArray kAntwort = QByteArrayLiteral("ok\n");
constexpr int kVerbindenMs = 2000;
constexpr int kAntwortMs = 10000;

// Only a process of the same user may ask for (or answer) the front.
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

bool Initialisieren(frmStart* hauptfenster, const QString& appPfad, QString* fehler) {
    Startzustand& g = global();
    g = Startzustand{}; // table and error-file names
    g.AppPfad = appPfad;

    // The error-file entries are shown only while the first error file exists.
    if (hauptfenster && !DateiVorhanden(g.datenVerzeichnis() + g.FehlerLog))
        hauptfenster->setzeFehlerEintraegeSichtbar(false);

    QString grund;
    g.DbPfad = einstellung::wirksamerDatenbankPfad(g.AppPfad, &grund);
    if (fehler)
        *fehler = grund;
    return grund.isEmpty();
}

bool VersionPruefen(bool* nurLesen) {
    return VersionPruefen(nurLesen, nullptr);
}

bool VersionPruefen(bool* nurLesen, QString* unerreichbar) {
    return VersionPruefen(nurLesen, unerreichbar, nullptr);
}

bool VersionPruefen(bool* nurLesen, QString* unerreichbar, QString* grund) {
    // The file is never created; a missing file, a directory, a file that is not a database, a
    // T_Version that is not a table, a layout without the fields the program writes, and a check
    // that does not end within a few seconds all give false. The first record is the one in table
    // order.
    const schema::Befund b = schema::pruefeDatenbank(global().DbPfad);
    if (nurLesen)
        *nurLesen = b.passt && b.nurLesen;
    if (unerreichbar)
        *unerreichbar = b.unerreichbar;
    if (grund)
        *grund = b.grund;
    return b.passt;
}

bool VersionPruefen() {
    return VersionPruefen(nullptr);
}

namespace {

// Ends a pause once its window has been exposed and the paint that follows has run.
class AufsBildWarten : public QObject {
public:
    explicit AufsBildWarten(QEventLoop* schleife) : m_schleife(schleife) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose)
            QMetaObject::invokeMethod(m_schleife, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop* m_schleife;
};

bool aufDemSchirm(QWidget* bild) {
    return bild->isVisible() && bild->windowHandle() && bild->windowHandle()->isExposed();
}

} // namespace

void Warten(qint16 anzahl, const QElapsedTimer* seit, QWidget* bild) {
    if (anzahl <= 0)
        return;
    QCoreApplication::processEvents();
    if (bild && (!bild->isVisible() || aufDemSchirm(bild)))
        return; // the picture is painted (or not shown at all): its moment has been
    const qint64 rest = anzahl - (seit && seit->isValid() ? seit->elapsed() : 0);
    if (rest <= 0)
        return;
    // The event loop sleeps until the next event or the end of the pause.
    QEventLoop schleife;
    QTimer::singleShot(std::chrono::milliseconds(rest), Qt::PreciseTimer, &schleife,
                       &QEventLoop::quit);
    AufsBildWarten beobachter(&schleife);
    if (bild)
        bild->windowHandle()->installEventFilter(&beobachter);
    schleife.exec();
}

bool DateiVorhanden(const QString& pfad) {
    if (pfad.isEmpty())
        return false;
    const QFileInfo info(pfad); // taken literally: no wildcard expansion
    return info.exists() && info.isFile() && !info.isHidden();
}

QString nurLesenText(const QString& pfad) {
    return QStringLiteral("Die Datenbank") + vbCrLf + pfad + vbCrLf +
           QStringLiteral("kann von diesem Arbeitsplatz aus nur gelesen werden.") + vbCrLf +
           vbCrLf + QStringLiteral("Nachschlagen und Drucken sind möglich, Speichern nicht.");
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

void IndexeErgaenzen(const QString& dbPfad) {
    if (schema::fehlendeIndexe(dbPfad) <= 0)
        return;
    Melde::zeige(QStringLiteral("Prüfe Daten !"));
    schema::legeIndexeAn(dbPfad);
    Melde::entlade();
}

FalscheVersion FalscheVersionDialog(const QString& appPfad, const QString& unerreichbar) {
    bool importieren = false;
    if (unerreichbar.isEmpty()) {
        const QString frage = QStringLiteral("Falsche Version, wollen Sie von") + vbCrLf + vbCrLf +
                              QStringLiteral("eine alte Version importieren[JA] oder den Pfad "
                                             "eingeben [NEIN] ?");
        importieren =
            dialoge().frage(frage, QStringLiteral("Warnung!"), Dialoge::Symbol::Kein, true);
    } else {
        // A server that is stopped or a network that is down may be back in a moment.
        const QString text = QStringLiteral("Die Datenbank ist nicht erreichbar:") + vbCrLf +
                             vbCrLf + unerreichbar + vbCrLf + vbCrLf +
                             QStringLiteral("Wollen Sie es wiederholen, eine alte Version "
                                            "importieren oder den Pfad eingeben?");
        const int wahl =
            dialoge().wahl(text, QStringLiteral("Warnung!"), Dialoge::Symbol::Kritisch,
                           {QStringLiteral("&Wiederholen"), QStringLiteral("&Importieren"),
                            QStringLiteral("&Pfad eingeben"), QStringLiteral("&Beenden")},
                           0, 3);
        if (wahl == 0)
            return FalscheVersion::Wiederholen;
        if (wahl != 1 && wahl != 2)
            return FalscheVersion::Beendet;
        importieren = wahl == 1;
    }
    if (importieren) {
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
    return kAppTitel;
}

QString Einzelinstanz::privaterOrdner() {
    // A folder only this user can create entries in: owned by the user, no rights for others, not
    // a link. The runtime folder of the session is such a folder; without one, a folder of that
    // kind in the user's cache folder.
    const auto sicher = [](const QString& ordner) {
        struct stat st {};
        return !ordner.isEmpty() && QDir::isAbsolutePath(ordner) &&
               ::lstat(QFile::encodeName(ordner).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    };
    const QString laufzeit = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (sicher(laufzeit))
        return laufzeit;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/Korvelin");
    QDir().mkpath(QFileInfo(cache).path());
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    return sicher(cache) ? cache : QString();
}

Einzelinstanz::Einzelinstanz(const QString& name, QObject* parent) : QObject(parent) {
    vorholen = [] { holeNachVorn(); };
    if (QDir::isAbsolutePath(name)) {
        m_pfad = name;
    } else {
        const QString ordner = privaterOrdner();
        if (!ordner.isEmpty())
            m_pfad = ordner + QLatin1Char('/') + name;
    }
}

Einzelinstanz::~Einzelinstanz() {
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;
    }
    if (m_sperre >= 0)
        ::close(m_sperre); // lets the next start have the name
}

bool Einzelinstanz::TestAppAktiv() {
    if (m_pfad.isEmpty()) {
        dialoge().hinweis(QStringLiteral("Für den Test auf ein schon laufendes Programm fehlt ein "
                                         "eigener Ordner dieses Benutzers (XDG_RUNTIME_DIR)."),
                          Dialoge::Symbol::Ausruf);
        return false;
    }
    // The running instance holds a lock on "<name>.lock" for its whole run (the system lets it go
    // when the process ends, even by a crash) and listens on the socket "<name>" beside it. Only
    // this user can create either in the private folder.
    const QByteArray sperre = QFile::encodeName(m_pfad + QStringLiteral(".lock"));
    const int fd = ::open(sperre.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        dialoge().hinweis(QStringLiteral("Der Test auf ein schon laufendes Programm ist nicht "
                                         "möglich:") +
                              vbCrLf + QString::fromLocal8Bit(std::strerror(errno)),
                          Dialoge::Symbol::Ausruf);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_sperre = fd;
        QLocalServer::removeServer(m_pfad); // left behind by a crashed run
        auto* server = new QLocalServer(this);
        if (server->listen(m_pfad)) {
            m_server = server;
            connect(m_server, &QLocalServer::newConnection, this, &Einzelinstanz::neueVerbindung);
        } else {
            delete server; // this instance still keeps later ones out through the lock
        }
        return false;
    }
    ::close(fd);
    // Another instance runs; it may be starting and not yet listening.
    QElapsedTimer seit;
    seit.start();
    while (!frageLaufendeInstanz()) {
        if (seit.elapsed() > kAntwortMs) {
            dialoge().hinweis(QStringLiteral("Das Programm läuft bereits, konnte aber nicht in den "
                                             "Vordergrund geholt werden."),
                              Dialoge::Symbol::Kritisch);
            break;
        }
        QThread::msleep(50);
    }
    return true;
}

bool Einzelinstanz::frageLaufendeInstanz() {
    QLocalSocket s;
    s.connectToServer(m_pfad);
    if (!s.waitForConnected(kVerbindenMs))
        return false;
    if (!gleicherBenutzer(s.socketDescriptor()))
        return false; // cannot be in a folder of this user, but checked all the same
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
    // The picture stays for the pause below at least; the start-up's own work counts.
    QElapsedTimer startbildZeit;
    startbildZeit.start();

    // 3. The main window, loaded and hidden, opens maximized.
    m_haupt = new frmStart;
    m_haupt->setWindowState(Qt::WindowMaximized);

    // 4. and 5.
    // A settings entry that cannot be read as one path is named; no other database is taken in
    // its place.
    QString einstellungsFehler;
    if (!Initialisieren(m_haupt, m_appPfad, &einstellungsFehler)) {
        dialoge().hinweis(einstellungsFehler, Dialoge::Symbol::Kritisch);
        m_rueckgabe = 1;
        return false;
    }
    bool nurLesen = false;
    // The version check and the two preset lists log in to a server once.
    std::optional<EineAktion> anmeldung(std::in_place);
    for (;;) {
        QString unerreichbar, grund;
        if (VersionPruefen(&nurLesen, &unerreichbar, &grund))
            break;
        anmeldung.reset();
        // A database that was reached but cannot serve the program says why, before the question.
        if (unerreichbar.isEmpty() && !grund.isEmpty())
            dialoge().hinweis(QStringLiteral("Die Datenbank kann nicht benutzt werden:") + vbCrLf +
                                  vbCrLf + grund,
                              Dialoge::Symbol::Kritisch);
        // 6. The start-up picture stays beneath the dialogs.
        const FalscheVersion e = FalscheVersionDialog(m_appPfad, unerreichbar);
        bool nochmal = e == FalscheVersion::Wiederholen;
        // A new place, or a database the companion has just made: checked again, and the
        // program carries on when it is right.
        if (e == FalscheVersion::PfadGespeichert || e == FalscheVersion::ImportGestartet) {
            QString fehler;
            nochmal = Initialisieren(m_haupt, m_appPfad, &fehler) &&
                      (e == FalscheVersion::PfadGespeichert || VersionPruefen());
            if (!fehler.isEmpty())
                dialoge().hinweis(fehler, Dialoge::Symbol::Kritisch);
        }
        if (!nochmal) {
            m_rueckgabe = e == FalscheVersion::ImportFehlgeschlagen ? 1 : 0;
            return false;
        }
        anmeldung.emplace();
    }

    // The program is registered at the file for its whole run, so that a restore of a backup
    // elsewhere waits until it ends; while a restore runs, the start waits for it a while.
    {
        static std::unique_ptr<arbeitsplatz::Anmeldung> anmeldungAmOrt;
        anmeldungAmOrt =
            std::make_unique<arbeitsplatz::Anmeldung>(global().DbPfad, 30000, !nurLesen);
        if (anmeldungAmOrt->besetzt() && !anmeldungAmOrt->angemeldet()) {
            dialoge().hinweis(
                QString::fromUtf8("An einem anderen Arbeitsplatz wird gerade eine Sicherung "
                                  "zurückgespielt. Starten Sie das Programm danach noch einmal."),
                Dialoge::Symbol::Ausruf);
            m_rueckgabe = 1;
            return false;
        }
        arbeitsplatz::setzeEigene(anmeldungAmOrt.get());
    }

    // A file made before the searches had their indexes gets them once, while a notice shows.
    // Nothing happens when they are there, the file is busy or cannot be changed: the searches
    // then work without them and the next start tries again. A file this user can only read is
    // not even tried.
    if (!nurLesen)
        IndexeErgaenzen(global().DbPfad);

    // 7.
    UhrzeitEinrichten(m_haupt->eingabe->CmbAusAb);
    WannenEinrichten(m_haupt->eingabe->CmbWanVor);
    m_haupt->eingabe->merkeStand(); // nothing typed yet
    // The change watcher (started with the main window) keeps the start-up's connection.
    m_haupt->Start();
    anmeldung.reset();
    m_haupt->setWindowTitle(Beschriftung());
    Warten(40, &startbildZeit, m_pause.data());
    m_haupt->show();
    delete m_pause.data();
    // Said once, before the clerk types anything that could not be stored.
    if (nurLesen)
        dialoge().hinweis(nurLesenText(global().DbPfad), Dialoge::Symbol::Ausruf);
    // The first start of a day backs the database up in the background; a workstation that can
    // only read the file leaves nothing beside it.
    if (!nurLesen) {
        if (sicherungslauf::Lauf* l = sicherungslauf::automatisch(global().DbPfad)) {
            QObject::connect(l, &sicherungslauf::Lauf::fertig, m_haupt.data(),
                             [h = m_haupt](const sicherung::Ergebnis& e) {
                                 if (h)
                                     h->zeigeSicherungsstand(sicherungslauf::statuszeile(e), !e.ok);
                             });
        }
    }
    // The first start of a day also erases what the retention periods make due (both engines).
    if (!nurLesen)
        aufbewahrungslauf::automatisch(global().DbPfad, 8000,
                                       [h = m_haupt](const QString& zeile, bool) {
                                           if (h)
                                               h->statusBar()->showMessage(zeile, 60000);
                                       });
    return true;
}
