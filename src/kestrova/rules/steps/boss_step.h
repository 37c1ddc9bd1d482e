#pragma once
// Bosses: multi-tile pieces that walk the board in jumps, throw attack pieces every few turns and
// may enter the board while the level runs. One boss turn per settled move: attacks, then
// spawning, then movement; where a boss lands and what it throws are the strategies' choice.

#include <memory>
#include <vector>

#include "kestrova/abilities/boss_abilities.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/tile.h"

namespace kestrova {

class BossGlobalSetting;
class BossPiece;
class SpawnPieceGlobalSetting;
struct BossGlobalSettingParameter;

class BossAttackStrategy {
  public:
    virtual ~BossAttackStrategy() = default;
    virtual host::Ref<Ability> CreateAbilityOnBeforeJump(IPlayGameController& controller,
                                                         BossPiece& bossPiece);
    virtual host::Ref<Ability> CreateAbilityOnJumpTiles(IPlayGameController&, const JumpMoveData&) {
        return {};
    }
    virtual host::Ref<Ability> CreateAbilityOnLandTiles(IPlayGameController&, const JumpMoveData&) {
        return {};
    }
    // This turn's budget of thrown pieces over every boss on the board.
    virtual void CalculateTotalThrowCount(IPlayGameController& controller,
                                          const std::vector<host::Ref<BossPiece>>& bosses);
    virtual std::shared_ptr<BossAttackStrategy> Copy() const {
        return std::make_shared<BossAttackStrategy>(*this);
    }

    int remainThrowCountInThisTurn = 0;

  protected:
    virtual host::Ref<Ability> CreateThrowAbility(IPlayGameController& controller, BossPiece& bossPiece);
    // The ability that throws `count` copies of `piece` onto the plain pieces nearest the boss, in
    // one batch: what finds no place this turn is not thrown.
    virtual host::Ref<Ability> MakeThrowAbility(int count, host::Ref<Entity> piece);
    // The attack piece of the level, or none when the setting names no valid one.
    static host::Ref<Entity> AttackPiece(IPlayGameController& controller);
};

class BossMoveStrategy {
  public:
    virtual ~BossMoveStrategy() = default;
    // The next jump of `bossPiece`, keeping out of the other bosses' lanes; none without a place.
    std::optional<JumpMoveData> CreateMoveData(IPlayGameController& controller, BossPiece& bossPiece,
                                               const std::vector<host::Ref<BossPiece>>& allBosses);
    virtual std::shared_ptr<BossMoveStrategy> Copy() const {
        return std::make_shared<BossMoveStrategy>(*this);
    }

  protected:
    virtual bool CanPlace(IPlayGameController& controller, BossPiece& bossPiece, int x, int y);

  private:
    Tile* SearchFromCurrentBossDirection(IPlayGameController& controller, BossPiece& bossPiece);
    Tile* SearchFromNewDirection(IPlayGameController& controller, BossPiece& bossPiece, Direction direction);

    std::vector<std::vector<bool>> occupiedTileMap;  // column, then row
};

class CheckBossStep : public BoardSubscriber<AfterMatchStep, IBoardDestroyListener> {
  public:
    CheckBossStep(std::shared_ptr<BossMoveStrategy> moveStrategy,
                  std::shared_ptr<BossAttackStrategy> attackStrategy);

    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override { return tile.HasEntity(EntityIndex::BOSS_PIECE); }
    using AfterMatchStep::IsValidForStep;
    void OnDestroyEntity(Tile& tile, Entity& entity) override;
    // A clone of the board binds its own copy to itself on its first boss turn.
    host::Ref<AfterMatchStep> Clone() const override;

    virtual void InitializeIfNotInitialized(IPlayGameController& controller);
    virtual host::Task<> Attack();
    virtual void Spawn();
    virtual void CheckMove();
    virtual host::Task<> Move();

    int currentTurn = 1;
    BossGlobalSetting* bossGlobalSetting = nullptr;
    SpawnPieceGlobalSetting* bossSpawnSetting = nullptr;
    std::vector<host::Ref<BossPiece>> bosses;
    std::vector<JumpMoveData> moveDatas;
    bool isBossMission = false;
    IPlayGameController* controller = nullptr;  // the board this step is bound to
    const std::shared_ptr<BossMoveStrategy> moveStrategy;
    const std::shared_ptr<BossAttackStrategy> attackStrategy;

  private:
    const BossGlobalSettingParameter& Setting() const;
    bool inert = false;  // the level lacks what bosses need: they do nothing
};

}  // namespace kestrova
