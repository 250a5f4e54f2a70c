#pragma once

#include <ctime>

// The CPU time one thread has used, readable from any thread of the process while it lives.
// Load on a shared machine stretches wall time far more than the CPU time a piece of work needs.
class CpuClock
{
public:
    [[nodiscard]] static CpuClock ofCurrentThread();
    [[nodiscard]] double ms() const;
    // Milliseconds on the monotonic clock (the one Qt's "%{time boot}" log stamps use).
    [[nodiscard]] static double wallMs();

private:
    explicit CpuClock(clockid_t clock)
        : m_clock(clock)
    {
    }
    clockid_t m_clock;
};
