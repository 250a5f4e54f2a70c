#pragma once

#include "storage/sqlite_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the connection of the database thread, finalized when it goes out of
// scope. Every statement of the program runs through this type: values are bound to its "?"
// placeholders (counted from 1), never spliced into the text, and every failure throws SqliteError.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *connection, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Text goes in as UTF-8 that the statement keeps until the placeholder is bound again.
    void bind(int index, const QString &text);
    void bind(int index, qint64 value);
    // Null, a whole number, a real number, bytes (a blob) or anything else as its text.
    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);

    // True while there is a row to read; throws on failure.
    bool step();
    // Steps to the end, then resets the statement for its next values: for statements without rows.
    void run();
    void reset();

    // The current row. A column's type is SQLite's (SQLITE_INTEGER, SQLITE_TEXT, …); its bytes (of
    // text or a blob) last until the next step.
    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString columnName(int column) const;
    [[nodiscard]] int columnType(int column) const;
    [[nodiscard]] qint64 columnInt64(int column) const;
    [[nodiscard]] double columnDouble(int column) const;
    [[nodiscard]] QString columnText(int column) const;
    [[nodiscard]] QByteArrayView columnBytes(int column) const;
    // The value as UTF-8 text (converted when it is stored otherwise).
    [[nodiscard]] QByteArrayView columnUtf8(int column) const;
    // The value as a variant: null, qint64, double, QString or QByteArray.
    [[nodiscard]] QVariant column(int column) const;

private:
    [[noreturn]] void fail(int code) const;

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<QByteArray> m_texts; // the bound UTF-8 text, by placeholder
};
