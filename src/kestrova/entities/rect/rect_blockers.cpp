/*
 * Supplies the hit reactions and parting effects of the rectangle blockers. The colour changer
 * filters splashes by colour, spends durability in its own CheckHit and prepares its ability on
 * the last hit. The other two keep the base hit handling and build their ability just before
 * destruction, from their position or from a newly created treasure.
 */
#include "kestrova/entities/rect/rect_blockers.h"

#include <vector>

#include "kestrova/abilities/area_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/tile.h"

namespace kestrova {

// A missing colour reads as RANDOM and is drawn too. Once a real colour is set, a further call
// changes nothing.
void ChangeColorBlockerPiece::InitColor(IPlayGameController& controller) {
    if (GetColor() == ColorIndex::RANDOM) SetColor(controller.CalculateRandomColor(nullptr));
}

void ChangeColorBlockerPiece::OnCreateInGame(IPlayGameController& controller) {
    Entity::OnCreateInGame(controller);
    InitColor(controller);
}

HitResult ChangeColorBlockerPiece::SplashHit(IPlayGameController& controller, Tile&, HitType hitType,
                                             Entity* hitEntity, Tile&, Ability* hitAbility) {
    if (!hit_rules::IsMatchOrRainbow(hitType)) return HitResult::NONE;
    // A null or colourless hit entity fails the cast and does not count.
    const auto* coloured = dynamic_cast<const IColor*>(hitEntity);
    if (!coloured || coloured->GetColor() != GetColor()) return HitResult::NONE;
    return CheckHit(controller, hitAbility);
}

HitResult ChangeColorBlockerPiece::CheckHit(IPlayGameController& controller, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    if (GetParameter() && GetParameter()->durability == 0) return {};
    // Resistance goes on all covered tiles, so an ability reaching several of them costs one
    // durability.
    if (hitAbility && PreventMultiHitByAbility(hitAbility)) AddResistanceFromAbility(controller, hitAbility);
    SetDurability(Durability() - 1);
    if (Durability() >= 1) return {true, false, true};
    // From durability 2, the first hit leaves 1 and the second reaches here. The ability takes the
    // colour held now, before a turn change can replace it.
    ability = released::HitSameColor(GetColor());
    return {true, true, true};
}

bool ChangeColorBlockerPiece::OnChangeTurn(IPlayGameController& controller) {
    // Passing the present colour as excluded asks for a different one.
    const std::vector<ColorIndex> exclude{GetColor()};
    SetColor(controller.CalculateRandomColor(&exclude));
    return true;
}

host::Ref<Ability> DestroyWithShadeBlockerPiece::CreateAbility(IPlayGameController& controller) {
    return released::AddShade(2, 2, GetAffectedTiles(controller));
}

TileList DestroyWithShadeBlockerPiece::GetAffectedTiles(IPlayGameController& controller) {
    TileList tiles;
    TileSearchUtility::FindSquareTiles(controller, tiles, 1, X(), Y(), Width(), Height(),
                                       FindSquareOption::None);
    return tiles;
}

host::Ref<Ability> DestroyWithSpreadTreasurePiece::GetSpreadAbility(IPlayGameController& controller) {
    host::Ref<Entity> treasure = controller.CreateEntity(EntityIndex::TREASURE_PIECE);
    // Without a treasure to copy the ability stays empty, and the blocker goes without spreading
    // anything.
    if (!treasure) return {};
    treasure->OnCreateInGame(controller);
    return released::SpreadTreasurePiece(SpreadCount(), treasure, {}, 30.0f);
}

}  // namespace kestrova
