/*
 * Resolves hits on multi-tile pieces: a CheckHit turns away a hit on a busy piece, notes the
 * ability's resistance where it applies, then changes the piece's own counter or reports to a
 * mission. The result tells the caller whether the hit counted and, in its second flag, whether
 * the piece is used up. The hit-all and spin-hit pieces carry an ability for their destruction,
 * while the spreader and the blocker refill and stay, the blocker going inert when its recharges
 * run out. The collecting piece keeps no durability and forwards its hits to a mission found on
 * the board.
 */
#include "kestrova/entities/rect/area_pieces.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/entities/setting_lookup.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/tile.h"

namespace kestrova {

HitAllPiece::HitAllPiece(std::int32_t durability, std::int32_t maxDurability, std::int32_t width,
                         std::int32_t height)
    : DurableRect(EntityIndex::HIT_ALL_PIECE, durability, width, height), maxDurability_(maxDurability) {
    // Set at construction because hitting the whole board needs no position, unlike the rings of
    // the spin-hit piece, which are built on its last hit.
    ability = released::HitAll();
}

HitResult HitAllPiece::CheckHit(IPlayGameController& controller, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    // At 0 the piece is already used up, so a further hit must not push the stored value below 0
    // or report a second destruction.
    if (GetParameter() && GetParameter()->durability == 0) return HitResult::NONE;
    AddResistanceFromAbility(controller, hitAbility);
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, true};
}

// A missing ability also answers true, so a caller that goes on to use the ability must test it
// for null itself, as CheckHit does.
bool SpinHitPiece::PreventMultiHitByAbility(const Ability* hitAbility) const {
    return !hitAbility || !released::IsMatch(hitAbility);
}

HitResult SpinHitPiece::CheckHit(IPlayGameController& controller, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    if (GetParameter() && GetParameter()->durability == 0) return {};
    if (hitAbility && PreventMultiHitByAbility(hitAbility)) AddResistanceFromAbility(controller, hitAbility);
    SetDurability(Durability() - 1);
    if (Durability() >= 1) return {true, false, true};
    // Built on the last hit, so both rings use the rectangle the piece covers at that moment.
    ability = released::Multi({released::RemoveAroundRectExcludingCenter(X(), Y(), Width(), Height(), 2),
                               released::RemoveAroundRectExcludingCenter(X(), Y(), Width(), Height(), 2)});
    return {true, true, true};
}

// With durability 3 and one recharge, the third hit refills to 3 and uses up the recharge, and the
// sixth expires the piece. The second flag stays false even then, so the piece is not reported as
// destroyed.
HitResult PermanentRechargeableBlockerPiece::CheckHit(IPlayGameController& controller, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (isExpired_) return HitResult::NONE;
    AddResistanceFromAbility(controller, hitAbility);
    SetDurability(Durability() - 1);
    if (Durability() < 1) {
        if (RechargeCount() < 1) {
            isExpired_ = true;
            ++durabilityOverCount_;
        } else {
            Recharge();
        }
    }
    return {true, false, true};
}

void PermanentRechargeableBlockerPiece::Recharge() {
    // Both conditions are needed: a call while durability is left, or with no recharge left,
    // changes nothing.
    if (RechargeCount() < 1 || Durability() > 0) return;
    SetRechargeCount(RechargeCount() - 1);
    SetDurability(initialDurability_);
    ++durabilityOverCount_;
}

bool PermanentRechargeableBlockerPiece::OnWheelScrollCombination(IEditGameController& controller, Tile& tile,
                                                                 int scrollAmount, char keyCode) {
    if (keyCode != 'R') return false;
    // The setter stops at 0, so scrolling down on an empty count keeps it at 0.
    SetRechargeCount(RechargeCount() + scrollAmount);
    controller.OnChangeEntity(tile, *this);
    return true;
}

PermanentPieceSpreader::PermanentPieceSpreader(std::int32_t width, std::int32_t height)
    : EntityWithRect(EntityIndex::PERMANENT_PIECE_SPREADER) {
    rules_.preventMatch = true;
    rules_.preventSpread = true;
    rules_.canPlacePiece = false;
    rules_.canDestroy = false;
    layer_ = Layer::PIECE;
    MakeRect(width, height);
}

HitResult PermanentPieceSpreader::CheckHit(IPlayGameController& controller, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::NONE;
    AddResistanceFromAbility(controller, hitAbility);
    // Busy at once, so the other hits of the same sequence find it so before the pipeline marks it.
    SetMatchState(MatchState::HIT);
    SetDurability(Durability() - 1);
    if (Durability() < 1) {
        Spread(controller, hitAbility);
        // Refilled even when Spread found no setting and released nothing, so the cycle of hits
        // goes on regardless.
        SetDurability(DURABILITY_MAX());
    }
    return {true, false, true};
}

void PermanentPieceSpreader::Spread(IPlayGameController& controller, Ability* hitAbility) {
    const auto* setting = SettingParameter<EntityParameter>(controller, GlobalSettingIndex::PIECE_SPREADER);
    if (!setting || !setting->entity) return;
    // Preparing a clone keeps OnCreateInGame off the entity that the setting holds as its
    // template.
    host::Ref<Entity> piece = setting->entity->Clone();
    piece->OnCreateInGame(controller);
    auto spread =
        released::SpreadPieceNearby(DURABILITY_MAX(), piece, released::MatchTiles(hitAbility), 3.0f);
    if (Tile* root = controller.GetTile(X(), Y()); root && spread) RunDetached(controller, spread, *root);
}

CollectMissionPiece::CollectMissionPiece(host::Ref<Mission> missionPattern, std::int32_t width,
                                         std::int32_t height)
    : EntityWithRect(EntityIndex::COLLECT_MISSION_PIECE), missionPattern_(std::move(missionPattern)) {
    rules_.preventMatch = true;
    rules_.preventSpread = true;
    rules_.canPlacePiece = false;
    layer_ = Layer::PIECE;
    MakeRect(width, height);
}

namespace {
// The level's first mission of the pattern's kind and entity kind, on this board.
host::Ref<Mission> FindPatternMission(IGameController& controller, const Mission* pattern) {
    // Without an entity in the pattern no mission can match. A mission returned from here is sure
    // to have an entity of its own, which CheckHit relies on when it dereferences it.
    if (!pattern || !pattern->missionEntity) return {};
    for (const auto& mission : controller.Missions()) {
        if (mission && mission->Index() == pattern->Index() && mission->missionEntity &&
            mission->missionEntity->Index() == pattern->missionEntity->Index())
            return mission;
    }
    return {};
}
}  // namespace

Tile* CollectMissionPiece::GetOriginTile(IPlayGameController& controller) const {
    return controller.GetTile(X(), Y());
}

void CollectMissionPiece::InitializeAfterCreateEntity(IGameController& controller, Tile& tile) {
    EntityWithRect::InitializeAfterCreateEntity(controller, tile);
    // This result serves GetMission; CheckHit does its own search on every hit.
    mission_ = FindPatternMission(controller, missionPattern_.Get());
}

HitResult CollectMissionPiece::CheckHit(IPlayGameController& controller, Tile&, HitType hitType,
                                        Ability* hitAbility) {
    // Looked up on the board that is hit, so a clone reports to its own missions.
    const host::Ref<Mission> mission = FindPatternMission(controller, missionPattern_.Get());
    if (hit_rules::IsBusy(*this) || !mission) return HitResult::PREVENT;
    // Asked after the busy and mission tests, so a hit turned away by those does not reach the
    // guard.
    if (infiniteHit_.IsRepeat(hitType, hitAbility, controller.FrameCount())) return HitResult::NONE;
    AddResistanceFromAbility(controller, hitAbility);
    // The reported hit starts from the origin tile, whichever covered tile was struck. Without
    // such a tile the hit still counts but nothing is reported.
    if (Tile* origin = GetOriginTile(controller))
        controller.SendHitEntity(*origin, *mission->missionEntity, HitType::NONE);
    return {true, false, true};
}

}  // namespace kestrova
