#pragma once

#include "models/reference.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// What filtering and sorting need of each reference, computed once when the library loads and
// reused across reloads for rows that did not change: lower-cased search text, sort keys, and
// the whole library's order under each sort key.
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

    // Takes the freshly loaded library (in load order).
    void rebuild(const QList<Reference> &library);
    // The references passing the filter, in sort order.
    [[nodiscard]] QList<Reference> apply(const Filter &filter);

private:
    struct Entry
    {
        Reference reference;
        QString searchText; // the five searched fields lower-cased, each closed by a NUL
        QString lowerTitle;
        qint64 created = 0;
    };

    [[nodiscard]] static Entry makeEntry(const Reference &reference);
    [[nodiscard]] bool matches(const Entry &entry, const Filter &filter, const QString &loweredQuery) const;
    const QList<int> &orderFor(SortKey key);

    QList<Entry> m_entries;
    std::array<std::optional<QList<int>>, 5> m_orders;
    // The last result, so a query that only grows narrows it instead of scanning everything.
    std::optional<Filter> m_lastFilter;
    QList<int> m_lastResult;
};
