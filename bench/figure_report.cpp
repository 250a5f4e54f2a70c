/*
 * Writes figures to stdout as they come and remembers the names of those over their limit, so
 * summary belongs after the last check.
 */
#include "figure_report.h"

#include <cstdio>

void FigureReport::figure(const std::string &name, double value, const char *unit)
{
    std::printf("%s %d %.2f %s\n", name.c_str(), m_n, value, unit);
    // Flushed at once, so a redirected run shows its progress line by line.
    std::fflush(stdout);
}

void FigureReport::check(
    const std::string &name, double value, double limit, const std::string &budget, const char *unit)
{
    // Strictly greater: a limit of 0 is met by 0, and 16.001 against 16 is over though it prints
    // as 16.00.
    const bool over = value > limit;
    if (over)
        m_over.push_back(name);
    std::printf("%s %d %.2f %s | budget ≤ %s = %.2f %s | %s\n", name.c_str(), m_n, value, unit, budget.c_str(), limit,
        unit, over ? "OVER" : "ok");
    std::fflush(stdout);
}

void FigureReport::summary() const
{
    std::string names;
    for (const std::string &name : m_over)
        names += ' ' + name;
    std::printf("over_budget %d %zu figures%s\n", m_n, m_over.size(), names.c_str());
    std::fflush(stdout);
}
