#include "raw_sqlite.h"

#include <array>
#include <charconv>
#include <sqlite3.h>
#include <string>
#include <vector>

qsizetype RawSqlite::read(const QString &path)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(connection, "SELECT * FROM refs", -1, &statement, nullptr);
    std::vector<std::array<std::string, GeneratedLibrary::ColumnCount>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::array<std::string, GeneratedLibrary::ColumnCount> row;
        for (int i = 0; i < GeneratedLibrary::ColumnCount; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            if (text)
                row[std::size_t(i)].assign(text, std::size_t(sqlite3_column_bytes(statement, i)));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return qsizetype(rows.size());
}

void RawSqlite::insert(const QString &path, const GeneratedLibrary &library)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(connection, "INSERT OR REPLACE INTO refs VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &statement, nullptr);
    for (qsizetype row = 0; row < library.size(); ++row) {
        for (int column = 0; column < GeneratedLibrary::ColumnCount; ++column) {
            const std::string_view value = library.field(row, GeneratedLibrary::Column(column));
            if (column == GeneratedLibrary::Sl || column == GeneratedLibrary::IsFavourite) {
                sqlite3_int64 number = 0;
                std::from_chars(value.data(), value.data() + value.size(), number);
                sqlite3_bind_int64(statement, column + 1, number);
            } else {
                sqlite3_bind_text(statement, column + 1, value.data(), int(value.size()), SQLITE_STATIC);
            }
        }
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
}
