#pragma once

#include "library/ids_by_name.h"
#include "library/search_text.h"
#include "models/reference.h"
#include "storage/database_service.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// What the index keeps of each reference (LibraryIndex's own): 48 bytes.
struct LibraryIndexEntry
{
    Reference reference;
    quint64 titleKey = 0; // the start of the lower-cased title, for quick comparisons
    quint64 titleKey2 = 0; // the eight characters after it, where they tell titles apart
    qint64 created = 0;
    int category = 0; // index into m_categoryNames
    quint32 tagsAt = 0; // where its tag ids start in m_tagLists
    quint32 tagCount = 0; // each tag once
    bool youTube = false;
    bool favourite = false;
    bool categoryMissing = false;
};

// Entries move as plain memory, so that the list of a hundred thousand grows or closes a gap
// (a reference added or deleted) without moving each one.
Q_DECLARE_TYPEINFO(LibraryIndexEntry, Q_RELOCATABLE_TYPE);

// What filtering and sorting need of each reference, computed once when the library loads and
// kept up to date by each change of one reference: the search text, sort keys, interned
// categories, the statistics and the category counts, and the whole library's order under each
// sort key, made on first use and then kept.
class LibraryIndex
{
public:
    enum class SortKey { Newest, Oldest, Title, Category, Favourite };
    [[nodiscard]] static SortKey sortKeyFor(const QString &key);

    struct Filter
    {
        QString category; // "All" for none
        bool favouritesOnly = false;
        QString query; // as typed; matched lower-cased
        QString sortBy;
        QString tag; // a whole tag, any case; empty for none
        bool operator==(const Filter &) const = default;
    };

    struct TagSuggestion
    {
        QString tag;
        int count = 0; // references that carry it
        bool operator==(const TagSuggestion &) const = default;
    };

    struct Statistics
    {
        int favourites = 0;
        int youTube = 0;
        int categories = 0; // distinct
    };

    // Takes the freshly loaded library (in load order) and the positions of the references whose
    // stored category is missing (ReferenceLoad::categoryMissing).
    void rebuild(const QList<Reference> &library, const QList<qsizetype> &categoryMissing = {});
    // The same in steps, for a library that comes a part at a time: begin (with about how many
    // references there will be), each part in order (the positions of categoryMissing counted
    // within the part), then finish. Until the finish the index is not to be asked anything.
    // A fresh index may also take the rows in another order than the library's: the finish then
    // puts them in place, `takenFrom` giving for each position of the library the position at which
    // its row came (ReferenceLoad::readPositions).
    void beginRebuild(qsizetype expectedRows);
    void rebuildPart(const QList<Reference> &rows, const QList<qsizetype> &categoryMissing);
    void finishRebuild(const std::vector<qsizetype> &takenFrom = {});
    // The same change as made to the library rebuilt from, at one position. Built orders and the
    // last result follow it, so the next apply of the same filter costs nothing.
    void insert(qsizetype position, const Reference &reference, bool categoryMissing = false);
    void replace(qsizetype position, const Reference &reference, bool categoryMissing = false);
    void remove(qsizetype position);
    // The position of the reference with this id, or -1.
    [[nodiscard]] qsizetype positionOf(const QString &id) const;
    // The references whose link is the same as url once both are normalised (UrlNormaliser), in
    // no particular order: one hash probe. The table is made on first use and then kept.
    [[nodiscard]] QList<Reference> withSameUrl(const QString &url);
    // Whether a reference has this link, given in its normal form already (for batches).
    [[nodiscard]] bool hasNormalisedUrl(const QString &normalised);

    [[nodiscard]] const Statistics &statistics() const { return m_statistics; }
    // The number of references of every category that has any, as a grouped count over the stored
    // column gives it (a reference whose stored category is missing counts under no name); largest
    // count first, then by name.
    [[nodiscard]] CategoryCounts categoryCounts() const;
    // The rows (positions in the library) passing the filter, in sort order.
    [[nodiscard]] QList<int> apply(const Filter &filter);
    // Those of the rows that are favourites, in the same order.
    [[nodiscard]] QList<int> favouritesAmong(const QList<int> &rows) const;
    // Tags in use that start with (first) or contain (then) the typed text, any case; most used
    // first, then by name. Tags equal to one of `present` in any case are left out.
    [[nodiscard]] QList<TagSuggestion> suggestTags(
        const QString &typed, const QStringList &present, qsizetype limit) const;

    // The orders the library has not been sorted by yet, made away from the index: `make` may run
    // on any thread, once (it holds what it needs, and copies it there first); its result
    // goes to takeOrders on the index's own thread, which keeps those the index still lacks, unless
    // the library changed since. Nullopt when every order is made.
    using MadeOrders = std::vector<std::pair<SortKey, QList<int>>>;
    struct OrdersToMake
    {
        quint64 generation = 0;
        std::function<MadeOrders()> make;
    };
    [[nodiscard]] std::optional<OrdersToMake> ordersToMake() const;
    void takeOrders(quint64 generation, MadeOrders orders);
    // Orders made of the very rows the index was just rebuilt from, in the same order
    // (OrdersAsRead, in orders_as_read.h), are kept; the others are made here.
    class OrdersAsRead;
    void completeOrders(MadeOrders made);

private:
    using Entry = LibraryIndexEntry;
    using SortKeys = std::array<bool, 5>; // indexed by SortKey

    [[nodiscard]] static Entry makeEntry(const Reference &reference);
    QMultiHash<QString, Reference> &urlTable();
    void addUrl(const Reference &reference);
    void dropUrl(const Reference &reference);
    // The sort keys whose order a change from old to changed can move.
    [[nodiscard]] static SortKeys keysAffected(const Reference &old, const Reference &changed);

    static constexpr int kAnyCategory = -1; // "All"
    static constexpr int kNoCategory = -2; // a name no reference has
    static constexpr int kAnyTag = -1;
    static constexpr int kNoTag = -2; // a tag no reference has
    // The filter's settings other than the query, as ids.
    struct Settings
    {
        int categoryId = kAnyCategory;
        bool favouritesOnly = false;
        int tagId = kAnyTag; // a folded tag id (m_tagFolded)
    };
    [[nodiscard]] Settings settingsFor(const Filter &filter) const;
    [[nodiscard]] int internCategory(QByteArrayView name); // UTF-8
    [[nodiscard]] int internTag(const QString &tag);
    [[nodiscard]] int internTag(QByteArrayView tag); // UTF-8
    // The tag of one piece of a tags text between commas (UTF-8, blanks around), or -1 for none.
    [[nodiscard]] int internTagPiece(QByteArrayView piece);
    // The name of a tag id as first seen, and lower-cased (both UTF-8).
    [[nodiscard]] QByteArrayView tagName(qsizetype id) const;
    [[nodiscard]] QByteArrayView lowerTagName(qsizetype id) const;
    // The folded id of a tag given in any case, or kNoTag.
    [[nodiscard]] int foldedTagId(const QString &tag) const;
    [[nodiscard]] int foldedTagIdOfLowered(QByteArrayView lowered) const; // UTF-8
    // Reads the entry's tags into a list of its own at the end of m_tagLists.
    void indexTags(Entry &entry);
    [[nodiscard]] std::span<const int> tagsOf(const Entry &entry) const;
    // Counts ids of lists no entry has any more; the lists are rewritten once half are such.
    void giveUpTags(size_t ids);
    void compactTagLists();
    void sortTagsByLowerName();
    void count(const Entry &entry, int delta);
    [[nodiscard]] bool passesSettings(const Entry &entry, const Settings &settings) const;
    [[nodiscard]] bool passes(int position, const Filter &filter) const;
    [[nodiscard]] static bool fieldsMatch(const Reference &reference, const QString &loweredQuery);
    const QList<int> &orderFor(SortKey key);
    void keepMissingOrders(MadeOrders orders);
    // Pairs of each entry's time as a key (negated for newest first) and its row, counted from
    // firstRow, sorted.
    [[nodiscard]] static std::vector<std::pair<quint64, int>> sortedTimes(
        const QList<Entry> &entries, bool newest, int firstRow);
    // The whole library's order under key.
    [[nodiscard]] static QList<int> makeOrder(
        SortKey key, const QList<Entry> &entries, const QStringList &categoryNames);
    [[nodiscard]] static QList<int> titleOrder(const QList<Entry> &entries);
    // Whether two titles whose keys are both equal to these are equal (else their lowered texts
    // tell them apart).
    [[nodiscard]] static bool titlesEqualByKeys(quint64 titleKey, quint64 titleKey2);
    class LoweredTitles;
    // Puts rows whose lowered titles are alike up to `offset` units in title order (equal titles
    // in load order), four units at a time as long as they stay alike.
    static void orderAlikeTitles(std::span<int> rows, qsizetype offset, LoweredTitles &titles);
    [[nodiscard]] static QList<int> categoryOrder(const QList<Entry> &entries, const QStringList &categoryNames);
    // Whether the entry at a comes before the one at b in the order of key (equal keys: load order).
    [[nodiscard]] bool before(SortKey key, int a, int b) const;
    void insertSorted(QList<int> &rows, SortKey key, int position);

    QList<Entry> m_entries;
    // The tag ids of every entry, one list after another (an entry's own list would cost an
    // allocation each).
    std::vector<int> m_tagLists;
    size_t m_tagListsGivenUp = 0; // ids in lists no entry has any more
    std::vector<size_t> m_idHashes; // per entry, to find one by id without touching the entries
    std::vector<char> m_favourites; // per entry, to pick the favourites of a list of every row
    SearchText m_text;
    std::array<std::optional<QList<int>>, 5> m_orders;
    quint64 m_generation = 0; // counts the changes of the library held
    Statistics m_statistics;
    QHash<QByteArray, int> m_categoryIds; // by UTF-8 name, as records hold it
    QStringList m_categoryNames;
    std::vector<int> m_categorySizes; // per category id: references filed under it
    std::vector<int> m_categoryCounts; // per category id: those of them whose stored category is there
    // Normalised link to the references that have it; made by the first withSameUrl.
    std::optional<QMultiHash<QString, Reference>> m_byUrl;
    // Every tag text seen since the index was made (a tag no longer used keeps its id, with a
    // count of 0), so entries carried over a reload keep theirs.
    IdsByName m_tagIds; // by UTF-8 text (tagName), as records hold it
    // The names by id as UTF-8, one after another (tens of thousands of strings of their own took
    // megabytes), and where each starts.
    QByteArray m_tagNameBytes;
    std::vector<qsizetype> m_tagNameStarts;
    // The lower-cased names the same way, each closed by kTagEnd: one pass over them finds the
    // tags that contain a text, sixteen bytes at a time, where a search per name costs a call and
    // a cache miss each.
    QByteArray m_lowerTagBytes;
    std::vector<qsizetype> m_tagByteStarts;
    std::vector<int> m_tagCounts; // per tag id: references that carry it
    // Per tag id: the id of its lower-cased form, which is the first tag id with that form.
    std::vector<int> m_tagFolded;
    // Every tag id by its lower-cased name: the names that start with a text, in one lookup. Kept
    // in order as tags come, except during a rebuild, which sorts it once at its end.
    std::vector<int> m_tagsByLowerName;
    // What a rebuild carries from one part of the library to the next.
    struct Rebuild
    {
        QList<Entry> entries;
        std::vector<size_t> idHashes;
        std::vector<char> favourites;
        SearchText text;
        // Whether every row so far kept its position, and the sort keys a changed one touches then.
        bool sameLayout = true;
        SortKeys stale {};
        size_t tagsBefore = 0;
        // The old rows by id, made when the first row is not found at its position.
        QHash<QByteArray, qsizetype> previous;
    };
    std::optional<Rebuild> m_rebuild; // while one is under way
    IdsByName m_foldedTagIds; // by lower-cased UTF-8 text (lowerTagName), the folded ids
    // The last result, so a query that only grows narrows it instead of scanning everything.
    std::optional<Filter> m_lastFilter;
    QList<int> m_lastResult;
};
