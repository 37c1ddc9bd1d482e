/*
 * Holds the level-wide rules of a game, from colour weights and spawn limits to star scores and
 * boosters. A constructor fills parameter with defaults taken from the initializer, and
 * SetParameter can replace that record. AfterInitialize and InitializeAfterLoad then fit it to the
 * controller's configuration and board, and OnStartGame resets what changes during play. Values
 * derived from the record, such as the colour probabilities, are not refreshed by SetParameter and
 * depend on those later steps.
 */
#include "kestrova/model/settings/global_settings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kestrova/abilities/multi_abilities.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/random.h"
#include "kestrova/model/score/score_tables.h"

namespace kestrova {

namespace {

// One entity that prevents matching is enough to rule the tile out; GetPlaceableTileCount relies
// on this.
bool PreventsMatch(const Tile& tile) {
    for (const auto& entity : tile.Entities())
        if (entity->PreventMatch()) return true;
    return false;
}

// Rounds half to the even neighbour.
int RoundHalfEven(float value) {
    // std::nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to
    // 4. The star scores depend on that mode staying in force.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

// ---- normal pieces

NormalPieceGlobalSetting::NormalPieceGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::NORMAL_PIECE, initializer),
      colorCount(static_cast<int>(initializer.ColorNames().size())) {
    // Every colour starts at LOW, so they all carry the same weight.
    NormalPieceGlobalSettingParameter record;
    record.colorPriorities = std::vector<NormalPieceColorPriority>(static_cast<std::size_t>(colorCount),
                                                                   NormalPieceColorPriority::LOW);
    parameter = record;
    // No controller exists here to ask for its configuration, so the default one serves until
    // AfterInitialize builds the table again.
    CreateProbabilities(Configuration::CreateDefault());
}

// Fills a table from difficulty and priority to weight. NONE weighs 0 and so switches a colour
// off. The numbers are relative weights, not percentages; GetRatio turns them into shares.
void NormalPieceGlobalSetting::CreateProbabilities(const Configuration& config) {
    probabilityByDifficulties.clear();
    for (DynamicDifficulty difficulty :
         {DynamicDifficulty::EASY, DynamicDifficulty::NORMAL, DynamicDifficulty::HARD}) {
        probabilityByDifficulties[{difficulty, NormalPieceColorPriority::NONE}] = 0;
        probabilityByDifficulties[{difficulty, NormalPieceColorPriority::LOW}] = DEFAULT_PROBABILITY;
        // A difficulty without a configured ratio gets no HIGH entry at all. ResetProbabilities
        // then leaves such a colour at 0, while GetRatio throws from at(), so the configuration
        // should cover each difficulty in use.
        auto high = config.normalPieceHighRatio.find(difficulty);
        if (high != config.normalPieceHighRatio.end())
            probabilityByDifficulties[{difficulty, NormalPieceColorPriority::HIGH}] = high->second;
    }
}

// The type alone decides: two normal piece settings are equal even when their priorities differ.
bool NormalPieceGlobalSetting::IsEqual(const GlobalSetting* other) const {
    return dynamic_cast<const NormalPieceGlobalSetting*>(other) != nullptr;
}

// Returns a reference either into the current parameter or to the empty member list, so it must
// not be held across SetParameter.
const std::vector<NormalPieceColorPriority>& NormalPieceGlobalSetting::ColorPriorities() const {
    return parameter && parameter->colorPriorities ? *parameter->colorPriorities : noPriorities_;
}

void NormalPieceGlobalSetting::SetParameter(const Parameter& record) {
    GlobalSettingWithParameter::SetParameter(record);
    // The record may not have been taken over as a parameter of this type; there is then nothing
    // to fill up.
    if (!parameter) return;
    // Colours added to the game after a level was saved start switched off.
    auto& priorities = parameter->colorPriorities;
    // A record without any priorities is treated as all LOW, the same state the constructor sets.
    if (!priorities)
        priorities = std::vector<NormalPieceColorPriority>(static_cast<std::size_t>(colorCount),
                                                           NormalPieceColorPriority::LOW);
    // With 4 saved colours and 6 in the game the last two become NONE; with 7 saved the seventh is
    // cut. Afterwards the list has one entry per colour name, which lets the position serve as the
    // colour's index.
    priorities->resize(Initializer().ColorNames().size(), NormalPieceColorPriority::NONE);
}

// Writes one weight per colour, at the same position as its priority. Must run again after a
// change of difficulty, priorities or configuration, as nothing else updates probabilities.
void NormalPieceGlobalSetting::ResetProbabilities(DynamicDifficulty difficulty) {
    const auto& priorities = ColorPriorities();
    probabilities.assign(priorities.size(), 0);
    for (std::size_t i = 0; i < priorities.size(); ++i) {
        // A pair missing from the table leaves the 0 set by assign, so that colour is switched off
        // and nothing is thrown.
        auto it = probabilityByDifficulties.find({difficulty, priorities[i]});
        if (it != probabilityByDifficulties.end()) probabilities[i] = it->second;
    }
}

// The share of a single colour with this priority among all colours. With three colours at LOW and
// one at NONE, LOW gives one third and NONE gives 0. At least one colour must have a weight above
// 0, since the sum is the divisor.
float NormalPieceGlobalSetting::GetRatio(DynamicDifficulty difficulty,
                                         NormalPieceColorPriority priority) const {
    float total = 0;
    for (NormalPieceColorPriority each : ColorPriorities())
        total += static_cast<float>(probabilityByDifficulties.at({difficulty, each}));
    return static_cast<float>(probabilityByDifficulties.at({difficulty, priority})) / total;
}

void NormalPieceGlobalSetting::OnStartGame(IPlayGameController& controller) {
    ResetProbabilities(controller.CurrentDynamicDifficulty());
}

// The weights by difficulty must be rebuilt first, because ResetProbabilities copies from them. A
// controller that is not a play controller has no current difficulty, so probabilities stay as
// they were.
void NormalPieceGlobalSetting::AfterInitialize(IGameController& controller) {
    CreateProbabilities(controller.Services().ConfigurationInForce());
    if (auto* play = dynamic_cast<IPlayGameController*>(&controller))
        ResetProbabilities(play->CurrentDynamicDifficulty());
}

// ---- spawning

SpawnPieceGlobalSetting::SpawnPieceGlobalSetting(IGameInitializer& initializer,
                                                 host::Ref<Entity> creatorEntity)
    : GlobalSettingWithParameter(GlobalSettingIndex::SPAWN_PIECE, initializer) {
    parameter = SpawnConditionParameter::Defaults(std::move(creatorEntity));
}

// Beyond the base comparison, the two creators must be interchangeable, so settings for different
// pieces can stand side by side. A setting without a creator equals none, not even another one
// without.
bool SpawnPieceGlobalSetting::IsEqual(const GlobalSetting* other) const {
    if (!GlobalSetting::IsEqual(other)) return false;
    const Entity* mine = CreatorEntity();
    const Entity* theirs = other->CreatorEntity();
    return mine && theirs && theirs->IsValidCreation(*mine);
}

void SpawnPieceGlobalSetting::OnStartGame(IPlayGameController& controller) {
    spawnedPreviousTurn = false;
    remainTurn = parameter ? parameter->generateInterval : 0;
    spawnCount = 0;
    // Leaves the subjects of the previous game before the pointer is replaced; afterwards the old
    // subscription could no longer be reached.
    Listen(false);
    hearing_.subjects = &controller.SubjectManager();
    // Without an interval to count down (none, most often) a turn start would change nothing that
    // reads otherwise: the setting hears the board's turns only from its first spawn.
    Listen(remainTurn >= 1);
}

void SpawnPieceGlobalSetting::OnStartNewTurn(IPlayGameController&) {
    // The reset comes before the decrement, so the turn now starting already counts. With an
    // interval of 3, turn starts take remainTurn to 2, 1 and 0, and spawning opens at 0. After a
    // spawn there the next start sets 3 and counts to 2, opening again three turns later. A spawn
    // made while the countdown was still running, as minCount allows, does not restart it.
    if (spawnedPreviousTurn && remainTurn < 1) remainTurn = parameter ? parameter->generateInterval : 0;
    --remainTurn;
    // Reset before the setting may stop listening: while it is off the list, spawnCount is 0 and
    // remainTurn is below 1, so the turns it misses would not change what CanSpawn answers.
    spawnCount = 0;
    spawnedPreviousTurn = false;
    // The turns to come would only count remainTurn further down: the walk of the turn's
    // listeners passes over the place this one leaves.
    if (remainTurn < 1) Listen(false);
}

void SpawnPieceGlobalSetting::Listen(bool listening) {
    // The flag keeps repeated calls from subscribing twice, as several spawns in one turn would.
    // Before OnStartGame there are no subjects and the call does nothing.
    if (!hearing_.subjects || hearing_.listening == listening) return;
    if (listening)
        hearing_.subjects->SubscribeSubjects(*this);
    else
        hearing_.subjects->UnsubscribeSubjects(*this);
    hearing_.listening = listening;
}

// Usually counts every piece of the creator's kind. When display types have spawn settings of
// their own, the entity itself is passed, so that one type does not use up another's limits.
int SpawnPieceGlobalSetting::GetEntityCount(IPlayGameController& controller, const Entity& createEntity) {
    if (createEntity.SeparateSpawnSettingByDisplayType()) return controller.GetEntityCount(createEntity);
    return controller.GetEntityCount(createEntity.Index());
}

// Counts visible tiles without a lock and without an entity that prevents matching. CanSpawn uses
// the number as the free share of the board when it works out the rate.
int SpawnPieceGlobalSetting::GetPlaceableTileCount(IPlayGameController& controller) {
    int count = 0;
    for (const auto& tile : controller.Tiles())
        if (tile->IsVisible() && !PreventsMatch(*tile) && !tile->HasLock()) ++count;
    return count;
}

// Decides in order: missions that need no more pieces, the guaranteed minimum, then the limits and
// the chance. It changes no counter itself; Spawn does that.
bool SpawnPieceGlobalSetting::CanSpawn(IPlayGameController& controller) {
    const Entity* creator = CreatorEntity();
    if (!creator) return false;
    const SpawnConditionParameter& p = *parameter;
    const int count = GetEntityCount(controller, *creator);
    // Stops spawning once the board holds enough for a mission that asks for this: with 2 left to
    // collect and 2 on the board the answer is false. Being first, this check outranks minCount.
    for (const auto& mission : controller.Missions()) {
        if (mission && mission->IsValid(nullptr, *creator) && mission->IsSuppressSpawn() &&
            mission->GetRemainCount(controller) <= count)
            return false;
    }
    // Below the minimum, the interval, the limit per turn, the rate and the probability are all
    // passed over.
    if (count < p.minCount) return true;
    if (count < p.maxCount && remainTurn < 1 && spawnCount < p.spawnCountPerTurn) {
        const int placeable = GetPlaceableTileCount(controller);
        // The floor of 1 prevents 0 / 0 on a board without such pieces or free tiles. With 5
        // pieces and 45 placeable tiles the ratio is 5 / 50 = 0.1, which a maxRate of 0.05
        // refuses.
        const int divisor = count + placeable < 2 ? 1 : count + placeable;
        const float ratio = static_cast<float>(count) / static_cast<float>(divisor);
        if (ratio > p.maxRate) return false;
        // The draw stays last so that a number is taken from the game's random sequence only when
        // the other conditions hold; drawing earlier would shift the results that follow. At a
        // probability of 0.3, a draw of 0.25 spawns.
        return controller.Random().NextDouble() <= p.spawnProbability;
    }
    return false;
}

// Does not check the limits, so ask CanSpawn first. The spawn is counted even when there is no
// creator and an empty reference is returned.
host::Ref<Entity> SpawnPieceGlobalSetting::Spawn(IPlayGameController& controller) {
    AddSpawnCount();
    const Entity* creator = CreatorEntity();
    if (!creator) return {};
    // The creator stays behind as the pattern for later spawns; the clone alone is told that it
    // has entered the game.
    host::Ref<Entity> entity = creator->Clone();
    entity->OnCreateInGame(controller);
    return entity;
}

// Goes by area: 2 by 1 gives true, 1 by 1 gives false, and so does a creator without a rectangle.
bool SpawnPieceGlobalSetting::MaySpawnMultiTilePieces(IPlayGameController&) const {
    const Entity* creator = CreatorEntity();
    const IRect* rect = creator ? creator->AsRect() : nullptr;
    return rect && rect->Width() * rect->Height() > 1;
}

void SpawnPieceGlobalSetting::AddSpawnCount() {
    spawnedPreviousTurn = true;
    ++spawnCount;
    Listen(true);  // the next turn starts its interval again
}

// ---- star scores

ScoreGlobalSetting::ScoreGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::SCORE, initializer) {
    ScoreParameter record;
    // One zero per star; a negative count from the initializer is taken as none.
    record.scores.assign(static_cast<std::size_t>(std::max(0, initializer.ScoreCount())), 0);
    parameter = record;
}

// Stars count from 1, so star 1 reads scores[0]. Star 0, a star past the list or a missing
// parameter gives 0.
int ScoreGlobalSetting::GetScore(int star) const {
    if (star < 1 || !parameter || static_cast<std::size_t>(star) > parameter->scores.size()) return 0;
    return parameter->scores[static_cast<std::size_t>(star - 1)];
}

// Scores that are not marked automatic stay as the record has them.
void ScoreGlobalSetting::AfterInitialize(IGameController& controller) {
    if (parameter && parameter->isAuto) CalculateScore(controller);
}

void ScoreGlobalSetting::CalculateScore(IGameController& controller) {
    // The three writes at the end index the list directly, so a shorter one is refused first.
    // Entries beyond the third are left alone.
    if (!parameter || parameter->scores.size() < 3) throw std::out_of_range("three star scores are needed");
    // Without loaded tables the hit score and the variables count as 0, which makes all three
    // stars equal to the missions' points.
    const ScoreTables* tables = controller.Services().LoadedScoreTables();
    const int hitScore = tables ? tables->entityScores.GetHitScore(EntityIndex::NORMAL_PIECE) : 0;
    auto variable = [&](ScoreVariableKey key) { return tables ? tables->variables.GetValue(key) : 0.0f; };
    const int moves = controller.GetAllowedMove();
    // Wrapping 32-bit arithmetic, done unsigned.
    const auto base = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetMissionScore(controller)) +
                                                static_cast<std::uint32_t>(hitScore) *
                                                    static_cast<std::uint32_t>(moves) * 3u);
    const float bonus = variable(ScoreVariableKey::BonusScore) * static_cast<float>(moves);
    auto& scores = parameter->scores;
    scores[0] = base;
    scores[1] = base + RoundHalfEven(variable(ScoreVariableKey::StarCriteria2) * bonus);
    scores[2] = base + RoundHalfEven(variable(ScoreVariableKey::StarCriteria3) * bonus);
}

int ScoreGlobalSetting::GetMissionScore(IGameController& controller) {
    int total = 0;
    for (const auto& mission : controller.Missions())
        if (mission) total += mission->GetTotalScore(controller.Services().EntityScores());
    return total;
}

// ---- camera sections

CameraGlobalSetting::CameraGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::CAMERA, initializer) {
    parameter = CameraParameter{};
}

void CameraGlobalSetting::InitializeAfterLoad(IGameController& controller) {
    if (!parameter) parameter = CameraParameter{};
    for (auto& detail : parameter->cameraDetails) {
        // Keeps the starting values apart from x and y, so they can still be read after those
        // change.
        detail.initialX = detail.x.Clone();
        detail.initialY = detail.y.Clone();
        for (auto& mission : detail.missions) {
            if (!mission) continue;
            // Built anew for each mission because the list is moved into it. The mission receives
            // the tiles inside its own section, not the whole board.
            TileList tiles;
            for (const auto& tile : controller.Tiles())
                if (detail.IsInsideCamera(tile->X(), tile->Y())) tiles.push_back(tile);
            mission->AfterInitialize(controller, std::move(tiles));
        }
    }
}

// ---- kinds that only carry their record

CascadingGlobalSetting::CascadingGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::CASCADING, initializer) {
    parameter = CascadingOptionParameter{};
}

TimeBombGlobalSetting::TimeBombGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::TIME_BOMB, initializer) {
    parameter = TimeBombGlobalSettingParameter{};
}

DifficultyGlobalSetting::DifficultyGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::DIFFICULTY, initializer) {
    parameter = DifficultyParameter{};
}

SpreaderGlobalSetting::SpreaderGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::PIECE_SPREADER, initializer),
      spreaderEntities(initializer.SpreaderEntities()) {
    EntityParameter record;
    // The first spreader offered is the default choice; with none offered the record keeps its
    // default entity.
    if (!spreaderEntities.empty()) record.entity = spreaderEntities.front().entity;
    parameter = record;
}

ReverseGravityGlobalSetting::ReverseGravityGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::REVERSE_GRAVITY, initializer) {
    parameter = ReverseGravityGlobalSettingParameter{};
}

// ---- mystery table

MysteryGlobalSetting::MysteryGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::MYSTERY, initializer) {
    MysteryParameter record;
    // Everything the game offers is listed at probability 0, so nothing has a chance until a level
    // gives it one.
    for (const auto& [name, entity] : initializer.MysteryEntities())
        record.generatableEntities.emplace_back(entity, 0);
    parameter = record;
}

// Rebuilds the saved list in the order the game offers its entities now. With A, B, C offered and
// B 30, A 70 saved, the result is A 70, B 30, C 0. Saved entries that match no offered entity lose
// their place in the list.
void MysteryGlobalSetting::InitializeAfterLoad(IGameController&) {
    if (!parameter) return;
    const auto& loaded = parameter->generatableEntities;
    std::vector<MysteryProbability> rebuilt;
    const auto& offered = Initializer().MysteryEntities();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const host::Ref<Entity>& entity = offered[i].second;
        const MysteryProbability* match = nullptr;
        for (const auto& entry : loaded) {
            if (entry.GetEntity() && entity && entry.GetEntity()->CompareTo(entity.Get()) == 0) {
                match = &entry;
                break;
            }
        }
        if (match)
            rebuilt.push_back(*match);
        else
            rebuilt.emplace_back(entity, i < loaded.size() ? loaded[i].probability : 0);
    }
    // Assigned only after the loop, because loaded and match refer to the old list until then.
    parameter->generatableEntities = std::move(rebuilt);
}

// ---- boss

BossGlobalSetting::BossGlobalSetting(IGameInitializer& initializer)
    : GlobalSettingWithParameter(GlobalSettingIndex::BOSS, initializer) {
    parameter = BossGlobalSettingParameter::Defaults();
}

void BossGlobalSetting::AfterInitialize(IGameController& controller) {
    if (parameter) parameter->NormalizeSpawnDirection();
    for (const auto& tile : controller.Tiles()) {
        Entity* boss = tile->GetEntity(EntityIndex::BOSS_PIECE);
        // The cast also handles a tile without a boss, as a null pointer stays null. If several
        // coloured bosses stand on the board the last in tile order decides; with none, spawnColor
        // keeps its value.
        if (auto* colored = dynamic_cast<IColor*>(boss)) spawnColor = colored->GetColor();
    }
}

// ---- boosters

BoosterGlobalSetting::BoosterGlobalSetting(IGameInitializer& initializer, BoosterGlobalSettingIndex index)
    : GlobalSettingWithParameter(GlobalSettingIndex::BOOSTER, initializer) {
    BoosterGlobalSettingParameter record;
    record.index = index;
    parameter = record;
}

// All booster settings share the index BOOSTER, so the booster index in the record is what tells
// them apart. A setting without a record equals none.
bool BoosterGlobalSetting::IsEqual(const GlobalSetting* other) const {
    if (!GlobalSetting::IsEqual(other)) return false;
    auto* booster = dynamic_cast<const BoosterGlobalSetting*>(other);
    if (!booster || !parameter || !booster->parameter) return false;
    return SameBoosterIndex(parameter->index, booster->parameter->index);
}

// Hands out a clone so that progress made on it does not touch the mission in the setting. Empty
// when the setting has no mission.
host::Ref<Mission> BoosterGlobalSetting::GetClonedMission() const {
    if (!parameter || !parameter->boosterMission) return {};
    return parameter->boosterMission->Clone();
}

// Makes one spreading ability per listed booster, in list order. A single one is returned as it
// is, while three come wrapped in one MultiAbility; an empty list gives an empty reference.
host::Ref<Ability> BoosterGlobalSetting::GetBoosterAbility() const {
    if (!parameter || parameter->createBoosters.empty()) return {};
    std::vector<host::Ref<Ability>> abilities;
    for (const auto& booster : parameter->createBoosters)
        abilities.push_back(host::MakeRef<SpreadPieceRandomAbility>(1, booster, TileList{}, 0.0f));
    if (abilities.size() == 1) return abilities.front();
    return host::MakeRef<MultiAbility>(std::move(abilities));
}

// Asks the collected entity whether it counts for the mission's entity. A missing parameter,
// mission or entity makes the answer false, so a booster without a mission collects nothing.
bool BoosterGlobalSetting::IsValidTarget(const Entity& collectedEntity) const {
    if (!parameter || !parameter->boosterMission || !parameter->boosterMission->missionEntity) return false;
    return collectedEntity.IsValidMission(nullptr, *parameter->boosterMission->missionEntity);
}

}  // namespace kestrova
