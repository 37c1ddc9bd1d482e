/*
 * Turns hits on obstacles into new entities on the board, and decides when a bubble lying over a
 * piece takes a hit. The two throwing spreaders share one path: take the prototype, list the tiles
 * to avoid, make a fresh copy, then run a throw of one entity detached from the hit. The shade
 * blocker works in two stages instead: counted hits store the target tiles in affectedTiles, and
 * the ability built from that list runs later. Its tile filter and the bubble's own layer belong
 * together, since a tile with something in the lock layer is refused as a target.
 */
#include "custom/rules/entities/spreaders.h"

#include <algorithm>
#include <cassert>

#include "custom/rules/entities/piece_abilities.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/hit_rules.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/entities/tile_search.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

namespace {

constexpr float kThrowTimeOut = 3.0F;

// The tiles a throw avoids: a match's own tiles, then those whose piece is already such an entity.
// An entity thrown onto another layer (a bubble) is no tile's piece, and the board is not walked.
template <class IsSuch>
TileList ThrowIgnoreTiles(IPlayGameController& controller, Ability* hitAbility, const Entity& thrown,
                          IsSuch isSuch) {
    // The list may name a tile twice, when a matched tile also holds such a piece; nothing here
    // removes duplicates.
    TileList ignore;
    if (piece_abilities::IsMatch(hitAbility)) ignore = released::MatchTiles(hitAbility);
    // The early return still keeps the match's tiles. The assert's walk vanishes in builds without
    // asserts, so the rule it checks must hold by itself.
    if (thrown.GetLayer() != Layer::PIECE) {
        assert(std::ranges::none_of(controller.PlayingTiles(), [&](const auto& tile) {
            return tile && tile->Piece() && isSuch(*tile->Piece());
        }));
        return ignore;
    }
    for (const auto& tile : controller.PlayingTiles())
        if (const Entity* piece = tile ? tile->Piece() : nullptr; piece && isSuch(*piece))
            ignore.push_back(tile);
    return ignore;
}

// The copy gets the in-game set-up, so the prototype stays unchanged and can serve the next throw.
host::Ref<Entity> ThrownCopy(IPlayGameController& controller, const host::Ref<Entity>& prototype) {
    host::Ref<Entity> thrown = prototype->Clone();
    thrown->OnCreateInGame(controller);
    return thrown;
}

}  // namespace

void CustomMissionEntitySpreader::OnCreateAfterLoad(IGameController& board, Tile& tile) {
    MissionEntitySpreader::OnCreateAfterLoad(board, tile);
    controller = &board;
}

HitResult CustomMissionEntitySpreader::CheckHit(IPlayGameController& board, Tile& parentTile,
                                                Ability* hitAbility) {
    // A busy spreader refuses the hit before anything starts, so no second throw is begun by it.
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    StartOnBoard(board, HitAsync(board, parentTile, hitAbility));
    return {true, false, true};
}

host::Task<> CustomMissionEntitySpreader::HitAsync(IPlayGameController& board, Tile& parentTile,
                                                   Ability* hitAbility) {
    // This is a plain function, not a coroutine: the check and the throw's start both happen
    // inside the call, before CheckHit returns, and the task handed back is already done.
    if (CanSpreadable(board)) Spread(board, parentTile, hitAbility);
    return host::Task<>::Done();
}

void CustomMissionEntitySpreader::Spread(IPlayGameController& board, Tile& parentTile, Ability* hitAbility) {
    const host::Ref<Entity> prototype = GetParameter() ? GetParameter()->entity : host::Ref<Entity>();
    if (!prototype) return;
    const TileList ignore = ThrowIgnoreTiles(board, hitAbility, *prototype, [&](const Entity& piece) {
        // Only the index is compared, so a piece of the same kind with another displayType is
        // avoided too. The cloud spreader below asks CompareTo instead.
        return piece.Index() == prototype->Index();
    });
    const auto throwOne = piece_abilities::SpreadPieceNearby(displayType, 1, ThrownCopy(board, prototype),
                                                             ignore, kThrowTimeOut);
    RunDetached(board, throwOne, parentTile);
}

bool CustomMovableDestroyWithMissionEntitySpreader::IsValidMission(const Tile*,
                                                                   const Entity& missionEntity) const {
    // Durability is read at each call: a blocker with 1 left can count, and at 0 it stops,
    // whatever the mission entity is.
    return Durability() != 0 && missionEntity.Index() == EntityIndex::MOVABLE_BLOCKER_PIECE &&
           missionEntity.displayType == 3;
}

void CustomMovableDestroyWithMissionEntitySpreader::Spread(IPlayGameController& board, Tile& parentTile,
                                                           Ability* hitAbility) {
    const host::Ref<Entity> prototype = GetEntity();
    if (!prototype) return;
    const TileList ignore = ThrowIgnoreTiles(board, hitAbility, *prototype, [&](const Entity& piece) {
        return piece.CompareTo(prototype.Get()) == 0;
    });
    const auto cloud = piece_abilities::SpreadCloud(1, ThrownCopy(board, prototype), ignore, kThrowTimeOut);
    RunDetached(board, cloud, parentTile);
}

bool CustomMovableDestroyWithShadeBlockerPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

HitResult CustomMovableDestroyWithShadeBlockerPiece::Hit(IPlayGameController& board, Tile& parentTile,
                                                         HitType hitType, Ability* hitAbility) {
    return TakeAffectedTiles(
        board, MovableDestroyWithShadeBlockerPiece::Hit(board, parentTile, hitType, hitAbility));
}

HitResult CustomMovableDestroyWithShadeBlockerPiece::SplashHit(IPlayGameController& board, Tile& caller,
                                                               HitType hitType, Entity* hitEntity,
                                                               Tile& parentTile, Ability* hitAbility) {
    return TakeAffectedTiles(board, MovableDestroyWithShadeBlockerPiece::SplashHit(
                                        board, caller, hitType, hitEntity, parentTile, hitAbility));
}

HitResult CustomMovableDestroyWithShadeBlockerPiece::TakeAffectedTiles(IPlayGameController& board,
                                                                       HitResult result) {
    // The base class has handled the hit by now, so the tiles are read from the state it left. A
    // refused hit keeps the earlier list.
    if (result != HitResult::NONE) affectedTiles = GetAffectedTiles(board);
    return result;
}

void CustomMovableDestroyWithShadeBlockerPiece::OnBeforeDestroy(IPlayGameController& board) {
    MovableDestroyWithShadeBlockerPiece::OnBeforeDestroy(board);
    // RunAbility does not clear the ability, so running it here as well as from the view would lay
    // the bubbles twice. The base call comes first because a null ability makes RunAbility do
    // nothing.
    if (!board.View()) RunAbility(board);
}

TileList CustomMovableDestroyWithShadeBlockerPiece::GetAffectedTiles(IPlayGameController& board) {
    TileList square = MovableDestroyWithShadeBlockerPiece::GetAffectedTiles(board);
    std::erase_if(square, [this](const host::Ref<Tile>& tile) { return !CanThrowBubble(tile.Get()); });
    return square;
}

// A visible tile without a piece is accepted. A piece blocks the bubble if it cannot be destroyed,
// is grouped or covers more than one tile: a 1x1 rectangle passes, a 2x1 one fails on its width.
// The lock-layer test also keeps a second bubble off a tile that has one.
bool CustomMovableDestroyWithShadeBlockerPiece::CanThrowBubble(const Tile* destTile) const {
    if (!destTile || !destTile->IsVisible()) return false;
    const Entity* piece = destTile->Piece();
    if (!piece) return true;
    if (!piece->CanDestroy() || destTile->HasLayer(Layer::LOCK) || piece->Has(EntityTrait::Grouped))
        return false;
    const IRect* rect = piece->AsRect();
    return !rect || (rect->Width() <= 1 && rect->Height() <= 1);
}

host::Ref<Ability> CustomMovableDestroyWithShadeBlockerPiece::CreateAbility(IPlayGameController&) {
    // The list is used as it stands at this call, so a counted hit must have filled it first;
    // until then it is empty.
    return piece_abilities::AddShade(1, 1, affectedTiles);
}

void CustomMovableDestroyWithShadeBlockerPiece::RunAbility(IPlayGameController& board) {
    if (ability) StartOnBoard(board, ability->Run(board, {}));
}

CustomNormalShade::CustomNormalShade(std::int32_t durability, std::int32_t displaytype)
    : NormalShade(durability, displaytype) {
    rules_.canGrow = true;
    // Set after the base constructor has run, so this value is the one that stays. CanThrowBubble
    // relies on it to see the bubble.
    layer_ = Layer::LOCK;
}

HitResult CustomNormalShade::Hit(IPlayGameController& board, Tile& parentTile, HitType hitType,
                                 Ability* hitAbility) {
    // The base class never sees a refused hit, so the bubble's durability is not touched by it.
    if (!CanHitBubble(parentTile, hitType)) return HitResult::NONE;
    return NormalShade::Hit(board, parentTile, hitType, hitAbility);
}

// The order matters: a moving bubble refuses even a chain merge, while a chain merge on a resting
// one passes without a look at the tile. Other hits need one of the four listed entities on the
// tile, so a bubble over a tile with none of them stays.
bool CustomNormalShade::CanHitBubble(const Tile& parentTile, HitType hitType) const {
    if (IsMoving()) return false;
    if (hitType == HitType::CHAIN_MERGE) return true;
    for (const EntityIndex covered : {EntityIndex::NORMAL_PIECE, EntityIndex::LINE_PIECE,
                                      EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE})
        if (parentTile.HasEntity(covered)) return true;
    return false;
}

}  // namespace custom
