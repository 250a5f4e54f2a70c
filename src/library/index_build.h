#pragma once

#include "library/library_index.h"
#include "storage/database_service.h"

#include <QFuture>
#include <QList>
#include <memory>
#include <vector>

// The library index is built off the window's thread, on the pool.

// Rebuilds `index` (a fresh one, or a copy of the current index whose rows carried over are
// reused) from the whole library, then applies the filter once, so that its order is made.
QFuture<std::shared_ptr<LibraryIndex>> buildIndex(std::shared_ptr<LibraryIndex> index, const QList<Reference> &library,
    const QList<qsizetype> &categoryMissing, const LibraryIndex::Filter &filter);

// A fresh index built while the library is read: each part that the read hands to sink() is
// indexed on the pool as soon as it comes, one part after another, so that when the read is done
// only its last part and the finish are left. It keeps one pool thread for itself until then, and
// where the pool has three, a second one that makes the dear sort orders as the parts come
// (LibraryIndex::OrdersAsRead): the index is then finished with every order made, and no change
// of sort after the load has to wait for one. Dropped unfinished, it does no more work.
class IndexBuildAsRead
{
public:
    // Whether building while reading can help here: it keeps a pool thread for itself while the
    // read runs, so it needs a pool of two at least.
    [[nodiscard]] static bool suits();

    IndexBuildAsRead();
    ~IndexBuildAsRead();
    IndexBuildAsRead(const IndexBuildAsRead &) = delete;
    IndexBuildAsRead &operator=(const IndexBuildAsRead &) = delete;

    // For DatabaseService::loadReferences; called on the database thread.
    [[nodiscard]] ReferenceRowSink sink() const;
    // Once every part is in: the index, finished with its rows in the library's order (see
    // LibraryIndex::finishRebuild) and with the filter applied once.
    [[nodiscard]] QFuture<std::shared_ptr<LibraryIndex>> finish(
        const LibraryIndex::Filter &filter, const std::vector<qsizetype> &takenFrom);

private:
    struct Parts;
    std::shared_ptr<Parts> m_parts;
    QFuture<std::shared_ptr<LibraryIndex>> m_indexed; // the pool's task that indexes the parts
};
