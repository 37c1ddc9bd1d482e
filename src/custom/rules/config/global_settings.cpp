/*
 * Decides whether a treasure may fall and which kind. Both CanSpawn and Spawn compare what a
 * mission still needs with the matching pieces already on the board; the difference is the
 * mission's shortfall. CanSpawn is the gate and must come first, since Spawn checks neither the
 * shortfall's sign nor the count limits.
 */
#include "custom/rules/config/global_settings.h"

#include <unordered_set>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

namespace {

bool IsTreasure(const Entity* entity) {
    return dynamic_cast<const TreasurePiece*>(entity) != nullptr;
}

}  // namespace

int CustomTreasureSpawnGlobalSetting::CountOnBoard(IGameController& controller, const Entity& entity) {
    // A big sinker stands on four tiles but is one sinker to collect.
    std::unordered_set<const Entity*> found;
    // Each covered tile holds the same entity, so the set of pointers reduces a 2x2 piece's four
    // finds to one.
    for (const auto& tile : controller.Tiles())
        for (const auto& held : tile->Entities())
            if (held && held->CompareTo(&entity) == 0) found.insert(held.Get());
    return static_cast<int>(found.size());
}

bool CustomTreasureSpawnGlobalSetting::CanSpawn(IPlayGameController& controller) {
    bool satisfied = true;
    for (const auto& mission : controller.Missions()) {
        if (!mission || !IsTreasure(mission->missionEntity.Get())) continue;
        // Missions are judged one by one: needing 3 with 2 on the board leaves one short, whatever
        // surplus another kind has.
        satisfied = satisfied &&
                    mission->GetRemainCount(controller) <= CountOnBoard(controller, *mission->missionEntity);
    }
    // Also true for a level without treasure missions: nothing asks for treasure.
    if (satisfied || !parameter) return false;

    const int onBoard = controller.GetEntityCount(EntityIndex::TREASURE_PIECE);
    // The order matters: below the minimum a treasure may fall even while remainTurn is positive
    // or the turn's count is used up. With minimum 1 and maximum 3, an empty board passes at once,
    // 3 pieces refuse, and 1 or 2 go on to the turn checks.
    if (onBoard < parameter->minCount) return true;
    if (onBoard >= parameter->maxCount) return false;
    if (remainTurn > 0) return false;
    return spawnCount < parameter->spawnCountPerTurn;
}

host::Ref<Entity> CustomTreasureSpawnGlobalSetting::Spawn(IPlayGameController& controller) {
    AddSpawnCount();
    Mission* neediest = nullptr;
    int largestShortfall = 0;
    for (const auto& mission : controller.Missions()) {
        if (!mission || !mission->missionEntity ||
            mission->missionEntity->Index() != EntityIndex::TREASURE_PIECE)
            continue;
        const int shortfall =
            mission->GetRemainCount(controller) - CountOnBoard(controller, *mission->missionEntity);
        // The strict comparison lets the earlier mission win a tie: shortfalls 1, 3, 3 pick the
        // second.
        if (!neediest || shortfall > largestShortfall) {
            neediest = mission.Get();
            largestShortfall = shortfall;
        }
    }
    // Only reached after CanSpawn found a short treasure mission; without one nothing falls.
    if (!neediest) return {};
    // A clone, so the mission keeps its own entity for later counts.
    return neediest->missionEntity->Clone();
}

bool CustomTreasureSpawnGlobalSetting::MaySpawnMultiTilePieces(IPlayGameController& controller) const {
    for (const auto& mission : controller.Missions()) {
        const Entity* entity = mission ? mission->missionEntity.Get() : nullptr;
        if (!entity || entity->Index() != EntityIndex::TREASURE_PIECE) continue;
        // Judged by area alone, whatever the current shortfall: 1x1 gives 1 and does not count,
        // 2x2 gives 4 and does.
        if (const IRect* rect = entity->AsRect(); rect && rect->Width() * rect->Height() > 1) return true;
    }
    return false;
}

}  // namespace custom
