#include "library/byte_search.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

char folded(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return static_cast<char>(code + (static_cast<unsigned char>(code - 'A') < 26 ? 'a' - 'A' : 0));
}

bool equalFolded(const char *text, const char *needle, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (folded(text[i]) != needle[i])
            return false;
    }
    return true;
}

#if defined(__SSE2__)
// Sixteen bytes with A to Z made a to z. Shifted so that A to Z become the lowest signed bytes, the
// capitals are those below a bound: one compare.
__m128i foldedBytes(__m128i bytes)
{
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
    const __m128i capitals = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
    return _mm_or_si128(bytes, _mm_and_si128(capitals, _mm_set1_epi8('a' - 'A')));
}
#endif

} // namespace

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

const char *ByteSearch::findFolded(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    if (needleLength == 0)
        return haystack;
    if (needleLength > length)
        return nullptr;
    const qsizetype lastOffset = needleLength - 1;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[lastOffset]);
    for (; i + lastOffset + 16 <= length; i += 16) {
        const __m128i starts = foldedBytes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i)));
        const __m128i ends = foldedBytes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i + lastOffset)));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (candidates != 0) {
            const qsizetype at = i + std::countr_zero(candidates);
            if (equalFolded(haystack + at + 1, needle + 1, needleLength - 2))
                return haystack + at;
            candidates &= candidates - 1;
        }
    }
#endif
    for (; i + needleLength <= length; ++i) {
        if (folded(haystack[i]) == needle[0] && equalFolded(haystack + i + 1, needle + 1, needleLength - 1))
            return haystack + i;
    }
    return nullptr;
}
