#pragma once
// An unstoppable hit (a direction-clear sweep, an infinite hit) strikes an entity again and again
// within one walk until a strike stops changing it. A kind that such a hit can never wear down
// would change every time, so it counts the walk once: a second strike in the same frame by the
// same sweep, or by no ability for an infinite hit, answers no change. Other hits keep their
// answers.

#include <cstdint>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/ability.h"

namespace kestrova {

class InfiniteHitGuard {
  public:
    bool IsRepeat(HitType hitType, Ability* hitAbility, std::int64_t frame) {
        if (hitType != HitType::INFINITE && !released::IsDirectionClear(hitAbility)) return false;
        const bool repeat = frame_ == frame && ability_ == hitAbility;
        // Held, so that a later ability at the same address is not taken for this one.
        ability_ = host::RefOf(hitAbility);
        frame_ = frame;
        return repeat;
    }

  private:
    host::Ref<Ability> ability_;
    std::int64_t frame_ = -1;
};

}  // namespace kestrova
