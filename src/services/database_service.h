#pragma once

#include "models/reference.h"
#include "services/sqlite_database.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <utility>

// Category name and its number of references, largest count first.
using CategoryCounts = QList<std::pair<QString, int>>;

// The single owner of the database file "nookmark.db" and every SQL statement of the program.
// Every operation runs on the database thread and resumes the caller on its own thread;
// errors reach the caller as exceptions (SqliteError, InvalidRowError).
class DatabaseService
{
public:
    static DatabaseService &instance();

    QCoro::Task<std::shared_ptr<SqliteDatabase>> database();

    QCoro::Task<QList<Reference>> getAllReferences();
    QCoro::Task<> insertReference(Reference reference);
    QCoro::Task<> updateReference(Reference reference);
    QCoro::Task<> deleteReference(QString id);
    QCoro::Task<> toggleFavourite(QString id, bool isFavourite);
    QCoro::Task<> deleteAll();
    QCoro::Task<> bulkInsert(QList<Reference> references);
    QCoro::Task<CategoryCounts> getCategoryCounts();
    QCoro::Task<QStringList> getCategoryNames();
    // Rows with keys "id", "name", "color_hex", by name ascending.
    QCoro::Task<QList<QVariantMap>> getCategories();
    QCoro::Task<> addCategory(QString name, QString colorHex = QStringLiteral("#9CA3AF"));
    QCoro::Task<> updateCategoryColor(QString name, QString colorHex);
    QCoro::Task<> deleteCategory(QString name);
    QCoro::Task<> deleteCategoryAndReassign(QString name);

    // The file the database lives in: <working directory>/.nookmark/data/databases/nookmark.db
    [[nodiscard]] static QString databasePath();

    // Tests only: forget the open database so the next operation opens the file afresh.
    void resetForTesting();

private:
    DatabaseService() = default;
    QCoro::Task<std::shared_ptr<SqliteDatabase>> _initDb();
    // Creates both tables and the seed rows of a new file, inside the open transaction.
    static void _onCreate(sqlite3 *connection);

    std::shared_ptr<SqliteDatabase> m_database;
};
