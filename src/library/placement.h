#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

// Puts the items of a list (QList or std::vector) in the places `takenFrom` gives: the item at
// position i afterwards is the one at takenFrom[i] before, for a takenFrom that names every
// position once. Only items out of place move, each once, along the cycles they form.
template <typename List> void placeAsTakenFrom(List &items, const std::vector<qsizetype> &takenFrom)
{
    std::vector<bool> placed(takenFrom.size(), false);
    auto *data = items.data();
    for (size_t i = 0; i < takenFrom.size(); ++i) {
        if (placed[i] || static_cast<size_t>(takenFrom[i]) == i)
            continue;
        auto saved = std::move(data[i]);
        for (size_t at = i;;) {
            const auto from = static_cast<size_t>(takenFrom[at]);
            placed[at] = true;
            if (from == i) {
                data[at] = std::move(saved);
                break;
            }
            data[at] = std::move(data[from]);
            at = from;
        }
    }
}
