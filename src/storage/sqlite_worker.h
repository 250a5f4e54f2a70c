#pragma once

#include <functional>
#include <memory>
#include <thread>

struct sqlite3;

// The database thread: owns one SQLite connection and runs queued work on it, one item at a
// time, in the order it was posted.
class SqliteWorker
{
public:
    SqliteWorker();
    // Lets the queued work finish, then closes the connection. Safe to run from the thread itself.
    ~SqliteWorker();

    void post(std::function<void(sqlite3 *&)> task);

    struct State;

private:
    std::shared_ptr<State> m_state; // shared with the thread, which may outlive this object
    std::thread m_thread;
};
