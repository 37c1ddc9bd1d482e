/*
 * Wears down three blockers hit by hit and, at the last point of durability, prepares what they
 * leave behind: a coloured entity, a line resistance or a shade. Direct hits and splashes meet in
 * a blocker's CheckHit, which turns away busy or spent blockers before it subtracts one. The
 * absorb and line-resistance blockers store their release in `ability` during that hit, while the
 * shade blocker only notes its tile there and builds the ability in OnBeforeDestroy.
 */
#include "kestrova/entities/blockers/colour_blockers.h"

#include "kestrova/abilities/area_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/tile.h"

namespace kestrova {

bool SplashedByColour(const Tile& caller, ColorIndex color) {
    // A tile without a piece, or with a piece that has no colour, gives false even when `color` is
    // NO_COLOR.
    const Entity* piece = caller.Piece();
    const IColor* coloured = piece ? piece->AsColor() : nullptr;
    return coloured && coloured->GetColor() == color;
}

HitResult AbsorbPiece::Hit(IPlayGameController& controller, Tile& parentTile, HitType, Ability* hitAbility) {
    // The colour of a direct hit: the piece of its own tile, else the hitting ability's.
    ColorIndex color = ColorIndex::NO_COLOR;
    // A coloured piece on the tile wins outright, and the ability is asked only when there is
    // none. A null ability makes the cast null, so the colour stays NO_COLOR and the hit still
    // costs durability.
    if (const IColor* coloured = parentTile.Piece() ? parentTile.Piece()->AsColor() : nullptr)
        color = coloured->GetColor();
    else if (const auto* colouredAbility = dynamic_cast<const IColor*>(hitAbility))
        color = colouredAbility->GetColor();
    return CheckHit(controller, color);
}

HitResult AbsorbPiece::SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity* hitEntity,
                                 Tile&, Ability*) {
    if (!CanSplashHitByHitType(hitType)) return HitResult::NONE;
    // Unlike a direct hit, a splash from nothing or from a colourless entity costs no durability.
    const IColor* coloured = hitEntity ? hitEntity->AsColor() : nullptr;
    if (!coloured) return HitResult::NONE;
    return CheckHit(controller, coloured->GetColor());
}

HitResult AbsorbPiece::CheckHit(IPlayGameController& controller, ColorIndex color) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return {};
    SetDurability(Durability() - 1);
    const bool destroyed = Durability() <= 0;
    // With durability 2, a first hit leaves 1 and creates nothing; the second reaches 0 and its
    // colour alone decides the new entity. Without a colour the piece is destroyed and leaves
    // nothing.
    if (destroyed && color != ColorIndex::NO_COLOR) {
        if (auto absorbed = controller.CreateEntity(absorbedColorEntityIndex_)) {
            // The colour must be set before the entity is handed to the delayed creation.
            if (IColor* coloured = absorbed->AsColor()) coloured->SetColor(color);
            ability = released::CreateEntityWithDelay(absorbed);
        }
    }
    return {true, destroyed, true};
}

HitResult LineResistancePiece::Hit(IPlayGameController&, Tile& parentTile, HitType hitType,
                                   Ability* hitAbility) {
    return CheckHit(parentTile, hitType, hitAbility);
}

HitResult LineResistancePiece::SplashHit(IPlayGameController&, Tile&, HitType hitType, Entity*,
                                         Tile& parentTile, Ability*) {
    // Splashes carry no ability, so they never lay the resistance.
    return CanSplashHitByHitType(hitType) ? CheckHit(parentTile, hitType, nullptr) : HitResult::NONE;
}

HitResult LineResistancePiece::CheckHit(Tile& parentTile, HitType hitType, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Required().durability < 1) return HitResult::NONE;
    SetDurability(Durability() - 1);
    const bool destroyed = Durability() < 1;
    // Only the hit that takes the last point counts: at durability 2 a line leaves 1 and lays
    // nothing, and a match that then finishes the piece lays nothing either.
    if (destroyed && hitType == HitType::LINE && hitAbility)
        ability = released::AddResistanceOnTile(host::RefOf(hitAbility), parentTile);
    return {true, destroyed, true};
}

HitResult MovableDestroyWithShadeBlockerPiece::CheckHit(Tile& parentTile) {
    if (hit_rules::IsBusy(*this) || Durability() == 0) return HitResult::NONE;
    SetDurability(Durability() - 1);
    const bool destroyed = Durability() == 0;
    // OnBeforeDestroy receives no tile, so the place has to be remembered here.
    if (destroyed) destroyedTileIndex = parentTile.Index();
    return {true, destroyed, true};
}

host::Ref<Ability> MovableDestroyWithShadeBlockerPiece::CreateAbility(IPlayGameController& controller) {
    return released::AddShade(2, 2, GetAffectedTiles(controller));
}

TileList MovableDestroyWithShadeBlockerPiece::GetAffectedTiles(IPlayGameController& controller) {
    TileList tiles;
    // Relies on CheckHit having stored the index. If the controller has no such tile, the list
    // stays empty.
    if (Tile* centre = controller.GetTile(destroyedTileIndex))
        TileSearchUtility::FindSquareTiles(controller, tiles, 1, centre->X(), centre->Y(), 1, 1,
                                           FindSquareOption::None);
    return tiles;
}

}  // namespace kestrova
