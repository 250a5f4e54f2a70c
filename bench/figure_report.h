#pragma once

#include <string>
#include <vector>

// Prints the figures of one library size, one line each: "name n value unit", and for a figure
// with a budget also the budget and "ok" or "OVER", so that runs can be compared line by line
// and an over-budget figure stands out. A run never fails on a budget.
class FigureReport
{
public:
    explicit FigureReport(int n)
        : m_n(n)
    {
    }

    [[nodiscard]] int n() const { return m_n; }
    // The budget table has a column for 100,000 references and one for 1,000,000: sizes up to
    // 100,000 are held to the first, larger ones to the second.
    [[nodiscard]] double forSize(double at100k, double at1M) const { return m_n <= 100'000 ? at100k : at1M; }

    void figure(const std::string &name, double value, const char *unit = "ms");
    // Over budget when value > limit; `budget` says how the limit is made ("16 ms",
    // "1.2 × startup_window_empty").
    void check(const std::string &name, double value, double limit, const std::string &budget, const char *unit = "ms");
    // The names of the figures over budget, on one closing line.
    void summary() const;

private:
    int m_n;
    std::vector<std::string> m_over;
};
