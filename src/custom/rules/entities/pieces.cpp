#include "custom/rules/entities/pieces.h"

#include <optional>

#include "custom/rules/entities/piece_abilities.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/hit_rules.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/color_groups.h"

namespace custom {

using namespace kestrova;

namespace {

std::optional<ColorIndex> ColourOf(const Entity* entity) {
    const IColor* coloured = entity ? entity->AsColor() : nullptr;
    if (!coloured) return std::nullopt;
    return coloured->GetColor();
}

}  // namespace

// Every walk over the board reads pieces: a plain one stands in two cache lines of its pooled
// block, and a member that would make a third belongs out of line.
static_assert(sizeof(CustomNormalPiece) <= 128, "a plain piece stays within two cache lines");

int CustomNormalPiece::CompareTo(const Entity* other) const {
    if (!other || !other->Has(EntityTrait::NormalPiece)) return -1;
    return Entity::CompareTo(other);
}

HitResult CustomNormalPiece::Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                                 Ability* hitAbility) {
    // The walk a frame later serves the group hints alone: without them, the regroup once the
    // board settles gives the tiles their groups.
    if (controller.KeepsGroupHints())
        StartOnBoard(controller, UpdateColorConnected(controller, host::RefOf(&parentTile)));
    return NormalPiece::Hit(controller, parentTile, hitType, hitAbility);
}

host::Task<> CustomNormalPiece::UpdateColorConnected(IPlayGameController& controller, host::Ref<Tile> tile) {
    // A board that has ended closed its scope for good: a wait begun now would stay there and
    // hold the board.
    if (controller.CancellationToken().IsCancellationRequested()) co_return;
    ColorGroupLink group = tile->CachedColorConnectedTiles();
    controller.Groups().Hold(group);  // a regroup before the next frame gives the tiles another object
    // Every piece a match hits waits here, on the board's scope, which the board closes as it ends
    // (right after cancelling its token): the wait needs no token to end with the board.
    co_await host::NextFrame();
    // The board may have ended (its view gone) during the frame.
    IPlayGameView* view = controller.KeepsGroupHints() ? controller.View() : nullptr;
    const auto redraw = [view](Tile& member) {
        if (view && member.Piece()) view->OnUpdateEntity(member, *member.Piece());
    };
    if (group && tile->CachedColorConnectedTiles() == group) {
        // Held here, the group is never walked into again, so its list stands while its tiles regroup.
        const kestrova::GroupTiles& members = group->tiles;
        for (Tile* member : members)
            member->ClearCachedColorConnectedTiles();
        for (Tile* member : members) {
            member->FindColorConnectedTiles();
            redraw(*member);
        }
    } else if (!tile->CachedColorConnectedTiles()) {
        tile->FindColorConnectedTiles();
        redraw(*tile);
    }
    controller.GroupPool().Recycle(group);  // the board walks its next groups into it once it is free
}

HitResult CustomLinePiece::Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                               Ability* hitAbility) {
    if (hitType == HitType::CHAIN_MERGE) return HitResult::NONE;
    return LinePiece::Hit(controller, parentTile, hitType, hitAbility);
}

void CustomLinePiece::OnBeforeDestroy(IPlayGameController&) {
    ability = piece_abilities::RemoveLine(GetLineDirection(), GetColor());
}

TileList CustomLinePiece::GetAffectedTiles(IPlayGameController& controller, Tile& tile) const {
    return piece_abilities::LineAffectedTiles(GetLineDirection(), GetColor(), controller, tile);
}

HitResult CustomBombPiece::Hit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                               Ability* hitAbility) {
    if (hitType == HitType::CHAIN_MERGE) return HitResult::NONE;
    return BombPiece::Hit(controller, parentTile, hitType, hitAbility);
}

void CustomBombPiece::OnBeforeDestroy(IPlayGameController&) {
    ability = piece_abilities::SquareBomb(kExplosionRange);
}

TileList CustomBombPiece::GetAffectedTiles(IPlayGameController& controller, Tile& tile) const {
    return piece_abilities::SquareBombAffectedTiles(kExplosionRange, controller, tile);
}

HitResult CustomRainbowPiece::Hit(IPlayGameController&, Tile&, HitType hitType, Ability*) {
    // Not only while hit: a rainbow whose effect is running is not hit into firing it again.
    if (hit_rules::IsBusy(*this) || hitType == HitType::CHAIN_MERGE) return HitResult::NONE;
    SetMatchState(MatchState::HIT);
    return {true, true, false};
}

void CustomRainbowPiece::OnCreateInGame(IPlayGameController& controller) {
    if (GetColor() == ColorIndex::RANDOM) SetColor(controller.CalculateRandomColor());
}

void CustomRainbowPiece::OnBeforeDestroy(IPlayGameController&) {
    ability = piece_abilities::TargetColorRainbow(GetColor());
}

bool CustomMysteryPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

HitResult CustomMysteryPiece::SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*,
                                        Tile& parentTile, Ability* hitAbility) {
    if (!CanSplashHitByHitType(hitType)) return HitResult::NONE;
    return Hit(controller, parentTile, hitType, hitAbility);
}

bool CustomGrowPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

Rgba CustomTurnOnPiece::GetScoreColor() const {
    return Rgb255(255, 250, 223);
}

Rgba CustomCapturePiece::GetScoreColor() const {
    return Rgb255(255, 220, 50);
}

Rgba CustomLineResistancePiece::GetScoreColor() const {
    return Rgb255(185, 255, 204);
}

bool CustomChameleonPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

HitResult CustomChameleonPiece::SplashHit(IPlayGameController&, Tile& caller, HitType hitType, Entity*, Tile&,
                                          Ability*) {
    if (hit_rules::IsBusy(*this) || !CanSplashHitByHitType(hitType) || !SplashedByColour(caller, GetColor()))
        return HitResult::NONE;
    return {true, true, false};
}

HitResult CustomAbsorbPiece::Hit(IPlayGameController& controller, Tile&, HitType, Ability*) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (color_ == ColorIndex::NO_COLOR) {
        SetColor(controller.CalculateRandomColor());
        return {true, false, true};
    }
    SetDurability(Durability() - 1);
    return {true, true, true};
}

HitResult CustomAbsorbPiece::SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity* hitEntity, Tile&,
                                       Ability*) {
    const std::optional<ColorIndex> hitter = ColourOf(hitEntity);
    if (!CanSplashHitByHitType(hitType) || !hitter) return HitResult::NONE;
    if (color_ == ColorIndex::NO_COLOR) {
        SetColor(*hitter);
        return {true, false, true};
    }
    if (color_ != *hitter) return HitResult::NONE;
    SetDurability(Durability() - 1);
    return {true, true, true};
}

bool CustomAbsorbedColorPiece::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

HitResult CustomAbsorbedColorPiece::SplashHit(IPlayGameController&, Tile& caller, HitType hitType, Entity*,
                                              Tile&, Ability*) {
    if (!CanSplashHitByHitType(hitType) || !SplashedByColour(caller, GetColor())) return HitResult::NONE;
    return {true, true, false};
}

bool CustomAbsorbedColorPiece::IsValidMission(const Tile*, const Entity& missionEntity) const {
    return missionEntity.Index() == EntityIndex::NORMAL_PIECE && CountsForColour(missionEntity, GetColor());
}

void CustomFillColorPiece::OnCreateAfterLoad(IGameController& controller, Tile& tile) {
    FillColorPiece::OnCreateAfterLoad(controller, tile);
    ability = piece_abilities::HitSameColorJamJar(GetColor());
}

}  // namespace custom
