/*
 * Finds one byte string in another, exactly or with the haystack's ASCII capitals folded. Both
 * forms share a template that picks its block width at run time: thirty-two bytes, sixteen, or one
 * at a time. The block code is included once per width, each time against that namespace's own
 * Blocks and shorter, so a text with too few places for one width passes down to the next narrower
 * search. g_wideBlocks is the only shared state; it decides speed, not results.
 */
#include "library/byte_search.h"

#include <atomic>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Whether text holds needle's `length` bytes (none when length is below one), its capitals read as
// small letters when Folded.
template <bool Folded> bool equal(const char *text, const char *needle, qsizetype length)
{
    // The block search passes needleLength - 2, which is -1 for a one-byte needle; without the
    // test the cast would turn that into a huge size.
    if constexpr (!Folded)
        return length <= 0 || std::memcmp(text, needle, static_cast<size_t>(length)) == 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (ByteSearch::asciiLowered(text[i]) != needle[i])
            return false;
    }
    return true;
}

// Byte by byte: texts shorter than a block, and processors without blocks.
template <bool Folded>
const char *byteByByte(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    for (qsizetype i = 0; i + needleLength <= length; ++i) {
        if (equal<Folded>(haystack + i, needle, needleLength))
            return haystack + i;
    }
    return nullptr;
}

#if defined(__SSE2__)
namespace sixteen {

struct Blocks
{
    static constexpr qsizetype width = 16;
    using Bytes = __m128i;
    static Bytes load(const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }
    static Bytes broadcast(char byte) { return _mm_set1_epi8(byte); }
    static Bytes equalBytes(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
    static Bytes both(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
    static Bytes withBits(Bytes a, Bytes bits) { return _mm_or_si128(a, bits); }
    // Bit n stands for byte n, so the lowest set bit is the leftmost place.
    static unsigned bitsOf(Bytes places) { return static_cast<unsigned>(_mm_movemask_epi8(places)); }
};

template <bool Folded>
const char *shorter(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    return byteByByte<Folded>(haystack, length, needle, needleLength);
}

#include "library/byte_search_blocks.h"

} // namespace sixteen

#if defined(__GNUC__) && defined(__x86_64__)
// Only the code between push and pop is compiled for AVX2; the rest must still run on processors
// without it, which is why the choice is made at run time.
#define NOOKMARK_WIDE_BLOCKS 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace thirtyTwo {

struct Blocks
{
    static constexpr qsizetype width = 32;
    using Bytes = __m256i;
    static Bytes load(const char *at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)); }
    static Bytes broadcast(char byte) { return _mm256_set1_epi8(byte); }
    static Bytes equalBytes(Bytes a, Bytes b) { return _mm256_cmpeq_epi8(a, b); }
    static Bytes both(Bytes a, Bytes b) { return _mm256_and_si256(a, b); }
    static Bytes withBits(Bytes a, Bytes bits) { return _mm256_or_si256(a, bits); }
    static unsigned bitsOf(Bytes places) { return static_cast<unsigned>(_mm256_movemask_epi8(places)); }
};

template <bool Folded>
const char *shorter(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    // With 40 bytes and a needle of 12 there are 29 places: too few for a block of 32, enough for
    // blocks of 16.
    return sixteen::search<Folded>(haystack, length, needle, needleLength);
}

#include "library/byte_search_blocks.h"

} // namespace thirtyTwo
#pragma GCC pop_options
#endif
#endif

// Blocks of thirty-two where the processor has them (allowWideBlocks may turn them off).
std::atomic<bool> g_wideBlocks { [] {
#if defined(NOOKMARK_WIDE_BLOCKS)
    __builtin_cpu_init(); // this runs among the constructors, maybe before the one that does it
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}() };

template <bool Folded>
const char *search(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
#if defined(NOOKMARK_WIDE_BLOCKS)
    // Relaxed order is enough, as no other data is published through the flag and either search
    // gives the same answer.
    if (g_wideBlocks.load(std::memory_order_relaxed))
        return thirtyTwo::search<Folded>(haystack, length, needle, needleLength);
#endif
#if defined(__SSE2__)
    return sixteen::search<Folded>(haystack, length, needle, needleLength);
#else
    return byteByByte<Folded>(haystack, length, needle, needleLength);
#endif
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
    // No memchr shortcut as in find: a needle of "a" has to match both 'a' and 'A'.
    return search<true>(haystack, length, needle, needleLength);
}

bool ByteSearch::allowWideBlocks(bool allowed)
{
    // Initialised on the first call, before the store below can clear the flag, so it keeps what
    // the processor supports and a later call with true can restore it.
    static const bool available = g_wideBlocks.load();
    g_wideBlocks.store(allowed && available);
    return available;
}
