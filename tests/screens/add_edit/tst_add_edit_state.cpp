/*
 * Drives AddEditScreenState, the logic of the form that adds or edits a reference, from filling
 * its fields to the stored row. Every test gets a fresh working directory, fake platform and
 * AppState from init(), builds the form with newState() and runs its tasks to the end with
 * awaitTask(). Results are read from the form, from AppState and, where memory is not enough, from
 * the database. Link lookups that need the network go to a stub server shared by all tests.
 * Failures are provoked inside SQLite, so the real error path runs up to the toast.
 */
#include "await_task.h"
#include "fake_platform.h"
#include "library/app_state.h"
#include "linkparser/link_parser_service.h"
#include "models/display_text.h"
#include "screens/add_edit/add_edit_screen.h"
#include "storage/database_service.h"
#include "storage/reference_row_reader.h"
#include "stub_http_server.h"
#include "temp_working_directory.h"
#include "test_database.h"
#include "ui/toast.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// No redirect to the stub is set for this host. The title the tests expect, "Public speaking", is
// the last path segment with its underscore read as a space.
const QString wikipediaUrl = u"https://en.wikipedia.org/wiki/Public_speaking"_s;

StubResponse page(const QByteArray &title, std::chrono::milliseconds byteInterval = 0ms)
{
    StubResponse response;
    response.headers = { { "Content-Type", "text/html; charset=utf-8" } };
    response.body = "<html><head><title>" + title + "</title></head></html>";
    response.byteInterval = byteInterval;
    return response;
}

// Answers the next request of `request` on the next turn of the event loop.
void answerNext(DialogRequest *request, std::optional<QString> answer)
{
    // The slot needs the handle of its own connection, which exists only once connect() has
    // returned. Both share this holder: the lambda captures the pointer, and the handle is filled
    // in afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(request, &DialogRequest::requested, request, [request, answer, connection] {
        // Makes the answer good for one request; without this a later request would get the same
        // answer again.
        QObject::disconnect(*connection);
        // An answer given inside the signal would arrive while the code that emitted it is still
        // running. The zero timer lets that code return and start waiting first. An empty optional
        // stands for a cancelled dialog.
        QTimer::singleShot(0, request, [request, answer] {
            if (answer)
                request->answer(*answer);
            else
                request->dismiss();
        });
    });
}

// Makes each insert into `table` fail with "disk is full" by way of a trigger. The trigger stays
// in the database, so a test that wants a later insert to succeed has to drop it first. Waiting
// here ensures that it is in place before the caller goes on.
void refuse(const QString &table)
{
    auto database = awaitTask(DatabaseService::instance().database());
    database
        ->execute(
            u"CREATE TRIGGER refuse BEFORE INSERT ON "_s + table + u" BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_s)
        .waitForFinished();
}

} // namespace

class TestAddEditState : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object and kept for the whole run, unlike the three members below, which
    // init() rebuilds for each test.
    StubHttpServer *m_stub = nullptr;
    std::unique_ptr<TempWorkingDirectory> m_dir;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppState> m_appState;

    // The form receives a plain pointer to m_appState, so the returned state must be gone before
    // cleanup() resets that member; a local variable in the test sees to it. With both arguments
    // left out the form starts empty, for a new reference.
    std::unique_ptr<AddEditScreenState> newState(const QVariant &reference = {}, const QVariant &initialUrl = {})
    {
        auto state = std::make_unique<AddEditScreenState>();
        state->setAppState(m_appState.get());
        state->start(reference, initialUrl);
        return state;
    }

    // Returns the reference as AppState holds it after the import, not the local original, so that
    // tests compare against the stored number and identity. The number passed in is 0.
    Reference storedReference()
    {
        const Reference original(0, u"https://example.com/talk"_s, u"Old title"_s, u"Notes"_s, u"Music"_s,
            u"voice, stage"_s, true, u"fixed-id"_s, Timestamp::parse(u"2023-01-02T03:04:05.678"_s));
        awaitTask(m_appState->bulkImport({ original }));
        return m_appState->allReferences().value(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stub = new StubHttpServer(this);
        StubResponse oEmbed;
        oEmbed.headers = { { "Content-Type", "application/json" } };
        oEmbed.body = R"({"title":"Speaking \u0026 Listening","author_name":"x"})";
        m_stub->route(u"/oembed"_s, oEmbed);
        m_stub->route(u"/page"_s, page("A stub page"));
        // This answer must still be on its way when a second auto-fill completes or the form is
        // destroyed; overlappingAutoFills() and autoFillAfterThePageClosedIsDropped() depend on
        // that.
        m_stub->route(u"/slow"_s, page("The slow page", 20ms));
        // Set on the shared parser service, so it holds for every test. Hosts that are not in the
        // map are not redirected.
        LinkParserService::instance().setHostRedirectForTesting(
            { { u"www.youtube.com"_s, m_stub->url() }, { u"youtube.com"_s, m_stub->url() } });
    }

    void init()
    {
        m_dir = std::make_unique<TempWorkingDirectory>();
        m_platform = std::make_unique<FakePlatform>();
        m_appState = std::make_unique<AppState>();
        awaitTask(m_appState->init());
        // The toast is one object for the whole run; a message left by an earlier test could
        // otherwise satisfy a check in the next.
        Toast::instance()->hide();
    }

    void cleanup()
    {
        // The reverse of the order in init(): the app state goes first, while the platform and the
        // directory it was created with still exist.
        m_appState.reset();
        m_platform.reset();
        m_dir.reset();
    }

    void startsFromTheEditedReference()
    {
        const Reference edited = storedReference();
        // Both a reference and an initial address are passed; the reference wins and the address
        // is not used.
        auto state = newState(QVariant::fromValue(edited), u"https://ignored.example"_s);
        QVERIFY(state->isEditing());
        QCOMPARE(state->urlText(), edited.url());
        QCOMPARE(state->titleText(), u"Old title"_s);
        QCOMPARE(state->descriptionText(), u"Notes"_s);
        QCOMPARE(state->selectedCategory(), u"Music"_s);
        // Tags are stored as one text, "voice, stage", and the form splits it into a list.
        QCOMPARE(state->tags(), (QStringList { u"voice"_s, u"stage"_s }));
        QVERIFY(state->isFavourite());
        QVERIFY(!state->busy());
    }

    void startsWithTheInitialUrlUntrimmedAndAutoFills()
    {
        const QString url = u"  "_s + wikipediaUrl + u"\n"_s;
        auto state = newState({}, url);
        QVERIFY(!state->isEditing());
        QCOMPARE(state->urlText(), url);
        // start() launches this auto-fill itself and hands out no task to wait for, so the test
        // polls. The spaces around the address do not hinder the lookup, and they stay in the
        // field.
        QTRY_COMPARE(state->titleText(), u"Public speaking"_s);
        QCOMPARE(state->urlText(), url);
    }

    void categoriesAreJoinedAndSortedByCharacterCode()
    {
        // "Zoo" and "zebra" tell the two kinds of sorting apart: by character code Z (90) comes
        // before z (122), while a dictionary order would put zebra first. "AI" must appear once,
        // even though an imported reference uses it.
        awaitTask(m_appState->bulkImport({ Reference(0, {}, u"a"_s, {}, u"zebra"_s, {}, false),
            Reference(0, {}, u"b"_s, {}, u"AI"_s, {}, false), Reference(0, {}, u"c"_s, {}, u"Zoo"_s, {}, false) }));
        auto state = newState();
        QTRY_VERIFY(!state->categories().isEmpty());
        const QStringList categories = state->categories();
        QCOMPARE(categories.count(u"AI"_s), 1);
        QVERIFY(categories.contains(u"General"_s));
        QVERIFY(categories.indexOf(u"Zoo"_s) < categories.indexOf(u"zebra"_s));
        QStringList sorted = categories;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(categories, sorted);
        // With nothing chosen yet, the form points at "General", wherever sorting has placed it.
        QCOMPARE(state->selectedCategoryIndex(), categories.indexOf(u"General"_s));
    }

    // An empty error column means that the field is accepted. "x" passes as a URL, so the form
    // asks for some text there and not for a well-formed address.
    void validation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("urlError");
        QTest::addColumn<QString>("titleError");
        QTest::addRow("both empty") << QString() << QString() << u"URL required"_s << u"Title required"_s;
        QTest::addRow("url of spaces") << u"   "_s << u"T"_s << u"URL required"_s << QString();
        QTest::addRow("title of one space") << u"x"_s << u" "_s << QString() << u"Title required"_s;
        QTest::addRow("title of tabs and newlines") << u"x"_s << u"\t\n"_s << QString() << u"Title required"_s;
    }
    void validation()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        auto state = newState();
        QSignalSpy closed(state.get(), &AddEditScreenState::closeRequested);
        state->setUrlText(url);
        state->setTitleText(title);
        // A refused save answers false, does not ask for the page to close and stores nothing; the
        // two counts below check this.
        QVERIFY(!awaitTask(state->_save()));
        QTEST(state->urlError(), "urlError");
        QTEST(state->titleError(), "titleError");
        QCOMPARE(closed.count(), 0);
        QCOMPARE(m_appState->totalCount(), 0);

        // A valid form clears the texts on the next save.
        state->setUrlText(u"x"_s);
        state->setTitleText(u"T"_s);
        QVERIFY(awaitTask(state->_save()));
        QCOMPARE(state->urlError(), QString());
        QCOMPARE(state->titleError(), QString());
    }

    void savesANewReference()
    {
        // The existing reference has number 41, so the new one must get 42, the highest number
        // plus one.
        awaitTask(
            m_appState->bulkImport({ Reference(41, u"https://a.example"_s, u"older"_s, {}, u"AI"_s, {}, false) }));
        auto state = newState();
        QSignalSpy closed(state.get(), &AddEditScreenState::closeRequested);
        state->setUrlText(u"  https://example.com/x \n"_s);
        state->setTitleText(u"  A talk  "_s);
        state->setDescriptionText(u"\tWhy it matters "_s);
        state->chooseCategory(u"Motivation"_s);
        state->setTags({ u"a"_s, u"b c"_s });
        state->setIsFavourite(true);
        // Taken on both sides of the save, as the exact creation time cannot be known: it has to
        // lie between the two readings.
        const qint64 before = Timestamp::now().localMicroseconds();
        QVERIFY(awaitTask(state->_save()));
        const qint64 after = Timestamp::now().localMicroseconds();

        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_appState->totalCount(), 2);
        const Reference saved = m_appState->allReferences().value(1);
        QCOMPARE(saved.sl(), 42);
        QCOMPARE(saved.id().size(), 36);
        QCOMPARE(saved.url(), u"https://example.com/x"_s);
        QCOMPARE(saved.title(), u"A talk"_s);
        QCOMPARE(saved.description(), u"Why it matters"_s);
        QCOMPARE(saved.category(), u"Motivation"_s);
        QCOMPARE(saved.tags(), u"a, b c"_s);
        QVERIFY(saved.isFavourite());
        QVERIFY(saved.createdAt().localMicroseconds() >= before);
        QVERIFY(saved.createdAt().localMicroseconds() <= after);
        // A new reference carries the same instant in both fields; an edit later moves updatedAt
        // alone.
        QCOMPARE(saved.updatedAt(), saved.createdAt());
    }

    void savesNoTagsAsAnEmptyText()
    {
        auto state = newState();
        state->setUrlText(u"u"_s);
        state->setTitleText(u"t"_s);
        QVERIFY(awaitTask(state->_save()));
        // No tags must give an empty text, not a lone separator, and an untouched category is
        // stored as "General".
        QCOMPARE(m_appState->allReferences().value(0).tags(), QString());
        QCOMPARE(m_appState->allReferences().value(0).category(), u"General"_s);
    }

    void updatesAnEditedReferenceKeepingItsIdentity()
    {
        const Reference edited = storedReference();
        // Category, address and description are left alone below, so the save has to carry them
        // over from the reference the form was started with.
        auto state = newState(QVariant::fromValue(edited));
        QSignalSpy closed(state.get(), &AddEditScreenState::closeRequested);
        state->setTitleText(u"New title"_s);
        state->setTags({ u"stage"_s });
        state->setIsFavourite(false);
        const qint64 before = Timestamp::now().localMicroseconds();
        QVERIFY(awaitTask(state->_save()));

        QCOMPARE(closed.count(), 1);
        // Still one: the save replaced the row instead of adding a second.
        QCOMPARE(m_appState->totalCount(), 1);
        const Reference saved = m_appState->allReferences().value(0);
        QCOMPARE(saved.id(), edited.id());
        QCOMPARE(saved.sl(), edited.sl());
        QCOMPARE(saved.createdAt(), edited.createdAt());
        QVERIFY(saved.updatedAt().localMicroseconds() >= before);
        QCOMPARE(saved.title(), u"New title"_s);
        QCOMPARE(saved.tags(), u"stage"_s);
        QVERIFY(!saved.isFavourite());
        QCOMPARE(saved.category(), u"Music"_s);
    }

    // Fields too long to lay out show cut; saving keeps the whole stored text of every field the
    // user left as it was, and takes what the user changed.
    void hugeFieldsShowCutAndSaveWhole_data()
    {
        QTest::addColumn<bool>("editTitle");
        QTest::addRow("an unrelated change") << false;
        QTest::addRow("the title changed") << true;
    }
    void hugeFieldsShowCutAndSaveWhole()
    {
        QFETCH(bool, editTitle);
        // Three times the display limit, so the address is cut for showing but has a long tail
        // that a save could lose.
        const QString huge = QString(u'x').repeated(3 * DisplayText::limit);
        QStringList manyTags;
        for (int i = 0; i < 2 * DisplayText::tagLimit; ++i)
            manyTags.append(u"tag"_s + QString::number(i));
        // Title and description beyond what memory holds of them.
        const QString longer = QString(u'y').repeated(ReferenceRowReader::heldBytes);
        awaitTask(m_appState->bulkImport({ Reference(0, u"https://example.com/"_s + huge, u"T"_s + longer,
            u"D"_s + longer, u"Music"_s, manyTags.join(u", "_s), false, u"huge-id"_s) }));
        const Reference stored = m_appState->allReferences().value(0);
        // From here on `stored` itself carries shortened texts; it shows what memory has, not what
        // the file has.
        QVERIFY(stored.isTitleAbridged() && stored.isDescriptionAbridged());

        auto state = newState(QVariant::fromValue(stored));
        for (const QString &shown : { state->urlText(), state->titleText(), state->descriptionText() }) {
            // The ellipsis counts towards the limit, so limit - 1 characters of the original are
            // shown.
            QCOMPARE(shown.size(), DisplayText::limit);
            QVERIFY(shown.endsWith(QChar(0x2026)));
        }
        // The form gets the first half of the tags. The comparison with stored.tags() after the
        // save shows that the hidden half was not dropped.
        QCOMPARE(state->tags(), manyTags.first(DisplayText::tagLimit));

        state->setIsFavourite(true);
        if (editTitle)
            state->setTitleText(u"Short now"_s);
        QVERIFY(awaitTask(state->_save()));

        const Reference saved = m_appState->allReferences().value(0);
        QVERIFY(saved.isFavourite());
        // An unchanged title is compared in its shortened form, which proves nothing about the
        // tail; the read from the file below does that.
        QCOMPARE(saved.title(), editTitle ? u"Short now"_s : stored.title());
        QCOMPARE(saved.url(), stored.url());
        QCOMPARE(saved.description(), stored.description());
        QCOMPARE(saved.tags(), stored.tags());
        // Reads the full row from the database. Had the save written back the cut text of the
        // form, or the shortened one from memory, this is where it would show.
        const Reference inFile
            = awaitTask(DatabaseService::instance().loadWholeReference(u"huge-id"_s)).references.value(0);
        QCOMPARE(inFile.title(), editTitle ? u"Short now"_s : u"T"_s + longer);
        QCOMPARE(inFile.description(), u"D"_s + longer);
    }

    // A failed save keeps the page and what was entered, says why, and allows another try.
    void failedSaveKeepsThePageOpen()
    {
        auto state = newState();
        QSignalSpy closed(state.get(), &AddEditScreenState::closeRequested);
        state->setUrlText(u"https://example.com"_s);
        state->setTitleText(u"Kept"_s);
        state->setTags({ u"x"_s });
        // Set up once the form is filled and before the save, so the insert itself is what fails.
        refuse(u"refs"_s);
        // SQLite's own words go to the log; a failure without a plain reason is told as it is.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not save the reference: .*disk is full"_s));
        QVERIFY(!awaitTask(state->_save()));
        QCOMPARE(closed.count(), 0);
        QVERIFY(Toast::instance()->shown());
        QCOMPARE(Toast::instance()->text(), u"Could not save the reference"_s);
        QCOMPARE(state->titleText(), u"Kept"_s);
        QCOMPARE(state->tags(), QStringList { u"x"_s });

        auto database = awaitTask(DatabaseService::instance().database());
        // With the cause removed the same form object must save what it still holds, so the failed
        // attempt may not leave it marked as saving or closed.
        database->execute(u"DROP TRIGGER refuse"_s).waitForFinished();
        QVERIFY(awaitTask(state->_save()));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_appState->totalCount(), 1);
    }

    // The reference was stored but reading it back failed: saving again must not add a copy.
    void saveRetriedAfterAFailedReadStoresOnce()
    {
        auto state = newState();
        state->setUrlText(u"https://example.com"_s);
        state->setTitleText(u"Once"_s);
        // The insert goes through but reading titles back fails, so the save as a whole counts as
        // failed.
        refuseReadingTitles(true);
        QVERIFY(!awaitTask(state->_save()));
        QVERIFY(Toast::instance()->text().startsWith(u"Could not save the reference"_s));
        // Zero although the row is in the database: AppState has not been able to read it.
        QCOMPARE(m_appState->totalCount(), 0);

        refuseReadingTitles(false);
        QVERIFY(awaitTask(state->_save()));
        // One and not two: the second attempt must end up with the row the first one left behind.
        QCOMPARE(m_appState->totalCount(), 1);
        QCOMPARE(m_appState->allReferences().value(0).title(), u"Once"_s);
    }

    void secondSaveWhileSavingStoresOnce()
    {
        auto state = newState();
        state->setUrlText(u"u"_s);
        state->setTitleText(u"t"_s);
        // Both calls are made before the event loop turns. The first must mark the form as saving
        // before it first waits, otherwise the second would pass the check and store a copy.
        auto first = state->_save();
        auto second = state->_save();
        // Awaited first on purpose of order: the second call is turned down while the first may
        // still be running.
        QVERIFY(!awaitTask(std::move(second)));
        QVERIFY(awaitTask(std::move(first)));
        // A press that reaches the page while it closes saves nothing either.
        QVERIFY(!awaitTask(state->_save()));
        QCOMPARE(m_appState->totalCount(), 1);
    }

    // Five columns set up the form and name the link, and the last four give the fields after
    // auto-fill. A suggestion goes only into an empty title or description, replaces the category
    // only while it is "General", and adds the tags not yet present.
    void autoFill_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedDescription");
        QTest::addColumn<QString>("expectedCategory");
        QTest::addColumn<QStringList>("expectedTags");
        const QStringList suggested = { u"Wikipedia"_s, u"Reference"_s };
        QTest::addRow("empty form") << wikipediaUrl << QString() << QString() << u"General"_s << QStringList()
                                    << u"Public speaking"_s << u"Wikipedia: Public speaking"_s << u"Books"_s
                                    << suggested;
        // A single space blocks the suggested title, although a save would refuse it as blank.
        // Auto-fill tests for an empty text, validation for a trimmed one.
        QTest::addRow("single space counts as content")
            << wikipediaUrl << u" "_s << u"Mine"_s << u"General"_s << QStringList() << u" "_s << u"Mine"_s << u"Books"_s
            << suggested;
        QTest::addRow("chosen category kept")
            << wikipediaUrl << QString() << QString() << u"Music"_s << QStringList() << u"Public speaking"_s
            << u"Wikipedia: Public speaking"_s << u"Music"_s << suggested;
        // "Reference" is already there and keeps its place; "Wikipedia" alone is added, at the
        // end.
        QTest::addRow("only new tags appended")
            << wikipediaUrl << u"T"_s << QString() << u"General"_s << QStringList { u"mine"_s, u"Reference"_s }
            << u"T"_s << u"Wikipedia: Public speaking"_s << u"Books"_s
            << QStringList { u"mine"_s, u"Reference"_s, u"Wikipedia"_s };
        // "wikipedia" and "Wikipedia" are different tags here, so both end up in the list.
        QTest::addRow("tags compared case-sensitively")
            << wikipediaUrl << u"T"_s << u"D"_s << u"General"_s << QStringList { u"wikipedia"_s } << u"T"_s << u"D"_s
            << u"Books"_s << QStringList { u"wikipedia"_s, u"Wikipedia"_s, u"Reference"_s };
        // The other kinds of link: a web page's title comes from the page itself.
        QTest::addRow("web page") << m_stub->url(u"/page"_s).toString() << QString() << QString() << u"General"_s
                                  << QStringList() << u"A stub page"_s << u"From 127.0.0.1"_s << u"General"_s
                                  << QStringList { u"127"_s };
        // This short link has no route on the stub; its title, description and tags are fixed
        // texts for a map link.
        QTest::addRow("map") << u"https://maps.app.goo.gl/abc"_s << QString() << QString() << u"General"_s
                             << QStringList() << u"Google Maps Location"_s << u"Location on Google Maps"_s
                             << u"Location"_s << QStringList { u"Maps"_s, u"Location"_s };
    }
    void autoFill()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, category);
        QFETCH(QStringList, tags);
        auto state = newState();
        // The spaces must be ignored for the lookup yet still be in the field afterwards, as the
        // comparison with `typed` checks.
        const QString typed = u" "_s + url + u" "_s;
        state->setUrlText(typed);
        state->setTitleText(title);
        state->setDescriptionText(description);
        state->setSelectedCategory(category);
        state->setTags(tags);
        awaitTask(state->_parseLink());
        QTEST(state->titleText(), "expectedTitle");
        QTEST(state->descriptionText(), "expectedDescription");
        QTEST(state->selectedCategory(), "expectedCategory");
        QTEST(state->tags(), "expectedTags");
        QCOMPARE(state->urlText(), typed);
        QVERIFY(!state->busy());
    }

    // The drop-down shows the suggested name as chosen, whether the list loaded before or after.
    void autoFillListsASuggestedCategoryThatIsNotListed_data()
    {
        QTest::addColumn<bool>("listFirst");
        QTest::addRow("list loaded first") << true;
        QTest::addRow("suggestion first") << false;
    }
    void autoFillListsASuggestedCategoryThatIsNotListed()
    {
        QFETCH(bool, listFirst);
        // The link parser suggests "Books" for this address; deleting the category makes that a
        // name the stored list does not have.
        awaitTask(DatabaseService::instance().deleteCategory(u"Books"_s));
        if (!listFirst) {
            // Keeps the database thread busy, so the list cannot load before auto-fill is done.
            auto database = awaitTask(DatabaseService::instance().database());
            // The returned future is not waited for: the sleep only has to be queued ahead of the
            // query that the new form makes for its categories.
            database->run<void>([](sqlite3 *) { QThread::msleep(300); });
        }
        auto state = newState();
        if (listFirst)
            QTRY_VERIFY(!state->categories().isEmpty());
        state->setUrlText(wikipediaUrl);
        awaitTask(state->_parseLink());
        QCOMPARE(state->selectedCategory(), u"Books"_s);
        // With no list loaded yet, the suggested name is the one entry, so the drop-down has
        // something to show as selected.
        if (!listFirst)
            QCOMPARE(state->categories(), QStringList { u"Books"_s });
        // The stored list has now arrived. It must be merged with "Books" in sorted order; simply
        // replacing the old list would lose the selected name.
        QTRY_VERIFY(state->categories().size() > 1);
        QVERIFY(std::is_sorted(state->categories().cbegin(), state->categories().cend()));
        QCOMPARE(state->categories().count(u"Books"_s), 1);
        QCOMPARE(state->selectedCategoryIndex(), state->categories().indexOf(u"Books"_s));

        state->setTitleText(u"t"_s);
        QVERIFY(awaitTask(state->_save()));
        QCOMPARE(m_appState->allReferences().value(0).category(), u"Books"_s);
    }

    void autoFillWithoutUrlDoesNothing()
    {
        auto state = newState();
        state->setUrlText(u" \t "_s);
        // Counting the signal also catches a flag that is raised and lowered again, which a look
        // at busy() afterwards would miss.
        QSignalSpy busy(state.get(), &AddEditScreenState::busyChanged);
        awaitTask(state->_parseLink());
        QCOMPARE(busy.count(), 0);
        QCOMPARE(state->titleText(), QString());
        QCOMPARE(state->tags(), QStringList());
    }

    void autoFillFromTheNetworkShowsBusy()
    {
        auto state = newState();
        state->setUrlText(u"https://www.youtube.com/watch?v=abc&list=x"_s);
        // The task starts running at the call and returns at its first wait for the network, so
        // the busy flag is already up on the next line.
        auto task = state->_parseLink();
        QVERIFY(state->busy());
        awaitTask(std::move(task));
        QVERIFY(!state->busy());
        // Comes from the stub's JSON answer, reached through the host redirect set in
        // initTestCase().
        QCOMPARE(state->titleText(), u"Speaking & Listening"_s);
        QCOMPARE(state->descriptionText(), u"YouTube: Speaking & Listening"_s);
        QCOMPARE(state->selectedCategory(), u"Technology"_s);
        QCOMPARE(state->tags(), (QStringList { u"YouTube"_s, u"Video"_s }));
    }

    // Two auto-fills in flight: each fills only what is still empty when it completes.
    void overlappingAutoFills()
    {
        auto state = newState();
        state->setUrlText(m_stub->url(u"/slow"_s).toString());
        // Started and left unfinished. The address then changes, and the second auto-fill
        // completes while this one is still waiting for its page.
        auto slow = state->_parseLink();
        state->setUrlText(wikipediaUrl);
        awaitTask(state->_parseLink());
        QVERIFY(!state->busy()); // each completion clears the flag
        QCOMPARE(state->titleText(), u"Public speaking"_s);
        awaitTask(std::move(slow));
        // The late answer finds a title and a category other than "General", so it changes
        // neither.
        QCOMPARE(state->titleText(), u"Public speaking"_s);
        QCOMPARE(state->selectedCategory(), u"Books"_s);
        QCOMPARE(state->tags(), (QStringList { u"Wikipedia"_s, u"Reference"_s, u"127"_s }));
        QCOMPARE(state->urlText(), wikipediaUrl);
    }

    void autoFillAfterThePageClosedIsDropped()
    {
        auto state = newState();
        state->setUrlText(m_stub->url(u"/slow"_s).toString());
        auto slow = state->_parseLink();
        // Destroys the form while its task is suspended. When the answer comes, the task must
        // notice this and finish without touching the form; awaiting it below also shows that it
        // does finish.
        state.reset();
        awaitTask(std::move(slow));
        // The request went out and its answer reached a state that no longer exists.
        QVERIFY(!m_stub->requests().isEmpty());
    }

    // An empty text means the clipboard was read and held nothing, and an empty optional that it
    // could not be read. Both leave the typed address alone, while any real text replaces it,
    // trimmed.
    void pasteAndParse_data()
    {
        QTest::addColumn<std::optional<QString>>("clipboard");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addRow("link with spaces")
            << std::optional<QString>(u"  "_s + wikipediaUrl + u"\n"_s) << wikipediaUrl << u"Public speaking"_s;
        QTest::addRow("plain words") << std::optional(u"some words"_s) << u"some words"_s << QString();
        QTest::addRow("empty clipboard") << std::optional(QString()) << u"typed"_s << QString();
        QTest::addRow("unreadable") << std::optional<QString>() << u"typed"_s << QString();
    }
    void pasteAndParse()
    {
        QFETCH(std::optional<QString>, clipboard);
        m_platform->clipboard->text = clipboard;
        auto state = newState();
        state->setUrlText(u"typed"_s);
        awaitTask(state->_pasteAndParse());
        QTEST(state->urlText(), "url");
        QTEST(state->titleText(), "title");
    }

    void pastedWordsAreAutoFilled()
    {
        m_platform->clipboard->text = u"some words"_s;
        auto state = newState();
        // Set apart from pasteAndParse(), which looks at address and title alone: here the other
        // fields are checked for words that are no link.
        awaitTask(state->_pasteAndParse());
        // Words are no address: the suggestion has an empty host, and no empty tag is taken.
        QCOMPARE(state->descriptionText(), u"Reference from "_s);
        QCOMPARE(state->selectedCategory(), u"General"_s);
        QCOMPARE(state->tags(), QStringList());
    }

    // "Music" is selected beforehand, so it is the expected result wherever the dialog gives no
    // usable name. "books" is stored beside "Books", since names are compared with their case.
    void newCategory_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("listed");
        QTest::addRow("new name trimmed") << std::optional(u"  Podcasts "_s) << u"Podcasts"_s << true;
        QTest::addRow("existing name") << std::optional(u"Books"_s) << u"Books"_s << true;
        QTest::addRow("cancelled") << std::optional<QString>() << u"Music"_s << true;
        QTest::addRow("spaces only") << std::optional(u"   "_s) << u"Music"_s << true;
        QTest::addRow("other case is another name") << std::optional(u"books"_s) << u"books"_s << true;
    }
    void newCategory()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, selected);
        auto state = newState();
        // The list loads on its own after start(). The copy in `before` would be incomplete if it
        // were taken earlier.
        QTRY_VERIFY(!state->categories().isEmpty());
        state->chooseCategory(u"Music"_s);
        const QStringList before = state->categories();
        // Has to be connected before _addNewCategory() opens the dialog, or the request would go
        // by unanswered and the task would not finish.
        answerNext(state->newCategoryDialog(), answer);
        awaitTask(state->_addNewCategory());
        QCOMPARE(state->selectedCategory(), selected);
        // Exactly one entry: a new name was added, and entering an existing one made no duplicate.
        QCOMPARE(state->categories().count(selected), 1);
        QCOMPARE(state->selectedCategoryIndex(), state->categories().indexOf(selected));
        QStringList sorted = state->categories();
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(state->categories(), sorted);
        QStringList stored;
        // Reads the names back from the database, since the list in the form could be right
        // without anything having been stored.
        for (const QVariantMap &row : awaitTask(DatabaseService::instance().getCategories()))
            stored.append(row.value(u"name"_s).toString());
        QCOMPARE(stored.count(selected), 1);
        if (selected == u"Music"_s)
            QCOMPARE(state->categories(), before);
    }

    void chosenNewEntryOpensTheDialogWithoutChangingTheSelection()
    {
        auto state = newState();
        state->chooseCategory(u"AI"_s);
        QSignalSpy requested(state->newCategoryDialog(), &DialogRequest::requested);
        // This value is an entry of the drop-down that stands for an action. It must open the
        // dialog and never become the selected category, not even when the dialog is dismissed.
        state->chooseCategory(AddEditScreenState::newCategoryValue());
        QCOMPARE(requested.count(), 1);
        QCOMPARE(state->selectedCategory(), u"AI"_s);
        state->newCategoryDialog()->dismiss();
        QCOMPARE(state->selectedCategory(), u"AI"_s);
    }

    void failedNewCategoryKeepsTheSelection()
    {
        auto state = newState();
        QTRY_VERIFY(!state->categories().isEmpty());
        state->chooseCategory(u"AI"_s);
        const QStringList before = state->categories();
        // The name is refused by the database after the dialog has accepted it, so the form may
        // neither list nor select it.
        refuse(u"categories"_s);
        answerNext(state->newCategoryDialog(), u"Podcasts"_s);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"^Could not add category \"Podcasts\": .*disk is full"_s));
        awaitTask(state->_addNewCategory());
        QCOMPARE(state->selectedCategory(), u"AI"_s);
        QCOMPARE(state->categories(), before);
        // The reason stays in the log message; the toast names the category and leaves out
        // SQLite's words.
        QCOMPARE(Toast::instance()->text(), u"Could not add category \"Podcasts\""_s);
    }

    // A library that can only be read refuses every change; the user is told why in plain words.
    void readOnlyLibraryRefusesASave()
    {
        auto state = newState();
        state->setUrlText(u"https://example.com"_s);
        state->setTitleText(u"Kept"_s);
        auto database = awaitTask(DatabaseService::instance().database());
        // What SQLite answers for a write to a read-only file (a chmod does not stop root).
        database->execute(u"PRAGMA query_only = ON"_s).waitForFinished();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not save the reference: .*readonly"_s));
        QVERIFY(!awaitTask(state->_save()));
        // Lifted before the checks, so that a failing check does not leave the connection refusing
        // writes.
        database->execute(u"PRAGMA query_only = OFF"_s).waitForFinished();
        // Unlike "disk is full" in the trigger tests, this error has a plain wording, which is
        // added after the general sentence.
        QCOMPARE(Toast::instance()->text(), u"Could not save the reference. The library file is read-only"_s);
        QCOMPARE(m_appState->totalCount(), 0);
    }
};

QTEST_MAIN(TestAddEditState)

#include "tst_add_edit_state.moc"
