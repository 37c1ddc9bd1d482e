/*
 * Holds the rules in which these obstacles differ from the engine: which hits count, what a hit is
 * worth, when a goal is met and which colour a score shows. The chain obstacle has the longest
 * path: Hit and SplashHit meet in CheckHit, which takes a layer and may start RunAbilityLater to
 * spend the piece's one ability.
 */
#include "custom/rules/entities/obstacles.h"

#include <algorithm>

#include "custom/rules/entities/piece_abilities.h"
#include "custom/rules/entities/score_colors.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/hit_rules.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

Rgba CustomBlockerLock::GetScoreColor() const {
    return Rgb255(210, 253, 255);
}

CustomChainObstaclePiece::CustomChainObstaclePiece(std::int32_t durability) : ChainObstaclePiece(durability) {
    rules_.preventMatch = false;
    ability = piece_abilities::RemoveSameAdjacentPiece(EntityIndex::CHAIN_OBSTACLE_PIECE);
}

// A direct hit counts whatever its type; only splashes are filtered by type.
HitResult CustomChainObstaclePiece::Hit(IPlayGameController& controller, Tile& parentTile, HitType,
                                        Ability* hitAbility) {
    return CheckHit(controller, parentTile, hitAbility);
}

HitResult CustomChainObstaclePiece::SplashHit(IPlayGameController& controller, Tile&, HitType hitType,
                                              Entity*, Tile& parentTile, Ability* hitAbility) {
    if (!CanSplashHitByHitType(hitType)) return HitResult::NONE;
    return CheckHit(controller, parentTile, hitAbility);
}

HitResult CustomChainObstaclePiece::CheckHit(IPlayGameController& controller, Tile& parentTile,
                                             Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return HitResult::NONE;
    // A neighbour's chain never removes the last layer.
    if (piece_abilities::IsRemoveSameAdjacentPiece(hitAbility) && Durability() < 2) return HitResult::NONE;
    // From durability 2, an ordinary hit leaves 1 and starts the ability. The next leaves 0,
    // starts nothing and reports true as its second value.
    SetDurability(Durability() - 1);
    if (Durability() >= 1) StartOnBoard(controller, RunAbilityLater(controller, host::RefOf(&parentTile)));
    return {true, Durability() == 0, true};
}

host::Task<> CustomChainObstaclePiece::RunAbilityLater(IPlayGameController& controller,
                                                       host::Ref<Tile> tile) {
    // Tested before the wait, so an ability with nothing to do now stays for a later hit.
    if (!ability || !ability->CanUseAbility(controller, TileList{tile})) co_return;
    co_await host::Delay(0.1, host::TimeKind::Scaled, controller.CancellationToken());
    // Another hit during the delay may have started a second run. The first to wake takes the
    // ability and the other stops here.
    if (!ability) co_return;
    // Dropped before it runs, so that the hits it sends back cannot start it again.
    const host::Ref<Ability> chain = std::move(ability);
    // The tests for an empty ability rely on this reset.
    ability = {};
    RunDetached(controller, chain, *tile);
}

// The equal weights are set before the base call, so the base's load step finds them in place.
// With three special pieces, each has 100 of 300.
void CustomCreateSpecialPiecePanel::OnCreateAfterLoad(IGameController& controller, Tile& tile) {
    MysteryParameter equal;
    for (const auto& detail : controller.Initializer().SpecialPieceEntities())
        equal.generatableEntities.emplace_back(detail.entity, kWeight);
    SetParameter(&equal);
    CreateSpecialPiecePanel::OnCreateAfterLoad(controller, tile);
}

Rgba CustomFixedChangeableLock::GetScoreColor() const {
    return Rgb255(255, 232, 174);
}

// Starting from three layers, this is false at 3 and 2 and true from 1 down. The tile plays no
// part.
bool CustomFixedSpecialRectBlockerPiece::IsValidMission(const Tile*, const Entity& missionEntity) const {
    return missionEntity.Index() == Index() && missionEntity.displayType == displayType && Durability() < 2;
}

// A 2x2 piece covers four tiles, but only the one at the piece's own coordinates matches. A null
// tile gives false.
bool CustomFixedSpecialRectBlockerPiece::IsAchievableMission(const Tile* tile,
                                                             const Entity& missionEntity) const {
    return tile && tile->X() == X() && tile->Y() == Y() && missionEntity.Index() == Index() &&
           missionEntity.displayType == displayType;
}

Rgba CustomFollowerBlockerPiece::GetScoreColor() const {
    return Rgb255(255, 190, 59);
}

// The order of the tests decides. A fly-away ability is worth 2 even with hit type FLY_AWAY, which
// alone gives 1, and a one-tile ability must be met before the general ABILITY case, or it would
// give 2 in place of 5.
std::int32_t CustomFollowerBlockerPiece::CalculateHitCount(HitType hitType, const Ability* hitAbility) {
    if (piece_abilities::IsFlyAwayWithEntity(hitAbility)) return 2;
    if (piece_abilities::IsHitOneTile(hitAbility) && hitType == HitType::ABILITY) return 5;
    if (hitType == HitType::MATCH || hitType == HitType::RAINBOW || hitType == HitType::FLY_AWAY) return 1;
    if (const auto kind = piece_abilities::HitAllKindOf(hitAbility))
        return *kind == piece_abilities::HitAllKind::RAINBOW_DOUBLE ? 4 : 1;
    if (hitType == HitType::LINE || hitType == HitType::ABILITY) return 2;
    return 1;
}

HitResult CustomFollowerBlockerPiece::CheckHit(IPlayGameController&, Tile&, HitType hitType,
                                               Ability* hitAbility, bool) {
    // With 3 banked, a hit worth 4 gives 5, not 7.
    hitCount = std::min(hitCount + CalculateHitCount(hitType, hitAbility), MAX_HIT_COUNT);
    return {true, false, true};
}

bool CustomGroupBlockerPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

Rgba CustomGroupBlockerPiece::GetScoreColor() const {
    return Rgb255(117, 0, 236);
}

Rgba CustomMixedBlockerPiece::GetScoreColor() const {
    return Rgb255(0, 255, 255);
}

// The base applies the lock first, and then a piece of another kind is removed. The base also
// receives a null tile; only the removal is skipped.
void CustomMovableCaptureLock::Apply(IEditGameController& controller, Tile* tile) {
    MovableCaptureLock::Apply(controller, tile);
    if (!tile) return;
    Entity* piece = tile->Piece();
    if (piece && piece->Index() != EntityIndex::CAPTURE_PIECE) tile->DestroyEntity(piece, HitType::NONE);
}

Rgba CustomPuzzle::GetScoreColor() const {
    return Rgb255(0, 255, 255);
}

bool CustomRegenerateBlockerPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

// Steps from the rolled end towards its input. A path without an input, a missing tile or a tile
// without a roll-up there ends the walk.
void CustomRollUp::ChangeEndRollUpTile(IPlayGameController& controller, Tile& tile, RollUp& piece,
                                       Ability* hitAbility) {
    if (piece.Input() == Direction::NONE) return;
    Tile* previous = controller.GetTile(&tile, piece.Input());
    if (!previous) return;
    if (auto* rollUp = dynamic_cast<RollUp*>(previous->GetEntity(Layer::PASS_THROUGH)))
        rollUp->ChangeType(*this, hitAbility);
}

Rgba CustomSpread::GetScoreColor() const {
    return Rgb255(237, 187, 255);
}

}  // namespace custom
