#pragma once

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
class SqliteWorker;

// An SQLite failure, with SQLite's own message and result code.
class SqliteError : public std::runtime_error
{
public:
    SqliteError(const QString &message, int code);
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// Rows of a query: the column names once, then one value list per row.
struct QueryResult
{
    QStringList columns;
    QList<QVariantList> rows;

    [[nodiscard]] int columnIndex(const QString &name) const { return columns.indexOf(name); }
    [[nodiscard]] QVariantMap rowAsMap(qsizetype row) const;
};

enum class ConflictAlgorithm { Abort, Ignore, Replace };

using ColumnValues = QList<std::pair<QString, QVariant>>;

// One connection to an SQLite file, owned by its own database thread. Statements run one at a
// time in the order they were issued; every operation returns a future that the caller awaits.
// Values are always bound to "?" placeholders; table and column names come from the program.
class SqliteDatabase
{
public:
    struct Batch;
    // Runs on the database thread inside the create transaction; throws to roll everything back.
    using CreateCallback = std::function<void(SqliteDatabase &db, sqlite3 *connection, int version)>;

    struct OpenOptions
    {
        int version = 1;
        CreateCallback onCreate;
        // Runs on the database thread after every successful open, for state that belongs to the
        // connection rather than the file (temporary tables); throws to fail the open.
        std::function<void(sqlite3 *connection)> onOpen;
        bool readOnly = false;
        bool singleInstance = true; // one shared open database per path
    };

    // Opens (creating the file and its parent directories when missing) and brings the user
    // version to options.version inside one exclusive transaction, calling onCreate for a new file.
    static QFuture<std::shared_ptr<SqliteDatabase>> openDatabase(const QString &path, OpenOptions options);
    // The layer's default databases directory: <working directory>/.nookmark/data/databases
    [[nodiscard]] static QString defaultDatabasesPath();

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    [[nodiscard]] QString path() const { return m_path; }

    QFuture<QueryResult> query(const QString &table, const QString &orderBy = {});
    QFuture<QueryResult> rawQuery(const QString &sql, const QVariantList &arguments = {});
    QFuture<qint64> insert(
        const QString &table, const ColumnValues &values, ConflictAlgorithm conflict = ConflictAlgorithm::Abort);
    QFuture<int> update(
        const QString &table, const ColumnValues &values, const QString &where, const QVariantList &whereArguments);
    QFuture<int> remove(const QString &table, const QString &where = {}, const QVariantList &whereArguments = {});
    QFuture<void> execute(const QString &sql, const QVariantList &arguments = {});

    // Statements collected and committed in one transaction, without results.
    struct Batch
    {
        void insert(
            const QString &table, const ColumnValues &values, ConflictAlgorithm conflict = ConflictAlgorithm::Abort);
        void execute(const QString &sql, const QVariantList &arguments = {});
        QList<std::pair<QString, QVariantList>> statements;
    };
    QFuture<void> commit(Batch batch);

    // Runs any work on the database thread with the connection; for results that are cheaper to
    // build there (mapping rows into records).
    template <typename T> QFuture<T> run(std::function<T(sqlite3 *)> work);

    // Synchronous forms, for use on the database thread only (create callbacks, run()).
    static QueryResult selectOn(sqlite3 *connection, const QString &sql, const QVariantList &arguments);
    static int executeOn(sqlite3 *connection, const QString &sql, const QVariantList &arguments);
    static void commitOn(sqlite3 *connection, const Batch &batch);
    // One statement run once per row in one transaction, for large imports: bindRow binds the
    // values of row i to the prepared statement (the sqlite3 bind functions; what it binds with
    // SQLITE_STATIC must live until the next call). Any failure rolls every row back.
    static void executeManyOn(sqlite3 *connection, const QString &sql, qsizetype rows,
        const std::function<void(sqlite3_stmt *, qsizetype)> &bindRow);

    [[nodiscard]] static QString insertSql(
        const QString &table, const ColumnValues &values, ConflictAlgorithm conflict);
    [[nodiscard]] static QVariantList valuesOf(const ColumnValues &values);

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
