#pragma once
// The one seeded random source of a play. Every random choice of the engine and of the rules
// draws from the controller's instance, so that a seed reproduces a play move for move; a copy
// continues the same sequence from the same position. The generator inside must yield exactly the
// same numbers for a seed everywhere: levels, replays and solver runs depend on them.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/utility/random.h"

namespace kestrova {

class KestrovaRandom {
  public:
    explicit KestrovaRandom(std::int32_t seed, bool recordRefCnt = false, bool recordStack = false)
        : random_(seed), recordRefCnt_(recordRefCnt), recordStack_(recordStack) {}
    KestrovaRandom(const foundation::Random& generator, std::int32_t count, bool recordRefCnt = false,
                   bool recordStack = false)
        : random_(generator), recordRefCnt_(recordRefCnt), recordStack_(recordStack), referenceCount(count) {}

    // [a, b), or a when they are equal.
    std::int32_t Next(std::int32_t a, std::int32_t b) {
        Record();
        return random_.Next(a, b);
    }
    // The raw sample as the nearest float. Not a fraction: only for comparing draws.
    float Next() {
        Record();
        return static_cast<float>(random_.Next());
    }
    // [0, 1).
    double NextDouble() {
        Record();
        return random_.NextDouble();
    }

    // An independent copy of the generator's state with the same count and flags, and no lines.
    KestrovaRandom DeepClone() const {
        return KestrovaRandom(random_, referenceCount, recordRefCnt_, recordStack_);
    }

    const foundation::Random& Generator() const { return random_; }

  private:
    // Counts the draw, and lists it where a trace was asked for (out of line, as it formats).
    void Record() {
        if (recordRefCnt_) ++referenceCount;
        if (recordStack_) [[unlikely]]
            RecordStack();
    }
    void RecordStack();

    foundation::Random random_;
    bool recordRefCnt_;
    bool recordStack_;

  public:
    std::int32_t referenceCount = 0;
    // One line per recorded draw, numbered from 1.
    std::vector<std::string> stackTraces;
};

}  // namespace kestrova
