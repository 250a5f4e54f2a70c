/*
 * Records in temporary tables what a change is about to replace or add, and reverses that change
 * from them. A change clears the journal, records the old rows and the new ids and names, and then
 * writes to the main tables; restore later deletes the current rows, reinserts the kept ones and
 * empties the journal. The tables belong to one connection, so prepare must have run on it first,
 * while the count of clears is shared by the whole process.
 */
#include "storage/undo_journal.h"

#include "storage/sqlite_database.h"
#include "storage/sqlite_statement.h"

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Rows are copied into undo_refs by position, so the table and the SELECT that fills it must both
// use this one list in this order.
const QString kRefColumns = u"id, sl, url, title, description, category, tags, is_favourite, created_at, updated_at"_s;

void run(sqlite3 *connection, const QString &sql)
{
    SqliteStatement(connection, sql).run();
}

qint64 count(sqlite3 *connection, const QString &sql)
{
    SqliteStatement statement(connection, sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

} // namespace

void UndoJournal::prepare(sqlite3 *connection)
{
    // Columns without types or constraints: a row is kept exactly as the file held it.
    run(connection, u"CREATE TEMP TABLE IF NOT EXISTS undo_refs (row_id, "_s + kRefColumns + u")"_s);
    run(connection, u"CREATE TEMP TABLE IF NOT EXISTS undo_added_refs (id PRIMARY KEY) WITHOUT ROWID"_s);
    run(connection, u"CREATE TEMP TABLE IF NOT EXISTS undo_categories (id, name, color_hex)"_s);
    run(connection, u"CREATE TEMP TABLE IF NOT EXISTS undo_added_categories (name PRIMARY KEY)"_s);
}

namespace {
std::atomic<quint64> clears { 0 };
} // namespace

void UndoJournal::clear(sqlite3 *connection)
{
    // Counted before the deletes, so the number has moved even if one of them fails, and a
    // rollback does not take it back.
    ++clears;
    run(connection, u"DELETE FROM temp.undo_refs"_s);
    run(connection, u"DELETE FROM temp.undo_added_refs"_s);
    run(connection, u"DELETE FROM temp.undo_categories"_s);
    run(connection, u"DELETE FROM temp.undo_added_categories"_s);
}

quint64 UndoJournal::generation()
{
    return clears.load();
}

void UndoJournal::keepReferences(sqlite3 *connection, const QString &where, const QVariantList &arguments)
{
    // The condition becomes part of the SQL text, so values belong in arguments. This must run
    // before the change touches the rows, or the new values would be kept.
    SqliteStatement statement(
        connection, u"INSERT INTO temp.undo_refs SELECT rowid, "_s + kRefColumns + u" FROM main.refs WHERE "_s + where);
    statement.bindAll(arguments);
    statement.run();
}

void UndoJournal::addedReferences(sqlite3 *connection, const QStringList &ids)
{
    // In key order: each row goes at the end of the table's tree instead of at a random place in it.
    QStringList sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    SqliteStatement insert(connection, u"INSERT OR IGNORE INTO temp.undo_added_refs (id) VALUES (?)"_s);
    for (const QString &id : std::as_const(sorted)) {
        insert.bind(1, id);
        insert.run();
    }
}

void UndoJournal::addedCategories(sqlite3 *connection, const QStringList &names)
{
    // Must run before the change inserts its categories: a name already in main.categories selects
    // no row here, so undoing will not delete it as an added one. Both uses of ?1 share the single
    // value bound below.
    SqliteStatement insert(connection,
        u"INSERT OR IGNORE INTO temp.undo_added_categories (name)"
        " SELECT ?1 WHERE NOT EXISTS (SELECT 1 FROM main.categories WHERE name = ?1)"_s);
    for (const QString &name : names) {
        insert.bind(1, name);
        insert.run();
    }
}

void UndoJournal::keepCategory(sqlite3 *connection, const QString &name)
{
    SqliteStatement statement(connection,
        u"INSERT INTO temp.undo_categories SELECT id, name, color_hex FROM main.categories WHERE name = ?"_s);
    statement.bind(1, name);
    statement.run();
}

void UndoJournal::restore(sqlite3 *connection)
{
    SqliteDatabase::inTransaction(connection, [connection] {
        // Kept ids are deleted along with added ones, so that an edited reference gives way to its
        // old row instead of clashing with it.
        run(connection,
            u"DELETE FROM main.refs WHERE id IN (SELECT id FROM temp.undo_added_refs)"
            " OR id IN (SELECT id FROM temp.undo_refs)"_s);
        // A row keeps its rowid unless a reference added since has taken it.
        run(connection,
            u"INSERT INTO main.refs (rowid, "_s + kRefColumns
                + u") SELECT CASE WHEN row_id IN (SELECT rowid FROM main.refs) THEN NULL ELSE row_id END, "_s
                + kRefColumns + u" FROM temp.undo_refs ORDER BY row_id"_s);
        // Matching is by name, so a renamed category goes away only if its new name was recorded
        // as added.
        run(connection,
            u"DELETE FROM main.categories WHERE name IN (SELECT name FROM temp.undo_categories)"
            " OR name IN (SELECT name FROM temp.undo_added_categories)"_s);
        // If a kept category had id 3 and another one holds 3 now, NULL is inserted in its place.
        run(connection,
            u"INSERT INTO main.categories (id, name, color_hex)"
            " SELECT CASE WHEN id IN (SELECT id FROM main.categories) THEN NULL ELSE id END, name, color_hex"
            " FROM temp.undo_categories ORDER BY id"_s);
        // Inside the same transaction, so the journal is emptied only if the restore itself takes
        // effect, and a second restore finds nothing to do.
        clear(connection);
    });
}

// Kept and added rows are summed: one edited reference gives 1 + 0 and false, one kept and one
// added give 1 + 1 and true.
bool UndoJournal::touchesManyReferences(sqlite3 *connection)
{
    return count(connection, u"SELECT count(*) FROM temp.undo_refs"_s)
        + count(connection, u"SELECT count(*) FROM temp.undo_added_refs"_s)
        > 1;
}
