#include "app_database.h"

#include "await_task.h"
#include "raw_sqlite.h"
#include "services/database_service.h"

#include <QDir>
#include <QFile>

QString AppDatabase::create(const QString &workingDirectory, const GeneratedLibrary &library)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workingDirectory);
    const QString path = QDir(workingDirectory).absoluteFilePath(DatabaseService::databasePath());
    QFile::remove(path);
    DatabaseService &service = DatabaseService::instance();
    service.resetForTesting();
    (void)awaitTask(service.database());
    service.resetForTesting();
    QDir::setCurrent(previous);
    RawSqlite::insert(path, library, false);
    return path;
}
