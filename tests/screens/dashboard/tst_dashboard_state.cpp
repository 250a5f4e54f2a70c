// The category bar's count loading, without a window.
#include "await_task.h"
#include "library/app_state.h"
#include "screens/dashboard/category_bar.h"
#include "storage/database_service.h"
#include "temp_working_directory.h"
#include "ui/toast.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

Reference makeReference(const QString &title, const QString &category)
{
    return Reference(0, u"https://example.com/"_s + title, title, QString(), category, QString(), false);
}

// Keeps the database thread busy for a moment, so that the next query cannot finish at once.
void holdDatabase(int ms)
{
    auto database = awaitTask(DatabaseService::instance().database());
    database->run<void>([ms](sqlite3 *) { QThread::msleep(ms); });
}

} // namespace

class TestDashboardState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTRY_VERIFY(bar.loadsCompleted() > 0 && !bar.loading());
        QCOMPARE(bar.names(), (QStringList { u"Apple"_s, u"Zeta"_s, u"zeta"_s, u"Äpfel"_s }));
        QCOMPARE(bar.counts().value(u"Zeta"_s).toInt(), 2);
        QCOMPARE(bar.counts().value(u"zeta"_s).toInt(), 1);
        QCOMPARE(bar.colors().value(u"Apple"_s).value<QColor>(), QColor(0xFF9CA3AF));
        // Seeded categories without references have no entry.
        QVERIFY(!bar.counts().contains(u"AI"_s));
    }

    void burstOfNotificationsEndsOnTheLatestCounts()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        CategoryBarState bar;
        bar.setAppState(&appState);
        QTRY_VERIFY(!bar.loading());
        // Every keystroke notifies; the counts still end on what the database holds last.
        for (const QString &text : { u"a"_s, u"ab"_s, u"abc"_s })
            appState.setSearch(text);
        auto add = appState.addReference(makeReference(u"new"_s, u"Fresh"_s));
        awaitTask(std::move(add));
        QTRY_VERIFY(!bar.loading());
        QCOMPARE(bar.names(), QStringList { u"Fresh"_s });
        QCOMPARE(bar.counts().value(u"Fresh"_s).toInt(), 1);
    }

    void resultIsDroppedWhenTheBarIsGone()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        awaitTask(appState.bulkImport({ makeReference(u"a"_s, u"One"_s) }));
        auto *bar = new CategoryBarState;
        QSignalSpy loaded(bar, &CategoryBarState::countsLoaded);
        holdDatabase(200);
        bar->setAppState(&appState);
        QVERIFY(bar->loading());
        delete bar;
        // The outstanding query completes on the database thread; its result finds no bar.
        const CategoryCounts counts = awaitTask(appState.getCategoryCounts());
        QCOMPARE(counts.size(), 1);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(!Toast::instance()->shown());
    }

    // A failed count query is reported, and a reload asked for while it ran still happens.
    void failedLoadIsReportedAndAPendingReloadStillRuns()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        CategoryBarState bar;
        bar.setAppState(&appState);
        QTRY_VERIFY(!bar.loading());
        // Stored behind AppState's back, so only the asked-for reload can show it.
        awaitTask(DatabaseService::instance().bulkInsert({ makeReference(u"a"_s, u"One"_s) }));
        auto database = awaitTask(DatabaseService::instance().database());
        const auto exec = [&database](const char *sql) {
            database->run<void>(
                [sql](sqlite3 *connection) { sqlite3_exec(connection, sql, nullptr, nullptr, nullptr); });
        };
        exec("ALTER TABLE refs RENAME TO refs_away");
        holdDatabase(200);
        bar.reload(); // fails: no table
        bar.reload(); // asked for meanwhile
        exec("ALTER TABLE refs_away RENAME TO refs");
        QTRY_COMPARE(Toast::instance()->text(), u"Could not load category counts"_s);
        QTRY_COMPARE(bar.counts().value(u"One"_s).toInt(), 1);
        QTRY_VERIFY(!bar.loading());
    }
};

QTEST_GUILESS_MAIN(TestDashboardState)
#include "tst_dashboard_state.moc"
