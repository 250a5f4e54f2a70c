#include "app_database.h"

#include "await_task.h"
#include "raw_sqlite.h"
#include "storage/database_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The path of the app's database below a working directory, as the app computes it.
QString pathBelow(const QString &workingDirectory)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workingDirectory);
    const QString path = QFileInfo(DatabaseService::databasePath()).absoluteFilePath();
    QDir::setCurrent(previous);
    return path;
}

// A new database made once through the app's own service. The service keeps every file it has
// opened open until the process ends, so the bench's databases are copies of this one: a file
// that the bench replaces later was never opened by the service.
const QString &templateFile()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(directory.path());
        DatabaseService &service = DatabaseService::instance();
        service.resetForTesting();
        (void)awaitTask(service.database());
        service.resetForTesting();
        QDir::setCurrent(previous);
        return pathBelow(directory.path());
    }();
    return path;
}

} // namespace

QString AppDatabase::create(const QString &workingDirectory)
{
    const QString path = pathBelow(workingDirectory);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile::copy(templateFile(), path);
    return path;
}

QString AppDatabase::create(const QString &workingDirectory, const GeneratedLibrary &library)
{
    const QString path = create(workingDirectory);
    RawSqlite::insert(path, library);
    return path;
}
