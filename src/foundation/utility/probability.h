#pragma once
// Weighted picks and normally distributed draws.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/utility/random.h"

namespace foundation {

class IProbabilityItem {
  public:
    virtual ~IProbabilityItem() = default;
    virtual std::int32_t Probability() const = 0;
};

namespace detail {
// The position picked by one draw below the total of `weights`, or -1 for none. Reports an empty
// list and a total below 1 as assertions (the latter picks the first). A total beyond 32 bits
// throws std::overflow_error. Without a generator a fresh unseeded one is used.
int PickWeighted(std::span<const std::int32_t> weights, Random* random);
}  // namespace detail

class ProbabilityCalculator {
  public:
    // The candidate picked by weight, or null (see detail::PickWeighted).
    static IProbabilityItem* Calculate(std::span<IProbabilityItem* const> candidates,
                                       Random* random = nullptr);

    // The value of the pair picked by its weight, or T's default.
    template <class T>
    static T Calculate(std::span<const std::pair<std::int32_t, T>> candidates, Random* random = nullptr) {
        std::vector<std::int32_t> weights;
        weights.reserve(candidates.size());
        for (const auto& candidate : candidates)
            weights.push_back(candidate.first);
        const int picked = detail::PickWeighted(weights, random);
        return picked < 0 ? T{} : candidates[static_cast<std::size_t>(picked)].second;
    }
    template <class T>
    static T Calculate(const std::vector<std::pair<std::int32_t, T>>& candidates, Random* random = nullptr) {
        return Calculate(std::span<const std::pair<std::int32_t, T>>(candidates), random);
    }
};

// Normal draws from one shared unseeded generator of the app.
class GaussianRandom {
  public:
    static constexpr int kTryCount = 500;

    // Box-Muller, sine branch.
    static double NextNormal();
    static double Next(double mean, double stdDeviation) { return NextNormal() * stdDeviation + mean; }
    // The first of up to 500 draws strictly inside (min, max), else `mean`.
    static double NextClamped(double mean, double stdDeviation, double min, double max);
};

}  // namespace foundation
