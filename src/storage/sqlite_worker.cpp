/*
 * Runs posted tasks one after another on a thread of its own. The object and the loop share State:
 * the mutex guards queue and stopping, while connection is touched on the loop's thread alone,
 * which passes it to tasks by reference so that a task can set it.
 */
#include "storage/sqlite_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sqlite3.h>

struct SqliteWorker::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(sqlite3 *&)>> queue;
    bool stopping = false;
    sqlite3 *connection = nullptr;
};

namespace {

void runLoop(const std::shared_ptr<SqliteWorker::State> &state);

} // namespace

SqliteWorker::SqliteWorker()
    : m_state(std::make_shared<State>())
    , m_thread([state = m_state] { runLoop(state); })
{
}

SqliteWorker::~SqliteWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    // When one of its own tasks destroys the worker, the thread cannot join itself; detached, it
    // finishes the loop on its own share of the state.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void SqliteWorker::post(std::function<void(sqlite3 *&)> task)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queue.push_back(std::move(task));
    }
    m_state->wake.notify_one();
}

namespace {

void runLoop(const std::shared_ptr<SqliteWorker::State> &state)
{
    for (;;) {
        std::function<void(sqlite3 *&)> task;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            // An empty queue here means stopping is set, so work queued before the stop still
            // runs.
            if (state->queue.empty())
                break;
            task = std::move(state->queue.front());
            state->queue.pop_front();
        }
        task(state->connection);
    }
    if (state->connection)
        sqlite3_close_v2(state->connection);
    state->connection = nullptr;
}

} // namespace
