#pragma once
// The subtractive generator that seeded plays are built on: a table of 56 values and two
// positions. A copy is a deep copy: from then on it draws exactly what the source would, and each
// advances only by its own draws (the way a play's random forks into a cloned board).

#include <array>
#include <cstdint>

namespace foundation {

class Random {
  public:
    static constexpr std::int32_t kBig = 2147483647;
    static constexpr std::int32_t kSeed = 161803398;

    explicit Random(std::int32_t seed);
    // An unpredictable seed, from the host's entropy.
    Random();

    // A raw sample in [0, 2147483646].
    std::int32_t Next();
    // [0, max); max < 0 throws std::out_of_range.
    std::int32_t Next(std::int32_t max);
    // [min, max), min when they are equal; min > max throws std::out_of_range.
    std::int32_t Next(std::int32_t min, std::int32_t max);
    // [0, 1).
    double NextDouble() { return Sample(); }

    bool operator==(const Random&) const = default;

  private:
    double Sample() { return Next() * (1.0 / kBig); }
    double SampleForLargeRange();

    std::array<std::int32_t, 56> table_{};
    std::int32_t next_ = 0;
    std::int32_t nextP_ = 21;
};

// The app's shared unseeded generator, for shuffles and picks outside a seeded play. A test makes
// it predictable with `SharedRandom() = Random(seed)`.
Random& SharedRandom();

}  // namespace foundation
