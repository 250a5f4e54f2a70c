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
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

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
    // Empty when the rows were stored in sl order; else, for each position in references, the
    // position at which its row was read (the order a ReferenceRowSink took them in).
    std::vector<qsizetype> readPositions;
};

// Takes the rows of a full read as they are read, a part at a time, on the database thread: the
// records of the part in storage order and the positions among them whose category is null.
// Every readable row is handed over once, before the load returns.
using ReferenceRowSink = std::function<void(const QList<Reference> &part, const QList<qsizetype> &categoryMissing)>;

// Raised by insertReference when the largest serial number in use has no successor; nothing is
// stored. Its text is shown to the user as it is.
// Raised by undo when the change it names is no longer the last one recorded (another undoable
// change, an undo or a restore came after it); nothing is changed.
class UndoExpiredError : public std::runtime_error
{
public:
    UndoExpiredError();
};

// Names one undoable change; 0 names none.
using UndoToken = quint64;

// What an undo put back: one reference (its id), or more than one row of refs (many).
struct UndoOutcome
{
    bool many = false;
    QString referenceId;
};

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

    // Every readable row of refs; `rowsAsRead`, when given, also takes them while they are read,
    // so that work on them can begin before the read is done.
    QCoro::Task<ReferenceLoad> loadReferences(ReferenceRowSink rowsAsRead = {});
    // The row with this id read as loadReferences reads it: no reference when there is none, or
    // an unreadable one (counted, not remembered as left out).
    QCoro::Task<ReferenceLoad> loadReference(QString id);
    // The same with every text whole, also those that loads hold only the start of.
    QCoro::Task<ReferenceLoad> loadWholeReference(QString id);
    // The references of loadReferences alone.
    QCoro::Task<QList<Reference>> getAllReferences();
    QCoro::Task<> insertReference(Reference reference);
    QCoro::Task<> updateReference(Reference reference);
    // The changes that can be taken back return the token that undo takes; each records what it
    // replaces in the same transaction as the change itself.
    QCoro::Task<UndoToken> deleteReference(QString id);
    QCoro::Task<> toggleFavourite(QString id, bool isFavourite);
    QCoro::Task<UndoToken> deleteAll();
    QCoro::Task<UndoToken> bulkInsert(QList<Reference> references);
    // The same, with the categories added first (with the default colour; an existing name keeps
    // its row), all in the one transaction: a failure leaves both tables as they were. Undo takes
    // back the references and the categories it added.
    QCoro::Task<UndoToken> bulkInsertWithCategories(QList<Reference> references, QStringList categories);
    QCoro::Task<CategoryCounts> getCategoryCounts();
    QCoro::Task<QStringList> getCategoryNames();
    // Rows with keys "id", "name", "color_hex", by name ascending.
    QCoro::Task<QList<QVariantMap>> getCategories();
    QCoro::Task<> addCategory(QString name, QString colorHex = CategoryPalette::defaultColorText());
    QCoro::Task<> updateCategoryColor(QString name, QString colorHex);
    QCoro::Task<UndoToken> deleteCategory(QString name);
    // Moves the category's references to "General" and deletes it, in one transaction.
    QCoro::Task<UndoToken> deleteCategoryAndReassign(QString name);
    // Takes back the change `token` names, in one transaction: all of it, or (throwing) nothing.
    QCoro::Task<UndoOutcome> undo(UndoToken token);
    // The file was replaced underneath: what was recorded no longer applies.
    void forgetUndo() { m_undoToken = nextUndoToken(); }
    // The change `token` names can no longer be taken back (its offer went): its journal, which
    // holds whole rows (every row, after a reset), is cleared unless a later change has begun.
    QCoro::Task<> dropUndo(UndoToken token);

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
    // Opens the file on the database thread, or joins the open under way.
    QFuture<std::shared_ptr<SqliteDatabase>> _open();
    QCoro::Task<std::shared_ptr<SqliteDatabase>> _initDb();
    // Creates both tables and the seed rows of a new file, inside the open transaction.
    static void _onCreate(sqlite3 *connection);

    UndoToken nextUndoToken() { return ++m_lastToken; }

    std::shared_ptr<SqliteDatabase> m_database;
    // A read waits on the open under way (a future takes one such continuation).
    bool m_readQueuedOnOpen = false;
    // Used on the database thread only, by the work the operations hand to it.
    std::shared_ptr<SerialNumbers> m_serials;
    // The change the journal describes, and the last token given.
    UndoToken m_undoToken = 0;
    // The journal generation of the change m_undoToken names.
    quint64 m_undoGeneration = 0;
    UndoToken m_lastToken = 0;
};
