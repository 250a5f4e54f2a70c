#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// What filtering and sorting need of each reference, computed once when the library loads and
// reused across reloads for rows that did not change: the lower-cased search text of every
// reference in one contiguous UTF-8 buffer (a search is one pass over it), sort keys, interned
// categories, the statistics, and the whole library's order under each sort key, made on first
// use and kept across reloads that cannot change it.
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
        bool operator==(const Filter &) const = default;
    };

    struct Statistics
    {
        int favourites = 0;
        int youTube = 0;
        int categories = 0; // distinct
    };

    // Takes the freshly loaded library (in load order).
    void rebuild(const QList<Reference> &library);
    [[nodiscard]] const Statistics &statistics() const { return m_statistics; }
    // The rows (positions in the library last rebuilt from) passing the filter, in sort order.
    [[nodiscard]] QList<int> apply(const Filter &filter);
    // Those of the rows that are favourites, in the same order.
    [[nodiscard]] QList<int> favouritesAmong(const QList<int> &rows) const;

private:
    struct Entry
    {
        Reference reference;
        QString lowerTitle; // made when equal title keys need it (null until then)
        quint64 titleKey = 0; // the start of the lower-cased title, for quick comparisons
        qint64 created = 0;
        qsizetype textOffset = 0; // the search text: the five searched fields lower-cased, each closed by a NUL
        qsizetype textLength = 0;
        int category = 0; // index into m_categoryNames
        bool youTube = false;
        bool favourite = false;
    };
    using SortKeys = std::array<bool, 5>; // indexed by SortKey

    [[nodiscard]] static Entry makeEntry(const Reference &reference, QByteArray &text);
    // The sort keys whose order a change from old to changed can move.
    [[nodiscard]] static SortKeys keysAffected(const Reference &old, const Reference &changed);

    static constexpr int kAnyCategory = -1; // "All"
    static constexpr int kNoCategory = -2; // a name no reference has
    [[nodiscard]] int categoryIdFor(const Filter &filter) const;
    [[nodiscard]] static bool passesSettings(const Entry &entry, int categoryId, bool favouritesOnly);
    [[nodiscard]] bool textMatches(const Entry &entry, const QByteArray &needle) const;
    [[nodiscard]] static bool fieldsMatch(const Reference &reference, const QString &loweredQuery);
    const QList<int> &orderFor(SortKey key);
    [[nodiscard]] static const QString &lowerTitle(Entry &entry);
    [[nodiscard]] QList<int> titleOrder();
    [[nodiscard]] QList<int> categoryOrder() const;

    QList<Entry> m_entries;
    QByteArray m_text;
    std::array<std::optional<QList<int>>, 5> m_orders;
    Statistics m_statistics;
    QHash<QString, int> m_categoryIds;
    QStringList m_categoryNames;
    // The last result, so a query that only grows narrows it instead of scanning everything.
    std::optional<Filter> m_lastFilter;
    QList<int> m_lastResult;
};
