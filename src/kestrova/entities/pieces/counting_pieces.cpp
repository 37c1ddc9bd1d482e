/*
 * Works out the hits, creation hooks and mission checks of the counting and colour-changing
 * pieces. A hit lowers the stored durability and answers whether the piece changed, whether it is
 * destroyed and whether the hit stops there. What a piece gives off goes into its ability member:
 * at construction for the mystery piece, on the last hit for the make-grow piece, just before
 * destruction for the add-move piece.
 */
#include "kestrova/entities/pieces/counting_pieces.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/entities/setting_lookup.h"
#include "kestrova/model/parameters/setting_parameters.h"

namespace kestrova {

MysteryPiece::MysteryPiece(ColorIndex color, std::int32_t durability)
    : DurabilityPiece(EntityIndex::MYSTERY_PIECE, durability) {
    rules_.preventSendSplashHit = false;
    Required().color = color;
    ability = released::Mystery();
}

void MysteryPiece::SetParameter(const Parameter* parameter) {
    // The base call comes first because the correction below is made on the record it leaves,
    // which may be null.
    DurabilityPiece::SetParameter(parameter);
    if (auto* record = GetParameter(); record && record->durability == 0) record->durability = 1;
}

// Counts for itself and lets the hit go on to lower layers: from durability 2 the first hit
// answers {true, false, false}, the second {true, true, false}.
HitResult MysteryPiece::Hit(IPlayGameController&, Tile&, HitType, Ability*) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, false};
}

void TimeBombPiece::OnCreateInGame(IPlayGameController& controller) {
    Entity::OnCreateInGame(controller);
    // Without this setting the count given to the constructor stays.
    if (const auto* setting =
            SettingParameter<TimeBombGlobalSettingParameter>(controller, GlobalSettingIndex::TIME_BOMB))
        SetTimeCount(setting->creationTimeCount);
}

bool TimeBombPiece::OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                             char keyCode) {
    if (keyCode != 'T') return false;
    // Scrolling by -3 at a count of 2 gives -1, which is stored as 0.
    const std::int32_t next = TimeCount() + scrollAmount;
    SetTimeCount(next < 0 ? 0 : next);
    controller.OnChangeEntity(tile, *this);
    return true;
}

void GrowPiece::OnCreateInGame(IPlayGameController& controller) {
    justCreated = true;
    createdFrame = static_cast<std::int64_t>(controller.FrameCount());
}

HitResult GrowPiece::CheckHit(IPlayGameController& controller) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    if (Durability() == 0) return {};
    if (createdFrame == static_cast<std::int64_t>(controller.FrameCount())) return HitResult::NONE;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, false};
}

HitResult MakeGrowPiece::CheckHit(IPlayGameController& controller) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return HitResult::NONE;
    SetDurability(Durability() - 1);
    // From durability 2 the first hit ends here with 1 left; the next one reaches 0 and goes on to
    // make the grow piece.
    if (Durability() > 0) return {true, false, true};
    // When creation yields null, the piece is still destroyed, with its ability left as it was.
    if (host::Ref<Entity> grow = controller.CreateEntity(EntityIndex::GROW_PIECE)) {
        if (auto* durable = dynamic_cast<DurabilityPiece<DurabilityParameter>*>(grow.Get()))
            durable->SetDurability(1);
        ability = released::CreateEntity(grow);
    }
    return {true, true, true};
}

void AddMovePiece::OnBeforeDestroy(IPlayGameController&) {
    ability = released::AddMove(Move());
}

bool ChameleonPiece::IsValidMission(const Tile*, const Entity& missionEntity) const {
    const EntityIndex kind = missionEntity.Index();
    if (kind != EntityIndex::NORMAL_PIECE && kind != EntityIndex::CHAMELEON_PIECE) return false;
    // The colour is read at the moment of the check, so an earlier colour of the piece plays no
    // part.
    return CountsForColour(missionEntity, GetColor());
}

bool AbsorbedColorPiece::IsValidMission(const Tile*, const Entity& missionEntity) const {
    if (missionEntity.Index() != EntityIndex::ABSORBED_COLOR_PIECE) return false;
    return CountsForColour(missionEntity, GetColor());
}

}  // namespace kestrova
