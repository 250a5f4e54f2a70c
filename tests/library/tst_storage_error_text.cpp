/*
 * Checks how storage failures are put to the user and to the log. A table of SQLite result codes
 * is run through the bare mapping from code to message; further cases go through the report, which
 * takes the caller's headline and an exception and returns the text to show. The report cases
 * announce the expected warning before the call, so both the returned text and the logged line are
 * checked.
 */
#include "library/storage_error_text.h"
#include "storage/database_service.h"
#include "storage/sqlite_database.h"

#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

class TestStorageErrorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainMessageForEachCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString readOnly = u"The library file is read-only"_s;
        const QString inUse = u"The library file is in use by another program"_s;
        const QString damaged = u"The library file is damaged"_s;
        QTest::addRow("read-only") << SQLITE_READONLY << readOnly;
        // An extended code keeps its primary code in the low byte: SQLITE_READONLY_DBMOVED is
        // 1032, and 1032 & 0xff is 8, SQLITE_READONLY. The extended rows expect what their primary
        // code gives.
        QTest::addRow("read-only, extended") << SQLITE_READONLY_DBMOVED << readOnly;
        QTest::addRow("full") << SQLITE_FULL << u"The disk is full"_s;
        QTest::addRow("busy") << SQLITE_BUSY << inUse;
        QTest::addRow("busy, extended") << SQLITE_BUSY_SNAPSHOT << inUse;
        QTest::addRow("locked") << SQLITE_LOCKED << inUse;
        QTest::addRow("corrupt") << SQLITE_CORRUPT << damaged;
        QTest::addRow("not a database") << SQLITE_NOTADB << damaged;
        QTest::addRow("cannot open") << SQLITE_CANTOPEN << u"The library file cannot be opened"_s;
        QTest::addRow("i/o, extended") << SQLITE_IOERR_WRITE << u"The library file could not be read or written"_s;
        // Nothing the user could act on: the caller's own words stand alone.
        QTest::addRow("constraint") << SQLITE_CONSTRAINT_TRIGGER << QString();
        QTest::addRow("misuse") << SQLITE_MISUSE << QString();
    }

    void plainMessageForEachCode()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        // An empty expected message is met by a null or an empty QString, as the two compare
        // equal.
        QCOMPARE(StorageErrorText::forCode(code), message);
    }

    // The user reads plain words; SQLite's text and code go to the log.
    void reportKeepsSqliteTextInTheLog_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::addRow("known code") << SQLITE_FULL << u"Could not save the reference. The disk is full"_s;
        QTest::addRow("unknown code") << SQLITE_CONSTRAINT << u"Could not save the reference"_s;
    }

    void reportKeepsSqliteTextInTheLog()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        const SqliteError error(u"UNIQUE constraint failed: refs.id"_s, code);
        // Must come before the call: QTest compares the whole text, and the test fails if the
        // warning does not arrive.
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(
                u"Could not save the reference: UNIQUE constraint failed: refs.id (SQLite code %1)"_s.arg(code)));
        QCOMPARE(StorageErrorText::report(u"Could not save the reference"_s, error), shown);
    }

    void otherErrors()
    {
        // Written for the user, so it is shown as it is.
        QTest::ignoreMessage(QtWarningMsg, "Could not save the reference: The library has run out of serial numbers");
        QCOMPARE(StorageErrorText::report(u"Could not save the reference"_s, SerialNumbersExhaustedError()),
            u"Could not save the reference. The library has run out of serial numbers"_s);
        QTest::ignoreMessage(QtWarningMsg, "Could not delete reference: bad_alloc");
        // For a plain std::runtime_error, what() goes to the log and the user sees the headline
        // alone.
        QCOMPARE(StorageErrorText::report(u"Could not delete reference"_s, std::runtime_error("bad_alloc")),
            u"Could not delete reference"_s);
    }
};

QTEST_GUILESS_MAIN(TestStorageErrorText)
#include "tst_storage_error_text.moc"
