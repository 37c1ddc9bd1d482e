#pragma once
// An infinite hit strikes an entity again and again until a strike stops changing it. A kind that
// such a hit can never wear down would change every time, so it counts the hit once: a repeat of
// the infinite hit already counted (the same ability, or in the same frame when there is none)
// answers no change.

#include <cstdint>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/model/ability.h"

namespace kestrova {

class InfiniteHitGuard {
  public:
    bool IsRepeat(HitType hitType, Ability* hitAbility, std::int64_t frame) {
        if (hitType != HitType::INFINITE) return false;
        if (hitAbility) {
            if (ability_ == hitAbility) return true;
            // Held, so that a later ability at the same address is not taken for this one.
            ability_ = host::RefOf(hitAbility);
            return false;
        }
        if (frame_ == frame) return true;
        frame_ = frame;
        return false;
    }

  private:
    host::Ref<Ability> ability_;
    std::int64_t frame_ = -1;
};

}  // namespace kestrova
