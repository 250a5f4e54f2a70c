#include "linkhealth/link_health_store.h"

#include "models/log.h"
#include "storage/database_service.h"
#include "storage/sqlite_database.h"
#include "storage/sqlite_statement.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <functional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

SqliteDatabase::OpenOptions openOptions()
{
    SqliteDatabase::OpenOptions options;
    options.version = 1;
    options.onCreate = [](sqlite3 *connection) {
        SqliteStatement(connection,
            u"CREATE TABLE link_checks (reference_id TEXT PRIMARY KEY NOT NULL, status INTEGER NOT NULL, "
            u"failure TEXT NOT NULL, checked_at TEXT NOT NULL)"_s)
            .run();
    };
    return options;
}

// The work on the database thread is made outside the coroutines: a lambda written inside a
// co_await expression is destroyed twice by this compiler.
std::function<QHash<QString, LinkCheckResult>(sqlite3 *)> loadWork(const QList<Reference> &library)
{
    // The ids are looked up as the records hold them: a million strings made for them took a fifth
    // of a second, on the window's thread as the library was first shown.
    return [library](sqlite3 *connection) {
        QSet<QByteArrayView> live;
        live.reserve(library.size());
        for (const Reference &reference : library)
            live.insert(reference.idUtf8());
        QHash<QString, LinkCheckResult> results;
        SqliteDatabase::inTransaction(connection, [&] {
            QStringList gone;
            SqliteStatement read(connection, u"SELECT reference_id, status, failure, checked_at FROM link_checks"_s);
            while (read.step()) {
                const QByteArrayView idBytes = read.columnUtf8(0);
                const QString id = QString::fromUtf8(idBytes);
                if (!live.contains(idBytes)) {
                    gone.append(id);
                    continue;
                }
                const std::optional<LinkCheckResult::Failure> failure
                    = LinkCheckResult::failureFromName(read.columnText(2));
                const std::optional<Timestamp> checkedAt = Timestamp::parse(read.columnText(3));
                if (failure && checkedAt)
                    results.insert(id, { id, static_cast<int>(read.columnInt64(1)), *failure, *checkedAt });
            }
            SqliteStatement drop(connection, u"DELETE FROM link_checks WHERE reference_id = ?"_s);
            for (const QString &id : std::as_const(gone)) {
                drop.bind(1, id);
                drop.run();
            }
        });
        return results;
    };
}

std::function<void(sqlite3 *)> saveWork(const QList<LinkCheckResult> &results)
{
    return [results](sqlite3 *connection) {
        SqliteDatabase::inTransaction(connection, [&] {
            // Replaces by primary key, so if an id occurs twice in the list, the later result
            // stays.
            SqliteStatement write(connection,
                u"INSERT OR REPLACE INTO link_checks (reference_id, status, failure, checked_at) VALUES (?, ?, ?, ?)"_s);
            for (const LinkCheckResult &result : results) {
                write.bind(1, result.referenceId);
                write.bind(2, static_cast<qint64>(result.status));
                write.bind(3, LinkCheckResult::failureName(result.failure));
                write.bind(4, result.checkedAt.toText());
                write.run();
            }
        });
    };
}

// The saves of each file still under way. A save reaches the database thread only once its open
// has resumed here, so a load that began after it (a new store on the same file, as after a
// restart of the library) waits for them rather than read the file before they are in.
QHash<QString, QList<QFuture<void>>> &pendingSaves()
{
    // There is no lock on this table, so loads and saves have to be called from one thread.
    static QHash<QString, QList<QFuture<void>>> saves;
    return saves;
}

QList<QFuture<void>> &pendingSavesOf(const QString &path)
{
    // Creates an empty list for a new path. The reference may become invalid when another path is
    // added, so do not hold it across a co_await.
    QList<QFuture<void>> &saves = pendingSaves()[path];
    saves.removeIf([](const QFuture<void> &save) { return save.isFinished(); });
    return saves;
}

} // namespace

QString LinkHealthStore::defaultPath()
{
    return QFileInfo(DatabaseService::databasePath()).absolutePath() + u"/nookmark-links.db"_s;
}

LinkHealthStore::LinkHealthStore(QString path)
    : m_path(std::move(path))
{
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> LinkHealthStore::open(QString path, bool replaceUnreadable)
{
    bool unreadable = false;
    try {
        co_return co_await SqliteDatabase::openDatabase(path, openOptions());
    } catch (const SqliteError &error) {
        const int code = error.code() & 0xFF;
        unreadable = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        // Other errors, such as SQLITE_BUSY, are passed on, so a file merely in use is not
        // deleted. The second open stands after the block because co_await is not allowed in a
        // handler.
        if (!replaceUnreadable || !unreadable)
            throw;
    }
    // A failed open keeps no connection to the file, so it can go.
    qCWarning(lcDb) << "link check results: replacing an unreadable file:" << path;
    // The side files go too, as SQLite could take a leftover -journal or -wal for part of the new
    // database.
    for (const QString &suffix : { u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s })
        QFile::remove(path + suffix);
    co_return co_await SqliteDatabase::openDatabase(path, openOptions());
}

QCoro::Task<QHash<QString, LinkCheckResult>> LinkHealthStore::load(QList<Reference> library)
{
    const QString path = m_path;
    for (const QFuture<void> &save : QList<QFuture<void>>(pendingSavesOf(path)))
        co_await save;
    try {
        if (!QFileInfo::exists(path))
            co_return {};
        std::shared_ptr<SqliteDatabase> database = co_await open(path, false);
        co_return co_await database->run<QHash<QString, LinkCheckResult>>(loadWork(library));
    } catch (const std::exception &error) {
        qCWarning(lcDb) << "link check results unreadable, taken as never checked:" << error.what();
    }
    co_return {};
}

QCoro::Task<> LinkHealthStore::save(QList<LinkCheckResult> results)
{
    auto saved = std::make_shared<QPromise<void>>();
    saved->start();
    // Entered before the first co_await, so a load called right after this save already finds it.
    pendingSavesOf(m_path).append(saved->future());
    // Finishes the future on an exception as well; otherwise later loads of this path would wait
    // for ever.
    const auto finish = qScopeGuard([saved] { saved->finish(); });
    std::shared_ptr<SqliteDatabase> database = co_await open(m_path, true);
    co_await database->run<void>(saveWork(results));
}
