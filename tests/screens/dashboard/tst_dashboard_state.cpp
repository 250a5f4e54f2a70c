// The category bar's counts, without a window.
#include "await_task.h"
#include "library/app_state.h"
#include "screens/dashboard/category_bar.h"
#include "storage/database_service.h"
#include "temp_working_directory.h"
#include "ui/toast.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The title doubles as the last part of the URL, so references with different titles also differ
// in address. The leading 0 is a placeholder serial number; tests that need the stored id read it
// back from the library.
Reference makeReference(const QString &title, const QString &category, bool favourite = false)
{
    return Reference(0, u"https://example.com/"_s + title, title, QString(), category, QString(), favourite);
}

// Counts the statements the database connection starts while it lives.
class StatementCounter
{
public:
    StatementCounter()
    {
        // The shared pointer keeps the connection object alive for as long as the counter needs to
        // queue work on it.
        m_database = awaitTask(DatabaseService::instance().database());
        // Waiting here means tracing is on before the constructor returns, so a statement queued
        // right afterwards is counted.
        m_database->run<void>([count = m_count](sqlite3 *connection) { trace(connection, count.get()); })
            .waitForFinished();
    }
    ~StatementCounter()
    {
        m_database->run<void>([](sqlite3 *connection) { trace(connection, nullptr); });
    }
    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    // Once everything queued so far has run on the database thread.
    int countAfterQueuedWork()
    {
        // Events go first: a continuation still waiting in the event loop may itself queue
        // database work. The empty job then goes in behind that work, and waiting for it waits for
        // everything ahead of it.
        QCoreApplication::processEvents();
        m_database->run<void>([](sqlite3 *) {}).waitForFinished();
        return m_count->load();
    }

private:
    static void trace(sqlite3 *connection, std::atomic<int> *count)
    {
        // A null count gives an empty event mask and no callback, which is how SQLite turns
        // tracing off. Otherwise the count is passed as the context pointer and comes back as the
        // second argument of onStatement.
        sqlite3_trace_v2(connection, count ? SQLITE_TRACE_STMT : 0, count ? &onStatement : nullptr, count);
    }
    static int onStatement(unsigned, void *count, void *, void *)
    {
        // SQLite calls this on the thread that runs the statement, while the test reads the count
        // from its own thread, so the count has to be atomic.
        ++*static_cast<std::atomic<int> *>(count);
        return 0;
    }

    std::shared_ptr<SqliteDatabase> m_database;
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
};

} // namespace

class TestDashboardState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The toast is one instance shared by all tests, so a message left by an earlier one is
    // cleared first.
    void init() { Toast::instance()->hide(); }

    void countsAreSortedByCodeUnit()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        awaitTask(appState.bulkImport({ makeReference(u"a"_s, u"zeta"_s), makeReference(u"b"_s, u"Zeta"_s),
            makeReference(u"c"_s, u"Zeta"_s), makeReference(u"d"_s, u"Äpfel"_s), makeReference(u"e"_s, u"Apple"_s) }));
        CategoryBarState bar;
        bar.setAppState(&appState);
        // Compared by code unit, A (0x41) comes before Z (0x5A), then z (0x7A), then Ä (0xC4). A
        // locale-aware sort would place "Äpfel" next to "Apple" and fail here.
        QCOMPARE(bar.names(), (QStringList { u"Apple"_s, u"Zeta"_s, u"zeta"_s, u"Äpfel"_s }));
        QCOMPARE(bar.counts().value(u"Zeta"_s).toInt(), 2);
        QCOMPARE(bar.counts().value(u"zeta"_s).toInt(), 1);
        QCOMPARE(bar.colors().value(u"Apple"_s).value<QColor>(), QColor(0xFF9CA3AF));
        // Seeded categories without references have no entry.
        QVERIFY(!bar.counts().contains(u"AI"_s));
    }

    void countsFollowEveryChangeOfTheLibrary()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        CategoryBarState bar;
        bar.setAppState(&appState);
        // The spy starts after setAppState, so whatever the bar signals while being connected is
        // not part of the three expected below.
        QSignalSpy countsChanged(&bar, &CategoryBarState::countsChanged);
        awaitTask(appState.addReference(makeReference(u"new"_s, u"Fresh"_s)));
        QCOMPARE(bar.names(), QStringList { u"Fresh"_s });
        QCOMPARE(bar.counts().value(u"Fresh"_s).toInt(), 1);
        // The stored copy carries the id and creation time that the update and the delete below
        // need; the reference passed to addReference had neither.
        const Reference added = appState.allReferences().constFirst();
        awaitTask(appState.updateReference(Reference(added.sl(), added.url(), added.title(), QString(), u"Moved"_s,
            QString(), false, added.id(), added.createdAt())));
        QCOMPARE(bar.names(), QStringList { u"Moved"_s });
        awaitTask(appState.deleteReference(added.id()));
        QVERIFY(bar.names().isEmpty());
        // One signal each for the add, the update and the delete. An update that signalled twice,
        // say for the old and the new category, would give 4.
        QCOMPARE(countsChanged.count(), 3);
        // A setting cannot change them: nothing to tell the view.
        appState.setSearch(u"x"_s);
        QCOMPARE(countsChanged.count(), 3);
    }

    // Searching, filtering and sorting, with the category bar on screen, run no statement on the
    // database: the counts come from the library in memory.
    void settingsRunNothingOnTheDatabase()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        awaitTask(appState.bulkImport({ makeReference(u"a"_s, u"One"_s, true), makeReference(u"ab"_s, u"Two"_s) }));
        CategoryBarState bar;
        bar.setAppState(&appState);
        // Created after the import and the bar's setup, so their statements are not counted.
        StatementCounter statements;

        // The queries narrow the result (a to ab), widen it again (ab to a), match no title (zz)
        // and finally clear the search, so a shortcut for any one direction cannot hide a query in
        // another.
        for (const QString &query : { u"a"_s, u"ab"_s, u"a"_s, u"zz"_s, QString() })
            appState.setSearch(query);
        appState.setCategory(u"One"_s);
        appState.setFavouritesOnly(true);
        for (const QString &key : { u"title"_s, u"category"_s, u"favourite"_s, u"oldest"_s, u"newest"_s })
            appState.setSortBy(key);
        appState.setCategory(u"All"_s);
        QCOMPARE(statements.countAfterQueuedWork(), 0);
        // Counts cover the whole library, whatever filter was applied in between.
        QCOMPARE(bar.counts().value(u"One"_s).toInt(), 1);

        // The counter does see the database at work.
        awaitTask(appState.toggleFavourite(appState.allReferences().constFirst()));
        // Without this, a trace that never fired would let the zero above pass unnoticed.
        QVERIFY(statements.countAfterQueuedWork() > 0);
    }
};

QTEST_GUILESS_MAIN(TestDashboardState)
#include "tst_dashboard_state.moc"
