/*
 * Answers filter, search and sort requests on the library without going back to the database.
 * rebuild turns each reference into an Entry and puts the lowered text of all entries into one
 * buffer, m_text, in load order. apply walks a sort order that orderFor builds on first use and
 * caches, and keeps the rows that pass the settings and the search. Results are row numbers in
 * m_entries, so they hold only until the next rebuild.
 */
#include "services/library_index.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Packs the first four UTF-16 units into one number, the first unit highest, padded with zeros:
// "AI" gives 0x0041004900000000. Comparing two keys orders them as the strings would be; equal
// keys need a full comparison.
quint64 prefixKey(const QString &text)
{
    quint64 key = 0;
    for (int i = 0; i < 4; ++i)
        key = (key << 16) | (i < text.size() ? text.at(i).unicode() : 0);
    return key;
}

// Appends the field lower-cased as UTF-8, closed by a NUL. Plain ASCII, nearly every field, is
// lowered in place without temporaries.
void appendLowered(QByteArray &buffer, const QString &field)
{
    // Remembered so that a field with a non-ASCII character can drop its half-written bytes and
    // start over. Its UTF-8 length may differ from field.size(): "é" is one unit but two bytes.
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

// Matching is exact; any unknown key, an empty one included, sorts newest first.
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
    // The initialisers follow the order of Entry's members. The text offset is taken before the
    // fields are appended. The lowered title stays null, which tells prepareTitleKeys that this
    // entry still lacks its title keys.
    Entry entry{reference, {}, 0, prefixKey(reference.category()), reference.createdAt().localMicroseconds(),
                text.size(), 0, reference.isYouTube(), reference.isFavourite()};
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
    // The positions must agree with the numeric values of SortKey, because rebuild uses them to
    // index m_orders. A changed creation time spoils both time orders.
    return {created, created, old.title() != changed.title(), old.category() != changed.category(),
            old.isFavourite() != changed.isFavourite()};
}

void LibraryIndex::rebuild(const QList<Reference> &library)
{
    // A reload usually brings the same rows in the same order (a favourite toggled, one edit):
    // rows are matched by position first, by id otherwise. While every row keeps its position,
    // the sort orders stay valid except for keys that a changed row touches.
    bool sameLayout = library.size() == m_entries.size();
    SortKeys stale{};
    QHash<QString, qsizetype> previous;
    // Returns the row that held this id before, or -1. The first mismatch clears sameLayout for
    // good; the hash is built only then, so an unchanged layout costs no hashing.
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
    QSet<QString> categories;
    for (qsizetype row = 0; row < library.size(); ++row) {
        const Reference &reference = library.at(row);
        const qsizetype oldRow = oldRowOf(row, reference.id());
        Entry *old = oldRow >= 0 ? &m_entries[oldRow] : nullptr;
        // An equal record keeps its lowered text and any title keys already computed, so only new
        // or edited rows are lowered again.
        if (old && old->reference == reference) {
            // Copied, not moved: the old entries must stay whole until the lookup by id is built.
            Entry entry = *old;
            // The fresh record replaces the equal old one, so only one copy of the library stays alive.
            entry.reference = reference;
            const qsizetype offset = text.size();
            text.append(m_text.constData() + entry.textOffset, entry.textLength);
            // Offsets shift when an earlier row changes length: if row 0 grows by 3 bytes, every
            // later entry starts 3 bytes further on.
            entry.textOffset = offset;
            entries.append(std::move(entry));
        } else {
            // Once the layout has changed every order is dropped anyway, so the single keys no
            // longer matter. A row without an old entry has already cleared sameLayout.
            if (old && sameLayout) {
                const SortKeys affected = keysAffected(old->reference, reference);
                for (size_t key = 0; key < stale.size(); ++key)
                    stale[key] = stale[key] || affected[key];
            }
            entries.append(makeEntry(reference, text));
        }
        statistics.favourites += reference.isFavourite() ? 1 : 0;
        statistics.youTube += entries.constLast().youTube ? 1 : 0;
        categories.insert(reference.category());
    }
    statistics.categories = static_cast<int>(categories.size());

    m_entries = std::move(entries);
    m_text = std::move(text);
    m_statistics = statistics;
    for (size_t key = 0; key < m_orders.size(); ++key) {
        // If just one favourite flag differs, only the Favourite order is dropped; the other four
        // are kept.
        if (!sameLayout || stale[key])
            m_orders[key].reset();
    }
    // The last result holds row numbers of the old entries, so apply must not narrow it after a
    // rebuild.
    m_lastFilter.reset();
    m_lastResult.clear();
}

void LibraryIndex::prepareTitleKeys()
{
    for (Entry &entry : m_entries) {
        // Done on the first sort by title, and later only for entries that rebuild made anew.
        if (entry.lowerTitle.isNull()) {
            entry.lowerTitle = entry.reference.title().toLower();
            entry.titlePrefix = prefixKey(entry.lowerTitle);
        }
    }
}

// The returned list lives in the cache and stays valid until rebuild resets it.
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
            times[i] = {key == SortKey::Newest ? -e[i].created : e[i].created, i};
        std::sort(times.begin(), times.end());
        for (int i = 0; i < e.size(); ++i)
            indices[i] = times[i].second;
        break;
    }
    case SortKey::Title:
        prepareTitleKeys();
        std::sort(indices.begin(), indices.end(), [&](int a, int b) {
            // The number settles most comparisons cheaply; the strings are compared only when
            // their first four units agree.
            if (e[a].titlePrefix != e[b].titlePrefix)
                return e[a].titlePrefix < e[b].titlePrefix;
            return e[a].lowerTitle < e[b].lowerTitle;
        });
        break;
    case SortKey::Category:
        // Unlike titles, categories are compared with their letter case.
        std::sort(indices.begin(), indices.end(), [&](int a, int b) {
            if (e[a].categoryPrefix != e[b].categoryPrefix)
                return e[a].categoryPrefix < e[b].categoryPrefix;
            return e[a].reference.category() < e[b].reference.category();
        });
        break;
    case SortKey::Favourite:
        // Favourites first; both groups keep their load order.
        std::stable_partition(indices.begin(), indices.end(), [&](int a) { return e[a].favourite; });
        break;
    }
    order = std::move(indices);
    return *order;
}

bool LibraryIndex::passesSettings(const Entry &entry, const Filter &filter) const
{
    // "All" switches the category test off. Other names must match exactly, letter case included.
    if (filter.category != QLatin1String("All") && entry.reference.category() != filter.category)
        return false;
    return !filter.favouritesOnly || entry.favourite;
}

bool LibraryIndex::textMatches(const Entry &entry, const QByteArray &needle) const
{
    // An empty needle matches every entry, because memmem then returns the start of the text.
    return memmem(m_text.constData() + entry.textOffset, entry.textLength, needle.constData(), needle.size()) != nullptr;
}

// The slower path for queries with a NUL: each field is tested alone, so no match can span two
// fields.
bool LibraryIndex::fieldsMatch(const Reference &r, const QString &loweredQuery)
{
    for (const QString *field : {&r.title(), &r.tags(), &r.category(), &r.description(), &r.url()}) {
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
    // Needs the same category, favourites setting and sort order. Going from "mu" to "mus" narrows
    // the last result; going back to "mu" filters afresh.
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
                // Offsets ascend with the row number, so this cursor only moves forward. With
                // entries at 0 (40 bytes) and 40 (30 bytes), a hit at 45 marks row 1 and the
                // search goes on at 70.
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
            // matched is filled only for a non-empty plain query, so both conditions are tested
            // before it is indexed.
            if (!needle.isEmpty() && (plainQuery ? !matched[index] : !fieldsMatch(entry.reference, loweredQuery)))
                continue;
            result.append(index);
        }
    }

    // Stored together: the next call may narrow this result only if it knows the filter that
    // produced it.
    m_lastFilter = filter;
    m_lastResult = result;
    return result;
}

// The rows must come from the current entries, as apply returns them; their order is kept.
QList<int> LibraryIndex::favouritesAmong(const QList<int> &rows) const
{
    QList<int> favourites;
    for (int row : rows) {
        if (m_entries.at(row).favourite)
            favourites.append(row);
    }
    return favourites;
}
