// A small random source whose sequence is the same on every machine and
// library (the standard distributions are not), so a seed fixes the data.
#pragma once

#include <cmath>
#include <cstdint>

namespace icrtrain {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // Seeds derived from a base seed and a stream number do not overlap in practice.
    static Rng Stream(std::uint64_t seed, std::uint64_t stream)
    {
        Rng r(seed ^ (stream * 0x9E3779B97F4A7C15ull));
        r.next();
        return r;
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform integer in [0, n).
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return uniform() < p; }
    double normal()
    {
        const double u1 = 1.0 - uniform();
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::uint64_t m_state;
};

} // namespace icrtrain
