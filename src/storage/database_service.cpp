#include "storage/database_service.h"

#include "models/key_sort.h"
#include "models/log.h"
#include "models/seed_data.h"
#include "storage/held_text_reader.h"
#include "storage/reference_row_reader.h"
#include "storage/serial_numbers.h"
#include "storage/sqlite_statement.h"
#include "storage/undo_journal.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <limits>
#include <numeric>
#include <sqlite3.h>
#include <vector>

namespace {

// %1: what happens to a row with the same name ("IGNORE" or "REPLACE").
const QString kInsertCategory = QStringLiteral("INSERT OR %1 INTO categories (name, color_hex) VALUES (?, ?)");

// The rows of refs that the last full read could not read, by rowid (their id may be what is
// wrong). It lives in the connection's temporary database, never in the file: queries that count
// or change references leave these rows out, so the window agrees with what was loaded and no
// write of ours touches a row the user cannot see.
const QString kCreateUnread = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS unread_refs (row INTEGER PRIMARY KEY)");
const QString kReadableOnly = QStringLiteral("rowid NOT IN (SELECT row FROM temp.unread_refs)");

void rememberUnreadRows(sqlite3 *connection, const QList<qint64> &rows)
{
    // A deferred transaction that writes only the temporary database takes no lock on the file.
    SqliteStatement(connection, QStringLiteral("BEGIN")).run();
    try {
        SqliteStatement(connection, QStringLiteral("DELETE FROM temp.unread_refs")).run();
        SqliteStatement insert(connection, QStringLiteral("INSERT INTO temp.unread_refs (row) VALUES (?)"));
        for (const qint64 row : rows) {
            insert.bind(1, row);
            insert.run();
        }
        SqliteStatement(connection, QStringLiteral("COMMIT")).run();
    } catch (...) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Where ORDER BY sl puts a row: nulls first, then numbers by value, then text by its bytes.
struct SlPlace
{
    int rank = 0; // 0 null, 1 number, 2 text
    qint64 number = 0;
    qsizetype text = -1; // into the texts read
};

SlPlace slPlace(const ReferenceRowReader &reader, const SqliteStatement &statement, const Reference &reference,
    QList<QByteArray> &texts)
{
    const int column = reader.slColumn();
    switch (column < 0 ? SQLITE_NULL : statement.columnType(column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT:
        texts.append(statement.columnBytes(column).toByteArray());
        return { 2, 0, texts.size() - 1 };
    default: // a whole number, or a real one that reads as the same number
        return { 1, reference.sl(), -1 };
    }
}

// Puts the records read in storage order into the order of their serial numbers, as ORDER BY sl
// would give them (equal numbers in storage order). The file has no index on sl, so SQLite would
// sort whole rows; sorting places here costs a fraction of that, and nothing when they are in order.
// Keeps the order it made in load.readPositions.
void sortBySl(ReferenceLoad &load, const std::vector<SlPlace> &places, const QList<QByteArray> &texts)
{
    const auto before = [&](const SlPlace &a, const SlPlace &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.rank == 2 ? texts.at(a.text) < texts.at(b.text) : a.number < b.number;
    };
    if (std::is_sorted(places.cbegin(), places.cend(), before))
        return;
    std::vector<qsizetype> order(places.size());
    const bool numbersOnly = std::all_of(places.cbegin(), places.cend(), [](const SlPlace &p) { return p.rank == 1; });
    if (numbersOnly && places.size() <= static_cast<size_t>(std::numeric_limits<int>::max())) {
        // The usual file, a number in every row: a radix sort of the numbers (80 ms to 10 for a
        // million rows, a few of them moved), equal ones in storage order.
        std::vector<std::pair<quint64, int>> keys(places.size());
        for (size_t i = 0; i < places.size(); ++i)
            keys[i] = { orderedKey(places[i].number), static_cast<int>(i) };
        sortByKey(keys);
        for (size_t i = 0; i < keys.size(); ++i)
            order[i] = keys[i].second;
    } else {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(
            order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return before(places[a], places[b]); });
    }
    std::vector<bool> missing(places.size(), false);
    for (const qsizetype position : std::as_const(load.categoryMissing))
        missing[static_cast<size_t>(position)] = true;
    QList<Reference> sorted;
    sorted.reserve(load.references.size());
    load.categoryMissing.clear();
    for (const qsizetype from : order) {
        if (missing[static_cast<size_t>(from)])
            load.categoryMissing.append(sorted.size());
        sorted.append(std::move(load.references[from]));
    }
    load.references = std::move(sorted);
    load.readPositions = std::move(order);
}

// How many records a ReferenceRowSink takes at a time: small enough that what works on them
// follows the read closely, large enough that handing them over costs nothing to speak of.
constexpr qsizetype kRowsPerPart = 4096;

// Hands the records read since the last part to `sink`, if any.
void handOver(
    const ReferenceRowSink &sink, const ReferenceLoad &load, qsizetype &handedOver, qsizetype &missingHandedOver)
{
    if (!sink || handedOver == load.references.size())
        return;
    QList<qsizetype> missing;
    for (; missingHandedOver < load.categoryMissing.size(); ++missingHandedOver)
        missing.append(load.categoryMissing.at(missingHandedOver) - handedOver);
    sink(load.references.mid(handedOver), missing);
    handedOver = load.references.size();
}

// Reads every row of refs on the database thread straight into records, in serial-number order,
// and hands the serial numbers it saw (of every row, readable or not) to `serials`. A row that
// cannot be read is logged, counted and left in the file as it is. `sink`, when given, takes the
// readable rows as they are read, in storage order.
ReferenceLoad readAllReferences(sqlite3 *connection, SerialNumbers &serials, const ReferenceRowSink &sink)
{
    ReferenceLoad load;
    QList<qint64> unread;
    std::vector<qint64> numbers;
    std::vector<SlPlace> places;
    QList<QByteArray> texts;
    // The file is mapped for this one pass. A column stored after a long text lies pages down that
    // text's chain of overflow pages; through the map each of them is a pointer to follow instead
    // of a page to read and copy (a library with texts of megabytes reads several times faster).
    // Unmapped again after, so that the file's pages do not stay in the program's memory. (The size
    // is the most SQLite maps unless it is built for more.)
    sqlite3_exec(connection, "PRAGMA mmap_size = 2147418112", nullptr, nullptr, nullptr);
    const auto unmapped
        = qScopeGuard([connection] { sqlite3_exec(connection, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr); });
    {
        // In storage order: one pass over the file, no sort. A library of mostly long texts has
        // its titles and descriptions read apart, each only as far as it is held.
        HeldTextReader heldTexts(connection);
        const QString kindsSql
            = HeldTextReader::suits(connection) ? HeldTextReader::selectKindsSql(connection) : QString();
        SqliteStatement statement(
            connection, kindsSql.isEmpty() ? QStringLiteral("SELECT rowid, * FROM refs") : kindsSql);
        ReferenceRowReader reader(statement);
        if (!kindsSql.isEmpty())
            reader.takeTextsFrom(&heldTexts);
        QString problem;
        qsizetype handedOver = 0;
        qsizetype missingHandedOver = 0;
        while (statement.step()) {
            if (const std::optional<qint64> sl = reader.integerSl(statement))
                numbers.push_back(*sl);
            if (std::optional<Reference> reference = reader.read(statement, problem)) {
                if (reader.categoryMissing(statement))
                    load.categoryMissing.append(load.references.size());
                places.push_back(slPlace(reader, statement, *reference, texts));
                load.references.append(std::move(*reference));
                if (load.references.size() - handedOver == kRowsPerPart)
                    handOver(sink, load, handedOver, missingHandedOver);
                continue;
            }
            const qint64 row = statement.columnInt64(0);
            unread.append(row);
            qCWarning(lcDb, "refs row %lld could not be read and is left as it is: %s", row, qUtf8Printable(problem));
        }
        handOver(sink, load, handedOver, missingHandedOver);
    }
    sortBySl(load, places, texts);
    rememberUnreadRows(connection, unread);
    serials.loaded(connection, std::move(numbers));
    load.unreadable = static_cast<int>(unread.size());
    return load;
}

std::function<ReferenceLoad(sqlite3 *)> readAllReferencesWork(
    const std::shared_ptr<SerialNumbers> &serials, ReferenceRowSink sink)
{
    return [serials, sink = std::move(sink)](
               sqlite3 *connection) { return readAllReferences(connection, *serials, sink); };
}

// The serial number of the row with this id when it is a whole number, as SerialNumbers keeps them.
std::optional<qint64> integerSlOf(sqlite3 *connection, const QString &id)
{
    SqliteStatement statement(
        connection, QStringLiteral("SELECT sl FROM refs WHERE id = ? AND typeof(sl) = 'integer'"));
    statement.bind(1, id);
    return statement.step() ? std::optional<qint64>(statement.columnInt64(0)) : std::nullopt;
}

// Runs one statement that changes no serial number: how many rows it changed.
std::function<int(sqlite3 *)> executeWork(
    const std::shared_ptr<SerialNumbers> &serials, const QString &sql, const QVariantList &arguments)
{
    return [serials, sql, arguments](sqlite3 *connection) {
        const bool current = serials->isCurrent(connection);
        SqliteStatement statement(connection, sql);
        statement.bindAll(arguments);
        statement.run();
        serials->written(connection, current, {});
        return sqlite3_changes(connection);
    };
}

// Queues `work` on the database thread as soon as `opening` gives the database, from that thread.
// (Outside the coroutines: GCC 12 mishandles some lambdas made inside one.)
QFuture<ReferenceLoad> runOnceOpen(
    const QFuture<std::shared_ptr<SqliteDatabase>> &opening, std::function<ReferenceLoad(sqlite3 *)> work)
{
    auto queue = [work = std::move(work)](
                     const std::shared_ptr<SqliteDatabase> &opened) { return opened->run<ReferenceLoad>(work); };
    // A QFuture is a handle on shared state: the copy continues the same open.
    QFuture<std::shared_ptr<SqliteDatabase>> open = opening;
    return open.then(QtFuture::Launch::Sync, std::move(queue)).unwrap();
}

// Reads the row of refs with the given id, as readAllReferences reads each row.
ReferenceLoad readOneReference(sqlite3 *connection, const QString &id, ReferenceRowReader::Texts texts)
{
    SqliteStatement statement(connection, QStringLiteral("SELECT rowid, * FROM refs WHERE id = ?"));
    statement.bind(1, id);
    const ReferenceRowReader reader(statement, texts);
    ReferenceLoad load;
    QString problem;
    while (statement.step()) {
        if (std::optional<Reference> reference = reader.read(statement, problem)) {
            if (reader.categoryMissing(statement))
                load.categoryMissing.append(load.references.size());
            load.references.append(std::move(*reference));
        } else {
            ++load.unreadable;
        }
    }
    return load;
}

// (Built outside the coroutine, as bulkInsertWork.)
std::function<ReferenceLoad(sqlite3 *)> readOneReferenceWork(const QString &id, ReferenceRowReader::Texts texts)
{
    return [id, texts](sqlite3 *connection) { return readOneReference(connection, id, texts); };
}

// One INSERT of the ten columns of refs in Reference::columnNames order; `conflict` says what
// happens to a row with the same id ("REPLACE" or "IGNORE").
QString insertReferenceSql(const QString &conflict)
{
    const auto &names = Reference::columnNames();
    return QStringLiteral("INSERT OR ") + conflict + QStringLiteral(" INTO refs (")
        + QStringList(names.cbegin(), names.cend()).join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?")
        + QStringLiteral(", ?").repeated(qsizetype(names.size()) - 1) + QStringLiteral(")");
}

// Binds the fields of `reference` to placeholders 1 to 10, in Reference::columnNames order.
void bindReference(SqliteStatement &statement, const Reference &reference)
{
    statement.bind(1, reference.id());
    statement.bind(2, reference.sl());
    statement.bind(3, reference.url());
    statement.bind(4, reference.title());
    statement.bind(5, reference.description());
    statement.bind(6, reference.category());
    statement.bind(7, reference.tags());
    statement.bind(8, qint64(reference.isFavourite() ? 1 : 0));
    statement.bind(9, reference.createdAt().toText());
    statement.bind(10, reference.updatedAt().toText());
}

// Inserts every record all or nothing on the database thread, binding each record's fields
// straight to one prepared statement: for a large import that is the bulk of the work.
void insertReferences(sqlite3 *connection, const QList<Reference> &references, const QString &conflict)
{
    // The pages a large insert changes stay in memory until it commits: with the default cache of
    // 2 MB they went out to the log and were changed and written again, many times over for the
    // pages of the id index. The cache is back to its usual size (and memory) afterwards.
    SqliteStatement(connection, QStringLiteral("PRAGMA cache_size = -65536")).run();
    const auto usualCache = qScopeGuard([connection] {
        sqlite3_exec(connection, "PRAGMA cache_size = -2000", nullptr, nullptr, nullptr);
        sqlite3_db_release_memory(connection);
    });
    SqliteDatabase::inTransaction(connection, [&] {
        SqliteStatement statement(connection, insertReferenceSql(conflict));
        for (const Reference &reference : references) {
            bindReference(statement, reference);
            statement.run();
        }
    });
}

// The work of the operations below is built outside their coroutines: GCC 12 mishandles a
// coroutine parameter moved into a lambda.

// What an undoable change did to the serial numbers in use; none: they are read again when next
// needed.
using SerialChange = std::optional<SerialNumbers::Change>;

// The work of an undoable change, which returns the journal's generation (UndoJournal) for a
// later dropUndo.
using JournaledWork = std::function<quint64(sqlite3 *)>;

// The work of an undoable change: `change` runs in one transaction with the journal of what it
// replaces, which `record` writes first; the serial numbers follow what `change` says it did.
JournaledWork journaled(const std::shared_ptr<SerialNumbers> &serials, std::function<void(sqlite3 *)> record,
    std::function<SerialChange(sqlite3 *)> change)
{
    return [serials, record = std::move(record), change = std::move(change)](sqlite3 *connection) {
        // Before the journal's own rows count as changes of the connection.
        const bool current = serials->isCurrent(connection);
        quint64 generation = 0;
        SqliteDatabase::inTransaction(connection, [&] {
            UndoJournal::clear(connection);
            generation = UndoJournal::generation();
            record(connection);
            if (const SerialChange made = change(connection))
                serials->written(connection, current, *made);
            else
                serials->forget();
        });
        return generation;
    };
}

// The journal of an import: the rows it adds, and the rows it replaces (by id).
void recordImport(sqlite3 *connection, const QList<Reference> &references)
{
    QStringList ids;
    ids.reserve(references.size());
    for (const Reference &reference : references)
        ids.append(reference.id());
    UndoJournal::addedReferences(connection, ids);
    // Rows an imported reference replaces come back on undo.
    UndoJournal::keepReferences(connection, QStringLiteral("id IN (SELECT id FROM temp.undo_added_refs)"));
}

// Rows replaced by id take their numbers with them: an import leaves the numbers to be read again.
JournaledWork bulkInsertWork(const QList<Reference> &references, const std::shared_ptr<SerialNumbers> &serials)
{
    return journaled(
        serials, [references](sqlite3 *connection) { recordImport(connection, references); },
        [references](sqlite3 *connection) {
            insertReferences(connection, references, QStringLiteral("REPLACE"));
            return SerialChange();
        });
}

// An import with the categories its references need (default colour), all in one transaction.
JournaledWork bulkInsertWithCategoriesWork(
    const QList<Reference> &references, const QStringList &categories, const std::shared_ptr<SerialNumbers> &serials)
{
    return journaled(
        serials,
        [references, categories](sqlite3 *connection) {
            recordImport(connection, references);
            UndoJournal::addedCategories(connection, categories);
        },
        [references, categories](sqlite3 *connection) {
            SqliteStatement insert(connection, kInsertCategory.arg(QStringLiteral("IGNORE")));
            for (const QString &name : categories) {
                insert.bind(1, name);
                insert.bind(2, CategoryPalette::defaultColorText());
                insert.run();
            }
            insertReferences(connection, references, QStringLiteral("REPLACE"));
            return SerialChange();
        });
}

// Runs one statement with its arguments.
std::function<void(sqlite3 *)> statementWork(const QString &sql, const QVariantList &arguments = {})
{
    return [sql, arguments](sqlite3 *connection) {
        SqliteStatement statement(connection, sql);
        statement.bindAll(arguments);
        statement.run();
    };
}

JournaledWork deleteReferenceWork(const QString &id, const std::shared_ptr<SerialNumbers> &serials)
{
    const QVariantList where { id };
    const auto remove = statementWork(QStringLiteral("DELETE FROM refs WHERE id = ?"), where);
    return journaled(
        serials,
        [where](sqlite3 *connection) { UndoJournal::keepReferences(connection, QStringLiteral("id = ?"), where); },
        [id, remove](sqlite3 *connection) {
            const std::optional<qint64> old = integerSlOf(connection, id);
            remove(connection);
            return SerialChange(SerialNumbers::Change { old, std::nullopt });
        });
}

JournaledWork deleteAllWork(const std::shared_ptr<SerialNumbers> &serials)
{
    const auto remove = statementWork(QStringLiteral("DELETE FROM refs"));
    return journaled(
        serials, [](sqlite3 *connection) { UndoJournal::keepReferences(connection, QStringLiteral("1")); },
        [remove](sqlite3 *connection) {
            remove(connection);
            return SerialChange();
        });
}

JournaledWork deleteCategoryWork(const QString &name, const std::shared_ptr<SerialNumbers> &serials)
{
    const auto remove = statementWork(QStringLiteral("DELETE FROM categories WHERE name = ?"), { name });
    return journaled(
        serials, [name](sqlite3 *connection) { UndoJournal::keepCategory(connection, name); },
        [remove](sqlite3 *connection) {
            remove(connection);
            return SerialChange(SerialNumbers::Change {});
        });
}

// Moves the category's readable references to "General" (stamped `now`), then deletes it.
JournaledWork deleteCategoryAndReassignWork(
    const QString &name, const QString &now, const std::shared_ptr<SerialNumbers> &serials)
{
    const QString moved = QStringLiteral("category = ? AND ") + kReadableOnly;
    const QVariantList where { name };
    const auto reassign = statementWork(QStringLiteral("UPDATE refs SET category = ?, updated_at = ? WHERE ") + moved,
        { QStringLiteral("General"), now, name });
    const auto remove = statementWork(QStringLiteral("DELETE FROM categories WHERE name = ?"), where);
    return journaled(
        serials,
        [name, where, moved](sqlite3 *connection) {
            UndoJournal::keepReferences(connection, moved, where);
            UndoJournal::keepCategory(connection, name);
        },
        [reassign, remove](sqlite3 *connection) {
            reassign(connection);
            remove(connection);
            return SerialChange(SerialNumbers::Change {});
        });
}

// Clears the journal of the change that returned `generation`, unless another change has begun
// since (and written its own). Only the temporary database is written: the file is not locked.
std::function<void(sqlite3 *)> dropJournalWork(quint64 generation)
{
    return [generation](sqlite3 *connection) {
        if (UndoJournal::generation() == generation)
            UndoJournal::clear(connection);
    };
}

std::function<UndoOutcome(sqlite3 *)> undoWork(const std::shared_ptr<SerialNumbers> &serials)
{
    return [serials](sqlite3 *connection) {
        // Rows come back with their numbers: read again when next needed.
        serials->forget();
        UndoOutcome outcome;
        outcome.many = UndoJournal::touchesManyReferences(connection);
        if (!outcome.many) {
            SqliteStatement single(connection, QStringLiteral("SELECT id FROM temp.undo_refs"));
            if (single.step())
                outcome.referenceId = single.column(0).toString();
        }
        UndoJournal::restore(connection);
        return outcome;
    };
}

// Inserts `reference` with the serial number after the largest in use.
std::function<void(sqlite3 *)> insertReferenceWork(
    const Reference &reference, const std::shared_ptr<SerialNumbers> &serials)
{
    return [reference, serials](sqlite3 *connection) {
        const qint64 largest = serials->largest(connection);
        if (largest == std::numeric_limits<qint64>::max())
            throw SerialNumbersExhaustedError();
        // A row with the same id is replaced as a whole, its number with it.
        const std::optional<qint64> replaced = integerSlOf(connection, reference.id());
        SqliteStatement insert(connection, insertReferenceSql(QStringLiteral("REPLACE")));
        bindReference(insert, reference);
        insert.bind(2, largest + 1);
        insert.run();
        serials->written(connection, true, { replaced, largest + 1 });
    };
}

// Writes every field of `reference` to the row with its id, except a text of which it holds only
// the start: that one stays as stored.
std::function<void(sqlite3 *)> updateReferenceWork(
    const Reference &reference, const std::shared_ptr<SerialNumbers> &serials)
{
    return [reference, serials](sqlite3 *connection) {
        const bool current = serials->isCurrent(connection);
        const std::optional<qint64> old = current ? integerSlOf(connection, reference.id()) : std::nullopt;
        constexpr size_t kTitle = 3; // in Reference::columnNames order
        constexpr size_t kDescription = 4;
        const auto &columns = Reference::columnNames();
        QStringList assignments;
        for (size_t i = 0; i < columns.size(); ++i) {
            const bool kept = (i == kTitle && reference.isTitleAbridged())
                || (i == kDescription && reference.isDescriptionAbridged());
            // Numbered placeholders: a kept column leaves its number bound but unused.
            assignments.append(columns[i] + QStringLiteral(" = ")
                + (kept ? columns[i] : QStringLiteral("?") + QString::number(i + 1)));
        }
        SqliteStatement update(connection,
            QStringLiteral("UPDATE refs SET ") + assignments.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE id = ?11"));
        bindReference(update, reference);
        update.bind(11, reference.id());
        update.run();
        const bool updated = sqlite3_changes(connection) > 0;
        serials->written(
            connection, current, updated ? SerialNumbers::Change { old, reference.sl() } : SerialNumbers::Change {});
    };
}

} // namespace

UndoExpiredError::UndoExpiredError()
    : std::runtime_error("A later change came after it")
{
}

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

void DatabaseService::finishWrites()
{
    if (!m_database)
        return;
    m_database
        ->run<void>(std::function<void(sqlite3 *)>([](sqlite3 *connection) {
            // Best effort: where it cannot finish now, the next start finishes it.
            sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }))
        .waitForFinished();
}

void DatabaseService::resetForTesting()
{
    m_database.reset();
    m_serials.reset();
    forgetUndo();
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> DatabaseService::database()
{
    // A copy: QCoro's co_return moves out of any non-const lvalue, the member included.
    if (m_database)
        co_return std::shared_ptr<SqliteDatabase>(m_database);
    co_return co_await _initDb();
}

QFuture<std::shared_ptr<SqliteDatabase>> DatabaseService::_open()
{
    if (!m_serials)
        m_serials = std::make_shared<SerialNumbers>();
    SqliteDatabase::OpenOptions options;
    options.version = 1;
    options.onCreate = _onCreate;
    options.onOpen = [](sqlite3 *connection) {
        // The undo journal of a large change (a delete of everything, an import of 100,000) is
        // written and cleared in memory rather than through a temporary file; with auto_vacuum the
        // memory goes back as soon as the journal is cleared.
        SqliteStatement(connection, QStringLiteral("PRAGMA temp_store = MEMORY")).run();
        SqliteStatement(connection, QStringLiteral("PRAGMA temp.auto_vacuum = FULL")).run();
        SqliteStatement(connection, kCreateUnread).run();
        UndoJournal::prepare(connection);
    };
    // Every call while the file opens shares the one open.
    return SqliteDatabase::openDatabase(databasePath(), options);
}

QCoro::Task<std::shared_ptr<SqliteDatabase>> DatabaseService::_initDb()
{
    auto opened = co_await _open();
    if (!m_database)
        m_database = opened;
    co_return std::shared_ptr<SqliteDatabase>(m_database);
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
    SqliteStatement(connection, refsTableSql()).run();
    SqliteStatement(connection, categoriesTableSql()).run();
    insertReferences(connection, getSeedData(), QStringLiteral("IGNORE"));
    SqliteDatabase::inTransaction(connection, [connection] {
        SqliteStatement insert(connection, kInsertCategory.arg(QStringLiteral("IGNORE")));
        for (const CategoryPalette::Seed &category : CategoryPalette::seeds()) {
            insert.bind(1, QString::fromUtf16(category.name));
            insert.bind(2, CategoryPalette::toText(QColor::fromRgba(category.color)));
            insert.run();
        }
    });
}

QCoro::Task<ReferenceLoad> DatabaseService::loadReferences(ReferenceRowSink rowsAsRead)
{
    // The first read is queued on the database thread the moment the file is open, by that thread
    // itself: this thread's event loop may not turn for a while (at start-up it is making the window).
    // An open takes one such read; any other waits for the open here.
    if (!m_database && !m_readQueuedOnOpen) {
        m_readQueuedOnOpen = true;
        QFuture<std::shared_ptr<SqliteDatabase>> opening = _open();
        ReferenceLoad load;
        try {
            load = co_await runOnceOpen(opening, readAllReferencesWork(m_serials, std::move(rowsAsRead)));
        } catch (...) {
            m_readQueuedOnOpen = false;
            throw;
        }
        m_readQueuedOnOpen = false;
        co_await database();
        co_return load;
    }
    auto db = co_await database();
    co_return co_await db->run<ReferenceLoad>(readAllReferencesWork(m_serials, std::move(rowsAsRead)));
}

QCoro::Task<ReferenceLoad> DatabaseService::loadReference(QString id)
{
    auto db = co_await database();
    co_return co_await db->run<ReferenceLoad>(readOneReferenceWork(id, ReferenceRowReader::Texts::Held));
}

QCoro::Task<ReferenceLoad> DatabaseService::loadWholeReference(QString id)
{
    auto db = co_await database();
    co_return co_await db->run<ReferenceLoad>(readOneReferenceWork(id, ReferenceRowReader::Texts::Whole));
}

QCoro::Task<QList<Reference>> DatabaseService::getAllReferences()
{
    ReferenceLoad load = co_await loadReferences();
    co_return std::move(load.references);
}

QCoro::Task<> DatabaseService::insertReference(Reference reference)
{
    auto db = co_await database();
    co_await db->run<void>(insertReferenceWork(reference, m_serials));
}

QCoro::Task<> DatabaseService::updateReference(Reference reference)
{
    auto db = co_await database();
    co_await db->run<void>(updateReferenceWork(reference, m_serials));
}

QCoro::Task<UndoToken> DatabaseService::deleteReference(QString id)
{
    auto db = co_await database();
    const UndoToken token = nextUndoToken();
    m_undoGeneration = co_await db->run<quint64>(deleteReferenceWork(id, m_serials));
    m_undoToken = token;
    co_return token;
}

QCoro::Task<> DatabaseService::toggleFavourite(QString id, bool isFavourite)
{
    auto db = co_await database();
    const QVariantList arguments { isFavourite ? 1 : 0, Timestamp::now().toText(), id };
    co_await db->run<int>(executeWork(
        m_serials, QStringLiteral("UPDATE refs SET is_favourite = ?, updated_at = ? WHERE id = ?"), arguments));
}

QCoro::Task<UndoToken> DatabaseService::deleteAll()
{
    auto db = co_await database();
    const UndoToken token = nextUndoToken();
    m_undoGeneration = co_await db->run<quint64>(deleteAllWork(m_serials));
    m_undoToken = token;
    co_return token;
}

QCoro::Task<UndoToken> DatabaseService::bulkInsert(QList<Reference> references)
{
    auto db = co_await database();
    const UndoToken token = nextUndoToken();
    m_undoGeneration = co_await db->run<quint64>(bulkInsertWork(references, m_serials));
    m_undoToken = token;
    co_return token;
}

QCoro::Task<UndoToken> DatabaseService::bulkInsertWithCategories(QList<Reference> references, QStringList categories)
{
    auto db = co_await database();
    const UndoToken token = nextUndoToken();
    m_undoGeneration = co_await db->run<quint64>(bulkInsertWithCategoriesWork(references, categories, m_serials));
    m_undoToken = token;
    co_return token;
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
    const QueryResult result = co_await db->rawQuery(QStringLiteral("SELECT * FROM categories ORDER BY name ASC"));
    QList<QVariantMap> rows;
    rows.reserve(result.rows.size());
    for (qsizetype i = 0; i < result.rows.size(); ++i)
        rows.append(result.rowAsMap(i));
    co_return rows;
}

QCoro::Task<> DatabaseService::addCategory(QString name, QString colorHex)
{
    auto db = co_await database();
    const QVariantList row { name, colorHex };
    co_await db->run<int>(executeWork(m_serials, kInsertCategory.arg(QStringLiteral("IGNORE")), row));
}

QCoro::Task<> DatabaseService::updateCategoryColor(QString name, QString colorHex)
{
    auto db = co_await database();
    const QVariantList arguments { colorHex, name };
    const int changed = co_await db->run<int>(
        executeWork(m_serials, QStringLiteral("UPDATE categories SET color_hex = ? WHERE name = ?"), arguments));
    if (changed == 0) {
        const QVariantList row { name, colorHex };
        co_await db->run<int>(executeWork(m_serials, kInsertCategory.arg(QStringLiteral("REPLACE")), row));
    }
}

QCoro::Task<UndoToken> DatabaseService::deleteCategory(QString name)
{
    auto db = co_await database();
    const UndoToken token = nextUndoToken();
    m_undoGeneration = co_await db->run<quint64>(deleteCategoryWork(name, m_serials));
    m_undoToken = token;
    co_return token;
}

QCoro::Task<UndoToken> DatabaseService::deleteCategoryAndReassign(QString name)
{
    auto db = co_await database();
    const UndoToken token = nextUndoToken();
    m_undoGeneration
        = co_await db->run<quint64>(deleteCategoryAndReassignWork(name, Timestamp::now().toText(), m_serials));
    m_undoToken = token;
    co_return token;
}

QCoro::Task<> DatabaseService::dropUndo(UndoToken token)
{
    if (token == 0 || token != m_undoToken)
        co_return;
    // Taken before the wait: a change that ends meanwhile records its own generation.
    const quint64 generation = m_undoGeneration;
    forgetUndo();
    auto db = co_await database();
    co_await db->run<void>(dropJournalWork(generation));
}

QCoro::Task<UndoOutcome> DatabaseService::undo(UndoToken token)
{
    if (token == 0 || token != m_undoToken)
        throw UndoExpiredError();
    auto db = co_await database();
    // Checked again: another change may have been recorded while the database was opening.
    if (token != m_undoToken)
        throw UndoExpiredError();
    const UndoOutcome outcome = co_await db->run<UndoOutcome>(undoWork(m_serials));
    if (m_undoToken == token)
        m_undoToken = 0;
    co_return outcome;
}
