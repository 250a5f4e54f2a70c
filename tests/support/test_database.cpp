#include "test_database.h"

#include "await_task.h"
#include "storage/database_service.h"

#include <QCoro/QCoroFuture>
#include <sqlite3.h>

namespace {

QCoro::Task<> executeTask(QString sql)
{
    auto db = co_await DatabaseService::instance().database();
    co_await db->execute(sql);
}

int refuseTitleReads(void *, int action, const char *table, const char *column, const char *, const char *)
{
    return action == SQLITE_READ && qstrcmp(table, "refs") == 0 && qstrcmp(column, "title") == 0 ? SQLITE_DENY
                                                                                                 : SQLITE_OK;
}

} // namespace

void executeSql(const QString &sql)
{
    awaitTask(executeTask(sql));
}

void refuseReadingTitles(bool refuse)
{
    auto database = awaitTask(DatabaseService::instance().database());
    database
        ->run<void>([refuse](sqlite3 *connection) {
            sqlite3_set_authorizer(connection, refuse ? &refuseTitleReads : nullptr, nullptr);
        })
        .waitForFinished();
}
