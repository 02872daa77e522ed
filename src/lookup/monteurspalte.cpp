/*
 * Supplies the "Monteur" extra column of the order search's model: a text per row, a choice list
 * of active fitters and a setter that assigns an order. The fitters are read once per lade; each
 * order's fitter is read lazily, a block of rows at a time, and cached in m_einsatz, which is
 * cleared on every model reset or layout change and whenever it would grow past kGemerkt.
 * Assigning checks the order's planning record and the fitter's day through the planning
 * functions, may warn and ask, then writes and updates the cache. Every database access uses the
 * search's connection or, lacking one, a temporary connection to m_ort.
 */
#include "monteurspalte.h"

#include "dialoge.h"
#include "startzustand.h"
#include "tabellenmodell.h"

#include <QWidget>
#include <memory>

namespace lookup {

namespace {

// Orders whose fitter is kept at most; more are forgotten and read again when shown.
constexpr int kGemerkt = 5000;

// Shows a failure as "Fehler: " followed by its number and description, with the exclamation
// symbol.
void melde(const DbFehler& f) {
    dialoge().hinweis(QStringLiteral("Fehler: ") + QString::number(f.nummer) + QLatin1Char(' ') +
                          f.beschreibung,
                      Dialoge::Symbol::Ausruf);
}

} // namespace

Monteurspalte::Monteurspalte(Tabellenmodell& modell, const QString& ort, QWidget* fenster)
    : QObject(fenster), m_modell(modell), m_ort(ort), m_fenster(fenster) {
    lade();
    Tabellenmodell::Zusatzspalte s;
    s.titel = QStringLiteral("Monteur");
    s.tooltip = QStringLiteral("Monteur (vardel_einsatz)");
    s.text = [this](int zeile) { return text(zeile); };
    s.wahl = [this] {
        // The list starts with value 0 for no fitter, which weiseZu turns into nullopt; inactive
        // fitters are left out here but text() still names them.
        QList<Wahl> w{{0, QStringLiteral("(kein Monteur)")}};
        for (const planung::Monteur& m : std::as_const(m_monteure))
            if (m.aktiv)
                w.append({m.nr, m.name});
        return w;
    };
    s.setze = [this](int zeile, qlonglong wert) { return weiseZu(zeile, wert); };
    m_modell.setzeZusatzspalte(std::move(s));
    // Another result, or the same read afresh (another workstation may have planned meanwhile):
    // the fitters of the rows shown are read again.
    connect(&m_modell, &QAbstractItemModel::modelReset, this, [this] { m_einsatz.clear(); });
    connect(&m_modell, &QAbstractItemModel::layoutChanged, this, [this] { m_einsatz.clear(); });
}

Verbindung* Monteurspalte::verbindung(std::unique_ptr<Verbindung>& eigene) const {
    // On the search's own connection, so that a server sees one log-in per window.
    if (Verbindung* v = m_modell.quelle().verbindung())
        return v;
    // The temporary connection belongs to the caller's eigene and is destroyed when that
    // unique_ptr leaves the calling method's scope.
    eigene = std::make_unique<Verbindung>(m_ort);
    return eigene.get();
}

void Monteurspalte::lade() {
    m_monteure.clear();
    m_einsatz.clear();
    // Only read: opening the order search never writes (a database without the planning tables
    // shows no fitters; giving one an order creates them).
    std::unique_ptr<Verbindung> eigene;
    DbFehler f;
    m_monteure = planung::liesMonteure(*verbindung(eigene), false, &f);
    // Any failure reading the fitters counts as a database without planning tables; monteurVon
    // then looks nothing up.
    m_ohnePlanung = f.istFehler();
    m_modell.zusatzNeu();
}

std::optional<qint64> Monteurspalte::nummer(int zeile) const {
    // Looked up by name on every call; a result without this column gives -1 and so nullopt for
    // every row.
    const int spalte = m_modell.spalteVon(QStringLiteral("Auftragsnummer"));
    const Zeilenquelle::Anzeige* z = spalte < 0 ? nullptr : m_modell.quelle().anzeige(zeile);
    if (!z || z->werte.value(spalte).isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = z->werte.value(spalte).toLongLong(&ok);
    // A value that does not convert to an integer counts as no number.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> Monteurspalte::monteurVon(int zeile, qint64 nummer) const {
    if (const auto it = m_einsatz.constFind(nummer); it != m_einsatz.cend())
        return *it;
    if (m_ohnePlanung)
        return std::nullopt;
    // The orders of the row's block that are not known yet, in one query by their numbers.
    const qint64 start = zeile / Zeilenquelle::kZeilenBlock * qint64(Zeilenquelle::kZeilenBlock);
    const qint64 ende = std::min(start + Zeilenquelle::kZeilenBlock, m_modell.anzahl());
    // The asked-for number goes first; other rows of the block are added only when not cached yet
    // and not equal to it.
    QList<qint64> nummern{nummer};
    for (qint64 r = start; r < ende; ++r)
        if (const auto n = this->nummer(int(r)); n && *n != nummer && !m_einsatz.contains(*n))
            nummern << *n;
    // The cache is emptied whole, not trimmed: 4990 known orders plus 20 to read exceed 5000 and
    // clear it before the read.
    if (m_einsatz.size() + nummern.size() > kGemerkt)
        m_einsatz.clear();
    std::unique_ptr<Verbindung> eigene;
    DbFehler f;
    // A read that fails shows the block's orders without a fitter until the rows are read afresh.
    const QHash<qint64, qint64> gelesen = planung::liesEinsaetze(*verbindung(eigene), nummern, &f);
    // Counts every number asked for, including those the database had no fitter for.
    m_gelesen += nummern.size();
    for (const qint64 n : std::as_const(nummern)) {
        const auto it = gelesen.constFind(n);
        // Orders missing from the answer are cached as nullopt, so they are not asked for again
        // until the cache is cleared.
        m_einsatz.insert(n, it == gelesen.cend() ? std::nullopt : std::optional<qint64>(*it));
    }
    return m_einsatz.value(nummer);
}

QString Monteurspalte::text(int zeile) const {
    const auto n = nummer(zeile);
    if (!n)
        return QString();
    const std::optional<qint64> nr = monteurVon(zeile, *n);
    if (!nr)
        return QString();
    for (const planung::Monteur& m : m_monteure)
        if (m.nr == *nr)
            return m.name;
    // A fitter number not among the read fitters is shown as "Nr. n".
    return QStringLiteral("Nr. %1").arg(*nr);
}

bool Monteurspalte::weiseZu(int zeile, qint64 nr) {
    const auto n = nummer(zeile);
    if (!n) {
        dialoge().hinweis(QString::fromUtf8("Dieser Auftrag hat noch keine Auftragsnummer und kann "
                                            "keinem Monteur zugeteilt werden."),
                          Dialoge::Symbol::Ausruf);
        return false;
    }
    const std::optional<qint64> bisher = monteurVon(zeile, *n);
    const std::optional<qint64> neu = nr ? std::optional<qint64>(nr) : std::nullopt;
    // Choosing the current fitter again writes nothing; false tells the caller no change happened.
    if (bisher == neu)
        return false;
    std::unique_ptr<Verbindung> eigene;
    Verbindung& v = *verbindung(eigene);
    if (neu) {
        const planung::Monteur* m = nullptr;
        for (const planung::Monteur& x : std::as_const(m_monteure))
            if (x.nr == nr)
                m = &x;
        // A number not among the read fitters is refused without a message.
        if (!m)
            return false;
        DbFehler f;
        // No planning record for the order or a read error ends without writing; only the error is
        // reported.
        const QList<planung::Einsatz> e = planung::mitNummern(v, {*n}, &f);
        if (f.istFehler() || e.isEmpty()) {
            if (f.istFehler())
                melde(f);
            return false;
        }
        QList<planung::Einsatz> amTag;
        if (e[0].am().isValid()) {
            // The planning records of that single day, which pruefeZuweisung checks for a taken
            // slot and the daily number; no valid date skips this read.
            amTag = planung::zeitraum(v, e[0].am(), e[0].am(), std::nullopt, &f);
            if (f.istFehler()) {
                melde(f);
                return false;
            }
        }
        // A non-empty grund refuses the assignment outright; warnings only ask, and No leaves
        // everything as it was.
        const planung::Bedenken b = planung::pruefeZuweisung(e[0], *m, amTag);
        if (!b.grund.isEmpty()) {
            dialoge().hinweis(b.grund, Dialoge::Symbol::Ausruf);
            return false;
        }
        if (!b.warnungen.isEmpty() &&
            !dialoge().frage(
                b.warnungen.join(vbCrLf) + vbCrLf + vbCrLf +
                    QString::fromUtf8("Den Auftrag trotzdem %1 zuteilen?").arg(m->name),
                QStringLiteral("Monteur zuteilen"), Dialoge::Symbol::Ausruf, false))
            return false;
    }
    // Removing the fitter (neu is nullopt) skips all checks and comes straight to this write.
    const DbFehler f = planung::weiseZu(v, *n, neu);
    if (f.istFehler()) {
        melde(f);
        return false;
    }
    // A successful write means planning data exist now, so lookups resume; the cache takes the new
    // fitter without reading it again.
    m_ohnePlanung = false;
    m_einsatz.insert(*n, neu);
    return true;
}

} // namespace lookup
