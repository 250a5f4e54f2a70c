#include "database_probe.h"

#include "await_task.h"
#include "cpu_clock.h"
#include "storage/database_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <optional>
#include <sqlite3.h>

struct DatabaseProbe::State
{
    std::shared_ptr<SqliteDatabase> database;
    std::optional<CpuClock> clock;
    std::atomic<long long> statements { 0 };
};

namespace {

int countStatement(unsigned, void *context, void *, void *)
{
    static_cast<DatabaseProbe::State *>(context)->statements.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Lets this thread take in what has arrived (answers resume their coroutines through queued events).
void takeIn(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < ms);
}

} // namespace

DatabaseProbe::DatabaseProbe()
    : m_state(std::make_shared<State>())
{
    m_state->database = awaitTask(DatabaseService::instance().database());
    State *state = m_state.get();
    m_state->database
        ->run<void>(std::function<void(sqlite3 *)>([state](sqlite3 *connection) {
            state->clock = CpuClock::ofCurrentThread();
            sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, countStatement, state);
        }))
        .waitForFinished();
}

DatabaseProbe::~DatabaseProbe()
{
    m_state->database
        ->run<void>(std::function<void(sqlite3 *)>(
            [](sqlite3 *connection) { sqlite3_trace_v2(connection, 0, nullptr, nullptr); }))
        .waitForFinished();
}

long long DatabaseProbe::statements() const
{
    return m_state->statements.load(std::memory_order_relaxed);
}

double DatabaseProbe::cpuMs() const
{
    return m_state->clock ? m_state->clock->ms() : 0;
}

void DatabaseProbe::settle()
{
    // Two rounds in a row in which nothing new ran: an answer taken in may ask again (a reload
    // asked for while one was out), and that follow-up must be counted too.
    int quietRounds = 0;
    while (quietRounds < 2) {
        const long long before = statements();
        takeIn(5);
        m_state->database->run<void>(std::function<void(sqlite3 *)>([](sqlite3 *) {})).waitForFinished();
        takeIn(10);
        quietRounds = statements() == before ? quietRounds + 1 : 0;
    }
}
