/*
 * Builds an iCalendar text of a fitter's orders with libical and writes it to disk. ics() puts
 * together one VCALENDAR: header properties, then a copy of the zone's rules trimmed to start a
 * year before the earliest order, then one VEVENT for each order that has a valid day. The helpers
 * in the anonymous namespace supply the local times, the location line and the description text.
 * uid() gives each event its identifier from the order number and the firm's name, reduced to
 * ASCII letters and digits, so a new export meets the same events again. schreibe() stores the
 * finished bytes through QSaveFile.
 */
#include "kalender.h"

#include <QDateTime>
#include <QSaveFile>
#include <QTimeZone>
#include <libical/ical.h>
#include <memory>

namespace kalender {

namespace {

// The one zone that every timed event names in its TZID and whose rules are copied into the file;
// ics() gives up with a message when libical has no built-in zone of this name.
constexpr const char* kZone = "Europe/Berlin";

// Deleter for the calendar root, so ics() frees it on each return, the failed serialisation
// included; components added under it with icalcomponent_add_component are freed with it.
struct KomponenteFrei {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Komponente = std::unique_ptr<icalcomponent, KomponenteFrei>;

// libical takes char pointers: callers pass constData() of this array inside the same full
// expression, so the temporary lives until libical has read it.
QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

// A local time of the day; its zone is named by the property's TZID.
icaltimetype ortszeit(const QDate& tag, const QTime& zeit) {
    // Starting from the null time leaves the zone pointer and the other flags empty, so the time
    // stays floating and only mitZone's TZID gives it a zone; seconds are dropped, so 14:30:45
    // becomes 14:30:00.
    icaltimetype t = icaltime_null_time();
    t.year = tag.year();
    t.month = tag.month();
    t.day = tag.day();
    t.hour = zeit.hour();
    t.minute = zeit.minute();
    t.second = 0;
    t.is_date = 0;
    return t;
}

// Returns the same property, so it can wrap the constructor call inside
// icalcomponent_add_property.
icalproperty* mitZone(icalproperty* p) {
    icalproperty_add_parameter(p, icalparameter_new_tzid(kZone));
    return p;
}

// The zone's rules from a year before the first order on, under the zone's own name (the
// library's copy carries a prefix of its own and every rule since 1893).
icalcomponent* zonenDefinition(icaltimezone* zone, const QDate& ab) {
    // Works on a clone, because the component belongs to libical's built-in zone and truncation
    // changes what it is given. For a first order in March of some year, the start becomes 1
    // January of the year before.
    icalcomponent* vtz = icalcomponent_new_clone(icaltimezone_get_component(zone));
    icaltimetype start = icaltime_null_time();
    const QDate jahr = ab.addYears(-1);
    start.year = jahr.year();
    start.month = 1;
    start.day = 1;
    // The start is marked as UTC so the truncation gets an absolute instant, not a floating time.
    start = icaltime_set_timezone(&start, icaltimezone_get_utc_timezone());
    icaltimezone_truncate_vtimezone(vtz, start, icaltime_null_time(), 1);
    // The TZID is renamed to kZone so the definition matches the TZID parameters that mitZone puts
    // on the events.
    if (icalproperty* p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(p, kZone);
    return vtz;
}

// A DATE value without a time of day, used for events that last the whole day.
icaltimetype ganzerTag(const QDate& tag) {
    icaltimetype t = icaltime_null_date();
    t.year = tag.year();
    t.month = tag.month();
    t.day = tag.day();
    return t;
}

// "Strasse Hausnummer, Wohnort" with empty parts dropped: with no street and no number the joined
// " " trims to empty, and only the town is left.
QString adresse(const Auftrag& a) {
    QString strasse =
        (a.text(Auftrag::MStrasse) + QLatin1Char(' ') + a.text(Auftrag::MHausnummer)).trimmed();
    QStringList teile;
    if (!strasse.isEmpty())
        teile << strasse;
    if (!a.text(Auftrag::MWohnort).trimmed().isEmpty())
        teile << a.text(Auftrag::MWohnort).trimmed();
    return teile.join(QStringLiteral(", "));
}

// One line per item, joined with newlines. The tenant line and the order number always appear; the
// other lines appear only when their field is set. An empty flat still gets its line, with an
// empty list after "Schlüssel:" when none of the three fields is set.
QString beschreibung(const planung::Einsatz& e) {
    const Auftrag& a = e.auftrag;
    QStringList z;
    z << QStringLiteral("Mieter: %1").arg(a.text(Auftrag::MName));
    if (a.hat(Auftrag::MTelefon))
        z << QStringLiteral("Telefon: %1").arg(a.text(Auftrag::MTelefon));
    if (a.hat(Auftrag::Wannenvorschlag))
        z << QStringLiteral("Wanne: %1").arg(a.text(Auftrag::Wannenvorschlag));
    if (a.hat(Auftrag::AustauschAb))
        z << QStringLiteral("Austausch ab: %1").arg(a.text(Auftrag::AustauschAb));
    if (istLeerwohnung(a)) {
        QStringList s;
        for (const auto f : {Auftrag::LSchluessel, Auftrag::LWohnung, Auftrag::LTel})
            if (a.hat(f))
                s << a.text(f);
        z << QString::fromUtf8("Leerwohnung, Schlüssel: %1").arg(s.join(QStringLiteral(", ")));
    }
    if (!e.auftraggeber.isEmpty())
        z << QStringLiteral("Auftraggeber: %1").arg(e.auftraggeber);
    z << QStringLiteral("Auftragsnummer: %1").arg(e.nummer);
    if (a.hat(Auftrag::Bemerkung))
        z << QStringLiteral("Bemerkung: %1").arg(a.text(Auftrag::Bemerkung));
    return z.join(QLatin1Char('\n'));
}

} // namespace

// For order 42 of "Müller & Söhne GmbH": lower case and transliteration give "mueller & soehne
// gmbh", each run of other characters becomes one hyphen, and the result is
// "auftrag-42@mueller-soehne-gmbh".
QString uid(qint64 nummer, const QString& firma) {
    // Letters and digits of the firm's name only: the same firm gives the same UID every time.
    QString name = firma.toLower();
    for (const auto& [von, nach] : {std::pair{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"ß", "ss"}})
        name.replace(QString::fromUtf8(von), QLatin1String(nach));
    QString f;
    // The check on 0x80 keeps only ASCII letters and digits, so a letter such as é turns into a
    // hyphen like any other character.
    for (const QChar c : std::as_const(name))
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            f += c;
        else if (!f.endsWith(QLatin1Char('-')))
            f += QLatin1Char('-');
    while (f.endsWith(QLatin1Char('-')))
        f.chop(1);
    while (f.startsWith(QLatin1Char('-')))
        f.remove(0, 1);
    if (f.isEmpty())
        f = QStringLiteral("firma");
    return QStringLiteral("auftrag-%1@%2").arg(nummer).arg(f);
}

QByteArray ics(const QList<planung::Einsatz>& auftraege, const planung::Firma& firma,
               const planung::Monteur& monteur, QString* fehler) {
    // Without the zone no timed event could name its rules, so nothing is built at all.
    icaltimezone* zone = icaltimezone_get_builtin_timezone(kZone);
    if (!zone) {
        if (fehler)
            *fehler = QString::fromUtf8("Die Zeitzone „%1“ ist nicht bekannt (fehlt das Paket "
                                        "tzdata?).")
                          .arg(QLatin1String(kZone));
        return {};
    }
    Komponente kal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(kal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(kal.get(),
                               icalproperty_new_prodid("-//vardel//Auftragserstellung//DE"));
    icalcomponent_add_property(kal.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(kal.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    const QByteArray name = utf8(QStringLiteral("Aufträge %1").arg(monteur.name));
    icalproperty* xname = icalproperty_new_x(name.constData());
    icalproperty_set_x_name(xname, "X-WR-CALNAME");
    icalcomponent_add_property(kal.get(), xname);
    // The zone's rules travel with the file: a calendar without its own copy reads the times
    // right too.
    QDate erster;
    // The earliest valid day sets where the zone's rules start; with no valid day at all, today is
    // used.
    for (const planung::Einsatz& e : auftraege)
        if (e.am().isValid() && (!erster.isValid() || e.am() < erster))
            erster = e.am();
    icalcomponent_add_component(
        kal.get(), zonenDefinition(zone, erster.isValid() ? erster : QDate::currentDate()));

    // A single time stamp, taken in UTC, serves as the DTSTAMP of every event in this export.
    const icaltimetype jetzt = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (const planung::Einsatz& e : auftraege) {
        const QDate tag = e.am();
        // An order without a valid day gets no event and does not count for the zone's start
        // either.
        if (!tag.isValid())
            continue;
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(
            ev, icalproperty_new_uid(utf8(uid(e.nummer, firma.name)).constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(jetzt));
        const auto ab = e.ab();
        // A timed event lasts kDauerMinuten: 14:30 ends at 16:30. icaltime_adjust carries past
        // midnight, so 23:00 ends at 01:00 on the next day.
        if (ab) {
            const icaltimetype start = ortszeit(tag, *ab);
            icaltimetype ende = start;
            icaltime_adjust(&ende, 0, 0, kDauerMinuten, 0);
            icalcomponent_add_property(ev, mitZone(icalproperty_new_dtstart(start)));
            icalcomponent_add_property(ev, mitZone(icalproperty_new_dtend(ende)));
        } else {
            // A DATE end is exclusive in iCalendar, so an event on one day ends on the following
            // day.
            icalcomponent_add_property(ev, icalproperty_new_dtstart(ganzerTag(tag)));
            icalcomponent_add_property(ev, icalproperty_new_dtend(ganzerTag(tag.addDays(1))));
        }
        const QString titel =
            QStringLiteral("Wannenaustausch %1, %2")
                .arg(e.auftrag.text(Auftrag::MName), e.auftrag.text(Auftrag::MWohnort));
        icalcomponent_add_property(ev, icalproperty_new_summary(utf8(titel).constData()));
        icalcomponent_add_property(ev,
                                   icalproperty_new_location(utf8(adresse(e.auftrag)).constData()));
        icalcomponent_add_property(ev,
                                   icalproperty_new_description(utf8(beschreibung(e)).constData()));
        // A cancelled order replaces the event it was with a cancelled one (a later sequence).
        icalcomponent_add_property(ev, icalproperty_new_sequence(e.storniert() ? 1 : 0));
        icalcomponent_add_property(
            ev,
            icalproperty_new_status(e.storniert() ? ICAL_STATUS_CANCELLED : ICAL_STATUS_CONFIRMED));
        // From here on the calendar owns the event and frees it with itself.
        icalcomponent_add_component(kal.get(), ev);
    }
    // The _r variant returns a buffer that the caller owns; it is copied into the QByteArray and
    // then handed back with icalmemory_free_buffer.
    char* text = icalcomponent_as_ical_string_r(kal.get());
    if (!text) {
        if (fehler)
            *fehler = QStringLiteral("Der Kalender ließ sich nicht schreiben.");
        return {};
    }
    QByteArray r(text);
    icalmemory_free_buffer(text);
    return r;
}

// QSaveFile writes to a temporary file and renames it over pfad only on commit(). When opening, a
// full write or the commit fails, the temporary is dropped and pfad keeps its old content. A short
// write counts as a failure too.
bool schreibe(const QString& pfad, const QByteArray& inhalt, QString* fehler) {
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size() || !f.commit()) {
        if (fehler)
            *fehler =
                QString::fromUtf8("„%1“ ließ sich nicht schreiben: %2").arg(pfad, f.errorString());
        return false;
    }
    return true;
}

} // namespace kalender
