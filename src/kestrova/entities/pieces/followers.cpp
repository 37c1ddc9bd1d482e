/*
 * Decides how a follower blocker banks hits and when a hit removes a follower goal.
 */
#include "kestrova/entities/pieces/followers.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/tile.h"

namespace kestrova {

HitResult FollowerBlockerPiece::CheckHit(IPlayGameController& controller, Tile&, HitType hitType,
                                         Ability* hitAbility, bool) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    // A direction-clear sweep neither moves the follower nor stops at it.
    if (released::IsDirectionClear(hitAbility)) return HitResult::NONE;
    // Two strikes of one infinite hit in the same frame bank one step, not two; a strike in a
    // later frame banks again.
    if (infiniteHit_.IsRepeat(hitType, hitAbility, controller.FrameCount())) return HitResult::NONE;
    ++hitCount;
    // Changed but never destroyed, and the hit stops here.
    return {true, false, true};
}

// The goal stays while its tile is locked.
HitResult FollowerGoal::Hit(IPlayGameController&, Tile& parentTile, HitType, Ability*) {
    if (hit_rules::IsBusy(*this) || parentTile.IsLocked() || !parentTile.HasLayer(Layer::TREASURE_GOAL))
        return HitResult::NONE;
    return {true, true, false};
}

}  // namespace kestrova
