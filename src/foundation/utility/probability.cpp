/*
 * Picks one index from a list of integer weights and produces normally distributed doubles.
 * Calculate copies each candidate's Probability into a list, and PickWeighted turns one ranged
 * draw into an index that maps back to the candidate. The Gaussian methods draw from a generator
 * held as an app service, so they need the app to exist.
 */
#include "foundation/utility/probability.h"

#include <cmath>
#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"

namespace foundation {
namespace {

// A type apart from SharedRandom's, so reseeding that generator leaves normal draws unaffected.
struct GaussianRandomService {
    Random random;
};

}  // namespace

namespace detail {

int PickWeighted(std::span<const std::int32_t> weights, Random* random) {
    if (weights.empty()) {
        Debugger::Assert(false, "아이템이 없습니다. 체크하고 수정해주세요.");
        return -1;
    }
    std::int32_t total = 0;
    for (const auto weight : weights) {
        if (__builtin_add_overflow(total, weight, &total)) throw std::overflow_error("sum of weights");
    }
    if (total < 1) {
        Debugger::Assert(false, "확률 합계가 0이어서 첫 번째 아이템을 반환합니다. 체크하고 수정해주세요!");
        return 0;
    }
    std::optional<Random> own;
    if (!random) random = &own.emplace();
    const std::int32_t draw = random->Next(0, total);
    std::int32_t sum = 0;
    // With weights 2, 0, 3 the total is 5; a draw of 2 passes the partial sums 2 and 2 and stops
    // at 5, index 2. A zero weight adds no room and is never picked.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];  // the same partial sums as the checked total above
        if (draw < sum) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace detail

IProbabilityItem* ProbabilityCalculator::Calculate(std::span<IProbabilityItem* const> candidates,
                                                   Random* random) {
    std::vector<std::int32_t> weights;
    weights.reserve(candidates.size());
    for (const auto* candidate : candidates)
        weights.push_back(candidate->Probability());
    const int picked = detail::PickWeighted(weights, random);
    return picked < 0 ? nullptr : candidates[static_cast<std::size_t>(picked)];
}

double GaussianRandom::NextNormal() {
    Random& random = host::App::Get().Service<GaussianRandomService>().random;
    const double u1 = random.NextDouble();
    const double u2 = random.NextDouble();
    // NextDouble can give 0 but not 1, so 1.0 - u1 stays above 0 and the logarithm is finite.
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::sin(6.283185307179586 * (1.0 - u2));
}

double GaussianRandom::NextClamped(double mean, double stdDeviation, double min, double max) {
    for (int i = 0; i < kTryCount; ++i) {
        const double sample = Next(mean, stdDeviation);
        if (min < sample && sample < max) return sample;
    }
    return mean;
}

}  // namespace foundation
