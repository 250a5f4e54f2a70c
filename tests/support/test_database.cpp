/*
 * Gives tests blocking access to the library database by two routes. Three helpers go through the
 * service's open database and wait for the result, so their effect is in place when they return.
 * The table reader bypasses the service and opens the file itself, read-only, so it sees just what
 * has been committed there.
 */
#include "test_database.h"

#include "await_task.h"
#include "storage/database_service.h"
#include "storage/sqlite_statement.h"

#include <QCoro/QCoroFuture>
#include <sqlite3.h>

namespace {

// Takes the SQL by value: the coroutine suspends before using it and needs its own copy.
QCoro::Task<> executeTask(QString sql)
{
    auto db = co_await DatabaseService::instance().database();
    co_await db->execute(sql);
}

int refuseTitleReads(void *, int action, const char *table, const char *column, const char *, const char *)
{
    // For a column read SQLite passes the table and column names; a denial makes preparing the
    // statement fail. Writes arrive as other actions and pass.
    return action == SQLITE_READ && qstrcmp(table, "refs") == 0 && qstrcmp(column, "title") == 0 ? SQLITE_DENY
                                                                                                 : SQLITE_OK;
}

} // namespace

void executeSql(const QString &sql)
{
    awaitTask(executeTask(sql));
}

qint64 queryNumber(const QString &sql)
{
    auto database = awaitTask(DatabaseService::instance().database());
    return database
        ->run<qint64>([sql](sqlite3 *connection) {
            SqliteStatement statement(connection, sql);
            // -1 stands for "no row", so a query whose real answer may be -1 cannot be told apart
            // from an empty one.
            return statement.step() ? statement.columnInt64(0) : qint64(-1);
        })
        .result();
}

void refuseReadingTitles(bool refuse)
{
    auto database = awaitTask(DatabaseService::instance().database());
    database
        ->run<void>([refuse](sqlite3 *connection) {
            // A null callback removes the refusal again.
            sqlite3_set_authorizer(connection, refuse ? &refuseTitleReads : nullptr, nullptr);
        })
        .waitForFinished();
}

QList<QStringList> readTable(const QString &table)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(DatabaseService::databasePath().toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    // A table name of the test's own: names take no placeholder.
    const QByteArray sql = "SELECT rowid, * FROM " + table.toUtf8() + " ORDER BY rowid";
    QList<QStringList> rows;
    if (sqlite3_prepare_v2(connection, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite numbers its types from 1 (integer) to 5 (null), so index 0 is only a
                // filler.
                static const char *const types[] = { "", "integer", "float", "text", "blob", "null" };
                // The type is read before the text, because asking for text may convert the value
                // and change its reported type.
                const int type = sqlite3_column_type(statement, i);
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                row.append(type == SQLITE_NULL ? QStringLiteral("null")
                                               : QString::fromLatin1(types[type]) + u':' + QString::fromUtf8(text));
            }
            rows.append(row);
        }
    } else {
        // A failed prepare, as for an unknown table, becomes a single one-cell row, so a
        // comparison in the test shows the message.
        rows.append({ QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(connection)) });
    }
    // Finalized first, since sqlite3_close refuses a connection that still has statements.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}
