#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <QList>
#include <vector>

// The search text of a library, by position: each reference's five searched fields, matched
// without regard to case. Plain ASCII, and text whose other characters have no case, is searched
// where the record keeps it, capitals read as small letters on the way; only a reference with
// capitals beyond ASCII keeps a lower-cased copy of its fields (each closed by a NUL). So the
// library's text is in memory once, not twice.
class SearchText
{
public:
    // Empties it, with room for about this many references.
    void clear(qsizetype references);
    // Makes room for the references added after a load, where it has grown without knowing
    // how many there would be.
    void leaveRoomForAdds();
    // The text of the next reference, made from its fields or taken from another's at a position.
    void append(const Reference &reference);
    void appendFrom(const SearchText &other, qsizetype position);
    // Puts the texts in the places takenFrom gives (see placeAsTakenFrom).
    void place(const std::vector<qsizetype> &takenFrom);

    void insert(qsizetype position, const Reference &reference);
    void replace(qsizetype position, const Reference &reference);
    void remove(qsizetype position);

    // Whether the text of the reference at position holds needle (lower-cased UTF-8 without NUL).
    [[nodiscard]] bool contains(qsizetype position, const QByteArray &needle) const;
    // For each position, whether its text holds needle (the same, and not empty).
    [[nodiscard]] std::vector<char> matches(const QByteArray &needle) const;
    // Those of the positions whose text holds needle, in the same order.
    [[nodiscard]] QList<int> matchesAmong(const QList<int> &positions, const QByteArray &needle) const;

private:
    struct Item
    {
        Reference reference;
        QByteArray lowered; // null where folding ASCII capitals lowers the fields
    };
    [[nodiscard]] static Item itemFor(const Reference &reference);
    [[nodiscard]] static bool holds(const Item &item, const QByteArray &needle);
    // Sets matched[position] for the positions from `from` up to `to`.
    void match(const QByteArray &needle, size_t from, size_t to, char *matched) const;

    std::vector<Item> m_items; // by position
};
