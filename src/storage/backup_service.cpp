#include "storage/backup_service.h"

#include "models/log.h"
#include "storage/backup_rotation.h"
#include "storage/database_service.h"
#include "storage/sqlite_statement.h"
#include "storage/undo_journal.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPartSuffix = u".part"_s;

// Closes a connection of ours when it goes out of scope.
struct Connection
{
    sqlite3 *handle = nullptr;
    ~Connection() { sqlite3_close_v2(handle); }
};

[[noreturn]] void fail(const QString &what, int code, sqlite3 *connection = nullptr)
{
    const QString detail
        = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString::fromUtf8(sqlite3_errstr(code));
    throw BackupError(what + u": "_s + detail, code);
}

void openReadOnly(Connection &connection, const QString &path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &connection.handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        fail(u"cannot open %1"_s.arg(path), rc, connection.handle);
    sqlite3_extended_result_codes(connection.handle, 1);
}

// Copies every page of `from` into `to` in one step: consistent, and all or nothing on `to`.
void copyDatabase(sqlite3 *from, sqlite3 *to, const QString &what)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        fail(what, sqlite3_errcode(to), to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        fail(what, step, to);
    if (finish != SQLITE_OK)
        fail(what, finish, to);
}

// True when most of the library file's pages are free (after a large delete): copying only what is
// in use is then quicker than copying every page, and the backup is smaller.
bool mostlyFree(sqlite3 *library)
{
    SqliteStatement pages(library, u"PRAGMA page_count"_s);
    SqliteStatement free(library, u"PRAGMA freelist_count"_s);
    return pages.step() && free.step() && free.columnInt64(0) * 2 > pages.columnInt64(0);
}

// Writes what `from` holds, without its free pages, into the new file `path`, and waits until the
// file is on disk (SQLite leaves this copy to the system's cache).
void copyCompacted(sqlite3 *from, const QString &path, const QString &what)
{
    try {
        SqliteStatement vacuum(from, u"VACUUM INTO ?"_s);
        vacuum.bind(1, path);
        vacuum.run();
    } catch (const SqliteError &error) {
        throw BackupError(what + u": "_s + error.message(), error.code());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0)
        throw BackupError(what + u": the copy could not be synced to disk"_s, SQLITE_IOERR);
}

// The number of references in a library file, or throws when it is not one this program reads:
// both tables with every column it uses, and no schema newer than its own.
int checkLibrary(sqlite3 *connection)
{
    try {
        SqliteStatement version(connection, u"PRAGMA user_version"_s);
        if (version.step() && version.columnInt64(0) > 1)
            throw BackupError(u"the file has a newer schema"_s, SQLITE_NOTADB);
        SqliteStatement(connection,
            u"SELECT id, sl, url, title, description, category, tags, is_favourite, created_at, updated_at"
            " FROM refs LIMIT 0"_s)
            .run();
        SqliteStatement(connection, u"SELECT id, name, color_hex FROM categories LIMIT 0"_s).run();
        SqliteStatement count(connection, u"SELECT count(*) FROM refs"_s);
        return count.step() ? static_cast<int>(count.columnInt64(0)) : 0;
    } catch (const BackupError &) {
        throw;
    } catch (const SqliteError &error) {
        throw BackupError(u"not a library: "_s + error.message(), SQLITE_NOTADB);
    }
}

void removeFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcDb, "could not remove %s", qUtf8Printable(path));
}

// Leftovers of a backup that was cut short (the process ended while it was written).
void removeUnfinished(const QDir &folder)
{
    const QStringList names
        = folder.entryList({ u"*"_s + kPartSuffix, u"*"_s + kPartSuffix + u"-journal"_s }, QDir::Files);
    for (const QString &name : names)
        removeFile(folder.filePath(name));
}

struct Found
{
    QString path;
    QDateTime takenAt;
};

QList<Found> findBackups(const QDir &folder)
{
    QList<Found> found;
    const QStringList names = folder.entryList({ u"nookmark-*.db"_s }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (const std::optional<QDateTime> takenAt = BackupService::takenAtOf(name))
            found.append({ folder.filePath(name), *takenAt });
    }
    return found;
}

void rotate(const QDir &folder, const QDateTime &now)
{
    const QList<Found> found = findBackups(folder);
    QList<QDateTime> times;
    for (const Found &backup : found)
        times.append(backup.takenAt);
    for (const qsizetype i : BackupRotation::toDelete(times, now))
        removeFile(found.at(i).path);
}

BackupInfo writeBackup(sqlite3 *library, const QString &folderPath, QDateTime takenAt)
{
    if (!QDir().mkpath(folderPath))
        throw BackupError(u"cannot create the folder %1"_s.arg(folderPath), SQLITE_CANTOPEN);
    const QDir folder(folderPath);
    removeUnfinished(folder);
    // Backups in quick succession: each takes the second after the newest, so names keep the order
    // in which they were written (a clock set back by more than a minute is taken as it is).
    QDateTime newest;
    for (const Found &found : findBackups(folder))
        newest = std::max(newest, found.takenAt);
    if (newest.isValid() && newest >= takenAt && takenAt.secsTo(newest) < 60)
        takenAt = newest.addSecs(1);
    while (QFileInfo::exists(folder.filePath(BackupService::fileNameFor(takenAt))))
        takenAt = takenAt.addSecs(1);
    const QString path = folder.filePath(BackupService::fileNameFor(takenAt));
    const QString part = path + kPartSuffix;

    BackupInfo info { path, takenAt, 0 };
    try {
        const QString what = u"cannot write %1"_s.arg(part);
        const bool compacted = mostlyFree(library);
        if (compacted)
            copyCompacted(library, part, what);
        Connection target;
        const int rc = sqlite3_open_v2(
            part.toUtf8().constData(), &target.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            fail(u"cannot create %1"_s.arg(part), rc, target.handle);
        if (!compacted)
            copyDatabase(library, target.handle, what);
        SqliteStatement count(target.handle, u"SELECT count(*) FROM refs"_s);
        info.referenceCount = count.step() ? static_cast<int>(count.columnInt64(0)) : 0;
    } catch (...) {
        removeFile(part);
        removeFile(part + u"-journal"_s);
        throw;
    }
    // Only a complete file takes a backup's name.
    if (!QFile::rename(part, path)) {
        removeFile(part);
        throw BackupError(u"cannot rename %1"_s.arg(part), SQLITE_CANTOPEN);
    }
    rotate(folder, takenAt);
    return info;
}

QList<BackupInfo> readBackups(const QString &folderPath)
{
    QList<BackupInfo> backups;
    for (const Found &found : findBackups(QDir(folderPath))) {
        try {
            Connection connection;
            openReadOnly(connection, found.path);
            backups.append({ found.path, found.takenAt, checkLibrary(connection.handle) });
        } catch (const SqliteError &error) {
            qCWarning(lcDb, "backup %s is left out: %s", qUtf8Printable(found.path), error.what());
        }
    }
    std::sort(
        backups.begin(), backups.end(), [](const BackupInfo &a, const BackupInfo &b) { return a.takenAt > b.takenAt; });
    return backups;
}

void copyBackupIn(sqlite3 *library, const QString &path)
{
    Connection source;
    openReadOnly(source, path);
    const int version = [&] {
        checkLibrary(source.handle);
        SqliteStatement statement(source.handle, u"PRAGMA user_version"_s);
        return statement.step() ? static_cast<int>(statement.columnInt64(0)) : 0;
    }();
    copyDatabase(source.handle, library, u"cannot restore %1"_s.arg(path));
    // A file of an older build that never set the version would otherwise be taken for a new one.
    if (version != 1)
        SqliteStatement(library, u"PRAGMA user_version = 1"_s).run();
    UndoJournal::clear(library);
}

void restoreBackup(sqlite3 *library, const QString &path)
{
    try {
        copyBackupIn(library, path);
    } catch (const SqliteError &error) {
        throw RestoreError(error.message(), error.code());
    }
}

void setDamagedFileAside(const QString &library, const QString &folderPath, const QDateTime &now)
{
    if (!QDir().mkpath(folderPath))
        throw BackupError(u"cannot create the folder %1"_s.arg(folderPath), SQLITE_CANTOPEN);
    const QString aside
        = QDir(folderPath).filePath(u"nookmark-damaged-"_s + now.toString(u"yyyy-MM-dd'T'HH-mm-ss"_s) + u".db"_s);
    for (const QString &suffix : { QString(), u"-journal"_s }) {
        if (!QFile::exists(library + suffix))
            continue;
        removeFile(aside + suffix);
        if (!QFile::copy(library + suffix, aside + suffix))
            throw BackupError(u"cannot copy %1 to %2"_s.arg(library + suffix, aside + suffix), SQLITE_CANTOPEN);
    }
}

void replaceLibrary(const QString &library, const QString &backupPath, const QString &folderPath, const QDateTime &now)
{
    setDamagedFileAside(library, folderPath, now);
    const QString part = library + kPartSuffix;
    try {
        Connection source;
        openReadOnly(source, backupPath);
        checkLibrary(source.handle);
        Connection target;
        removeFile(part);
        const int rc = sqlite3_open_v2(
            part.toUtf8().constData(), &target.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            fail(u"cannot create %1"_s.arg(part), rc, target.handle);
        copyDatabase(source.handle, target.handle, u"cannot copy %1"_s.arg(backupPath));
        SqliteStatement(target.handle, u"PRAGMA user_version = 1"_s).run();
    } catch (const SqliteError &error) {
        removeFile(part);
        removeFile(part + u"-journal"_s);
        throw RestoreError(error.message(), error.code());
    }
    // The damaged file's journal would be played back into the new file: it goes first (a copy
    // was set aside), then the complete copy takes the library's name in one step.
    removeFile(library + u"-journal"_s);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(library).constData()) != 0)
        throw RestoreError(u"cannot rename %1"_s.arg(part), SQLITE_CANTOPEN);
}

// (Built outside the coroutines: GCC 12 mishandles a coroutine parameter moved into a lambda.)
std::function<BackupInfo(sqlite3 *)> backUpWork(const QString &folder, const QDateTime &takenAt)
{
    return [folder, takenAt](sqlite3 *library) { return writeBackup(library, folder, takenAt); };
}

std::function<QList<BackupInfo>(sqlite3 *)> listWork(const QString &folder)
{
    return [folder](sqlite3 *) { return readBackups(folder); };
}

std::function<void(sqlite3 *)> restoreWork(const QString &path)
{
    return [path](sqlite3 *library) { restoreBackup(library, path); };
}

std::function<void()> replaceWork(
    const QString &library, const QString &path, const QString &folder, const QDateTime &now)
{
    return [library, path, folder, now] { replaceLibrary(library, path, folder, now); };
}

} // namespace

BackupService &BackupService::instance()
{
    static BackupService _instance;
    return _instance;
}

QString BackupService::folder()
{
    return QFileInfo(DatabaseService::databasePath()).absolutePath() + u"/backups"_s;
}

QString BackupService::fileNameFor(const QDateTime &takenAt)
{
    return u"nookmark-"_s + takenAt.toString(u"yyyy-MM-dd'T'HH-mm-ss"_s) + u".db"_s;
}

std::optional<QDateTime> BackupService::takenAtOf(const QString &fileName)
{
    static const QRegularExpression pattern(u"^nookmark-(\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2})\\.db$"_s);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime takenAt = QDateTime::fromString(match.captured(1), u"yyyy-MM-dd'T'HH-mm-ss"_s);
    return takenAt.isValid() ? std::optional(takenAt) : std::nullopt;
}

namespace {

// The newest backup's time, kept so that asking (the settings tile does, on every change of the
// state) lists the folder only once; our own backups keep it current. GUI thread only.
struct NewestBackup
{
    QString folder;
    std::optional<QDateTime> takenAt;
};

std::optional<NewestBackup> &newestBackup()
{
    static std::optional<NewestBackup> known;
    return known;
}

} // namespace

std::optional<QDateTime> BackupService::lastBackupTime()
{
    const QString current = folder();
    std::optional<NewestBackup> &known = newestBackup();
    if (known && known->folder == current)
        return known->takenAt;
    std::optional<QDateTime> newest;
    for (const Found &found : findBackups(QDir(current))) {
        if (!newest || found.takenAt > *newest)
            newest = found.takenAt;
    }
    known = NewestBackup { current, newest };
    return newest;
}

QList<BackupInfo> BackupService::listNow()
{
    return readBackups(folder());
}

QCoro::Task<> BackupService::replaceDamagedLibrary(QString path)
{
    co_await QtConcurrent::run(replaceWork(DatabaseService::databasePath(), path, folder(), now()));
    newestBackup().reset(); // the folder gained the damaged file: read it afresh
}

void BackupService::setClockForTesting(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QDateTime BackupService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QCoro::Task<BackupInfo> BackupService::backUp()
{
    auto db = co_await DatabaseService::instance().database();
    const QString into = folder();
    BackupInfo taken = co_await db->run<BackupInfo>(backUpWork(into, now()));
    if (std::optional<NewestBackup> &known = newestBackup();
        known && known->folder == into && (!known->takenAt || taken.takenAt > *known->takenAt))
        known->takenAt = taken.takenAt;
    co_return taken;
}

QCoro::Task<QList<BackupInfo>> BackupService::list()
{
    auto db = co_await DatabaseService::instance().database();
    co_return co_await db->run<QList<BackupInfo>>(listWork(folder()));
}

QCoro::Task<> BackupService::restore(QString path)
{
    auto db = co_await DatabaseService::instance().database();
    DatabaseService::instance().forgetUndo();
    co_await db->run<void>(restoreWork(path));
}
