#include "storage/sqlite_database.h"

#include "storage/sqlite_statement.h"
#include "storage/sqlite_worker.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

namespace {

// How long a statement waits for another connection's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3 *connection, int code)
{
    throw SqliteError(
        connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString::fromUtf8(sqlite3_errstr(code)), code);
}

void runSql(sqlite3 *connection, const QString &sql)
{
    SqliteStatement(connection, sql).run();
}

// Runs work inside a transaction; rolls back and rethrows on any failure.
template <typename Work>
void runInTransaction(
    sqlite3 *connection, const QString &begin, const QString &commit, const char *rollback, Work &&work)
{
    runSql(connection, begin);
    try {
        work();
        runSql(connection, commit);
    } catch (...) {
        // Best effort: the failure that got here is the one to report.
        sqlite3_exec(connection, rollback, nullptr, nullptr, nullptr);
        throw;
    }
}

int userVersion(sqlite3 *connection)
{
    SqliteStatement statement(connection, QStringLiteral("PRAGMA user_version"));
    return statement.step() ? static_cast<int>(statement.columnInt64(0)) : 0;
}

// Commits go to a write-ahead log beside the file and wait for no disk sync of their own; the log
// is synced each time it is copied back into the file. A crash of the program, or of the machine,
// then loses at most the last commits and never leaves the file inconsistent. Where the log cannot
// be used (a file system without shared memory, a file another program holds locked), the file
// keeps its rollback journal and every commit waits for the disk as before.
void useWriteAheadLog(sqlite3 *connection)
{
    try {
        SqliteStatement mode(connection, QStringLiteral("PRAGMA journal_mode = WAL"));
        if (mode.step() && mode.columnText(0).compare(u"wal", Qt::CaseInsensitive) == 0)
            runSql(connection, QStringLiteral("PRAGMA synchronous = NORMAL"));
    } catch (const SqliteError &) {
        // Stays as it was: slower commits, equally safe.
    }
}

// Open databases (or opens in progress) by path, so every caller shares one connection. They stay
// open until the process ends: deliberately never destroyed, so no database thread is joined
// while static objects are being torn down.
QHash<QString, QFuture<std::shared_ptr<SqliteDatabase>>> &openInstances()
{
    static auto *instances = new QHash<QString, QFuture<std::shared_ptr<SqliteDatabase>>>();
    return *instances;
}

} // namespace

QVariantMap QueryResult::rowAsMap(qsizetype row) const
{
    QVariantMap map;
    const QVariantList &values = rows.at(row);
    for (qsizetype i = 0; i < columns.size(); ++i)
        map.insert(columns.at(i), values.at(i));
    return map;
}

SqliteDatabase::SqliteDatabase(QString path)
    : m_path(std::move(path))
    , m_worker(std::make_unique<SqliteWorker>())
{
}

SqliteDatabase::~SqliteDatabase() = default;

QString SqliteDatabase::defaultDatabasesPath()
{
    return QDir::current().absoluteFilePath(QStringLiteral(".nookmark/data/databases"));
}

QFuture<std::shared_ptr<SqliteDatabase>> SqliteDatabase::openDatabase(const QString &path, OpenOptions options)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    auto existing = openInstances().constFind(key);
    // A failed open is forgotten, so the next caller tries again.
    if (existing != openInstances().cend() && !(existing->isFinished() && existing->isCanceled()))
        return *existing;

    std::shared_ptr<SqliteDatabase> database(new SqliteDatabase(key));
    auto promise = std::make_shared<QPromise<std::shared_ptr<SqliteDatabase>>>();
    QFuture<std::shared_ptr<SqliteDatabase>> future = promise->future();
    promise->start();
    SqliteDatabase *raw = database.get();
    raw->m_worker->post([promise, database, key, options](sqlite3 *&connection) mutable {
        try {
            // The library works: an in-memory database opens and closes.
            sqlite3 *probe = nullptr;
            int rc = sqlite3_open_v2(":memory:", &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            sqlite3_close_v2(probe);
            if (rc != SQLITE_OK)
                throw SqliteError(QString::fromUtf8(sqlite3_errstr(rc)), rc);

            const QFileInfo file(key);
            if (!file.exists() && !QDir().mkpath(file.absolutePath()))
                throw SqliteError(
                    QStringLiteral("cannot create the folder %1").arg(file.absolutePath()), SQLITE_CANTOPEN);

            sqlite3 *opened = nullptr;
            rc = sqlite3_open_v2(key.toUtf8().constData(), &opened,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
            try {
                if (rc != SQLITE_OK)
                    fail(opened, rc);
                sqlite3_extended_result_codes(opened, 1);
                // Another program reading the file (a backup, a viewer) holds a lock for a moment;
                // wait for it on this thread rather than fail the user's change.
                sqlite3_busy_timeout(opened, kBusyTimeoutMs);
                if (sqlite3_db_readonly(opened, "main") == 1)
                    throw SqliteError(QStringLiteral("the file is read-only"), SQLITE_READONLY);
                const int version = userVersion(opened); // also fails for a file that is not a database
                if (version != options.version) {
                    runInTransaction(
                        opened, QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("COMMIT"), "ROLLBACK", [&] {
                            if (version == 0 && options.onCreate)
                                options.onCreate(opened);
                            // A number of the program's own: a pragma takes no placeholder.
                            runSql(opened, QStringLiteral("PRAGMA user_version = %1").arg(options.version));
                        });
                }
                useWriteAheadLog(opened);
                if (options.onOpen)
                    options.onOpen(opened);
            } catch (...) {
                sqlite3_close_v2(opened);
                throw;
            }
            connection = opened;
            promise->addResult(database);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    openInstances().insert(key, future);
    return future;
}

void SqliteDatabase::post(std::function<void(sqlite3 *)> task)
{
    m_worker->post([task = std::move(task)](sqlite3 *&connection) { task(connection); });
}

QFuture<QueryResult> SqliteDatabase::rawQuery(const QString &sql, const QVariantList &arguments)
{
    return run<QueryResult>([sql, arguments](sqlite3 *connection) {
        SqliteStatement statement(connection, sql);
        statement.bindAll(arguments);
        QueryResult result;
        const int columnCount = statement.columnCount();
        for (int i = 0; i < columnCount; ++i)
            result.columns.append(statement.columnName(i));
        while (statement.step()) {
            QVariantList row;
            row.reserve(columnCount);
            for (int i = 0; i < columnCount; ++i)
                row.append(statement.column(i));
            result.rows.append(std::move(row));
        }
        return result;
    });
}

QFuture<int> SqliteDatabase::execute(const QString &sql, const QVariantList &arguments)
{
    return run<int>([sql, arguments](sqlite3 *connection) {
        SqliteStatement statement(connection, sql);
        statement.bindAll(arguments);
        statement.run();
        return sqlite3_changes(connection);
    });
}

void SqliteDatabase::inTransaction(sqlite3 *connection, const std::function<void()> &work)
{
    const bool nested = sqlite3_get_autocommit(connection) == 0;
    runInTransaction(connection, nested ? QStringLiteral("SAVEPOINT batch") : QStringLiteral("BEGIN IMMEDIATE"),
        nested ? QStringLiteral("RELEASE batch") : QStringLiteral("COMMIT"),
        nested ? "ROLLBACK TO batch; RELEASE batch" : "ROLLBACK", work);
}
