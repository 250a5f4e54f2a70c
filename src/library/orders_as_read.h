#pragma once

#include "library/library_index.h"

#include <QList>
#include <QString>
#include <array>
#include <utility>
#include <vector>

// The dear orders of a library read a part at a time (newest, oldest, title), made as the parts
// come: each part is sorted on its own, and runs of parts are merged two by two as they add up, so
// that once the last part is in only a few merges are left. The orders are those
// LibraryIndex::makeOrder makes of the whole library.
// Used by one thread at a time.
class LibraryIndex::OrdersAsRead
{
public:
    void addPart(const QList<Reference> &rows);
    // `takenFrom` as LibraryIndex::finishRebuild takes it (empty: the rows came in the library's
    // order); the orders are then of the library's positions.
    [[nodiscard]] MadeOrders finish(const std::vector<qsizetype> &takenFrom);

private:
    using TimeItem = std::pair<quint64, int>; // as makeOrder sorts them
    struct TitleItem
    {
        quint64 key = 0;
        quint64 key2 = 0;
        int row = 0;
    };
    template <typename Item> using Runs = std::vector<std::vector<Item>>; // oldest rows first, each sorted

    // Adds a sorted run of the rows after those of the runs before it, merging the last two while
    // the one before is no longer than the last.
    template <typename Item, typename Less>
    static void addRun(Runs<Item> &runs, std::vector<Item> run, const Less &less);
    template <typename Item, typename Less> static void mergeLastTwo(Runs<Item> &runs, const Less &less);
    // The rows of the one run left, at their positions where given; `same` tells equal keys.
    template <typename Item, typename Less, typename Same>
    [[nodiscard]] static QList<int> mergedRows(
        Runs<Item> &runs, const Less &less, const Same &same, const std::vector<int> &positions);

    // Titles alike in both keys are told apart by their whole lowered text; merges compare one
    // run's first against the other's over and over, so the last two lowered are kept.
    [[nodiscard]] bool titleBefore(const TitleItem &a, const TitleItem &b);
    [[nodiscard]] int compareTitles(int a, int b);
    [[nodiscard]] const Reference &reference(int row) const;
    [[nodiscard]] const QString &loweredTitle(int row);

    int m_rows = 0;
    std::vector<QList<Reference>> m_parts; // for the titles of ties
    std::vector<int> m_partStarts;
    Runs<TimeItem> m_newest;
    Runs<TimeItem> m_oldest;
    Runs<TitleItem> m_titles;
    struct Lowered
    {
        int row = -1;
        QString title;
    };
    std::array<Lowered, 2> m_lowered;
    size_t m_lastLowered = 0;
};
