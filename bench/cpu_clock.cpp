/*
 * Reads the CPU clock of a thread and the monotonic clock, both as fractional milliseconds.
 */
#include "cpu_clock.h"

#include <pthread.h>

namespace {

double msOf(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

CpuClock CpuClock::ofCurrentThread()
{
    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    // CLOCK_THREAD_CPUTIME_ID means whichever thread reads it, while this id stays bound to the
    // current thread when another one reads it.
    pthread_getcpuclockid(pthread_self(), &clock);
    return CpuClock(clock);
}

double CpuClock::ms() const
{
    return msOf(m_clock);
}

double CpuClock::wallMs()
{
    return msOf(CLOCK_MONOTONIC);
}
