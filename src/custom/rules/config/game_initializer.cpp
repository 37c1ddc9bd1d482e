/*
 * Assembles the rules a controller plays by: verifiers, entity tables, global settings, merge
 * conditions, prototypes, missions, booster steps and game states. The constructor builds them in
 * a fixed order, because later parts read what earlier ones filled. The booster steps are shared
 * between this object and the after-play state, so the AddStart methods still take effect after
 * construction. The strategy getters return pointers into one shared block that lives as long as
 * the initializer. Services of the running app are optional in most places, so that a board can
 * also be built without an app.
 */
#include "custom/rules/config/game_initializer.h"

#include <algorithm>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/rainbow_convert_strategy.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/rules/config/global_settings.h"
#include "custom/rules/config/level_verifiers.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/rules/play/chain_merge_strategy.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/game_states.h"
#include "custom/rules/play/match_conditions.h"
#include "custom/rules/play/play_hooks.h"
#include "custom/rules/play/random_colour_calculator.h"
#include "custom/rules/steps/board_steps.h"
#include "custom/rules/steps/booster_steps.h"
#include "host/core/app.h"
#include "kestrova/abilities/fly_away_targets.h"
#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/abilities/shuffle.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/rules/same_match.h"
#include "kestrova/rules/steps/board_steps.h"
#include "kestrova/rules/steps/turn_steps.h"

namespace custom {

using namespace kestrova;

// The strategy objects this initializer shares with every controller it configures.
struct CustomGameInitializer::Strategies {
    // Held by value, so pointers to these members stay valid until the initializer is destroyed.
    // Any state a strategy keeps is common to all controllers configured here.
    CascadingCreatorColorStrategy creatorColor;
    DefaultFlyAwayPieceAttackStrategy flyAwayAttack;
    ShuffleRuleBasic shuffleRule;
    CustomChainMergeInteractionStrategy interaction;
    CustomRandomColorCalculator randomColor;
    CustomRainbowConvertStrategy rainbowConvert;
};

namespace {

// The tuning asset when an app runs; a board of a bare test or tool uses the asset's defaults.
const GameParametersManager& Tuning() {
    // Created on the first call and kept for the rest of the program, so the returned reference
    // does not dangle.
    static const GameParametersManager defaults;
    return host::App::Exists() ? GameParametersManager::Instance() : defaults;
}

}  // namespace

// Without a value, or with an empty list, no start booster is queued and flyCount_ keeps its
// initial value.
CustomGameInitializer::CustomGameInitializer(std::optional<std::vector<BoosterIndex>> readyBoosters)
    : strategies_(std::make_unique<Strategies>()) {
    BuildVerifiers();
    // A name's position is its ColorIndex value, so Red is 0 and Orange is 5. The two shorter
    // lists keep their names at the same positions, with Green at 2 in each, so one index works
    // for all three.
    colorNames_ = {"Red", "Yellow", "Green", "Blue", "Purple", "Orange"};
    color4Names_ = {"Red", "Yellow", "Green", "Blue", "", ""};
    color5Names_ = {"Red", "Yellow", "Green", "Blue", "Purple", ""};
    // Comes before BuildGlobalSettings and BuildEntityTemplates, since both read creatorEntities_.
    BuildCreatorTables();
    BuildGlobalSettings();
    // DOUBLE_FLYER has two effects: it sets flyCount_ here, and the loop below queues it as a
    // start booster like the others in the list.
    if (readyBoosters && std::find(readyBoosters->begin(), readyBoosters->end(),
                                   BoosterIndex::DOUBLE_FLYER) != readyBoosters->end())
        flyCount_ = 2;
    BuildMergeConditions();
    BuildEntityTemplates();
    BuildMissions();
    // The four booster steps must exist before BuildStates, which puts these same objects into the
    // after-play list. Created later, they would be null there.
    checkDragonBoosterStep_ = host::MakeRef<CustomCheckDragonBoosterStep>();
    if (const PlayServices* services = FindPlayServices())
        checkDragonBoosterStep_->winStreak = services->winStreak;
    checkWinStreakBoosterStep_ = host::MakeRef<CheckWinStreakBoosterStep>();
    checkBoosterStep_ = host::MakeRef<CustomCheckBoosterStep>();
    checkFreeBoosterStep_ = host::MakeRef<CustomCheckFreeBoosterStep>();
    // Boosters are passed on in list order, and a booster listed twice is added twice.
    if (readyBoosters)
        for (BoosterIndex booster : *readyBoosters)
            checkBoosterStep_->AddStartBooster(booster);
    BuildStates();
}

// This and the two methods below reach the step the after-play state already holds, so no state
// has to be rebuilt.
void CustomGameInitializer::AddStartBooster(BoosterIndex boosterIndex) {
    checkBoosterStep_->AddStartBooster(boosterIndex);
}

void CustomGameInitializer::AddStartFreeBooster(BoosterIndex boosterIndex) {
    checkFreeBoosterStep_->AddStartBooster(boosterIndex);
}

void CustomGameInitializer::AddStartDragonBooster(BoosterIndex boosterIndex) {
    checkDragonBoosterStep_->AddStartBooster(boosterIndex);
}

void CustomGameInitializer::AddWinStreakBooster(WinStreakReward reward) {
    checkWinStreakBoosterStep_->SetWinStreakReward(std::move(reward));
}

// Defined here because strategies_ can only be destroyed where Strategies is a complete type.
CustomGameInitializer::~CustomGameInitializer() = default;

// Returns null when no maker is available. The service is looked up only on the first call and the
// outcome is kept, so a first call without an app means null from then on, even if an app starts
// later.
std::unique_ptr<kestrova::IEntityMoveStrategy> CustomGameInitializer::CreateEntityMoveStrategy() {
    if (!moveStrategyMakerAsked_) {
        // Set before makeMaker runs, so a call back into this method from there returns null
        // instead of asking again.
        moveStrategyMakerAsked_ = true;
        auto* services =
            host::App::Exists() ? host::App::Get().FindService<EntityMoveStrategyServices>() : nullptr;
        if (services && services->makeMaker) moveStrategyMaker_ = services->makeMaker(*this);
    }
    return moveStrategyMaker_ ? moveStrategyMaker_->Create() : nullptr;
}

// Without an app the result is default-constructed. With one, the board gets its own Configuration
// and ScoreTables objects, so replacing the app's objects later does not swap those of a board
// already made. Score tables and logger may be absent and are then left at their defaults.
kestrova::BoardServices CustomGameInitializer::MakeBoardServices() const {
    kestrova::BoardServices services;
    if (!host::App::Exists()) return services;
    host::App& app = host::App::Get();
    services.configuration = std::make_shared<const kestrova::Configuration>(
        app.Service<kestrova::ConfigurationUtility>().GetCurrentConfiguration());
    if (const auto* tables = app.FindService<kestrova::ScoreTables>())
        services.scoreTables = std::make_shared<const kestrova::ScoreTables>(*tables);
    if (const auto* logger = app.FindService<kestrova::EditorLogger>()) services.logger = *logger;
    return services;
}

// Needs a running app; unlike MakeBoardServices, it does not check for one.
CustomGameInitializer& CustomGameInitializer::Initializer() {
    return host::App::Get().Service<CustomGameInitializer>();
}

// The method is const but the strategy is not: callers get the one shared object and may change it
// for every other user. They must not delete it.
IFlyAwayPieceAttackStrategy* CustomGameInitializer::FlyAwayPieceAttackStrategy() const {
    return &strategies_->flyAwayAttack;
}

ICreatorColorStrategy* CustomGameInitializer::CreatorColorStrategy() const {
    return &strategies_->creatorColor;
}

IRainbowConvertStrategy* CustomGameInitializer::RainbowConvertStrategy() const {
    return &strategies_->rainbowConvert;
}

IInteractionStrategy* CustomGameInitializer::InteractionStrategy() const {
    return &strategies_->interaction;
}

IRandomColorCalculator* CustomGameInitializer::RandomColorCalculator() const {
    return &strategies_->randomColor;
}

IShuffleRule* CustomGameInitializer::ShuffleRule() const {
    return &strategies_->shuffleRule;
}

// The palette is built on the first call and the same list is returned afterwards, so a later
// change to the tables does not show up in it.
const EntityList& CustomGameInitializer::ForPlacementEntities() const {
    if (!forPlacementEntities_) {
        forPlacementEntities_.emplace();
        BuildPalette(*forPlacementEntities_);
    }
    return *forPlacementEntities_;
}

host::Ref<Tile> CustomGameInitializer::CreateTile(IGameController& controller, int x, int y) {
    return host::MakeRef<CustomTile>(&controller, x, y);
}

host::Ref<Tile> CustomGameInitializer::CreateTile(IGameController& controller, const Tile& tile) {
    return host::MakeRef<CustomTile>(&controller, tile);
}

void CustomGameInitializer::BuildVerifiers() {
    verifiers_.push_back(std::make_unique<CustomCreatorVerify>());
    verifiers_.push_back(std::make_unique<CustomDestroyEntityMissionVerify>());
    verifiers_.push_back(std::make_unique<DurableCoverVerify>());
    verifiers_.push_back(std::make_unique<FillEntityMissionVerify>());
    verifiers_.push_back(std::make_unique<HitEntityMissionVerify>());
    verifiers_.push_back(std::make_unique<CustomInvisibleTileVerify>());
    verifiers_.push_back(std::make_unique<PermanentPieceSpreaderVerify>());
    verifiers_.push_back(std::make_unique<PortalVerify>());
    verifiers_.push_back(std::make_unique<PuzzleVerify>());
    verifiers_.push_back(std::make_unique<ScoreVerify>());
    verifiers_.push_back(std::make_unique<TimeBombCountVerify>());
    verifiers_.push_back(std::make_unique<TimeBombPieceCreationVerify>());
    verifiers_.push_back(std::make_unique<BossPieceOverlapVerify>());
    verifiers_.push_back(std::make_unique<PathEntityVerify>());
    // The links are plain pointers to the verifiers, which verifiers_ owns. A verifier pushed
    // after this loop would be owned but have no link.
    for (const auto& verifier : verifiers_)
        verifierLinks_.push_back(verifier.get());
}

void CustomGameInitializer::BuildGlobalSettings() {
    globalSettings_.push_back(host::MakeRef<ScoreGlobalSetting>(*this));
    globalSettings_.push_back(host::MakeRef<DifficultyGlobalSetting>(*this));
    // Gets a treasure piece of its own, whereas the spawn settings below are given the creator
    // table's entities themselves.
    globalSettings_.push_back(host::MakeRef<CustomTreasureSpawnGlobalSetting>(
        *this, host::MakeRef<CustomTreasurePiece>(CustomTreasurePiece::TYPE::ALL)));
    for (const CreatorDetail& detail : creatorEntities_) {
        const EntityIndex kind = detail.entity->Index();
        // Treasure falls by its own setting, which asks the missions which kind is short.
        if (kind == EntityIndex::TREASURE_PIECE) continue;
        globalSettings_.push_back(host::MakeRef<SpawnPieceGlobalSetting>(*this, detail.entity));
        // A mystery piece gets two settings, its spawn setting and this one. A second mystery
        // entry in the table would add this setting again.
        if (kind == EntityIndex::MYSTERY_PIECE)
            globalSettings_.push_back(host::MakeRef<MysteryGlobalSetting>(*this));
    }
    globalSettings_.push_back(host::MakeRef<CustomNormalPieceGlobalSetting>(*this));
    globalSettings_.push_back(host::MakeRef<CascadingGlobalSetting>(*this));
}

// The six rows cover each pairing of line, bomb and rainbow once, in that order of kinds. The hint
// priority rises from 0 for two lines to 999 for two rainbows.
void CustomGameInitializer::BuildMergeConditions() {
    auto row = [this](EntityIndex a, EntityIndex b, host::Ref<Ability> ability, bool removePiece,
                      int hintPriority) {
        // Merged pieces stay where they are: the game shows no swap.
        mergeConditions_.push_back(
            host::MakeRef<MergeCondition>(a, b, std::move(ability), removePiece, false, hintPriority));
    };
    row(EntityIndex::LINE_PIECE, EntityIndex::LINE_PIECE, host::MakeRef<CustomRemoveCrossAbility>(true, 0),
        true, 0);
    row(EntityIndex::LINE_PIECE, EntityIndex::BOMB_PIECE, host::MakeRef<CustomRemoveWideCrossAbility>(), true,
        50);
    row(EntityIndex::BOMB_PIECE, EntityIndex::BOMB_PIECE, host::MakeRef<CustomRemoveSquareBombAbility>(3),
        true, 60);
    // removePiece is false for a rainbow with a line or a bomb, and true in the other four rows.
    row(EntityIndex::LINE_PIECE, EntityIndex::RAINBOW_PIECE, host::MakeRef<CustomRainbowLineAbility>(), false,
        70);
    row(EntityIndex::BOMB_PIECE, EntityIndex::RAINBOW_PIECE, host::MakeRef<CustomRainbowBombAbility>(), false,
        80);
    row(EntityIndex::RAINBOW_PIECE, EntityIndex::RAINBOW_PIECE,
        host::MakeRef<CustomHitAllAbility>(CustomHitAllAbility::Type::RAINBOW_DOUBLE), true, 999);
}

void CustomGameInitializer::BuildStates() {
    // Started once per move, alongside the cascade.
    std::vector<host::Ref<AfterMatchStep>> playSteps;
    playSteps.push_back(host::MakeRef<CustomCheckGrowStep>());
    playSteps.push_back(host::MakeRef<CustomCheckChameleonStep>());
    playSteps.push_back(host::MakeRef<CheckRegenerateStep>());
    playSteps.push_back(host::MakeRef<CheckInvincibleChangeStep>());
    // The bubble makers and the blocker throwers close once their goal needs no more.
    playSteps.push_back(
        host::MakeRef<CustomCheckMissionEntitySpreader>(host::MakeRef<CustomNormalShade>(1, 0)));
    // The same step class as above, told apart only by its entity: the first watches shade, this
    // one the magic ball.
    playSteps.push_back(host::MakeRef<CustomCheckMissionEntitySpreader>(
        host::MakeRef<CustomMovableBlockerPiece>(1, CustomMovableBlockerPiece::TYPE::MAGICBALL)));

    // Run in order at level start and after every move.
    std::vector<host::Ref<AfterMatchStep>> afterPlaySteps;
    // Order matters: the connection check runs first, then the shuffle, then the boosters. The
    // check runs again at the end, to cover the board that the shuffle and boosters leave behind.
    afterPlaySteps.push_back(host::MakeRef<CheckColorConnectedStep>());
    afterPlaySteps.push_back(host::MakeRef<CheckShuffleStep>());
    afterPlaySteps.push_back(checkDragonBoosterStep_);
    afterPlaySteps.push_back(checkWinStreakBoosterStep_);
    afterPlaySteps.push_back(checkBoosterStep_);
    afterPlaySteps.push_back(checkFreeBoosterStep_);
    afterPlaySteps.push_back(host::MakeRef<CheckColorConnectedStep>());

    // Kept in a variable of its own type so that bonusScore can be set before the state goes into
    // the map.
    auto bonus = host::MakeRef<CustomBonusTimeGameState>();
    bonus->bonusScore = Tuning().bonusScore;
    states_[GameStateIndex::READY] = host::MakeRef<CustomReadyGameState>();
    states_[GameStateIndex::PLAY] = host::MakeRef<CustomPlayGameState>(std::move(playSteps));
    states_[GameStateIndex::AFTER_PLAY] = host::MakeRef<CustomAfterPlayGameState>(std::move(afterPlaySteps));
    states_[GameStateIndex::FAIL] = host::MakeRef<FailGameState>();
    states_[GameStateIndex::SUCCESS] = host::MakeRef<SuccessGameState>();
    states_[GameStateIndex::BONUS] = bonus;

    // Tuning is read once, during construction; an initializer that already exists keeps this
    // delay.
    strategies_->interaction.matchDelayMs = Tuning().matchDelay;
    matchConditions_.push_back(host::MakeRef<CustomSameMatchCondition>());
}

}  // namespace custom
