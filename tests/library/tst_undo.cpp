#include "await_task.h"
#include "library/app_state.h"
#include "library/category_store.h"
#include "storage/backup_service.h"
#include "temp_working_directory.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

Reference makeReference(const QString &title, const QString &category, bool favourite = false, const QString &tags = {},
    std::optional<QString> id = std::nullopt, qint64 sl = 0)
{
    return Reference(sl, u"https://example.com/"_s + title, title, u"About "_s + title, category, tags, favourite, id,
        Timestamp::parse(u"2024-03-0%1T10:00:00.000"_s.arg(title.size() % 9 + 1)),
        Timestamp::parse(u"2024-04-01T12:30:00.250"_s));
}

// References in two categories with favourites and tags, and serial numbers with a gap.
QList<Reference> library()
{
    return {
        makeReference(u"alpha"_s, u"Books"_s, true, u"read, later"_s, std::nullopt, 3),
        makeReference(u"beta"_s, u"News"_s, false, {}, std::nullopt, 7),
        makeReference(u"gamma"_s, u"Books"_s, false, u"one"_s, std::nullopt, 8),
        makeReference(u"delta"_s, u"Music"_s, true, {}, std::nullopt, 12),
    };
}

struct Tables
{
    QList<QStringList> refs;
    QList<QStringList> categories;
    bool operator==(const Tables &) const = default;
};

Tables readTables()
{
    return { readTable(u"refs"_s), readTable(u"categories"_s) };
}

QStringList shown(const QList<Reference> &references)
{
    QStringList rows;
    for (const Reference &r : references)
        rows.append(QStringList { r.id(), QString::number(r.sl()), r.title(), r.category(), r.tags(),
            r.isFavourite() ? u"fav"_s : u"-"_s, r.createdAt().toText(), r.updatedAt().toText() }
                        .join(u'|'));
    return rows;
}

Reference byTitle(const AppState &state, const QString &title)
{
    for (const Reference &reference : state.allReferences())
        if (reference.title() == title)
            return reference;
    qFatal("no reference titled %s", qPrintable(title));
}

// The rows of refs the undo journal keeps.
qint64 keptRows()
{
    return queryNumber(u"SELECT count(*) FROM temp.undo_refs"_s);
}

// A library on disk and in memory, ready for a change.
struct Fixture
{
    TempWorkingDirectory dir;
    AppState state;
    Fixture()
    {
        awaitTask(state.init());
        awaitTask(state.bulkImport(library()));
    }
};

using Change = std::function<QCoro::Task<UndoToken>(AppState &)>;

QList<std::pair<QString, Change>> changes()
{
    return {
        { u"delete a reference"_s, [](AppState &s) { return s.deleteReference(byTitle(s, u"beta"_s).id()); } },
        { u"delete the reference with the largest serial number"_s,
            [](AppState &s) { return s.deleteReference(byTitle(s, u"delta"_s).id()); } },
        { u"import, replacing one reference by id"_s,
            [](AppState &s) {
                return s.bulkImport({ makeReference(u"epsilon"_s, u"General"_s, false, u"new"_s, std::nullopt, 2),
                    makeReference(u"gamma, as imported"_s, u"AI"_s, true, {}, byTitle(s, u"gamma"_s).id(), 8) });
            } },
        { u"import of bookmarks with a new and an existing category"_s,
            [](AppState &s) {
                return s.bulkImportWithCategories(
                    { makeReference(u"zeta"_s, u"Bookmarks bar folder"_s, false, u"new"_s, std::nullopt, 9),
                        makeReference(u"eta"_s, u"Books"_s, false, {}, std::nullopt, 10) },
                    { u"Bookmarks bar folder"_s, u"Books"_s });
            } },
        { u"delete a category with references"_s,
            [](AppState &) { return CategoryStore::deleteCategoryAndReassign(u"Books"_s); } },
        { u"delete a category without references"_s,
            [](AppState &) { return CategoryStore::deleteCategory(u"Politics"_s); } },
        { u"reset"_s, [](AppState &s) { return s.resetToDefaults(); } },
    };
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each change and its undo: both tables as they were, row for row (rowids and category ids
    // too), and the library in memory as a fresh load reads it.
    void undoPutsBackExactlyWhatTheChangeReplaced()
    {
        for (const auto &[name, change] : changes()) {
            Fixture fixture;
            const Tables before = readTables();
            const QStringList shownBefore = shown(fixture.state.allReferences());
            const UndoToken token = awaitTask(change(fixture.state));
            QVERIFY2(readTables() != before, qPrintable(name + u": the change changed nothing"_s));
            awaitTask(fixture.state.undo(token));
            QVERIFY2(readTables() == before, qPrintable(name));
            QCOMPARE(shown(fixture.state.allReferences()), shownBefore);
            QCOMPARE(fixture.state.colorForCategory(u"Politics"_s), QColor(u"#F87171"_s));
        }
    }

    // An undo that fails part-way (the category row cannot be written back after the references
    // were) leaves the file as the change left it, and can be tried again.
    void failedUndoChangesNothing()
    {
        Fixture fixture;
        const Tables before = readTables();
        const UndoToken token = awaitTask(CategoryStore::deleteCategoryAndReassign(u"Books"_s));
        awaitTask(fixture.state.reloadLibrary());
        const Tables afterDelete = readTables();
        const QStringList shownAfterDelete = shown(fixture.state.allReferences());
        executeSql(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON categories BEGIN SELECT RAISE(ABORT, 'no'); END"_s);
        QVERIFY_THROWS_EXCEPTION(SqliteError, awaitTask(fixture.state.undo(token)));
        QCOMPARE(readTables(), afterDelete);
        QCOMPARE(shown(fixture.state.allReferences()), shownAfterDelete);

        executeSql(u"DROP TRIGGER temp.refuse"_s);
        awaitTask(fixture.state.undo(token));
        QCOMPARE(readTables(), before);
    }

    // Only the last change can be taken back, and only once.
    void anOlderChangeCannotBeUndone()
    {
        Fixture fixture;
        const UndoToken first = awaitTask(fixture.state.deleteReference(byTitle(fixture.state, u"alpha"_s).id()));
        const UndoToken second = awaitTask(fixture.state.deleteReference(byTitle(fixture.state, u"beta"_s).id()));
        const Tables afterBoth = readTables();
        QVERIFY_THROWS_EXCEPTION(UndoExpiredError, awaitTask(fixture.state.undo(first)));
        QCOMPARE(readTables(), afterBoth);
        awaitTask(fixture.state.undo(second));
        const Tables afterUndo = readTables();
        QVERIFY_THROWS_EXCEPTION(UndoExpiredError, awaitTask(fixture.state.undo(second)));
        QCOMPARE(readTables(), afterUndo);
        QCOMPARE(fixture.state.totalCount(), 3);
    }

    // The offer to take a change back went unused: the rows kept for it (every row, after a
    // reset) are let go, and the change can no longer be taken back.
    void aDroppedUndoLetsGoOfWhatItKept()
    {
        Fixture fixture;
        const UndoToken token = awaitTask(fixture.state.resetToDefaults());
        QCOMPARE(keptRows(), 4);
        awaitTask(fixture.state.dropUndo(token));
        QCOMPARE(keptRows(), 0);
        QVERIFY_THROWS_EXCEPTION(UndoExpiredError, awaitTask(fixture.state.undo(token)));
    }

    // Dropping an older offer, even while a later change is still on its way to the database,
    // leaves the later change's journal as it is.
    void droppingAnOlderUndoLeavesALaterChange()
    {
        Fixture fixture;
        DatabaseService &database = DatabaseService::instance();
        const UndoToken first = awaitTask(database.deleteReference(byTitle(fixture.state, u"alpha"_s).id()));
        QCoro::Task<UndoToken> later = database.deleteReference(byTitle(fixture.state, u"beta"_s).id());
        awaitTask(database.dropUndo(first));
        const UndoToken second = awaitTask(std::move(later));
        QCOMPARE(keptRows(), 1);
        const Tables afterBoth = readTables();
        awaitTask(database.dropUndo(first)); // long gone: nothing happens
        QCOMPARE(keptRows(), 1);
        awaitTask(database.undo(second));
        QVERIFY(readTables() != afterBoth);
        QCOMPARE(queryNumber(u"SELECT count(*) FROM refs WHERE title = 'beta'"_s), 1);
        QCOMPARE(queryNumber(u"SELECT count(*) FROM refs WHERE title = 'alpha'"_s), 0);
    }

    void backupBeforeEachDestructiveChange()
    {
        for (const auto &[name, change] : changes()) {
            if (name.startsWith(u"delete a reference") || name.startsWith(u"delete the reference"))
                continue; // undone by the message, not kept in a backup
            Fixture fixture;
            const QList<BackupInfo> before = awaitTask(BackupService::instance().list());
            const int count = fixture.state.totalCount();
            awaitTask(change(fixture.state));
            const QList<BackupInfo> after = awaitTask(BackupService::instance().list());
            QVERIFY2(after.size() == before.size() + 1, qPrintable(name));
            QCOMPARE(after.first().referenceCount, count);
        }
    }

    // Where no backup can be written, the change does not happen.
    void aChangeWithoutItsBackupDoesNotHappen()
    {
        for (const auto &[name, change] : changes()) {
            if (name.startsWith(u"delete a reference") || name.startsWith(u"delete the reference"))
                continue;
            Fixture fixture;
            // A file where the folder should be: refused even to a user whom permissions do not stop.
            QDir(BackupService::folder()).removeRecursively();
            QFile blocker(BackupService::folder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            const Tables before = readTables();
            QVERIFY_THROWS_EXCEPTION(BackupError, awaitTask(change(fixture.state)));
            QVERIFY2(readTables() == before, qPrintable(name));
            QCOMPARE(fixture.state.totalCount(), 4);
        }
    }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
