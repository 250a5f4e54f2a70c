/*
 * Packs the fields of all rows end to end in one string and finds them again by their end offsets.
 * append adds one offset per column, which is what lets field compute a position from row and
 * column alone.
 */
#include "generated_library.h"

#include <charconv>

namespace {

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

void GeneratedLibrary::reserve(qsizetype rows, qsizetype textBytes)
{
    m_text.reserve(std::size_t(textBytes));
    m_ends.reserve(std::size_t(rows) * ColumnCount);
}

void GeneratedLibrary::append(const Row &row)
{
    for (std::string_view field : row) {
        m_text.append(field);
        m_ends.push_back(m_text.size());
    }
}

// The view points into the buffer, so a later append may leave it dangling.
std::string_view GeneratedLibrary::field(qsizetype row, Column column) const
{
    const std::size_t index = std::size_t(row) * ColumnCount + column;
    // A field begins where the one before it ends, even across rows: row 2, Title is index 2 * 10
    // + 3 = 23 and runs from m_ends[22] to m_ends[23].
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
}

Reference GeneratedLibrary::reference(qsizetype row) const
{
    const std::string_view slText = field(row, Sl);
    qint64 sl = 0;
    // Text that is not a number leaves the serial at 0.
    std::from_chars(slText.data(), slText.data() + slText.size(), sl);
    return Reference(sl, text(field(row, Url)), text(field(row, Title)), text(field(row, Description)),
        text(field(row, Category)), text(field(row, Tags)), field(row, IsFavourite) == "1", text(field(row, Id)),
        Timestamp::parse(text(field(row, CreatedAt))), Timestamp::parse(text(field(row, UpdatedAt))));
}

QList<Reference> GeneratedLibrary::references() const
{
    QList<Reference> references;
    references.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        references.append(reference(row));
    return references;
}
