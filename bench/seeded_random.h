#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// A random engine for bench data: splitmix64, small, quick, and the same numbers with every
// compiler and standard library (the standard distributions are not), so a fixed seed gives the
// same library everywhere.
class SeededRandom
{
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // In [0, bound).
    int below(int bound) { return std::min(bound - 1, int(unit() * bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return unit() < p; }
    // Standard normal (Box–Muller).
    double normal() { return std::sqrt(-2.0 * std::log(1.0 - unit())) * std::cos(6.283185307179586 * unit()); }

private:
    std::uint64_t m_state;
};
