#include "custom/rules/config/game_initializer.h"

#include <algorithm>

#include "custom/rules/config/global_settings.h"
#include "host/core/app.h"
#include "kestrova/abilities/fly_away_targets.h"
#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/abilities/shuffle.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova/rules/steps/board_steps.h"

namespace custom {

using namespace kestrova;

// The strategy objects this initializer shares with every controller it configures.
struct CustomGameInitializer::Strategies {
    CascadingCreatorColorStrategy creatorColor;
    DefaultFlyAwayPieceAttackStrategy flyAwayAttack;
    ShuffleRuleBasic shuffleRule;
};

CustomGameInitializer::CustomGameInitializer(std::optional<std::vector<BoosterIndex>> readyBoosters)
    : strategies_(std::make_unique<Strategies>()) {
    colorNames_ = {"Red", "Yellow", "Green", "Blue", "Purple", "Orange"};
    color4Names_ = {"Red", "Yellow", "Green", "Blue", "", ""};
    color5Names_ = {"Red", "Yellow", "Green", "Blue", "Purple", ""};
    BuildCreatorTables();
    BuildGlobalSettings();
    if (readyBoosters && std::find(readyBoosters->begin(), readyBoosters->end(),
                                   BoosterIndex::DOUBLE_FLYER) != readyBoosters->end())
        flyCount_ = 2;
    BuildEntityTemplates();
    BuildMissions();
    BuildStates();
}

CustomGameInitializer::~CustomGameInitializer() = default;

CustomGameInitializer& CustomGameInitializer::Initializer() {
    return host::App::Get().Service<CustomGameInitializer>();
}

IFlyAwayPieceAttackStrategy* CustomGameInitializer::FlyAwayPieceAttackStrategy() const {
    return &strategies_->flyAwayAttack;
}

ICreatorColorStrategy* CustomGameInitializer::CreatorColorStrategy() const {
    return &strategies_->creatorColor;
}

IRainbowConvertStrategy* CustomGameInitializer::RainbowConvertStrategy() const {
    return nullptr;
}

IInteractionStrategy* CustomGameInitializer::InteractionStrategy() const {
    return nullptr;
}

IRandomColorCalculator* CustomGameInitializer::RandomColorCalculator() const {
    return nullptr;
}

IShuffleRule* CustomGameInitializer::ShuffleRule() const {
    return &strategies_->shuffleRule;
}

const EntityList& CustomGameInitializer::ForPlacementEntities() const {
    if (!forPlacementEntities_) {
        forPlacementEntities_.emplace();
        BuildPalette(*forPlacementEntities_);
    }
    return *forPlacementEntities_;
}

host::Ref<Tile> CustomGameInitializer::CreateTile(IGameController& controller, int x, int y) {
    return host::MakeRef<Tile>(&controller, x, y);
}

host::Ref<Tile> CustomGameInitializer::CreateTile(IGameController& controller, const Tile& tile) {
    return host::MakeRef<Tile>(&controller, tile);
}

void CustomGameInitializer::BuildGlobalSettings() {
    globalSettings_.push_back(host::MakeRef<ScoreGlobalSetting>(*this));
    globalSettings_.push_back(host::MakeRef<DifficultyGlobalSetting>(*this));
    for (const CreatorDetail& detail : creatorEntities_) {
        const EntityIndex kind = detail.entity->Index();
        // Treasure falls by its own setting, which asks the missions which kind is short.
        if (kind == EntityIndex::TREASURE_PIECE) continue;
        globalSettings_.push_back(host::MakeRef<SpawnPieceGlobalSetting>(*this, detail.entity));
        if (kind == EntityIndex::MYSTERY_PIECE)
            globalSettings_.push_back(host::MakeRef<MysteryGlobalSetting>(*this));
    }
    globalSettings_.push_back(host::MakeRef<CustomNormalPieceGlobalSetting>(*this));
    globalSettings_.push_back(host::MakeRef<CascadingGlobalSetting>(*this));
}

void CustomGameInitializer::BuildStates() {
    states_[GameStateIndex::FAIL] = host::MakeRef<FailGameState>();
    states_[GameStateIndex::SUCCESS] = host::MakeRef<SuccessGameState>();
}

void CustomGameInitializer::BuildMissions() {
    missions_.emplace_back("미션 없음", host::Ref<Mission>());
}

void CustomGameInitializer::BuildPalette(EntityList& palette) const {}

}  // namespace custom
