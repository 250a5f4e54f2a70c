#pragma once

#include <algorithm>
#include <vector>

// Timings of one figure, in milliseconds: its median and its worst.
class Samples
{
public:
    void add(double value) { m_values.push_back(value); }
    [[nodiscard]] bool isEmpty() const { return m_values.empty(); }
    [[nodiscard]] int count() const { return int(m_values.size()); }
    [[nodiscard]] double median() const
    {
        if (m_values.empty())
            return 0;
        std::vector<double> sorted = m_values;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
    [[nodiscard]] double worst() const
    {
        return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
    }
    [[nodiscard]] double sum() const
    {
        double total = 0;
        for (double value : m_values)
            total += value;
        return total;
    }

private:
    std::vector<double> m_values;
};
