#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

// Sorts pairs of a key and a row by key, equal keys by row: the order std::sort gives the pairs.
// A stable radix sort of the keys, eleven bits at a time, for pairs whose rows come in rising
// order (as a list of rows numbered in turn does); a few pairs are sorted as pairs.
void sortByKey(std::vector<std::pair<quint64, int>> &pairs);

// A signed number as a key that orders as the numbers do.
constexpr quint64 orderedKey(qint64 value)
{
    return static_cast<quint64>(value) ^ (quint64(1) << 63);
}
