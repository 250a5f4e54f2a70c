#include "await_task.h"
#include "library/app_state.h"
#include "temp_working_directory.h"
#include "test_database.h"

#include <QSignalSpy>
#include <QTest>

namespace {

Reference makeReference(const QString &title, const QString &category, bool favourite, const QString &created,
    const QString &url = QStringLiteral("https://example.com/page"), const QString &tags = {},
    const QString &description = {})
{
    return Reference(0, url, title, description, category, tags, favourite, std::nullopt, Timestamp::parse(created));
}

QStringList titles(const QList<Reference> &references)
{
    QStringList list;
    for (const Reference &reference : references)
        list.append(reference.title());
    return list;
}

// A small library with one reference per interesting trait.
QList<Reference> sampleLibrary()
{
    return {
        makeReference(QStringLiteral("alpha"), QStringLiteral("apple"), false,
            QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("https://example.com/VIDEO-notes"),
            QStringLiteral("ai, tools")),
        makeReference(QStringLiteral("Zulu"), QStringLiteral("Zoo"), true, QStringLiteral("2024-01-03T10:00:00.000"),
            QStringLiteral("https://youtu.be/xyz"), {}, QStringLiteral("has a blank")),
        makeReference(QStringLiteral("beta"), QStringLiteral("Books"), true, QStringLiteral("2024-01-02T10:00:00.000"),
            QStringLiteral("https://en.wikipedia.org/wiki/Beta")),
        makeReference(QStringLiteral("Gamma"), QStringLiteral("apple"), false,
            QStringLiteral("2024-01-04T10:00:00.000"), QStringLiteral("https://www.youtube.com/watch?v=1")),
    };
}

Reference edited(const Reference &r, const QString &title, const QString &category)
{
    return Reference(
        r.sl(), r.url(), title, r.description(), category, r.tags(), r.isFavourite(), r.id(), r.createdAt());
}

} // namespace

class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshStart()
    {
        TempWorkingDirectory dir;
        AppState state;
        QSignalSpy changed(&state, &AppState::changed);
        awaitTask(state.init());
        QCOMPARE(changed.count(), 2); // loading on, loading off
        QVERIFY(!state.isLoading());
        QVERIFY(state.isDarkMode());
        QCOMPARE(state.sortBy(), QStringLiteral("newest"));
        QCOMPARE(state.selectedCategory(), QStringLiteral("All"));
        QCOMPARE(state.totalCount() + state.favCount() + state.ytCount() + state.catCount(), 0);
        QVERIFY(state.filtered().isEmpty());
        QCOMPARE(state.colorForCategory(QStringLiteral("AI")), QColor(0xFF6C63FF));
    }

    void statisticsAndDefaultOrder()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QCOMPARE(state.totalCount(), 4);
        QCOMPARE(state.favCount(), 2);
        QCOMPARE(state.ytCount(), 2);
        QCOMPARE(state.catCount(), 3);
        QCOMPARE(titles(state.filtered()),
            (QStringList {
                QStringLiteral("Gamma"), QStringLiteral("Zulu"), QStringLiteral("beta"), QStringLiteral("alpha") }));
        QCOMPARE(state.filteredModel()->rowCount(), 4);
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("newest") << QStringLiteral("newest")
                                << QStringList { QStringLiteral("Gamma"), QStringLiteral("Zulu"),
                                       QStringLiteral("beta"), QStringLiteral("alpha") };
        QTest::addRow("oldest") << QStringLiteral("oldest")
                                << QStringList { QStringLiteral("alpha"), QStringLiteral("beta"),
                                       QStringLiteral("Zulu"), QStringLiteral("Gamma") };
        QTest::addRow("title lower-cased") << QStringLiteral("title")
                                           << QStringList { QStringLiteral("alpha"), QStringLiteral("beta"),
                                                  QStringLiteral("Gamma"), QStringLiteral("Zulu") };
        QTest::addRow("unknown key") << QStringLiteral("whatever")
                                     << QStringList { QStringLiteral("Gamma"), QStringLiteral("Zulu"),
                                            QStringLiteral("beta"), QStringLiteral("alpha") };
    }
    void sorting()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QSignalSpy changed(&state, &AppState::changed);
        state.setSortBy(key);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(titles(state.filtered()), expected);
    }

    void categoryAndFavouriteSorts()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setSortBy(QStringLiteral("category"));
        QStringList categories;
        for (const Reference &reference : state.filtered())
            categories.append(reference.category());
        QCOMPARE(categories,
            (QStringList {
                QStringLiteral("Books"), QStringLiteral("Zoo"), QStringLiteral("apple"), QStringLiteral("apple") }));
        state.setSortBy(QStringLiteral("favourite"));
        QVERIFY(state.filtered()[0].isFavourite() && state.filtered()[1].isFavourite());
        QVERIFY(!state.filtered()[2].isFavourite() && !state.filtered()[3].isFavourite());
    }

    // Titles that only differ late, by case, outside ASCII, in length, or are empty (a link imported
    // without a title, here twice), against the plain rule:
    // lower-cased titles compared by UTF-16 code unit; equal ones keep the load order.
    void titleAndCategoryOrdersMatchThePlainRule()
    {
        const QStringList titleTexts {
            QStringLiteral("Learning to learn, part 2"),
            QStringLiteral("learning to learn, part 1"),
            QStringLiteral("LEARNING TO LEARN"),
            QStringLiteral("Learning"),
            QString(),
            QStringLiteral("learning to"),
            QStringLiteral("Étude"),
            QStringLiteral("étude b"),
            QStringLiteral("zebra"),
            QStringLiteral("\u212Aelvin"),
            QStringLiteral("kettle"),
            QStringLiteral("\u0130stanbul"),
            QStringLiteral("istanbul"),
            QStringLiteral("ÿes"),
            QStringLiteral("\u0178es"),
            QStringLiteral("日本"),
            QStringLiteral("🚀 launch"),
            QStringLiteral("\uFFFDend"),
            QStringLiteral("same"),
            QStringLiteral("Same"),
            QStringLiteral("a\u0000b"),
            QStringLiteral("a"),
            QStringLiteral(""),
        };
        const QStringList categoryTexts { QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"),
            QStringLiteral("Zoo"), QStringLiteral("b"), QStringLiteral("Äpfel") };
        QList<Reference> library;
        for (int i = 0; i < titleTexts.size(); ++i) {
            library.append(makeReference(titleTexts[i], categoryTexts[i % categoryTexts.size()], false,
                QStringLiteral("2024-01-01T10:00:%1.000").arg(i, 2, 10, QLatin1Char('0'))));
        }
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library));
        const QList<Reference> loaded = state.allReferences(); // load order

        QList<Reference> expected = loaded;
        std::stable_sort(expected.begin(), expected.end(),
            [](const Reference &a, const Reference &b) { return a.title().toLower() < b.title().toLower(); });
        state.setSortBy(QStringLiteral("title"));
        QCOMPARE(state.filtered(), expected);

        expected = loaded;
        std::stable_sort(expected.begin(), expected.end(),
            [](const Reference &a, const Reference &b) { return a.category() < b.category(); });
        state.setSortBy(QStringLiteral("category"));
        QCOMPARE(state.filtered(), expected);
        state.setCategory(QStringLiteral("b"));
        QCOMPARE(state.filtered().size(), 8);
        state.setCategory(QStringLiteral("nobody's"));
        QVERIFY(state.filtered().isEmpty());
    }

    // Matches at every position of fields long and short, against the plain rule (some field,
    // lower-cased, contains the lower-cased query).
    void searchFindsMatchesAtEveryPosition()
    {
        QList<Reference> library;
        for (int length = 0; length < 48; ++length) {
            for (int at = 0; at + 3 <= length; at += 5) {
                QString description(length, u'a');
                description.replace(at, 3, QStringLiteral("QzX"));
                library.append(makeReference(QStringLiteral("r%1-%2").arg(length).arg(at), QStringLiteral("c"), false,
                    QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("u"), {}, description));
            }
            library.append(makeReference(QStringLiteral("plain%1").arg(length), QStringLiteral("c"), false,
                QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("u"), {},
                QString(length, u'a') + QStringLiteral("q")));
        }
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library));
        for (const QString &query :
            { QStringLiteral("q"), QStringLiteral("qz"), QStringLiteral("QZX"), QStringLiteral("zxa"),
                QStringLiteral("aaaq"), QStringLiteral("xq"), QStringLiteral("aaaaaaaaaaaaaaaaaaaaq") }) {
            QStringList expected;
            for (const Reference &reference : state.allReferences()) {
                const QString lowered = query.toLower();
                if (reference.title().toLower().contains(lowered) || reference.description().toLower().contains(lowered)
                    || reference.url().contains(lowered) || reference.category().contains(lowered))
                    expected.append(reference.title());
            }
            expected.sort();
            // From a query it does not extend (one scan of all text), and while typing it (each
            // previous match tested again).
            for (const QString &before : { QStringLiteral("#"), QString() }) {
                state.setSearch(before);
                state.setSearch(query);
                QStringList found = titles(state.filtered());
                found.sort();
                QCOMPARE(found, expected);
            }
        }
    }

    void filters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("favouritesOnly");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("category exact") << QStringLiteral("apple") << false << QString()
                                        << QStringList { QStringLiteral("Gamma"), QStringLiteral("alpha") };
        QTest::addRow("category case-sensitive") << QStringLiteral("Apple") << false << QString() << QStringList();
        QTest::addRow("favourites") << QStringLiteral("All") << true << QString()
                                    << QStringList { QStringLiteral("Zulu"), QStringLiteral("beta") };
        QTest::addRow("capitals match lower-case url")
            << QStringLiteral("All") << false << QStringLiteral("WIKIPEDIA") << QStringList { QStringLiteral("beta") };
        QTest::addRow("lower-case matches capitals in url")
            << QStringLiteral("All") << false << QStringLiteral("video") << QStringList { QStringLiteral("alpha") };
        QTest::addRow("tags") << QStringLiteral("All") << false << QStringLiteral("tools")
                              << QStringList { QStringLiteral("alpha") };
        QTest::addRow("one blank") << QStringLiteral("All") << false << QStringLiteral(" ")
                                   << QStringList { QStringLiteral("Zulu"), QStringLiteral("alpha") };
        QTest::addRow("no trimming") << QStringLiteral("All") << false << QStringLiteral(" beta") << QStringList();
        QTest::addRow("not across fields")
            << QStringLiteral("All") << false << QStringLiteral("alphaai") << QStringList();
        QTest::addRow("everything combined")
            << QStringLiteral("apple") << false << QStringLiteral("youtube") << QStringList { QStringLiteral("Gamma") };
    }
    void filters()
    {
        QFETCH(QString, category);
        QFETCH(bool, favouritesOnly);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setCategory(category);
        state.setFavouritesOnly(favouritesOnly);
        state.setSearch(query);
        QCOMPARE(titles(state.filtered()), expected);
        QCOMPARE(state.totalCount(), 4); // statistics never follow the filters
    }

    void typingNarrowsAndWidensAgain()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        const QStringList steps { QStringLiteral("b"), QStringLiteral("be"), QStringLiteral("bet"),
            QStringLiteral("be"), QStringLiteral("a"), QStringLiteral("al"), QString() };
        // Compare every step with a fresh state that is given the final query at once.
        for (const QString &query : steps) {
            state.setSearch(query);
            AppState fresh;
            awaitTask(fresh.init());
            fresh.setSearch(query);
            QCOMPARE(titles(state.filtered()), titles(fresh.filtered()));
        }
        state.setSearch(QStringLiteral("bet"));
        QCOMPARE(titles(state.filtered()), QStringList { QStringLiteral("beta") });
    }

    void ordersFollowChangesAfterReload_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : { "toggle favourite", "rename", "move category", "delete", "add" })
            QTest::addRow("%s", change) << QString::fromLatin1(change);
    }

    // Orders are kept across a reload when the change cannot move them: every sort key, after
    // each kind of change, must give what a freshly loaded state gives.
    void ordersFollowChangesAfterReload()
    {
        QFETCH(QString, change);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        const QStringList keys { QStringLiteral("newest"), QStringLiteral("oldest"), QStringLiteral("title"),
            QStringLiteral("category"), QStringLiteral("favourite") };
        for (const QString &key : keys) // every order built before the change
            state.setSortBy(key);

        const Reference target = state.allReferences().at(2); // "beta", a favourite in "Books"
        if (change == QLatin1String("toggle favourite")) {
            awaitTask(state.toggleFavourite(target));
        } else if (change == QLatin1String("rename")) {
            awaitTask(state.updateReference(edited(target, QStringLiteral("zeta"), target.category())));
        } else if (change == QLatin1String("move category")) {
            awaitTask(state.updateReference(edited(target, target.title(), QStringLiteral("zoology"))));
        } else if (change == QLatin1String("delete")) {
            awaitTask(state.deleteReference(target.id()));
        } else {
            awaitTask(state.addReference(makeReference(
                QStringLiteral("Mid"), QStringLiteral("Cats"), true, QStringLiteral("2024-01-02T12:00:00.000"))));
        }

        AppState fresh;
        awaitTask(fresh.init());
        for (const QString &key : keys) {
            state.setSortBy(key);
            fresh.setSortBy(key);
            QCOMPARE(titles(state.filtered()), titles(fresh.filtered()));
            QCOMPARE(titles(state.getFavourites()), titles(fresh.getFavourites()));
        }
        QCOMPARE(state.favCount(), fresh.favCount());
        QCOMPARE(state.catCount(), fresh.catCount());
    }

    void listModelUpdatesInPlaceOnlyForTheSameRows()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        ReferenceListModel *model = state.filteredModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy updates(model, &QAbstractItemModel::dataChanged);

        // The same rows after a reload: updated in place, and the new values show.
        awaitTask(state.toggleFavourite(state.allReferences().at(0)));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(updates.count(), 1);
        const int row = static_cast<int>(titles(state.filtered()).indexOf(QStringLiteral("alpha")));
        QVERIFY(model->data(model->index(row), ReferenceListModel::IsFavouriteRole).toBool());

        // Nothing to show differently: no signal at all.
        state.setSortBy(state.sortBy());
        QCOMPARE(resets.count() + updates.count(), 1);

        // Other rows: a reset, and the rows are the new ones.
        state.setSearch(QStringLiteral("wiki"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0), ReferenceListModel::TitleRole).toString(), QStringLiteral("beta"));
        QCOMPARE(model->at(0).title(), QStringLiteral("beta"));
        QVERIFY(model->at(1).id().isEmpty());
    }

    void getFavouritesFollowsFilteredList()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QCOMPARE(titles(state.getFavourites()), (QStringList { QStringLiteral("Zulu"), QStringLiteral("beta") }));
        state.setSearch(QStringLiteral("wiki"));
        QCOMPARE(titles(state.getFavourites()), QStringList { QStringLiteral("beta") });
        QCOMPARE(state.favouritesModel()->rowCount(), 1);
        state.setSearch(QString());
        state.setCategory(QStringLiteral("apple"));
        QVERIFY(state.getFavourites().isEmpty());
    }

    void changesReloadAndNotifyOnce()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        QSignalSpy changed(&state, &AppState::changed);
        awaitTask(state.addReference(
            makeReference(QStringLiteral("one"), QStringLiteral("AI"), false, QStringLiteral("2024-01-01T00:00:00"))));
        QCOMPARE(changed.count(), 1);
        const Reference added = state.allReferences().value(0);
        QCOMPARE(added.sl(), 1);

        // The flag written is the opposite of the object's, even when the object is out of date.
        awaitTask(state.toggleFavourite(added));
        QVERIFY(state.allReferences().value(0).isFavourite());
        awaitTask(state.toggleFavourite(added));
        QVERIFY(state.allReferences().value(0).isFavourite());
        QCOMPARE(state.favCount(), 1);

        const Reference edited(added.sl(), added.url(), QStringLiteral("renamed"), {}, QStringLiteral("AI"), {}, false,
            added.id(), added.createdAt());
        awaitTask(state.updateReference(edited));
        QCOMPARE(state.allReferences().value(0).title(), QStringLiteral("renamed"));
        awaitTask(state.deleteReference(added.id()));
        QCOMPARE(state.totalCount(), 0);
        QCOMPARE(changed.count(), 5);
    }

    void resetKeepsSettingsAndColours()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setSearch(QStringLiteral("a"));
        state.setSortBy(QStringLiteral("title"));
        awaitTask(DatabaseService::instance().updateCategoryColor(QStringLiteral("Books"), QStringLiteral("#000000")));
        awaitTask(state.refreshCategoryColors());
        awaitTask(state.resetToDefaults());
        QCOMPARE(state.catCount(), 0);
        QCOMPARE(state.searchQuery(), QStringLiteral("a"));
        QCOMPARE(state.sortBy(), QStringLiteral("title"));
        QCOMPARE(state.colorForCategory(QStringLiteral("Books")), QColor(0xFF000000));
    }

    void failedChangeLeavesStateAsItWas()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QSignalSpy changed(&state, &AppState::changed);
        // A NOT NULL violation on the title makes the insert fail.
        const Reference broken = Reference::fromMap({ { QStringLiteral("id"), QStringLiteral("x") } });
        auto database = awaitTask(DatabaseService::instance().database());
        database
            ->execute(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON refs BEGIN SELECT RAISE(ABORT, 'disk is full'); END"))
            .waitForFinished();
        bool failed = false;
        try {
            awaitTask(state.addReference(broken));
        } catch (const SqliteError &error) {
            failed = true;
            QVERIFY(error.message().contains(QStringLiteral("disk is full")));
        }
        QVERIFY(failed);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state.totalCount(), 4);
    }

    // Rows another program wrote with values that cannot be read: the rest of the library loads,
    // the statistics and counts are those of what was read, and the user is told how many are missing.
    void unreadableRowsAreLeftOutAndReported()
    {
        TempWorkingDirectory dir;
        awaitTask(DatabaseService::instance().bulkInsert(sampleLibrary()));
        executeSql(QStringLiteral("INSERT INTO refs (id, sl, url, title, category, is_favourite) "
                                  "VALUES ('bad-1', 'abc', 'https://youtu.be/a', 't', 'Hidden', 1), "
                                  "(NULL, 9, 'https://youtu.be/b', 't', 'Hidden', 1)"));
        AppState state;
        awaitTask(state.init());
        QCOMPARE(state.unreadableCount(), 2);
        QCOMPARE(state.loadWarning(), QStringLiteral("2 references could not be read"));
        QCOMPARE(state.totalCount(), 4);
        QCOMPARE(state.favCount(), 2);
        QCOMPARE(state.ytCount(), 2);
        QCOMPARE(state.catCount(), 3);
        QCOMPARE(state.filtered().size(), 4);
        state.setCategory(QStringLiteral("Hidden"));
        QVERIFY(state.filtered().isEmpty());
        QVERIFY(!awaitTask(state.getCategories()).contains(QStringLiteral("Hidden")));
        for (const auto &[name, count] : awaitTask(state.getCategoryCounts()))
            QVERIFY2(name != QStringLiteral("Hidden"), qPrintable(name));

        awaitTask(state.resetToDefaults());
        QCOMPARE(state.unreadableCount(), 0);
        QVERIFY(state.loadWarning().isEmpty());
    }

    void colorForCategoryLookupOrder()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        QCOMPARE(state.colorForCategory(QStringLiteral("Nowhere")), QColor(0xFF9CA3AF));
        QCOMPARE(state.colorForCategory(QStringLiteral("General")), QColor(0xFF9CA3AF));
        auto database = awaitTask(DatabaseService::instance().database());
        database->execute(QStringLiteral("DELETE FROM categories WHERE name = 'Music'")).waitForFinished();
        awaitTask(DatabaseService::instance().updateCategoryColor(QStringLiteral("Books"), QStringLiteral("#000000")));
        QCOMPARE(state.colorForCategory(QStringLiteral("Books")), QColor(0xFF86EFAC)); // not refreshed yet
        QSignalSpy changed(&state, &AppState::changed);
        awaitTask(state.refreshCategoryColors());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.colorForCategory(QStringLiteral("Books")), QColor(0xFF000000));
        QCOMPARE(state.colorForCategory(QStringLiteral("Music")), QColor(0xFFF9A8D4)); // built-in table
    }

    void getCategoriesJoinsTableAndReferences()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        const QStringList names = awaitTask(state.getCategories());
        QCOMPARE(names.size(), 14 + 2); // "apple" and "Zoo" are not in the table; "Books" is
        QVERIFY(std::is_sorted(names.cbegin(), names.cend()));
        QCOMPARE(names.last(), QStringLiteral("apple"));
        const CategoryCounts counts = awaitTask(state.getCategoryCounts());
        QCOMPARE(counts.first(), (std::pair<QString, int>(QStringLiteral("apple"), 2)));
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
