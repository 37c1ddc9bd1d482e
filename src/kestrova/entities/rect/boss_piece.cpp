/*
 * Gives the boss its health on creation, hides the tiles it covers and brings them back when the
 * last health is lost. The constructor leaves durability at 0, which CheckHit answers with an
 * empty result, so OnCreateAfterLoad or OnCreateInGame has to set the health before hits can
 * count. InitializeAfterCreateEntity hides the covered tiles, and the ability set by the final hit
 * restores them under the same hide reason.
 */
#include "kestrova/entities/rect/boss_piece.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/entities/setting_lookup.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"

namespace kestrova {

BossPiece::BossPiece(ColorIndex color, std::int32_t width, std::int32_t height)
    : EntityWithRect(EntityIndex::BOSS_PIECE) {
    rules_.preventMatch = true;
    rules_.preventSpread = true;
    rules_.preventMoveOnConveyor = true;
    rules_.canPlacePiece = false;
    layer_ = Layer::BOSS;
    MakeRect(width, height);
    auto& record = Required();
    record.color = color;
    record.direction = Direction::DOWN;
    record.durability = 0;
}

void BossPiece::OnCreateAfterLoad(IGameController& controller, Tile&) {
    // Every boss of a loaded board starts with full health, whatever the level stored.
    // Without a boss setting the boss takes the setting's default health rather than none.
    const auto* setting = SettingParameter<BossGlobalSettingParameter>(controller, GlobalSettingIndex::BOSS);
    SetDurability(setting ? setting->health : BossGlobalSettingParameter::Defaults().health);
}

void BossPiece::OnCreateInGame(IPlayGameController& controller) {
    // Fetches the setting object and not just its parameter, since the spawn colour lies on the
    // setting itself.
    auto* setting = controller.GetGlobalSetting<BossGlobalSetting>(GlobalSettingIndex::BOSS);
    const BossGlobalSettingParameter values =
        setting && setting->parameter ? *setting->parameter : BossGlobalSettingParameter::Defaults();
    SetDurability(values.health);
    SetColor(setting ? setting->spawnColor : ColorIndex::NO_COLOR);
    SetDirection(values.spawnDirection);
    justCreated = true;
}

void BossPiece::InitializeAfterCreateEntity(IGameController& controller, Tile& tile) {
    SpreadOverRect(controller, tile);
    auto* play = dynamic_cast<IPlayGameController*>(&controller);
    // Hiding is for play and starts from the root tile alone, so a boss over several tiles starts
    // it once.
    if (!play || !IsRootTile(tile)) return;
    const TileList covered = Owning(controller.GetRectAreaTiles(*this));
    for (const auto& each : covered) {
        if (!each) continue;
        // Walks a copy of the list, so a tile whose entities change during the callback cannot
        // invalidate the loop.
        for (const auto& entity : EntityList(each->Entities().begin(), each->Entities().end()))
            if (entity.Get() != this) controller.OnChangeEntity(*each, *entity);
    }
    if (auto hide = released::HideOrRestore(covered, true, HideReason::BOSS_MOVE))
        RunDetached(*play, hide, tile);
}

HitResult BossPiece::CheckHit(IPlayGameController& controller, Ability*) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    if (GetParameter() && GetParameter()->durability == 0) return {};
    SetDurability(Durability() - 1);
    if (Durability() > 0) return {true, false, true};
    // The area is read on the final hit, so the tiles restored are those under the boss at that
    // moment.
    ability =
        released::HideOrRestore(Owning(controller.GetRectAreaTiles(*this)), false, HideReason::BOSS_MOVE);
    return {true, true, true};
}

int BossPiece::CompareTo(const Entity* other) const {
    const auto* boss = dynamic_cast<const BossPiece*>(other);
    if (!boss) return -1;
    // Kind decides first and colour breaks the tie: with equal kinds, colour values 2 and 5 give
    // -3.
    if (const int byKind = Entity::CompareTo(other); byKind != 0) return byKind;
    return GetColor().Value() - boss->GetColor().Value();
}

bool BossPiece::OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int, char keyCode) {
    // Turns the boss found on the tile, which need not be this object.
    auto* boss = dynamic_cast<BossPiece*>(tile.GetEntity(Layer::BOSS));
    if (!boss || keyCode != 'B') return false;
    boss->SetDirection(NextClockwise(boss->GetDirection()));
    controller.OnChangeEntity(tile, *boss);
    return true;
}

}  // namespace kestrova
