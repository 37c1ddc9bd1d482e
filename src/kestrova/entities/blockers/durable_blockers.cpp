/*
 * Holds the hit and turn logic of the blockers that do more than count down: one toggles its
 * mobility, one its invincibility, and one heals. Hits lower the counter, and turn changes flip
 * the invincibility or call Regenerate.
 */
#include "kestrova/entities/blockers/durable_blockers.h"

#include "kestrova/entities/released_abilities.h"

namespace kestrova {

ChainObstaclePiece::ChainObstaclePiece(std::int32_t durability)
    : BlockerPiece(EntityIndex::CHAIN_OBSTACLE_PIECE, durability) {
    ability = released::RemoveSameAdjacentPiece(EntityIndex::CHAIN_OBSTACLE_PIECE);
}

HitResult HitReactionMobilityChangeableBlockerPiece::CheckHit() {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return {};
    SetDurability(Durability() - 1);
    // Flips on the destroying hit as well: from 2 and movable, the first hit gives 1 and fixed,
    // the second 0 and movable again.
    Required().isActive = !Required().isActive;
    return {true, Durability() < 1, true};
}

HitResult MovableTurnInvincibleBlockerPiece::CheckHit() {
    // An invincible piece answers like a busy one: the hit is stopped and costs nothing.
    if (hit_rules::IsBusy(*this) || IsInvincible()) return HitResult::PREVENT;
    if (Durability() == 0) return HitResult::NONE;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, true};
}

HitResult MovableTurnInvincibleBlockerPiece::SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*,
                                                       Tile&, Ability*) {
    return CanSplashHitByHitType(hitType) ? CheckHit() : HitResult::NONE;
}

bool MovableTurnInvincibleBlockerPiece::OnChangeTurn(IPlayGameController&) {
    SetInvincible(!IsInvincible());
    return true;
}

HitResult RegenerateBlockerPiece::Hit(IPlayGameController&, Tile&, HitType, Ability*) {
    if (hit_rules::IsBusy(*this) || Durability() == 0) return HitResult::NONE;
    SetDurability(Durability() - 1);
    // Makes the next Regenerate skip its healing.
    isDamaged = true;
    return {true, Durability() < 1, false};
}

bool RegenerateBlockerPiece::Regenerate() {
    const std::int32_t before = Durability();
    // With a maximum of 3, a hit leaves 2; the next turn change only clears the flag, and the one
    // after heals to 3. At full durability, 3 + 1 is capped by SetDurability and the result is
    // false.
    if (!isDamaged)
        SetDurability(regenerateType_ == RegenerateType::RegenerateByOne ? before + 1 : maxDurability_);
    isDamaged = false;
    return Durability() != before;
}

}  // namespace kestrova
