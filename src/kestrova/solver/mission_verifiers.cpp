/*
 * Judges whether a level's missions can be met with what stands on the board or can still be made,
 * and whether the global settings behind special devices, scores and time bombs are usable.
 * Destroy, hit and fill checks collect their missions first, then compare a goal with a count; for
 * destroy and hit missions a shortfall is an error only if IsSpawnable finds no source. That
 * function tries board devices, then the boss, then creators, and stops at the first that can make
 * the entity. The checks read the level through the controller and keep nothing between calls.
 */
#include "kestrova/solver/mission_verifiers.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/entities/pieces/special_piece_panel.h"
#include "kestrova/entities/pieces/spreaders.h"
#include "kestrova/entities/rect/boss_piece.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/entities/rect/rect_blockers.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/serializer/level_names.h"

namespace kestrova {

namespace {

constexpr const char* kVerifyLog = "LevelVerify";

// Equality by CompareTo, not by address. A null on either side gives false, even when both are
// null, so an unset entity matches nothing.
bool Same(const Entity* a, const Entity* b) {
    return a && b && a->CompareTo(b) == 0;
}

// Null for a missing setting and also for one whose parameter is not a spawn condition;
// IsValidSpawnSetting treats both as unable to spawn.
const SpawnConditionParameter* SpawnParameterOf(const GlobalSetting* setting) {
    return setting ? dynamic_cast<const SpawnConditionParameter*>(setting->GetParameter()) : nullptr;
}

// Gives a plain pointer to the parameter held by the setting, or null if the setting or its
// parameter is absent, so callers need one null test. The setting keeps ownership; do not delete
// the result.
template <class Setting>
auto* ParameterOf(IGameController& controller, GlobalSettingIndex index) {
    auto* setting = controller.GetGlobalSetting<Setting>(index);
    return setting && setting->parameter ? &*setting->parameter : nullptr;
}

// Leaves out null missions and those without an entity, which is why callers dereference
// missionEntity unchecked.
std::vector<Mission*> MissionsOf(IGameController& controller, MissionIndex index) {
    std::vector<Mission*> found;
    for (const auto& mission : controller.Missions())
        if (mission && mission->Index() == index && mission->missionEntity) found.push_back(mission.Get());
    return found;
}

// A parameter that is absent or is not an IGoal yields 0, which the fill check rejects as a goal
// below 1.
int GoalOf(const Mission& mission) {
    const auto* goal = dynamic_cast<const IGoal*>(mission.GetParameter());
    return goal ? goal->Goal() : 0;
}

std::string MissionEntityName(const Mission& mission) {
    return EnumText(mission.missionEntity->Index());
}

// The rules after the board's own devices: specials panels, bosses and creators.
bool IsSpawnableByBoss(IGameController& controller, const Entity& entity) {
    // Two ways lead to true: the entity is a boss and the first boss in CreatorEntities has a
    // valid spawn setting, or it equals the chosen attack entity of a boss that is on the board or
    // will come. An empty attack list rules out both.
    IGameInitializer& initializer = controller.Initializer();
    const auto& attacks = initializer.BossAttackEntities();
    if (attacks.empty()) return false;

    bool bossSpawnValid = false;
    for (const auto& detail : initializer.CreatorEntities()) {
        if (!dynamic_cast<const BossPiece*>(detail.entity.Get())) continue;
        bossSpawnValid =
            LevelVerifyUtility::IsValidSpawnSetting(controller.GetSpawnPieceGlobalSetting(*detail.entity));
        break;
    }
    if (dynamic_cast<const BossPiece*>(&entity) && bossSpawnValid) return true;

    const auto* boss = ParameterOf<BossGlobalSetting>(controller, GlobalSettingIndex::BOSS);
    if (!boss) return false;
    const auto& missions = controller.Missions();
    const bool bossInMission = std::any_of(missions.begin(), missions.end(), [](const host::Ref<Mission>& m) {
        return m && dynamic_cast<const BossPiece*>(m->missionEntity.Get());
    });
    // A boss not yet on the board comes only with a valid spawn setting and, besides, a mission
    // for it or the flag that spawns it without one.
    const bool bossComes = LevelVerifyUtility::BoardHas(controller, EntityIndex::BOSS_PIECE) ||
                           (bossSpawnValid && (bossInMission || boss->spawnEvenIfNotInMission));
    if (!bossComes || boss->abilityTargetTileCount < 1) return false;
    // With three attacks the index must be 0 to 2; it is checked before the cast to size_t, where
    // -1 would become a huge index.
    if (boss->attackEntityIndex < 0 || boss->attackEntityIndex >= static_cast<int>(attacks.size()))
        return false;
    return Same(attacks[static_cast<std::size_t>(boss->attackEntityIndex)].entity.Get(), &entity);
}

bool IsSpawnableByCreator(IGameController& controller, const Entity& entity) {
    // Treasure pieces match on index alone, so one that differs in other details still counts;
    // other entities must be equal under CompareTo.
    const bool byIndex = dynamic_cast<const TreasurePiece*>(&entity) != nullptr;
    for (const auto& tile : controller.Tiles()) {
        auto* creator = tile->GetEntity<Creator>();
        if (!creator || !creator->GetParameter()) continue;
        for (const auto& selection : creator->GetParameter()->creatorSelections) {
            const Entity* created = selection.createdEntity.Get();
            if (!created) continue;
            const bool matches = byIndex ? created->Index() == entity.Index() : Same(created, &entity);
            if (!matches) continue;
            // Only the first matching selection of a creator counts.
            if (selection.selected) {
                const GlobalSetting* spawn = controller.GetSpawnPieceGlobalSetting(*created);
                if (!spawn) {
                    host::LogError(kVerifyLog, "Target spawn setting is null: {}", created->ToString());
                } else if (LevelVerifyUtility::IsValidSpawnSetting(spawn)) {
                    return true;
                }
            }
            // Leaves the selections of this creator only; the creators on later tiles are still
            // tried.
            break;
        }
    }
    return false;
}

}  // namespace

namespace LevelVerifyUtility {

bool BoardHas(IGameController& controller, EntityIndex index) {
    const auto& tiles = controller.Tiles();
    return std::any_of(tiles.begin(), tiles.end(),
                       [&](const host::Ref<Tile>& tile) { return tile->HasEntity(index); });
}

bool IsValidSpawnSetting(const SpawnConditionParameter& spawnSetting) {
    // A positive minCount is enough by itself; otherwise both other values must be positive. With
    // minCount 0 and 1 per turn, maxCount 5 passes and maxCount 0 fails.
    return spawnSetting.minCount > 0 || (spawnSetting.spawnCountPerTurn > 0 && spawnSetting.maxCount > 0);
}

bool IsValidSpawnSetting(const GlobalSetting* spawnSetting) {
    const auto* parameter = SpawnParameterOf(spawnSetting);
    return parameter && IsValidSpawnSetting(*parameter);
}

bool IsSpawnable(IGameController& controller, const Entity& entity) {
    // Climbers and durable covers are decided by their one board device; the spreader, panel, boss
    // and creator rules below are not tried for them.
    if (dynamic_cast<const ClimberPiece*>(&entity)) return BoardHas(controller, EntityIndex::CLIMBER_CHANGER);
    if (dynamic_cast<const DurableCover*>(&entity))
        return BoardHas(controller, EntityIndex::MAKE_DURABLE_COVER_PANEL);

    if (BoardHas(controller, EntityIndex::PERMANENT_PIECE_SPREADER)) {
        const auto* spreader =
            ParameterOf<SpreaderGlobalSetting>(controller, GlobalSettingIndex::PIECE_SPREADER);
        if (spreader && Same(spreader->entity.Get(), &entity)) return true;
    }

    for (const auto& tile : controller.Tiles()) {
        auto* panel = tile->GetEntity<CreateSpecialPiecePanel>();
        if (!panel || !panel->GetParameter()) continue;
        for (const auto& offer : panel->GetParameter()->generatableEntities)
            if (offer.probability > 0 && Same(offer.GetEntity().Get(), &entity)) return true;
    }

    if (IsSpawnableByBoss(controller, entity)) return true;
    return IsSpawnableByCreator(controller, entity);
}

}  // namespace LevelVerifyUtility

LevelVerifyResult DestroyEntityMissionVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (Mission* mission : MissionsOf(controller, MissionIndex::DESTROY_ENTITY))
        VerifyMission(result, controller, *mission);
    return result;
}

// Returns without a finding as soon as one source is known to supply the entity; the count against
// the goal comes last, for what is left. mission.missionEntity must be set.
void DestroyEntityMissionVerify::VerifyMission(LevelVerifyResult& result, IGameController& controller,
                                               Mission& mission) {
    const Entity& entity = *mission.missionEntity;
    switch (entity.Index()) {
        case EntityIndex::NORMAL_PIECE:
        case EntityIndex::LINE_PIECE:
        case EntityIndex::BOMB_PIECE:
        case EntityIndex::RAINBOW_PIECE:
        case EntityIndex::CROSS_PIECE:
        case EntityIndex::FLY_AWAY_PIECE:
        case EntityIndex::GROW_PIECE:
            return;  // the board makes these all the time
        default:
            break;
    }
    // Catches classes derived from these two that carry an index not listed in the switch.
    if (dynamic_cast<const NormalPiece*>(&entity) || dynamic_cast<const GrowPiece*>(&entity)) return;

    if (LevelVerifyUtility::BoardHas(controller, EntityIndex::PERMANENT_PIECE_SPREADER)) {
        const auto* spreader =
            ParameterOf<SpreaderGlobalSetting>(controller, GlobalSettingIndex::PIECE_SPREADER);
        // Index alone is compared here, and for the mystery offers below, so variants under the
        // same index count as supplied. IsSpawnable asks for equality under CompareTo instead.
        if (spreader && spreader->entity && spreader->entity->Index() == entity.Index()) return;
    }
    if (LevelVerifyUtility::BoardHas(controller, EntityIndex::MYSTERY_PIECE)) {
        if (const auto* mystery =
                ParameterOf<MysteryGlobalSetting>(controller, GlobalSettingIndex::MYSTERY)) {
            for (const auto& offer : mystery->generatableEntities)
                if (offer.probability > 0 && offer.GetEntity() &&
                    offer.GetEntity()->Index() == entity.Index())
                    return;
        }
    }

    int available = controller.GetEntityCountOfMission(entity);
    if (dynamic_cast<const TreasurePiece*>(&entity)) {
        for (const auto& tile : controller.Tiles()) {
            // What a spreader will release is added to the count. It can cover several tiles, so
            // it is added at its root alone: one with SpreadCount 3 lying on four tiles adds 3,
            // not 12.
            auto* spreader = tile->GetEntity<DestroyWithSpreadTreasurePiece>();
            if (spreader && spreader->IsRootTile(*tile)) available += spreader->SpreadCount();
        }
    }
    // With a goal of 10 and 6 available the spawn sources are asked; with 10 or more available
    // they are not.
    if (available < mission.initialGoalCount && !LevelVerifyUtility::IsSpawnable(controller, entity)) {
        result.AddError(fmt::format(
            "초기 보드에 존재하는 장치 수보다 미션 목표가 더 많은데, 생성장치에서 생성되지 않음: {0}",
            MissionEntityName(mission)));
    }
}

LevelVerifyResult FillEntityMissionVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (Mission* mission : MissionsOf(controller, MissionIndex::FILL_ENTITY)) {
        const int goal = GoalOf(*mission);
        const auto& tiles = controller.Tiles();
        // Counts the tiles that would take the entity: a goal of 12 with 10 such tiles is an
        // error, and so is a goal of 0.
        const auto accepting = std::count_if(tiles.begin(), tiles.end(), [&](const host::Ref<Tile>& tile) {
            return mission->missionEntity->CanCreateOnTile(*tile);
        });
        if (goal < 1 || accepting < goal)
            result.AddError(fmt::format("FillEntityMission error: {0}", MissionEntityName(*mission)));
    }
    return result;
}

LevelVerifyResult HitEntityMissionVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (Mission* mission : MissionsOf(controller, MissionIndex::HIT_ENTITY))
        VerifyMission(result, controller, *mission);
    return result;
}

void HitEntityMissionVerify::VerifyMission(LevelVerifyResult& result, IGameController& controller,
                                           Mission& mission) {
    const Entity& target = *mission.missionEntity;
    // Adds up hits rather than pieces: two entities with durability 3 and one without durability
    // make 7, enough for a goal of 7 but not for 8 unless more can be spawned. Each tile gives its
    // first matching entity.
    int available = 0;
    for (const auto& tile : controller.Tiles()) {
        const auto& entities = tile->Entities().List();
        const auto found =
            std::find_if(entities.begin(), entities.end(),
                         [&](const host::Ref<Entity>& entity) { return Same(entity.Get(), &target); });
        if (found == entities.end()) continue;
        // One such piece settles the mission whatever the goal, so the count so far is dropped.
        if (dynamic_cast<const PermanentBlockerPiece*>(found->Get())) return;  // hit for ever
        if (const auto* durable = dynamic_cast<const IDurability*>(found->Get()))
            available += durable->Durability();
        else
            available += 1;
    }
    if (available < mission.initialGoalCount && !LevelVerifyUtility::IsSpawnable(controller, target))
        result.AddError(fmt::format("미션 클리어 가능 여부 확인 필요: {0}", MissionEntityName(mission)));
}

bool MysteryPieceVerify::IsValidMysteryGlobalSetting(const GlobalSetting* setting) {
    const auto* mystery = dynamic_cast<const MysteryGlobalSetting*>(setting);
    // False for a null setting, one of another type, a missing parameter or an empty offer list;
    // the offers' probabilities are not looked at.
    return mystery && mystery->parameter && !mystery->parameter->generatableEntities.empty();
}

LevelVerifyResult MysteryPieceVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    if (!LevelVerifyUtility::BoardHas(controller, EntityIndex::MYSTERY_PIECE)) return result;
    if (!IsValidMysteryGlobalSetting(
            controller.GetGlobalSetting<MysteryGlobalSetting>(GlobalSettingIndex::MYSTERY))) {
        result.AddError(
            "MysteryPiece는 있으나 MysteryGlobalSetting이 없습니다. Mystery에서 어떤장치도 생성되지 "
            "않습니다.");
    }
    return result;
}

LevelVerifyResult PermanentPieceSpreaderVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    if (!LevelVerifyUtility::BoardHas(controller, EntityIndex::PERMANENT_PIECE_SPREADER)) return result;
    const auto* spreader = ParameterOf<SpreaderGlobalSetting>(controller, GlobalSettingIndex::PIECE_SPREADER);
    if (!spreader) {
        result.AddWarning("캔디트리 장치가 있는데, 글로벌세팅이 null임");
        return result;
    }
    const auto& known = controller.Initializer().SpreaderEntities();
    // A setting without an entity counts as unlisted and is reported as NONE. The match is by
    // index.
    const bool listed =
        spreader->entity && std::any_of(known.begin(), known.end(), [&](const CreatorDetail& detail) {
            return detail.entity && detail.entity->Index() == spreader->entity->Index();
        });
    if (!listed) {
        result.AddWarning(fmt::format(
            "CustomGameInitializer.SpreaderEntities에 없는 장치가 SpreaderGlobalSetting으로 설정되있음: {0}",
            spreader->entity ? EnumText(spreader->entity->Index()) : std::string("NONE")));
    }
    return result;
}

LevelVerifyResult PuzzleVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    const auto& missions = controller.Missions();
    const bool inMission =
        std::any_of(missions.begin(), missions.end(), [](const host::Ref<Mission>& mission) {
            return mission && dynamic_cast<const Puzzle*>(mission->missionEntity.Get());
        });
    const bool onBoard = LevelVerifyUtility::BoardHas(controller, EntityIndex::PUZZLE);
    if (inMission && !onBoard) result.AddError("미션에 퍼즐이 있는데 보드에 없음");
    if (onBoard && !inMission) result.AddWarning("보드에 퍼즐이 있는데 미션에 없음");
    return result;
}

LevelVerifyResult ScoreVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    const auto* score = ParameterOf<ScoreGlobalSetting>(controller, GlobalSettingIndex::SCORE);
    if (!score) return result;
    const auto& scores = score->scores;
    // all_of is true for an empty list, so no scores at all is reported like all zeros. The return
    // below keeps equal zeros from being reported a second time as not increasing.
    if (std::all_of(scores.begin(), scores.end(), [](std::int32_t value) { return value == 0; })) {
        std::string first = "NONE";
        for (const auto& mission : controller.Missions()) {
            if (!mission || !mission->missionEntity) continue;
            first = EnumText(mission->missionEntity->Index());
            break;
        }
        result.AddError(fmt::format("스코어가 모두 0임 (미션: {0})", first));
        return result;
    }
    for (std::size_t i = 1; i < scores.size(); ++i) {
        // Each score must be above the one before: 100, 200, 200 fails at i = 2. One finding is
        // enough for the list.
        if (scores[i] <= scores[i - 1]) {
            result.AddError("스코어세팅이 증가하지 않음");
            break;
        }
    }
    return result;
}

LevelVerifyResult TimeBombCountVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    if (!LevelVerifyUtility::BoardHas(controller, EntityIndex::TIME_BOMB_PIECE)) return result;
    const int moves = controller.InitialAllowedMove();
    for (const auto& tile : controller.Tiles()) {
        auto* bomb = tile->GetEntity<TimeBombPiece>();
        if (!bomb || bomb->TimeCount() < moves) continue;
        result.AddWarning(fmt::format("무브수({0})보다 높은 카운트({1})를 가진 타임밤이 있습니다.", moves,
                                      bomb->TimeCount()));
        break;
    }
    const auto* setting = ParameterOf<TimeBombGlobalSetting>(controller, GlobalSettingIndex::TIME_BOMB);
    // Newly made bombs matter only when their starting count reaches the moves: with 20 moves, 19
    // ends the check and 20 goes on to look for a source.
    if (!setting || setting->creationTimeCount < moves) return result;
    host::Ref<Entity> newBomb = controller.CreateEntity(EntityIndex::TIME_BOMB_PIECE);
    // The cast gives null for a null entity, so a failed creation passes through here and is
    // caught by the test below. The colour is set before IsSpawnable, which compares the bomb with
    // what the devices make.
    if (auto* coloured = dynamic_cast<IColor*>(newBomb.Get())) coloured->SetColor(ColorIndex::RANDOM);
    if (newBomb && LevelVerifyUtility::IsSpawnable(controller, *newBomb)) {
        result.AddWarning(fmt::format(
            "타임밤 생성장치가 있으며, 생성되는 타임밤의 세팅값({0})이 무브수({1})보다 높거나 같습니다.",
            setting->creationTimeCount, moves));
    }
    return result;
}

bool TimeBombPieceCreationVerify::HasTimeBombInMystery(IGameController& controller) {
    const auto* mystery = ParameterOf<MysteryGlobalSetting>(controller, GlobalSettingIndex::MYSTERY);
    if (!mystery) return false;
    for (const auto& offer : mystery->generatableEntities) {
        const Entity* entity = offer.GetEntity().Get();
        if (offer.probability < 1 || !entity) continue;
        if (entity->Index() == EntityIndex::TIME_BOMB_PIECE) return true;
        // A multi entity has an index of its own, so its parts are tested one by one; a multi
        // entity inside another is not opened.
        if (const auto* multi = dynamic_cast<const MultiEntity*>(entity); multi && multi->GetParameter()) {
            for (const auto& part : multi->GetParameter()->entities)
                if (part && part->Index() == EntityIndex::TIME_BOMB_PIECE) return true;
        }
    }
    return false;
}

bool TimeBombPieceCreationVerify::HasTimeBombCreation(IGameController& controller) {
    // Worked out once, since the answer is the same for each creator and mystery piece on the
    // board.
    const bool mysteryBombs = HasTimeBombInMystery(controller);
    for (const auto& tile : controller.Tiles()) {
        if (auto* creator = tile->GetEntity<Creator>()) {
            if (!creator->GetParameter()) continue;
            for (const auto& selection : creator->GetParameter()->creatorSelections) {
                // A selected entity is enough here; unlike in IsSpawnableByCreator, its spawn
                // setting is not asked.
                if (!selection.selected || !selection.createdEntity) continue;
                const EntityIndex made = selection.createdEntity->Index();
                if (made == EntityIndex::TIME_BOMB_PIECE ||
                    (made == EntityIndex::MYSTERY_PIECE && mysteryBombs))
                    return true;
            }
            // A tile with a creator is judged by its selections alone; its piece is not
            // considered.
            continue;
        }
        const Entity* piece = tile->Piece();
        if (piece && piece->Index() == EntityIndex::MYSTERY_PIECE && mysteryBombs) return true;
    }
    return false;
}

LevelVerifyResult TimeBombPieceCreationVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    // The setting is required only when a creator or a mystery piece can make bombs; bombs already
    // placed do not bring it in.
    if (!HasTimeBombCreation(controller)) return result;
    const auto* setting = ParameterOf<TimeBombGlobalSetting>(controller, GlobalSettingIndex::TIME_BOMB);
    if (!setting)
        result.AddError("Level HasTimeBomb. But TimeBombGlobalSetting is not EXIST!!!");
    else if (setting->creationTimeCount < 1)
        result.AddError("timeBombGlobalSetting.Parameter.creationTimeCount IS ZERO!!!");
    return result;
}

}  // namespace kestrova
