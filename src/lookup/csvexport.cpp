#include "csvexport.h"

#include "dialoge.h"
#include "gitterbasis.h"
#include "startzustand.h"
#include "tabellenmodell.h"
#include "werte.h"
#include "zeilenquelle.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace lookup {

namespace csv {

namespace {

// Rows read per page.
constexpr int kSeite = 1000;

bool brauchtAnfuehrung(const QString& t) {
    for (const QChar c : t)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            return true;
    return false;
}

bool wieFormel(const QString& t) {
    if (t.isEmpty())
        return false;
    switch (t.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
    case '\'':
        return true;
    default:
        return false;
    }
}

// The same as feld(), appended to a UTF-8 line: texts are converted once and checked as bytes.
// "yyyy-MM-dd" as "dd.MM.yyyy" without a parser; false when the text is no such date.
bool isoDatum(const QString& t, QByteArray& aus) {
    if (t.size() != 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return false;
    int teile[3] = {0, 0, 0};
    const int von[3] = {0, 5, 8}, laenge[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < laenge[i]; ++k) {
            const char16_t c = t[von[i] + k].unicode();
            if (c < '0' || c > '9')
                return false;
            teile[i] = teile[i] * 10 + (c - '0');
        }
    if (!QDate::isValid(teile[0], teile[1], teile[2]))
        return false;
    const char d[10] = {char(t[8].unicode()), char(t[9].unicode()), '.',
                        char(t[5].unicode()), char(t[6].unicode()), '.',
                        char(t[0].unicode()), char(t[1].unicode()), char(t[2].unicode()),
                        char(t[3].unicode())};
    aus.append(d, 10);
    return true;
}

void haengeAn(QByteArray& aus, const QVariant& wert, Art art) {
    if (!wert.isValid() || wert.isNull())
        return;
    if (art == Art::Datum && wert.typeId() == QMetaType::QString &&
        isoDatum(*static_cast<const QString*>(wert.constData()), aus))
        return;
    if (art == Art::Text && wert.typeId() == QMetaType::LongLong) {
        aus += QByteArray::number(wert.toLongLong());
        return;
    }
    if (art != Art::Text || wert.typeId() != QMetaType::QString) {
        aus += feld(wert, art).toUtf8();
        return;
    }
    const QString& s = *static_cast<const QString*>(wert.constData());
    const bool formel = wieFormel(s);
    // Most texts are plain ASCII without a separator: copied as they are.
    bool einfach = true;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == ';' || u == '"' || u == '\n' || u == '\r') {
            einfach = false;
            break;
        }
    }
    if (einfach) {
        if (formel)
            aus += '\'';
        const qsizetype alt = aus.size();
        aus.resize(alt + s.size());
        char* z = aus.data() + alt;
        for (const QChar c : s)
            *z++ = char(c.unicode());
        return;
    }
    const QByteArray b = s.toUtf8();
    bool anf = false;
    for (const char c : b)
        if (c == ';' || c == '"' || c == '\n' || c == '\r') {
            anf = true;
            break;
        }
    if (!anf) {
        if (formel)
            aus += '\'';
        aus += b;
        return;
    }
    aus += '"';
    if (formel)
        aus += '\'';
    for (const char c : b) {
        if (c == '"')
            aus += '"';
        aus += c;
    }
    aus += '"';
}

} // namespace

Art artVon(const QString& tabelle, const QString& spalte) {
    switch (werte::artVon(tabelle, spalte)) {
    case Feldart::Datum:
        return Art::Datum;
    case Feldart::Wahrheit:
        return Art::JaNein;
    default:
        return Art::Text;
    }
}

QString feld(const QVariant& wert, Art art) {
    if (!wert.isValid() || wert.isNull())
        return QString();
    QString t;
    const bool zahl = wert.typeId() == QMetaType::LongLong || wert.typeId() == QMetaType::Int ||
                      wert.typeId() == QMetaType::Double;
    if (art == Art::JaNein && zahl) {
        t = werte::anzeige(Feldart::Wahrheit, wert);
    } else if (art == Art::Datum) {
        t = werte::anzeige(Feldart::Datum, wert);
    } else if (zahl) {
        // A decimal number with the German comma; whole numbers as they are.
        t = wert.typeId() == QMetaType::Double ? QString::number(wert.toDouble(), 'g', 15)
                                                     .replace(QLatin1Char('.'), QLatin1Char(','))
                                               : QString::number(wert.toLongLong());
        return t;
    } else {
        t = wert.toString();
    }
    if (art != Art::JaNein && wieFormel(t))
        t.prepend(QLatin1Char('\''));
    if (brauchtAnfuehrung(t)) {
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

QString zeile(const QStringList& felder) {
    return felder.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

Ausgang exportiere(Zeilenquelle& q, const QString& ziel,
                   const std::function<bool(qint64, qint64)>& weiter, QString* fehler) {
    auto scheitern = [&](const QString& text) {
        if (fehler)
            *fehler = text + vbCrLf + QStringLiteral("Die CSV-Datei wurde nicht gespeichert.");
        return Ausgang::Fehler;
    };
    // Written under a hidden name of its own in the target folder and then renamed: what stands
    // at ziel (a file or a link) is replaced in one step; a link is never followed, so nothing
    // is written where it points.
    const QFileInfo info(ziel);
    QTemporaryFile datei(
        QDir(info.absolutePath())
            .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!datei.open())
        return scheitern(
            QStringLiteral("„%1“ lässt sich nicht schreiben (%2).").arg(ziel, datei.errorString()));
    const QStringList& namen = q.felder();
    QVector<Art> arten;
    QStringList kopf;
    for (const QString& n : namen) {
        arten << artVon(q.tabelle(), n);
        kopf << feld(n, Art::Text);
    }
    QByteArray puffer("\xEF\xBB\xBF");
    puffer.reserve(1 << 20);
    puffer += zeile(kopf).toUtf8();
    const qint64 gesamt = q.anzahl();
    std::vector<QVector<QVariant>> seite;
    for (qint64 ab = 0; ab < gesamt; ab += kSeite) {
        const int n = int(std::min<qint64>(kSeite, gesamt - ab));
        if (!q.liesZeilen(ab, n, seite)) {
            return scheitern(QStringLiteral("Die Daten ließen sich nicht lesen (%1 %2).")
                                 .arg(q.fehler().nummer)
                                 .arg(q.fehler().beschreibung));
        }
        for (const QVector<QVariant>& z : seite) {
            if (z.isEmpty())
                continue; // deleted meanwhile by another workstation
            for (int c = 0; c < z.size(); ++c) {
                if (c > 0)
                    puffer += ';';
                haengeAn(puffer, z[c], arten.value(c));
            }
            puffer += "\r\n";
        }
        if (datei.write(puffer) != puffer.size()) {
            return scheitern(QStringLiteral("„%1“ ließ sich nicht vollständig schreiben (%2).")
                                 .arg(ziel, datei.errorString()));
        }
        puffer.resize(0);
        if (weiter && !weiter(ab + n, gesamt)) {
            return Ausgang::Abgebrochen; // the temporary file goes with `datei`
        }
    }
    if ((!puffer.isEmpty() && datei.write(puffer) != puffer.size()) || !datei.flush() ||
        ::fsync(datei.handle()) != 0)
        return scheitern(QStringLiteral("„%1“ ließ sich nicht vollständig schreiben (%2).")
                             .arg(ziel, datei.errorString()));
    datei.close();
    QFile::setPermissions(datei.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther);
    // One rename: ziel is either what stood there before or the complete new file.
    if (std::rename(QFile::encodeName(datei.fileName()).constData(),
                    QFile::encodeName(ziel).constData()) != 0)
        return scheitern(QStringLiteral("„%1“ ließ sich nicht ersetzen.").arg(ziel));
    datei.setAutoRemove(false);
    return Ausgang::Gespeichert;
}

QString vorschlag(const QString& titel, const QDate& tag) {
    // The documents folder, or the home folder where there is none.
    QString ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
        ordner = QDir::homePath();
    QString name =
        QStringLiteral("%1 %2.csv").arg(titel, tag.toString(QStringLiteral("dd.MM.yyyy")));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(ordner).filePath(name);
}

} // namespace csv

void GitterFenster::AlsCsvExportieren() {
    zeileVerlassen();
    const std::optional<QString> ziel = dialoge().speicherort(
        QStringLiteral("Als CSV exportieren"), csv::vorschlag(m_e.basisTitel, QDate::currentDate()),
        QStringLiteral("CSV-Dateien (*.csv)"));
    if (!ziel)
        return;
    QProgressDialog fortschritt(QStringLiteral("Die Datensätze werden exportiert …"),
                                QStringLiteral("Abbrechen"), 0, 1000, this);
    fortschritt.setWindowTitle(QStringLiteral("Als CSV exportieren"));
    fortschritt.setWindowModality(Qt::WindowModal);
    fortschritt.setMinimumDuration(400);
    fortschritt.setAutoReset(false);
    fortschritt.setAutoClose(false);
    QString fehler;
    const csv::Ausgang a = csv::exportiere(
        m_modell->quelle(), *ziel,
        [&fortschritt](qint64 fertig, qint64 gesamt) {
            fortschritt.setValue(gesamt > 0 ? int(fertig * 1000 / gesamt) : 1000);
            return !fortschritt.wasCanceled();
        },
        &fehler);
    fortschritt.close();
    if (a == csv::Ausgang::Fehler)
        dialoge().hinweis(fehler, Dialoge::Symbol::Ausruf);
}

} // namespace lookup
