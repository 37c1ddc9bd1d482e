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

    // A raw sample in [0, 2147483646]. In line, as are the ranged draws: a move draws a colour
    // for every new piece.
    std::int32_t Next() {
        if (++next_ >= 56) next_ = 1;
        if (++nextP_ >= 56) nextP_ = 1;
        // The sequence is defined with 32-bit wrapping.
        std::int32_t result = static_cast<std::int32_t>(static_cast<std::uint32_t>(table_[next_]) -
                                                        static_cast<std::uint32_t>(table_[nextP_]));
        if (result == kBig) --result;
        if (result < 0) result += kBig;
        table_[next_] = result;
        return result;
    }
    // [0, max); max < 0 throws std::out_of_range.
    std::int32_t Next(std::int32_t max) {
        if (max < 0) [[unlikely]]
            ThrowOutOfRange("max");
        return static_cast<std::int32_t>(Sample() * max);
    }
    // [min, max), min when they are equal; min > max throws std::out_of_range.
    std::int32_t Next(std::int32_t min, std::int32_t max) {
        if (min > max) [[unlikely]]
            ThrowOutOfRange("min");
        const std::int64_t range = std::int64_t{max} - min;
        if (range <= kBig) [[likely]]
            return static_cast<std::int32_t>(Sample() * static_cast<double>(range)) + min;
        return NextInLargeRange(min, range);
    }
    // [0, 1).
    double NextDouble() { return Sample(); }

    bool operator==(const Random&) const = default;

  private:
    double Sample() { return Next() * (1.0 / kBig); }
    double SampleForLargeRange();
    std::int32_t NextInLargeRange(std::int32_t min, std::int64_t range);
    [[noreturn, gnu::cold]] static void ThrowOutOfRange(const char* what);

    std::array<std::int32_t, 56> table_{};
    std::int32_t next_ = 0;
    std::int32_t nextP_ = 21;
};

// The app's shared unseeded generator, for shuffles and picks outside a seeded play. A test makes
// it predictable with `SharedRandom() = Random(seed)`.
Random& SharedRandom();

}  // namespace foundation
