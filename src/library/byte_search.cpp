#include "library/byte_search.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const char *ByteSearch::find(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    if (needleLength == 0)
        return haystack;
    if (needleLength > length)
        return nullptr;
    if (needleLength == 1)
        return static_cast<const char *>(std::memchr(haystack, needle[0], static_cast<size_t>(length)));
    const qsizetype lastOffset = needleLength - 1;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[lastOffset]);
    for (; i + lastOffset + 16 <= length; i += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i + lastOffset));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (candidates != 0) {
            const qsizetype at = i + std::countr_zero(candidates);
            if (std::memcmp(haystack + at + 1, needle + 1, static_cast<size_t>(needleLength - 2)) == 0)
                return haystack + at;
            candidates &= candidates - 1;
        }
    }
#endif
    // The rest (or all, without SSE2): each occurrence of the first byte.
    while (i + needleLength <= length) {
        const auto *at = static_cast<const char *>(
            std::memchr(haystack + i, needle[0], static_cast<size_t>(length - needleLength - i + 1)));
        if (!at)
            return nullptr;
        if (std::memcmp(at + 1, needle + 1, static_cast<size_t>(needleLength - 1)) == 0)
            return at;
        i = at - haystack + 1;
    }
    return nullptr;
}
