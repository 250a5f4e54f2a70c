#pragma once

#include "models/reference.h"

#include <QString>
#include <optional>
#include <vector>

class HeldTextReader;
class SqliteStatement;

// Turns rows of a query over table refs into records, on the database thread. Other programs may
// have written the file, so a value of another kind than its column's is read where exactly one
// reading is meant (a whole number stored as text or as 7.0, UTF-8 text stored as a blob, a number
// in a text column); any other value makes the row unreadable rather than guessed at, so that the
// caller can leave it out and leave it alone.
class ReferenceRowReader
{
public:
    // How much of a title or description to read. A text of megabytes (a pasted page, another
    // program's data) costs seconds to convert, index and hold, and nobody reads that much in a
    // card or a field: `Held` reads the first `heldBytes` of such a text and marks the record
    // abridged (see Reference::isTitleAbridged); `Whole` reads everything, for an export.
    enum class Texts { Held, Whole };
    static constexpr qsizetype heldBytes = 64 * 1024;

    // Maps the statement's result columns to the record's; columns the record does not know are
    // skipped.
    explicit ReferenceRowReader(const SqliteStatement &statement, Texts texts = Texts::Held);

    // The record of the statement's current row, or nullopt with `problem` saying which column
    // holds what.
    [[nodiscard]] std::optional<Reference> read(const SqliteStatement &statement, QString &problem) const;
    // Whether the current row has no category (null, or no such column): the record files it
    // under "General", but a grouped count over the column does not count it there.
    [[nodiscard]] bool categoryMissing(const SqliteStatement &statement) const;
    // The current row's sl when SQLite holds it as a whole number (whatever else the row holds).
    [[nodiscard]] std::optional<qint64> integerSl(const SqliteStatement &statement) const;
    // The result column of sl, or -1 when the query has none.
    [[nodiscard]] int slColumn() const { return m_slColumn; }

    // For a query that selects typeof() of title and description in their place, and the rowid
    // (HeldTextReader::selectKindsSql): the texts themselves come from `texts`.
    void takeTextsFrom(HeldTextReader *texts) { m_heldTexts = texts; }

private:
    std::vector<int> m_slots; // per result column: its place in Reference::RowValues, or -1
    Texts m_texts;
    HeldTextReader *m_heldTexts = nullptr;
    int m_rowidColumn = -1;
    int m_categoryColumn = -1;
    int m_slColumn = -1;
};
