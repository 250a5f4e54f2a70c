/*
 * Decides whether long titles and descriptions are worth reading through SQLite's incremental blob
 * interface, builds the query that leaves them out, and reads their leading bytes. The rowid that
 * query selects is what a later read needs to find the value. One blob handle per column is kept
 * between reads and moved from row to row.
 */
#include "storage/held_text_reader.h"

#include "storage/sqlite_statement.h"

#include <QStringList>
#include <sqlite3.h>

namespace {

qint64 pragmaNumber(sqlite3 *connection, const QString &pragma)
{
    SqliteStatement statement(connection, pragma);
    return statement.step() ? statement.columnInt64(0) : 0;
}

// Doubles embedded quotes, so a"b becomes "a""b" and stays one identifier.
QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

HeldTextReader::HeldTextReader(sqlite3 *connection)
    : m_connection(connection)
{
}

HeldTextReader::~HeldTextReader()
{
    for (sqlite3_blob *blob : m_blobs)
        sqlite3_blob_close(blob);
}

bool HeldTextReader::suits(sqlite3 *connection)
{
    // Blob reads return bytes in the file's own encoding, and the cut in startOfUtf8 only works on
    // UTF-8.
    SqliteStatement encoding(connection, QStringLiteral("PRAGMA encoding"));
    if (!encoding.step() || encoding.columnText(0) != QLatin1String("UTF-8"))
        return false;
    // Free pages hold no rows and would inflate the average after large deletions.
    const qint64 pagesInUse = pragmaNumber(connection, QStringLiteral("PRAGMA page_count"))
        - pragmaNumber(connection, QStringLiteral("PRAGMA freelist_count"));
    const qint64 bytes = pagesInUse * pragmaNumber(connection, QStringLiteral("PRAGMA page_size"));
    // A small file reads quickly either way, and then the rows need no count.
    if (bytes < 64 * rowBytes)
        return false;
    // At exactly 1 MiB in use, 63 rows pass and 64 do not.
    return bytes > pragmaNumber(connection, QStringLiteral("SELECT count(*) FROM refs")) * rowBytes;
}

QString HeldTextReader::selectKindsSql(sqlite3 *connection)
{
    QStringList columns { QStringLiteral("rowid") };
    int texts = 0;
    SqliteStatement info(connection, QStringLiteral("PRAGMA table_info(refs)"));
    while (info.step()) {
        const QString name = info.columnText(1);
        const QString quoted = quotedName(name);
        const bool text = name == QLatin1String("title") || name == QLatin1String("description");
        texts += text ? 1 : 0;
        // The alias keeps the column's name, by which ReferenceRowReader maps results.
        columns.append(text ? QStringLiteral("typeof(%1) AS %1").arg(quoted) : quoted);
    }
    if (texts != 2)
        return {};
    return QStringLiteral("SELECT %1 FROM refs").arg(columns.join(QStringLiteral(", ")));
}

std::optional<HeldTextReader::Held> HeldTextReader::read(Column column, qint64 rowid, qsizetype limit)
{
    // A reference, so that opening or resetting the handle updates the member itself.
    sqlite3_blob *&blob = m_blobs[column];
    const int opened = blob
        ? sqlite3_blob_reopen(blob, rowid)
        : sqlite3_blob_open(m_connection, "main", "refs", column == Title ? "title" : "description", rowid, 0, &blob);
    if (opened != SQLITE_OK) {
        // A handle that failed to move is of no further use.
        sqlite3_blob_close(blob);
        blob = nullptr;
        // The caller then falls back to an ordinary query for the value.
        return std::nullopt;
    }
    const qsizetype size = sqlite3_blob_bytes(blob);
    const bool abridged = size > limit;
    // One byte past the limit shows whether the limit falls inside a character.
    QByteArray bytes(abridged ? limit + 1 : size, Qt::Uninitialized);
    if (sqlite3_blob_read(blob, bytes.data(), static_cast<int>(bytes.size()), 0) != SQLITE_OK)
        return std::nullopt;
    if (!abridged)
        return Held { bytes, false };
    return Held { startOfUtf8(bytes, limit).toByteArray(), true };
}

QByteArrayView HeldTextReader::startOfUtf8(QByteArrayView text, qsizetype bytes)
{
    // With "abcé" and a limit of 4, text[4] is the second byte of é, so end steps back to 3 and
    // "abc" remains.
    qsizetype end = bytes;
    // Continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.first(end);
}
