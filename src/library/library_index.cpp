#include "library/library_index.h"

#include "library/byte_search.h"
#include "library/placement.h"
#include "models/key_sort.h"
#include "models/url_normaliser.h"

#include <QHash>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// Closes each name in the text of every tag name, so that a text without it never matches across
// two names.
constexpr char kTagEnd = '\n';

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

// The keys of a title given as UTF-8: of its first eight characters, and of the eight after them
// where the first key holds eight whole ones (else 0). Its first sixteen bytes, when they are
// ASCII, are its first sixteen characters and are lowered one by one; anything else takes the
// full lower-casing, which may change the length.
std::pair<quint64, quint64> titleKeysOf(QByteArrayView title)
{
    std::array<char16_t, 16> head {};
    const qsizetype length = std::min<qsizetype>(16, title.size());
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(title[i]);
        if (byte >= 0x80) {
            const QString lowered = QString::fromUtf8(title).toLower();
            const quint64 first = titleKey(lowered);
            const bool whole = lowered.size() > 8 && (first & 0xFF) != 0 && (first & 0xFF) != 0xFF;
            return { first, whole ? titleKey(QStringView(lowered).sliced(8)) : 0 };
        }
        head[i] = static_cast<unsigned char>(ByteSearch::asciiLowered(title[i]));
    }
    const QStringView units(head.data(), length);
    return { titleKey(units.first(std::min<qsizetype>(8, length))), length > 8 ? titleKey(units.sliced(8)) : 0 };
}

// The rows of sorted pairs of keys and rows, in their order, written from `to` on.
void copyRows(const std::vector<std::pair<quint64, int>> &keys, int *to)
{
    for (const auto &[key, row] : keys)
        *to++ = row;
}

// Calls f(start, end, key) for each run of two or more equal keys in sorted pairs of keys and rows.
template <typename F> void forEachRunOfEqualKeys(const std::vector<std::pair<quint64, int>> &keys, F f)
{
    for (size_t start = 0; start < keys.size();) {
        size_t end = start + 1;
        while (end < keys.size() && keys[end].first == keys[start].first)
            ++end;
        if (end - start > 1)
            f(start, end, keys[start].first);
        start = end;
    }
}

// ASCII blanks around a UTF-8 text trimmed; nullopt when what is left begins or ends with another
// character, which may be a blank of its own (QString::trimmed decides then).
std::optional<QByteArrayView> asciiTrimmed(QByteArrayView text)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    if (!text.isEmpty()
        && (static_cast<unsigned char>(text.front()) >= 0x80 || static_cast<unsigned char>(text.back()) >= 0x80))
        return std::nullopt;
    return text;
}

// The name at `id` in names that follow one another in `bytes`, each starting at its entry of
// `starts`, less `closing` bytes after each.
QByteArrayView nameAt(const QByteArray &bytes, const std::vector<qsizetype> &starts, qsizetype id, qsizetype closing)
{
    const auto at = static_cast<size_t>(id);
    const qsizetype end = at + 1 < starts.size() ? starts[at + 1] : bytes.size();
    return QByteArrayView(bytes).sliced(starts[at], end - starts[at] - closing);
}

// The hash of a name in the tables of tags by name.
size_t nameHash(QByteArrayView name)
{
    return qHash(name, QHashSeed::globalSeed());
}

// A key for a lookup of bytes that are only lent: no copy is made.
QByteArray lentKey(QByteArrayView bytes)
{
    return QByteArray::fromRawData(bytes.data(), bytes.size());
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

LibraryIndex::Entry LibraryIndex::makeEntry(const Reference &reference)
{
    const auto [titleKey, titleKey2] = titleKeysOf(reference.titleUtf8());
    return { reference, titleKey, titleKey2, reference.createdAt().localMicroseconds(), 0, 0, 0, reference.isYouTube(),
        reference.isFavourite(), false };
}

LibraryIndex::SortKeys LibraryIndex::keysAffected(const Reference &old, const Reference &changed)
{
    const bool created = old.createdAt() != changed.createdAt();
    return { created, created, old.title() != changed.title(), old.category() != changed.category(),
        old.isFavourite() != changed.isFavourite() };
}

void LibraryIndex::rebuild(const QList<Reference> &library, const QList<qsizetype> &categoryMissing)
{
    beginRebuild(library.size());
    rebuildPart(library, categoryMissing);
    finishRebuild();
}

void LibraryIndex::beginRebuild(qsizetype expectedRows)
{
    Rebuild &r = m_rebuild.emplace();
    r.entries.reserve(expectedRows);
    r.idHashes.reserve(static_cast<size_t>(expectedRows));
    r.favourites.reserve(static_cast<size_t>(expectedRows));
    r.text.clear(expectedRows);
    r.tagsBefore = m_tagsByLowerName.size();
    m_statistics = {};
    m_categoryIds.clear();
    m_categoryNames.clear();
    m_categorySizes.clear();
    m_categoryCounts.clear();
    std::fill(m_tagCounts.begin(), m_tagCounts.end(), 0);
}

void LibraryIndex::rebuildPart(const QList<Reference> &rows, const QList<qsizetype> &categoryMissing)
{
    // A reload usually brings the same rows in the same order (a favourite toggled, one edit):
    // rows are matched by position first, by id otherwise. While every row keeps its position,
    // the sort orders stay valid except for keys that a changed row touches.
    Rebuild &r = *m_rebuild;
    const auto oldRowOf = [&](qsizetype row, QByteArrayView id) -> qsizetype {
        if (row < m_entries.size() && m_entries.at(row).reference.idUtf8() == id)
            return row;
        r.sameLayout = false;
        if (r.previous.isEmpty() && !m_entries.isEmpty()) {
            r.previous.reserve(m_entries.size());
            for (qsizetype i = 0; i < m_entries.size(); ++i)
                r.previous.insert(m_entries.at(i).reference.idUtf8().toByteArray(), i);
        }
        return r.previous.value(lentKey(id), -1);
    };

    auto missing = categoryMissing.cbegin();
    for (qsizetype part = 0; part < rows.size(); ++part) {
        const qsizetype row = r.entries.size();
        const Reference &reference = rows.at(part);
        const qsizetype oldRow = oldRowOf(row, reference.idUtf8());
        Entry *old = oldRow >= 0 ? &m_entries[oldRow] : nullptr;
        if (old && old->reference == reference) {
            // Copied, not moved: the old entries must stay whole until the lookup by id is built.
            Entry entry = *old;
            // The fresh record replaces the equal old one, so only one copy of the library stays alive.
            entry.reference = reference;
            r.entries.append(std::move(entry));
            r.text.appendFrom(m_text, oldRow);
        } else {
            if (old && r.sameLayout) {
                const SortKeys affected = keysAffected(old->reference, reference);
                for (size_t key = 0; key < r.stale.size(); ++key)
                    r.stale[key] = r.stale[key] || affected[key];
            }
            r.entries.append(makeEntry(reference));
            indexTags(r.entries.last());
            r.text.append(reference);
        }
        Entry &entry = r.entries.last();
        r.idHashes.push_back(qHash(reference.idUtf8()));
        r.favourites.push_back(entry.favourite);
        entry.categoryMissing = missing != categoryMissing.cend() && *missing == part;
        if (entry.categoryMissing)
            ++missing;
        entry.category = internCategory(reference.categoryUtf8());
        count(entry, 1);
    }
}

void LibraryIndex::finishRebuild(const std::vector<qsizetype> &takenFrom)
{
    ++m_generation;
    std::optional<Rebuild> done = std::exchange(m_rebuild, std::nullopt);
    // The tags' order by name (50 ms for the 300,000 tags of a million references) on another
    // thread, while this one puts the rest in place: it touches nothing else.
    QFuture<void> tagsSorted;
    if (m_tagCounts.size() != done->tagsBefore)
        tagsSorted = QtConcurrent::run([this] { sortTagsByLowerName(); });
    if (!takenFrom.empty()) {
        // Nothing of what the index holds depends on the order its rows came in but the rows'
        // positions: ids of tags and categories are only names, and the counts are sums.
        Q_ASSERT(m_entries.isEmpty() && static_cast<qsizetype>(takenFrom.size()) == done->entries.size());
        placeAsTakenFrom(done->entries, takenFrom);
        placeAsTakenFrom(done->idHashes, takenFrom);
        placeAsTakenFrom(done->favourites, takenFrom);
        done->text.place(takenFrom);
        done->sameLayout = false;
    }
    const bool sameLayout = done->sameLayout && done->entries.size() == m_entries.size();
    // The lists of the entries replaced are all given up now; a fresh index has none.
    const bool listsGivenUp = !m_entries.isEmpty() || m_tagListsGivenUp > 0;
    m_entries = std::move(done->entries);
    if (listsGivenUp)
        compactTagLists();
    m_idHashes = std::move(done->idHashes);
    m_favourites = std::move(done->favourites);
    m_text = std::move(done->text);
    m_text.leaveRoomForAdds();
    for (size_t key = 0; key < m_orders.size(); ++key) {
        if (!sameLayout || done->stale[key])
            m_orders[key].reset();
    }
    m_lastFilter.reset();
    m_lastResult.clear();
    m_byUrl.reset();
    tagsSorted.waitForFinished();
}

int LibraryIndex::internCategory(QByteArrayView name)
{
    if (const auto known = m_categoryIds.constFind(lentKey(name)); known != m_categoryIds.cend())
        return *known;
    const int id = static_cast<int>(m_categoryNames.size());
    m_categoryIds.insert(name.toByteArray(), id);
    m_categoryNames.append(QString::fromUtf8(name));
    m_categorySizes.push_back(0);
    m_categoryCounts.push_back(0);
    return id;
}

int LibraryIndex::internTag(const QString &tag)
{
    return internTag(QByteArrayView(tag.toUtf8()));
}

int LibraryIndex::internTag(QByteArrayView tag)
{
    const size_t hash = nameHash(tag);
    if (const int known = m_tagIds.find(hash, [&](int id) { return tagName(id) == tag; }); known >= 0)
        return known;
    const int id = static_cast<int>(m_tagCounts.size());
    const QByteArray lowerBytes = QString::fromUtf8(tag).toLower().toUtf8();
    int folded = foldedTagIdOfLowered(lowerBytes);
    if (folded == kNoTag) {
        folded = id;
        m_foldedTagIds.insert(nameHash(lowerBytes), id);
    }
    m_tagIds.insert(hash, id);
    m_tagNameStarts.push_back(m_tagNameBytes.size());
    m_tagNameBytes.append(tag);
    m_tagByteStarts.push_back(m_lowerTagBytes.size());
    m_lowerTagBytes.append(lowerBytes).append(kTagEnd);
    m_tagCounts.push_back(0);
    m_tagFolded.push_back(folded);
    if (!m_rebuild) {
        const auto at = std::lower_bound(m_tagsByLowerName.cbegin(), m_tagsByLowerName.cend(),
            QByteArrayView(lowerBytes), [this](int each, QByteArrayView name) { return lowerTagName(each) < name; });
        m_tagsByLowerName.insert(at, id);
    }
    return id;
}

void LibraryIndex::sortTagsByLowerName()
{
    // By the first eight bytes of each name as one number (the bytes compared as unsigned, names
    // shorter than eight filled with zeros), then names whose numbers are equal in full.
    std::vector<std::pair<quint64, int>> keys(m_tagCounts.size());
    for (size_t id = 0; id < keys.size(); ++id) {
        const QByteArrayView name = lowerTagName(static_cast<qsizetype>(id));
        quint64 key = 0;
        for (qsizetype i = 0; i < 8; ++i)
            key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
        keys[id] = { key, static_cast<int>(id) };
    }
    sortByKey(keys);
    m_tagsByLowerName.resize(keys.size());
    copyRows(keys, m_tagsByLowerName.data());
    forEachRunOfEqualKeys(keys, [this](size_t start, size_t end, quint64) {
        std::sort(m_tagsByLowerName.begin() + static_cast<qsizetype>(start),
            m_tagsByLowerName.begin() + static_cast<qsizetype>(end),
            [this](int a, int b) { return lowerTagName(a) < lowerTagName(b); });
    });
}

int LibraryIndex::internTagPiece(QByteArrayView piece)
{
    if (const std::optional<QByteArrayView> trimmed = asciiTrimmed(piece))
        return trimmed->isEmpty() ? -1 : internTag(*trimmed);
    const QString tag = QString::fromUtf8(piece).trimmed();
    return tag.isEmpty() ? -1 : internTag(tag);
}

void LibraryIndex::indexTags(Entry &entry)
{
    const size_t at = m_tagLists.size();
    // The tags as Reference::tagList gives them, read from the stored bytes: a tag seen before is
    // found by them without a string made.
    const QByteArrayView all = entry.reference.tagsUtf8();
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf(',', start);
        if (end < 0)
            end = all.size();
        const int id = internTagPiece(all.sliced(start, end - start));
        // "a, a" carries the tag once.
        if (id >= 0
            && std::find(m_tagLists.cbegin() + static_cast<qsizetype>(at), m_tagLists.cend(), id) == m_tagLists.cend())
            m_tagLists.push_back(id);
        start = end + 1;
    }
    entry.tagsAt = static_cast<quint32>(at);
    entry.tagCount = static_cast<quint32>(m_tagLists.size() - at);
}

std::span<const int> LibraryIndex::tagsOf(const Entry &entry) const
{
    return { m_tagLists.data() + entry.tagsAt, entry.tagCount };
}

void LibraryIndex::giveUpTags(size_t ids)
{
    m_tagListsGivenUp += ids;
    if (m_tagListsGivenUp * 2 > m_tagLists.size())
        compactTagLists();
}

void LibraryIndex::compactTagLists()
{
    std::vector<int> lists;
    lists.reserve(m_tagLists.size() - std::min(m_tagListsGivenUp, m_tagLists.size()));
    for (Entry &entry : m_entries) {
        const std::span<const int> tags = tagsOf(entry);
        entry.tagsAt = static_cast<quint32>(lists.size());
        lists.insert(lists.end(), tags.begin(), tags.end());
    }
    m_tagLists = std::move(lists);
    m_tagListsGivenUp = 0;
}

void LibraryIndex::count(const Entry &entry, int delta)
{
    for (int tag : tagsOf(entry))
        m_tagCounts[tag] += delta;
    m_statistics.favourites += entry.favourite ? delta : 0;
    m_statistics.youTube += entry.youTube ? delta : 0;
    int &size = m_categorySizes[entry.category];
    m_statistics.categories += (size == 0 ? 1 : 0);
    size += delta;
    m_statistics.categories -= (size == 0 ? 1 : 0);
    if (!entry.categoryMissing)
        m_categoryCounts[entry.category] += delta;
}

CategoryCounts LibraryIndex::categoryCounts() const
{
    CategoryCounts counts;
    for (size_t id = 0; id < m_categoryCounts.size(); ++id) {
        if (m_categoryCounts[id] > 0)
            counts.append({ m_categoryNames.at(static_cast<qsizetype>(id)), m_categoryCounts[id] });
    }
    std::sort(counts.begin(), counts.end(),
        [](const auto &a, const auto &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    return counts;
}

qsizetype LibraryIndex::positionOf(const QString &id) const
{
    const QByteArray utf8 = id.toUtf8();
    const size_t hash = qHash(QByteArrayView(utf8));
    for (size_t i = 0; i < m_idHashes.size(); ++i) {
        if (m_idHashes[i] == hash && m_entries.at(static_cast<qsizetype>(i)).reference.idUtf8() == utf8)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

QMultiHash<QString, Reference> &LibraryIndex::urlTable()
{
    if (!m_byUrl) {
        m_byUrl.emplace();
        m_byUrl->reserve(m_entries.size());
        for (const Entry &entry : std::as_const(m_entries))
            addUrl(entry.reference);
    }
    return *m_byUrl;
}

QList<Reference> LibraryIndex::withSameUrl(const QString &url)
{
    return urlTable().values(UrlNormaliser::normalise(url));
}

bool LibraryIndex::hasNormalisedUrl(const QString &normalised)
{
    return urlTable().contains(normalised);
}

void LibraryIndex::addUrl(const Reference &reference)
{
    if (m_byUrl)
        m_byUrl->insert(UrlNormaliser::normalise(reference.url()), reference);
}

void LibraryIndex::dropUrl(const Reference &reference)
{
    if (!m_byUrl)
        return;
    const QString key = UrlNormaliser::normalise(reference.url());
    for (auto it = m_byUrl->find(key); it != m_byUrl->end() && it.key() == key; ++it) {
        if (it->id() == reference.id()) {
            m_byUrl->erase(it);
            return;
        }
    }
}

namespace {

// Takes position out of rows; with shift, the positions after it move down one (it left the library).
void dropPosition(QList<int> &rows, int position, bool shift)
{
    int *data = rows.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = data[i];
        if (row != position)
            data[kept++] = shift && row > position ? row - 1 : row;
    }
    rows.resize(kept);
}

// The positions from position on move up one (a reference came in there).
void shiftFrom(QList<int> &rows, int position)
{
    for (int &row : rows) {
        if (row >= position)
            ++row;
    }
}

} // namespace

void LibraryIndex::insert(qsizetype at, const Reference &reference, bool categoryMissing)
{
    ++m_generation;
    const int position = static_cast<int>(at);
    Entry entry = makeEntry(reference);
    indexTags(entry);
    entry.categoryMissing = categoryMissing;
    entry.category = internCategory(reference.categoryUtf8());
    count(entry, 1);
    m_entries.insert(position, std::move(entry));
    m_idHashes.insert(m_idHashes.begin() + position, qHash(reference.idUtf8()));
    m_favourites.insert(m_favourites.begin() + position, reference.isFavourite());
    m_text.insert(position, reference);
    addUrl(reference);
    if (position + 1 < m_entries.size()) {
        for (std::optional<QList<int>> &order : m_orders) {
            if (order)
                shiftFrom(*order, position);
        }
        shiftFrom(m_lastResult, position);
    }
    for (size_t key = 0; key < m_orders.size(); ++key) {
        if (m_orders[key])
            insertSorted(*m_orders[key], static_cast<SortKey>(key), position);
    }
    if (m_lastFilter && passes(position, *m_lastFilter))
        insertSorted(m_lastResult, sortKeyFor(m_lastFilter->sortBy), position);
}

void LibraryIndex::replace(qsizetype at, const Reference &reference, bool categoryMissing)
{
    const int position = static_cast<int>(at);
    Entry &entry = m_entries[position];
    if (entry.reference == reference && entry.categoryMissing == categoryMissing) {
        entry.reference = reference; // keeps one copy of the record alive
        return;
    }
    ++m_generation;
    const SortKeys affected = keysAffected(entry.reference, reference);
    const bool wasShown = m_lastFilter && passes(position, *m_lastFilter);
    dropUrl(entry.reference);
    addUrl(reference);
    count(entry, -1);
    const quint32 tagsGivenUp = entry.tagCount;
    entry = makeEntry(reference);
    indexTags(entry);
    entry.categoryMissing = categoryMissing;
    entry.category = internCategory(reference.categoryUtf8());
    count(entry, 1);
    giveUpTags(tagsGivenUp);
    m_favourites[static_cast<size_t>(position)] = entry.favourite;
    m_text.replace(position, reference);

    for (size_t key = 0; key < m_orders.size(); ++key) {
        if (m_orders[key] && affected[key]) {
            dropPosition(*m_orders[key], position, false);
            insertSorted(*m_orders[key], static_cast<SortKey>(key), position);
        }
    }
    if (m_lastFilter) {
        const bool shown = passes(position, *m_lastFilter);
        const SortKey key = sortKeyFor(m_lastFilter->sortBy);
        if (wasShown && (!shown || affected[static_cast<size_t>(key)]))
            dropPosition(m_lastResult, position, false);
        if (shown && (!wasShown || affected[static_cast<size_t>(key)]))
            insertSorted(m_lastResult, key, position);
    }
}

void LibraryIndex::remove(qsizetype at)
{
    ++m_generation;
    const int position = static_cast<int>(at);
    count(m_entries.at(position), -1);
    dropUrl(m_entries.at(position).reference);
    const quint32 tagsGivenUp = m_entries.at(position).tagCount;
    m_entries.remove(position);
    giveUpTags(tagsGivenUp);
    m_idHashes.erase(m_idHashes.begin() + position);
    m_favourites.erase(m_favourites.begin() + position);
    m_text.remove(position);
    for (std::optional<QList<int>> &order : m_orders) {
        if (order)
            dropPosition(*order, position, true);
    }
    dropPosition(m_lastResult, position, true);
}

bool LibraryIndex::before(SortKey key, int a, int b) const
{
    const Entry &x = m_entries[a];
    const Entry &y = m_entries[b];
    switch (key) {
    case SortKey::Newest:
        if (x.created != y.created)
            return x.created > y.created;
        break;
    case SortKey::Oldest:
        if (x.created != y.created)
            return x.created < y.created;
        break;
    case SortKey::Title:
        if (x.titleKey != y.titleKey)
            return x.titleKey < y.titleKey;
        if (x.titleKey2 != y.titleKey2)
            return x.titleKey2 < y.titleKey2;
        if (const int compared = x.reference.title().toLower().compare(y.reference.title().toLower()); compared != 0)
            return compared < 0;
        break;
    case SortKey::Category:
        if (x.category != y.category)
            return m_categoryNames.at(x.category) < m_categoryNames.at(y.category);
        break;
    case SortKey::Favourite:
        if (x.favourite != y.favourite)
            return x.favourite;
        break;
    }
    return a < b;
}

void LibraryIndex::insertSorted(QList<int> &rows, SortKey key, int position)
{
    const auto at = std::lower_bound(
        rows.begin(), rows.end(), position, [&](int row, int value) { return before(key, row, value); });
    rows.insert(at, position);
}

namespace {

// Where the title keys of equal titleKey stop telling titles apart: at a unit from 0xFE up, or
// after eight.
qsizetype alikeUpTo(quint64 titleKey)
{
    for (int unit = 0; unit < 8; ++unit) {
        if (((titleKey >> (8 * (7 - unit))) & 0xFF) == 0xFF)
            return unit;
    }
    return 8;
}

} // namespace

// The lowered title of a row as UTF-16 units, read from its bytes where they are ASCII that far
// and from its title lowered in full (made once) where not.
class LibraryIndex::LoweredTitles
{
public:
    explicit LoweredTitles(const QList<Entry> &entries)
        : m_entries(entries)
    {
    }

    // Four units from `offset` on as one number, each counted one more than itself and 0 after
    // the end, so that chunks order as the titles do from there; nullopt for a unit of 0xFFFF,
    // which has no place in it.
    std::optional<quint64> chunk(int row, qsizetype offset)
    {
        const QByteArrayView bytes = m_entries[row].reference.titleUtf8();
        const qsizetype end = std::min(bytes.size(), offset + 4);
        bool ascii = true;
        for (qsizetype i = 0; i < end && ascii; ++i)
            ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
        const QStringView units = ascii ? QStringView() : QStringView(lowered(row));
        quint64 key = 0;
        for (qsizetype i = offset; i < offset + 4; ++i) {
            quint64 unit = 0;
            if (ascii && i < end)
                unit = static_cast<unsigned char>(ByteSearch::asciiLowered(bytes[i])) + 1;
            else if (!ascii && i < units.size())
                unit = units[i].unicode() + 1;
            if (unit > 0xFFFF)
                return std::nullopt;
            key = (key << 16) | unit;
        }
        return key;
    }

    const QString &lowered(int row)
    {
        auto made = m_lowered.find(row);
        if (made == m_lowered.end())
            made = m_lowered.insert(row, m_entries[row].reference.title().toLower());
        return *made;
    }

private:
    const QList<Entry> &m_entries;
    QHash<int, QString> m_lowered;
};

QList<int> LibraryIndex::titleOrder(const QList<Entry> &entries)
{
    std::vector<std::pair<quint64, int>> keys(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        keys[i] = { entries[i].titleKey, i };
    sortByKey(keys);
    QList<int> order(entries.size());
    copyRows(keys, order.data());
    // Titles whose keys are equal are ordered by their second keys, then further; equal titles
    // keep the load order. (Titles that end within a key are equal.)
    LoweredTitles titles(entries);
    forEachRunOfEqualKeys(keys, [&](size_t start, size_t end, quint64 key) {
        const std::span<int> rows(order.data() + start, end - start);
        const qsizetype alike = alikeUpTo(key);
        if (alike < 8) {
            orderAlikeTitles(rows, alike, titles);
            return;
        }
        if ((key & 0xFF) == 0)
            return;
        std::vector<std::pair<quint64, int>> second;
        second.reserve(rows.size());
        for (const int row : rows)
            second.emplace_back(entries[row].titleKey2, row);
        sortByKey(second);
        copyRows(second, rows.data());
        forEachRunOfEqualKeys(second, [&](size_t from, size_t to, quint64 key2) {
            if (!titlesEqualByKeys(key, key2))
                orderAlikeTitles(rows.subspan(from, to - from), 8 + alikeUpTo(key2), titles);
        });
    });
    return order;
}

bool LibraryIndex::titlesEqualByKeys(quint64 titleKey, quint64 titleKey2)
{
    // A key ends its title where its last unit is 0, and tells nothing from a unit of 0xFE up.
    if (alikeUpTo(titleKey) < 8)
        return false;
    if ((titleKey & 0xFF) == 0)
        return true;
    return alikeUpTo(titleKey2) == 8 && (titleKey2 & 0xFF) == 0;
}

void LibraryIndex::orderAlikeTitles(std::span<int> rows, qsizetype offset, LoweredTitles &titles)
{
    std::vector<std::pair<quint64, int>> keys;
    keys.reserve(rows.size());
    for (const int row : rows) {
        const std::optional<quint64> key = titles.chunk(row, offset);
        if (!key) {
            // Lower-cased once per title, not once per comparison.
            std::vector<std::pair<QString, int>> whole;
            whole.reserve(rows.size());
            for (const int each : rows)
                whole.emplace_back(titles.lowered(each), each);
            std::sort(whole.begin(), whole.end());
            for (size_t i = 0; i < whole.size(); ++i)
                rows[i] = whole[i].second;
            return;
        }
        keys.emplace_back(*key, row);
    }
    sortByKey(keys);
    copyRows(keys, rows.data());
    forEachRunOfEqualKeys(keys, [&](size_t start, size_t end, quint64 key) {
        // A chunk that ends within itself ends the titles: they are equal.
        if ((key & 0xFFFF) != 0)
            orderAlikeTitles(rows.subspan(start, end - start), offset + 4, titles);
    });
}

QList<int> LibraryIndex::categoryOrder(const QList<Entry> &entries, const QStringList &categoryNames)
{
    // A few distinct names: rank them, then place every row by its rank (equal categories keep
    // the load order).
    QList<int> byName(categoryNames.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [&](int a, int b) { return categoryNames[a] < categoryNames[b]; });
    std::vector<qsizetype> start(categoryNames.size() + 1, 0);
    std::vector<int> rank(categoryNames.size());
    for (int i = 0; i < byName.size(); ++i)
        rank[byName[i]] = i;
    for (const Entry &entry : entries)
        ++start[rank[entry.category] + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    QList<int> order(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        order[start[rank[entries[i].category]]++] = i;
    return order;
}

const QList<int> &LibraryIndex::orderFor(SortKey key)
{
    std::optional<QList<int>> &order = m_orders[static_cast<size_t>(key)];
    if (!order)
        order = makeOrder(key, m_entries, m_categoryNames);
    return *order;
}

std::vector<std::pair<quint64, int>> LibraryIndex::sortedTimes(const QList<Entry> &entries, bool newest, int firstRow)
{
    // The times side by side: sorting them is far quicker than chasing every entry. Equal times
    // keep the load order.
    std::vector<std::pair<quint64, int>> times(static_cast<size_t>(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        times[i] = { orderedKey(newest ? -entries[i].created : entries[i].created), firstRow + i };
    sortByKey(times);
    return times;
}

QList<int> LibraryIndex::makeOrder(SortKey key, const QList<Entry> &e, const QStringList &categoryNames)
{
    QList<int> indices(e.size());
    std::iota(indices.begin(), indices.end(), 0);
    switch (key) {
    case SortKey::Newest:
    case SortKey::Oldest:
        copyRows(sortedTimes(e, key == SortKey::Newest, 0), indices.data());
        break;
    case SortKey::Title:
        indices = titleOrder(e);
        break;
    case SortKey::Category:
        indices = categoryOrder(e, categoryNames);
        break;
    case SortKey::Favourite:
        std::stable_partition(indices.begin(), indices.end(), [&](int a) { return e[a].favourite; });
        break;
    }
    return indices;
}

std::optional<LibraryIndex::OrdersToMake> LibraryIndex::ordersToMake() const
{
    std::vector<SortKey> missing;
    for (size_t key = 0; key < m_orders.size(); ++key) {
        if (!m_orders[key])
            missing.push_back(static_cast<SortKey>(key));
    }
    if (missing.empty() || m_entries.isEmpty())
        return std::nullopt;
    // Shared with the index here, and copied where the orders are made: while the entries are
    // shared, a change of the index copies them all on its own thread.
    return OrdersToMake { m_generation, [entries = m_entries, names = m_categoryNames, missing]() mutable {
                             QList<Entry> own = std::exchange(entries, {});
                             own.detach();
                             MadeOrders made;
                             for (const SortKey key : missing)
                                 made.emplace_back(key, makeOrder(key, own, names));
                             return made;
                         } };
}

void LibraryIndex::takeOrders(quint64 generation, MadeOrders orders)
{
    if (generation != m_generation)
        return; // made from what the index no longer holds
    keepMissingOrders(std::move(orders));
}

void LibraryIndex::completeOrders(MadeOrders made)
{
    keepMissingOrders(std::move(made));
    for (size_t key = 0; key < m_orders.size(); ++key)
        (void)orderFor(static_cast<SortKey>(key));
}

void LibraryIndex::keepMissingOrders(MadeOrders orders)
{
    for (auto &[key, order] : orders) {
        std::optional<QList<int>> &kept = m_orders[static_cast<size_t>(key)];
        if (!kept)
            kept = std::move(order);
    }
}

LibraryIndex::Settings LibraryIndex::settingsFor(const Filter &filter) const
{
    Settings settings;
    if (filter.category != QLatin1String("All"))
        settings.categoryId = m_categoryIds.value(filter.category.toUtf8(), kNoCategory);
    settings.favouritesOnly = filter.favouritesOnly;
    if (!filter.tag.isEmpty())
        settings.tagId = foldedTagId(filter.tag);
    return settings;
}

bool LibraryIndex::passesSettings(const Entry &entry, const Settings &settings) const
{
    if (settings.categoryId != kAnyCategory && entry.category != settings.categoryId)
        return false;
    if (settings.favouritesOnly && !entry.favourite)
        return false;
    if (settings.tagId == kAnyTag)
        return true;
    const std::span<const int> tags = tagsOf(entry);
    return std::any_of(tags.begin(), tags.end(), [&](int tag) { return m_tagFolded[tag] == settings.tagId; });
}

bool LibraryIndex::fieldsMatch(const Reference &r, const QString &loweredQuery)
{
    for (const QByteArrayView field :
        { r.titleUtf8(), r.tagsUtf8(), r.categoryUtf8(), r.descriptionUtf8(), r.urlUtf8() }) {
        if (QString::fromUtf8(field).toLower().contains(loweredQuery))
            return true;
    }
    return false;
}

bool LibraryIndex::passes(int position, const Filter &filter) const
{
    const Entry &entry = m_entries.at(position);
    if (!passesSettings(entry, settingsFor(filter)))
        return false;
    if (filter.query.isEmpty())
        return true;
    const QString loweredQuery = filter.query.toLower();
    if (loweredQuery.contains(QChar(0)))
        return fieldsMatch(entry.reference, loweredQuery);
    return m_text.contains(position, loweredQuery.toUtf8());
}

QList<int> LibraryIndex::apply(const Filter &filter)
{
    const bool sameSettings = m_lastFilter && m_lastFilter->category == filter.category
        && m_lastFilter->favouritesOnly == filter.favouritesOnly && m_lastFilter->sortBy == filter.sortBy
        && m_lastFilter->tag == filter.tag;
    // Every change since keeps the last result current.
    if (sameSettings && m_lastFilter->query == filter.query)
        return m_lastResult;

    const QString loweredQuery = filter.query.toLower();
    const QByteArray needle = loweredQuery.toUtf8();
    // A query holding a NUL could match across the field separators: such a query tests each field.
    const bool plainQuery = !loweredQuery.contains(QChar(0));
    // While only the query grows (typing), every match is among the previous matches, in order.
    // Testing them one by one costs a few times more per reference than the one pass over all
    // text, so it pays only when they are a small part of the library: not after an empty
    // query (the first key, a paste into an empty field), nor after a query that matched much.
    const bool narrowing = plainQuery && sameSettings && !m_lastFilter->query.isEmpty()
        && filter.query.startsWith(m_lastFilter->query) && m_lastResult.size() * 4 <= m_entries.size();

    const Settings settings = settingsFor(filter);
    // No setting narrows the list: only the query decides.
    const bool everySetting
        = settings.categoryId == kAnyCategory && !settings.favouritesOnly && settings.tagId == kAnyTag;
    QList<int> result;
    if (everySetting && needle.isEmpty()) {
        result = orderFor(sortKeyFor(filter.sortBy)); // shared, not copied
    } else if (narrowing) {
        result = m_text.matchesAmong(m_lastResult, needle);
    } else {
        const QList<int> &order = orderFor(sortKeyFor(filter.sortBy));
        // One pass over the whole text.
        const std::vector<char> matched
            = !needle.isEmpty() && plainQuery ? m_text.matches(needle) : std::vector<char>();
        result.reserve(order.size());
        if (everySetting && plainQuery) {
            // The flags alone decide: the entries, scattered in memory in sort order, stay untouched.
            for (int index : order) {
                if (matched[static_cast<size_t>(index)])
                    result.append(index);
            }
        } else {
            // The settings are tested in storage order, where the entries lie one after another;
            // taken in sort order they would be fetched from all over memory.
            std::vector<char> passing(static_cast<size_t>(m_entries.size()));
            for (qsizetype index = 0; index < m_entries.size(); ++index)
                passing[static_cast<size_t>(index)] = passesSettings(m_entries.at(index), settings);
            for (int index : order) {
                if (!passing[static_cast<size_t>(index)])
                    continue;
                if (!needle.isEmpty()
                    && (plainQuery ? !matched[index] : !fieldsMatch(m_entries.at(index).reference, loweredQuery)))
                    continue;
                result.append(index);
            }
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
        if (m_favourites[static_cast<size_t>(row)])
            favourites.append(row);
    }
    return favourites;
}

QByteArrayView LibraryIndex::tagName(qsizetype id) const
{
    return nameAt(m_tagNameBytes, m_tagNameStarts, id, 0);
}

int LibraryIndex::foldedTagId(const QString &tag) const
{
    return foldedTagIdOfLowered(tag.toLower().toUtf8());
}

int LibraryIndex::foldedTagIdOfLowered(QByteArrayView lowered) const
{
    const int id = m_foldedTagIds.find(nameHash(lowered), [&](int each) { return lowerTagName(each) == lowered; });
    return id >= 0 ? id : kNoTag;
}

QByteArrayView LibraryIndex::lowerTagName(qsizetype id) const
{
    return nameAt(m_lowerTagBytes, m_tagByteStarts, id, 1); // without its kTagEnd
}

QList<LibraryIndex::TagSuggestion> LibraryIndex::suggestTags(
    const QString &typed, const QStringList &present, qsizetype limit) const
{
    const QByteArray needle = typed.trimmed().toLower().toUtf8();
    if (needle.isEmpty() || limit <= 0)
        return {};
    QList<int> excluded;
    for (const QString &tag : present) {
        if (const int folded = foldedTagId(tag); folded != kNoTag)
            excluded.append(folded);
    }
    struct Match
    {
        bool prefix;
        int id;
    };
    // Once `limit` names start with the text, no name that only contains it can be shown: those
    // are no longer kept (a single letter is in most names).
    std::vector<Match> matches;
    qsizetype prefixes = 0;
    const auto consider = [&](qsizetype id, bool prefix) {
        if (m_tagCounts[id] == 0 || excluded.contains(m_tagFolded[id]) || (!prefix && prefixes >= limit))
            return;
        prefixes += prefix ? 1 : 0;
        matches.push_back({ prefix, static_cast<int>(id) });
    };
    // Names that start with the text come first, found in the sorted names: when there are enough
    // of them, no name that only contains it can be shown, and the search of every name (a single
    // letter is in most of them) is not needed.
    const auto nameBefore = [this](int each, QByteArrayView name) { return lowerTagName(each) < name; };
    for (auto at
         = std::lower_bound(m_tagsByLowerName.cbegin(), m_tagsByLowerName.cend(), QByteArrayView(needle), nameBefore);
         at != m_tagsByLowerName.cend() && lowerTagName(*at).startsWith(needle); ++at)
        consider(*at, true);
    if (prefixes < limit) {
        // Too few: every name is searched, those above again among them.
        matches.clear();
        prefixes = 0;
        if (needle.contains(kTagEnd)) {
            // Would match across names in the one text.
            for (qsizetype id = 0; id < static_cast<qsizetype>(m_tagCounts.size()); ++id) {
                const QByteArrayView name = lowerTagName(id);
                if (const char *at = ByteSearch::find(name.data(), name.size(), needle.constData(), needle.size()))
                    consider(id, at == name.data());
            }
        } else {
            // The first hit in a name is its leftmost, so it tells whether the name starts with the
            // text; the search goes on at the next name. (UTF-8 text matches where the same
            // characters do: a character's first byte never appears inside another.)
            const char *text = m_lowerTagBytes.constData();
            const qsizetype length = m_lowerTagBytes.size();
            const auto tagCount = static_cast<qsizetype>(m_tagByteStarts.size());
            qsizetype id = 0;
            for (const char *hit = ByteSearch::find(text, length, needle.constData(), needle.size()); hit;) {
                const qsizetype at = hit - text;
                while (id + 1 < tagCount && m_tagByteStarts[id + 1] <= at)
                    ++id;
                consider(id, at == m_tagByteStarts[id]);
                if (id + 1 >= tagCount)
                    break;
                const qsizetype next = m_tagByteStarts[id + 1];
                hit = ByteSearch::find(text + next, length - next, needle.constData(), needle.size());
            }
        }
    }
    const auto better = [this](const Match &a, const Match &b) {
        if (a.prefix != b.prefix)
            return a.prefix;
        if (m_tagCounts[a.id] != m_tagCounts[b.id])
            return m_tagCounts[a.id] > m_tagCounts[b.id];
        if (const QByteArrayView x = lowerTagName(a.id), y = lowerTagName(b.id); x != y)
            return x < y;
        return tagName(a.id) < tagName(b.id);
    };
    const auto end = matches.begin() + std::min<qsizetype>(limit, static_cast<qsizetype>(matches.size()));
    std::partial_sort(matches.begin(), end, matches.end(), better);
    QList<TagSuggestion> suggestions;
    for (auto match = matches.begin(); match != end; ++match)
        suggestions.append({ QString::fromUtf8(tagName(match->id)), m_tagCounts[match->id] });
    return suggestions;
}
