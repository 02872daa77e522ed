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
#include <charconv>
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

// "yyyy-MM-dd" (UTF-8 or ASCII bytes) as "dd.MM.yyyy" without a parser; false when the text is
// no such date.
bool isoDatum(const char* t, qsizetype n, QByteArray& aus) {
    if (n != 10 || t[4] != '-' || t[7] != '-')
        return false;
    int teile[3] = {0, 0, 0};
    const int von[3] = {0, 5, 8}, laenge[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < laenge[i]; ++k) {
            const char c = t[von[i] + k];
            if (c < '0' || c > '9')
                return false;
            teile[i] = teile[i] * 10 + (c - '0');
        }
    if (!QDate::isValid(teile[0], teile[1], teile[2]))
        return false;
    const char d[10] = {t[8], t[9], '.', t[5], t[6], '.', t[0], t[1], t[2], t[3]};
    aus.append(d, 10);
    return true;
}

// A text field (UTF-8) as feld() writes it: the formula mark, quotes where needed.
void haengeTextAn(QByteArray& aus, const char* t, qsizetype n) {
    const bool formel = n > 0 && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' ||
                                  t[0] == '\t' || t[0] == '\r' || t[0] == '\'');
    bool anf = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = t[i];
        if (c == ';' || c == '"' || c == '\n' || c == '\r') {
            anf = true;
            break;
        }
    }
    if (!anf) {
        if (formel)
            aus += '\'';
        aus.append(t, n);
        return;
    }
    aus += '"';
    if (formel)
        aus += '\'';
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] == '"')
            aus += '"';
        aus += t[i];
    }
    aus += '"';
}

// The same as feld(), appended to a UTF-8 line: texts are converted once and checked as bytes.
void haengeAn(QByteArray& aus, const QVariant& wert, Art art) {
    if (!wert.isValid() || wert.isNull())
        return;
    if (art == Art::Datum && wert.typeId() == QMetaType::QString) {
        const QByteArray b = static_cast<const QString*>(wert.constData())->toUtf8();
        if (isoDatum(b.constData(), b.size(), aus))
            return;
    }
    if (art == Art::Text && wert.typeId() == QMetaType::LongLong) {
        aus += QByteArray::number(wert.toLongLong());
        return;
    }
    if (art != Art::Text || wert.typeId() != QMetaType::QString) {
        aus += feld(wert, art).toUtf8();
        return;
    }
    const QByteArray b = static_cast<const QString*>(wert.constData())->toUtf8();
    haengeTextAn(aus, b.constData(), b.size());
}

// The truth values as they are written, for the values a truth field usually holds.
struct JaNein {
    QByteArray wahr = feld(QVariant(qlonglong(-1)), Art::JaNein).toUtf8();
    QByteArray eins = feld(QVariant(qlonglong(1)), Art::JaNein).toUtf8();
    QByteArray falsch = feld(QVariant(qlonglong(0)), Art::JaNein).toUtf8();
};

// One field of a row read as the engine holds it: the usual fields (null, whole numbers, truth
// values, ISO dates, texts in valid UTF-8) straight into the line; any other through its value
// and feld(), so both ways write the same bytes.
void haengeAn(QByteArray& aus, const Zeilenquelle::Zeile& z, int c, Art art, const JaNein& jn) {
    const Rohwert& r = z.roh()[c];
    switch (r.art) {
    case Rohwert::Art::Null:
        return;
    case Rohwert::Art::Ganz:
        if (art == Art::Text) {
            char ziffern[24];
            const auto [ende, _] = std::to_chars(ziffern, ziffern + sizeof ziffern, r.ganz);
            aus.append(ziffern, ende - ziffern);
            return;
        }
        if (art == Art::JaNein && (r.ganz == -1 || r.ganz == 0 || r.ganz == 1)) {
            aus += r.ganz == 0 ? jn.falsch : r.ganz < 0 ? jn.wahr : jn.eins;
            return;
        }
        break;
    case Rohwert::Art::Text: {
        if (art == Art::JaNein)
            break;
        // A text that is not valid UTF-8, or begins with a byte-order mark, goes through its
        // value: reading it as a text replaces the invalid bytes and drops the mark.
        bool ascii = true;
        for (qsizetype i = 0; i < r.laenge; ++i)
            if (static_cast<unsigned char>(r.text[i]) >= 0x80) {
                ascii = false;
                break;
            }
        if (!ascii && (QByteArrayView(r.text, r.laenge).startsWith("\xEF\xBB\xBF") ||
                       !QByteArrayView(r.text, r.laenge).isValidUtf8()))
            break;
        if (art == Art::Datum) {
            if (isoDatum(r.text, r.laenge, aus))
                return;
            break;
        }
        haengeTextAn(aus, r.text, r.laenge);
        return;
    }
    case Rohwert::Art::Anders:
        break;
    }
    haengeAn(aus, z.wert(c), art);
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
    const JaNein jn;
    for (qint64 ab = 0; ab < gesamt; ab += kSeite) {
        const int n = int(std::min<qint64>(kSeite, gesamt - ab));
        const bool gelesen = q.liesZeilen(ab, n, [&](const Zeilenquelle::Zeile& z) {
            for (int c = 0; c < z.spalten(); ++c) {
                if (c > 0)
                    puffer += ';';
                haengeAn(puffer, z, c, arten.value(c), jn);
            }
            puffer += "\r\n";
        });
        if (!gelesen) {
            return scheitern(QStringLiteral("Die Daten ließen sich nicht lesen (%1 %2).")
                                 .arg(q.fehler().nummer)
                                 .arg(q.fehler().beschreibung));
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
