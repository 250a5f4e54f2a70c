#pragma once

#include "models/category_palette.h"
#include "models/reference.h"
#include "storage/serial_numbers.h"
#include "storage/sqlite_database.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <stdexcept>
#include <utility>

// Category name and its number of references, largest count first.
using CategoryCounts = QList<std::pair<QString, int>>;

// A full read of table refs: every row that could be read, in sl order, and how many could not
// (another program wrote a value that has no sensible reading; the row stays in the file as it is).
struct ReferenceLoad
{
    QList<Reference> references;
    int unreadable = 0;
    // Positions in references of the rows whose category is null: read as "General", but not
    // counted under any name by getCategoryCounts.
    QList<qsizetype> categoryMissing;
};

// Raised by insertReference when the largest serial number in use has no successor; nothing is
// stored. Its text is shown to the user as it is.
class SerialNumbersExhaustedError : public std::runtime_error
{
public:
    SerialNumbersExhaustedError();
};

// The single owner of the database file "nookmark.db" and every SQL statement of the program.
// Every operation runs on the database thread and resumes the caller on its own thread;
// errors reach the caller as exceptions (SqliteError, SerialNumbersExhaustedError). Rows of refs
// that cannot be read are left out of every read, count and category change, and never touched.
class DatabaseService
{
public:
    static DatabaseService &instance();

    QCoro::Task<std::shared_ptr<SqliteDatabase>> database();

    QCoro::Task<ReferenceLoad> loadReferences();
    // The row with this id read as loadReferences reads it: no reference when there is none, or
    // an unreadable one (counted, not remembered as left out).
    QCoro::Task<ReferenceLoad> loadReference(QString id);
    // The references of loadReferences alone.
    QCoro::Task<QList<Reference>> getAllReferences();
    QCoro::Task<> insertReference(Reference reference);
    QCoro::Task<> updateReference(Reference reference);
    QCoro::Task<> deleteReference(QString id);
    QCoro::Task<> toggleFavourite(QString id, bool isFavourite);
    QCoro::Task<> deleteAll();
    QCoro::Task<> bulkInsert(QList<Reference> references);
    // The same, with the categories added first (with the default colour; an existing name keeps
    // its row), all in the one transaction: a failure leaves both tables as they were.
    QCoro::Task<> bulkInsertWithCategories(QList<Reference> references, QStringList categories);
    QCoro::Task<CategoryCounts> getCategoryCounts();
    QCoro::Task<QStringList> getCategoryNames();
    // Rows with keys "id", "name", "color_hex", by name ascending.
    QCoro::Task<QList<QVariantMap>> getCategories();
    QCoro::Task<> addCategory(QString name, QString colorHex = CategoryPalette::defaultColorText());
    QCoro::Task<> updateCategoryColor(QString name, QString colorHex);
    QCoro::Task<> deleteCategory(QString name);
    QCoro::Task<> deleteCategoryAndReassign(QString name);

    // The file the database lives in: <working directory>/.nookmark/data/databases/nookmark.db
    [[nodiscard]] static QString databasePath();
    // The statements that create the two tables of a new file, exactly as the file keeps them; the
    // bench builds its baseline tables from the same text.
    [[nodiscard]] static const QString &refsTableSql();
    [[nodiscard]] static const QString &categoriesTableSql();

    // Copies what the write-ahead log holds back into the file and empties the log, so that the
    // file alone holds the whole library once the program has ended. Waits until the database
    // thread has done it and everything issued before; for the end of main, after the event loop.
    void finishWrites();

    // Tests only: forget the open database so the next operation opens the file afresh.
    void resetForTesting();

private:
    DatabaseService() = default;
    QCoro::Task<std::shared_ptr<SqliteDatabase>> _initDb();
    // Creates both tables and the seed rows of a new file, inside the open transaction.
    static void _onCreate(sqlite3 *connection);

    std::shared_ptr<SqliteDatabase> m_database;
    // Used on the database thread only, by the work the operations hand to it.
    std::shared_ptr<SerialNumbers> m_serials;
};
