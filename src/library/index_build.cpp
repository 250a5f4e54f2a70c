#include "library/index_build.h"

#include "library/orders_as_read.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

QFuture<std::shared_ptr<LibraryIndex>> buildIndex(std::shared_ptr<LibraryIndex> index, const QList<Reference> &library,
    const QList<qsizetype> &categoryMissing, const LibraryIndex::Filter &filter)
{
    return QtConcurrent::run([index = std::move(index), library, categoryMissing, filter] {
        index->rebuild(library, categoryMissing);
        (void)index->apply(filter);
        return index;
    });
}

// What the read hands over and the tasks that index it and order it take, under the mutex.
struct IndexBuildAsRead::Parts
{
    struct Part
    {
        QList<Reference> rows;
        QList<qsizetype> categoryMissing;
    };
    struct Finish
    {
        LibraryIndex::Filter filter;
        std::vector<qsizetype> takenFrom;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Part> waiting;
    std::deque<QList<Reference>> waitingForOrders; // empty unless orders are made as read
    std::optional<Finish> finish; // set once every part is in
    bool dropped = false;
    // The orders made as the parts come (none when dropped).
    QFuture<std::optional<LibraryIndex::MadeOrders>> ordersMade;

    // Hands each part of `queue` to `take` as it comes, outside the lock, until every part is in and
    // taken; then the finish, or nullopt when dropped.
    template <typename Item, typename Take> std::optional<Finish> takeEach(std::deque<Item> &queue, const Take &take)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return dropped || !queue.empty() || finish; });
            if (dropped)
                return std::nullopt;
            if (queue.empty())
                return *finish;
            Item item = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            take(item);
            item = {}; // the records go with the index only
            lock.lock();
        }
    }

    // Runs on the pool: indexes each part as it comes, then finishes (or stops when dropped).
    std::shared_ptr<LibraryIndex> indexParts()
    {
        auto index = std::make_shared<LibraryIndex>();
        index->beginRebuild(0);
        const std::optional<Finish> last
            = takeEach(waiting, [&](const Part &part) { index->rebuildPart(part.rows, part.categoryMissing); });
        if (!last)
            return nullptr;
        index->finishRebuild(last->takenFrom);
        if (ordersMade.isValid()) {
            if (std::optional<LibraryIndex::MadeOrders> made = ordersMade.result())
                index->completeOrders(std::move(*made));
        }
        (void)index->apply(last->filter);
        return index;
    }

    // Runs on the pool beside indexParts: the dear orders of the rows as they come.
    std::optional<LibraryIndex::MadeOrders> orderParts()
    {
        LibraryIndex::OrdersAsRead orders;
        const std::optional<Finish> last
            = takeEach(waitingForOrders, [&](const QList<Reference> &rows) { orders.addPart(rows); });
        if (!last)
            return std::nullopt;
        return orders.finish(last->takenFrom);
    }
};

bool IndexBuildAsRead::suits()
{
    return QThreadPool::globalInstance()->maxThreadCount() >= 2;
}

IndexBuildAsRead::IndexBuildAsRead()
    : m_parts(std::make_shared<Parts>())
{
    // A third thread at least, so that the pool still has one for other work meanwhile.
    if (QThreadPool::globalInstance()->maxThreadCount() >= 3)
        m_parts->ordersMade = QtConcurrent::run([parts = m_parts] { return parts->orderParts(); });
    m_indexed = QtConcurrent::run([parts = m_parts] { return parts->indexParts(); });
}

IndexBuildAsRead::~IndexBuildAsRead()
{
    const std::lock_guard lock(m_parts->mutex);
    if (!m_parts->finish) {
        m_parts->dropped = true;
        m_parts->changed.notify_all();
    }
}

ReferenceRowSink IndexBuildAsRead::sink() const
{
    return [parts = m_parts](const QList<Reference> &rows, const QList<qsizetype> &categoryMissing) {
        const std::lock_guard lock(parts->mutex);
        parts->waiting.push_back({ rows, categoryMissing });
        if (parts->ordersMade.isValid())
            parts->waitingForOrders.push_back(rows);
        parts->changed.notify_all();
    };
}

QFuture<std::shared_ptr<LibraryIndex>> IndexBuildAsRead::finish(
    const LibraryIndex::Filter &filter, const std::vector<qsizetype> &takenFrom)
{
    const std::lock_guard lock(m_parts->mutex);
    m_parts->finish = Parts::Finish { filter, takenFrom };
    m_parts->changed.notify_all();
    return m_indexed;
}
