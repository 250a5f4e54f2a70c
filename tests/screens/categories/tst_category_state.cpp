/*
 * These tests drive CategoryScreenState against the shared DatabaseService and check three places:
 * the entries the screen lists, the rows actually stored, and the message on the shared Toast.
 * Most tests prepare rows first, then await _load(), and only then start an action, because the
 * actions take an entry map from the loaded list. Actions that ask the user are coroutines: the
 * test starts one, answers or dismisses the dialog it waits on, and then awaits the task to its
 * end. init() and cleanup() give each test and each data row its own working directory and
 * platform, so rows left by one do not reach the next.
 */
#include "await_task.h"
#include "fake_platform.h"
#include "library/app_state.h"
#include "screens/categories/category_screen.h"
#include "storage/database_service.h"
#include "temp_working_directory.h"
#include "test_database.h"
#include "ui/toast.h"

#include <QCoro/QCoroFuture>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using ColorTable = QMap<QString, QString>;

// The address is built from the title, so references with different titles also get different
// addresses. Tests that insert several at once give each its own title.
Reference ref(const QString &title, const QString &category)
{
    return Reference(0, u"https://example.com/"_s + title, title, QString(), category, QString(), false);
}

// Stored category rows as name -> colour text.
ColorTable storedColors()
{
    ColorTable colors;
    const QList<QVariantMap> rows = awaitTask(DatabaseService::instance().getCategories());
    for (const QVariantMap &row : rows)
        colors.insert(row.value(u"name"_s).toString(), row.value(u"color_hex"_s).toString());
    return colors;
}

QStringList names(const QVariantList &entries)
{
    QStringList out;
    for (const QVariant &entry : entries)
        out.append(entry.toMap().value(u"name"_s).toString());
    return out;
}

// Gives an empty map when the name is not listed. Values read from that map are then an empty
// string or 0, so a check for a count of 0 alone would not prove that the entry exists.
QVariantMap entryNamed(const CategoryScreenState &state, const QString &name)
{
    for (const QVariant &entry : state.entries()) {
        if (entry.toMap().value(u"name"_s).toString() == name)
            return entry.toMap();
    }
    return {};
}

// Replaces the seed categories with exactly these rows.
void onlyCategories(const QStringList &categories)
{
    DatabaseService &db = DatabaseService::instance();
    // The names are copied out before the first delete, so the loop does not depend on a table
    // that is shrinking.
    const ColorTable existing = storedColors();
    for (const QString &name : existing.keys())
        awaitTask(db.deleteCategory(name));
    for (const QString &name : categories)
        awaitTask(db.addCategory(name, u"#123456"_s));
}

} // namespace

class TestCategoryState : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempWorkingDirectory> m_dir;
    std::unique_ptr<FakePlatform> m_platform;

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row.
    void init()
    {
        m_dir = std::make_unique<TempWorkingDirectory>();
        m_platform = std::make_unique<FakePlatform>();
        // The toast outlives a single test. A message still showing from the previous one would
        // break the checks that no toast is shown.
        Toast::instance()->hide();
    }
    void cleanup()
    {
        // Torn down in reverse order of creation, so the platform object does not outlive the
        // directory it was created in.
        m_platform.reset();
        m_dir.reset();
    }

    void loadAddsMissingNamesAndSortsByCodeUnit()
    {
        // As after an import: references under names the category table does not hold.
        const QList<Reference> refs
            = { ref(u"a"_s, u"Zebra Facts"_s), ref(u"b"_s, u"Zebra Facts"_s), ref(u"c"_s, u"apple"_s),
                  ref(u"d"_s, u"Technology"_s), ref(u"e"_s, u"Technology"_s), ref(u"f"_s, u"Technology"_s) };
        awaitTask(DatabaseService::instance().bulkInsert(refs));

        CategoryScreenState state;
        // A new state counts as loading before _load() is first called, so it is not mistaken for
        // a finished, empty list.
        QVERIFY(state.loading());
        awaitTask(state._load());
        QVERIFY(!state.loading());
        QVERIFY(state.loadError().isEmpty());

        // Two references share this name, yet one entry with count 2 is expected: missing names
        // are added once per name, not once per reference.
        const QVariantMap zebra = entryNamed(state, u"Zebra Facts"_s);
        QCOMPARE(zebra.value(u"color_hex"_s).toString(), u"#9CA3AF"_s);
        QCOMPARE(zebra.value(u"count"_s).toInt(), 2);
        QCOMPARE(zebra.value(u"countText"_s).toString(), u"2 references"_s);
        QCOMPARE(entryNamed(state, u"apple"_s).value(u"countText"_s).toString(), u"1 reference"_s);
        // Technology is already stored, so it keeps its own colour; the grey is only for names
        // that had no row.
        QCOMPARE(entryNamed(state, u"Technology"_s).value(u"color_hex"_s).toString(), u"#60A5FA"_s);
        QCOMPARE(entryNamed(state, u"Music"_s).value(u"countText"_s).toString(), u"0 references"_s);
        // The rows exist from now on.
        QCOMPARE(storedColors().value(u"Zebra Facts"_s), u"#9CA3AF"_s);
        QCOMPARE(storedColors().value(u"apple"_s), u"#9CA3AF"_s);

        // Capitals first ("Zebra Facts" before "apple"), then small letters.
        const QStringList order = names(state.entries());
        // The two added names, "Zebra Facts" and "apple", join 14 seeded ones, which makes 16.
        QCOMPARE(order.size(), 16);
        QCOMPARE(order.first(), u"AI"_s);
        // "Z" is 0x5A and "a" is 0x61, so "Zebra Facts" sorts just before "apple". A comparison
        // that ignores case would swap them.
        QCOMPARE(order.at(order.size() - 2), u"Zebra Facts"_s);
        QCOMPARE(order.last(), u"apple"_s);
        QCOMPARE(state.countLine(), u"16 categories — alphabetical"_s);

        // A second load adds nothing twice.
        awaitTask(state._load());
        QCOMPARE(state.entries().size(), 16);
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("emptyText");
        // Listed in the order the screen sorts them, so the same list serves as input and as the
        // expected result.
        const QStringList three { u"Technology"_s, u"Zoo"_s, u"apple"_s };
        QTest::addRow("empty field") << three << QString() << three << u"3 categories — alphabetical"_s << QString();
        QTest::addRow("trimmed, any case")
            << three << u"  TECH "_s << QStringList { u"Technology"_s } << u"1 of 3 matching"_s << QString();
        // Spaces trim to nothing and so match every name, but the field is not empty. The line
        // therefore reads "3 of 3 matching" and not "alphabetical".
        QTest::addRow("only spaces") << three << u"   "_s << three << u"3 of 3 matching"_s << QString();
        // The search uses the trimmed text, while the message quotes it as typed, leading space
        // included.
        QTest::addRow("no match") << three << u" xyz"_s << QStringList() << u"0 of 3 matching"_s
                                  << u"No categories match \" xyz\""_s;
        // The count line has no singular form: one entry gives "1 categories", unlike the "1
        // reference" of an entry's own count text.
        QTest::addRow("one category") << QStringList { u"Solo"_s } << QString() << QStringList { u"Solo"_s }
                                      << u"1 categories — alphabetical"_s << QString();
        QTest::addRow("none at all") << QStringList() << QString() << QStringList() << u"0 categories — alphabetical"_s
                                     << u"No categories yet"_s;
    }

    void search()
    {
        QFETCH(QStringList, categories);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, countLine);
        QFETCH(QString, emptyText);
        onlyCategories(categories);

        CategoryScreenState state;
        awaitTask(state._load());
        state.setSearchText(typed);
        QCOMPARE(names(state.shownEntries()), shown);
        QCOMPARE(state.countLine(), countLine);
        // An empty value in this column means the row expects nothing of emptyText(), not that the
        // text must be empty.
        if (!emptyText.isEmpty())
            QCOMPARE(state.emptyText(), emptyText);
        // A load keeps the search applied.
        awaitTask(state._load());
        QCOMPARE(names(state.shownEntries()), shown);
    }

    void pickColorStoresUpperCaseText()
    {
        onlyCategories({ u"Books"_s });
        CategoryScreenState state;
        awaitTask(state._load());
        const QVariantMap entry = entryNamed(state, u"Books"_s);

        // The spy has to be attached before the flow starts, because the coroutine runs up to its
        // dialog request inside the call itself. That is also why the count can be checked next
        // without waiting.
        QSignalSpy requested(state.colorDialog(), &DialogRequest::requested);
        QCoro::Task<> flow = state._pickColor(entry);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(state.dialogEntry().value(u"name"_s).toString(), u"Books"_s);
        // Answered in small letters so that the checks below show the conversion: "#abcdef" is
        // stored and listed as "#ABCDEF".
        state.colorDialog()->answer(QColor(u"#abcdef"_s));
        awaitTask(std::move(flow));

        QCOMPARE(storedColors().value(u"Books"_s), u"#ABCDEF"_s);
        QCOMPARE(entryNamed(state, u"Books"_s).value(u"color_hex"_s).toString(), u"#ABCDEF"_s);
        QVERIFY(Toast::instance()->shown());
        QCOMPARE(Toast::instance()->text(), u"Colour updated for \"Books\""_s);
        QCOMPARE(Toast::instance()->duration(), 2000);
    }

    void pickColorDismissedChangesNothing()
    {
        onlyCategories({ u"Books"_s });
        CategoryScreenState state;
        awaitTask(state._load());
        QCoro::Task<> flow = state._pickColor(entryNamed(state, u"Books"_s));
        // A dismissed dialog still lets the flow finish. The stored colour stays #123456 and no
        // message appears.
        state.colorDialog()->dismiss();
        awaitTask(std::move(flow));
        QCOMPARE(storedColors().value(u"Books"_s), u"#123456"_s);
        QVERIFY(!Toast::instance()->shown());
    }

    void deleteUnusedAtOnce()
    {
        onlyCategories({ u"Books"_s, u"Music"_s });
        CategoryScreenState state;
        awaitTask(state._load());
        QSignalSpy requested(state.deleteDialog(), &DialogRequest::requested);
        // Awaited directly, with no answer given: a category with count 0 is deleted without a
        // question, which the spy confirms.
        awaitTask(state._deleteCategory(entryNamed(state, u"Music"_s)));
        QCOMPARE(requested.size(), 0);
        QCOMPARE(names(state.entries()), QStringList { u"Books"_s });
        QVERIFY(!storedColors().contains(u"Music"_s));
        QCOMPARE(Toast::instance()->text(), u"\"Music\" deleted"_s);
    }

    // With the library at hand, the message offers "Undo": the category, its colour and its
    // references come back, in the file, in the library and in this page's list.
    void deleteOffersUndo()
    {
        onlyCategories({ u"Books"_s, u"General"_s });
        awaitTask(DatabaseService::instance().bulkInsert({ ref(u"r1"_s, u"Books"_s), ref(u"r2"_s, u"Books"_s) }));
        // Declared before the screen state, which receives a pointer to it, so it is destroyed
        // after that state.
        AppState appState;
        awaitTask(appState.init());
        CategoryScreenState state;
        state.setAppState(&appState);
        awaitTask(state._load());
        // Both tables are captured whole after loading, so the later comparison covers every
        // column and not just names and colours.
        const QList<QStringList> before = readTable(u"refs"_s) + readTable(u"categories"_s);
        QCoro::Task<> flow = state._deleteCategory(entryNamed(state, u"Books"_s));
        state.deleteDialog()->answer(true);
        awaitTask(std::move(flow));
        QCOMPARE(names(state.entries()), QStringList { u"General"_s });
        QCOMPARE(Toast::instance()->text(), u"\"Books\" deleted"_s);
        QCOMPARE(Toast::instance()->actionText(), u"Undo"_s);

        // Undo finishes after triggerAction() has returned, so the test waits up to five seconds
        // for the list to change. Creating the spy first means no signal can slip by in between.
        QSignalSpy reloaded(&state, &CategoryScreenState::entriesChanged);
        Toast::instance()->triggerAction();
        QVERIFY(reloaded.wait(5000));
        QCOMPARE(readTable(u"refs"_s) + readTable(u"categories"_s), before);
        QCOMPARE(names(state.entries()), (QStringList { u"Books"_s, u"General"_s }));
        // General has no references and is absent from the counts, so a full undo leaves exactly
        // Books with 2.
        QCOMPARE(appState.getCategoryCounts(), (CategoryCounts { { u"Books"_s, 2 } }));
        QCOMPARE(appState.colorForCategory(u"Books"_s), QColor(u"#123456"_s));
    }

    void deleteUsedAsksFirst_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("question");
        // The two rows cover both wordings, "1 reference" and "2 references", as well as both ways
        // out of the dialog.
        QTest::addRow("one, cancelled")
            << 1 << false << u"\"Books\" is used by 1 reference.\n\nThose references will be moved to \"General\"."_s;
        QTest::addRow("two, deleted")
            << 2 << true << u"\"Books\" is used by 2 references.\n\nThose references will be moved to \"General\"."_s;
    }

    void deleteUsedAsksFirst()
    {
        QFETCH(int, count);
        QFETCH(bool, confirm);
        QFETCH(QString, question);
        onlyCategories({ u"Books"_s, u"General"_s });
        QList<Reference> refs;
        for (int i = 0; i < count; ++i)
            refs.append(ref(u"r"_s + QString::number(i), u"Books"_s));
        awaitTask(DatabaseService::instance().bulkInsert(refs));

        CategoryScreenState state;
        awaitTask(state._load());
        QSignalSpy requested(state.deleteDialog(), &DialogRequest::requested);
        QCoro::Task<> flow = state._deleteCategory(entryNamed(state, u"Books"_s));
        // The question is raised before any row changes, so the flow is now suspended and
        // deleteQuestion() can be read.
        QCOMPARE(requested.size(), 1);
        QCOMPARE(state.deleteQuestion(), question);
        if (confirm)
            state.deleteDialog()->answer(true);
        else
            state.deleteDialog()->dismiss();
        awaitTask(std::move(flow));

        const CategoryCounts counts = awaitTask(DatabaseService::instance().getCategoryCounts());
        if (confirm) {
            // The whole map is compared, so this also proves that no reference is left under
            // Books. With count 2 it must be exactly General with 2.
            QCOMPARE(counts, (CategoryCounts { { u"General"_s, count } }));
            QCOMPARE(names(state.entries()), QStringList { u"General"_s });
            QCOMPARE(Toast::instance()->text(), u"\"Books\" deleted"_s);
        } else {
            QCOMPARE(counts, (CategoryCounts { { u"Books"_s, count } }));
            QCOMPARE(storedColors().value(u"Books"_s), u"#123456"_s);
            QCOMPARE(names(state.entries()), (QStringList { u"Books"_s, u"General"_s }));
            QVERIFY(!Toast::instance()->shown());
        }
    }

    void deleteGeneral()
    {
        onlyCategories({ u"General"_s, u"Books"_s });
        // Red is set first so that the grey seen after the delete proves the row was created
        // again, not merely left alone.
        awaitTask(DatabaseService::instance().updateCategoryColor(u"General"_s, u"#FF0000"_s));
        awaitTask(DatabaseService::instance().bulkInsert({ ref(u"a"_s, u"General"_s) }));
        CategoryScreenState state;
        awaitTask(state._load());

        // Used: the references stay, the row comes back grey.
        QCoro::Task<> flow = state._deleteCategory(entryNamed(state, u"General"_s));
        state.deleteDialog()->answer(true);
        awaitTask(std::move(flow));
        QCOMPARE(awaitTask(DatabaseService::instance().getCategoryCounts()), (CategoryCounts { { u"General"_s, 1 } }));
        QCOMPARE(entryNamed(state, u"General"_s).value(u"color_hex"_s).toString(), u"#9CA3AF"_s);
        QCOMPARE(entryNamed(state, u"General"_s).value(u"count"_s).toInt(), 1);

        // Unused: it goes.
        awaitTask(DatabaseService::instance().deleteAll());
        awaitTask(state._load());
        awaitTask(state._deleteCategory(entryNamed(state, u"General"_s)));
        QCOMPARE(names(state.entries()), QStringList { u"Books"_s });
    }

    void addCategory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<ColorTable>("stored");
        // The expected table for input that must change nothing.
        const ColorTable before { { u"News"_s, u"#123456"_s } };
        QTest::addRow("new name, trimmed")
            << u"  Science Fiction "_s << QColor(0x6C63FF)
            << ColorTable { { u"News"_s, u"#123456"_s }, { u"Science Fiction"_s, u"#6C63FF"_s } };
        // Names are compared with case, so "News" and "news" are two rows, and the capital one
        // sorts first.
        QTest::addRow("other letter case is another name")
            << u"news"_s << QColor(0x00ff7f) << ColorTable { { u"News"_s, u"#123456"_s }, { u"news"_s, u"#00FF7F"_s } };
        // Red is offered for a name already stored; the row keeps #123456, and no message reports
        // the duplicate.
        QTest::addRow("existing name keeps its colour") << u"News"_s << QColor(0xFF0000) << before;
        QTest::addRow("only spaces") << u"   "_s << QColor(0xFF0000) << before;
    }

    void addCategory()
    {
        QFETCH(QString, typed);
        QFETCH(QColor, color);
        QFETCH(ColorTable, stored);
        onlyCategories({ u"News"_s });
        CategoryScreenState state;
        awaitTask(state._load());
        QCoro::Task<> flow = state._addCategory();
        QVERIFY(state.newCategoryDialog()->pending());
        state.newCategoryDialog()->answer(QVariantMap { { u"name"_s, typed }, { u"color"_s, color } });
        awaitTask(std::move(flow));
        QCOMPARE(storedColors(), stored);
        // The list must follow the table at once, without another _load() from the test.
        QCOMPARE(names(state.entries()), stored.keys());
        QVERIFY(!Toast::instance()->shown());
    }

    void hexToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::addRow("six digits") << u"#6C63FF"_s << u"#6C63FF"_s;
        QTest::addRow("small letters, no #") << u"6c63ff"_s << u"#6C63FF"_s;
        QTest::addRow("several #") << u"##6C63FF"_s << u"#6C63FF"_s;
        // Eight digits are read as alpha first: "80" is dropped and "6C63FF" remains.
        QTest::addRow("alpha dropped") << u"#806C63FF"_s << u"#6C63FF"_s;
        QTest::addRow("empty") << QString() << u"#9CA3AF"_s;
        QTest::addRow("not hex") << u"#GG63FF"_s << u"#9CA3AF"_s;
        QTest::addRow("too short") << u"#FFF"_s << u"#9CA3AF"_s;
        // Six characters long, so a length check alone would let it through, and a number parser
        // may accept the sign. Each character has to be a hex digit.
        QTest::addRow("sign") << u"+6C63F"_s << u"#9CA3AF"_s;
    }

    void hexToColor()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        const QColor color = CategoryScreenState::_hexToColor(text);
        // Checked separately because the six-digit text compared next cannot show the alpha value.
        QCOMPARE(color.alpha(), 255);
        QCOMPARE(CategoryScreenState::_colorToHex(color), hex);
    }

    void failedLoadShowsErrorAndRetries()
    {
        CategoryScreenState state;
        awaitTask(state._load());
        const qsizetype seeded = state.entries().size();
        // Renaming the table makes the queries on it fail while keeping its rows, so the same data
        // is there once the name is restored.
        executeSql(u"ALTER TABLE categories RENAME TO categories_away"_s);
        awaitTask(state._load());
        // A failed load must also end the loading state; the next successful one clears the error.
        QVERIFY(!state.loading());
        QCOMPARE(state.loadError(), u"Could not load categories"_s);

        executeSql(u"ALTER TABLE categories_away RENAME TO categories"_s);
        awaitTask(state._load());
        QVERIFY(state.loadError().isEmpty());
        QCOMPARE(state.entries().size(), seeded);
    }

    void failedDeleteIsReported()
    {
        onlyCategories({ u"Books"_s });
        CategoryScreenState state;
        awaitTask(state._load());
        // Done after loading, so the screen still holds a valid entry for Books and it is the
        // delete itself that fails. The entry has no references, so no dialog needs an answer.
        executeSql(u"ALTER TABLE categories RENAME TO categories_away"_s);
        awaitTask(state._deleteCategory(entryNamed(state, u"Books"_s)));
        QCOMPARE(Toast::instance()->text(), u"Could not delete category \"Books\""_s);
        executeSql(u"ALTER TABLE categories_away RENAME TO categories"_s);
    }

    void closedScreenDropsTheResult()
    {
        onlyCategories({ u"Books"_s });
        // Held by pointer so that the test can destroy the screen while its coroutine is still
        // suspended.
        auto state = std::make_unique<CategoryScreenState>();
        awaitTask(state->_load());
        QCoro::Task<> flow = state->_pickColor(entryNamed(*state, u"Books"_s));
        // Closing the page while its dialog is open ends the flow with nothing changed.
        state.reset();
        // The task must still complete although the state it was started on is gone; a flow that
        // kept waiting for an answer would hang here.
        awaitTask(std::move(flow));
        QCOMPARE(storedColors().value(u"Books"_s), u"#123456"_s);
        QVERIFY(!Toast::instance()->shown());
    }
};

// Runs with a core application and no window system. It still provides the event loop that the
// signal waits depend on.
QTEST_GUILESS_MAIN(TestCategoryState)

#include "tst_category_state.moc"
