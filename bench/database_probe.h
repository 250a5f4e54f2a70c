#pragma once

#include <memory>

// Watches the app's open database: counts every statement it runs (an SQLite trace on its
// connection) and reads its thread's CPU clock, so a bench can say what work an action left
// for the database thread. Removes the trace when destroyed.
class DatabaseProbe
{
public:
    DatabaseProbe();
    ~DatabaseProbe();
    DatabaseProbe(const DatabaseProbe &) = delete;
    DatabaseProbe &operator=(const DatabaseProbe &) = delete;

    [[nodiscard]] long long statements() const;
    // CPU milliseconds the database thread has used so far.
    [[nodiscard]] double cpuMs() const;
    // Returns once the database thread is idle and the answers it gave have been taken in on this
    // thread without asking for more: the work an action caused has all been done.
    void settle();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
