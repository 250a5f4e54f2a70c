#include "library/index_build.h"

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

// What the read hands over and the task that indexes it takes, under the mutex.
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
    std::optional<Finish> finish; // set once every part is in
    bool dropped = false;

    // Runs on the pool: indexes each part as it comes, then finishes (or stops when dropped).
    std::shared_ptr<LibraryIndex> indexParts()
    {
        auto index = std::make_shared<LibraryIndex>();
        index->beginRebuild(0);
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return dropped || !waiting.empty() || finish; });
            if (dropped)
                return nullptr;
            if (waiting.empty())
                break; // and finish is set
            Part part = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            index->rebuildPart(part.rows, part.categoryMissing);
            part = {}; // the records go with the index only
            lock.lock();
        }
        const Finish last = std::move(*finish);
        lock.unlock();
        index->finishRebuild(last.takenFrom);
        (void)index->apply(last.filter);
        return index;
    }
};

bool IndexBuildAsRead::suits()
{
    return QThreadPool::globalInstance()->maxThreadCount() >= 2;
}

IndexBuildAsRead::IndexBuildAsRead()
    : m_parts(std::make_shared<Parts>())
    , m_indexed(QtConcurrent::run([parts = m_parts] { return parts->indexParts(); }))
{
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
