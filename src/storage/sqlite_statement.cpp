/*
 * Prepares one SQL statement, binds values to its placeholders, steps through its rows and
 * converts the columns to Qt types. The constructor compiles the text and sizes m_texts, the
 * buffers that bound text points into. Bind first, then step and read the columns while step
 * returns true; reset makes the statement ready to be bound and stepped again. An unexpected
 * result code from preparing, binding or stepping ends in fail, which throws.
 */
#include "storage/sqlite_statement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3 *connection, const QString &sql)
    : m_connection(connection)
{
    const QByteArray text = sql.toUtf8();
    const int rc
        = sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &m_statement, nullptr);
    // A failed prepare leaves m_statement null, so nothing needs finalizing even though the
    // destructor does not run when the constructor throws.
    if (rc != SQLITE_OK)
        fail(rc);
    // One buffer per placeholder number: "?1" used twice in a statement still needs just one.
    m_texts.resize(sqlite3_bind_parameter_count(m_statement));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(int code) const
{
    // The message describes the connection's latest call, so fail must run before another call is
    // made on it.
    throw SqliteError(QString::fromUtf8(sqlite3_errmsg(m_connection)), code);
}

void SqliteStatement::bind(int index, const QString &text)
{
    // A placeholder that does not exist: let SQLite say so.
    if (index < 1 || index > static_cast<int>(m_texts.size()))
        fail(sqlite3_bind_null(m_statement, index));
    QByteArray &bytes = m_texts[index - 1];
    bytes = text.toUtf8();
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the bytes must stay in
    // m_texts while the statement can still read them.
    const int rc
        = sqlite3_bind_text(m_statement, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        bind(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The local bytes end with this case, so SQLITE_TRANSIENT has SQLite take its own copy.
        rc = sqlite3_bind_blob64(
            m_statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_statement, index);
            break;
        }
        bind(index, value.toString());
        return;
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    // values[0] goes to placeholder 1. One value too many throws; with too few, the remaining
    // placeholders keep their earlier binding, or NULL if they had none.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void SqliteStatement::run()
{
    while (step()) { }
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_statement, column);
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The text call above must come first: it may convert the value to UTF-8, and the byte count
    // then refers to that form.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView SqliteStatement::columnBytes(int column) const
{
    // Asked for as a blob, text comes as it is stored, without a conversion.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return { data, sqlite3_column_bytes(m_statement, column) };
}

QByteArrayView SqliteStatement::columnUtf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return { text, sqlite3_column_bytes(m_statement, column) };
}

QVariant SqliteStatement::column(int column) const
{
    // The type is read before the value, because it is undefined once a read has converted the
    // column.
    switch (columnType(column)) {
    case SQLITE_INTEGER:
        return QVariant(columnInt64(column));
    case SQLITE_FLOAT:
        return QVariant(columnDouble(column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB:
        return QVariant(columnBytes(column).toByteArray());
    default:
        return QVariant();
    }
}
