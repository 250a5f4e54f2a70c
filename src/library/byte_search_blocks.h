// The block search of ByteSearch, written once for every width of block: included (no guard) by
// byte_search.cpp inside a namespace that first defines
//   struct Blocks { static constexpr qsizetype width; Bytes, load, broadcast, equalBytes, both,
//                   withBits, bitsOf (a bit per byte) };
//   template <bool Folded> const char *shorter(haystack, length, needle, needleLength);
// (the search of a text with fewer places than a block), under the processor options it is
// compiled for.

// What to set in the haystack's bytes to compare them with a byte of the needle: the needle has
// no capitals, so only a letter of it can match two bytes, and for a letter setting the one bit
// that tells the cases apart reads a capital as its small letter.
inline Blocks::Bytes casesFor(char byte, bool folded)
{
    return Blocks::broadcast(folded && byte >= 'a' && byte <= 'z' ? 'a' - 'A' : 0);
}

// The places among the block of bytes from `at` that hold `byte`, `cases` set in each first.
inline Blocks::Bytes placesOf(const char *at, Blocks::Bytes byte, Blocks::Bytes cases)
{
    return Blocks::equalBytes(Blocks::withBits(Blocks::load(at), cases), byte);
}

template <bool Folded>
const char *search(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    if (needleLength == 0)
        return haystack;
    if (needleLength > length)
        return nullptr;
    const qsizetype lastOffset = needleLength - 1;
    const qsizetype places = length - lastOffset; // where the needle can start
    if (places < Blocks::width)
        return shorter<Folded>(haystack, length, needle, needleLength);
    const Blocks::Bytes first = Blocks::broadcast(needle[0]);
    const Blocks::Bytes firstCases = casesFor(needle[0], Folded);
    const Blocks::Bytes last = Blocks::broadcast(needle[lastOffset]);
    const Blocks::Bytes lastCases = casesFor(needle[lastOffset], Folded);
    // The places among the block from `from` that hold the needle's first and last byte; only
    // those are compared in full.
    const auto candidates = [&](qsizetype from) {
        return Blocks::bitsOf(Blocks::both(
            placesOf(haystack + from, first, firstCases), placesOf(haystack + from + lastOffset, last, lastCases)));
    };
    const auto firstHit = [&](qsizetype from, unsigned found) -> const char * {
        for (; found != 0; found &= found - 1) {
            const qsizetype at = from + std::countr_zero(found);
            if (equal<Folded>(haystack + at + 1, needle + 1, needleLength - 2))
                return haystack + at;
        }
        return nullptr;
    };
    qsizetype i = 0;
    for (; i + Blocks::width <= places; i += Blocks::width) {
        if (const char *hit = firstHit(i, candidates(i)))
            return hit;
    }
    if (i == places)
        return nullptr;
    // The last places: the block that ends where the haystack does, less those seen already.
    // (Searched one by one, they cost as much as all the rest in a text of a few hundred bytes.)
    const qsizetype from = places - Blocks::width;
    return firstHit(from, candidates(from) & (~0U << (i - from)));
}
