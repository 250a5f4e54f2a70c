/*
 * Checks what the home screen's state does with links and files that arrive by clipboard, drop or
 * dialog, and how it refreshes after the category manager closes. The first tests feed static
 * parsing functions from data tables; the later ones run the paste flow, a coroutine that either
 * opens the add page at once or waits for an answer from the quick-paste dialog. Results are
 * observed through signals, the shared toast and the finished state of the returned task. A
 * FakePlatform is created before the clipboard is read, because the reading function takes no
 * arguments and finds its clipboard through the platform.
 */
#include "await_task.h"
#include "fake_platform.h"
#include "library/app_state.h"
#include "models/category_palette.h"
#include "screens/categories/category_screen.h"
#include "screens/home/home_screen.h"
#include "storage/database_service.h"
#include "temp_working_directory.h"
#include "ui/toast.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

class TestHomeScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipboardAddress_data()
    {
        QTest::addColumn<QVariant>("clipboard"); // invalid: unreadable
        QTest::addColumn<QVariant>("address"); // invalid: none
        QTest::addRow("https") << QVariant(u"https://a.example/x"_s) << QVariant(u"https://a.example/x"_s);
        QTest::addRow("http with blanks") << QVariant(u"\t http://a.example \n"_s) << QVariant(u"http://a.example"_s);
        // The scheme is matched with its case, so a clipboard in capitals counts as no address and
        // the user is asked instead.
        QTest::addRow("capital scheme") << QVariant(u"HTTPS://A.EXAMPLE"_s) << QVariant();
        // The whole trimmed text has to be the address; a link inside a sentence is not picked
        // out.
        QTest::addRow("words") << QVariant(u"see https://a.example"_s) << QVariant();
        QTest::addRow("empty") << QVariant(QString()) << QVariant();
        QTest::addRow("unreadable") << QVariant() << QVariant();
    }
    void clipboardAddress()
    {
        QFETCH(QVariant, clipboard);
        QFETCH(QVariant, address);
        FakePlatform platform;
        // An unreadable clipboard is nullopt, which differs from one that holds an empty string;
        // both must lead to no address.
        platform.clipboard->text = clipboard.isValid() ? std::optional(clipboard.toString()) : std::nullopt;
        const std::optional<QString> found = HomeScreenState::clipboardAddress();
        // Checked before the value is read: QCOMPARE leaves the function on a mismatch, so the
        // comparison below runs only when an address was both found and expected.
        QCOMPARE(found.has_value(), address.isValid());
        if (found)
            QCOMPARE(*found, address.toString());
    }

    void droppedAddress_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("address"); // invalid: none
        const QString link = u"https://a.example/p?q=1"_s;
        QTest::addRow("url list") << QStringList { link } << link << QVariant(link);
        // The local file comes first in the list but is passed over, and the second web link is
        // ignored, so exactly one address results.
        QTest::addRow("first web link of several")
            << QStringList { u"file:///tmp/a.txt"_s, link, u"https://b.example"_s } << QString() << QVariant(link);
        // With no URLs in the drop, the text is the fallback and its surrounding blanks are
        // removed.
        QTest::addRow("text alone, trimmed")
            << QStringList {} << u"  http://b.example\n"_s << QVariant(u"http://b.example"_s);
        QTest::addRow("a local file") << QStringList { u"file:///tmp/a.csv"_s } << QString() << QVariant();
        // The same string arrives as URL and as text, so refusing it as a URL must not let it in
        // through the text fallback.
        QTest::addRow("other scheme") << QStringList { u"javascript:alert(1)"_s } << u"javascript:alert(1)"_s
                                      << QVariant();
        QTest::addRow("words around a link") << QStringList {} << u"see https://a.example"_s << QVariant();
        // Text that starts like a link but has a blank inside is not one address, and it is not
        // split into two.
        QTest::addRow("two links as text") << QStringList {} << u"https://a.example https://b.example"_s << QVariant();
    }
    void droppedAddress()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(QVariant, address);
        QList<QUrl> dropped;
        for (const QString &url : urls)
            dropped.append(QUrl(url));
        const std::optional<QString> found = HomeScreenState::droppedAddress(dropped, text);
        QCOMPARE(found.has_value(), address.isValid());
        if (found)
            QCOMPARE(*found, address.toString());
    }

    // What a drop on the window leads to, and what the window says while it hovers: one local
    // CSV or bookmark file goes to its import on the settings tab; another file, or several, gets
    // a message; a link (also one to a .csv page) opens the add page; anything else asks for one.
    void drop_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome"); // csv:, bookmarks:, add:, message: or "ask"
        QTest::addColumn<QString>("hint");
        const QString csvHint = u"Drop to import from CSV"_s;
        const QString bookmarkHint = u"Drop to import bookmarks"_s;
        const QString linkHint = u"Drop a link to add it"_s;
        const QString otherFile = u"Nothing imported: only CSV and bookmark (HTML) files can be imported"_s;
        QTest::addRow("csv") << QStringList { u"file:///home/me/list.csv"_s } << u"/home/me/list.csv"_s
                             << u"csv:/home/me/list.csv"_s << csvHint;
        // The extension is compared without regard to case, while the path is passed on decoded
        // and otherwise unchanged: %20 becomes a space and "My List.CSV" keeps its capitals.
        QTest::addRow("CSV in capitals") << QStringList { u"file:///tmp/My%20List.CSV"_s } << QString()
                                         << u"csv:/tmp/My List.CSV"_s << csvHint;
        QTest::addRow("html") << QStringList { u"file:///tmp/bookmarks.html"_s } << QString()
                              << u"bookmarks:/tmp/bookmarks.html"_s << bookmarkHint;
        QTest::addRow("htm in capitals") << QStringList { u"file:///tmp/b.HTM"_s } << QString()
                                         << u"bookmarks:/tmp/b.HTM"_s << bookmarkHint;
        QTest::addRow("other extension") << QStringList { u"file:///tmp/notes.txt"_s } << QString()
                                         << u"message:"_s + otherFile
                                         << u"Only CSV and bookmark (HTML) files can be imported"_s;
        // A file called "csv" has no suffix, so the check must look at the extension and not
        // merely at how the name ends.
        QTest::addRow("no extension, named like one")
            << QStringList { u"file:///tmp/csv"_s } << QString() << u"message:"_s + otherFile
            << u"Only CSV and bookmark (HTML) files can be imported"_s;
        // Both files could be imported on their own; it is their number that stops the drop, and
        // neither is started.
        QTest::addRow("several files") << QStringList { u"file:///tmp/a.csv"_s, u"file:///tmp/b.html"_s } << QString()
                                       << u"message:Nothing imported: drop one file at a time"_s
                                       << u"Drop one file at a time"_s;
        // The .csv ending matters only for local files. A web address with that ending is still a
        // link to add.
        QTest::addRow("web link to a csv file") << QStringList { u"https://a.example/list.csv"_s } << QString()
                                                << u"add:https://a.example/list.csv"_s << linkHint;
        // This URL is neither a local file nor a web link, so it falls through to the question
        // although its name ends in .csv.
        QTest::addRow("non-local file URL")
            << QStringList { u"smb://server/share/list.csv"_s } << QString() << u"ask"_s << linkHint;
        QTest::addRow("a link") << QStringList { u"https://a.example/p"_s } << u"https://a.example/p"_s
                                << u"add:https://a.example/p"_s << linkHint;
        QTest::addRow("words") << QStringList {} << u"some words"_s << u"ask"_s << linkHint;
    }
    void drop()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        QFETCH(QString, hint);
        QList<QUrl> dropped;
        for (const QString &url : urls)
            dropped.append(QUrl(url));
        FakePlatform platform;
        // The toast outlives each row, and one still showing from the row before would be recorded
        // as this row's message further down.
        Toast::instance()->hide();
        HomeScreenState state;
        // The hint is worked out from the URLs alone, since the text is not passed. Dropped words
        // therefore get the link hint, the same as a real link.
        QCOMPARE(state.dropHint(dropped), hint);
        QStringList seen;
        // Builds a slot that remembers its prefix, so three signals can write to one list and stay
        // distinguishable. The prefix is copied into the slot; the list is shared by reference.
        const auto record = [&seen](const QString &kind) {
            return [&seen, kind](const QString &value) { seen.append(kind + value); };
        };
        connect(&state, &HomeScreenState::csvImportRequested, this, record(u"csv:"_s));
        connect(&state, &HomeScreenState::bookmarkImportRequested, this, record(u"bookmarks:"_s));
        connect(&state, &HomeScreenState::addPageRequested, this, record(u"add:"_s));
        connect(state.quickPasteDialog(), &DialogRequest::requested, this, [&seen] { seen.append(u"ask"_s); });
        state.drop(dropped, text);
        // The toast is read directly after the drop, so the two refusals have to be reported
        // before drop returns.
        if (Toast::instance()->shown())
            seen.append(u"message:"_s + Toast::instance()->text());
        // The list must equal exactly one outcome, so a drop that both imports and opens a page
        // fails. The check polls because a signal may come from a flow that goes on in the event
        // loop.
        QTRY_COMPARE(seen, QStringList { outcome });
        // An import shows the settings tab, where its progress and question are.
        QCOMPARE(state.selectedTab(), outcome.startsWith(u"csv:"_s) || outcome.startsWith(u"bookmarks:"_s) ? 2 : 0);
        // The "ask" rows leave the dialog open; dismissing it lets the waiting flow end before the
        // state is destroyed.
        if (state.quickPasteDialog()->pending())
            state.quickPasteDialog()->dismiss();
    }

    void dialogAnswer_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: dismissed
        QTest::addColumn<QStringList>("opened");
        QTest::addRow("address") << QVariant(u"https://a.example"_s) << QStringList { u"https://a.example"_s };
        // An answer is passed on as typed. Three spaces are not an empty answer, so the add page
        // opens with them, while the empty string below opens nothing.
        QTest::addRow("spaces, untrimmed") << QVariant(u"   "_s) << QStringList { u"   "_s };
        QTest::addRow("empty") << QVariant(QString()) << QStringList {};
        QTest::addRow("dismissed") << QVariant() << QStringList {};
    }
    void dialogAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(QStringList, opened);
        FakePlatform platform;
        // Readable text that is no address, so the flow cannot skip the dialog.
        platform.clipboard->text = u"plain words"_s;
        HomeScreenState state;
        // Both spies have to exist before the flow starts, because it runs straight on to the
        // dialog request inside the call below.
        QSignalSpy requested(state.quickPasteDialog(), &DialogRequest::requested);
        QSignalSpy pages(&state, &HomeScreenState::addPageRequested);
        // The task is kept rather than awaited: it cannot finish until the dialog is answered or
        // dismissed further down.
        auto task = state._quickPaste(HomeScreenState::clipboardAddress());
        QCOMPARE(requested.count(), 1);
        QVERIFY(state.quickPasteDialog()->pending());
        if (answer.isValid())
            state.quickPasteDialog()->answer(answer);
        else
            state.quickPasteDialog()->dismiss();
        // The answer only wakes the flow; the rest of it runs from the event loop, so the test has
        // to keep that loop turning.
        QTRY_VERIFY(task.isReady());
        QStringList urls;
        for (const QList<QVariant> &args : pages)
            urls.append(args.at(0).toString());
        QCOMPARE(urls, opened);
    }

    void clipboardAddressSkipsTheDialog()
    {
        FakePlatform platform;
        // The blanks around the address also show that the trimmed form is what reaches the add
        // page.
        platform.clipboard->text = u" https://a.example "_s;
        HomeScreenState state;
        QSignalSpy requested(state.quickPasteDialog(), &DialogRequest::requested);
        QSignalSpy pages(&state, &HomeScreenState::addPageRequested);
        auto task = state._quickPaste(HomeScreenState::clipboardAddress());
        QTRY_VERIFY(task.isReady());
        QCOMPARE(requested.count(), 0);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.at(0).at(0).toString(), u"https://a.example"_s);
    }

    // The home screen goes away while the dialog is open, or after its answer but before the flow
    // went on: the flow ends with it, opening nothing, without waiting for an event loop that may
    // never run again (a flow left waiting would never free its frames).
    void screenGoneWhileAsking_data()
    {
        QTest::addColumn<QString>("before"); // what the view did before the screen went away
        QTest::addRow("still open") << QString();
        QTest::addRow("answered") << u"answer"_s;
        QTest::addRow("dismissed") << u"dismiss"_s;
    }
    void screenGoneWhileAsking()
    {
        QFETCH(QString, before);
        FakePlatform platform;
        platform.clipboard->text = std::nullopt;
        // Allocated by hand because the test deletes it in the middle of the flow, while the task
        // object lives on.
        auto *state = new HomeScreenState;
        int opened = 0;
        // A plain counter is used because it can still be read after the sender has been deleted.
        connect(state, &HomeScreenState::addPageRequested, this, [&opened] { ++opened; });
        auto task = state->_quickPaste(HomeScreenState::clipboardAddress());
        // The flow now waits on the dialog, which is the situation each row starts from.
        QVERIFY(!task.isReady());
        // Nothing runs the event loop between the answer and the deletion, so the flow has been
        // given its answer but has not yet acted on it.
        if (before == u"answer")
            state->quickPasteDialog()->answer(u"https://a.example"_s);
        else if (before == u"dismiss")
            state->quickPasteDialog()->dismiss();
        delete state;
        // Checked at once and not polled: the deletion itself has to finish the task. Polling
        // would run the event loop and hide a flow that still depended on it.
        QVERIFY(task.isReady());
        QCOMPARE(opened, 0);
    }

    // A second Paste while the dialog is open does not queue a second page.
    void secondPasteWhileAsking()
    {
        FakePlatform platform;
        HomeScreenState state;
        QSignalSpy requested(state.quickPasteDialog(), &DialogRequest::requested);
        QSignalSpy pages(&state, &HomeScreenState::addPageRequested);
        auto first = state._quickPaste(HomeScreenState::clipboardAddress());
        // Started while the first flow holds the dialog, this one finishes at once without asking
        // again, which the two checks below confirm.
        auto second = state._quickPaste(HomeScreenState::clipboardAddress());
        QVERIFY(second.isReady());
        QCOMPARE(requested.count(), 1);
        state.quickPasteDialog()->answer(u"https://a.example"_s);
        QTRY_VERIFY(first.isReady());
        // The single answer belongs to the first flow; had the second been waiting on the same
        // dialog, two pages would open.
        QCOMPARE(pages.count(), 1);
    }

    // The category manager writes to the database directly. Closing it reloads the library only
    // when a delete there moved references; otherwise just the colours.
    void categoryManagerClosing()
    {
        TempWorkingDirectory dir;
        AppState appState;
        awaitTask(appState.init());
        // The serial number is 0 and the title the same for all, since this test tells the rows
        // apart by URL and category only.
        const auto reference = [](const QString &url, const QString &category) {
            return Reference(0, url, u"t"_s, QString(), category, QString(), false);
        };
        awaitTask(appState.bulkImport({ reference(u"https://a.example"_s, u"Tech"_s),
            reference(u"https://b.example"_s, u"Tech"_s), reference(u"https://c.example"_s, u"Music"_s) }));
        HomeScreenState home;
        home.setAppState(&appState);
        DatabaseService &database = DatabaseService::instance();

        // Recoloured, and a row the manager does not write: the colour shows, the row not yet.
        awaitTask(database.updateCategoryColor(u"Tech"_s, u"#123456"_s));
        // Written past the AppState, so the database now holds four references while the library
        // in memory still holds three. That difference shows whether a refresh reloaded the
        // references.
        awaitTask(database.insertReference(reference(u"https://d.example"_s, u"Tech"_s)));
        awaitTask(home._refreshAfterCategoryScreen());
        QCOMPARE(appState.colorForCategory(u"Tech"_s), QColor(u"#123456"_s));
        // Four here would mean the refresh had reloaded everything for a mere change of colour.
        QCOMPARE(appState.totalCount(), 3);

        // Deleted with its references moved, wired as the home view wires the page.
        appState.setCategory(u"Tech"_s); // the dashboard is filtered by the category deleted below
        CategoryScreenState manager;
        connect(&manager, &CategoryScreenState::referencesMoved, &home, &HomeScreenState::onCategoryReferencesMoved);
        // The map stands for the row the page would pass. Its count of 3 matches the database: the
        // two imported Tech references and the one inserted directly.
        auto flow = manager._deleteCategory({ { u"name"_s, u"Tech"_s }, { u"count"_s, 3 } });
        // The answer can follow directly because the flow has already opened its dialog by the
        // time the call above returns.
        manager.deleteDialog()->answer(true);
        awaitTask(std::move(flow));
        const auto filedUnder = [&appState](const QString &category) {
            return std::count_if(appState.allReferences().cbegin(), appState.allReferences().cend(),
                [&category](const Reference &r) { return r.category() == category; });
        };
        // Two, not three: memory knows only the imported Tech references, and the move in the
        // database has not reached it yet.
        QCOMPARE(filedUnder(u"Tech"_s), 2); // the manager's page is still open
        // The move reported through referencesMoved makes this refresh a full reload, unlike the
        // one after the recolouring.
        awaitTask(home._refreshAfterCategoryScreen());
        QCOMPARE(appState.totalCount(), 4);
        QCOMPARE(filedUnder(u"Tech"_s), 0);
        // The two imported Tech references and the one inserted directly have all moved here.
        QCOMPARE(filedUnder(u"General"_s), 3);
        QCOMPARE(appState.colorForCategory(u"Tech"_s), CategoryPalette::defaultColor());
        // The filter named a category that no longer exists. Had it stayed, the dashboard would
        // show an empty list, so it falls back to "All" and the next check finds all four.
        QCOMPARE(appState.selectedCategory(), u"All"_s);
        QCOMPARE(appState.filtered().size(), 4);

        // The next closing without a move leaves the library alone again.
        awaitTask(database.insertReference(reference(u"https://e.example"_s, u"Music"_s)));
        awaitTask(home._refreshAfterCategoryScreen());
        // The database holds five by now. Staying at four shows that the earlier reload used up
        // the note of the move, so one deletion does not make every later closing reload.
        QCOMPARE(appState.totalCount(), 4);
    }
};

QTEST_MAIN(TestHomeScreenState)
#include "tst_home_screen_state.moc"
