/*
 * Lays out and outputs the planning documents: a week plan for each fitter and a letter for each
 * appointment, both drawn on a Zeichenflaeche in twips from the corner of the printable area.
 * zeichneWochenplan drops cancelled orders, sorts the rest, has seitenVon split each fitter's week
 * into pages and draws each page with zeichneSeite. zeichneBrief places the letterhead, the
 * address and information blocks, and the body that brieftext fills in from the firm's template.
 * The output functions run a Zeichner on a multi-page DruckerFlaeche, either on the program's
 * printer turned to the wanted orientation, in a preview dialog or into a PDF file.
 */
#include "planungsdruck.h"

#include "ausgabe.h"
#include "dialoge.h"
#include "druckerflaeche.h"
#include "druckmodul.h"
#include "startzustand.h"

#include <QLocale>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>

namespace planungsdruck {

namespace {

// Twips to printer dots (1/300 inch), for the text rectangles.
int punkte(int twips) {
    // 1440 twips and 300 dots both make one inch, so 1440 twips give 300 dots and 100 twips give
    // 20.83, rounded to 21.
    return int(std::lround(twips * 300.0 / 1440.0));
}
// Position and size are rounded each on its own, so the right edge can be one dot off the rounded
// twip position.
QRect punkteRechteck(int x, int y, int b, int h) {
    return QRect(punkte(x), punkte(y), punkte(b), punkte(h));
}

// The German weekday name, then the date as dd.MM.yyyy after a comma.
QString tagText(const QDate& d) {
    return QLocale(QLocale::German, QLocale::Germany).dayName(d.dayOfWeek()) +
           d.toString(QStringLiteral(", dd.MM.yyyy"));
}

// Trimmed, so a missing house number leaves no trailing space and a missing street leaves just the
// number.
QString strasse(const Auftrag& a) {
    return (a.text(Auftrag::MStrasse) + QLatin1Char(' ') + a.text(Auftrag::MHausnummer)).trimmed();
}

// ---- week plan layout

struct Spalte {
    const char* titel;
    // The shares add up to 1.00; each column's width is cut down with int(), so the last column
    // can end a few twips short of the right edge.
    double anteil; // of the page's width
};
const Spalte kSpalten[] = {{"Zeit", 0.06},
                           {"Mieter", 0.13},
                           {"Straße, Nr.", 0.13},
                           {"Ort", 0.11},
                           {"Wohnung / Schlüssel", 0.15},
                           {"Tel. Mieter", 0.10},
                           {"Wanne", 0.11},
                           {"Auftrag", 0.07},
                           {"Auftraggeber", 0.14}};
constexpr int kSpaltenAnzahl = int(std::size(kSpalten));

// All heights are in twips. The header and the footer are taken off the page height to give the
// room left for posts.
constexpr int kKopfHoehe = 1150;  // header with the column captions
constexpr int kFussHoehe = 520;   // footer
constexpr int kTagHoehe = 340;    // a day's heading
constexpr int kZeilenHoehe = 520; // an order: two lines of 9 pt
constexpr int kLeerHoehe = 280;   // "keine Aufträge" under a day

// One string for each column of kSpalten, in the same order. The flat column has the flat on one
// line and "Schlüssel:" with the key holder and phone, blank ones left out, on the next.
QStringList zellen(const planung::Einsatz& e) {
    const Auftrag& a = e.auftrag;
    QStringList wohnung;
    if (a.hat(Auftrag::LWohnung))
        wohnung << a.text(Auftrag::LWohnung);
    if (a.hat(Auftrag::LSchluessel) || a.hat(Auftrag::LTel))
        wohnung << QString::fromUtf8("Schlüssel: %1")
                       .arg(QStringList{a.text(Auftrag::LSchluessel), a.text(Auftrag::LTel)}
                                .filter(QRegularExpression(QStringLiteral("\\S")))
                                .join(QStringLiteral(", ")));
    return {a.text(Auftrag::AustauschAb),
            a.text(Auftrag::MName),
            strasse(a),
            a.text(Auftrag::MWohnort),
            wohnung.join(QLatin1Char('\n')),
            a.text(Auftrag::MTelefon),
            a.text(Auftrag::Wannenvorschlag),
            QString::number(e.nummer),
            e.auftraggeber};
}

// What stands on the plan, top to bottom: a day's heading, an order, or the note that a day has
// none.
struct Posten {
    // The kind alone decides a post's height through hoehe().
    enum Art { Tag, Auftrag, Keine } art;
    QDate tag;
    const planung::Einsatz* einsatz = nullptr;
    int hoehe() const {
        return art == Tag ? kTagHoehe : art == Auftrag ? kZeilenHoehe : kLeerHoehe;
    }
};

// The posts of one fitter's week, split into pages: a day's heading never stands alone at the
// foot of a page, and a day that goes on to the next page gets its heading again there.
QList<QList<Posten>> seitenVon(const QList<planung::Einsatz>& auftraege, const QDate& montag,
                               int platz) {
    // Monday to Sunday: each order lands under its day in the order the caller sorted them into. A
    // weekday without orders gets a heading and "keine Aufträge"; an empty Saturday or Sunday is
    // left out.
    QList<Posten> alle;
    for (int i = 0; i < 7; ++i) {
        const QDate tag = montag.addDays(i);
        QList<const planung::Einsatz*> amTag;
        for (const planung::Einsatz& e : auftraege)
            if (e.am() == tag)
                amTag << &e;
        // Saturday and Sunday only when someone works then.
        if (i >= 5 && amTag.isEmpty())
            continue;
        alle << Posten{Posten::Tag, tag};
        if (amTag.isEmpty())
            alle << Posten{Posten::Keine, tag};
        for (const planung::Einsatz* e : amTag)
            alle << Posten{Posten::Auftrag, tag, e};
    }
    // Starts with one empty page, so the first post always has a page to go on.
    QList<QList<Posten>> seiten{{}};
    int y = 0;
    for (int i = 0; i < alle.size(); ++i) {
        const Posten& p = alle[i];
        int noetig = p.hoehe();
        // A heading counts together with the post after it, so it moves to the next page with that
        // post instead of standing alone at the foot.
        if (p.art == Posten::Tag && i + 1 < alle.size())
            noetig += alle[i + 1].hoehe();
        // A break happens only on a page that already holds something; a post taller than the room
        // still lands on the empty page.
        if (y + noetig > platz && !seiten.last().isEmpty()) {
            seiten.append(QList<Posten>());
            y = 0;
            // A page that opens with an order or with "keine Aufträge" first gets the day's
            // heading again: with 5000 twips of room, y at 4700 and an order of 520, the new page
            // holds the heading (340) and the order, and y ends at 860.
            if (p.art != Posten::Tag) {
                seiten.last() << Posten{Posten::Tag, p.tag};
                y += kTagHoehe;
            }
        }
        seiten.last() << p;
        y += p.hoehe();
    }
    return seiten;
}

void zeichneSeite(Zeichenflaeche& z, const QList<Posten>& posten, const Plan& plan,
                  const Wochenplan& w, const Seite& s, int nummer, int anzahl,
                  const QList<bool>& fortsetzung) {
    // Page width and height in twips, for the right-hand header block, the column widths and the
    // footer position.
    const int b = s.breite();
    const int h = s.hoehe();
    z.schriftName(QStringLiteral("Arial"));
    z.unterstrichen(false);

    // Header: the week at the left, the fitter at the right.
    z.fett(true);
    z.schriftGroesse(14);
    z.position(0, 0);
    z.text(QStringLiteral("Wochenplan ") + woche::text(w.woche));
    // The fitter's name and phone start at 55% of the width.
    z.position(b * 55 / 100, 0);
    z.text(QStringLiteral("Monteur: ") + plan.monteur.name);
    z.fett(false);
    z.schriftGroesse(9);
    if (!plan.monteur.telefon.isEmpty()) {
        z.position(b * 55 / 100, 380);
        z.text(QStringLiteral("Tel. ") + plan.monteur.telefon);
    }
    // Column captions.
    z.fett(true);
    int x = 0;
    // The captions step by the same int() widths as the cells below, so each caption stands over
    // its column.
    for (const Spalte& sp : kSpalten) {
        z.position(x, kKopfHoehe - 330);
        z.text(QString::fromUtf8(sp.titel));
        x += int(b * sp.anteil);
    }
    z.fett(false);
    z.stiftbreite(3);
    // A thick rule under the captions, then the thin pen again for the row lines.
    z.linie(0, kKopfHoehe - 60, b, kKopfHoehe - 60);
    z.stiftbreite(1);

    int y = kKopfHoehe;
    for (int i = 0; i < posten.size(); ++i) {
        const Posten& p = posten[i];
        switch (p.art) {
        case Posten::Tag:
            z.fett(true);
            z.schriftGroesse(10);
            z.position(0, y + 60);
            // value(i) gives false when the list is shorter, so a missing entry means no
            // "(Fortsetzung)".
            z.text(tagText(p.tag) +
                   (fortsetzung.value(i) ? QStringLiteral(" (Fortsetzung)") : QString()));
            z.fett(false);
            z.schriftGroesse(9);
            break;
        case Posten::Keine:
            z.position(int(b * kSpalten[0].anteil), y + 20);
            z.text(QString::fromUtf8("keine Aufträge"));
            break;
        case Posten::Auftrag: {
            const QStringList c = zellen(*p.einsatz);
            int sx = 0;
            for (int k = 0; k < kSpaltenAnzahl; ++k) {
                // Each cell is 90 twips narrower than its column as a gap and 40 twips lower than
                // the row. It is turned into dots because textImRechteck takes dots.
                const int sb = int(b * kSpalten[k].anteil);
                z.textImRechteck(c.value(k),
                                 punkteRechteck(sx, y + 30, sb - 90, kZeilenHoehe - 40));
                sx += sb;
            }
            // A thin line just above the next row closes each order.
            z.linie(0, y + kZeilenHoehe - 10, b, y + kZeilenHoehe - 10);
            break;
        }
        }
        y += p.hoehe();
    }

    // Footer: the firm, and the page of the fitter's plan.
    z.linie(0, h - kFussHoehe + 80, b, h - kFussHoehe + 80);
    z.schriftGroesse(9);
    z.position(0, h - kFussHoehe + 160);
    z.text(w.firma);
    z.position(b - 1900, h - kFussHoehe + 160);
    z.text(QStringLiteral("Seite %1 von %2").arg(nummer).arg(anzahl));
}

} // namespace

// Sizes go through mm(); landscape swaps width and height, and the same margin applies to the left
// and the top.
Seite a4(bool quer, double randMm) {
    const QSize hoch(mm(210), mm(297));
    return {quer ? hoch.transposed() : hoch, QPoint(mm(randMm), mm(randMm))};
}

// One point is 20 twips: an A4 width of 595.28 pt gives 11906 twips. The margin is the top left
// corner of the paint rectangle.
Seite seiteVon(const QPrinter& p) {
    const QPageLayout l = p.pageLayout();
    const QRectF voll = l.fullRect(QPageLayout::Point);
    const QRectF druck = l.paintRect(QPageLayout::Point);
    return {QSize(int(std::lround(voll.width() * 20)), int(std::lround(voll.height() * 20))),
            QPoint(int(std::lround(druck.left() * 20)), int(std::lround(druck.top() * 20)))};
}

// Only orders that are not cancelled go on a plan.
QList<planung::Einsatz> aufDemPlan(const QList<planung::Einsatz>& auftraege) {
    QList<planung::Einsatz> r;
    for (const planung::Einsatz& e : auftraege)
        if (!e.storniert())
            r << e;
    return r;
}

// True when no plan has an order left after the cancelled ones are dropped, and also when there
// are no plans at all.
bool leer(const Wochenplan& w) {
    for (const Plan& p : w.plaene)
        if (!aufDemPlan(p.auftraege).isEmpty())
            return false;
    return true;
}

int zeichneWochenplan(Zeichenflaeche& z, const Wochenplan& w, const Seite& s) {
    const QDate montag = woche::montag(w.woche);
    // The room for posts on each page, in twips.
    const int platz = s.hoehe() - kKopfHoehe - kFussHoehe;
    int gezeichnet = 0;
    for (const Plan& p : w.plaene) {
        QList<planung::Einsatz> auftraege = aufDemPlan(p.auftraege);
        if (auftraege.isEmpty())
            continue;
        planung::sortiere(auftraege);
        const QList<QList<Posten>> seiten = seitenVon(auftraege, montag, platz);
        for (int i = 0; i < seiten.size(); ++i) {
            // A day heading at the top of a page that is not the day's first post.
            QList<bool> fortsetzung;
            // True only for a heading that opens a later page, is followed by an order and repeats
            // the day on which the previous page ended; that is the heading seitenVon added.
            for (int k = 0; k < seiten[i].size(); ++k)
                fortsetzung << (k == 0 && i > 0 && seiten[i][k].art == Posten::Tag &&
                                seiten[i].size() > 1 && seiten[i][1].art == Posten::Auftrag &&
                                seiten[i - 1].last().tag == seiten[i][k].tag);
            // A new page only between pages, because the first drawing operation opens the first
            // page itself.
            if (gezeichnet > 0)
                z.neueSeite();
            // Page numbers count within one fitter's plan, while gezeichnet counts the pages of
            // all fitters; 0 means nothing was drawn.
            zeichneSeite(z, seiten[i], p, w, s, i + 1, int(seiten.size()), fortsetzung);
            ++gezeichnet;
        }
    }
    return gezeichnet;
}

// ---- letters

QString betreff(const Brief& b) {
    // The date in the subject is the order's day as dd.MM.yyyy.
    return QStringLiteral("Austausch Ihrer Badewanne am %1")
        .arg(b.einsatz.am().toString(QStringLiteral("dd.MM.yyyy")));
}

// A template that is empty or blank is replaced by the standard template.
QString brieftext(const Brief& b) {
    const Auftrag& a = b.einsatz.auftrag;
    QString t = b.firma.vorlage.trimmed().isEmpty() ? planung::standardVorlage() : b.firma.vorlage;
    const QDate tag = b.einsatz.am();
    const auto ab = b.einsatz.ab();
    QString fenster;
    // With a time, a two-hour window: 8:00 gives "zwischen 8:00 und 10:00 Uhr". addSecs wraps past
    // midnight, so 23:00 gives 1:00.
    if (ab)
        fenster = QStringLiteral("zwischen %1 und %2 Uhr")
                      .arg(ab->toString(QStringLiteral("H:mm")),
                           ab->addSecs(2 * 3600).toString(QStringLiteral("H:mm")));
    else if (a.hat(Auftrag::AustauschAb))
        fenster = QStringLiteral("ab %1").arg(a.text(Auftrag::AustauschAb));
    else
        fenster = QStringLiteral("im Laufe des Tages");
    QString adresse = strasse(a);
    if (a.hat(Auftrag::MWohnort))
        adresse +=
            (adresse.isEmpty() ? QString() : QStringLiteral(", ")) + a.text(Auftrag::MWohnort);
    const QList<std::pair<QString, QString>> werte = {
        {QStringLiteral("{Mieter}"), a.text(Auftrag::MName)},
        {QStringLiteral("{Adresse}"), adresse},
        {QStringLiteral("{Datum}"), tag.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("{Wochentag}"),
         QLocale(QLocale::German, QLocale::Germany).dayName(tag.dayOfWeek())},
        {QStringLiteral("{Uhrzeit}"), a.text(Auftrag::AustauschAb)},
        {QStringLiteral("{Zeitfenster}"), fenster},
        {QStringLiteral("{Auftraggeber}"), b.einsatz.auftraggeber},
        {QStringLiteral("{Monteur}"), b.monteur},
        {QStringLiteral("{Firma}"), b.firma.name},
        {QStringLiteral("{Telefon}"), b.firma.telefon},
        {QStringLiteral("{EMail}"), b.firma.email},
        {QStringLiteral("{Auftragsnummer}"), QString::number(b.einsatz.nummer)},
    };
    // Each placeholder is replaced wherever it occurs, in the list's order; braces that match no
    // entry stay as written.
    for (const auto& [platz, wert] : werte)
        t.replace(platz, wert);
    return t;
}

void zeichneBrief(Zeichenflaeche& z, const Brief& b, const Seite& s) {
    // Positions on the paper in millimetres; the surface's origin is the printable area's corner.
    const auto px = [&](double m) { return mm(m) - s.rand.x(); };
    const auto py = [&](double m) { return mm(m) - s.rand.y(); };
    const Auftrag& a = b.einsatz.auftrag;
    const planung::Firma& f = b.firma;
    z.schriftName(QStringLiteral("Arial"));
    z.unterstrichen(false);

    // Letterhead.
    z.fett(true);
    z.schriftGroesse(16);
    z.position(px(25), py(15));
    z.text(f.name);
    z.fett(false);
    z.schriftGroesse(9);
    QStringList kopf;
    for (const QString& t : {f.strasse, f.ort})
        if (!t.trimmed().isEmpty())
            kopf << t.trimmed();
    z.position(px(25), py(24));
    z.text(kopf.join(QStringLiteral(" · ")));

    // Address field: the return line in the note zone, the tenant in the address zone below it.
    z.schriftGroesse(7);
    z.unterstrichen(true);
    z.position(px(25), py(kAnschriftObenMm + 12.7));
    z.text(QStringList{f.name, f.strasse, f.ort}
               .filter(QRegularExpression(QStringLiteral("\\S")))
               .join(QStringLiteral(", ")));
    z.unterstrichen(false);
    z.schriftGroesse(11);
    const QStringList anschrift{a.text(Auftrag::MName), strasse(a), a.text(Auftrag::MWohnort)};
    // Address lines are 4.6 mm apart; a blank line is skipped, so it leaves no gap.
    double y = kAnschriftObenMm + 17.7 + 1;
    for (const QString& zeile : anschrift) {
        if (zeile.trimmed().isEmpty())
            continue;
        z.position(px(25), py(y));
        z.text(zeile);
        y += 4.6;
    }

    // Information block: order number, the office, date.
    z.schriftGroesse(9);
    const QList<std::pair<QString, QString>> info = {
        {QStringLiteral("Auftragsnummer:"), QString::number(b.einsatz.nummer)},
        {QStringLiteral("Telefon:"), f.telefon},
        {QStringLiteral("E-Mail:"), f.email},
        {QStringLiteral("Datum:"), b.datum.toString(QStringLiteral("dd.MM.yyyy"))},
    };
    // Labels at 125 mm, values at 155 mm, starting at 50 mm and 4.2 mm apart; entries with a blank
    // value are skipped.
    double iy = 50;
    for (const auto& [titel, wert] : info) {
        if (wert.trimmed().isEmpty())
            continue;
        z.position(px(125), py(iy));
        z.text(titel);
        z.position(px(155), py(iy));
        z.text(wert);
        iy += 4.2;
    }

    // Subject and text.
    z.schriftGroesse(11);
    z.fett(true);
    z.position(px(25), py(103.4));
    z.text(betreff(b));
    z.fett(false);
    // The body box is 165 by 150 mm in twips and is turned into dots like the week plan's cells.
    z.textImRechteck(brieftext(b), punkteRechteck(px(25), py(113), mm(165), mm(150)));

    // Folding marks (DL window envelope) and the punch mark at the left edge.
    z.stiftbreite(1);
    // Marks at 105 and 210 mm run from 4 to 7 mm; the mark at 148.5 mm runs to 9 mm.
    for (const double m : {105.0, 148.5, 210.0})
        z.linie(px(4), py(m), px(m == 148.5 ? 9 : 7), py(m));

    // Footer with the firm's details.
    z.schriftGroesse(8);
    QStringList fuss{f.name};
    for (const QString& t : {f.strasse, f.ort, f.telefon, f.email})
        if (!t.trimmed().isEmpty())
            fuss << t.trimmed();
    z.position(px(25), py(283));
    z.text(fuss.join(QStringLiteral(" · ")));
}

// Counts the days from heute: with frist 3, an order in 2 days is listed and one in 3 days is not.
// Days in the past give negative counts and are listed; orders without a valid day are not.
QList<planung::Einsatz> zuKurzfristig(const QList<planung::Einsatz>& auftraege, int frist,
                                      const QDate& heute) {
    QList<planung::Einsatz> r;
    for (const planung::Einsatz& e : auftraege)
        if (e.am().isValid() && heute.daysTo(e.am()) < frist)
            r << e;
    return r;
}

// ---- output

namespace {

// A4 in the wanted orientation with the same margin in millimetres on all four sides.
QPageLayout layout(bool quer, double randMm) {
    return QPageLayout(QPageSize(QPageSize::A4),
                       quer ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(randMm, randMm, randMm, randMm), QPageLayout::Millimeter);
}

// The Zeichner gets the page in twips as the printer reports it. After a failure the clerk has
// already been told, so abschliessen() is not called; otherwise it hands the whole document over
// and reports its own outcome.
bool zeichneAuf(QPrinter& p, const Zeichner& zeichne) {
    DruckerFlaeche f(&p);
    f.setzeMehrseitig(true);
    zeichne(f, seiteVon(p));
    if (f.fehlgeschlagen())
        return false;
    return f.abschliessen();
}

// The program's printer turned to the document's orientation while it lives.
class Ausrichtung {
public:
    // Remembers the printer's orientation, sets the wanted one, and the destructor puts the old
    // one back on every way out of the scope.
    Ausrichtung(QPrinter& p, bool quer) : m_p(p), m_alt(p.pageLayout().orientation()) {
        m_p.setPageOrientation(quer ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    ~Ausrichtung() { m_p.setPageOrientation(m_alt); }
    Ausrichtung(const Ausrichtung&) = delete;
    Ausrichtung& operator=(const Ausrichtung&) = delete;

private:
    QPrinter& m_p;
    QPageLayout::Orientation m_alt;
};

} // namespace

// The printer is turned only while this one document is drawn and handed over.
bool drucke(bool quer, const Zeichner& zeichne) {
    QPrinter& p = DruckModul::drucker();
    Ausrichtung a(p, quer);
    return zeichneAuf(p, zeichne);
}

void vorschau(bool quer, const Zeichner& zeichne, const QString& titel, QWidget* parent) {
    QPrinter& p = DruckModul::drucker();
    Ausrichtung a(p, quer);
    QPrintPreviewDialog dlg(&p, parent);
    dlg.setWindowTitle(titel);
    // The dialog asks for a drawing whenever it needs the pages again, and each time the whole
    // document is drawn anew on the printer it passes in; the result is not used.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&](QPrinter* drucker) { zeichneAuf(*drucker, zeichne); });
    dlg.exec();
}

// PDF files get a 10 mm margin; true only when the outcome is Gespeichert.
bool schreibePdf(const QString& ziel, bool quer, const Zeichner& zeichne, QString* fehler) {
    return ausgabe::schreibePdfMit(
               ziel, layout(quer, 10),
               [&](QPrinter& pdf, bool&) { return zeichneAuf(pdf, zeichne); },
               fehler) == ausgabe::Ausgang::Gespeichert;
}

// When the clerk cancels the choice of a file, the result is false without a message; a failed
// write shows its message as a notice.
bool alsPdf(bool quer, const Zeichner& zeichne, const QString& vorschlag) {
    const std::optional<QString> ziel = dialoge().speicherort(
        QStringLiteral("Als PDF speichern"), vorschlag, QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!ziel)
        return false;
    QString fehler;
    if (schreibePdf(*ziel, quer, zeichne, &fehler))
        return true;
    dialoge().hinweis(fehler, Dialoge::Symbol::Ausruf);
    return false;
}

} // namespace planungsdruck
