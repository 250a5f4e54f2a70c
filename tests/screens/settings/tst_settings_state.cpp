/*
 * Runs the settings screen's export, import, template, reset and contact actions against a real
 * database in a temporary directory, with fakes for the file picker, share sheet, clipboard and
 * URL launcher. Each test starts from the same three references. Actions that return nothing are
 * started and then polled until the state is idle; the reset is a coroutine that the test answers
 * through its dialog and then awaits. Outcomes are read from the shared toast, the fakes' records,
 * the library in memory and, where it matters, the database tables.
 */
#include "await_task.h"
#include "bookmarks/bookmark_file_reader.h"
#include "csv/csv_service.h"
#include "fake_platform.h"
#include "library/app_state.h"
#include "reference_fields.h"
#include "screens/settings/bookmark_transfer_state.h"
#include "screens/settings/settings_screen.h"
#include "storage/database_service.h"
#include "storage/reference_row_reader.h"
#include "temp_working_directory.h"
#include "test_database.h"
#include "ui/toast.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using ColorTable = QMap<QString, QString>;

// Fixture names are appended directly, so the slash at the end is needed.
const QString kCsvData = QStringLiteral(NOOKMARK_TEST_DATA "/csv/");

// The fields are picked to strain the CSV writer: a comma with quotes, a line break, letters
// outside ASCII and empty texts. Totals in the tests below count on there being exactly three
// references.
QList<Reference> library()
{
    return {
        Reference(
            0, u"https://example.com/b"_s, u"Beta, \"quoted\""_s, u"line one\nline two"_s, u"Books"_s, u"x, y"_s, true),
        Reference(0, u"https://www.youtube.com/watch?v=abc"_s, u"Alpha"_s, QString(), u"Music"_s, QString(), false),
        Reference(0, u"https://example.org/ü"_s, u"Gamma ü ✦"_s, u"d"_s, u"General"_s, u"z"_s, false),
    };
}

// Polls until none of the four actions is running, for 20 seconds at most. On a timeout the macro
// returns from this helper only: the test is marked as failed, but its remaining lines still run.
void waitForIdle(const SettingsScreenState &state)
{
    QTRY_VERIFY_WITH_TIMEOUT(
        !state.exporting() && !state.importing() && !state.writingTemplate() && !state.resetting(), 20000);
}

} // namespace

class TestSettingsState : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test in this order, since each later object works on top of the earlier
    // ones: the database is opened in the directory, and the settings state uses the library.
    std::unique_ptr<TempWorkingDirectory> m_dir;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<SettingsScreenState> m_state;

    // An empty result means that no message is showing, which the tests use to check that nothing
    // was reported.
    QString lastMessage() const { return Toast::instance()->shown() ? Toast::instance()->text() : QString(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempWorkingDirectory>();
        m_platform = std::make_unique<FakePlatform>();
        m_appState = std::make_unique<AppState>();
        awaitTask(m_appState->init());
        awaitTask(m_appState->bulkImport(library()));
        m_state = std::make_unique<SettingsScreenState>();
        // Only a plain pointer is handed over; ownership stays with m_appState, which therefore
        // has to outlive m_state.
        m_state->setAppState(m_appState.get());
        Toast::instance()->hide();
    }
    void cleanup()
    {
        // Taken down in the reverse of the order in init: the settings state goes before the
        // library it points to, and the directory with the database goes last.
        m_state.reset();
        m_appState.reset();
        m_platform.reset();
        m_dir.reset();
    }

    void exportShares_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<bool>("shareAccepted");
        QTest::addColumn<QString>("message");
        QTest::addRow("shared") << true << true << u"Exported successfully"_s;
        // %1 is replaced by the path of the exported file, known only once the export has run.
        QTest::addRow("no share sheet") << true << false << u"Exported to %1"_s;
        QTest::addRow("no documents directory") << false << true << u"Export failed"_s;
    }

    void exportShares()
    {
        QFETCH(bool, documents);
        QFETCH(bool, shareAccepted);
        QFETCH(QString, message);
        m_platform->documentsDirectory->available = documents;
        m_platform->shareSheet->accept = shareAccepted;
        // The dashboard's filters do not narrow the export.
        m_appState->setSearch(u"Alpha"_s);
        m_appState->setFavouritesOnly(true);

        m_state->exportCsv();
        waitForIdle(*m_state);
        // With no directory to write to, nothing may reach the share sheet, and there is no file
        // for the checks further down.
        if (!documents) {
            QCOMPARE(lastMessage(), message);
            QVERIFY(m_platform->shareSheet->calls.isEmpty());
            return;
        }
        // The call is recorded even when the sheet refuses it, so the path can be read from it in
        // both remaining rows.
        QCOMPARE(m_platform->shareSheet->calls.size(), 1);
        QCOMPARE(m_platform->shareSheet->calls.first().second, u"Nookmark Export"_s);
        const QString path = m_platform->shareSheet->calls.first().first;
        // Only the row without a share sheet has a %1 to fill; the plain success text stays as it
        // is.
        QCOMPARE(lastMessage(), message.arg(path));
        // Written but not shown: the message offers the path, and Ctrl+Z does not take that action.
        QCOMPARE(Toast::instance()->actionText(), shareAccepted ? QString() : u"Copy path"_s);
        QVERIFY(!Toast::instance()->actionUndoes());
        if (!shareAccepted) {
            Toast::instance()->triggerAction();
            QCOMPARE(m_platform->clipboard->written, QStringList { path });
        }
        QFile file(m_platform->shareSheet->calls.first().first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reading the file back with the app's own importer checks quoting and encoding together,
        // without tying the test to the exact bytes.
        const CsvService::ImportResult read = CsvService::readReferences(file.readAll());
        QCOMPARE(read.outcome, CsvService::ImportResult::Outcome::Imported);
        // Compared with the whole library and not the filtered list: the search set above matches
        // only "Alpha", and that one is no favourite.
        QCOMPARE(csvFields(read.references), csvFields(m_appState->allReferences()));
    }

    // Texts that memory holds only the start of go out whole, in either format.
    void exportsWriteLongTextsWhole()
    {
        // Each letter takes one byte in UTF-8, so the title is 10 bytes and the description 20
        // bytes longer than what memory keeps.
        const QString title = QString(u'L').repeated(ReferenceRowReader::heldBytes + 10);
        const QString description = QString(u'D').repeated(ReferenceRowReader::heldBytes + 20);
        awaitTask(m_appState->bulkImport(
            { Reference(0, u"https://example.com/long"_s, title, description, u"Books"_s, {}, false) }));
        // Makes sure the texts really are cut in memory; otherwise the export could pass without
        // fetching them from the database.
        QVERIFY(m_appState->allReferences().last().isAbridged());
        BookmarkTransferState bookmarks;
        bookmarks.setAppState(m_appState.get());

        m_state->exportCsv();
        waitForIdle(*m_state);
        bookmarks.exportBookmarks();
        QTRY_VERIFY_WITH_TIMEOUT(!bookmarks.exporting(), 20000);
        // The exports ran one after the other, so call 0 is the CSV file and call 1 the bookmark
        // file.
        QCOMPARE(m_platform->shareSheet->calls.size(), 2);
        QFile csv(m_platform->shareSheet->calls.at(0).first);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QFile html(m_platform->shareSheet->calls.at(1).first);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QList<Reference> fromCsv = CsvService::readReferences(csv.readAll()).references;
        const QList<Reference> fromHtml = BookmarkFileReader::read(html.readAll(), {}, 1, Timestamp::now()).references;
        for (const QList<Reference> &written : { fromCsv, fromHtml }) {
            // The three references from init and the long one.
            QCOMPARE(written.size(), 4);
            const auto whole = std::find_if(written.cbegin(), written.cend(),
                [](const Reference &reference) { return reference.url() == u"https://example.com/long"_s; });
            // The iterator has to be checked before the comparisons below dereference it.
            QVERIFY(whole != written.cend());
            QCOMPARE(whole->title(), title);
            QCOMPARE(whole->description(), description);
        }
    }

    void exportThenImportRoundTrips()
    {
        m_state->exportCsv();
        waitForIdle(*m_state);
        // value(0) gives an empty pair if nothing was shared, so a failed export shows up in the
        // next check instead of as an out-of-range access.
        const QString exported = m_platform->shareSheet->calls.value(0).first;
        QVERIFY(QFile::exists(exported));
        // Taken before the reset, because the library is emptied before the import brings the rows
        // back.
        const QStringList before = csvFields(m_appState->allReferences());

        m_platform->filePicker->answer = exported;
        // The call runs as far as the open dialog, so the answer can be given on the next line,
        // before the task is awaited.
        QCoro::Task<> reset = m_state->_confirmReset();
        m_state->resetDialog()->answer(u"DELETE"_s);
        awaitTask(std::move(reset));
        QCOMPARE(m_appState->totalCount(), 0);

        m_state->importCsv();
        waitForIdle(*m_state);
        QCOMPARE(lastMessage(), u"Imported 3 references"_s);
        // The order of the list counts too: the rows have to come back in the sequence they were
        // exported in.
        QCOMPARE(csvFields(m_appState->allReferences()), before);
    }

    // The total starts from the three references of init: two imported rows make 5, and a failed,
    // cancelled or empty import leaves 3.
    void import_data()
    {
        QTest::addColumn<QString>("file"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("total");
        QTest::addRow("header only") << u"header_only.csv"_s << u"Imported 0 references"_s << 3;
        QTest::addRow("two rows") << u"two_rows.csv"_s << u"Imported 2 references"_s << 5;
        QTest::addRow("cancelled") << QString() << u"Import cancelled or failed"_s << 3;
        QTest::addRow("not UTF-8") << u"latin1_encoded.csv"_s << u"Import cancelled or failed"_s << 3;
        QTest::addRow("old Mac line ends") << u"cr_line_endings.csv"_s << u"Imported 2 references"_s << 5;
        QTest::addRow("quote never closed")
            << u"unclosed_quote.csv"_s << u"Import failed: a quoted field that starts on line 4 is never closed"_s << 3;
        QTest::addRow("no known columns")
            << u"unknown_columns.csv"_s
            << u"No known columns: the first line must name URL, Title, Sl, Description, Category, Tags or Favourite"_s
            << 3;
    }

    void import()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(int, total);
        // Removed together with its files at the end of the function, which is after the import
        // has finished reading.
        QTemporaryDir dir;
        if (file == u"header_only.csv"_s) {
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The file starts with a UTF-8 byte order mark, which must not become part of the
            // first column name. Having no rows is a successful import of 0 references, not a
            // failure.
            out.write("\xEF\xBB\xBFSl,URL,Title,Description,Category,Tags,Favourite\r\n");
            out.close();
            m_platform->filePicker->answer = out.fileName();
        } else if (file == u"two_rows.csv"_s) {
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The first row brings a category the library does not have yet, and the second leaves
            // category and tags empty; both count as imported.
            out.write("Sl,URL,Title,Description,Category,Tags,Favourite\r\n"
                      "1,https://a.example,A,,Fresh Category,t,TRUE\r\n"
                      "2,https://b.example,B,,,,FALSE\r\n");
            out.close();
            m_platform->filePicker->answer = out.fileName();
        } else if (!file.isEmpty()) {
            // The other names are fixture files. For an empty name no answer is set at all, which
            // stands for a cancelled dialog.
            m_platform->filePicker->answer = kCsvData + file;
        }

        m_state->importCsv();
        waitForIdle(*m_state);
        // The dialog is asked for CSV files in every row, also in the one where it is then
        // cancelled.
        QCOMPARE(m_platform->filePicker->extensions, QStringList { u"csv"_s });
        QCOMPARE(lastMessage(), message);
        QCOMPARE(m_appState->totalCount(), total);
    }

    // A file chosen elsewhere (dropped on the window) goes through the same import without the
    // file dialog, and a file that cannot be read is reported as the dialog's would be.
    void importOfAChosenFile()
    {
        QTemporaryDir dir;
        QFile out(dir.filePath(u"dropped.csv"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("URL,Title\r\nhttps://a.example/dropped,Dropped\r\n");
        out.close();

        m_state->importCsvFile(out.fileName());
        // The flag is set before the call returns, so a second import started right away can
        // already be turned down.
        QVERIFY(m_state->importing());
        waitForIdle(*m_state);
        QCOMPARE(lastMessage(), u"Imported 1 references"_s);
        QCOMPARE(Toast::instance()->actionText(), u"Undo"_s);
        // The three references from init and the dropped one.
        QCOMPARE(m_appState->totalCount(), 4);

        // This file was never created, so the import fails on opening it.
        m_state->importCsvFile(dir.filePath(u"gone.csv"_s));
        waitForIdle(*m_state);
        QCOMPARE(lastMessage(), u"Import cancelled or failed"_s);
        QCOMPARE(m_appState->totalCount(), 4);
        // The picker records the extensions it is asked for; still having none shows that neither
        // import opened it.
        QVERIFY(m_platform->filePicker->extensions.isEmpty());
    }

    void secondImportWaitsForTheFirst()
    {
        // A file dialog that stays open a while.
        class SlowPicker : public FilePicker
        {
        public:
            // Suspends for 100 ms, during which the import counts as running, and then reports a
            // cancelled dialog.
            QCoro::Task<std::optional<QString>> pickFile(QString) override
            {
                ++calls;
                co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                co_return std::nullopt;
            }
            int calls = 0;
        };
        // Platform takes over the picker, so a plain pointer is kept beside it to read the call
        // count later.
        auto picker = std::make_unique<SlowPicker>();
        SlowPicker *slow = picker.get();
        Platform::setFilePicker(std::move(picker));

        m_state->importCsv();
        QVERIFY(m_state->importing());
        // Arrives while the picker is still open and is dropped, not queued: after the wait the
        // picker has been called once.
        m_state->importCsv();
        waitForIdle(*m_state);
        QCOMPARE(slow->calls, 1);
        QCOMPARE(lastMessage(), u"Import cancelled or failed"_s);
        // Once it has ended, the next one starts.
        m_state->importCsv();
        waitForIdle(*m_state);
        // The first, cancelled import has cleared its flag, or this would still be 1.
        QCOMPARE(slow->calls, 2);
    }

    void failedStoreIsReported()
    {
        QTemporaryDir dir;
        QFile out(dir.filePath(u"rows.csv"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("URL,Title\r\nhttps://a.example,A\r\n");
        out.close();
        m_platform->filePicker->answer = out.fileName();
        // With the table renamed, statements that name refs fail while the database itself stays
        // open, so the import gets as far as storing its row.
        executeSql(u"ALTER TABLE refs RENAME TO refs_away"_s);

        m_state->importCsv();
        waitForIdle(*m_state);
        QCOMPARE(lastMessage(), u"Import failed: the references could not be saved"_s);

        QCoro::Task<> reset = m_state->_confirmReset();
        m_state->resetDialog()->answer(u"DELETE"_s);
        awaitTask(std::move(reset));
        // The reset gets the right word and fails only in the database, so its message differs
        // from that of a cancelled one.
        QCOMPARE(lastMessage(), u"Reset failed: the references could not be deleted"_s);
        // The failed reset must not empty the library in memory, which would then disagree with
        // the rows still stored.
        QCOMPARE(m_appState->totalCount(), 3);
        executeSql(u"ALTER TABLE refs_away RENAME TO refs"_s);
    }

    // A successful import offers "Undo", which takes the rows back out; an import whose backup
    // cannot be written stores nothing and says why.
    void importOffersUndoAndNeedsItsBackup()
    {
        QTemporaryDir dir;
        QFile out(dir.filePath(u"rows.csv"_s));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("URL,Title\r\nhttps://a.example,A\r\nhttps://b.example,B\r\n");
        out.close();
        m_platform->filePicker->answer = out.fileName();
        // The raw rows are kept, so that the undo and the refused import can be checked in full
        // and not just by their number.
        const QList<QStringList> before = readTable(u"refs"_s);

        m_state->importCsv();
        waitForIdle(*m_state);
        QCOMPARE(lastMessage(), u"Imported 2 references"_s);
        QCOMPARE(Toast::instance()->actionText(), u"Undo"_s);
        QCOMPARE(m_appState->totalCount(), 5);
        Toast::instance()->triggerAction();
        // The undo runs on after triggerAction has returned, so the total is polled until the two
        // imported rows are gone.
        QTRY_COMPARE(m_appState->totalCount(), 3);
        QCOMPARE(readTable(u"refs"_s), before);

        const QString backups = QFileInfo(DatabaseService::databasePath()).absolutePath() + u"/backups"_s;
        // The folder has to go first, because a plain file is about to take its name. With that
        // file in the way, the folder cannot be created again.
        QVERIFY(QDir(backups).removeRecursively());
        QFile blocker(backups);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The picker still answers with the same file, which was imported without trouble above,
        // so only the backup can be the cause of the failure.
        m_state->importCsv();
        waitForIdle(*m_state);
        QCOMPARE(
            lastMessage(), u"No backup could be made, so nothing was changed. The backup folder cannot be written"_s);
        // Nothing was stored, so there is nothing to undo and the message has no action.
        QCOMPARE(Toast::instance()->actionText(), QString());
        QCOMPARE(readTable(u"refs"_s), before);
        QCOMPARE(m_appState->totalCount(), 3);
    }

    void templatePath()
    {
        m_state->downloadTemplate();
        waitForIdle(*m_state);
        const QString path = QDir(m_platform->documentsDirectory->directory()).filePath(u"Nookmark_Template.csv"_s);
        QCOMPARE(lastMessage(), u"Template saved to "_s + path);
        QVERIFY(QFile::exists(path));

        // Switched off after a successful download, so the second one has to look the directory up
        // again to notice.
        m_platform->documentsDirectory->available = false;
        m_state->downloadTemplate();
        waitForIdle(*m_state);
        QCOMPARE(lastMessage(), u"Failed"_s);
    }

    // Only the exact row may delete. The word is neither trimmed nor compared without case, so a
    // near miss counts as a refusal.
    void resetNeedsTheExactWord_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: the dialog is dismissed
        QTest::addColumn<bool>("deleted");
        QTest::addRow("small letters") << QVariant(u"delete"_s) << false;
        QTest::addRow("space before") << QVariant(u" DELETE"_s) << false;
        QTest::addRow("space after") << QVariant(u"DELETE "_s) << false;
        QTest::addRow("empty") << QVariant(QString()) << false;
        QTest::addRow("dismissed") << QVariant() << false;
        QTest::addRow("exact") << QVariant(u"DELETE"_s) << true;
    }

    void resetNeedsTheExactWord()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, deleted);
        const auto categoriesBefore = awaitTask(DatabaseService::instance().getCategories());
        // Created after the import in init, so that only changes made by the reset are counted.
        QSignalSpy changed(m_appState.get(), &AppState::changed);

        QCoro::Task<> flow = m_state->_confirmReset();
        QVERIFY(m_state->resetDialog()->pending());
        if (answer.isValid())
            m_state->resetDialog()->answer(answer);
        else
            m_state->resetDialog()->dismiss();
        awaitTask(std::move(flow));

        // Memory and database are checked separately, since a reset that cleared only one of them
        // would still look right from the other side.
        QCOMPARE(m_appState->totalCount(), deleted ? 0 : 3);
        QCOMPARE(awaitTask(DatabaseService::instance().getAllReferences()).size(), deleted ? 0 : 3);
        // A refused or dismissed reset ends without a message.
        QCOMPARE(lastMessage(), deleted ? u"All data deleted"_s : QString());
        // The reset announces itself once, and a refused one does not make the views refresh.
        QCOMPARE(changed.size(), deleted ? 1 : 0);
        // Categories and their colours survive.
        QCOMPARE(awaitTask(DatabaseService::instance().getCategories()), categoriesBefore);
    }

    void contactLinks_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("message");
        QTest::addRow("opened") << true << QString();
        QTest::addRow("refused") << false << u"Could not open tel:"_s;
    }

    void contactLinks()
    {
        QFETCH(bool, accept);
        QFETCH(QString, message);
        // Blanks between the digit groups are removed, as they do not belong in a tel address.
        QCOMPARE(SettingsScreenState::phoneUrl(u"+1 2025550143"_s), QUrl(u"tel:+12025550143"_s));
        QCOMPARE(SettingsScreenState::emailUrl(u"hello@nookmark.example.com"_s),
            QUrl(u"mailto:hello@nookmark.example.com"_s));

        m_platform->urlLauncher->accept = accept;
        m_state->callContactPhone();
        // The launcher records the address even when it refuses it, so this check holds for both
        // rows.
        QCOMPARE(m_platform->urlLauncher->opened.size(), 1);
        const QUrl opened = m_platform->urlLauncher->opened.first();
        QCOMPARE(opened.scheme(), u"tel"_s);
        QVERIFY(!opened.toString().contains(u' '));
        QCOMPARE(opened, SettingsScreenState::phoneUrl(SettingsScreenState::contactPhone()));
        // The refusal text goes on after the prefix, so only its start is compared. Every string
        // starts with an empty one, so the next line is what proves that nothing was shown when
        // the link opened.
        QVERIFY(lastMessage().startsWith(message));
        QCOMPARE(lastMessage().isEmpty(), message.isEmpty());

        m_state->emailContact();
        // The phone link is entry 0, so the mail link must be entry 1. value gives an empty URL if
        // it is missing, which fails the comparison cleanly.
        QCOMPARE(m_platform->urlLauncher->opened.value(1), QUrl(u"mailto:"_s + SettingsScreenState::contactEmail()));
    }
};

// No window is created here: the tests drive the state objects directly and need only an event
// loop.
QTEST_GUILESS_MAIN(TestSettingsState)

#include "tst_settings_state.moc"
