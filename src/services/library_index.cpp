#include "services/library_index.h"

#include <algorithm>

LibraryIndex::SortKey LibraryIndex::sortKeyFor(const QString &key)
{
    if (key == QLatin1String("oldest"))
        return SortKey::Oldest;
    if (key == QLatin1String("title"))
        return SortKey::Title;
    if (key == QLatin1String("category"))
        return SortKey::Category;
    if (key == QLatin1String("favourite"))
        return SortKey::Favourite;
    return SortKey::Newest;
}

LibraryIndex::Entry LibraryIndex::makeEntry(const Reference &reference)
{
    Entry entry{reference, {}, reference.title().toLower(), reference.createdAt().localMicroseconds()};
    const QString &title = entry.lowerTitle;
    entry.searchText.reserve(title.size() + reference.tags().size() + reference.category().size()
                             + reference.description().size() + reference.url().size() + 5);
    entry.searchText.append(title).append(QChar(0));
    entry.searchText.append(reference.tags().toLower()).append(QChar(0));
    entry.searchText.append(reference.category().toLower()).append(QChar(0));
    entry.searchText.append(reference.description().toLower()).append(QChar(0));
    entry.searchText.append(reference.url().toLower()).append(QChar(0));
    return entry;
}

void LibraryIndex::rebuild(const QList<Reference> &library)
{
    QHash<QString, qsizetype> previous;
    previous.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        previous.insert(m_entries.at(i).reference.id(), i);

    QList<Entry> entries;
    entries.reserve(library.size());
    for (const Reference &reference : library) {
        const auto found = previous.constFind(reference.id());
        if (found != previous.cend() && m_entries.at(*found).reference == reference)
            entries.append(std::move(m_entries[*found]));
        else
            entries.append(makeEntry(reference));
    }
    m_entries = std::move(entries);
    m_orders = {};
    m_lastFilter.reset();
    m_lastResult.clear();
}

const QList<int> &LibraryIndex::orderFor(SortKey key)
{
    std::optional<QList<int>> &order = m_orders[static_cast<size_t>(key)];
    if (order)
        return *order;
    QList<int> indices(m_entries.size());
    std::iota(indices.begin(), indices.end(), 0);
    const QList<Entry> &e = m_entries;
    switch (key) {
    case SortKey::Newest:
        std::sort(indices.begin(), indices.end(), [&](int a, int b) { return e[a].created > e[b].created; });
        break;
    case SortKey::Oldest:
        std::sort(indices.begin(), indices.end(), [&](int a, int b) { return e[a].created < e[b].created; });
        break;
    case SortKey::Title:
        std::sort(indices.begin(), indices.end(), [&](int a, int b) { return e[a].lowerTitle < e[b].lowerTitle; });
        break;
    case SortKey::Category:
        std::sort(indices.begin(), indices.end(),
                  [&](int a, int b) { return e[a].reference.category() < e[b].reference.category(); });
        break;
    case SortKey::Favourite:
        std::stable_partition(indices.begin(), indices.end(), [&](int a) { return e[a].reference.isFavourite(); });
        break;
    }
    order = std::move(indices);
    return *order;
}

bool LibraryIndex::matches(const Entry &entry, const Filter &filter, const QString &loweredQuery) const
{
    if (filter.category != QLatin1String("All") && entry.reference.category() != filter.category)
        return false;
    if (filter.favouritesOnly && !entry.reference.isFavourite())
        return false;
    if (loweredQuery.isEmpty())
        return true;
    if (!loweredQuery.contains(QChar(0)))
        return entry.searchText.contains(loweredQuery);
    // A query holding a NUL could match across field boundaries: test each field on its own.
    const Reference &r = entry.reference;
    for (const QString *field : {&r.title(), &r.tags(), &r.category(), &r.description(), &r.url()}) {
        if (field->toLower().contains(loweredQuery))
            return true;
    }
    return false;
}

QList<Reference> LibraryIndex::apply(const Filter &filter)
{
    const QString loweredQuery = filter.query.toLower();
    // While only the query grows (typing), every match is among the previous matches, in order.
    const bool narrowing = m_lastFilter && m_lastFilter->category == filter.category
        && m_lastFilter->favouritesOnly == filter.favouritesOnly && m_lastFilter->sortBy == filter.sortBy
        && filter.query.startsWith(m_lastFilter->query) && !filter.query.contains(QChar(0));

    QList<int> result;
    if (narrowing) {
        result.reserve(m_lastResult.size());
        for (int index : std::as_const(m_lastResult)) {
            if (matches(m_entries.at(index), filter, loweredQuery))
                result.append(index);
        }
    } else {
        const QList<int> &order = orderFor(sortKeyFor(filter.sortBy));
        result.reserve(order.size());
        for (int index : order) {
            if (matches(m_entries.at(index), filter, loweredQuery))
                result.append(index);
        }
    }

    QList<Reference> references;
    references.reserve(result.size());
    for (int index : std::as_const(result))
        references.append(m_entries.at(index).reference);
    m_lastFilter = filter;
    m_lastResult = std::move(result);
    return references;
}
