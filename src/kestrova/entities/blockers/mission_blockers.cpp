/*
 * Decides what a hit does to blockers that serve a mission or release something. The hit-mission
 * blocker has no durability: it looks up its mission, reads how many hits remain and, on the last
 * one, removes the others of its kind across the board. The capture piece instead watches its own
 * tile for locks.
 */
#include "kestrova/entities/blockers/mission_blockers.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {

HitResult FlyAwayBlockerPiece::CheckHit() {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return HitResult::NONE;
    SetDurability(Durability() - 1);
    const bool destroyed = Durability() < 1;
    // Set only by the breaking hit: with durability 2 and count 3, the first hit releases nothing
    // and the second prepares a release of 3.
    if (destroyed) ability = released::FlyAway(Count(), nullptr);
    return {true, destroyed, true};
}

namespace {

// Every such blocker is of its kind, so the cast, which walks the class names, is asked only of
// entities of that kind.
bool IsHitMissionBlocker(const Entity* entity) {
    return entity && entity->Index() == EntityIndex::HIT_MISSION_BLOCKER_PIECE &&
           dynamic_cast<const HitMissionBlockerPiece*>(entity);
}

}  // namespace

HitResult HitMissionBlockerPiece::CheckHit(IPlayGameController& controller, HitType hitType,
                                           Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    Mission* mission = nullptr;
    for (const auto& candidate : controller.Missions()) {
        if (candidate && IsHitMissionBlocker(candidate->missionEntity.Get())) {
            mission = candidate.Get();
            break;
        }
    }
    // Without its mission the blocker only shields its tile.
    if (!mission) return HitResult::PREVENT;
    const int remaining = mission->GetRemainCount(controller);
    if (remaining < 1) return HitResult::NONE;
    // Asked after the remaining count, so a hit on a finished mission never reaches the guard.
    if (infiniteHit_.IsRepeat(hitType, hitAbility, controller.FrameCount())) return HitResult::NONE;
    // With 3 remaining, this hit counts and the blocker stays; only with 1 remaining does the
    // sweep below run.
    if (remaining > 1) return {true, false, true};
    // This hit completes the mission: the others go without counting again.
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile) continue;
        for (const auto& entity : EntityList(tile->Entities().begin(), tile->Entities().end())) {
            // This blocker is left out of the sweep; the result returned below destroys it.
            if (entity.Get() != this && IsHitMissionBlocker(entity.Get()))
                tile->DestroyEntity(entity.Get(), HitType::NONE, true, false);
        }
    }
    return {true, true, true};
}

bool CapturePiece::NeedDestroy(const Tile& parentTile) const {
    // The first test keeps a piece that has already left the tile from being destroyed twice.
    return parentTile.HasEntity(this) && !parentTile.HasEntity(EntityIndex::CAPTURE_LOCK) &&
           !parentTile.HasEntity(EntityIndex::MOVABLE_CAPTURE_LOCK);
}

void CapturePiece::Validate(Tile& tile, IPlayGameController&) {
    if (NeedDestroy(tile)) tile.DestroyEntity(this, HitType::NONE, false, false);
}

void MovingMolePiece::OnCreateAfterLoad(IGameController& controller, Tile&) {
    isValidMission = dynamic_cast<IEditGameController*>(&controller) != nullptr;
}

}  // namespace kestrova
