#include "library/byte_search.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether text holds needle's `length` bytes (none when length is below one), its capitals read as
// small letters when Folded.
template <bool Folded> bool equal(const char *text, const char *needle, qsizetype length)
{
    if constexpr (!Folded)
        return length <= 0 || std::memcmp(text, needle, static_cast<size_t>(length)) == 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (ByteSearch::asciiLowered(text[i]) != needle[i])
            return false;
    }
    return true;
}

#if defined(__SSE2__)
// The places among the sixteen bytes from `at` that hold `byte`: it as it is, and `cases` set in
// each byte first. The needle has no capitals, so only a letter of it can match two bytes, and
// for a letter setting the one bit that tells the cases apart reads a capital as its small letter.
__m128i placesOf(const char *at, __m128i byte, __m128i cases)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    return _mm_cmpeq_epi8(_mm_or_si128(bytes, cases), byte);
}

// What to set in the haystack's bytes to compare them with a byte of the needle.
__m128i casesFor(char byte, bool folded)
{
    return _mm_set1_epi8(folded && byte >= 'a' && byte <= 'z' ? 'a' - 'A' : 0);
}
#endif

template <bool Folded>
const char *search(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    if (needleLength == 0)
        return haystack;
    if (needleLength > length)
        return nullptr;
    const qsizetype lastOffset = needleLength - 1;
    const qsizetype places = length - lastOffset; // where the needle can start
    qsizetype i = 0;
#if defined(__SSE2__)
    if (places >= 16) {
        const __m128i first = _mm_set1_epi8(needle[0]);
        const __m128i firstCases = casesFor(needle[0], Folded);
        const __m128i last = _mm_set1_epi8(needle[lastOffset]);
        const __m128i lastCases = casesFor(needle[lastOffset], Folded);
        // The places among the sixteen from `from` that hold the needle's first and last byte;
        // only those are compared in full.
        const auto candidates = [&](qsizetype from) {
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(placesOf(haystack + from, first, firstCases),
                placesOf(haystack + from + lastOffset, last, lastCases))));
        };
        const auto firstHit = [&](qsizetype from, unsigned found) -> const char * {
            for (; found != 0; found &= found - 1) {
                const qsizetype at = from + std::countr_zero(found);
                if (equal<Folded>(haystack + at + 1, needle + 1, needleLength - 2))
                    return haystack + at;
            }
            return nullptr;
        };
        for (; i + 16 <= places; i += 16) {
            if (const char *hit = firstHit(i, candidates(i)))
                return hit;
        }
        if (i == places)
            return nullptr;
        // The last places: the sixteen that end where the haystack does, less those seen already.
        // (Searched one by one, they cost as much as all the rest in a text of a few hundred bytes.)
        const qsizetype from = places - 16;
        return firstHit(from, candidates(from) & (~0U << (i - from)));
    }
#endif
    for (; i < places; ++i) {
        if (equal<Folded>(haystack + i, needle, needleLength))
            return haystack + i;
    }
    return nullptr;
}

} // namespace

const char *ByteSearch::find(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    if (needleLength == 1 && length > 0)
        return static_cast<const char *>(std::memchr(haystack, needle[0], static_cast<size_t>(length)));
    return search<false>(haystack, length, needle, needleLength);
}

const char *ByteSearch::findFolded(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    return search<true>(haystack, length, needle, needleLength);
}
