/*
 * Sorts a library by time and by title while its rows still come in parts, so that only the last
 * merges are left for the end. addPart sorts each part by itself into runs of items that carry
 * their key and a row number counted over all parts, and merges them with earlier runs no longer
 * than they are. finish, called after the last part, merges what remains and turns row numbers
 * into library positions where the rows came in another order. Titles are compared by their two
 * keys first, then byte by byte, and by lowered text only when neither settles it.
 */
#include "library/orders_as_read.h"

#include "library/byte_search.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>

namespace {

// How two titles compare lowered, from their UTF-8 bytes while they are ASCII (where lowering is
// byte by byte and the bytes order as UTF-16 does); nullopt where they differ only past a byte
// beyond ASCII.
std::optional<int> compareAsciiLowered(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // One side beyond ASCII is enough to give up, since such a letter can lower to an ASCII
        // one (the Kelvin sign to k). A difference found earlier still decides: "Cafés" against
        // "cab" gives 1 at the third byte.
        if (((static_cast<unsigned char>(a[i]) | static_cast<unsigned char>(b[i])) & 0x80) != 0)
            return std::nullopt;
        const auto x = static_cast<unsigned char>(ByteSearch::asciiLowered(a[i]));
        const auto y = static_cast<unsigned char>(ByteSearch::asciiLowered(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One is the start of the other; what follows lowers to something, never to nothing.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void LibraryIndex::OrdersAsRead::addPart(const QList<Reference> &rows)
{
    if (rows.isEmpty())
        return;
    QList<Entry> entries;
    entries.reserve(rows.size());
    for (const Reference &reference : rows)
        entries.append(makeEntry(reference));
    const int first = m_rows;
    addRun(m_newest, sortedTimes(entries, true, first), std::less<TimeItem>());
    addRun(m_oldest, sortedTimes(entries, false, first), std::less<TimeItem>());

    std::vector<TitleItem> titles;
    titles.reserve(static_cast<size_t>(entries.size()));
    // titleOrder numbers the rows within the part; adding first makes them count over all parts,
    // as sortedTimes does for the times.
    for (const int row : titleOrder(entries))
        titles.push_back({ entries[row].titleKey, entries[row].titleKey2, first + row });
    // The part has to be stored before its titles are merged, because titleBefore may look up the
    // new rows through reference().
    m_parts.push_back(rows);
    m_partStarts.push_back(first);
    m_rows += static_cast<int>(rows.size());
    addRun(m_titles, std::move(titles), [this](const TitleItem &a, const TitleItem &b) { return titleBefore(a, b); });
}

LibraryIndex::MadeOrders LibraryIndex::OrdersAsRead::finish(const std::vector<qsizetype> &takenFrom)
{
    // Where each row taken went in the library.
    std::vector<int> positions;
    // Turns takenFrom (position to row) into its inverse (row to position): {2, 0, 1} gives {1, 2,
    // 0}. Left empty, the row numbers are the positions already.
    if (!takenFrom.empty()) {
        Q_ASSERT(static_cast<qsizetype>(takenFrom.size()) == m_rows);
        positions.resize(takenFrom.size());
        for (size_t position = 0; position < takenFrom.size(); ++position)
            positions[static_cast<size_t>(takenFrom[position])] = static_cast<int>(position);
    }
    const auto titleLess = [this](const TitleItem &a, const TitleItem &b) { return titleBefore(a, b); };
    const auto sameTitle = [this](const TitleItem &a, const TitleItem &b) {
        return a.key == b.key && a.key2 == b.key2
            && (titlesEqualByKeys(a.key, a.key2) || compareTitles(a.row, b.row) == 0);
    };
    const auto sameTime = [](const TimeItem &a, const TimeItem &b) { return a.first == b.first; };
    // Each order's last merges on a thread of its own.
    QFuture<QList<int>> titles
        = QtConcurrent::run([&] { return mergedRows(m_titles, titleLess, sameTitle, positions); });
    // Each merge changes its own runs and only reads positions, and the lowered titles are used by
    // the title merge alone, so no lock is needed.
    QFuture<QList<int>> oldest
        = QtConcurrent::run([&] { return mergedRows(m_oldest, std::less<TimeItem>(), sameTime, positions); });
    MadeOrders made;
    made.emplace_back(SortKey::Newest, mergedRows(m_newest, std::less<TimeItem>(), sameTime, positions));
    // result() waits for the thread. The lambdas refer to locals of this method, so both must be
    // done before it returns.
    made.emplace_back(SortKey::Oldest, oldest.result());
    made.emplace_back(SortKey::Title, titles.result());
    return made;
}

template <typename Item, typename Less>
void LibraryIndex::OrdersAsRead::addRun(Runs<Item> &runs, std::vector<Item> run, const Less &less)
{
    runs.push_back(std::move(run));
    // Keeps each run longer than the one after it: parts of 100 rows leave 100, then 200, then 200
    // and 100, then 400. Merging every part straight into one long run would move all earlier
    // items each time.
    while (runs.size() >= 2 && runs[runs.size() - 2].size() <= runs.back().size())
        mergeLastTwo(runs, less);
}

template <typename Item, typename Less>
void LibraryIndex::OrdersAsRead::mergeLastTwo(Runs<Item> &runs, const Less &less)
{
    std::vector<Item> last = std::move(runs.back());
    runs.pop_back();
    std::vector<Item> &before = runs.back();
    std::vector<Item> merged(before.size() + last.size());
    std::merge(before.begin(), before.end(), last.begin(), last.end(), merged.begin(), less);
    before = std::move(merged);
}

template <typename Item, typename Less, typename Same>
QList<int> LibraryIndex::OrdersAsRead::mergedRows(
    Runs<Item> &runs, const Less &less, const Same &same, const std::vector<int> &positions)
{
    while (runs.size() >= 2)
        mergeLastTwo(runs, less);
    QList<int> rows;
    if (runs.empty())
        return rows;
    const std::vector<Item> &items = runs.front();
    const auto rowOf = [](const Item &item) {
        if constexpr (std::is_same_v<Item, TimeItem>)
            return item.second;
        else
            return item.row;
    };
    rows.reserve(static_cast<qsizetype>(items.size()));
    if (positions.empty()) {
        for (const Item &item : items)
            rows.append(rowOf(item));
    } else {
        // Rows taken out of the library's order: equal keys are put back in its order.
        size_t alikeFrom = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            rows.append(positions[static_cast<size_t>(rowOf(items[i]))]);
            // A group of equal keys ends here, and nothing past it has been appended yet, so
            // sorting up to the end touches this group alone. With positions {1, 2, 0}, rows 0 and
            // 2 of equal time are appended as 1, 0 and become 0, 1.
            if (i + 1 == items.size() || !same(items[alikeFrom], items[i + 1])) {
                if (i > alikeFrom)
                    std::sort(rows.begin() + static_cast<qsizetype>(alikeFrom), rows.end());
                alikeFrom = i + 1;
            }
        }
    }
    runs.clear();
    return rows;
}

bool LibraryIndex::OrdersAsRead::titleBefore(const TitleItem &a, const TitleItem &b)
{
    if (a.key != b.key)
        return a.key < b.key;
    if (a.key2 != b.key2)
        return a.key2 < b.key2;
    if (!titlesEqualByKeys(a.key, a.key2)) {
        if (const int compared = compareTitles(a.row, b.row); compared != 0)
            return compared < 0;
    }
    return a.row < b.row; // equal titles keep the load order
}

int LibraryIndex::OrdersAsRead::compareTitles(int a, int b)
{
    if (const std::optional<int> compared = compareAsciiLowered(reference(a).titleUtf8(), reference(b).titleUtf8()))
        return *compared;
    const QString &first = loweredTitle(a);
    return first.compare(loweredTitle(b)); // the other slot: `first` stays
}

const Reference &LibraryIndex::OrdersAsRead::reference(int row) const
{
    // The last part starting at or before the row holds it: with starts 0, 100 and 250, row 120 is
    // at 20 in the second part.
    const auto part = std::upper_bound(m_partStarts.cbegin(), m_partStarts.cend(), row) - 1;
    return m_parts[static_cast<size_t>(part - m_partStarts.cbegin())].at(row - *part);
}

const QString &LibraryIndex::OrdersAsRead::loweredTitle(int row)
{
    // A title found here also counts as used last, so the next miss overwrites the other slot. In
    // a merge one side stays while the other advances: row 4 compared with 9, 10 and 11 is lowered
    // once.
    for (size_t slot = 0; slot < m_lowered.size(); ++slot) {
        if (m_lowered[slot].row == row) {
            m_lastLowered = slot;
            return m_lowered[slot].title;
        }
    }
    // The slot not used last.
    m_lastLowered = 1 - m_lastLowered;
    m_lowered[m_lastLowered] = { row, reference(row).title().toLower() };
    return m_lowered[m_lastLowered].title;
}
