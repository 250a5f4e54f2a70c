#pragma once

#include "cpu_clock.h"

#include <algorithm>
#include <functional>
#include <vector>

// Wall milliseconds that one call of work takes.
inline double timeMs(const std::function<void()> &work)
{
    const double start = CpuClock::wallMs();
    work();
    return CpuClock::wallMs() - start;
}

// Median of `runs` timings; `prepare` runs untimed before each.
inline double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        times.push_back(timeMs(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
