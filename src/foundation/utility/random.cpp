#include "foundation/utility/random.h"

#include <random>
#include <stdexcept>

#include "host/core/app.h"
#include "host/core/entropy.h"

namespace foundation {
namespace {

std::int32_t EntropySeed() {
    return static_cast<std::int32_t>(host::Entropy() & 0x7fffffffu);
}

// The sequence is defined with 32-bit wrapping: a large seed makes the first values negative.
std::int32_t Minus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

struct SharedRandomService {
    Random random;
};

}  // namespace

Random::Random(std::int32_t seed) {
    const std::int32_t subtraction = seed == INT32_MIN ? kBig : (seed < 0 ? -seed : seed);
    std::int32_t mj = Minus(kSeed, subtraction);
    table_[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        const int ii = (21 * i) % 55;
        table_[ii] = mk;
        mk = Minus(mj, mk);
        if (mk < 0) mk += kBig;
        mj = table_[ii];
    }
    for (int round = 0; round < 4; ++round) {
        for (int i = 1; i < 56; ++i) {
            table_[i] = Minus(table_[i], table_[1 + (i + 30) % 55]);
            if (table_[i] < 0) table_[i] += kBig;
        }
    }
}

Random::Random() : Random(EntropySeed()) {}

std::int32_t Random::Next() {
    if (++next_ >= 56) next_ = 1;
    if (++nextP_ >= 56) nextP_ = 1;
    std::int32_t result = Minus(table_[next_], table_[nextP_]);
    if (result == kBig) --result;
    if (result < 0) result += kBig;
    table_[next_] = result;
    return result;
}

std::int32_t Random::Next(std::int32_t max) {
    if (max < 0) throw std::out_of_range("max");
    return static_cast<std::int32_t>(Sample() * max);
}

std::int32_t Random::Next(std::int32_t min, std::int32_t max) {
    if (min > max) throw std::out_of_range("min");
    const std::int64_t range = std::int64_t{max} - min;
    if (range <= kBig) return static_cast<std::int32_t>(Sample() * static_cast<double>(range)) + min;
    return static_cast<std::int32_t>(
        static_cast<std::int64_t>(SampleForLargeRange() * static_cast<double>(range)) + min);
}

double Random::SampleForLargeRange() {
    std::int32_t result = Next();
    const bool negative = Next() % 2 == 0;
    if (negative) result = -result;
    return (static_cast<double>(result) + 2147483646.0) / 4294967293.0;
}

Random& SharedRandom() {
    return host::App::Get().Service<SharedRandomService>().random;
}

}  // namespace foundation
