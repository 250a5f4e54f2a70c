#include "models/key_sort.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t(1) << kDigitBits;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
// Below this many, comparing pairs is quicker than counting digits.
constexpr size_t kRadixFrom = 2048;

size_t digitOf(quint64 key, int digit)
{
    return static_cast<size_t>((key >> (digit * kDigitBits)) & (kBuckets - 1));
}

} // namespace

void sortByKey(std::vector<std::pair<quint64, int>> &pairs)
{
    if (pairs.size() < kRadixFrom) {
        std::sort(pairs.begin(), pairs.end());
        return;
    }
    // Every digit's counts in one pass; a digit that all keys share needs no pass of its own.
    std::vector<std::array<size_t, kBuckets>> counts(kDigits);
    for (const auto &[key, row] : pairs) {
        for (int digit = 0; digit < kDigits; ++digit)
            ++counts[digit][digitOf(key, digit)];
    }
    std::vector<std::pair<quint64, int>> other(pairs.size());
    std::vector<std::pair<quint64, int>> *from = &pairs;
    std::vector<std::pair<quint64, int>> *to = &other;
    for (int digit = 0; digit < kDigits; ++digit) {
        std::array<size_t, kBuckets> &places = counts[digit];
        if (places[digitOf(pairs.front().first, digit)] == pairs.size())
            continue;
        size_t place = 0;
        for (size_t &count : places)
            place += std::exchange(count, place);
        for (const auto &pair : *from)
            (*to)[places[digitOf(pair.first, digit)]++] = pair;
        std::swap(from, to);
    }
    if (from != &pairs)
        pairs.swap(other);
}
