#include "library/library_index.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Up to eight code units of a lower-cased title as one number that orders as the titles do as
// far as it reaches: a unit below 0xFE counts one more than itself, 0 marks the end, and the first
// unit from 0xFE up ends the key as 0xFF. Equal keys need the whole titles compared.
quint64 titleKey(QStringView lowered)
{
    quint64 key = 0;
    int used = 0;
    for (; used < 8 && used < lowered.size(); ++used) {
        const char16_t unit = lowered.at(used).unicode();
        if (unit >= 0xFE) {
            key = (key << 8) | 0xFF;
            ++used;
            break;
        }
        key = (key << 8) | static_cast<quint64>(unit + 1);
    }
    // Left-align what was read. An empty title reads nothing: its key is 0, and shifting by all 64
    // bits would be undefined.
    return used == 0 ? 0 : key << (8 * (8 - used));
}

quint64 titleKeyOf(const QString &title)
{
    // Plain ASCII lowers unit by unit; anything else takes the full lower-casing, which may
    // change the length.
    std::array<char16_t, 8> head {};
    const qsizetype length = std::min<qsizetype>(8, title.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = title.at(i).unicode();
        if (unit >= 0x80)
            return titleKey(title.toLower());
        head[i] = unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
    }
    return titleKey(QStringView(head.data(), length));
}

// The first place of needle in haystack, or null. Searches run on every keystroke over tens of
// megabytes: sixteen places at a time are tested for the needle's first and last byte together,
// and only those passing both are compared in full (a few times quicker than memmem here).
const char *findBytes(const char *haystack, qsizetype length, const char *needle, qsizetype needleLength)
{
    if (needleLength == 0)
        return haystack;
    if (needleLength > length)
        return nullptr;
    if (needleLength == 1)
        return static_cast<const char *>(std::memchr(haystack, needle[0], static_cast<size_t>(length)));
    const qsizetype lastOffset = needleLength - 1;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[lastOffset]);
    for (; i + lastOffset + 16 <= length; i += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i + lastOffset));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (candidates != 0) {
            const qsizetype at = i + std::countr_zero(candidates);
            if (std::memcmp(haystack + at + 1, needle + 1, static_cast<size_t>(needleLength - 2)) == 0)
                return haystack + at;
            candidates &= candidates - 1;
        }
    }
#endif
    // The rest (or all, without SSE2): each occurrence of the first byte.
    while (i + needleLength <= length) {
        const auto *at = static_cast<const char *>(
            std::memchr(haystack + i, needle[0], static_cast<size_t>(length - needleLength - i + 1)));
        if (!at)
            return nullptr;
        if (std::memcmp(at + 1, needle + 1, static_cast<size_t>(needleLength - 1)) == 0)
            return at;
        i = at - haystack + 1;
    }
    return nullptr;
}

// Appends the field lower-cased as UTF-8, closed by a NUL. Plain ASCII, nearly every field, is
// lowered in place without temporaries.
void appendLowered(QByteArray &buffer, const QString &field)
{
    const qsizetype start = buffer.size();
    buffer.resize(start + field.size() + 1);
    char *out = buffer.data() + start;
    for (const QChar c : field) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            buffer.resize(start);
            buffer.append(field.toLower().toUtf8()).append('\0');
            return;
        }
        *out++ = static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
    }
    *out = '\0';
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

LibraryIndex::Entry LibraryIndex::makeEntry(const Reference &reference, QByteArray &text)
{
    Entry entry { reference, {}, titleKeyOf(reference.title()), reference.createdAt().localMicroseconds(), text.size(),
        0, 0, reference.isYouTube(), reference.isFavourite() };
    appendLowered(text, reference.title());
    appendLowered(text, reference.tags());
    appendLowered(text, reference.category());
    appendLowered(text, reference.description());
    appendLowered(text, reference.url());
    entry.textLength = text.size() - entry.textOffset;
    return entry;
}

LibraryIndex::SortKeys LibraryIndex::keysAffected(const Reference &old, const Reference &changed)
{
    const bool created = old.createdAt() != changed.createdAt();
    return { created, created, old.title() != changed.title(), old.category() != changed.category(),
        old.isFavourite() != changed.isFavourite() };
}

void LibraryIndex::rebuild(const QList<Reference> &library)
{
    // A reload usually brings the same rows in the same order (a favourite toggled, one edit):
    // rows are matched by position first, by id otherwise. While every row keeps its position,
    // the sort orders stay valid except for keys that a changed row touches.
    bool sameLayout = library.size() == m_entries.size();
    SortKeys stale {};
    QHash<QString, qsizetype> previous;
    const auto oldRowOf = [&](qsizetype row, const QString &id) -> qsizetype {
        if (row < m_entries.size() && m_entries.at(row).reference.id() == id)
            return row;
        sameLayout = false;
        if (previous.isEmpty() && !m_entries.isEmpty()) {
            previous.reserve(m_entries.size());
            for (qsizetype i = 0; i < m_entries.size(); ++i)
                previous.insert(m_entries.at(i).reference.id(), i);
        }
        return previous.value(id, -1);
    };

    QList<Entry> entries;
    entries.reserve(library.size());
    QByteArray text;
    text.reserve(std::max<qsizetype>(m_text.size(), library.size() * 320));
    Statistics statistics;
    QHash<QString, int> categoryIds;
    QStringList categoryNames;
    for (qsizetype row = 0; row < library.size(); ++row) {
        const Reference &reference = library.at(row);
        const qsizetype oldRow = oldRowOf(row, reference.id());
        Entry *old = oldRow >= 0 ? &m_entries[oldRow] : nullptr;
        if (old && old->reference == reference) {
            // Copied, not moved: the old entries must stay whole until the lookup by id is built.
            Entry entry = *old;
            // The fresh record replaces the equal old one, so only one copy of the library stays alive.
            entry.reference = reference;
            const qsizetype offset = text.size();
            text.append(m_text.constData() + entry.textOffset, entry.textLength);
            entry.textOffset = offset;
            entries.append(std::move(entry));
        } else {
            if (old && sameLayout) {
                const SortKeys affected = keysAffected(old->reference, reference);
                for (size_t key = 0; key < stale.size(); ++key)
                    stale[key] = stale[key] || affected[key];
            }
            entries.append(makeEntry(reference, text));
        }
        Entry &entry = entries.last();
        auto id = categoryIds.constFind(reference.category());
        if (id == categoryIds.cend()) {
            id = categoryIds.insert(reference.category(), static_cast<int>(categoryNames.size()));
            categoryNames.append(reference.category());
        }
        entry.category = *id;
        statistics.favourites += entry.favourite ? 1 : 0;
        statistics.youTube += entry.youTube ? 1 : 0;
    }
    statistics.categories = static_cast<int>(categoryNames.size());

    m_entries = std::move(entries);
    m_text = std::move(text);
    m_statistics = statistics;
    m_categoryIds = std::move(categoryIds);
    m_categoryNames = std::move(categoryNames);
    for (size_t key = 0; key < m_orders.size(); ++key) {
        if (!sameLayout || stale[key])
            m_orders[key].reset();
    }
    m_lastFilter.reset();
    m_lastResult.clear();
}

const QString &LibraryIndex::lowerTitle(Entry &entry)
{
    if (entry.lowerTitle.isNull())
        entry.lowerTitle = entry.reference.title().toLower();
    return entry.lowerTitle;
}

QList<int> LibraryIndex::titleOrder()
{
    std::vector<std::pair<quint64, int>> keys(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        keys[i] = { m_entries[i].titleKey, i };
    std::sort(keys.begin(), keys.end());
    QList<int> order(m_entries.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
    // Titles whose keys are equal are ordered in full; equal titles keep the load order.
    for (size_t start = 0; start < keys.size();) {
        size_t end = start + 1;
        while (end < keys.size() && keys[end].first == keys[start].first)
            ++end;
        if (end - start > 1) {
            std::sort(order.begin() + start, order.begin() + end, [&](int a, int b) {
                const int compared = lowerTitle(m_entries[a]).compare(lowerTitle(m_entries[b]));
                return compared != 0 ? compared < 0 : a < b;
            });
        }
        start = end;
    }
    return order;
}

QList<int> LibraryIndex::categoryOrder() const
{
    // A few distinct names: rank them, then place every row by its rank (equal categories keep
    // the load order).
    QList<int> byName(m_categoryNames.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [&](int a, int b) { return m_categoryNames[a] < m_categoryNames[b]; });
    std::vector<qsizetype> start(m_categoryNames.size() + 1, 0);
    std::vector<int> rank(m_categoryNames.size());
    for (int i = 0; i < byName.size(); ++i)
        rank[byName[i]] = i;
    for (const Entry &entry : m_entries)
        ++start[rank[entry.category] + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    QList<int> order(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        order[start[rank[m_entries[i].category]]++] = i;
    return order;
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
    case SortKey::Oldest: {
        // The times side by side: sorting them is far quicker than chasing every entry. Equal
        // times keep the load order.
        std::vector<std::pair<qint64, int>> times(e.size());
        for (int i = 0; i < e.size(); ++i)
            times[i] = { key == SortKey::Newest ? -e[i].created : e[i].created, i };
        std::sort(times.begin(), times.end());
        for (int i = 0; i < e.size(); ++i)
            indices[i] = times[i].second;
        break;
    }
    case SortKey::Title:
        indices = titleOrder();
        break;
    case SortKey::Category:
        indices = categoryOrder();
        break;
    case SortKey::Favourite:
        std::stable_partition(indices.begin(), indices.end(), [&](int a) { return e[a].favourite; });
        break;
    }
    order = std::move(indices);
    return *order;
}

int LibraryIndex::categoryIdFor(const Filter &filter) const
{
    return filter.category == QLatin1String("All") ? kAnyCategory : m_categoryIds.value(filter.category, kNoCategory);
}

bool LibraryIndex::passesSettings(const Entry &entry, int categoryId, bool favouritesOnly)
{
    if (categoryId != kAnyCategory && entry.category != categoryId)
        return false;
    return !favouritesOnly || entry.favourite;
}

bool LibraryIndex::textMatches(const Entry &entry, const QByteArray &needle) const
{
    return findBytes(m_text.constData() + entry.textOffset, entry.textLength, needle.constData(), needle.size())
        != nullptr;
}

bool LibraryIndex::fieldsMatch(const Reference &r, const QString &loweredQuery)
{
    for (const QString *field : { &r.title(), &r.tags(), &r.category(), &r.description(), &r.url() }) {
        if (field->toLower().contains(loweredQuery))
            return true;
    }
    return false;
}

QList<int> LibraryIndex::apply(const Filter &filter)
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
        const int categoryId = categoryIdFor(filter);
        std::vector<char> matched;
        if (!needle.isEmpty() && plainQuery) {
            // One pass over the whole text; each hit marks its reference and skips to the next one.
            matched.assign(m_entries.size(), 0);
            const char *start = m_text.constData();
            const char *end = start + m_text.size();
            const char *position = start;
            qsizetype entry = 0;
            while (position < end) {
                const char *hit = findBytes(position, end - position, needle.constData(), needle.size());
                if (!hit)
                    break;
                const qsizetype offset = hit - start;
                while (entry + 1 < m_entries.size() && m_entries.at(entry + 1).textOffset <= offset)
                    ++entry;
                matched[entry] = 1;
                position = start + m_entries.at(entry).textOffset + m_entries.at(entry).textLength;
            }
        }
        result.reserve(order.size());
        for (int index : order) {
            const Entry &entry = m_entries.at(index);
            if (!passesSettings(entry, categoryId, filter.favouritesOnly))
                continue;
            if (!needle.isEmpty() && (plainQuery ? !matched[index] : !fieldsMatch(entry.reference, loweredQuery)))
                continue;
            result.append(index);
        }
    }

    m_lastFilter = filter;
    m_lastResult = result;
    return result;
}

QList<int> LibraryIndex::favouritesAmong(const QList<int> &rows) const
{
    QList<int> favourites;
    for (int row : rows) {
        if (m_entries.at(row).favourite)
            favourites.append(row);
    }
    return favourites;
}
