#include "await_task.h"
#include "library/app_state.h"
#include "linkhealth/link_health_store.h"
#include "temp_working_directory.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

LinkCheckResult result(const QString &id, int status, LinkCheckResult::Failure failure = LinkCheckResult::Failure::None)
{
    return { id, status, failure, Timestamp::parse(u"2026-03-01T09:30:00.250"_s).value() };
}

// A library of references with these ids.
QList<Reference> libraryOf(const QStringList &ids)
{
    QList<Reference> library;
    for (const QString &id : ids)
        library.append(Reference(0, u"https://example.org/"_s + id, id, {}, u"General"_s, {}, false, id));
    return library;
}

QList<LinkCheckResult> sorted(QHash<QString, LinkCheckResult> results)
{
    QList<LinkCheckResult> list = results.values();
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.referenceId < b.referenceId; });
    return list;
}

// The tables of an SQLite file and its user version, read without the program's own layer.
QStringList schemaOf(const QString &path)
{
    sqlite3 *connection = nullptr;
    QStringList lines;
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(
            connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            lines.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        sqlite3_prepare_v2(connection, "PRAGMA user_version", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            lines.append(u"version %1"_s.arg(sqlite3_column_int(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(connection);
    return lines;
}

} // namespace

class TestLinkHealthStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Results come back as they were kept, the newest per reference; those of references that are
    // gone are dropped from the file for good.
    void keepsResultsOfLiveReferences()
    {
        TempWorkingDirectory dir;
        using Failure = LinkCheckResult::Failure;
        LinkHealthStore store;
        awaitTask(store.save({ result(u"a"_s, 200), result(u"b"_s, 404), result(u"c"_s, 0, Failure::NameNotFound),
            result(u"d"_s, 0, Failure::NotWebLink) }));
        awaitTask(store.save({ result(u"b"_s, 503), result(u"e"_s, 0, Failure::Certificate) }));

        const QList<LinkCheckResult> expected { result(u"b"_s, 503), result(u"c"_s, 0, Failure::NameNotFound),
            result(u"d"_s, 0, Failure::NotWebLink), result(u"e"_s, 0, Failure::Certificate) };
        QCOMPARE(
            sorted(awaitTask(store.load(libraryOf({ u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"unchecked"_s })))), expected);
        // "a" was dropped by the load that no longer knew it.
        QCOMPARE(awaitTask(LinkHealthStore().load(libraryOf({ u"a"_s, u"b"_s }))).keys(), QStringList { u"b"_s });
    }

    // A missing or unreadable file only means that nothing was checked; the next results replace
    // an unreadable one.
    void missingOrCorruptFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addRow("missing") << QByteArray();
        QTest::addRow("not an SQLite file") << QByteArray("this is no database, only some words\n").repeated(200);
        QTest::addRow("SQLite header, garbage after") << QByteArray("SQLite format 3", 16).append(4096, '\x7f');
    }
    void missingOrCorruptFile()
    {
        QFETCH(QByteArray, contents);
        TempWorkingDirectory dir;
        const QString path = LinkHealthStore::defaultPath();
        if (!contents.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        LinkHealthStore store;
        QVERIFY(awaitTask(store.load(libraryOf({ u"a"_s }))).isEmpty());
        awaitTask(store.save({ result(u"a"_s, 404) }));
        QCOMPARE(sorted(awaitTask(store.load(libraryOf({ u"a"_s })))), QList<LinkCheckResult> { result(u"a"_s, 404) });
    }

    // The results live beside the library file, which keeps exactly its own tables and version.
    void libraryFileUntouched()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        const QStringList before = schemaOf(DatabaseService::databasePath());
        QVERIFY2(before.contains(u"refs"_s) && before.contains(u"categories"_s) && before.last() == u"version 1"_s,
            qPrintable(before.join(u", "_s)));
        QVERIFY(!before.contains(u"link_checks"_s));
        awaitTask(LinkHealthStore().save({ result(u"a"_s, 200) }));
        QCOMPARE(QFileInfo(LinkHealthStore::defaultPath()).absolutePath(),
            QFileInfo(DatabaseService::databasePath()).absolutePath());
        QCOMPARE(schemaOf(DatabaseService::databasePath()), before);
        QCOMPARE(schemaOf(LinkHealthStore::defaultPath()), (QStringList { u"link_checks"_s, u"version 1"_s }));
    }
};

QTEST_GUILESS_MAIN(TestLinkHealthStore)
#include "tst_link_health_store.moc"
