#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// What filtering and sorting need of each reference, computed once when the library loads and
// reused across reloads for rows that did not change: the lower-cased search text of every
// reference in one contiguous UTF-8 buffer (a search is one memmem pass), sort keys, and the
// whole library's order under each sort key.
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
        QString lowerTitle;
        quint64 titlePrefix = 0; // first code units of lowerTitle, for quick comparisons
        quint64 categoryPrefix = 0;
        qint64 created = 0;
        qsizetype textOffset = 0; // the search text: the five searched fields lower-cased, each closed by a NUL
        qsizetype textLength = 0;
    };

    [[nodiscard]] bool passesSettings(const Entry &entry, const Filter &filter) const;
    [[nodiscard]] bool textMatches(const Entry &entry, const QByteArray &needle) const;
    [[nodiscard]] static bool fieldsMatch(const Reference &reference, const QString &loweredQuery);
    const QList<int> &orderFor(SortKey key);

    QList<Entry> m_entries;
    QByteArray m_text;
    std::array<std::optional<QList<int>>, 5> m_orders;
    // The last result, so a query that only grows narrows it instead of scanning everything.
    std::optional<Filter> m_lastFilter;
    QList<int> m_lastResult;
};
