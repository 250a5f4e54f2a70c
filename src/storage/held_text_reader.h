#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

struct sqlite3;
struct sqlite3_blob;

// Reads the start of a row's title or description of table refs straight from the stored bytes,
// without the rest of the text. A query that selects a text of megabytes copies all of it out of
// the file first, so in a library made mostly of such texts that copy is nearly the whole read.
// ReferenceRowReader asks for the texts here when the read's query selects only their kinds
// (selectKindsSql).
class HeldTextReader
{
public:
    enum Column { Title, Description };

    explicit HeldTextReader(sqlite3 *connection);
    ~HeldTextReader();
    HeldTextReader(const HeldTextReader &) = delete;
    HeldTextReader &operator=(const HeldTextReader &) = delete;

    // Whether the library's texts are long on average (more than `rowBytes` of the file's pages in
    // use per row) and the file is UTF-8, so that reading them here is the quicker way.
    [[nodiscard]] static bool suits(sqlite3 *connection);
    static constexpr qint64 rowBytes = 16 * 1024;
    // SELECT rowid and every column of refs, with typeof() of title and description in their place;
    // empty when the table lacks one of the two.
    [[nodiscard]] static QString selectKindsSql(sqlite3 *connection);

    struct Held
    {
        QByteArray text; // UTF-8, as stored
        bool abridged = false; // only the first `limit` bytes, cut where a character starts
    };
    // The text of that column at that row (which holds text), or its first `limit` bytes;
    // nullopt when it cannot be reached.
    [[nodiscard]] std::optional<Held> read(Column column, qint64 rowid, qsizetype limit);
    [[nodiscard]] sqlite3 *connection() const { return m_connection; }

    // The first `bytes` of UTF-8 text or fewer, cut where a character starts; text holds at least
    // one byte more.
    [[nodiscard]] static QByteArrayView startOfUtf8(QByteArrayView text, qsizetype bytes);

private:
    sqlite3 *m_connection;
    std::array<sqlite3_blob *, 2> m_blobs {}; // by column, moved from row to row
};
