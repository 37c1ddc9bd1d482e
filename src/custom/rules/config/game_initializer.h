#pragma once
// The game's whole configuration of the board engine: tile size, entity and mission templates,
// colours, creator/spreader/special/mystery tables, global settings, game states with their step
// lists, merge table, match condition, strategies and the level checks.
//
// One initializer is made for every board (play page, editor, solver, level tools) and outlives
// the controller it is given to. Everything is built by the constructor except the editor palette,
// which is built on first request. Entity and mission objects in the tables are prototypes: the
// engine clones them and never puts them on a board.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrova/contracts/initializer.h"
#include "kestrova/model/conditions.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace custom {

class CustomCheckBoosterStep;
class CustomGameInitializer;

// Makes the move strategies of one board's entity views. The strategies belong to the board's
// view, a library above the rules, which installs `EntityMoveStrategyServices` as an app service;
// each initializer asks it for one maker on its first request and keeps it, so whatever a maker
// shares between the views of one board lives as long as that board's initializer.
class IEntityMoveStrategyMaker {
  public:
    virtual ~IEntityMoveStrategyMaker() = default;
    virtual std::unique_ptr<kestrova::IEntityMoveStrategy> Create() = 0;
};

// Empty (or absent, as on a board without a view): views move with the engine's default.
struct EntityMoveStrategyServices {
    std::function<std::unique_ptr<IEntityMoveStrategyMaker>(const CustomGameInitializer&)> makeMaker;
};

class CustomCheckFreeBoosterStep;
class CustomCheckDragonBoosterStep;
class CheckWinStreakBoosterStep;
struct WinStreakReward;

class CustomGameInitializer : public kestrova::IGameInitializer {
  public:
    static constexpr int MASK_BORDER = 1;
    static constexpr float kTileSize = 71.0f;

    // `readyBoosters` are handed to the start-booster step; DOUBLE_FLYER also doubles the flyers.
    explicit CustomGameInitializer(
        std::optional<std::vector<kestrova::BoosterIndex>> readyBoosters = std::nullopt);
    ~CustomGameInitializer() override;
    CustomGameInitializer(const CustomGameInitializer&) = delete;
    CustomGameInitializer& operator=(const CustomGameInitializer&) = delete;

    // The app's shared instance, built without ready boosters; views read only the tile size.
    static CustomGameInitializer& Initializer();

    float TileWidth() const override { return kTileSize; }
    float TileHeight() const override { return kTileSize; }
    bool EnableEmptySwap() const override { return false; }
    bool EnableMergeWithSwap() const override { return false; }
    const std::map<kestrova::EntityIndex, host::Ref<kestrova::Entity>>& EntityTemplates() const override {
        return entityTemplates_;
    }
    const kestrova::Entity* EntityTemplate(kestrova::EntityIndex index) const override {
        const auto number = static_cast<std::size_t>(kestrova::ToInt(index));
        return number < templateByNumber_.size() ? templateByNumber_[number]
                                                 : kestrova::IGameInitializer::EntityTemplate(index);
    }
    const std::map<kestrova::MissionIndex, host::Ref<kestrova::Mission>>& MissionTemplates() const override {
        return missionTemplates_;
    }
    kestrova::IFlyAwayPieceAttackStrategy* FlyAwayPieceAttackStrategy() const override;
    kestrova::ICreatorColorStrategy* CreatorColorStrategy() const override;
    kestrova::IRainbowConvertStrategy* RainbowConvertStrategy() const override;
    int MissionCount() const override { return 4; }
    const std::vector<kestrova::Named<kestrova::Mission>>& Missions() const override { return missions_; }
    const std::vector<host::Ref<kestrova::GlobalSetting>>& GlobalSettings() const override {
        return globalSettings_;
    }
    const kestrova::EntityList& ForPlacementEntities() const override;
    const std::vector<std::string>& ColorNames() const override { return colorNames_; }
    int ScoreCount() const override { return 3; }
    const std::vector<kestrova::Named<kestrova::Entity>>& MysteryEntities() const override {
        return mysteryEntities_;
    }
    const std::vector<kestrova::CreatorDetail>& CreatorEntities() const override { return creatorEntities_; }
    const std::vector<kestrova::CreatorDetail>& SpreaderEntities() const override {
        return spreaderEntities_;
    }
    const std::vector<kestrova::CreatorDetail>& SpecialPieceEntities() const override {
        return specialPieceEntities_;
    }
    // The game has no boss, so the engine skips boss attacks.
    const std::vector<kestrova::CreatorDetail>& BossAttackEntities() const override {
        return bossAttackEntities_;
    }
    const std::map<kestrova::GameStateIndex, host::Ref<kestrova::GameState>>& States() const override {
        return states_;
    }
    const std::vector<host::Ref<kestrova::MatchCondition>>& MatchConditions() const override {
        return matchConditions_;
    }
    // Built once, as the initializer is made.
    bool MatchConditionsFixed() const override { return true; }
    const std::vector<host::Ref<kestrova::MergeCondition>>& MergeConditions() const override {
        return mergeConditions_;
    }
    // Built once, as the initializer is made.
    bool MergeConditionsFixed() const override { return true; }
    int FlyCount() const override { return flyCount_; }
    // The random-colour normal piece.
    int FirstSelectedEntityForPlacement() const override { return 7; }
    const std::vector<kestrova::ILevelVerify*>& Verifiers() const override { return verifierLinks_; }
    int ShowComboCount() const override { return 4; }
    int MinimumViewMatchEventCount() const override { return 4; }
    host::Ref<kestrova::Tile> CreateTile(kestrova::IGameController& controller, int x, int y) override;
    host::Ref<kestrova::Tile> CreateTile(kestrova::IGameController& controller,
                                         const kestrova::Tile& tile) override;
    void DestroyTile(kestrova::Tile&) override {}
    kestrova::GameType GetGameType() const override { return kestrova::GameType::SameMatch; }
    kestrova::IInteractionStrategy* InteractionStrategy() const override;
    kestrova::IRandomColorCalculator* RandomColorCalculator() const override;
    kestrova::IShuffleRule* ShuffleRule() const override;
    bool SuppressMultiHit() const override { return true; }
    // None: the engine uses only its built-in narrowness strategies.
    const std::vector<kestrova::INarrownessCalculationStrategy*>& NarrownessCalculationStrategies()
        const override {
        return narrownessStrategies_;
    }
    // A new strategy for every view, from the maker that the board's view installed; none when no
    // view installed one.
    std::unique_ptr<kestrova::IEntityMoveStrategy> CreateEntityMoveStrategy() override;
    // Copies of the running app's engine configuration, score tables and diagnostic switch as they
    // stand when the board is made (a later change reaches later boards); without an app, the
    // built-in configuration and no scores. Every board gets a tile pool of its own.
    kestrova::BoardServices MakeBoardServices() const override;

    // Start boosters, handed over before the first after-play pass; the steps keep them until
    // they place them.
    void AddStartBooster(kestrova::BoosterIndex boosterIndex);
    void AddStartFreeBooster(kestrova::BoosterIndex boosterIndex);
    void AddStartDragonBooster(kestrova::BoosterIndex boosterIndex);
    // The player's win-streak reward, placed at the first after-play pass the board allows.
    void AddWinStreakBooster(WinStreakReward reward);

    // The four- and five-colour lists keep six entries; the unused colours are empty names.
    const std::vector<std::string>& Color4Names() const { return color4Names_; }
    const std::vector<std::string>& Color5Names() const { return color5Names_; }

  private:
    struct Strategies;

    void BuildVerifiers();
    void BuildCreatorTables();
    void BuildGlobalSettings();
    void BuildMergeConditions();
    void BuildEntityTemplates();
    void BuildMissions();
    void BuildStates();
    void BuildPalette(kestrova::EntityList& palette) const;

    std::unique_ptr<Strategies> strategies_;
    std::unique_ptr<IEntityMoveStrategyMaker> moveStrategyMaker_;
    bool moveStrategyMakerAsked_ = false;
    host::Ref<CustomCheckBoosterStep> checkBoosterStep_;
    host::Ref<CustomCheckFreeBoosterStep> checkFreeBoosterStep_;
    host::Ref<CustomCheckDragonBoosterStep> checkDragonBoosterStep_;
    host::Ref<CheckWinStreakBoosterStep> checkWinStreakBoosterStep_;
    std::vector<std::unique_ptr<kestrova::ILevelVerify>> verifiers_;
    std::vector<kestrova::ILevelVerify*> verifierLinks_;
    int flyCount_ = 1;
    std::vector<kestrova::Named<kestrova::Entity>> mysteryEntities_;
    std::vector<host::Ref<kestrova::MergeCondition>> mergeConditions_;
    std::map<kestrova::EntityIndex, host::Ref<kestrova::Entity>> entityTemplates_;
    // The prototypes of the kinds numbered below kTemplateTable, by number (null for none), as the
    // map holds them; the rest are looked up in the map.
    static constexpr std::size_t kTemplateTable = 1024;
    std::vector<const kestrova::Entity*> templateByNumber_;
    std::map<kestrova::MissionIndex, host::Ref<kestrova::Mission>> missionTemplates_;
    std::vector<kestrova::Named<kestrova::Mission>> missions_;
    mutable std::optional<kestrova::EntityList> forPlacementEntities_;
    std::vector<std::string> colorNames_;
    std::vector<std::string> color4Names_;
    std::vector<std::string> color5Names_;
    std::vector<kestrova::CreatorDetail> creatorEntities_;
    std::vector<kestrova::CreatorDetail> spreaderEntities_;
    std::vector<kestrova::CreatorDetail> specialPieceEntities_;
    std::vector<kestrova::CreatorDetail> bossAttackEntities_;
    std::vector<host::Ref<kestrova::GlobalSetting>> globalSettings_;
    std::map<kestrova::GameStateIndex, host::Ref<kestrova::GameState>> states_;
    std::vector<host::Ref<kestrova::MatchCondition>> matchConditions_;
    std::vector<kestrova::INarrownessCalculationStrategy*> narrownessStrategies_;
};

}  // namespace custom
