#pragma once
// Builds a board from a few lines of text, for every engine test.
//
//   auto board = test::Board::Build({
//       "R G B",     // the top row
//       ". X2 LR",   // empty tile, blocker of durability 2, lock on a red piece
//       "# R C",     // no tile, red piece, creator
//   });
//
// Tokens: R G B Y P are normal pieces of colours 0..4; `.` an empty tile; `#` no tile (invisible,
// nothing passes); `X` or `Xn` a fixed blocker of durability n (1); `L<colour>` or `Ln<colour>` a
// lock of durability n over a piece; `C` a creator on an invisible tile; `Q` the anchor of a 2x2
// blocker (its other three cells must be `.`) with durability 2.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/conditions.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/model/tile.h"

namespace test {

using namespace kestrova;

// Entities without a parameter record.
template <class Self>
class PlainEntity : public Entity {
  public:
    using Entity::Entity;
    host::Ref<Entity> Clone() const override { return CopyOf(static_cast<const Self&>(*this)); }
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }
};

// A normal piece: matches, shuffles, splashes its neighbours, breaks on one hit.
class TestPiece : public PlainEntity<TestPiece>, public IColor {
  public:
    explicit TestPiece(ColorIndex color = ColorIndex::RANDOM)
        : PlainEntity(EntityIndex::NORMAL_PIECE), color_(color) {
        rules_.canShuffle = true;
        rules_.canGrow = true;
        rules_.canPlacePiece = false;
        rules_.preventSendSplashHit = false;
        layer_ = Layer::PIECE;
    }
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override {
        color_ = color;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        if (GetMatchState() != MatchState::READY) return HitResult::NONE;
        return {true, true, false};
    }

  private:
    ColorIndex color_;
};

// A fixed blocker in the piece layer that loses one point per hit and stops the hit.
class TestBlocker : public PlainEntity<TestBlocker>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    explicit TestBlocker(int durability = 1, EntityIndex index = EntityIndex::FIXED_BLOCKER_PIECE)
        : PlainEntity(index), durability_(durability) {
        rules_.canPlacePiece = false;
        layer_ = Layer::PIECE;
    }
    int Durability() const override { return durability_; }
    bool CanMove() const override { return false; }
    bool PreventSwap() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        if (GetMatchState() != MatchState::READY) return HitResult::PREVENT;
        if (durability_ == 0) return HitResult::NONE;
        --durability_;
        return {true, durability_ < 1, true};
    }

    // A match next to it wears it down as a hit does.
    HitResult SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*, Tile& parentTile,
                        Ability* hitAbility) override {
        if (hitType != HitType::MATCH) return HitResult::NONE;
        return Hit(controller, parentTile, hitType, hitAbility);
    }

  protected:
    int durability_;
};

// What a spreading hit leaves behind.
class TestSpread : public PlainEntity<TestSpread> {
  public:
    TestSpread() : PlainEntity(EntityIndex::SPREAD) {
        rules_.canDestroy = false;
        layer_ = Layer::SPREAD;
    }
};

// An ability that counts its runs.
class TestAbility : public Ability {
  public:
    host::Task<> Run(IPlayGameController&, TileList targets) override {
        ++runs;
        return host::Task<>::Done();
    }
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return usable; }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    int runs = 0;
    bool usable = true;
};

// A lock over a piece.
class TestLock : public PlainEntity<TestLock>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    explicit TestLock(int durability = 1) : PlainEntity(EntityIndex::BLOCKER_LOCK), durability_(durability) {
        rules_.preventMove = true;
        layer_ = Layer::LOCK;
    }
    int Durability() const override { return durability_; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        if (GetMatchState() != MatchState::READY) return HitResult::PREVENT;
        --durability_;
        return {true, durability_ < 1, true};
    }

  private:
    int durability_;
};

class TestCreator : public PlainEntity<TestCreator> {
  public:
    TestCreator() : PlainEntity(EntityIndex::DEFAULT_CREATOR) {
        rules_.preventMove = true;
        rules_.canPlacePiece = false;
        layer_ = Layer::CREATOR;
    }
    bool IsCreator() const override { return true; }
    bool IsExcludePiece() const override { return true; }
};

// A 2x2 blocker: one object on four tiles, one point per hit sequence.
class TestRectBlocker : public TestBlocker, public IRect {
  public:
    explicit TestRectBlocker(int durability = 2)
        : TestBlocker(durability, EntityIndex::FIXED_SPECIAL_RECT_BLOCKER_PIECE) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    int X() const override { return x_; }
    void SetX(int value) override { x_ = value; }
    int Y() const override { return y_; }
    void SetY(int value) override { y_ = value; }
    int Width() const override { return 2; }
    void SetWidth(int) override {}
    int Height() const override { return 2; }
    void SetHeight(int) override {}
    IRect* AsRect() override { return this; }
    const IRect* AsRect() const override { return this; }

  private:
    int x_ = 0;
    int y_ = 0;
};

// A mission that counts destroyed entities of its kind down from a goal; with `countsScore` it
// also counts score down, as a reach-score mission does.
class TestMission : public Mission {
  public:
    TestMission(host::Ref<Entity> entity, int goalCount, bool countsScore = false)
        : Mission(countsScore ? MissionIndex::REACH_TO_SCORE : MissionIndex::DESTROY_ENTITY),
          goal(goalCount),
          countsScore_(countsScore) {
        missionEntity = std::move(entity);
    }
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile* tile, const Entity& entity) const override {
        return missionEntity && entity.IsValidMission(tile, *missionEntity);
    }
    void SubscribeTo(MissionEvents& events) override {
        events.Subscribe(*this, MissionEvents::Report::Destroy);
        if (countsScore_) events.Subscribe(*this, MissionEvents::Report::Score);
    }
    MissionResult OnDestroyEntity(Tile& tile, Entity& entity) override {
        if (goal < 1 || !IsValid(&tile, entity)) return MissionResult::NONE;
        --goal;
        return MissionResult::ACHIEVED;
    }
    MissionResult OnScore(int addedScore) override {
        if (countsScore_) {
            scoreSeenBefore.push_back(addedScore);
            goal -= addedScore;
        }
        return MissionResult::NONE;
    }
    int GetRemainCount(IGameController&) override { return goal; }
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }

    int goal;
    std::vector<int> scoreSeenBefore;

  private:
    bool countsScore_;
};

// A game state that writes down what the controller tells it, and counts the destroys and
// creations it hears.
class TestState : public BoardSubscriber<GameState, IBoardDestroyListener, IBoardCreateListener> {
  public:
    TestState(GameStateIndex index, std::vector<std::string>* journal)
        : BoardSubscriber(index), journal_(journal) {}
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }
    void OnEnterState(IPlayGameController&, StateParam* param) override {
        Write("enter", param);
        if (onEnter) onEnter();
    }
    void OnRestoreState(IPlayGameController&, GameStateIndex previous, StateParam* param) override {
        Write("restore from " + ToString(previous), param);
    }
    void OnLeaveState(IPlayGameController&) override { Write("leave", nullptr); }
    void HandleUserInput(IPlayGameController&, const TileList& tiles) override {
        Write("input " + std::to_string(tiles.size()), nullptr);
    }
    void Update(IPlayGameController&) override { Write("update", nullptr); }
    void Dispose() override { Write("dispose", nullptr); }
    void OnDestroyEntity(Tile&, Entity&) override { ++destroyed; }
    void OnCreateEntity(Entity&) override { ++created; }

    std::function<void()> onEnter;
    int destroyed = 0;
    int created = 0;

  private:
    void Write(const std::string& what, StateParam* param) {
        std::string line = ToString(Index()) + " " + what;
        if (auto* afterPlay = dynamic_cast<AfterPlayParam*>(param))
            line += afterPlay->timePaused ? " (paused)" : " (timed)";
        if (journal_) journal_->push_back(line);
    }
    std::vector<std::string>* journal_;
};

class TestInitializer : public IGameInitializer {
  public:
    TestInitializer();

    float TileWidth() const override { return 71; }
    float TileHeight() const override { return 71; }
    bool EnableEmptySwap() const override { return false; }
    bool EnableMergeWithSwap() const override { return false; }
    const std::map<EntityIndex, host::Ref<Entity>>& EntityTemplates() const override {
        return entityTemplates;
    }
    const std::map<MissionIndex, host::Ref<Mission>>& MissionTemplates() const override {
        return missionTemplates;
    }
    IFlyAwayPieceAttackStrategy* FlyAwayPieceAttackStrategy() const override { return flyAwayStrategy; }
    ICreatorColorStrategy* CreatorColorStrategy() const override { return nullptr; }
    IRainbowConvertStrategy* RainbowConvertStrategy() const override { return nullptr; }
    int MissionCount() const override { return 4; }
    const std::vector<Named<Mission>>& Missions() const override { return missions; }
    const std::vector<host::Ref<GlobalSetting>>& GlobalSettings() const override { return globalSettings; }
    const EntityList& ForPlacementEntities() const override { return forPlacement; }
    const std::vector<std::string>& ColorNames() const override { return colorNames; }
    int ScoreCount() const override { return 3; }
    const std::vector<Named<Entity>>& MysteryEntities() const override { return mysteryEntities; }
    const std::vector<CreatorDetail>& CreatorEntities() const override { return creatorEntities; }
    const std::vector<CreatorDetail>& SpreaderEntities() const override { return creatorEntities; }
    const std::vector<CreatorDetail>& SpecialPieceEntities() const override { return creatorEntities; }
    const std::vector<CreatorDetail>& BossAttackEntities() const override { return creatorEntities; }
    const std::map<GameStateIndex, host::Ref<GameState>>& States() const override { return states; }
    const std::vector<host::Ref<MatchCondition>>& MatchConditions() const override { return matchConditions; }
    const std::vector<host::Ref<MergeCondition>>& MergeConditions() const override { return mergeConditions; }
    int FlyCount() const override { return 3; }
    int FirstSelectedEntityForPlacement() const override { return 0; }
    const std::vector<ILevelVerify*>& Verifiers() const override { return verifiers; }
    int ShowComboCount() const override { return 3; }
    int MinimumViewMatchEventCount() const override { return 3; }
    host::Ref<Tile> CreateTile(IGameController& controller, int x, int y) override;
    host::Ref<Tile> CreateTile(IGameController& controller, const Tile& tile) override;
    void DestroyTile(Tile& tile) override {}
    GameType GetGameType() const override { return GameType::SameMatch; }
    IInteractionStrategy* InteractionStrategy() const override { return interactionStrategy; }
    IRandomColorCalculator* RandomColorCalculator() const override { return randomColorCalculator; }
    IShuffleRule* ShuffleRule() const override { return nullptr; }
    bool SuppressMultiHit() const override { return suppressMultiHit; }
    const std::vector<INarrownessCalculationStrategy*>& NarrownessCalculationStrategies() const override {
        return narrownessStrategies;
    }
    std::unique_ptr<IEntityMoveStrategy> CreateEntityMoveStrategy() override { return nullptr; }
    BoardServices MakeBoardServices() const override { return boardServices; }

    std::map<EntityIndex, host::Ref<Entity>> entityTemplates;
    std::map<MissionIndex, host::Ref<Mission>> missionTemplates;
    std::vector<Named<Mission>> missions;
    std::vector<host::Ref<GlobalSetting>> globalSettings;
    EntityList forPlacement;
    std::vector<std::string> colorNames{"red", "green", "blue", "yellow", "purple"};
    std::vector<Named<Entity>> mysteryEntities;
    std::vector<CreatorDetail> creatorEntities;
    std::map<GameStateIndex, host::Ref<GameState>> states;
    std::vector<host::Ref<MatchCondition>> matchConditions;
    std::vector<host::Ref<MergeCondition>> mergeConditions;
    std::vector<ILevelVerify*> verifiers;
    IInteractionStrategy* interactionStrategy = nullptr;
    IFlyAwayPieceAttackStrategy* flyAwayStrategy = nullptr;  // none: the engine's default
    IRandomColorCalculator* randomColorCalculator = nullptr;
    bool suppressMultiHit = false;
    std::vector<INarrownessCalculationStrategy*> narrownessStrategies;
    BoardServices boardServices;  // what every board made from here is handed
};

// A play controller as the game would derive it.
class TestPlayController : public PlayGameController {
  public:
    TestPlayController(IGameInitializer& initializer, IPlayGameView* view = nullptr, std::int32_t seed = 42)
        : PlayGameController(initializer, view, seed) {}
    TestPlayController(IGameInitializer& initializer, const Configuration& config, std::int32_t seed = 42)
        : PlayGameController(initializer, nullptr, &config, seed) {}
    TestPlayController(const TestPlayController&) = default;

  protected:
    host::Ref<PlayGameController> CopyForClone() const override {
        return host::MakeRef<TestPlayController>(*this);
    }
};

ColorIndex ColorOfLetter(char letter);

// A loaded board: the initializer outlives the controller. Going away, it destroys the controller
// as the level page does, so that tasks still waiting on a view end and release the board.
struct Board {
    Board() = default;
    Board(Board&&) = default;
    Board& operator=(Board&&) = default;
    ~Board() {
        if (controller) controller->DestroySelf();
    }

    static Board Build(std::initializer_list<std::string> rows, IPlayGameView* view = nullptr, int seed = 42);
    // The same after `prepare` has set up the initializer (its states, templates, settings).
    static Board Build(const std::function<void(TestInitializer&)>& prepare,
                       std::initializer_list<std::string> rows, IPlayGameView* view = nullptr, int seed = 42);
    // Fills a loaded-but-empty controller with the rows; for tests that prepare the initializer first.
    // `beforeLoad` runs once the tiles are in, where a level reader sets moves, missions and records.
    static void Fill(PlayGameController& controller, const std::vector<std::string>& rows,
                     const std::function<void(PlayGameController&)>& beforeLoad = {});

    Tile& At(int x, int y) const;
    // The board again as text, top row first, in the tokens of Build (a 2x2 blocker as Q on its
    // top-left cell and . on the other three).
    std::vector<std::string> Render() const;

    std::unique_ptr<TestInitializer> initializer;
    host::Ref<TestPlayController> controller;
};

// Sets `entity` on the board's tile (x, y) and hands it back, as its own type.
template <class T>
T& Put(Board& board, int x, int y, host::Ref<T> entity) {
    board.At(x, y).SetEntity(entity);
    return *entity;
}

}  // namespace test
