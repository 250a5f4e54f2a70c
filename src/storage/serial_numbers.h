#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

struct sqlite3;

// The serial numbers in use in table refs (the whole numbers in column sl, of every row, readable
// or not), kept on the database thread so that an add need not scan the table for the largest.
// Read once (by a scan, or handed over by a full read) and kept current by every write of the
// service. Forgotten, and read again when next needed, as soon as anything else may have changed
// the table: another program (SQLite's data version of the file moved) or a statement of this
// connection that did not say what it did to sl (the connection's count of changed rows moved).
class SerialNumbers
{
public:
    // What a write did to the column: the number of a row it removed or replaced, the number of a
    // row it added. Leaving both out says it changed no serial number.
    struct Change
    {
        std::optional<qint64> removed;
        std::optional<qint64> added;
    };

    // The largest number in use, 0 for none; scans the table when the numbers are not known.
    [[nodiscard]] qint64 largest(sqlite3 *connection);
    // Whether the numbers kept are those of the table now (false before the first read).
    [[nodiscard]] bool isCurrent(sqlite3 *connection) const;
    // Every number in use, from a full read that has just run.
    void loaded(sqlite3 *connection, std::vector<qint64> numbers);
    // After a write: applies its change when the numbers were current before it (`wasCurrent`),
    // else leaves them to be read again.
    void written(sqlite3 *connection, bool wasCurrent, const Change &change);
    void forget();

private:
    void markCurrent(sqlite3 *connection);

    std::vector<qint64> m_numbers; // unordered; equal numbers once each time they are in use
    qint64 m_largest = 0;
    bool m_known = false;
    qint64 m_dataVersion = 0;
    qint64 m_totalChanges = 0;
};
