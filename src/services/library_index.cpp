#include "services/library_index.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

quint64 prefixKey(const QString &text)
{
    quint64 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 16) | (i < text.size() ? text.at(i).unicode() : 0);
    return key;
}

void appendLowered(QByteArray &buffer, const QString &field)
{
    buffer.append(field.toLower().toUtf8());
    buffer.append('\0');
}

} // namespace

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

void LibraryIndex::rebuild(const QList<Reference> &library)
{
    QHash<QString, qsizetype> previous;
    previous.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        previous.insert(m_entries.at(i).reference.id(), i);

    QList<Entry> entries;
    entries.reserve(library.size());
    QByteArray text;
    text.reserve(std::max<qsizetype>(m_text.size(), library.size() * 64));
    for (const Reference &reference : library) {
        const auto found = previous.constFind(reference.id());
        if (found != previous.cend() && m_entries.at(*found).reference == reference) {
            Entry entry = std::move(m_entries[*found]);
            const qsizetype offset = text.size();
            text.append(m_text.constData() + entry.textOffset, entry.textLength);
            entry.textOffset = offset;
            entries.append(std::move(entry));
            continue;
        }
        Entry entry{reference, reference.title().toLower(), 0, prefixKey(reference.category()),
                    reference.createdAt().localMicroseconds(), text.size(), 0};
        entry.titlePrefix = prefixKey(entry.lowerTitle);
        text.append(entry.lowerTitle.toUtf8()).append('\0');
        appendLowered(text, reference.tags());
        appendLowered(text, reference.category());
        appendLowered(text, reference.description());
        appendLowered(text, reference.url());
        entry.textLength = text.size() - entry.textOffset;
        entries.append(std::move(entry));
    }
    m_entries = std::move(entries);
    m_text = std::move(text);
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
        std::sort(indices.begin(), indices.end(), [&](int a, int b) {
            if (e[a].titlePrefix != e[b].titlePrefix)
                return e[a].titlePrefix < e[b].titlePrefix;
            return e[a].lowerTitle < e[b].lowerTitle;
        });
        break;
    case SortKey::Category:
        std::sort(indices.begin(), indices.end(), [&](int a, int b) {
            if (e[a].categoryPrefix != e[b].categoryPrefix)
                return e[a].categoryPrefix < e[b].categoryPrefix;
            return e[a].reference.category() < e[b].reference.category();
        });
        break;
    case SortKey::Favourite:
        std::stable_partition(indices.begin(), indices.end(), [&](int a) { return e[a].reference.isFavourite(); });
        break;
    }
    order = std::move(indices);
    return *order;
}

bool LibraryIndex::passesSettings(const Entry &entry, const Filter &filter) const
{
    if (filter.category != QLatin1String("All") && entry.reference.category() != filter.category)
        return false;
    return !filter.favouritesOnly || entry.reference.isFavourite();
}

bool LibraryIndex::textMatches(const Entry &entry, const QByteArray &needle) const
{
    return memmem(m_text.constData() + entry.textOffset, entry.textLength, needle.constData(), needle.size()) != nullptr;
}

bool LibraryIndex::fieldsMatch(const Reference &r, const QString &loweredQuery)
{
    for (const QString *field : {&r.title(), &r.tags(), &r.category(), &r.description(), &r.url()}) {
        if (field->toLower().contains(loweredQuery))
            return true;
    }
    return false;
}

QList<Reference> LibraryIndex::apply(const Filter &filter)
{
    const QString loweredQuery = filter.query.toLower();
    const QByteArray needle = loweredQuery.toUtf8();
    // A query holding a NUL could match across the field separators: such a query tests each field.
    const bool plainQuery = !loweredQuery.contains(QChar(0));
    const bool narrowing = plainQuery && m_lastFilter && m_lastFilter->category == filter.category
        && m_lastFilter->favouritesOnly == filter.favouritesOnly && m_lastFilter->sortBy == filter.sortBy
        && filter.query.startsWith(m_lastFilter->query);

    QList<int> result;
    if (narrowing) {
        // While only the query grows (typing), every match is among the previous matches, in order.
        result.reserve(m_lastResult.size());
        for (int index : std::as_const(m_lastResult)) {
            if (textMatches(m_entries.at(index), needle))
                result.append(index);
        }
    } else {
        const QList<int> &order = orderFor(sortKeyFor(filter.sortBy));
        std::vector<char> matched;
        if (!needle.isEmpty() && plainQuery) {
            // One pass over the whole text; each hit marks its reference and skips to the next one.
            matched.assign(m_entries.size(), 0);
            const char *start = m_text.constData();
            const char *end = start + m_text.size();
            const char *position = start;
            qsizetype entry = 0;
            while (position < end) {
                const void *hit = memmem(position, end - position, needle.constData(), needle.size());
                if (!hit)
                    break;
                const qsizetype offset = static_cast<const char *>(hit) - start;
                while (entry + 1 < m_entries.size() && m_entries.at(entry + 1).textOffset <= offset)
                    ++entry;
                matched[entry] = 1;
                position = start + m_entries.at(entry).textOffset + m_entries.at(entry).textLength;
            }
        }
        result.reserve(order.size());
        for (int index : order) {
            const Entry &entry = m_entries.at(index);
            if (!passesSettings(entry, filter))
                continue;
            if (!needle.isEmpty() && (plainQuery ? !matched[index] : !fieldsMatch(entry.reference, loweredQuery)))
                continue;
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
