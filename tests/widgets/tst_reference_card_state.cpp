// The reference card's flows, without a window.
#include "await_task.h"
#include "fake_platform.h"
#include "library/app_state.h"
#include "storage/database_service.h"
#include "temp_working_directory.h"
#include "ui/toast.h"
#include "widgets/reference_card.h"

#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The id is 0, so a test that changes the stored row takes the imported reference from
// appState.filtered() rather than this one.
Reference makeReference(const QString &title, const QString &category, bool favourite = false)
{
    return Reference(0, u"https://example.com/"_s + title, title, QString(), category, QString(), favourite);
}

// Breaks every later change and reload of the library.
void breakLibrary()
{
    // Blocks until the rename is done, so the caller's next change already finds the table gone.
    // What AppState has loaded by then stays in memory.
    auto database = awaitTask(DatabaseService::instance().database());
    // Without its table every change and every reload fails.
    database
        ->run<void>([](sqlite3 *connection) {
            sqlite3_exec(connection, "ALTER TABLE refs RENAME TO refs_away", nullptr, nullptr, nullptr);
        })
        .waitForFinished();
}

} // namespace

// Drives ReferenceCardState directly: the tests call its flows, play the user by answering or
// dismissing the delete question, and read failures from the shared Toast. Where the library
// matters, it is a fresh one in a temporary working directory.
class TestReferenceCardState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The toast is shared by all tests here, so a message left by one would still be shown when
    // openUrl expects none.
    void init() { Toast::instance()->hide(); }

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
        // Runs up to its question before it returns, so the request is counted at once while the
        // reference is still there. The spy has to be in place before this call.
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
        auto *card = new ReferenceCardState;
        card->setAppState(&appState);
        card->setReference(appState.filtered().constFirst());
        auto flow = card->_delete();
        // The flow is suspended on its question here. It must still come to an end, or the wait
        // below would not finish, and it must not take the card's going for a yes.
        delete card;
        awaitTask(std::move(flow));
        // One more task runs to its end before the count is read, giving a deletion that was
        // started after all a chance to show.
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
        // Only now, since the import above needs the table.
        breakLibrary();

        awaitTask(card._toggleFavourite());
        QCOMPARE(Toast::instance()->text(), u"Could not update favourite"_s);
        // Imported as a favourite, so after the failed toggle it must still read as one.
        QVERIFY(appState.filtered().constFirst().isFavourite());

        Toast::instance()->hide();
        // Answered before it is awaited, because the flow cannot end while its question is open.
        auto flow = card._delete();
        card.deleteConfirm()->answer(true);
        awaitTask(std::move(flow));
        QCOMPARE(Toast::instance()->text(), u"Could not delete reference"_s);
        QCOMPARE(appState.totalCount(), 1);
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accept");
        // How often the launcher is called; `accept` is what the fake launcher replies, and an
        // empty `message` means that no toast may show.
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("message");
        QTest::addRow("opened") << u"https://example.com/a?b=c"_s << true << 1 << QString();
        QTest::addRow("refused") << u"https://example.com/a"_s << false << 1 << u"Could not open link"_s;
        // From here on the launcher would accept, so a refusal can come only from the card's own
        // check, made before the launcher is asked.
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
        // True only if the launcher was asked and accepted: "opened" gives true with 1 call,
        // "refused" false with 1 call, and "script" false with 0 calls although `accept` is true.
        QCOMPARE(card._openUrl(), accept && asked == 1);
        QCOMPARE(platform.urlLauncher->opened.size(), asked);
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
        // Written straight to the database, past appState, so the card can learn of the new colour
        // only through the refresh below. The spy is set after it and must count that refresh as
        // one change.
        awaitTask(DatabaseService::instance().updateCategoryColor(u"Books"_s, u"#000000"_s));
        QSignalSpy changed(&card, &ReferenceCardState::categoryColorChanged);
        awaitTask(appState.refreshCategoryColors());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(card.categoryColor(), QColor(0xFF000000));
    }
};

QTEST_GUILESS_MAIN(TestReferenceCardState)
#include "tst_reference_card_state.moc"
