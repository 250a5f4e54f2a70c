#pragma once

#include <QtGlobal>

namespace ByteSearch {

// The byte with A to Z made a to z, and any other as it is (no branch, so loops over it run many
// bytes at a time).
[[nodiscard]] inline char asciiLowered(char byte)
{
    return static_cast<char>(byte + (static_cast<unsigned char>(byte - 'A') < 26 ? 'a' - 'A' : 0));
}

// The first place of needle in haystack, or null. Sixteen places at a time (thirty-two where the
// processor has AVX2) are tested for the needle's first and last byte together, and only those
// passing both are compared in full (a few times quicker than memmem over the megabytes of every
// tag name or a record's few hundred bytes).
[[nodiscard]] const char *find(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength);
// The same, with the haystack's ASCII capitals read as small letters: the needle, lower-cased, has
// none of them, so this finds it in any case of plain ASCII without a lower-cased copy.
[[nodiscard]] const char *findFolded(
    const char *haystack, qsizetype length, const char *needle, qsizetype needleLength);

// Whether the searches above may use blocks of thirty-two bytes where the processor has them (they
// do from the start); false keeps them to blocks of sixteen, so that tests can run both. Returns
// whether the processor has them.
bool allowWideBlocks(bool allowed);

} // namespace ByteSearch
