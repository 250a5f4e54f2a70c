/*
 * Runs DatabaseService against a real SQLite file under a temporary working directory and checks
 * each outcome from two sides: through the service's own reads, and through a separate raw
 * connection that reads the same file. The service is a singleton shared by the tests, so every
 * test that touches it declares its TempWorkingDirectory before its first call. Tasks are waited
 * for with awaitTask, and expected failures arrive as exceptions that the test catches and notes.
 * Triggers, rebuilt tables and rows with odd values go in through executeSql, since they stand for
 * states the service's operations would not produce. Tests whose names are paired with a "_data"
 * function run once for each row that function adds.
 */
#include "await_task.h"
#include "models/category_palette.h"
#include "models/timestamp.h"
#include "storage/database_service.h"
#include "storage/held_text_reader.h"
#include "storage/reference_row_reader.h"
#include "temp_working_directory.h"
#include "test_database.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The same object is handed to every test, so what it keeps in memory can outlive one operation.
// Several tests below lean on that, for example the ones that check the remembered largest serial
// number against the file.
DatabaseService &db()
{
    return DatabaseService::instance();
}

// The id is not passed in, so a test that needs it asks the returned object or reads the row back.
// An sl of 0 suits insertReference, which hands out its own number, while bulkInsert stores the sl
// given here as it is.
Reference makeReference(const QString &title, const QString &category = QStringLiteral("AI"), qint64 sl = 0)
{
    // The arguments go by position: sl, url, title, description, category, tags, favourite, and
    // then optionally id, created and updated times. Several neighbours are plain strings, so two
    // swapped ones would still compile.
    return Reference(sl, QStringLiteral("https://example.com/") + title, title, QString(), category, QString(), false);
}

// Reads the file with a separate connection, as an outside tool would see it.
QList<QStringList> readFile(const QString &sql)
{
    // A new connection for each call sees what is committed at that moment, not what the service
    // holds in memory or has in an unfinished transaction. If the file cannot be opened or the SQL
    // does not compile, the statement stays null, the first step returns no row and the result is
    // an empty list.
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(DatabaseService::databasePath().toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &statement, nullptr);
    QList<QStringList> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            // Numbers come back as their text, which is why callers compare with "1" or "14". SQL
            // NULL becomes the marker "<null>", so it can be told from an empty text; the max(sl)
            // of a table without rows is recognised by it.
            row.append(text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        rows.append(row);
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one, and the
    // open file would then keep its read lock and hold up the service's next write. Both calls
    // accept null.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

// The id is pasted into the SQL between single quotes, so it must not contain one. With no such
// row the two value(0) calls fall through to a null string instead of failing.
QString updatedAtOf(const QString &id)
{
    return readFile(QStringLiteral("SELECT updated_at FROM refs WHERE id = '%1'").arg(id)).value(0).value(0);
}

// Whether the clock reads later than a stored time, so that a write now stamps a different one.
bool clockPast(const QString &stamp)
{
    // A text that does not parse gives false, so a QTRY_VERIFY around this call runs into its
    // timeout and fails rather than going on with a meaningless stamp. The comparison is strict:
    // within the same microsecond a new write could produce an equal time.
    const std::optional<Timestamp> stored = Timestamp::parse(stamp);
    return stored && Timestamp::now().localMicroseconds() > stored->localMicroseconds();
}

// A QCoro task starts running when it is called and stops at its first co_await that has to wait,
// so the request for the database is already made when this returns. The coroutine keeps a
// reference to target, which therefore has to live until the task has finished.
QCoro::Task<> openInto(std::shared_ptr<SqliteDatabase> &target)
{
    target = co_await db().database();
}

} // namespace

// QTest calls the private slots in the order they are declared. A failing QVERIFY or QCOMPARE
// returns from the function it stands in, so these macros belong in functions returning void, and
// code after a failed check does not run.
class TestDatabaseService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newDatabaseHasSchemaSeedAndVersion()
    {
        TempWorkingDirectory dir;
        // The first operation opens the database, and opening is what makes the folder, the file,
        // the tables and the seed rows. The checks on the file below need this read to have
        // finished.
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty());
        QVERIFY(QFile::exists(dir.path() + QStringLiteral("/.nookmark/data/databases/nookmark.db")));
        QCOMPARE(readFile(QStringLiteral("PRAGMA user_version")).value(0).value(0), QStringLiteral("1"));
        // Ordering by name puts categories at index 0 and refs at index 1. The filter drops
        // SQLite's own internal tables, so the count of 2 covers the service's tables alone.
        const auto tables = readFile(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        QCOMPARE(tables.size(), 2);
        // SQLite keeps the text of the CREATE TABLE statement, so this compares the stored schema
        // with the service's SQL character by character; even a difference in spacing within the
        // column list would show.
        QCOMPARE(tables[0][1], DatabaseService::categoriesTableSql());
        QCOMPARE(tables[1][1], DatabaseService::refsTableSql());
        const auto seeds = readFile(QStringLiteral("SELECT id, name, color_hex FROM categories ORDER BY id"));
        // The ids run from 1 to 14, so index 12 is the row with id 13. Checking the first and the
        // last two pins both the colours and the order of insertion.
        QCOMPARE(seeds.size(), 14);
        QCOMPARE(seeds.first(), (QStringList { QStringLiteral("1"), QStringLiteral("AI"), QStringLiteral("#6C63FF") }));
        QCOMPARE(
            seeds[12], (QStringList { QStringLiteral("13"), QStringLiteral("Location"), QStringLiteral("#34D399") }));
        QCOMPARE(
            seeds.last(), (QStringList { QStringLiteral("14"), QStringLiteral("General"), QStringLiteral("#9CA3AF") }));

        // The service lists categories by name, not by id: the last seed by id is General, yet the
        // last one listed here is Technology.
        const auto categories = awaitTask(db().getCategories());
        QCOMPARE(categories.size(), 14);
        QCOMPARE(categories.first().value(QStringLiteral("name")).toString(), QStringLiteral("AI"));
        QCOMPARE(categories.last().value(QStringLiteral("name")).toString(), QStringLiteral("Technology"));
        // Counts and names are taken from the stored references, so both are empty although the
        // categories table already has 14 rows.
        QVERIFY(awaitTask(db().getCategoryCounts()).isEmpty());
        QVERIFY(awaitTask(db().getCategoryNames()).isEmpty());
    }

    // Seeding belongs to a new file alone. The added category makes 14 + 1 = 15, and the
    // recoloured AI must keep #000000; a second seeding would bring back a deleted or changed row.
    void reopeningChangesNothing()
    {
        TempWorkingDirectory dir;
        awaitTask(db().addCategory(QStringLiteral("Extra")));
        awaitTask(db().updateCategoryColor(QStringLiteral("AI"), QStringLiteral("#000000")));
        // Makes the service let go of its open database, so the next call goes through the whole
        // opening again, this time with a file that already has tables and a version.
        db().resetForTesting();
        QCOMPARE(awaitTask(db().getCategories()).size(), 15);
        QCOMPARE(readFile(QStringLiteral("SELECT color_hex FROM categories WHERE name = 'AI'")).value(0).value(0),
            QStringLiteral("#000000"));
    }

    // Both requests come in before the file is open. They have to wait for one shared opening: two
    // connections would each have their own queue, and the order of statements between them would
    // be lost.
    void twoOperationsBeforeOpenShareOneConnection()
    {
        TempWorkingDirectory dir;
        std::shared_ptr<SqliteDatabase> a;
        std::shared_ptr<SqliteDatabase> b;
        // Both targets are declared before the tasks that refer to them, so they are destroyed
        // after them, even when a check in between returns early.
        auto first = openInto(a);
        auto second = openInto(b);
        // Were one of them set here, that task would have finished without waiting and the test
        // would no longer cover two requests made during the opening.
        QVERIFY(!a && !b); // both still opening
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QVERIFY(a);
        QCOMPARE(a.get(), b.get());
        // A request made after the opening gets the same object too, not a fresh connection.
        QCOMPARE(awaitTask(db().database()).get(), a.get());
    }

    // At start-up this thread is busy making the window: the first read must not wait for its
    // event loop to turn once the file is open.
    void theFirstReadIsQueuedWithoutThisThreadsEventLoop()
    {
        TempWorkingDirectory dir; // a file not opened yet
        // Calling it is enough to start the work, since the task runs at once up to the point
        // where it must wait for the file to open. Nothing is awaited here on purpose, because
        // awaiting would turn the event loop.
        QCoro::Task<ReferenceLoad> reading = db().loadReferences();
        // Blocking waits only: the open, then two steps on the database thread, one after the
        // other. The open's whole task, and whatever it queued, ran before the first step did
        // (the waiting for the open may end while that task still runs), so the second step comes
        // after the read. One turn of the loop then only delivers the read.
        auto opening = SqliteDatabase::openDatabase(DatabaseService::databasePath(), {});
        // Blocks this thread on the future itself, without delivering events. Anything that needed
        // this thread to react to the finished opening is therefore still undone after this line.
        opening.waitForFinished();
        // An empty step serves as a marker in the database thread's queue: once it has finished,
        // work queued before it has finished as well.
        const std::function<void(sqlite3 *)> step = [](sqlite3 *) {};
        opening.result()->run<void>(step).waitForFinished();
        opening.result()->run<void>(step).waitForFinished();
        QCoreApplication::processEvents();
        // This has to be checked before awaitTask, which would simply wait for a late read and
        // hide that it was late. A read queued through this thread's loop would not be ready after
        // the single turn above.
        QVERIFY(reading.isReady());
        QVERIFY(awaitTask(std::move(reading)).references.isEmpty());
    }

    // The second load starts while the first is still waiting for the opening. Neither may cancel
    // or swallow the other, so both are waited for and both must give a result.
    void twoReadsBeforeOpenBothFinish()
    {
        TempWorkingDirectory dir;
        auto first = db().loadReferences();
        auto second = db().loadReferences();
        QVERIFY(awaitTask(std::move(first)).references.isEmpty());
        QVERIFY(awaitTask(std::move(second)).references.isEmpty());
    }

    void statementsRunInIssueOrder()
    {
        TempWorkingDirectory dir;
        // Works on the connection directly, below the service's operations, because the rule
        // checked here is the order of its queue.
        auto database = awaitTask(db().database());
        // Issued without waiting in between: each statement sees the ones issued before it.
        QList<QFuture<QueryResult>> reads;
        // The future of each insert is dropped, which does not withdraw the statement. The count
        // queued right behind it has to see it: the read for i = 0 gives 1, the one for i = 19
        // gives 20.
        for (int i = 0; i < 20; ++i) {
            database->execute(QStringLiteral("INSERT INTO refs (id, url, title) VALUES (?, ?, ?)"),
                { QString::number(i), QStringLiteral("https://example.com"), QStringLiteral("t") });
            reads.append(database->rawQuery(QStringLiteral("SELECT count(*) FROM refs")));
        }
        for (int i = 0; i < 20; ++i)
            QCOMPARE(reads[i].result().rows.value(0).value(0).toInt(), i + 1);
    }

    // An add ignores the number the reference carries and takes the largest stored number plus
    // one, or 1 in an empty table. An import keeps the numbers it brings.
    void serialNumbers()
    {
        TempWorkingDirectory dir;
        // The 99 given here must not reach the file; the table is empty, so the row gets 1.
        awaitTask(db().insertReference(makeReference(QStringLiteral("a"), QStringLiteral("AI"), 99)));
        QCOMPARE(awaitTask(db().getAllReferences()).value(0).sl(), 1);
        // Leaves a gap at 3 and 4. The next add goes after the largest number, 5, and gets 6; it
        // neither fills the gap nor counts the rows.
        awaitTask(db().bulkInsert({ makeReference(QStringLiteral("b"), QStringLiteral("AI"), 2),
            makeReference(QStringLiteral("c"), QStringLiteral("AI"), 5) }));
        awaitTask(db().insertReference(makeReference(QStringLiteral("d"))));
        auto all = awaitTask(db().getAllReferences());
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.last().sl(), 6);
        QCOMPARE(all.last().title(), QStringLiteral("d"));
        // Removing the row with 6 makes 5 the largest again, so the next add gets 6 a second time.
        // Numbers of deleted rows at the end are reused, and they cannot serve as lasting
        // identifiers; the id does that.
        awaitTask(db().deleteReference(all.last().id()));
        awaitTask(db().insertReference(makeReference(QStringLiteral("e"))));
        QCOMPARE(awaitTask(db().getAllReferences()).last().sl(), 6);
    }

    // The import places a row one below the largest 64-bit number, so the first add still fits and
    // the second has no number left. It has to be refused before any arithmetic wraps round to a
    // negative value.
    void serialNumbersEndWithoutWrapping()
    {
        TempWorkingDirectory dir;
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        awaitTask(db().bulkInsert({ makeReference(u"last but one"_s, u"AI"_s, largest - 1) }));
        awaitTask(db().insertReference(makeReference(u"last"_s)));
        QCOMPARE(awaitTask(db().getAllReferences()).last().sl(), largest);
        // Catches just this one type, so that a general database error would leave the test as an
        // unexpected exception. QFAIL covers the case where nothing is thrown.
        try {
            awaitTask(db().insertReference(makeReference(u"one too many"_s)));
            QFAIL("an add after the largest serial number was accepted");
        } catch (const SerialNumbersExhaustedError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"The library has run out of serial numbers"_s);
        }
        // Two rows show that the refused one was not stored. The minimum is checked as well
        // because a wrapped number would be negative and turn up here.
        QCOMPARE(readFile(u"SELECT count(*), min(sl) FROM refs"_s),
            (QList<QStringList> { { u"2"_s, QString::number(largest - 1) } }));
    }

    // The largest serial number is kept in memory between adds: after every kind of write, by this
    // program or another, an add still takes the number after the largest whole number in the file.
    void serialNumbersFollowEveryWrite()
    {
        TempWorkingDirectory dir;
        QStringList wrong; // "title: given, expected" of every add that took the wrong number
        // Works out the expected number from the file just before the add, on a separate
        // connection, and compares it with the number the service then gave. Mismatches are
        // collected in a list because a QCOMPARE cannot be used in a lambda that returns a value.
        const auto add = [&wrong](const QString &title) {
            // Restricted to whole numbers: in SQLite a text compares greater than any number, so
            // one text value in the column would otherwise be taken for the maximum.
            const QString largest
                = readFile(u"SELECT max(sl) FROM refs WHERE typeof(sl) = 'integer'"_s).value(0).value(0);
            // In a table without whole numbers max(sl) is NULL, which readFile gives as "<null>";
            // the first number is then 1.
            const qint64 expected = largest == u"<null>" ? 1 : largest.toLongLong() + 1;
            const Reference reference = makeReference(title);
            awaitTask(db().insertReference(reference));
            const QString given
                = readFile(u"SELECT sl FROM refs WHERE id = '%1'"_s.arg(reference.id())).value(0).value(0);
            if (given != QString::number(expected))
                wrong.append(title + u": "_s + given + u", "_s + QString::number(expected));
            return reference;
        };
        // Expects titles that occur once and contain no single quote. A title that is not there
        // gives 0, which differs from the numbers compared below.
        const auto slOf = [](const QString &title) {
            return readFile(u"SELECT sl FROM refs WHERE title = '%1'"_s.arg(title)).value(0).value(0).toLongLong();
        };

        const Reference a = add(u"a"_s);
        add(u"b"_s);
        const Reference c = add(u"c"_s);
        QCOMPARE(slOf(u"c"_s), 3);
        // Takes away the number 3, leaving 2 as the largest, so a remembered 3 would wrongly give
        // 4 to the next row.
        awaitTask(db().deleteReference(c.id())); // the largest
        add(u"d"_s);
        QCOMPARE(slOf(u"d"_s), 3);
        // The row with 1 goes, while 3 stays the largest. The next add gets 4, as if nothing had
        // been deleted.
        awaitTask(db().deleteReference(a.id())); // not the largest
        const Reference e = add(u"e"_s);

        // An import keeps its numbers, and replaces a row with the same id, number and all.
        awaitTask(db().bulkInsert({ makeReference(u"imported"_s, u"AI"_s, 10),
            Reference(2, e.url(), u"e again"_s, {}, u"AI"_s, {}, false, e.id(), e.createdAt()) }));
        // After the import the largest number is 10, and the row e has moved from 4 down to 2,
        // where it shares its number with b. Shared numbers are allowed; the next add gets 11.
        add(u"f"_s);
        QCOMPARE(slOf(u"f"_s), 11);

        // An edit writes the number the reference carries, up or down.
        const Reference f = awaitTask(db().getAllReferences()).last();
        // Rewrites the row f with another number and the same id, so updateReference finds the
        // existing row. The other fields are passed on as they were read.
        const auto renumber = [&](qint64 sl) {
            awaitTask(db().updateReference(
                Reference(sl, f.url(), f.title(), {}, f.category(), {}, false, f.id(), f.createdAt())));
        };
        // Raises f from 11 to 50, so the next row must get 51.
        renumber(50);
        add(u"g"_s);
        // Lowers f to 0, and the delete that follows removes the last row by number, the 51. What
        // remains has 10 as its largest number, so the next add gets 11 again.
        renumber(0);
        awaitTask(db().deleteReference(awaitTask(db().getAllReferences()).last().id()));
        add(u"h"_s);
        QCOMPARE(slOf(u"h"_s), 11);

        // Writes that change no number: a star, the category operations.
        awaitTask(db().toggleFavourite(e.id(), true));
        awaitTask(db().addCategory(u"New"_s));
        awaitTask(db().updateCategoryColor(u"Other"_s, u"#000000"_s));
        awaitTask(db().deleteCategoryAndReassign(u"AI"_s));
        // The largest number is still 11, held by h, so this add must get 12, even though the
        // reassignment just before it rewrote many rows.
        add(u"i"_s);

        // Another program's row, and a statement of this connection that no operation made.
        sqlite3 *other = nullptr;
        // A second connection that may write plays the other program. The service gets no call
        // telling it about this row, so a number kept in memory has to be checked against the file
        // before it is used: 100 gives 101.
        sqlite3_open_v2(DatabaseService::databasePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        QCOMPARE(sqlite3_exec(other, "INSERT INTO refs (id, sl, url, title) VALUES ('outside', 100, '', '')", nullptr,
                     nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(other);
        add(u"j"_s);
        QCOMPARE(slOf(u"j"_s), 101);
        // Goes around the service's operations, so no operation had a chance to note the number
        // 200.
        executeSql(u"INSERT INTO refs (id, sl, url, title) VALUES ('raw', 200, '', '')"_s);
        add(u"k"_s);
        QCOMPARE(slOf(u"k"_s), 201);

        // A full read hands its numbers over; a reset empties them.
        (void)awaitTask(db().loadReferences());
        // The add right after a full load must follow the largest number in the file, here 201,
        // and so get 202.
        add(u"l"_s);
        // With the table empty the numbering starts over, and the next row gets 1 instead of 203.
        awaitTask(db().deleteAll());
        add(u"m"_s);
        QCOMPARE(slOf(u"m"_s), 1);
        // Comparing with an empty list, rather than checking for emptiness, makes a failure print
        // an add that went wrong.
        QCOMPARE(wrong, QStringList());
    }

    void textStoredByteForByte()
    {
        TempWorkingDirectory dir;
        // Quotes, a semicolon and a comment mark would change the statement if the text were
        // pasted into the SQL, and the emoji needs four bytes in UTF-8. It must come back
        // unchanged, which holds for values bound as parameters.
        const QString tricky = QStringLiteral("O'Brien \"quoted\"; DROP TABLE refs; -- 🚀 Café ünïcödé 日本");
        const Reference reference(0, tricky, tricky, tricky, tricky, tricky, true);
        awaitTask(db().insertReference(reference));
        const Reference back = awaitTask(db().getAllReferences()).value(0);
        QCOMPARE(back.url(), tricky);
        QCOMPARE(back.title(), tricky);
        QCOMPARE(back.description(), tricky);
        QCOMPARE(back.category(), tricky);
        QCOMPARE(back.tags(), tricky);
        QCOMPARE(back.createdAt(), reference.createdAt());
        // Read on a separate connection: the table still exists and has its single row, so the
        // DROP TABLE in the text was stored and not run.
        QCOMPARE(readFile(QStringLiteral("SELECT count(*) FROM refs")).value(0).value(0), QStringLiteral("1"));
    }

    // The categories an import needs go in with its references or not at all.
    void bulkInsertWithCategoriesIsAllOrNothing()
    {
        TempWorkingDirectory dir;
        // Sorted by name, so AI is row 0 and Cooking, once it exists, row 1.
        const auto categoryRows = [] {
            return readFile(QStringLiteral("SELECT name, color_hex FROM categories WHERE name IN ('Cooking', 'AI') "
                                           "ORDER BY name"));
        };
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty()); // the file is made with its seed categories
        const QList<QStringList> before = categoryRows();
        QCOMPARE(before.size(), 1); // AI only
        // ABORT undoes just the statement that failed and leaves the transaction open. The first
        // reference and the new category are gone afterwards because the service rolls the whole
        // transaction back, not because the trigger did so.
        executeSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON refs WHEN NEW.title = 'bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        bool failed = false;
        try {
            awaitTask(db().bulkInsertWithCategories(
                { makeReference(u"good"_s, u"Cooking"_s, 1), makeReference(u"bad"_s, u"Cooking"_s, 2) },
                { u"Cooking"_s }));
        } catch (const SqliteError &) {
            failed = true;
        }
        QVERIFY(failed);
        // Cooking must not be left behind: a category inserted outside the references' transaction
        // would now show up as a second row.
        QCOMPARE(categoryRows(), before);
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty());

        executeSql(QStringLiteral("DROP TRIGGER refuse"));
        // An existing category keeps its colour; a new one gets the default.
        awaitTask(
            db().bulkInsertWithCategories({ makeReference(u"good"_s, u"Cooking"_s, 1) }, { u"Cooking"_s, u"AI"_s }));
        // AI is among the requested categories too, yet its row equals the one read at the start;
        // the insert passes over a name that already exists.
        QCOMPARE(categoryRows().value(1), (QStringList { u"Cooking"_s, CategoryPalette::defaultColorText() }));
        QCOMPARE(categoryRows().value(0), before.value(0));
        QCOMPARE(awaitTask(db().getAllReferences()).size(), 1);
    }

    void bulkInsertStoresEveryFieldAndIsAllOrNothing()
    {
        TempWorkingDirectory dir;
        const QString tricky = QStringLiteral("O'Brien \"quoted\"; DROP TABLE refs; -- 🚀 Café 日本");
        // The numbers are deliberately out of order, 7 before 3, so reading back by sl turns the
        // two around. The first record has every field filled; the second leaves the optional ones
        // empty.
        const QList<Reference> batch {
            Reference(7, tricky, QStringLiteral("t1"), tricky, QStringLiteral("Books"), QStringLiteral("a, b"), true,
                QStringLiteral("id-1"), Timestamp::parse(QStringLiteral("2024-02-03T04:05:06.789123")),
                Timestamp::parse(QStringLiteral("2024-02-04T00:00:00.000Z"))),
            Reference(3, QStringLiteral("https://example.com"), QString(), QString(), QStringLiteral("General"),
                QString(), false, QStringLiteral("id-2")),
        };
        awaitTask(db().bulkInsert(batch));
        const QList<Reference> back = awaitTask(db().getAllReferences()); // in sl order
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[1], batch[0]);
        QCOMPARE(back[0], batch[1]);
        // Looks at the raw values: the times keep the exact text they came with, six fraction
        // digits in one and a trailing Z in the other, rather than being rewritten in one format.
        QCOMPARE(readFile(QStringLiteral("SELECT id, sl, is_favourite, created_at, updated_at, typeof(description) "
                                         "FROM refs WHERE sl = 7")),
            (QList<QStringList> { { QStringLiteral("id-1"), QStringLiteral("7"), QStringLiteral("1"),
                QStringLiteral("2024-02-03T04:05:06.789123"), QStringLiteral("2024-02-04T00:00:00.000Z"),
                QStringLiteral("text") } }));

        // The same id replaces the row; a failure on a later row keeps none of the batch.
        executeSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON refs WHEN NEW.id = 'id-bad' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        // Has the same id as the first stored record but another title and no tags, so the coming
        // insert has to replace that row and not add one.
        const Reference renamed(
            7, tricky, QStringLiteral("renamed"), tricky, QStringLiteral("Books"), {}, true, QStringLiteral("id-1"));
        const Reference bad(9, QStringLiteral("u"), QStringLiteral("bad"), {}, QStringLiteral("General"), {}, false,
            QStringLiteral("id-bad"));
        bool failed = false;
        try {
            // The replacement comes first and succeeds, and then the second row is refused.
            // Undoing the batch therefore has to bring back the old row that was already replaced,
            // not just drop a new one.
            awaitTask(db().bulkInsert({ renamed, bad }));
        } catch (const SqliteError &error) {
            // The text passed to RAISE in the trigger must come through in the exception's
            // message, so that the cause reaches whoever handles it.
            failed = error.message().contains(QStringLiteral("disk is full"));
        }
        QVERIFY(failed);
        QCOMPARE(awaitTask(db().getAllReferences()), back);
        executeSql(QStringLiteral("DROP TRIGGER refuse"));
        awaitTask(db().bulkInsert({ renamed }));
        QCOMPARE(readFile(QStringLiteral("SELECT title FROM refs WHERE id = 'id-1'")),
            QList<QStringList> { { QStringLiteral("renamed") } });
        // Still two rows, which shows that the renamed record took the place of the old one.
        QCOMPARE(readFile(QStringLiteral("SELECT count(*) FROM refs")).value(0).value(0), QStringLiteral("2"));
    }

    void updateDeleteToggle()
    {
        TempWorkingDirectory dir;
        awaitTask(db().insertReference(makeReference(QStringLiteral("a"))));
        Reference stored = awaitTask(db().getAllReferences()).value(0);
        const QString before = updatedAtOf(stored.id());
        // The writes below are told apart by their time stamp alone. Without this wait two quick
        // writes could fall on the same stored time, and the check for a difference would fail
        // without cause.
        QTRY_VERIFY(clockPast(before));
        // Setting an already set favourite still stamps the time.
        awaitTask(db().toggleFavourite(stored.id(), false));
        QVERIFY(updatedAtOf(stored.id()) != before);
        awaitTask(db().toggleFavourite(stored.id(), true));
        QCOMPARE(readFile(QStringLiteral("SELECT is_favourite FROM refs")).value(0).value(0), QStringLiteral("1"));

        // Carries over the id, which picks the row to write, as well as the number and the
        // creation time, which the update writes as given. The update time is left out.
        const Reference edited(stored.sl(), stored.url(), QStringLiteral("edited"), QStringLiteral("d"),
            QStringLiteral("Books"), QStringLiteral("x, y"), false, stored.id(), stored.createdAt());
        awaitTask(db().updateReference(edited));
        const Reference back = awaitTask(db().getAllReferences()).value(0);
        QCOMPARE(back.title(), QStringLiteral("edited"));
        QCOMPARE(back.sl(), stored.sl());
        QCOMPARE(back.createdAt(), stored.createdAt());
        // No matching row is no error.
        awaitTask(db().updateReference(makeReference(QStringLiteral("ghost"))));
        // The update of the unknown reference just above must not have inserted a row either: with
        // the one real row deleted, the table has to be empty.
        awaitTask(db().deleteReference(stored.id()));
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty());
    }

    // One row by id, read as a full load reads it, with whether its category is missing.
    void loadReferenceReadsOneRowAsTheFullLoad()
    {
        TempWorkingDirectory dir;
        awaitTask(db().bulkInsert({ makeReference(u"a"_s), makeReference(u"b"_s, u"Books"_s, 7) }));
        // Written by raw SQL because these states do not come from the service: one row without a
        // category, and one whose number is a word and cannot be read.
        executeSql(u"INSERT INTO refs (id, sl, url, title, category, created_at, updated_at) VALUES "
                   "('no-category', 8, 'https://x.org', 'c', NULL, '2024-01-01T10:00:00.000', "
                   "'2024-01-01T10:00:00.000'), ('bad', 'abc', 'https://x.org', 'd', 'AI', NULL, NULL)"_s);
        const ReferenceLoad all = awaitTask(db().loadReferences());
        QCOMPARE(all.unreadable, 1);
        // The entries are positions in the list of references, not ids or numbers. Sorted by sl
        // the readable rows are 0, 7 and 8, so the row without a category is at position 2.
        QCOMPARE(all.categoryMissing, QList<qsizetype> { 2 });
        // Each row of the full load is read again by its id and must be equal in its fields. The
        // single load marks a missing category in its own list, where the row's position is 0, so
        // just whether the list is empty is compared.
        for (qsizetype i = 0; i < all.references.size(); ++i) {
            const Reference &reference = all.references.at(i);
            const ReferenceLoad one = awaitTask(db().loadReference(reference.id()));
            QCOMPARE(one.references, QList<Reference> { reference });
            QCOMPARE(one.categoryMissing.isEmpty(), !all.categoryMissing.contains(i));
        }
        QCOMPARE(awaitTask(db().loadReference(u"no-category"_s)).references.value(0).category(), u"General"_s);
        // A row that exists but cannot be read and an id that does not exist both give no
        // reference. The unreadable count, 1 against 0, is what tells them apart.
        const ReferenceLoad bad = awaitTask(db().loadReference(u"bad"_s));
        QVERIFY(bad.references.isEmpty());
        QCOMPARE(bad.unreadable, 1);
        const ReferenceLoad none = awaitTask(db().loadReference(u"nobody"_s));
        QVERIFY(none.references.isEmpty());
        QCOMPARE(none.unreadable, 0);
    }

    // A text of megabytes is read in part: its start, cut between two characters, and a mark.
    // The whole stays in the file, read whole on request, and a save of the record leaves it.
    void aLongTextIsHeldInPartAndKeptWholeInTheFile()
    {
        TempWorkingDirectory dir;
        // Two bytes a character in UTF-8, after the one of "T": the limit falls inside a character.
        const QString title = u"T"_s + QString(u'\u00e9').repeated(ReferenceRowReader::heldBytes);
        // One byte over the limit and exactly at the limit: the first must be cut, the second must
        // be held whole and not marked.
        const QString description = QString(u'd').repeated(ReferenceRowReader::heldBytes + 1);
        const QString shortDescription = QString(u'd').repeated(ReferenceRowReader::heldBytes);
        awaitTask(db().bulkInsert({ Reference(0, u"https://a.org"_s, title, description, u"AI"_s, {}, false, u"long"_s),
            Reference(0, u"https://b.org"_s, u"b"_s, shortDescription, u"AI"_s, {}, false, u"short"_s) }));

        const QList<Reference> held = awaitTask(db().getAllReferences());
        // Both rows were imported with the number 0, and equal numbers come in storage order, so
        // the long one is first. This refers into the list held, which has to stay alive while it
        // is used.
        const Reference &abridged = held.at(0);
        QVERIFY(abridged.isTitleAbridged() && abridged.isDescriptionAbridged());
        // One byte short of the limit because a character is not split. With a limit of 8, for
        // example, T and three two-byte characters make 7 bytes, and a fourth would end at byte 9.
        QCOMPARE(abridged.title().toUtf8().size(), ReferenceRowReader::heldBytes - 1);
        QVERIFY(title.startsWith(abridged.title()));
        QCOMPARE(abridged.description(), shortDescription);
        QVERIFY(!held.at(1).isAbridged());
        QCOMPARE(held.at(1).description(), shortDescription);
        QCOMPARE(awaitTask(db().loadReference(u"long"_s)).references, QList<Reference> { abridged });

        // The separate call that reads without the limit. The ordinary load by id, just above,
        // gives the shortened record.
        const Reference whole = awaitTask(db().loadWholeReference(u"long"_s)).references.value(0);
        QVERIFY(!whole.isAbridged());
        QCOMPARE(whole.title(), title);
        QCOMPARE(whole.description(), description);

        // Another field changed: the held texts are not written over the whole ones.
        const auto changed = [&](const QString &newTitle, bool titleKept) {
            return Reference(abridged.sl(), abridged.url(), newTitle, abridged.description(), u"Books"_s, {}, true,
                abridged.id(), abridged.createdAt())
                .withAbridged(titleKept, true);
        };
        awaitTask(db().updateReference(changed(abridged.title(), true)));
        // SQLite's length() counts characters and QString::size() counts UTF-16 units. They agree
        // here because the characters used take one unit each.
        const QStringList keptBoth { u"Books"_s, QString::number(title.size()), QString::number(description.size()) };
        QCOMPARE(readFile(u"SELECT category, length(title), length(description) FROM refs WHERE id = 'long'"_s),
            QList<QStringList> { keptBoth });
        // A title the user wrote anew is written; the description is still kept.
        awaitTask(db().updateReference(changed(u"New"_s, false)));
        // With the title's mark taken off, the three letters replace the long text, while the
        // description is still marked and keeps its full length.
        const QStringList keptDescription { u"New"_s, QString::number(description.size()) };
        QCOMPARE(readFile(u"SELECT title, length(description) FROM refs WHERE id = 'long'"_s),
            QList<QStringList> { keptDescription });
    }

    // A library made mostly of long texts has its titles and descriptions read apart from the rest
    // of each row: every record comes out as the query of its whole row gives it, whatever kind of
    // value another program left in those columns.
    void aLibraryOfLongTextsReadsLikeOneRowAtATime()
    {
        TempWorkingDirectory dir;
        // Both texts are several times the limit, so most of the file is text that a load does not
        // hold. That is the kind of library for which reading the texts apart is chosen.
        const QString longTitle = u"T"_s + QString(u'\u00e9').repeated(3 * ReferenceRowReader::heldBytes);
        const QString longDescription = QString(u'd').repeated(4 * ReferenceRowReader::heldBytes);
        const QString atLimit = QString(u'x').repeated(ReferenceRowReader::heldBytes);
        QList<Reference> rows;
        for (int i = 0; i < 4; ++i)
            rows.append(Reference(0, u"https://a.org/%1"_s.arg(i), longTitle, i % 2 ? longDescription : atLimit,
                u"AI"_s, u"x, y"_s, i == 2, u"long%1"_s.arg(i)));
        rows.append(Reference(0, u"https://b.org"_s, u"short"_s, {}, u"Books"_s, {}, false, u"short"_s));
        awaitTask(db().bulkInsert(rows));
        // A missing description among long ones: the texts read apart must still be matched with
        // the right rows when one of them has no value.
        executeSql(u"UPDATE refs SET description = NULL WHERE id = 'short'"_s);
        // A number, a blob that is proper UTF-8 and a blob that is not text at all. Of the 5 + 3 =
        // 8 rows the last one is unreadable, which leaves the 7 expected below.
        executeSql(u"INSERT INTO refs (id, sl, url, title, description, category, created_at, updated_at) VALUES "
                   "('number', 20, 'https://n.org', 42, 7.5, 'AI', '2024-01-01T10:00:00', '2024-01-01T10:00:00'), "
                   "('blob', 21, 'https://n.org', CAST('caf\u00e9' AS BLOB), NULL, 'AI', '2024-01-01T10:00:00', "
                   "'2024-01-01T10:00:00'), ('not-text', 22, 'https://n.org', X'FF00FE', NULL, 'AI', NULL, NULL)"_s);

        sqlite3 *raw = nullptr;
        QCOMPARE(
            sqlite3_open_v2(DatabaseService::databasePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        // Confirms that this library really meets the condition for reading texts apart; otherwise
        // the comparison below would pass without having covered that way of reading. The
        // connection is closed before the check, so a failure does not leave it open.
        const bool apart = HeldTextReader::suits(raw);
        sqlite3_close(raw);
        QVERIFY(apart);

        const ReferenceLoad all = awaitTask(db().loadReferences());
        QCOMPARE(all.references.size(), 7);
        QCOMPARE(all.unreadable, 1);
        // The load by id serves as the reference result: whatever way the full load took, it has
        // to give an equal record, marks for shortened texts included.
        for (const Reference &reference : all.references)
            QCOMPARE(awaitTask(db().loadReference(reference.id())).references, QList<Reference> { reference });
        const Reference &first = all.references.at(0);
        // Row 0 pairs a title over the limit with a description exactly at it, so one record has
        // one mark set and the other not.
        QVERIFY(first.isTitleAbridged() && !first.isDescriptionAbridged());
        QVERIFY(longTitle.startsWith(first.title()));
        QCOMPARE(all.references.at(1).description().size(), ReferenceRowReader::heldBytes);
        // The imported rows, numbered 0, come first at positions 0 to 4; the rows with 20 and 21
        // follow at 5 and 6. A number is read as its text, and the UTF-8 blob as the text it
        // spells.
        QCOMPARE(all.references.at(5).title(), u"42"_s);
        QCOMPARE(all.references.at(5).description(), u"7.5"_s);
        QCOMPARE(all.references.at(6).title(), u"caf\u00e9"_s);
    }

    void writeWaitsForAnOutsideReader()
    {
        TempWorkingDirectory dir;
        awaitTask(db().insertReference(makeReference(QStringLiteral("a"))));
        const QString id = awaitTask(db().getAllReferences()).value(0).id();

        // Another program is half-way through reading the file: its shared lock blocks writers.
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open_v2(
                     DatabaseService::databasePath().toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        // One step and no more: as long as the statement is neither finished nor finalized, the
        // connection keeps its read lock on the file.
        QCOMPARE(sqlite3_prepare_v2(reader, "SELECT id FROM refs", -1, &statement, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        // The reader finishes a moment later, while the write is waiting.
        QTimer::singleShot(300, [reader, statement] {
            sqlite3_finalize(statement);
            sqlite3_close(reader);
        });

        // The timer fires from this thread's event loop, so the wait has to keep that loop
        // running; a blocking wait would hold back the very call that releases the lock. The
        // delete itself must wait and not report a busy file at once.
        awaitTask(db().deleteReference(id));
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty());
        QVERIFY(readFile(QStringLiteral("SELECT id FROM refs")).isEmpty());
    }

    void categoryOperations()
    {
        TempWorkingDirectory dir;
        // Adding a name that exists is no error and changes nothing: AI keeps its seeded colour
        // instead of taking #111111.
        awaitTask(db().addCategory(QStringLiteral("AI"), QStringLiteral("#111111")));
        QCOMPARE(readFile(QStringLiteral("SELECT color_hex FROM categories WHERE name = 'AI'")).value(0).value(0),
            QStringLiteral("#6C63FF"));
        // Names differ by case, so this is a category of its own beside AI.
        awaitTask(db().addCategory(QStringLiteral("ai")));
        // No category has this name yet. Setting a colour then creates one instead of doing
        // nothing.
        awaitTask(db().updateCategoryColor(QStringLiteral("Brand new"), QStringLiteral("#ABCDEF")));
        QCOMPARE(
            readFile(QStringLiteral("SELECT color_hex FROM categories WHERE name = 'Brand new'")).value(0).value(0),
            QStringLiteral("#ABCDEF"));
        const auto names = awaitTask(db().getCategories());
        // The 14 seeds, "ai" and "Brand new" make 16. The order goes by character code, where
        // small letters come after capitals, so "ai" is listed after Technology.
        QCOMPARE(names.size(), 16);
        QCOMPARE(names.last().value(QStringLiteral("name")).toString(), QStringLiteral("ai"));

        awaitTask(db().bulkInsert({ makeReference(QStringLiteral("1"), QStringLiteral("Music"), 1),
            makeReference(QStringLiteral("2"), QStringLiteral("Music"), 2),
            makeReference(QStringLiteral("3"), QStringLiteral("Music"), 3),
            makeReference(QStringLiteral("4"), QStringLiteral("zeta"), 4),
            makeReference(QStringLiteral("5"), QStringLiteral("General"), 5) }));
        const CategoryCounts counts = awaitTask(db().getCategoryCounts());
        // The category with the most references comes first. The total of 3 entries covers the
        // categories in use, not the 16 that exist.
        QCOMPARE(counts.first(), (std::pair<QString, int>(QStringLiteral("Music"), 3)));
        QCOMPARE(counts.size(), 3);
        QCOMPARE(awaitTask(db().getCategoryNames()),
            (QStringList { QStringLiteral("General"), QStringLiteral("Music"), QStringLiteral("zeta") }));

        const auto all = awaitTask(db().getAllReferences());
        // Position 3 is the reference numbered 4, in the category zeta. Its time is kept to show
        // later that reassigning Music does not touch other categories' rows.
        const QString otherBefore = updatedAtOf(all[3].id());
        QTRY_VERIFY(clockPast(all[0].updatedAt().toText()));
        // Removes the category and moves its references to General: three from Music and the one
        // already there make the 4 checked next. Moved rows get a new update time.
        awaitTask(db().deleteCategoryAndReassign(QStringLiteral("Music")));
        QCOMPARE(readFile(QStringLiteral("SELECT count(*) FROM refs WHERE category = 'General'")).value(0).value(0),
            QStringLiteral("4"));
        QVERIFY(updatedAtOf(all[0].id()) != all[0].updatedAt().toText());
        QCOMPARE(updatedAtOf(all[3].id()), otherBefore);
        QVERIFY(readFile(QStringLiteral("SELECT * FROM categories WHERE name = 'Music'")).isEmpty());

        // For General the category to delete is also the one references are moved to. Its row in
        // the table goes, and the four references keep the name.
        awaitTask(db().deleteCategoryAndReassign(QStringLiteral("General")));
        QVERIFY(readFile(QStringLiteral("SELECT * FROM categories WHERE name = 'General'")).isEmpty());
        QCOMPARE(readFile(QStringLiteral("SELECT count(*) FROM refs WHERE category = 'General'")).value(0).value(0),
            QStringLiteral("4"));

        // Unlike the reassigning variant, this leaves references as they are, so a reference may
        // carry the name of a category that has no row.
        awaitTask(db().deleteCategory(QStringLiteral("zeta")));
        QCOMPARE(readFile(QStringLiteral("SELECT count(*) FROM refs WHERE category = 'zeta'")).value(0).value(0),
            QStringLiteral("1"));

        // Empties the references but not the categories, so the colour chosen above has to
        // survive.
        awaitTask(db().deleteAll());
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty());
        QCOMPARE(
            readFile(QStringLiteral("SELECT color_hex FROM categories WHERE name = 'Brand new'")).value(0).value(0),
            QStringLiteral("#ABCDEF"));
    }

    // A bulk insert is all or nothing: a row refused half-way leaves the table as it was.
    void failedBulkInsertLeavesTableAsItWas()
    {
        TempWorkingDirectory dir;
        awaitTask(db().insertReference(makeReference(QStringLiteral("kept"))));
        // Refuses the second of three rows, so one has already gone in when the failure comes and
        // one has not been tried.
        executeSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON refs WHEN NEW.title = 'y' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        bool failed = false;
        try {
            awaitTask(db().bulkInsert({ makeReference(QStringLiteral("x")), makeReference(QStringLiteral("y")),
                makeReference(QStringLiteral("z")) }));
        } catch (const SqliteError &error) {
            // Set before the check on the message, since a failed check returns at once. If
            // nothing is thrown it stays false, and the check after the block fails.
            failed = true;
            QVERIFY(error.message().contains(QStringLiteral("refused")));
        }
        QVERIFY(failed);
        const QList<Reference> stored = awaitTask(db().getAllReferences());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().title(), QStringLiteral("kept"));
    }

    // Values another program may have written that have no sensible reading: the row is logged
    // (with its rowid and the column), left out of every read and count, and never written to.
    void unreadableRowIsLeftOutAndLeftAlone_data()
    {
        QTest::addColumn<QString>("values"); // id, sl, title, tags, is_favourite
        QTest::addColumn<QString>("column");
        // SQLite allows NULL in a primary key that is not an INTEGER PRIMARY KEY, so another
        // program can leave such a row, and no operation could address it by id.
        QTest::addRow("null id") << u"NULL, 1, 't', '', 0"_s << u"id"_s;
        QTest::addRow("blob id") << u"X'6964', 1, 't', '', 0"_s << u"id"_s;
        QTest::addRow("word as sl") << u"'b', 'abc', 't', '', 0"_s << u"sl"_s;
        // A whole real such as 7.0 counts as a number in the later test; 2.5 would have to be
        // rounded, so the row is refused.
        QTest::addRow("fraction as sl") << u"'b', 2.5, 't', '', 0"_s << u"sl"_s;
        QTest::addRow("blob as sl") << u"'b', X'01', 't', '', 0"_s << u"sl"_s;
        QTest::addRow("word as favourite") << u"'b', 1, 't', '', 'yes'"_s << u"is_favourite"_s;
        QTest::addRow("blob as favourite") << u"'b', 1, 't', '', X'01'"_s << u"is_favourite"_s;
        QTest::addRow("binary title") << u"'b', 1, X'FF00FE', '', 0"_s << u"title"_s;
        QTest::addRow("tags with a NUL byte") << u"'b', 1, 't', X'610062', 0"_s << u"tags"_s;
    }
    void unreadableRowIsLeftOutAndLeftAlone()
    {
        QFETCH(QString, values);
        QFETCH(QString, column);
        TempWorkingDirectory dir;
        // Goes in first and so has row 1; the bad one inserted next is row 2, the number expected
        // in the warning. It carries sl 3, which decides the number of a later add.
        awaitTask(db().bulkInsert({ makeReference(u"good"_s, u"Shown"_s, 3) }));
        // The case's values are pasted in as SQL literals so that blobs, NULL and fractions keep
        // their kind. The description "bad row" is what the row is found by, since its id may be
        // NULL.
        executeSql(u"INSERT INTO refs (id, sl, title, tags, is_favourite, url, description, category, created_at) "
                   "VALUES ("_s
            + values + u", 'u', 'bad row', 'Hidden', '2020-01-01T00:00:00.000')"_s);
        // quote() writes a value together with its kind, such as NULL, a quoted text or X'01'. A
        // change from one kind to another would show even if both looked the same as plain text.
        const QString badRow = u"SELECT quote(id), quote(sl), quote(url), quote(title), quote(category), quote(tags), "
                               "quote(is_favourite), quote(created_at), quote(updated_at) FROM refs "
                               "WHERE description = 'bad row'"_s;
        const auto before = readFile(badRow);
        QCOMPARE(before.size(), 1);

        // Has to be set up before the load that logs the warning. The test also fails if the
        // message does not come, so this checks that the row and the column are named.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^refs row 2 could not be read .*\"%1\""_s.arg(column)));
        const ReferenceLoad load = awaitTask(db().loadReferences());
        QCOMPARE(load.unreadable, 1);
        QCOMPARE(load.references.size(), 1);
        const Reference good = load.references.first();
        QCOMPARE(good.title(), u"good"_s);
        // The bad row's category, Hidden, must not appear, so the counts agree with the list of
        // references shown.
        QCOMPARE(awaitTask(db().getCategoryCounts()), (CategoryCounts { { u"Shown"_s, 1 } }));
        QCOMPARE(awaitTask(db().getCategoryNames()), QStringList { u"Shown"_s });

        // Every kind of write, then the bad row byte for byte as it was.
        awaitTask(db().toggleFavourite(good.id(), true));
        // Moves the good row into Hidden, the bad row's category, and the add that follows puts a
        // second one there. The reassignment then meets readable and unreadable rows with the same
        // category and has to pass over the unreadable one.
        awaitTask(db().updateReference(
            Reference(good.sl(), good.url(), u"edited"_s, {}, u"Hidden"_s, {}, false, good.id(), good.createdAt())));
        awaitTask(db().insertReference(makeReference(u"added"_s, u"Hidden"_s)));
        awaitTask(db().deleteCategoryAndReassign(u"Hidden"_s));
        QCOMPARE(readFile(badRow), before);
        // The edited and the added row moved to General; a 3 would mean that the bad row had been
        // rewritten too.
        QCOMPARE(readFile(u"SELECT count(*) FROM refs WHERE category = 'General'"_s).value(0).value(0), u"2"_s);
        // The next serial number follows the readable ones, whatever the bad row holds.
        QCOMPARE(readFile(u"SELECT sl FROM refs WHERE title = 'added'"_s).value(0).value(0), u"4"_s);

        // A reset deletes every row, and nothing is left unread.
        awaitTask(db().deleteAll());
        // Here the unreadable row is deleted as well, unlike in the writes above, which leave it
        // alone.
        QCOMPARE(awaitTask(db().loadReferences()).unreadable, 0);
        QCOMPARE(readFile(u"SELECT count(*) FROM refs"_s).value(0).value(0), u"0"_s);
    }

    // A table rewritten by another program, without column types: values of another kind are read
    // where one reading is plainly meant, and missing ones take the record's defaults.
    void valuesWithOneReadingAreRead_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // the record's field as text
        // Spaces around a number are ignored. A NULL or blank number, two rows further on, is read
        // as 0 and does not make the row unreadable.
        QTest::addRow("sl as text") << u"sl"_s << u"' 12 '"_s << u"12"_s;
        QTest::addRow("sl as whole real") << u"sl"_s << u"7.0"_s << u"7"_s;
        QTest::addRow("sl null") << u"sl"_s << u"NULL"_s << u"0"_s;
        QTest::addRow("sl blank") << u"sl"_s << u"' '"_s << u"0"_s;
        QTest::addRow("favourite as text") << u"is_favourite"_s << u"'1'"_s << u"true"_s;
        QTest::addRow("favourite as whole real") << u"is_favourite"_s << u"1.0"_s << u"true"_s;
        QTest::addRow("title null") << u"title"_s << u"NULL"_s << QString();
        QTest::addRow("url as number") << u"url"_s << u"42"_s << u"42"_s;
        QTest::addRow("tags as UTF-8 blob") << u"tags"_s << u"X'6361662C20C3A974C3A9'"_s << u"caf, été"_s;
        QTest::addRow("category null") << u"category"_s << u"NULL"_s << u"General"_s;
        // A number is not a time, so the record gets the moment of reading. The word "now" stands
        // for that in the comparison, since the exact time cannot be known beforehand.
        QTest::addRow("time as number") << u"created_at"_s << u"20240101"_s << u"now"_s;
        // In a value stored as text, bytes that are not UTF-8 are replaced by U+FFFD and the row
        // is kept. That differs from a blob that is not text, which makes the row unreadable.
        QTest::addRow("title not UTF-8") << u"title"_s << u"CAST(X'6361FF65' AS TEXT)"_s << u"ca\uFFFDe"_s;
    }
    void valuesWithOneReadingAreRead()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TempWorkingDirectory dir;
        // A column with a declared type may convert a value as it is stored. The table is made
        // again without types, so each value reaches the reader in the kind it was written.
        executeSql(u"DROP TABLE refs"_s);
        executeSql(u"CREATE TABLE refs (id PRIMARY KEY, sl, url, title, description, category, tags, is_favourite, "
                   "created_at, updated_at)"_s);
        executeSql(u"INSERT INTO refs (id, sl, url, title, category, tags, is_favourite, created_at) "
                   "VALUES ('x', 1, 'u', 't', 'AI', 'a', 0, '2020-01-01T00:00:00.000')"_s);
        // Changes one column of an otherwise ordinary row, so a difference in the result comes
        // from that column. The value is pasted in as a literal to keep its kind.
        executeSql(u"UPDATE refs SET %1 = %2"_s.arg(column, stored));

        // One second of room, so that a creation time taken during the load compares as later
        // despite rounding.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const ReferenceLoad load = awaitTask(db().loadReferences());
        QCOMPARE(load.unreadable, 0);
        QCOMPARE(load.references.size(), 1);
        const Reference r = load.references.first();
        // Puts the fields under their column names, so one comparison serves all the cases. A
        // creation time from during the test is turned into the word "now".
        const QHash<QString, QString> fields {
            { u"sl"_s, QString::number(r.sl()) },
            { u"is_favourite"_s, r.isFavourite() ? u"true"_s : u"false"_s },
            { u"title"_s, r.title() },
            { u"url"_s, r.url() },
            { u"tags"_s, r.tags() },
            { u"category"_s, r.category() },
            { u"created_at"_s, r.createdAt().toDateTime() >= before ? u"now"_s : r.createdAt().toText() },
        };
        QCOMPARE(fields.value(column), expected);
        // The same record as one made of its fields' strings, however the file held them.
        QCOMPARE(r,
            Reference(r.sl(), r.url(), r.title(), r.description(), r.category(), r.tags(), r.isFavourite(), r.id(),
                r.createdAt(), r.updatedAt()));
    }

    // The rows are read in the order the file keeps them and put in serial-number order after:
    // the order SQLite's own ORDER BY sl gives, equal numbers in storage order, for every kind of
    // value another program may store, and for the usual file, with a number in every row.
    void loadIsInTheOrderOfSerialNumbers_data()
    {
        QTest::addColumn<QStringList>("values");
        // Each entry is an id and a number as SQL literals. In SQLite's order NULL comes first,
        // then the numbers, then the texts, so '7' and ' 12 ' sort after even the largest number;
        // both are compared as text.
        QTest::addRow("every kind of value") << QStringList { u"'text 12', ' 12 '"_s, u"'five', 5"_s, u"'null', NULL"_s,
            u"'real 3', 3.0"_s, u"'minus', -4"_s, u"'text 7', '7'"_s, u"'one', 1"_s, u"'huge', 9223372036854775807"_s };
        // Numbers in every row, with both ends of the 64-bit range and two pairs of equal values,
        // 5 and 1. Subtracting to compare would overflow at the ends, and the pairs must keep
        // their storage order.
        QTest::addRow("numbers only") << QStringList { u"'five', 5"_s, u"'real 3', 3.0"_s, u"'minus', -4"_s,
            u"'one', 1"_s, u"'huge', 9223372036854775807"_s, u"'five again', 5"_s, u"'lowest', -9223372036854775808"_s,
            u"'one again', 1"_s };
    }
    void loadIsInTheOrderOfSerialNumbers()
    {
        QFETCH(QStringList, values);
        TempWorkingDirectory dir;
        executeSql(u"DROP TABLE refs"_s);
        executeSql(u"CREATE TABLE refs (id PRIMARY KEY, sl, url, title, description, category, tags, is_favourite, "
                   "created_at, updated_at)"_s);
        // Stored out of order; one category missing, to follow its row.
        for (const QString &row : values)
            executeSql(u"INSERT INTO refs (id, sl, url, title, category) VALUES ("_s + row + u", 'u', 't', 'AI')"_s);
        // Updating a row leaves its place in storage as it was, so just its mark for the missing
        // category changes.
        executeSql(u"UPDATE refs SET category = NULL WHERE id = 'real 3'"_s);
        // Enough rows after them to be handed over in several parts, some without a category.
        executeSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
                   "INSERT INTO refs (id, sl, url, title, category) SELECT 'row ' || i, 100 + i, 'u', 't', "
                   "CASE WHEN i % 997 = 0 THEN NULL ELSE 'AI' END FROM n"_s);

        // Whoever takes the rows as they are read gets each readable row once, in storage order.
        QList<Reference> handed;
        QList<qsizetype> handedMissing;
        // The callback gets the rows in parts while the load runs, and the returned load has them
        // sorted. It writes to local lists by reference, which is fine because awaitTask finishes
        // before they go out of scope.
        const ReferenceLoad load
            = awaitTask(db().loadReferences([&](const QList<Reference> &part, const QList<qsizetype> &missing) {
                  // Positions count from the start of their part, so the number of rows already
                  // taken is added: after 500 rows, position 3 becomes 503. This must come before
                  // the part is appended, or the offset would include the part itself.
                  for (const qsizetype position : missing)
                      handedMissing.append(handed.size() + position);
                  handed.append(part);
              }));
        QStringList ids;
        for (const Reference &reference : load.references)
            ids.append(reference.id());
        QStringList expected;
        // SQLite gives the expected order. The second key, rowid, settles equal numbers by storage
        // order, which a plain ORDER BY sl would not promise.
        for (const QStringList &row : readFile(u"SELECT id FROM refs ORDER BY sl, rowid"_s))
            expected.append(row.value(0));
        QCOMPARE(ids, expected);
        // The updated row and each i divisible by 997, from 997 to 8973, make ten rows without a
        // category.
        QStringList missingIds { u"real 3"_s };
        for (int i = 997; i <= 9000; i += 997)
            missingIds.append(u"row %1"_s.arg(i));
        QList<qsizetype> expectedMissing;
        for (const QString &id : missingIds)
            expectedMissing.append(ids.indexOf(id));
        // The ids were looked up in the order they were generated, while the load lists positions
        // from low to high, so the positions are sorted before the two are compared.
        std::sort(expectedMissing.begin(), expectedMissing.end());
        QCOMPARE(load.categoryMissing, expectedMissing);

        QStringList handedIds;
        for (const Reference &reference : handed)
            handedIds.append(reference.id());
        // The parts have to follow the order of storage, not of numbers, so this expected list is
        // sorted by rowid alone.
        QStringList stored;
        for (const QStringList &row : readFile(u"SELECT id FROM refs ORDER BY rowid"_s))
            stored.append(row.value(0));
        QCOMPARE(handedIds, stored);
        // The same ten ids, now as positions in storage order. A row without a category has a
        // different position in the two lists, and the mark has to follow it in both.
        QList<qsizetype> storedMissing;
        for (const QString &id : missingIds)
            storedMissing.append(stored.indexOf(id));
        std::sort(storedMissing.begin(), storedMissing.end());
        QCOMPARE(handedMissing, storedMissing);
        // Where each row of the load was read.
        QCOMPARE(load.readPositions.size(), static_cast<size_t>(load.references.size()));
        // readPositions gives, for the row at place i of the sorted load, its place among the rows
        // as read. In the case with numbers only, the lowest number is stored seventh, so the
        // first entry is 6.
        for (qsizetype i = 0; i < load.references.size(); ++i)
            QCOMPARE(handed.at(load.readPositions[static_cast<size_t>(i)]), load.references.at(i));
    }

    // Rows stored in serial-number order need no order of their own.
    void loadInOrderNamesNoReadPositions()
    {
        // Adds give the numbers 1, 2 and 3 in the order the rows are stored, so sorting moves
        // nothing.
        TempWorkingDirectory dir;
        for (int i = 1; i <= 3; ++i)
            awaitTask(db().insertReference(
                Reference(0, u"https://a.org/%1"_s.arg(i), u"t"_s, QString(), u"AI"_s, QString(), false)));
        const ReferenceLoad load = awaitTask(db().loadReferences());
        QCOMPARE(load.references.size(), 3);
        // An empty list means that each row was read at the place it has in the load. Code using
        // the positions has to handle this case before indexing.
        QVERIFY(load.readPositions.empty());
    }

    void notADatabaseFailsAndIsRetried()
    {
        TempWorkingDirectory dir;
        // The service has not been called yet and so has made no folder; the test needs one to put
        // its own file there.
        QDir().mkpath(QFileInfo(DatabaseService::databasePath()).absolutePath());
        QFile file(DatabaseService::databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file of this content does not start with SQLite's header, so SQLite reports that it is
        // not a database. It must not be taken for an empty file and filled with tables.
        file.write(QByteArray(4096, 'x'));
        file.close();
        bool failed = false;
        try {
            awaitTask(db().getAllReferences());
        } catch (const SqliteError &error) {
            failed = true;
            QVERIFY2(error.message().contains(QStringLiteral("not a database")), qPrintable(error.message()));
        }
        QVERIFY(failed);
        QFile check(DatabaseService::databasePath());
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray(4096, 'x')); // nothing overwritten
        check.close();
        // Once the file is usable the next operation opens it.
        QVERIFY(QFile::remove(DatabaseService::databasePath()));
        // The failed opening must not be remembered: the same service, without a reset, tries
        // again and makes a new file.
        QVERIFY(awaitTask(db().getAllReferences()).isEmpty());
    }

    void folderThatCannotBeCreatedFails()
    {
        TempWorkingDirectory dir;
        // A plain file where the database folder should go.
        QFile blocker(dir.path() + QStringLiteral("/.nookmark"));
        // A folder cannot be made where a file of that name exists, so creating the database's
        // folder fails before SQLite is involved.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool failed = false;
        try {
            awaitTask(db().getAllReferences());
        } catch (const SqliteError &error) {
            failed = true;
            // The failure to make the folder arrives as the same exception type as an error from
            // SQLite, so a caller needs one handler for both.
            QVERIFY2(error.message().contains(QStringLiteral("cannot create the folder")), qPrintable(error.message()));
        }
        QVERIFY(failed);
    }
};

// Creates a QCoreApplication without a window system. The waiting for tasks, the single-shot timer
// and processEvents need its event loop. The include after it brings in the code moc generates,
// which is needed here because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
