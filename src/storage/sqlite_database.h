#pragma once

#include "storage/sqlite_error.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>

struct sqlite3;
class SqliteWorker;

// Rows of a query: the column names once, then one value list per row.
struct QueryResult
{
    QStringList columns;
    QList<QVariantList> rows;

    [[nodiscard]] int columnIndex(const QString &name) const { return columns.indexOf(name); }
    [[nodiscard]] QVariantMap rowAsMap(qsizetype row) const;
};

// One connection to an SQLite file, owned by its own database thread. Statements run one at a
// time in the order they were issued; every operation returns a future that the caller awaits.
// On the thread, statements are SqliteStatements: values are always bound to "?" placeholders.
class SqliteDatabase
{
public:
    // Runs on the database thread with the connection; throws to fail.
    using ConnectionCallback = std::function<void(sqlite3 *connection)>;

    struct OpenOptions
    {
        int version = 1;
        // For a new file, inside the transaction that sets the version; throwing rolls it all back.
        ConnectionCallback onCreate;
        // After every successful open, for state that belongs to the connection rather than the
        // file (temporary tables).
        ConnectionCallback onOpen;
    };

    // Opens (creating the file and its parent directories when missing) and brings the user
    // version to options.version inside one exclusive transaction, calling onCreate for a new file.
    // Every caller of one path shares one open database.
    static QFuture<std::shared_ptr<SqliteDatabase>> openDatabase(const QString &path, OpenOptions options);
    // The layer's default databases directory: <working directory>/.nookmark/data/databases
    [[nodiscard]] static QString defaultDatabasesPath();

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    [[nodiscard]] QString path() const { return m_path; }

    // One statement with `arguments` bound to its placeholders: the rows it gives, every value read
    // as a variant.
    QFuture<QueryResult> rawQuery(const QString &sql, const QVariantList &arguments = {});
    // One statement without rows: how many rows it changed.
    QFuture<int> execute(const QString &sql, const QVariantList &arguments = {});

    // Runs any work on the database thread with the connection; for results that are cheaper to
    // build there (mapping rows into records) and for several statements in one go.
    template <typename T> QFuture<T> run(std::function<T(sqlite3 *)> work);

    // On the database thread: runs `work` all or nothing (inside an open transaction, such as a
    // create callback's, as a savepoint); any failure rolls every statement of it back.
    static void inTransaction(sqlite3 *connection, const std::function<void()> &work);

private:
    explicit SqliteDatabase(QString path);
    void post(std::function<void(sqlite3 *)> task);

    QString m_path;
    std::unique_ptr<SqliteWorker> m_worker;
};

template <typename T> QFuture<T> SqliteDatabase::run(std::function<T(sqlite3 *)> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    post([promise, work = std::move(work)](sqlite3 *connection) {
        try {
            if constexpr (std::is_void_v<T>) {
                work(connection);
            } else {
                promise->addResult(work(connection));
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
