/*
 * Passes backup requests on to BackupService and adds one rule of its own, at most one automatic
 * backup per calendar day.
 */
#include "library/backup_store.h"

#include <QDate>

QString BackupStore::folder()
{
    return BackupService::folder();
}

std::optional<QDateTime> BackupStore::lastBackupTime()
{
    return BackupService::lastBackupTime();
}

QCoro::Task<BackupInfo> BackupStore::backUp()
{
    return BackupService::instance().backUp();
}

QCoro::Task<QList<BackupInfo>> BackupStore::list()
{
    return BackupService::instance().list();
}

QCoro::Task<std::optional<BackupInfo>> BackupStore::backUpOncePerDay()
{
    const std::optional<QDateTime> last = BackupService::lastBackupTime();
    // Dates are compared, not hours elapsed: after a backup at 23:50, another may run at 00:10.
    if (last && last->date() >= QDate::currentDate())
        co_return std::nullopt;
    co_return co_await BackupService::instance().backUp();
}
