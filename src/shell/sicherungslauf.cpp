/*
 * Runs database backups beside the user interface and reports them back on the thread that started
 * them. Lauf::starte puts each run into a static list, hooks the program's end once, and schedules
 * beginne through the event loop. beginne copies through erstelle on a QThread and, for automatic
 * backups, prunes older ones afterwards. The thread's finished signal brings melde back to the
 * run's own thread, which emits fertig and deletes the run. brichAb sets the atomic flag that
 * erstelle hands to the copy, and beendeAlle sets it on every listed run and waits for each
 * thread; SicherungErstellen and automatisch wrap a run with a progress window or an entry in the
 * error file.
 */
#include "sicherungslauf.h"

#include "dialoge.h"
#include "startzustand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace sicherungslauf {

namespace {

// Per-user INI settings; each call opens a fresh QSettings, so a value read here reflects what is
// stored at that moment.
QSettings speicher() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelin"),
                     QStringLiteral("Korvelin"));
}

// The backups that have not reported yet.
QList<QPointer<Lauf>>& laufende() {
    // Built on first use; a run stays listed until melde or its destructor removes it, and
    // QPointer lets beendeAlle skip a run that has been deleted in between.
    static QList<QPointer<Lauf>> l;
    return l;
}

void amEnde() {
    Lauf::beendeAlle();
}

void meldeAmEndeAn() {
    // The flag makes both hooks attach only once, however many runs start; while no application
    // object exists yet nothing is attached, and a later start tries again.
    static bool angemeldet = false;
    if (angemeldet || !qApp)
        return;
    angemeldet = true;
    // A regular end, and the end of a program that leaves main() without its event loop.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, amEnde);
    // With both hooks beendeAlle may run twice; a thread that has already finished is waited for
    // without delay.
    qAddPostRoutine(amEnde);
}

// "\r\n" is replaced before '\n', so "a\r\nb" becomes "a b" and not "a\r b"; a lone '\r' stays as
// it is.
QString einzeilig(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString ordner(const QString& dbPfad) {
    return sicherung::ordnerNeben(dbPfad);
}

sicherung::Ergebnis erstelle(const QString& dbPfad, const QDateTime& zeitpunkt, sicherung::Art art,
                             const std::atomic_bool* abbruch) {
    const QString o = ordner(dbPfad);
    if (o.isEmpty()) // no file of its own: the copy says why
        return sicherung::kopiere(dbPfad, QString());
    // Creation is only tried when no folder is there; the message tells a file or link standing in
    // the way from a folder that cannot be made.
    if (!QFileInfo(o).isDir() && !QDir().mkpath(o)) {
        sicherung::Ergebnis e;
        // isSymLink also catches a link whose target is gone, which exists() reports as missing.
        e.meldung = QFileInfo(o).exists() || QFileInfo(o).isSymLink()
                        ? QStringLiteral("„%1“ ist kein Ordner; dort lassen sich keine "
                                         "Sicherungen ablegen.")
                              .arg(o)
                        : QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(o);
        return e;
    }
    sicherung::Optionen opt;
    opt.weiterzaehlen = true; // two backups in the same second get two names
    opt.abbruch = abbruch;
    return sicherung::kopiere(dbPfad, QDir(o).filePath(sicherung::dateiname(zeitpunkt, art)), opt);
}

Lauf::Lauf(const QString& dbPfad, sicherung::Art art) : m_dbPfad(dbPfad), m_art(art) {}

// The run has no parent and deletes itself in melde; even with no delay beginne is queued, so the
// caller can connect to fertig before the copy starts, and the timer, tied to l, is dropped if the
// run is deleted first.
Lauf* Lauf::starte(const QString& dbPfad, sicherung::Art art, int verzoegerungMs) {
    auto* l = new Lauf(dbPfad, art);
    laufende().append(l);
    meldeAmEndeAn();
    if (verzoegerungMs > 0)
        QTimer::singleShot(verzoegerungMs, l, &Lauf::beginne);
    else
        QMetaObject::invokeMethod(l, &Lauf::beginne, Qt::QueuedConnection);
    return l;
}

// The thread's lambda uses this, so it has to end before the members go away; the flag makes it
// stop early.
Lauf::~Lauf() {
    brichAb();
    if (m_thread)
        m_thread->wait();
    laufende().removeAll(this);
}

void Lauf::brichAb() {
    m_abbruch = true;
}

// wait does not process events, so nothing removes entries from the list while this loop runs.
void Lauf::beendeAlle() {
    for (const QPointer<Lauf>& l : laufende()) {
        if (!l)
            continue;
        l->brichAb();
        if (l->m_thread)
            l->m_thread->wait();
    }
}

// A run stopped before its start reports without ever creating a thread.
void Lauf::beginne() {
    if (m_abbruch) {
        m_ergebnis.abgebrochen = true;
        m_ergebnis.meldung = QStringLiteral("Die Sicherung wurde abgebrochen.");
        melde();
        return;
    }
    // m_ergebnis is written on the worker thread and read in melde only after finished and wait.
    m_thread = QThread::create([this] {
        m_ergebnis = erstelle(m_dbPfad, QDateTime::currentDateTime(), m_art, &m_abbruch);
        // Pruning follows only a successful automatic backup; when it fails, ok stays true and
        // only the message tells of it.
        if (!m_ergebnis.ok || m_art != sicherung::Art::Automatisch)
            return;
        const QString o = ordner(m_dbPfad);
        if (sicherung::raeumeAuf(o, kBehalten) < 0)
            m_ergebnis.meldung = QStringLiteral("Ältere automatische Sicherungen wurden nicht "
                                                "gelöscht, weil „%1“ kein echter Ordner ist.")
                                     .arg(o);
    });
    // As a child of the run, the thread object is deleted together with it.
    m_thread->setParent(this);
    m_thread->setObjectName(QStringLiteral("Sicherung"));
    // finished comes from the backup's thread; melde runs here, after the copy has ended.
    connect(m_thread, &QThread::finished, this, &Lauf::melde);
    m_thread->start(QThread::LowPriority);
}

// wait makes sure the lambda has fully returned; the run leaves the list before fertig, so
// beendeAlle no longer waits for it, and deleteLater lets the receivers of fertig finish first.
void Lauf::melde() {
    if (m_thread)
        m_thread->wait();
    laufende().removeAll(this);
    emit fertig(m_ergebnis);
    deleteLater();
}

Lauf* SicherungErstellen(const QString& dbPfad) {
    Lauf* l = Lauf::starte(dbPfad, sicherung::Art::VonHand);
    // The copy runs beside the user interface, which keeps painting meanwhile.
    auto* warten =
        new QProgressDialog(QStringLiteral("Die Sicherung wird erstellt …"),
                            QStringLiteral("Abbrechen"), 0, 0, QApplication::activeWindow());
    warten->setWindowTitle(kAppTitel);
    warten->setWindowModality(Qt::ApplicationModal);
    warten->setAutoReset(false);
    warten->setAutoClose(false);
    warten->setMinimumDuration(400);
    warten->setValue(0);
    // Abbrechen only sets the flag; the window closes when the run reports.
    QObject::connect(warten, &QProgressDialog::canceled, l, &Lauf::brichAb);
    QObject::connect(l, &Lauf::fertig, warten, [warten](const sicherung::Ergebnis& e) {
        // reset() also stops the timer that would show the window after its delay, even while
        // the message below is open.
        warten->reset();
        warten->hide();
        warten->deleteLater();
        // A stopped backup ends without a message.
        if (e.abgebrochen)
            return;
        if (!e.ok) {
            dialoge().hinweis(QStringLiteral("Die Sicherung wurde nicht erstellt.") + vbCrLf +
                                  e.meldung,
                              Dialoge::Symbol::Ausruf);
            return;
        }
        dialoge().hinweis(QStringLiteral("Die Sicherung wurde erstellt und geprüft:") + vbCrLf +
                              QDir::toNativeSeparators(e.ziel),
                          Dialoge::Symbol::Information);
    });
    return l;
}

// Returns false when there is no file of its own, the setting is off, or another workstation is
// writing.
bool automatischFaellig(const QString& dbPfad, const QDateTime& jetzt) {
    const QString o = ordner(dbPfad);
    if (o.isEmpty())
        return false;
    // A missing entry counts as on.
    if (!speicher().value(QStringLiteral("Sicherung/Automatisch"), true).toBool())
        return false;
    // Another workstation writing the day's backup right now.
    if (sicherung::wirdGeschrieben(o))
        return false;
    // The decision rests on the first readable name that is not after jetzt. With jetzt on 10.03
    // at 08:00, a backup of 09.03 at 18:00 makes one due, while one of 10.03 at 07:00 does not;
    // with no usable name at all, one is due.
    for (const QString& n : sicherung::vorhandene(o)) {
        QDateTime z;
        if (!sicherung::leseName(n, &z, nullptr) || z > jetzt)
            continue;
        // The newest one that is not from the future: due when it was made before today.
        return z.date() < jetzt.date();
    }
    return true;
}

Lauf* automatisch(const QString& dbPfad, int verzoegerungMs) {
    const QString o = ordner(dbPfad);
    if (o.isEmpty())
        return nullptr;
    // What a killed run of this or another workstation left behind.
    if (QFileInfo(o).isDir())
        sicherung::entferneReste(o);
    if (!automatischFaellig(dbPfad, QDateTime::currentDateTime()))
        return nullptr;
    Lauf* l = Lauf::starte(dbPfad, sicherung::Art::Automatisch, verzoegerungMs);
    // With qApp as context, the failure still goes to the error file whoever started the run.
    QObject::connect(l, &Lauf::fertig, qApp, [](const sicherung::Ergebnis& e) {
        if (!e.ok && !e.abgebrochen)
            schreibeFehlerdatei(QStringLiteral("Die tägliche Sicherung ist fehlgeschlagen: ") +
                                e.meldung);
    });
    return l;
}

// Empty for a stopped backup. On success the file name is followed by the pruning note, if any,
// e.g. "Tägliche Sicherung erstellt: <name>. Ältere …".
QString statuszeile(const sicherung::Ergebnis& e) {
    if (e.abgebrochen)
        return {};
    if (!e.ok)
        return einzeilig(QStringLiteral("Tägliche Sicherung fehlgeschlagen: ") + e.meldung +
                         QStringLiteral(" Sie wird beim nächsten Start wiederholt."));
    QString t = QStringLiteral("Tägliche Sicherung erstellt: ") + QFileInfo(e.ziel).fileName();
    if (!e.meldung.isEmpty())
        t += QStringLiteral(". ") + e.meldung;
    return einzeilig(t);
}

// The line gets a time stamp in front and is written in UTF-8; the result of mkpath is not
// checked, and a failed open gives false.
bool schreibeFehlerdatei(const QString& zeile) {
    QDir().mkpath(global().datenVerzeichnis());
    QFile f(global().datenVerzeichnis() + global().FehlerLog);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray text =
        (QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss ")) +
         einzeilig(zeile) + QLatin1Char('\n'))
            .toUtf8();
    // True only when every byte was written and flushed.
    return f.write(text) == text.size() && f.flush();
}

} // namespace sicherungslauf
