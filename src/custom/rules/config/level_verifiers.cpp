/*
 * Accepts a destroy goal early when mystery pieces or spreaders can supply its entity, and hands
 * the rest to the engine's check. An early return adds nothing to the result.
 */
#include "custom/rules/config/level_verifiers.h"

#include "custom/rules/entities/spreaders.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"

namespace custom {

using namespace kestrova;

namespace {

// The level's mystery pieces can turn into the entity's kind.
bool MysteryCanBecome(IGameController& controller, const Entity& entity) {
    // Without a mystery piece on the board its offers don't count, whatever the setting holds.
    if (controller.GetEntityCount(EntityIndex::MYSTERY_PIECE) < 1) return false;
    const auto* mystery = controller.GetGlobalSetting<MysteryGlobalSetting>(GlobalSettingIndex::MYSTERY);
    if (!mystery || !mystery->parameter) return false;
    // An offer with probability 0 is passed over. Only the index is compared, so another colour or
    // look of the same kind also matches.
    for (const auto& offer : mystery->parameter->generatableEntities)
        if (offer.probability > 0 && offer.GetEntity() && offer.GetEntity()->Index() == entity.Index())
            return true;
    return false;
}

}  // namespace

void CustomDestroyEntityMissionVerify::VerifyMission(LevelVerifyResult& result, IGameController& controller,
                                                     Mission& mission) {
    const Entity* entity = mission.missionEntity.Get();
    // A goal without an entity ends here, before the entity is dereferenced.
    if (!entity) return;
    if (MysteryCanBecome(controller, *entity)) return;
    const bool blocker = dynamic_cast<const MovableBlockerPiece*>(entity) != nullptr;
    // A bubble maker lays the game's bubbles and throws blockers; a soap spreader throws blockers.
    if (controller.GetEntityCount(EntityIndex::MISSION_ENTITY_SPREADER) >= 1 &&
        (blocker || dynamic_cast<const CustomNormalShade*>(entity)))
        return;
    // Bubbles are not accepted here, since this spreader brings blockers only.
    if (controller.GetEntityCount(EntityIndex::MOVABLE_DESTROY_WITH_PIECE_SPREADER) >= 1 && blocker) return;
    DestroyEntityMissionVerify::VerifyMission(result, controller, mission);
}

}  // namespace custom
