#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <vector>

// The search text of a library, by position: for each reference the five searched fields
// lower-cased as UTF-8, each closed by a NUL, all in one buffer, so that a search is one pass over
// tens of megabytes. Kept in step with the library one change at a time: text that no longer fits
// its place goes to the end, what is given up is blanked with NULs (which no needle holds), and the
// buffer is rewritten once half of it is blank.
class SearchText
{
public:
    // Empties it, with room for about this many references.
    void clear(qsizetype references);
    // The text of the next reference, made from its fields or copied from another's at a position.
    void append(const Reference &reference);
    void appendFrom(const SearchText &other, qsizetype position);

    void insert(qsizetype position, const Reference &reference);
    void replace(qsizetype position, const Reference &reference);
    void remove(qsizetype position);

    // Whether the text of the reference at position holds needle (which has no NUL).
    [[nodiscard]] bool contains(qsizetype position, const QByteArray &needle) const;
    // For each position, whether its text holds needle (which has no NUL and is not empty).
    [[nodiscard]] std::vector<char> matches(const QByteArray &needle) const;

private:
    struct Span
    {
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    [[nodiscard]] Span write(const Reference &reference);
    void blank(const Span &span);
    void compact();

    QByteArray m_text;
    std::vector<Span> m_spans; // by position
    // Positions in the order of their text in the buffer: a hit at an offset belongs to the last of
    // them whose text starts at or before it.
    std::vector<int> m_order;
    qsizetype m_blank = 0;
};
