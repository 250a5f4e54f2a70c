#pragma once

#include "models/reference.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Rows of table refs as the database holds them, as UTF-8 text in one buffer: a million rows cost
// about their text and one offset per field, so a bench can keep them while the app holds its own.
class GeneratedLibrary
{
public:
    // The columns of table refs, in their order.
    enum Column { Id, Sl, Url, Title, Description, Category, Tags, IsFavourite, CreatedAt, UpdatedAt, ColumnCount };
    using Row = std::array<std::string_view, ColumnCount>;

    void reserve(qsizetype rows, qsizetype textBytes);
    void append(const Row &row);

    [[nodiscard]] qsizetype size() const { return qsizetype(m_ends.size() / ColumnCount); }
    [[nodiscard]] std::string_view field(qsizetype row, Column column) const;
    [[nodiscard]] qsizetype textBytes() const { return qsizetype(m_text.size()); }

    // The rows as the app's records, as a load from the database would give them.
    [[nodiscard]] Reference reference(qsizetype row) const;
    [[nodiscard]] QList<Reference> references() const;

private:
    std::string m_text;
    std::vector<std::uint64_t> m_ends; // where each field ends in m_text, row after row
};
