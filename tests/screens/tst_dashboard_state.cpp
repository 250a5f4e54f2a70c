// The category bar's counts and the reference card's flows, without a window.
#include "await_task.h"
#include "fake_platform.h"
#include "screens/category_bar.h"
#include "services/app_state.h"
#include "services/database_service.h"
#include "temp_working_directory.h"
#include "widgets/reference_card.h"
#include "widgets/toast.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Distinct titles give distinct URLs, since the title is also the last part of the URL. The serial
// number is 0 and no id is passed, so a test that needs the stored id reads the reference back
// from AppState, as countsFollowEveryChangeOfTheLibrary does.
Reference makeReference(const QString &title, const QString &category, bool favourite = false)
{
    return Reference(0, u"https://example.com/"_s + title, title, QString(), category, QString(), favourite);
}

// Breaks every later change and reload of the library.
void breakLibrary()
{
    // The wait at the end matters: the rename is finished when this returns, so the caller's next
    // action already meets the missing table. The references AppState holds in memory are
    // untouched, which lets failuresAreShown compare them afterwards.
    auto database = awaitTask(DatabaseService::instance().database());
    // Without its table every change and every reload fails.
    database
        ->run<void>([](sqlite3 *connection) {
            sqlite3_exec(connection, "ALTER TABLE refs RENAME TO refs_away", nullptr, nullptr, nullptr);
        })
        .waitForFinished();
}

// Counts the statements the database connection starts while it lives.
class StatementCounter
{
public:
    StatementCounter()
    {
        m_database = awaitTask(DatabaseService::instance().database());
        // The callback gets a raw pointer to the counter, because SQLite takes a plain void
        // pointer as context. m_count exists before this body runs, thanks to its default
        // initializer. Waiting here means tracing is on before the test goes on.
        m_database->run<void>([count = m_count](sqlite3 *connection) { trace(connection, count.get()); })
            .waitForFinished();
    }
    ~StatementCounter()
    {
        m_database->run<void>([](sqlite3 *connection) { trace(connection, nullptr); });
    }
    // A connection has one trace callback at a time, so the destructor of a copy would switch off
    // the counting of the original.
    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    // Once everything queued so far has run on the database thread.
    int countAfterQueuedWork()
    {
        // Handles pending events first, since a continuation waiting in the event loop may still
        // queue database work. The empty task then goes behind that work, and as it runs no SQL it
        // adds nothing to the count.
        QCoreApplication::processEvents();
        m_database->run<void>([](sqlite3 *) {}).waitForFinished();
        return m_count->load();
    }

private:
    static void trace(sqlite3 *connection, std::atomic<int> *count)
    {
        // A null counter gives an empty event mask and no callback, which turns tracing off.
        sqlite3_trace_v2(connection, count ? SQLITE_TRACE_STMT : 0, count ? &onStatement : nullptr, count);
    }
    // SQLite calls this on the thread that runs the statement, while the test reads the total from
    // its own thread; hence the atomic.
    static int onStatement(unsigned, void *count, void *, void *)
    {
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
    // The toast is one object shared by the tests. Without this, a message left by an earlier test
    // would break the check in openUrl that a successful opening shows none.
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
        // The first letters have the code units 0x41, 0x5A, 0x7A and 0xC4. A locale-aware sort
        // would typically put "Äpfel" beside "Apple", and ignoring case would merge or mix "Zeta"
        // and "zeta".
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
        // Attached after setAppState, so the initial fill is not counted. The add, the update and
        // the delete then account for the three signals expected below.
        QSignalSpy countsChanged(&bar, &CategoryBarState::countsChanged);
        awaitTask(appState.addReference(makeReference(u"new"_s, u"Fresh"_s)));
        QCOMPARE(bar.names(), QStringList { u"Fresh"_s });
        QCOMPARE(bar.counts().value(u"Fresh"_s).toInt(), 1);
        const Reference added = appState.allReferences().constFirst();
        // Passing the stored id and creation time makes this a change of the same reference. Its
        // category goes from "Fresh" to "Moved", so "Fresh" drops to zero references and must
        // leave the names.
        awaitTask(appState.updateReference(Reference(added.sl(), added.url(), added.title(), QString(), u"Moved"_s,
            QString(), false, added.id(), added.createdAt())));
        QCOMPARE(bar.names(), QStringList { u"Moved"_s });
        awaitTask(appState.deleteReference(added.id()));
        QVERIFY(bar.names().isEmpty());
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
        // Created after the import and the bar's setup, whose statements would otherwise spoil the
        // expected zero.
        StatementCounter statements;

        // The queries narrow, widen again, match neither reference and finally clear the search.
        for (const QString &query : { u"a"_s, u"ab"_s, u"a"_s, u"zz"_s, QString() })
            appState.setSearch(query);
        appState.setCategory(u"One"_s);
        appState.setFavouritesOnly(true);
        for (const QString &key : { u"title"_s, u"category"_s, u"favourite"_s, u"oldest"_s, u"newest"_s })
            appState.setSortBy(key);
        appState.setCategory(u"All"_s);
        QCOMPARE(statements.countAfterQueuedWork(), 0);
        // The count covers the whole library, whatever the filters show.
        QCOMPARE(bar.counts().value(u"One"_s).toInt(), 1);

        // The counter does see the database at work.
        awaitTask(appState.toggleFavourite(appState.allReferences().constFirst()));
        QVERIFY(statements.countAfterQueuedWork() > 0);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: dismissed
        QTest::addColumn<int>("remaining");
        QTest::addRow("Delete") << QVariant(true) << 0;
        QTest::addRow("Cancel") << QVariant() << 1;
    }
    void deleteAsksFirst()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, remaining);
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        awaitTask(appState.bulkImport({ makeReference(u"a"_s, u"One"_s) }));
        ReferenceCardState card;
        card.setAppState(&appState);
        card.setReference(appState.filtered().constFirst());
        QSignalSpy requested(card.deleteConfirm(), &DialogRequest::requested);
        // The flow runs up to the question and is suspended there, so the call returns with the
        // request already made and the reference still present. The spy has to be in place before
        // it.
        auto flow = card._delete();
        QCOMPARE(requested.count(), 1);
        QCOMPARE(appState.totalCount(), 1);
        if (answer.isValid())
            card.deleteConfirm()->answer(answer);
        else
            card.deleteConfirm()->dismiss();
        awaitTask(std::move(flow));
        QCOMPARE(appState.totalCount(), remaining);
    }

    void cardGoneWhileAskingDeletesNothing()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        awaitTask(appState.bulkImport({ makeReference(u"a"_s, u"One"_s) }));
        // On the heap, so that the test can destroy the card while its flow is suspended.
        auto *card = new ReferenceCardState;
        card->setAppState(&appState);
        card->setReference(appState.filtered().constFirst());
        auto flow = card->_delete();
        delete card;
        // The flow must still come to an end, although nobody can answer the question any more.
        awaitTask(std::move(flow));
        awaitTask(appState.refreshCategoryColors());
        QCOMPARE(appState.totalCount(), 1);
    }

    void failuresAreShown()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        awaitTask(appState.bulkImport({ makeReference(u"a"_s, u"One"_s, true) }));
        ReferenceCardState card;
        card.setAppState(&appState);
        card.setReference(appState.filtered().constFirst());
        breakLibrary();

        awaitTask(card._toggleFavourite());
        QCOMPARE(Toast::instance()->text(), u"Could not update favourite"_s);
        // The reference was imported as a favourite, so a failed toggle must leave it true.
        QVERIFY(appState.filtered().constFirst().isFavourite());

        Toast::instance()->hide();
        auto flow = card._delete();
        // Answered before awaiting the flow, which would otherwise wait for an answer that never
        // comes.
        card.deleteConfirm()->answer(true);
        awaitTask(std::move(flow));
        QCOMPARE(Toast::instance()->text(), u"Could not delete reference"_s);
        QCOMPARE(appState.totalCount(), 1);
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accept");
        // How many URLs reach the launcher: 0 when the card turns the link down itself, 1 when it
        // passes it on.
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("message");
        QTest::addRow("opened") << u"https://example.com/a?b=c"_s << true << 1 << QString();
        QTest::addRow("refused") << u"https://example.com/a"_s << false << 1 << u"Could not open link"_s;
        // The launcher would accept this and the rows below, so a false result can come only from
        // the card's own check.
        QTest::addRow("mail scheme") << u"mailto:someone@example.com"_s << true << 0
                                     << u"Nookmark opens only web links"_s;
        QTest::addRow("script") << u"javascript:alert(1)"_s << true << 0 << u"Nookmark opens only web links"_s;
        QTest::addRow("local file") << u"file:///etc/passwd"_s << true << 0 << u"Nookmark opens only web links"_s;
        QTest::addRow("option") << u"--help"_s << true << 0 << u"Nookmark opens only web links"_s;
        QTest::addRow("does not parse") << u"http://exa mple.com"_s << true << 0 << u"Nookmark opens only web links"_s;
    }
    void openUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, accept);
        QFETCH(int, asked);
        QFETCH(QString, message);
        FakePlatform platform;
        platform.urlLauncher->accept = accept;
        ReferenceCardState card;
        card.setReference(Reference(0, url, u"t"_s, QString(), u"General"_s, QString(), false));
        // True needs both a launcher that was asked and one that accepted: "refused" fails on the
        // first operand, "script" on the second (0 == 1).
        QCOMPARE(card._openUrl(), accept && asked == 1);
        QCOMPARE(platform.urlLauncher->opened.size(), asked);
        // Guards constFirst, which must not be called on an empty list.
        if (asked)
            QCOMPARE(platform.urlLauncher->opened.constFirst().toString(), url);
        QCOMPARE(Toast::instance()->shown(), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(Toast::instance()->text(), message);
    }

    void categoryColorFollowsRefreshes()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        ReferenceCardState card;
        card.setAppState(&appState);
        card.setReference(makeReference(u"a"_s, u"Books"_s));
        QCOMPARE(card.categoryColor(), QColor(0xFF86EFAC));
        // Written straight to the database, past AppState, so the card learns of the new colour
        // through the refresh below.
        awaitTask(DatabaseService::instance().updateCategoryColor(u"Books"_s, u"#000000"_s));
        QSignalSpy changed(&card, &ReferenceCardState::categoryColorChanged);
        awaitTask(appState.refreshCategoryColors());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(card.categoryColor(), QColor(0xFF000000));
    }
};

// Runs the tests with a QCoreApplication: there is an event loop for the tasks, but no display is
// needed.
QTEST_GUILESS_MAIN(TestDashboardState)
#include "tst_dashboard_state.moc"
