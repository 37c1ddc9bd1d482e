/*
 * Fills the generator's table from a seed and handles ranges wider than 31 bits, while the common
 * draws stay in the header. Seeding and drawing share the table, so changing the order of either
 * changes the sequences that seeds reproduce.
 */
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
    // INT32_MIN has no positive int32 counterpart, so negating it would overflow. Seeds 5 and -5
    // give the same sequence.
    const std::int32_t subtraction = seed == INT32_MIN ? kBig : (seed < 0 ? -seed : seed);
    std::int32_t mj = Minus(kSeed, subtraction);
    table_[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8 and so on reach slots 1 to 54 once
        // each; slot 0 stays unused.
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

std::int32_t Random::NextInLargeRange(std::int32_t min, std::int64_t range) {
    // The product can exceed 32 bits, so min is added in 64 bits before narrowing.
    return static_cast<std::int32_t>(
        static_cast<std::int64_t>(SampleForLargeRange() * static_cast<double>(range)) + min);
}

void Random::ThrowOutOfRange(const char* what) {
    throw std::out_of_range(what);
}

double Random::SampleForLargeRange() {
    // Uses two raw draws, magnitude then sign. The signed result spans -2147483646 to 2147483646,
    // so the shifted quotient stays within [0, 1).
    std::int32_t result = Next();
    const bool negative = Next() % 2 == 0;
    if (negative) result = -result;
    return (static_cast<double>(result) + 2147483646.0) / 4294967293.0;
}

Random& SharedRandom() {
    return host::App::Get().Service<SharedRandomService>().random;
}

}  // namespace foundation
