#pragma once
// The hit reactions that many kinds share. Each kind picks one and names its deviations.

#include <cstdint>

#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/entity.h"

namespace kestrova::hit_rules {

inline bool IsBusy(const Entity& entity) {
    return entity.GetMatchState() != MatchState::READY;
}

// Destroyed by the first hit that finds it ready; the hit goes on to lower layers.
inline HitResult Single(const Entity& entity) {
    if (IsBusy(entity)) return HitResult::NONE;
    return {true, true, false};
}

inline bool IsMatchOrRainbow(HitType hitType) {
    return hitType == HitType::MATCH || hitType == HitType::RAINBOW;
}

struct DurabilityRule {
    HitResult busy = HitResult::PREVENT;  // the answer while an earlier hit is being shown
    HitResult spent = HitResult::NONE;    // the answer when nothing is left to wear down
    bool preventHit = true;               // a counted hit stops at the entity
    bool spentBelowOne = false;           // "nothing left" means below 1, not exactly 0
};

// Lowers the durability by one per counted hit; destroyed once it falls below 1.
template <class Kind>
HitResult Durability(Kind& kind, const DurabilityRule& rule = {}) {
    if (IsBusy(kind)) return rule.busy;
    const std::int32_t before = kind.Durability();
    if (rule.spentBelowOne ? before < 1 : before == 0) return rule.spent;
    kind.SetDurability(before - 1);
    return {true, kind.Durability() < 1, rule.preventHit};
}

}  // namespace kestrova::hit_rules
