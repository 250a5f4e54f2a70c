#include "test_database.h"

#include "await_task.h"
#include "storage/database_service.h"

#include <QCoro/QCoroFuture>

namespace {

QCoro::Task<> executeTask(QString sql)
{
    auto db = co_await DatabaseService::instance().database();
    co_await db->execute(sql);
}

} // namespace

void executeSql(const QString &sql)
{
    awaitTask(executeTask(sql));
}
