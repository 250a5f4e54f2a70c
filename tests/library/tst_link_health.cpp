// The link check as the app runs it: every reference's link, the broken ones listed with their
// reasons, results kept across a restart, and nothing in the library changed.
#include "await_task.h"
#include "library/app_state.h"
#include "library/link_health.h"
#include "linkhealth/link_checker.h"
#include "stub_http_server.h"
#include "temp_working_directory.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Sets the status and leaves every other field of the response at its default.
StubResponse answer(int status)
{
    StubResponse response;
    response.status = status;
    return response;
}

// The leading 0 is the serial number that `sl()` returns. No id or creation time is passed, so
// tests read the id back from `allReferences()` after the import.
Reference linked(const QString &title, const QString &url)
{
    return Reference(0, url, title, QString(), u"General"_s, QString(), false);
}

// Flattens each entry to "title: reason", so a single comparison covers which links are listed,
// why, and in what order.
QStringList brokenShown(const LinkHealth &health)
{
    QStringList lines;
    for (const QVariant &entry : health.broken()) {
        const QVariantMap map = entry.toMap();
        lines.append(
            map.value(u"reference"_s).value<Reference>().title() + u": "_s + map.value(u"reason"_s).toString());
    }
    return lines;
}

// Asks `running()` first, because a run that has already ended would send no further signal and
// the wait would time out. A failure calls `qFatal`, since a `QVERIFY` in a helper returns only
// from the helper and the test would go on.
void waitForRun(LinkHealth &health)
{
    QSignalSpy finished(&health.checker(), &LinkChecker::finished);
    if (health.running() && !finished.wait(20000))
        qFatal("the check did not finish");
}

// Waits until the results file has been read after the library's load (which may have happened
// already, while the load was awaited).
void waitForResults(LinkHealth &health)
{
    QSignalSpy loaded(&health, &LinkHealth::resultsChanged);
    if (!health.resultsRead() && !loaded.wait(10000))
        qFatal("the results were not read");
}

} // namespace

// Each test makes its own directory, server and state, so none relies on what another left behind.
class TestLinkHealth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three states run one after another on the same directory. Each scope destroys its state
    // before the next one starts, so whatever the later ones know must have come from disk.
    void checksListsAndKeeps()
    {
        TempWorkingDirectory dir;
        StubHttpServer server;
        // `/gone` gets no route here; the stub server's answer to an unknown path is the 404
        // expected below.
        server.route(u"/ok"_s, answer(200));
        server.route(u"/busy"_s, answer(503));
        QStringList libraryBefore;
        {
            AppState state;
            awaitTask(state.init());
            // The import order matters: it is the order of the broken list, and the indexes 1
            // (gone) and 2 (busy) used later depend on it.
            awaitTask(state.bulkImport({ linked(u"live"_s, server.url(u"/ok"_s).toString()),
                linked(u"gone"_s, server.url(u"/gone"_s).toString()),
                linked(u"busy"_s, server.url(u"/busy"_s).toString()), linked(u"mail"_s, u"mailto:a@example.com"_s) }));
            LinkHealth &health = *state.linkHealth();
            QCOMPARE(health.summary(), u"Never checked"_s);
            QCOMPARE(health.brokenCount(), 0);

            // Must exist before `checkAll()`, or the signal for the start would be missed.
            QSignalSpy progress(&health, &LinkHealth::progressChanged);
            health.checkAll();
            QVERIFY(health.running());
            // The mailto link counts towards the total although no web request can be made for it.
            QCOMPARE(health.total(), 4);
            waitForRun(health);
            QVERIFY(!health.running());
            QCOMPARE(health.done(), 4);
            // A lower bound: 1 start + 4 links + 1 end would be 6, so two of these may share a
            // signal.
            QVERIFY(progress.count() >= 5); // the start, each link, the end
            QCOMPARE(brokenShown(health),
                (QStringList { u"gone: Not found (404)"_s, u"busy: Server error (503)"_s, u"mail: not a web link"_s }));
            // Moments are written one way across the app ("Dec 16, 2026, 19:59").
            QVERIFY2(QRegularExpression(u"^Last checked [A-Z][a-z]{2} \\d{1,2}, \\d{4}, \\d{2}:\\d{2} · 3 broken$"_s)
                         .match(health.summary())
                         .hasMatch(),
                qPrintable(health.summary()));
            // Nothing of the library changed.
            QCOMPARE(state.totalCount(), 4);
            // The update time is included so that a check that rewrote a reference would show up,
            // even with its id and link unchanged.
            for (const Reference &reference : state.allReferences())
                libraryBefore.append(reference.id() + reference.url() + reference.updatedAt().toText());
        }

        // After a restart: the same list, and a deleted reference's result is gone for good.
        {
            AppState state;
            awaitTask(state.init());
            // Awaiting `init()` is not enough, as the results file is read separately after the
            // library's load.
            waitForResults(*state.linkHealth());
            LinkHealth &health = *state.linkHealth();
            // No check has run in this state, so the list can only come from the stored results.
            QCOMPARE(brokenShown(health),
                (QStringList { u"gone: Not found (404)"_s, u"busy: Server error (503)"_s, u"mail: not a web link"_s }));
            QStringList library;
            for (const Reference &reference : state.allReferences())
                library.append(reference.id() + reference.url() + reference.updatedAt().toText());
            QCOMPARE(library, libraryBefore);

            const QString busy = state.allReferences().at(2).id();
            awaitTask(state.deleteReference(busy));
            QCOMPARE(brokenShown(health), (QStringList { u"gone: Not found (404)"_s, u"mail: not a web link"_s }));

            // Check again: the server came back.
            server.route(u"/gone"_s, answer(200));
            // Gone is still at index 1, because the deleted reference stood behind it. Only this
            // link is checked, hence a total of 1, and the stored result for mail must survive the
            // run.
            health.checkAgain(state.allReferences().at(1).id());
            QCOMPARE(health.total(), 1);
            waitForRun(health);
            QCOMPARE(brokenShown(health), QStringList { u"mail: not a web link"_s });
        }
        {
            AppState state;
            awaitTask(state.init());
            waitForResults(*state.linkHealth());
            // Shows that the single recheck reached the disk too, not just the full run.
            QCOMPARE(brokenShown(*state.linkHealth()), QStringList { u"mail: not a web link"_s });
            // Live, gone and mail: results of working links are kept as well, so this is more than
            // the broken list holds.
            QCOMPARE(state.linkHealth()->results().size(), 3); // the deleted one's is dropped
        }
    }

    // The list follows what the library holds (a title edited, a reference deleted), not what
    // the dashboard shows of it.
    void brokenListFollowsTheLibrary()
    {
        TempWorkingDirectory dir;
        StubHttpServer server;
        AppState state;
        awaitTask(state.init());
        // Neither path has a route, so both links come back as 404.
        awaitTask(state.bulkImport({ linked(u"first"_s, server.url(u"/one"_s).toString()),
            linked(u"second"_s, server.url(u"/two"_s).toString()), linked(u"mail"_s, u"mailto:a@example.com"_s) }));
        LinkHealth &health = *state.linkHealth();
        waitForResults(health);
        health.checkAll();
        waitForRun(health);
        QCOMPARE(brokenShown(health),
            (QStringList { u"first: Not found (404)"_s, u"second: Not found (404)"_s, u"mail: not a web link"_s }));

        // Created after the run has ended, so it counts only what the filters and edits below
        // cause.
        QSignalSpy results(&health, &LinkHealth::resultsChanged);
        state.setSearch(u"mail"_s);
        state.setTagFilter(u"none"_s);
        QCOMPARE(health.brokenCount(), 3);
        state.setSearch(QString());
        state.setTagFilter(QString());

        const Reference first = state.allReferences().at(0);
        // Only the title differs. Passing the same id makes this an edit of the existing
        // reference, and with the link unchanged its result still applies.
        awaitTask(state.updateReference(Reference(first.sl(), first.url(), u"renamed"_s, first.description(),
            first.category(), first.tags(), first.isFavourite(), first.id(), first.createdAt())));
        QCOMPARE(brokenShown(health),
            (QStringList { u"renamed: Not found (404)"_s, u"second: Not found (404)"_s, u"mail: not a web link"_s }));
        (void)awaitTask(state.deleteReference(state.allReferences().at(1).id()));
        QCOMPARE(brokenShown(health), (QStringList { u"renamed: Not found (404)"_s, u"mail: not a web link"_s }));
        // One signal for the rename and one for the deletion; the four filter calls must add none.
        QCOMPARE(results.count(), 2);
        QVERIFY(health.summary().endsWith(u" · 2 broken"_s));
    }

    // Cancelling in the middle of a run must keep the results already reached and leave the
    // checker ready for another run.
    void cancelKeepsWhatWasChecked()
    {
        TempWorkingDirectory dir;
        StubHttpServer server;
        StubResponse silent;
        silent.silent = true;
        server.route(u"/wait"_s, silent);
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(
            { linked(u"mail"_s, u"mailto:a@example.com"_s), linked(u"slow 1"_s, server.url(u"/wait"_s).toString()),
                linked(u"slow 2"_s, server.url(u"/wait"_s).toString()),
                linked(u"slow 3"_s, server.url(u"/wait"_s).toString()) }));
        LinkHealth &health = *state.linkHealth();
        health.checkAll();
        // Waits until two of the three slow links have reached the server, so that the cancel
        // comes while requests are open.
        QTRY_COMPARE(server.requests().size(), 2);
        // The one finished link is mail, which needs no answer from the server.
        QCOMPARE(health.done(), 1);
        health.cancel();
        // Checked without waiting: the run must be over as soon as `cancel()` returns.
        QVERIFY(!health.running());
        QCOMPARE(brokenShown(health), QStringList { u"mail: not a web link"_s });
        // A new check can start at once.
        health.checkAll();
        QVERIFY(health.running());
        // Ends the second run before the state and the server are destroyed at the end of the
        // scope.
        health.cancel();
    }
};

// Runs the tests with an event loop but no GUI, which the signals and network replies need. The
// moc file is included below because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(TestLinkHealth)
#include "tst_link_health.moc"
