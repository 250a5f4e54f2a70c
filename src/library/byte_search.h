#pragma once

#include <QtGlobal>

namespace ByteSearch {

// The first place of needle in haystack, or null. Sixteen places at a time are tested for the
// needle's first and last byte together, and only those passing both are compared in full (a
// few times quicker than memmem over the megabytes of a library's search text).
[[nodiscard]] const char *find(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength);
// The same, with the haystack's ASCII capitals read as small letters: the needle, lower-cased, has
// none of them, so this finds it in any case of plain ASCII without a lower-cased copy.
[[nodiscard]] const char *findFolded(
    const char *haystack, qsizetype length, const char *needle, qsizetype needleLength);

} // namespace ByteSearch
