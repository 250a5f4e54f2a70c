#include "storage/database_service.h"

#include "models/log.h"
#include "models/seed_data.h"
#include "storage/reference_row_reader.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QSet>
#include <array>
#include <limits>
#include <sqlite3.h>

namespace {

const QString kRefs = QStringLiteral("refs");
const QString kCategories = QStringLiteral("categories");

qsizetype countRows(sqlite3 *connection)
{
    sqlite3_stmt *statement = nullptr;
    qsizetype count = 0;
    if (sqlite3_prepare_v2(connection, "SELECT count(*) FROM refs", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// The rows of refs that the last full read could not read, by rowid (their id may be what is
// wrong). It lives in the connection's temporary database, never in the file: queries that count
// or change references leave these rows out, so the window agrees with what was loaded and no
// write of ours touches a row the user cannot see.
const QString kCreateUnread = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS unread_refs (row INTEGER PRIMARY KEY)");
const QString kReadableOnly = QStringLiteral("rowid NOT IN (SELECT row FROM temp.unread_refs)");

void rememberUnreadRows(sqlite3 *connection, const QList<qint64> &rows)
{
    // A deferred transaction that writes only the temporary database takes no lock on the file.
    SqliteDatabase::executeOn(connection, QStringLiteral("BEGIN"), {});
    try {
        SqliteDatabase::executeOn(connection, QStringLiteral("DELETE FROM temp.unread_refs"), {});
        for (const qint64 row : rows)
            SqliteDatabase::executeOn(
                connection, QStringLiteral("INSERT INTO temp.unread_refs (row) VALUES (?)"), { row });
        SqliteDatabase::executeOn(connection, QStringLiteral("COMMIT"), {});
    } catch (...) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Reads every row of refs on the database thread straight into records. A row that cannot be
// read is logged, counted and left in the file as it is.
ReferenceLoad readAllReferences(sqlite3 *connection)
{
    sqlite3_stmt *statement = nullptr;
    const char *sql = "SELECT rowid, * FROM refs ORDER BY sl ASC";
    int rc = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(QString::fromUtf8(sqlite3_errmsg(connection)), rc);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(statement, sqlite3_finalize);

    const ReferenceRowReader reader(statement);
    ReferenceLoad load;
    load.references.reserve(countRows(connection));
    QList<qint64> unread;
    QString problem;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (std::optional<Reference> reference = reader.read(statement, problem)) {
            load.references.append(std::move(*reference));
            continue;
        }
        const qint64 row = sqlite3_column_int64(statement, 0);
        unread.append(row);
        qCWarning(lcDb, "refs row %lld could not be read and is left as it is: %s", row, qUtf8Printable(problem));
    }
    if (rc != SQLITE_DONE)
        throw SqliteError(QString::fromUtf8(sqlite3_errmsg(connection)), rc);
    guard.reset();
    rememberUnreadRows(connection, unread);
    load.unreadable = static_cast<int>(unread.size());
    return load;
}

// Binds text as UTF-8 that `holder` keeps alive until the statement has run.
void bindText(sqlite3_stmt *statement, int index, const QString &text, QByteArray &holder)
{
    holder = text.toUtf8();
    const int rc
        = sqlite3_bind_text(statement, index, holder.constData(), static_cast<int>(holder.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throw SqliteError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

// Inserts every record (replacing rows with the same id) on the database thread, binding each
// record's fields straight to one prepared statement: for a large import that is the bulk of the
// work. The values are those of Reference::toMap, in its column order.
// (Built outside the coroutine: GCC 12 mishandles a coroutine parameter moved into a lambda.)
std::function<void(sqlite3 *)> bulkInsertWork(const QList<Reference> &references)
{
    return [references](sqlite3 *connection) {
        const QString sql = SqliteDatabase::insertSql(kRefs, Reference().toMap(), ConflictAlgorithm::Replace);
        std::array<QByteArray, 8> texts;
        SqliteDatabase::executeManyOn(connection, sql, references.size(), [&](sqlite3_stmt *statement, qsizetype row) {
            const Reference &reference = references.at(row);
            bindText(statement, 1, reference.id(), texts[0]);
            sqlite3_bind_int64(statement, 2, reference.sl());
            bindText(statement, 3, reference.url(), texts[1]);
            bindText(statement, 4, reference.title(), texts[2]);
            bindText(statement, 5, reference.description(), texts[3]);
            bindText(statement, 6, reference.category(), texts[4]);
            bindText(statement, 7, reference.tags(), texts[5]);
            sqlite3_bind_int64(statement, 8, reference.isFavourite() ? 1 : 0);
            bindText(statement, 9, reference.createdAt().toText(), texts[6]);
            bindText(statement, 10, reference.updatedAt().toText(), texts[7]);
        });
    };
}

} // namespace

SerialNumbersExhaustedError::SerialNumbersExhaustedError()
    : std::runtime_error("The library has run out of serial numbers")
{
}

DatabaseService &DatabaseService::instance()
{
    static DatabaseService _instance;
    return _instance;
}

QString DatabaseService::databasePath()
{
    return SqliteDatabase::defaultDatabasesPath() + QStringLiteral("/nookmark.db");
}

void DatabaseService::resetForTesting()
{
    m_database.reset();
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> DatabaseService::database()
{
    if (m_database)
        co_return m_database;
    co_return co_await _initDb();
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> DatabaseService::_initDb()
{
    SqliteDatabase::OpenOptions options;
    options.version = 1;
    options.onCreate = [](SqliteDatabase &, sqlite3 *connection, int) { _onCreate(connection); };
    options.onOpen = [](sqlite3 *connection) { SqliteDatabase::executeOn(connection, kCreateUnread, {}); };
    auto opened = co_await SqliteDatabase::openDatabase(databasePath(), options);
    if (!m_database)
        m_database = opened;
    co_return m_database;
}

const QString &DatabaseService::refsTableSql()
{
    static const QString sql = QStringLiteral("CREATE TABLE refs ("
                                              "id TEXT PRIMARY KEY, "
                                              "sl INTEGER, "
                                              "url TEXT NOT NULL, "
                                              "title TEXT NOT NULL, "
                                              "description TEXT, "
                                              "category TEXT, "
                                              "tags TEXT, "
                                              "is_favourite INTEGER DEFAULT 0, "
                                              "created_at TEXT, "
                                              "updated_at TEXT)");
    return sql;
}

const QString &DatabaseService::categoriesTableSql()
{
    static const QString sql = QStringLiteral("CREATE TABLE categories ("
                                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                              "name TEXT UNIQUE NOT NULL, "
                                              "color_hex TEXT)");
    return sql;
}

void DatabaseService::_onCreate(sqlite3 *connection)
{
    {
        SqliteDatabase::executeOn(connection, refsTableSql(), {});
        SqliteDatabase::executeOn(connection, categoriesTableSql(), {});
        SqliteDatabase::Batch seedReferences;
        for (const Reference &reference : getSeedData())
            seedReferences.insert(kRefs, reference.toMap(), ConflictAlgorithm::Ignore);
        SqliteDatabase::commitOn(connection, seedReferences);
        SqliteDatabase::Batch seedCategories;
        for (const CategoryPalette::Seed &category : CategoryPalette::seeds()) {
            seedCategories.insert(kCategories,
                { { QStringLiteral("name"), QString::fromUtf16(category.name) },
                    { QStringLiteral("color_hex"), CategoryPalette::toText(QColor::fromRgba(category.color)) } },
                ConflictAlgorithm::Ignore);
        }
        SqliteDatabase::commitOn(connection, seedCategories);
    }
}

QCoro::Task<ReferenceLoad> DatabaseService::loadReferences()
{
    auto db = co_await database();
    co_return co_await db->run<ReferenceLoad>(readAllReferences);
}

QCoro::Task<QList<Reference>> DatabaseService::getAllReferences()
{
    ReferenceLoad load = co_await loadReferences();
    co_return std::move(load.references);
}

QCoro::Task<> DatabaseService::insertReference(Reference reference)
{
    auto db = co_await database();
    // Only integers: SQLite ranks text above every number, so one sl written as text by another
    // program would otherwise be "the largest".
    const QueryResult max
        = co_await db->rawQuery(QStringLiteral("SELECT MAX(sl) as max_sl FROM refs WHERE typeof(sl) = 'integer'"));
    const qint64 maxSl
        = max.rows.isEmpty() ? 0 : max.rows.first().value(max.columnIndex(QStringLiteral("max_sl"))).toLongLong();
    if (maxSl == std::numeric_limits<qint64>::max())
        throw SerialNumbersExhaustedError();
    OrderedRow row = reference.toMap();
    for (auto &[column, value] : row) {
        if (column == QLatin1String("sl"))
            value = maxSl + 1;
    }
    co_await db->insert(kRefs, row, ConflictAlgorithm::Replace);
}

QCoro::Task<> DatabaseService::updateReference(Reference reference)
{
    auto db = co_await database();
    const QVariantList where { reference.id() };
    co_await db->update(kRefs, reference.toMap(), QStringLiteral("id = ?"), where);
}

QCoro::Task<> DatabaseService::deleteReference(QString id)
{
    auto db = co_await database();
    const QVariantList where { id };
    co_await db->remove(kRefs, QStringLiteral("id = ?"), where);
}

QCoro::Task<> DatabaseService::toggleFavourite(QString id, bool isFavourite)
{
    auto db = co_await database();
    const ColumnValues values { { QStringLiteral("is_favourite"), isFavourite ? 1 : 0 },
        { QStringLiteral("updated_at"), Timestamp::now().toText() } };
    const QVariantList where { id };
    co_await db->update(kRefs, values, QStringLiteral("id = ?"), where);
}

QCoro::Task<> DatabaseService::deleteAll()
{
    auto db = co_await database();
    co_await db->remove(kRefs);
}

QCoro::Task<> DatabaseService::bulkInsert(QList<Reference> references)
{
    auto db = co_await database();
    co_await db->run<void>(bulkInsertWork(references));
}

QCoro::Task<CategoryCounts> DatabaseService::getCategoryCounts()
{
    auto db = co_await database();
    const QueryResult result = co_await db->rawQuery(QStringLiteral("SELECT category, COUNT(*) as cnt FROM refs WHERE ")
        + kReadableOnly + QStringLiteral(" GROUP BY category ORDER BY cnt DESC"));
    CategoryCounts counts;
    const int name = result.columnIndex(QStringLiteral("category"));
    const int count = result.columnIndex(QStringLiteral("cnt"));
    for (const QVariantList &row : result.rows) {
        // A null category groups the references that have none; it has no name to count under.
        if (row.at(name).isNull())
            continue;
        counts.append({ row.at(name).toString(), row.at(count).toInt() });
    }
    co_return counts;
}

QCoro::Task<QStringList> DatabaseService::getCategoryNames()
{
    auto db = co_await database();
    const QueryResult result = co_await db->rawQuery(QStringLiteral("SELECT DISTINCT category as name FROM refs WHERE ")
        + kReadableOnly + QStringLiteral(" ORDER BY category"));
    QSet<QString> names;
    const int name = result.columnIndex(QStringLiteral("name"));
    for (const QVariantList &row : result.rows) {
        if (!row.at(name).isNull())
            names.insert(row.at(name).toString());
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    co_return sorted;
}

QCoro::Task<QList<QVariantMap>> DatabaseService::getCategories()
{
    auto db = co_await database();
    const QueryResult result = co_await db->query(kCategories, QStringLiteral("name ASC"));
    QList<QVariantMap> rows;
    rows.reserve(result.rows.size());
    for (qsizetype i = 0; i < result.rows.size(); ++i)
        rows.append(result.rowAsMap(i));
    co_return rows;
}

QCoro::Task<> DatabaseService::addCategory(QString name, QString colorHex)
{
    auto db = co_await database();
    const ColumnValues values { { QStringLiteral("name"), name }, { QStringLiteral("color_hex"), colorHex } };
    co_await db->insert(kCategories, values, ConflictAlgorithm::Ignore);
}

QCoro::Task<> DatabaseService::updateCategoryColor(QString name, QString colorHex)
{
    auto db = co_await database();
    const ColumnValues color { { QStringLiteral("color_hex"), colorHex } };
    const QVariantList where { name };
    const int changed = co_await db->update(kCategories, color, QStringLiteral("name = ?"), where);
    if (changed == 0) {
        const ColumnValues row { { QStringLiteral("name"), name }, { QStringLiteral("color_hex"), colorHex } };
        co_await db->insert(kCategories, row, ConflictAlgorithm::Replace);
    }
}

QCoro::Task<> DatabaseService::deleteCategory(QString name)
{
    auto db = co_await database();
    const QVariantList where { name };
    co_await db->remove(kCategories, QStringLiteral("name = ?"), where);
}

QCoro::Task<> DatabaseService::deleteCategoryAndReassign(QString name)
{
    auto db = co_await database();
    const ColumnValues values { { QStringLiteral("category"), QStringLiteral("General") },
        { QStringLiteral("updated_at"), Timestamp::now().toText() } };
    const QVariantList where { name };
    co_await db->update(kRefs, values, QStringLiteral("category = ? AND ") + kReadableOnly, where);
    co_await db->remove(kCategories, QStringLiteral("name = ?"), where);
}
