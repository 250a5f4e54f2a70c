#include "storage/sqlite_database.h"

#include "storage/sqlite_worker.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

namespace {

// How long a statement waits for another connection's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3 *connection, int code, const QString &context = {})
{
    const QString message
        = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString::fromUtf8(sqlite3_errstr(code));
    throw SqliteError(context.isEmpty() ? message : context + QStringLiteral(": ") + message, code);
}

// A prepared statement that finalizes itself.
class Statement
{
public:
    Statement(sqlite3 *connection, const QString &sql, const QVariantList &arguments)
        : m_connection(connection)
    {
        const QByteArray text = sql.toUtf8();
        const int rc
            = sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK)
            fail(connection, rc);
        for (int i = 0; i < arguments.size(); ++i)
            bind(i + 1, arguments[i]);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }

    // True while there is a row; throws on error.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_connection, rc);
    }

    void bind(int index, const QVariant &value)
    {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(m_statement, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(
                m_statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (value.isNull()) {
                rc = sqlite3_bind_null(m_statement, index);
                break;
            }
            const QString text = value.toString();
            rc = sqlite3_bind_text16(
                m_statement, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(m_connection, rc);
    }

    QVariant column(int index) const
    {
        switch (sqlite3_column_type(m_statement, index)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(m_statement, index)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, index));
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index)));
        }
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, index));
            return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, index)));
        }
        default:
            return QVariant();
        }
    }

private:
    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
};

QString conflictClause(ConflictAlgorithm conflict)
{
    switch (conflict) {
    case ConflictAlgorithm::Ignore:
        return QStringLiteral(" OR IGNORE");
    case ConflictAlgorithm::Replace:
        return QStringLiteral(" OR REPLACE");
    case ConflictAlgorithm::Abort:
        break;
    }
    return {};
}

void executeSimple(sqlite3 *connection, const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(connection, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqliteError(message, rc);
    }
}

// Runs work inside a transaction; rolls back and rethrows on any failure.
template <typename Work>
void inTransaction(sqlite3 *connection, const char *begin, const char *commit, const char *rollback, Work &&work)
{
    executeSimple(connection, begin);
    try {
        work();
        executeSimple(connection, commit);
    } catch (...) {
        sqlite3_exec(connection, rollback, nullptr, nullptr, nullptr);
        throw;
    }
}

int userVersion(sqlite3 *connection)
{
    Statement statement(connection, QStringLiteral("PRAGMA user_version"), {});
    return statement.step() ? sqlite3_column_int(statement.get(), 0) : 0;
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

SqliteError::SqliteError(const QString &message, int code)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

QVariantMap QueryResult::rowAsMap(qsizetype row) const
{
    QVariantMap map;
    const QVariantList &values = rows.at(row);
    for (qsizetype i = 0; i < columns.size(); ++i)
        map.insert(columns.at(i), values.at(i));
    return map;
}

void SqliteDatabase::Batch::insert(const QString &table, const ColumnValues &values, ConflictAlgorithm conflict)
{
    statements.append({ insertSql(table, values, conflict), valuesOf(values) });
}

void SqliteDatabase::Batch::execute(const QString &sql, const QVariantList &arguments)
{
    statements.append({ sql, arguments });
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
    if (options.singleInstance) {
        auto existing = openInstances().constFind(key);
        // A failed open is forgotten, so the next caller tries again.
        if (existing != openInstances().cend() && !(existing->isFinished() && existing->isCanceled()))
            return *existing;
    }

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
            if (!options.readOnly && !file.exists() && !QDir().mkpath(file.absolutePath()))
                throw SqliteError(
                    QStringLiteral("cannot create the folder %1").arg(file.absolutePath()), SQLITE_CANTOPEN);

            const int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            sqlite3 *opened = nullptr;
            rc = sqlite3_open_v2(key.toUtf8().constData(), &opened, flags | SQLITE_OPEN_NOMUTEX, nullptr);
            try {
                if (rc != SQLITE_OK)
                    fail(opened, rc);
                sqlite3_extended_result_codes(opened, 1);
                // Another program reading the file (a backup, a viewer) holds a lock for a moment;
                // wait for it on this thread rather than fail the user's change.
                sqlite3_busy_timeout(opened, kBusyTimeoutMs);
                if (!options.readOnly && sqlite3_db_readonly(opened, "main") == 1)
                    throw SqliteError(QStringLiteral("the file is read-only"), SQLITE_READONLY);
                const int version = userVersion(opened); // also fails for a file that is not a database
                if (version != options.version) {
                    inTransaction(opened, "BEGIN EXCLUSIVE", "COMMIT", "ROLLBACK", [&] {
                        if (version == 0 && options.onCreate)
                            options.onCreate(*database, opened, options.version);
                        executeSimple(opened,
                            QStringLiteral("PRAGMA user_version = %1").arg(options.version).toUtf8().constData());
                    });
                }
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
    if (options.singleInstance)
        openInstances().insert(key, future);
    return future;
}

void SqliteDatabase::post(std::function<void(sqlite3 *)> task)
{
    m_worker->post([task = std::move(task)](sqlite3 *&connection) { task(connection); });
}

QString SqliteDatabase::insertSql(const QString &table, const ColumnValues &values, ConflictAlgorithm conflict)
{
    QStringList columns;
    QStringList placeholders;
    for (const auto &[column, value] : values) {
        columns.append(column);
        placeholders.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") + table + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

QVariantList SqliteDatabase::valuesOf(const ColumnValues &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const auto &[column, value] : values)
        list.append(value);
    return list;
}

QueryResult SqliteDatabase::selectOn(sqlite3 *connection, const QString &sql, const QVariantList &arguments)
{
    Statement statement(connection, sql, arguments);
    QueryResult result;
    const int columnCount = sqlite3_column_count(statement.get());
    for (int i = 0; i < columnCount; ++i)
        result.columns.append(QString::fromUtf8(sqlite3_column_name(statement.get(), i)));
    while (statement.step()) {
        QVariantList row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row.append(statement.column(i));
        result.rows.append(std::move(row));
    }
    return result;
}

int SqliteDatabase::executeOn(sqlite3 *connection, const QString &sql, const QVariantList &arguments)
{
    Statement statement(connection, sql, arguments);
    while (statement.step()) { }
    return sqlite3_changes(connection);
}

namespace {

// All or nothing: inside an open transaction (a create callback) the work nests as a savepoint.
template <typename Work> void asBatch(sqlite3 *connection, Work &&work)
{
    const bool nested = sqlite3_get_autocommit(connection) == 0;
    inTransaction(connection, nested ? "SAVEPOINT batch" : "BEGIN IMMEDIATE", nested ? "RELEASE batch" : "COMMIT",
        nested ? "ROLLBACK TO batch; RELEASE batch" : "ROLLBACK", std::forward<Work>(work));
}

} // namespace

void SqliteDatabase::executeManyOn(sqlite3 *connection, const QString &sql, qsizetype rows,
    const std::function<void(sqlite3_stmt *, qsizetype)> &bindRow)
{
    asBatch(connection, [&] {
        Statement statement(connection, sql, {});
        for (qsizetype row = 0; row < rows; ++row) {
            sqlite3_reset(statement.get());
            sqlite3_clear_bindings(statement.get());
            bindRow(statement.get(), row);
            while (statement.step()) { }
        }
    });
}

void SqliteDatabase::commitOn(sqlite3 *connection, const Batch &batch)
{
    asBatch(connection, [&] {
        // Consecutive statements with the same text reuse one prepared statement.
        std::unique_ptr<Statement> prepared;
        QString preparedSql;
        for (const auto &[sql, arguments] : batch.statements) {
            if (!prepared || sql != preparedSql) {
                prepared = std::make_unique<Statement>(connection, sql, QVariantList {});
                preparedSql = sql;
            } else {
                sqlite3_reset(prepared->get());
            }
            sqlite3_clear_bindings(prepared->get());
            for (int i = 0; i < arguments.size(); ++i)
                prepared->bind(i + 1, arguments[i]);
            while (prepared->step()) { }
        }
    });
}

QFuture<QueryResult> SqliteDatabase::query(const QString &table, const QString &orderBy)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return rawQuery(sql);
}

QFuture<QueryResult> SqliteDatabase::rawQuery(const QString &sql, const QVariantList &arguments)
{
    return run<QueryResult>([sql, arguments](sqlite3 *connection) { return selectOn(connection, sql, arguments); });
}

QFuture<qint64> SqliteDatabase::insert(const QString &table, const ColumnValues &values, ConflictAlgorithm conflict)
{
    const QString sql = insertSql(table, values, conflict);
    const QVariantList arguments = valuesOf(values);
    return run<qint64>([sql, arguments](sqlite3 *connection) {
        executeOn(connection, sql, arguments);
        return sqlite3_changes(connection) > 0 ? static_cast<qint64>(sqlite3_last_insert_rowid(connection)) : qint64(0);
    });
}

QFuture<int> SqliteDatabase::update(
    const QString &table, const ColumnValues &values, const QString &where, const QVariantList &whereArguments)
{
    QStringList assignments;
    for (const auto &[column, value] : values)
        assignments.append(column + QStringLiteral(" = ?"));
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const QVariantList arguments = valuesOf(values) + whereArguments;
    return run<int>([sql, arguments](sqlite3 *connection) { return executeOn(connection, sql, arguments); });
}

QFuture<int> SqliteDatabase::remove(const QString &table, const QString &where, const QVariantList &whereArguments)
{
    QString sql = QStringLiteral("DELETE FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return run<int>([sql, whereArguments](sqlite3 *connection) { return executeOn(connection, sql, whereArguments); });
}

QFuture<void> SqliteDatabase::execute(const QString &sql, const QVariantList &arguments)
{
    return run<void>([sql, arguments](sqlite3 *connection) { executeOn(connection, sql, arguments); });
}

QFuture<void> SqliteDatabase::commit(Batch batch)
{
    return run<void>([batch = std::move(batch)](sqlite3 *connection) { commitOn(connection, batch); });
}
