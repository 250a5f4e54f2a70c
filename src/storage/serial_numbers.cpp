#include "storage/serial_numbers.h"

#include "storage/sqlite_statement.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// Moves whenever another connection commits a change to the file.
qint64 dataVersion(sqlite3 *connection)
{
    SqliteStatement statement(connection, QStringLiteral("PRAGMA data_version"));
    return statement.step() ? statement.columnInt64(0) : 0;
}

qint64 largestOf(const std::vector<qint64> &numbers)
{
    return numbers.empty() ? 0 : *std::max_element(numbers.cbegin(), numbers.cend());
}

} // namespace

qint64 SerialNumbers::largest(sqlite3 *connection)
{
    if (!isCurrent(connection)) {
        // Only integers: SQLite ranks text above every number, so one sl written as text by another
        // program would otherwise be "the largest".
        SqliteStatement scan(connection, QStringLiteral("SELECT sl FROM refs WHERE typeof(sl) = 'integer'"));
        std::vector<qint64> numbers;
        while (scan.step())
            numbers.push_back(scan.columnInt64(0));
        loaded(connection, std::move(numbers));
    }
    return m_largest;
}

bool SerialNumbers::isCurrent(sqlite3 *connection) const
{
    return m_known && sqlite3_total_changes64(connection) == m_totalChanges && dataVersion(connection) == m_dataVersion;
}

void SerialNumbers::loaded(sqlite3 *connection, std::vector<qint64> numbers)
{
    m_numbers = std::move(numbers);
    m_largest = largestOf(m_numbers);
    markCurrent(connection);
}

void SerialNumbers::written(sqlite3 *connection, bool wasCurrent, const Change &change)
{
    if (!wasCurrent) {
        forget();
        return;
    }
    if (change.removed) {
        // Any one of equal numbers will do; the last takes its place.
        const auto found = std::find(m_numbers.begin(), m_numbers.end(), *change.removed);
        if (found != m_numbers.end()) {
            *found = m_numbers.back();
            m_numbers.pop_back();
            if (*change.removed == m_largest)
                m_largest = largestOf(m_numbers);
        }
    }
    if (change.added) {
        m_numbers.push_back(*change.added);
        m_largest = std::max(m_largest, *change.added);
    }
    markCurrent(connection);
}

void SerialNumbers::forget()
{
    m_known = false;
    m_numbers = {};
    m_largest = 0;
}

void SerialNumbers::markCurrent(sqlite3 *connection)
{
    m_known = true;
    m_totalChanges = sqlite3_total_changes64(connection);
    m_dataVersion = dataVersion(connection);
}
