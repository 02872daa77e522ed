/*
 * Holds one SQLite prepared statement. It is prepared in the constructor and finalized in the
 * destructor, and the first failure is kept in m_fehler. Callers bind values, then call schritt
 * for each row and read its columns with wert or ganzzahl, or call ausfuehren when the statement
 * returns no rows. Once m_fehler holds a failure, schritt returns false at once, so a statement
 * whose prepare or bind failed never runs.
 */
#include "anweisung.h"

#include <sqlite3.h>

namespace lookup {

Anweisung::Anweisung(sqlite3* db, const QString& sql) : m_db(db) {
    // Without a connection there is nothing for sqlite3_errmsg to read, so SQLITE_MISUSE is set
    // directly and m_stmt stays null.
    if (!db) {
        m_fehler = {SQLITE_MISUSE, QStringLiteral("keine offene Datenbank")};
        return;
    }
    const QByteArray text = sql.toUtf8();
    // The byte length is passed so SQLite reads exactly the UTF-8 bytes. SQL made only of blanks
    // or comments prepares with SQLITE_OK but leaves m_stmt null, and that counts as a failure
    // too.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK ||
        !m_stmt)
        setzeFehler();
}

Anweisung::~Anweisung() {
    sqlite3_finalize(m_stmt);
}

void Anweisung::setzeFehler() {
    m_fehler.nummer = sqlite3_errcode(m_db);
    // That empty-statement case leaves the error code at SQLITE_OK, which would not count as a
    // failure, so SQLITE_ERROR takes its place.
    if (m_fehler.nummer == SQLITE_OK)
        m_fehler.nummer = SQLITE_ERROR;
    m_fehler.beschreibung = QString::fromUtf8(sqlite3_errmsg(m_db));
}

void Anweisung::binde(int stelle, const QVariant& wert) {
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
            // Types not listed here, such as QMetaType::ULongLong, fall to the default case and
            // bind as text: a quint64 5 binds the text "5".
            rc = sqlite3_bind_int64(m_stmt, stelle, wert.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, stelle, wert.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = wert.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed at the end of
            // this case.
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
    // Only the first failure is kept; later bind errors do not overwrite it.
    if (rc != SQLITE_OK && ok())
        setzeFehler();
}

void Anweisung::binde(const QVariantList& werte, int ab) {
    for (int i = 0; i < werte.size(); ++i)
        binde(ab + i, werte[i]);
}

bool Anweisung::schritt() {
    if (!m_stmt || !ok())
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        setzeFehler();
    // Done (or failed): reset at once so that the statement holds no lock while it waits for
    // its destructor.
    sqlite3_reset(m_stmt);
    return false;
}

bool Anweisung::ausfuehren() {
    // The loop discards every row until the statement ends or fails; ok() then tells which of the
    // two happened.
    while (schritt()) {
    }
    return ok();
}

QVariant Anweisung::wert(int spalte) const {
    // The type is decided per value by SQLite's dynamic typing, so two rows of one column can give
    // different QVariant types; NULL gives an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, spalte)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, spalte)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, spalte));
    case SQLITE_TEXT:
        // The byte count is read after the text, the order in which SQLite's length matches the
        // UTF-8 text it has just produced.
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
    // SQLite converts the value as it is read: NULL gives 0 and a text is read as a number.
    return sqlite3_column_int64(m_stmt, spalte);
}

int Anweisung::spalten() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

} // namespace lookup
