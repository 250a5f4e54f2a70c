#pragma once

#include "models/reference.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// A deterministic synthetic library: URLs of 60–90 characters, titles of about 40, descriptions
// of about 100, 1–4 tags, about 20 categories, about 15 % favourites and 20 % YouTube links.
[[nodiscard]] QList<Reference> makeSyntheticLibrary(int n);

// Milliseconds that one call of work takes.
inline double timeMs(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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

// One figure per line: "name n value".
inline void printFigure(const char *name, int n, double value)
{
    std::printf("%s %d %.2f\n", name, n, value);
    std::fflush(stdout);
}
