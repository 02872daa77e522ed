#include "anweisung.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

Anweisung::Anweisung(Verbindung& v, const QString& sql) : m_v(v), m_db(v.handle()) {
    if (!v.ok()) {
        m_fehler = v.fehler();
        return;
    }
    if (!m_db) {
        m_q = std::make_unique<QSqlQuery>(v.db());
        m_q->setForwardOnly(true);
        if (!m_q->prepare(sql))
            setzeFehler();
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
            SQLITE_OK ||
        !m_stmt)
        setzeFehler();
}

Anweisung::~Anweisung() {
    if (m_q)
        m_q->finish();
    sqlite3_finalize(m_stmt);
}

void Anweisung::setzeFehler() {
    if (m_q) {
        m_fehler = m_v.fehlerVon(*m_q);
        if (!m_fehler.istFehler())
            m_fehler = {1, QStringLiteral("Unbekannter Fehler der Datenbank.")};
        return;
    }
    m_fehler.nummer = sqlite3_errcode(m_db);
    if (m_fehler.nummer == SQLITE_OK)
        m_fehler.nummer = SQLITE_ERROR;
    m_fehler.beschreibung = QString::fromUtf8(sqlite3_errmsg(m_db));
}

namespace {

// A value as the database keeps it on every engine: a date as ISO text (an invalid one as null),
// a text never null unless the value itself is null (a control's empty text is empty text).
QVariant gespeichert(const QVariant& wert) {
    if (!wert.isValid() || wert.isNull())
        return {};
    if (wert.typeId() == QMetaType::QDate) {
        const QDate d = wert.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    if (wert.typeId() == QMetaType::QString && wert.toString().isNull())
        return QVariant(QStringLiteral(""));
    return wert;
}

} // namespace

void Anweisung::binde(int stelle, const QVariant& roh) {
    const QVariant wert = gespeichert(roh);
    if (m_q) {
        QVariant w = wert;
        if (!w.isValid() || w.isNull())
            w = QVariant(QMetaType::fromType<QString>());
        else if (w.typeId() == QMetaType::Bool)
            w = qlonglong(w.toBool() ? -1 : 0);
        m_q->bindValue(stelle - 1, w);
        return;
    }
    if (!m_stmt)
        return;
    int rc = SQLITE_OK;
    if (!wert.isValid() || wert.isNull()) {
        rc = sqlite3_bind_null(m_stmt, stelle);
    } else {
        switch (wert.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, stelle, wert.toBool() ? -1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, stelle, wert.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, stelle, wert.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = wert.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, stelle, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = wert.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, stelle, t.constData(), sqlite3_uint64(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK && ok())
        setzeFehler();
}

void Anweisung::binde(const QVariantList& werte, int ab) {
    for (int i = 0; i < werte.size(); ++i)
        binde(ab + i, werte[i]);
}

bool Anweisung::schritt() {
    if (!ok())
        return false;
    if (m_q) {
        if (!m_gelaufen) {
            m_gelaufen = true;
            if (!m_q->exec()) {
                setzeFehler();
                return false;
            }
            m_geaendert = m_q->numRowsAffected();
        }
        if (m_q->isSelect() && m_q->next())
            return true;
        if (m_q->lastError().isValid())
            setzeFehler();
        m_q->finish();
        return false;
    }
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        setzeFehler();
    else
        m_geaendert = sqlite3_changes(m_db);
    // Done (or failed): reset at once so that the statement holds no lock while it waits for
    // its destructor.
    sqlite3_reset(m_stmt);
    return false;
}

bool Anweisung::ausfuehren() {
    while (schritt()) {
    }
    return ok();
}

QVariant Anweisung::wert(int spalte) const {
    if (m_q) {
        const QVariant w = m_q->value(spalte);
        if (w.isNull())
            return {};
        // Whole numbers as the file gives them: the server's driver returns a BIGINT that is not
        // negative as an unsigned number.
        switch (w.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return QVariant(w.toLongLong());
        default:
            return w;
        }
    }
    switch (sqlite3_column_type(m_stmt, spalte)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, spalte)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, spalte));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, spalte)),
                              sqlite3_column_bytes(m_stmt, spalte)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, spalte)),
                                   sqlite3_column_bytes(m_stmt, spalte)));
    default:
        return QVariant();
    }
}

qint64 Anweisung::ganzzahl(int spalte) const {
    if (m_q)
        return m_q->value(spalte).toLongLong();
    return sqlite3_column_int64(m_stmt, spalte);
}

int Anweisung::spalten() const {
    if (m_q)
        return m_q->record().count();
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}
