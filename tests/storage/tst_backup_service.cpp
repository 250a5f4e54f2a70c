#include "await_task.h"
#include "file_size_limit.h"
#include "storage/backup_rotation.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "storage/sqlite_statement.h"
#include "temp_working_directory.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

DatabaseService &db()
{
    return DatabaseService::instance();
}

BackupService &backups()
{
    return BackupService::instance();
}

QList<Reference> references(int count, const QString &prefix)
{
    QList<Reference> list;
    for (int i = 0; i < count; ++i)
        list.append(Reference(i + 1, u"https://example.com/%1/%2"_s.arg(prefix).arg(i), prefix + QString::number(i),
            QString(), u"Books"_s, u"a, b"_s, i % 2 == 0));
    return list;
}

QList<QStringList> bothTables()
{
    return readTable(u"refs"_s) + readTable(u"categories"_s);
}

QStringList backupNames()
{
    return QDir(BackupService::folder()).entryList(QDir::Files, QDir::Name);
}

// Writes a library file of an older build with plain SQL: the same tables, the version never set.
void writeOlderLibrary(const QString &path)
{
    sqlite3 *connection = nullptr;
    QVERIFY(sqlite3_open(path.toUtf8().constData(), &connection) == SQLITE_OK);
    const QByteArray sql = (DatabaseService::refsTableSql() + u"; "_s + DatabaseService::categoriesTableSql()
        + u"; INSERT INTO categories (name, color_hex) VALUES ('Old', '#123456');"
          " INSERT INTO refs VALUES ('old-1', 4, 'https://example.com/o', 'Old one', NULL, 'Old', 'x', 1,"
          " '2020-01-01T10:00:00.000', '2020-01-02T10:00:00.000');"_s)
                               .toUtf8();
    QCOMPARE(sqlite3_exec(connection, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(connection);
}

// Makes the backups folder impossible to write: a file in its place (which stops any user), or a
// folder without write permission (which stops all but the superuser).
bool blockBackupFolder(const QString &how)
{
    QDir(BackupService::folder()).removeRecursively();
    if (how == u"file") {
        QFile blocker(BackupService::folder());
        return blocker.open(QIODevice::WriteOnly);
    }
    return QDir().mkpath(BackupService::folder())
        && QFile::setPermissions(BackupService::folder(), QFile::ReadOwner | QFile::ExeOwner);
}

// The page count and free page count of a database file, read by a connection of its own.
QPair<qint64, qint64> pagesOf(const QString &path)
{
    sqlite3 *connection = nullptr;
    QPair<qint64, qint64> pages { -1, -1 };
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        SqliteStatement count(connection, u"PRAGMA page_count"_s);
        SqliteStatement free(connection, u"PRAGMA freelist_count"_s);
        if (count.step() && free.step())
            pages = { count.columnInt64(0), free.columnInt64(0) };
    }
    sqlite3_close_v2(connection);
    return pages;
}

// Fills the library and deletes what it held: most of its file is then free pages.
void leaveMostlyFreePages()
{
    QList<Reference> many;
    for (int i = 0; i < 3000; ++i)
        many.append(Reference(i + 1, u"https://example.com/gone/%1"_s.arg(i), u"Gone"_s, QString(200, u'x'), u"Books"_s,
            QString(), false));
    awaitTask(db().bulkInsert(many));
    awaitTask(db().deleteAll());
}

} // namespace

class TestBackupService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { backups().setClockForTesting({}); }

    void namesFollowTheTime_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isBackup");
        QTest::addRow("a backup") << u"nookmark-2026-03-09T07-05-59.db"_s << true;
        QTest::addRow("unfinished") << u"nookmark-2026-03-09T07-05-59.db.part"_s << false;
        QTest::addRow("damaged library set aside") << u"nookmark-damaged-2026-03-09T07-05-59.db"_s << false;
        QTest::addRow("no such date") << u"nookmark-2026-02-30T07-05-59.db"_s << false;
        QTest::addRow("another file") << u"notes.db"_s << false;
    }
    void namesFollowTheTime()
    {
        QFETCH(QString, name);
        QFETCH(bool, isBackup);
        QCOMPARE(BackupService::takenAtOf(name).has_value(), isBackup);
        if (isBackup)
            QCOMPARE(BackupService::fileNameFor(*BackupService::takenAtOf(name)), name);
    }

    void rotationKeepsTheNewestAndOnePerWeek_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("hoursApart");
        // Ages in days (from the newest) of the backups that stay.
        QTest::addColumn<QList<int>>("keptAges");
        QTest::addRow("fewer than ten") << 6 << 24 << QList<int> { 0, 1, 2, 3, 4, 5 };
        QTest::addRow("a busy day") << 30 << 0 << QList<int>(10, 0);
        QTest::addRow("daily for a hundred days")
            << 100 << 24 << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 19, 26, 33, 40, 47 };
        QTest::addRow("every three days for a year")
            << 120 << 72 << QList<int> { 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 33, 39, 48 };
    }
    // Backups taken by the simulated clock (from Thursday 1 January 2026), with the rotation after
    // each: never more than 18, and in the end the 10 newest and the newest (Sunday's, where there
    // is one) of each of the last 8 calendar weeks.
    void rotationKeepsTheNewestAndOnePerWeek()
    {
        QFETCH(int, count);
        QFETCH(int, hoursApart);
        QFETCH(QList<int>, keptAges);
        TempWorkingDirectory dir;
        awaitTask(db().bulkInsert(references(3, u"r"_s)));
        QDateTime clock(QDate(2026, 1, 1), QTime(10, 0));
        backups().setClockForTesting([&clock] { return clock; });
        for (int i = 0; i < count; ++i) {
            awaitTask(backups().backUp());
            QVERIFY(backupNames().size() <= BackupRotation::keepNewest + BackupRotation::keepWeeks);
            if (i + 1 < count)
                clock = clock.addSecs(qint64(hoursApart) * 3600);
        }
        QStringList expected;
        for (const int age : keptAges)
            expected.append(BackupService::fileNameFor(clock.addDays(-age)));
        if (hoursApart == 0) { // within one second each: every next one takes the next second's name
            expected.clear();
            for (int i = count - 10; i < count; ++i)
                expected.append(BackupService::fileNameFor(clock.addSecs(i)));
        }
        expected.sort();
        QCOMPARE(backupNames(), expected);
    }

    // A backup holds the library as it was, is listed with its count, and restoring it brings that
    // state back whole, after any changes since.
    void backupAndRestore()
    {
        TempWorkingDirectory dir;
        awaitTask(db().bulkInsert(references(5, u"kept"_s)));
        awaitTask(db().updateCategoryColor(u"Books"_s, u"#010203"_s));
        const QList<QStringList> atBackup = bothTables();
        const BackupInfo written = awaitTask(backups().backUp());
        QCOMPARE(written.referenceCount, 5);

        awaitTask(db().bulkInsert(references(3, u"later"_s)));
        awaitTask(db().deleteCategory(u"AI"_s));
        QVERIFY(bothTables() != atBackup);

        const QList<BackupInfo> listed = awaitTask(backups().list());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().path, written.path);
        QCOMPARE(listed.first().referenceCount, 5);
        awaitTask(backups().restore(written.path));
        QCOMPARE(bothTables(), atBackup);
        QCOMPARE(awaitTask(db().getAllReferences()).size(), 5);
    }

    // After a large delete the copy leaves the free pages out; it restores all the same.
    void aMostlyEmptyFileIsBackedUpWithoutItsFreePages()
    {
        TempWorkingDirectory dir;
        leaveMostlyFreePages();
        awaitTask(db().bulkInsert(references(4, u"kept"_s)));
        awaitTask(db().updateCategoryColor(u"Books"_s, u"#010203"_s));
        const QList<QStringList> atBackup = bothTables();
        const QPair<qint64, qint64> library = pagesOf(DatabaseService::databasePath());
        QVERIFY2(library.second * 2 > library.first, "the library should be mostly free pages");

        const BackupInfo written = awaitTask(backups().backUp());
        QCOMPARE(written.referenceCount, 4);
        const QPair<qint64, qint64> backup = pagesOf(written.path);
        QCOMPARE(backup.second, 0);
        QVERIFY(backup.first > 0 && backup.first * 4 < library.first);

        awaitTask(db().bulkInsert(references(2, u"later"_s)));
        awaitTask(backups().restore(written.path));
        QCOMPARE(bothTables(), atBackup);
    }

    void listIsNewestFirstAndLeavesOutWhatIsNotABackup()
    {
        TempWorkingDirectory dir;
        QDateTime clock(QDate(2026, 5, 1), QTime(9, 0));
        backups().setClockForTesting([&clock] { return clock; });
        awaitTask(backups().backUp());
        awaitTask(db().bulkInsert(references(2, u"r"_s)));
        clock = clock.addDays(1);
        awaitTask(backups().backUp());
        // A half-written backup, and a file with a backup's name that is not a library.
        const QString folder = BackupService::folder();
        QFile part(folder + u"/nookmark-2026-05-03T09-00-00.db.part"_s);
        QVERIFY(part.open(QIODevice::WriteOnly) && part.write("SQLite format 3") > 0);
        part.close();
        QFile junk(folder + u"/nookmark-2026-05-04T09-00-00.db"_s);
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a database at all") > 0);
        junk.close();

        const QList<BackupInfo> listed = awaitTask(backups().list());
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).takenAt, QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
        QCOMPARE(listed.at(0).referenceCount, 2);
        QCOMPARE(listed.at(1).referenceCount, 0);
        // The next backup clears away what an interrupted one left.
        awaitTask(backups().backUp());
        QVERIFY(!QFile::exists(part.fileName()));
    }

    void aBackupThatCannotBeWrittenFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("a file where the folder goes") << u"file"_s;
        QTest::addRow("a read-only folder") << u"read-only"_s;
        QTest::addRow("a full disk") << u"full"_s;
        QTest::addRow("a full disk, mostly free pages") << u"full, compacted"_s;
    }
    void aBackupThatCannotBeWrittenFails()
    {
        QFETCH(QString, how);
        if (how == u"read-only" && geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        TempWorkingDirectory dir;
        if (how == u"full, compacted")
            leaveMostlyFreePages();
        awaitTask(db().bulkInsert(references(2, u"r"_s)));
        if (how.startsWith(u"full")) {
            // No file may grow past one page: the copy fails after its first.
            FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            QVERIFY_THROWS_EXCEPTION(BackupError, awaitTask(backups().backUp()));
        } else {
            QVERIFY(blockBackupFolder(how));
            QVERIFY_THROWS_EXCEPTION(BackupError, awaitTask(backups().backUp()));
        }
        // Nothing half-written is left, and the library is as it was.
        QCOMPARE(QDir(BackupService::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(awaitTask(db().getAllReferences()).size(), 2);
        QFile::setPermissions(BackupService::folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(awaitTask(backups().list()).isEmpty());
    }

    // A library of an older build (same tables, version never set) restores, and the file then
    // opens as this program's own without being created again.
    void restoresAnOlderCompatibleFile()
    {
        TempWorkingDirectory dir;
        awaitTask(db().bulkInsert(references(2, u"r"_s)));
        const QString older = dir.path() + u"/older.db"_s;
        writeOlderLibrary(older);
        awaitTask(backups().restore(older));
        db().resetForTesting();
        const QList<Reference> loaded = awaitTask(db().getAllReferences());
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().title(), u"Old one"_s);
        QCOMPARE(readTable(u"categories"_s).size(), 1);
        QCOMPARE(readTable(u"pragma_user_version"_s).value(0).value(1), u"integer:1"_s);
    }

    void restoringWhatIsNotALibraryChangesNothing()
    {
        TempWorkingDirectory dir;
        awaitTask(db().bulkInsert(references(2, u"r"_s)));
        const QList<QStringList> before = bothTables();
        const QString notes = dir.path() + u"/notes.db"_s;
        sqlite3 *connection = nullptr;
        sqlite3_open(notes.toUtf8().constData(), &connection);
        sqlite3_exec(connection, "CREATE TABLE notes (text)", nullptr, nullptr, nullptr);
        sqlite3_close(connection);
        QVERIFY_THROWS_EXCEPTION(RestoreError, awaitTask(backups().restore(notes)));
        QVERIFY_THROWS_EXCEPTION(RestoreError, awaitTask(backups().restore(dir.path() + u"/missing.db"_s)));
        QCOMPARE(bothTables(), before);
    }

    // A library file that cannot be opened is set aside and replaced by a backup.
    void replacesADamagedLibrary()
    {
        TempWorkingDirectory dir;
        awaitTask(db().bulkInsert(references(4, u"r"_s)));
        const QList<QStringList> atBackup = bothTables();
        const BackupInfo backup = awaitTask(backups().backUp());
        db().resetForTesting();
        // The open connection stays with the old file; the program would start afresh.
        const QString library = DatabaseService::databasePath();
        QVERIFY(QFile::remove(library));
        QFile damaged(library);
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(4096, 'x')) > 0);
        damaged.close();

        awaitTask(backups().replaceDamagedLibrary(backup.path));
        QCOMPARE(bothTables(), atBackup);
        const QStringList aside = QDir(BackupService::folder()).entryList({ u"nookmark-damaged-*.db"_s });
        QCOMPARE(aside.size(), 1);
        QFile kept(BackupService::folder() + u'/' + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(4096, 'x'));
        QCOMPARE(awaitTask(backups().list()).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackupService)
#include "tst_backup_service.moc"
