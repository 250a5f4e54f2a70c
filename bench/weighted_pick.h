#pragma once

#include "seeded_random.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Draws an index by weight: one binary search over the running sums.
class WeightedPick
{
public:
    explicit WeightedPick(const std::vector<double> &weights)
    {
        double sum = 0;
        for (double weight : weights)
            m_sums.push_back(sum += weight);
    }
    // Ranks 0 … count - 1 by Zipf–Mandelbrot's law: rank r weighs 1 / (r + 1 + q)^s.
    static WeightedPick zipf(int count, double s, double q)
    {
        std::vector<double> weights;
        for (int rank = 1; rank <= count; ++rank)
            weights.push_back(1.0 / std::pow(rank + q, s));
        return WeightedPick(weights);
    }
    int draw(SeededRandom &random) const
    {
        const auto found = std::upper_bound(m_sums.begin(), m_sums.end(), random.unit() * m_sums.back());
        return int(std::min<std::ptrdiff_t>(found - m_sums.begin(), std::ptrdiff_t(m_sums.size()) - 1));
    }

private:
    std::vector<double> m_sums;
};
