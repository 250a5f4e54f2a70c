/*
 * Hands category reads and writes to DatabaseService, and puts a library backup in front of the
 * two deletes. It keeps no state; each call returns the task that carries the result or the
 * exception.
 */
#include "library/category_store.h"

#include "storage/backup_service.h"

#include <utility>

QCoro::Task<QList<QVariantMap>> CategoryStore::getCategories()
{
    return DatabaseService::instance().getCategories();
}

QCoro::Task<CategoryCounts> CategoryStore::getCategoryCounts()
{
    return DatabaseService::instance().getCategoryCounts();
}

QCoro::Task<QStringList> CategoryStore::getCategoryNames()
{
    return DatabaseService::instance().getCategoryNames();
}

QCoro::Task<> CategoryStore::addCategory(QString name, QString colorHex)
{
    return DatabaseService::instance().addCategory(std::move(name), std::move(colorHex));
}

QCoro::Task<> CategoryStore::updateCategoryColor(QString name, QString colorHex)
{
    return DatabaseService::instance().updateCategoryColor(std::move(name), std::move(colorHex));
}

QCoro::Task<UndoToken> CategoryStore::deleteCategory(QString name)
{
    // Awaited to its end before the delete starts: an exception here leaves the coroutine, so the
    // category stays.
    co_await BackupService::instance().backUp();
    co_return co_await DatabaseService::instance().deleteCategory(std::move(name));
}

QCoro::Task<UndoToken> CategoryStore::deleteCategoryAndReassign(QString name)
{
    // The backup comes first here too, since references are rewritten as well.
    co_await BackupService::instance().backUp();
    co_return co_await DatabaseService::instance().deleteCategoryAndReassign(std::move(name));
}
