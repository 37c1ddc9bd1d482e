#pragma once
// The shuffle: when the player has nothing left to do, or on demand, the board's shuffle entities
// are rotated along a random cycle on a trial copy until the copy offers a move; the accepted
// rotation is replayed on the real board and animated. No arrangement in 100 tries is a game over.

#include <functional>
#include <optional>
#include <vector>

#include "host/core/task.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/rules/shuffle_history.h"

namespace kestrova {

class KestrovaRandom;
class MatchCondition;

class IShuffleRule {
  public:
    virtual ~IShuffleRule() = default;
    virtual host::Task<StepResult> Shuffle(IPlayGameController& controller, ShuffleReason shuffleReason,
                                           bool isUnstable = false) = 0;
};

class BaseShuffleRule : public IShuffleRule {
  public:
    using ColorPick = std::function<ColorIndex()>;

    // Rotates the shuffle entities of the shuffling tiles along one random cycle: tile i takes what
    // tile i + 1 held, the last takes what the first held; recolours each moved coloured entity
    // when `changeColor`. Nullopt when no tile can shuffle.
    virtual std::optional<std::vector<ShuffleHistory>> ShufflePosition(const TileList& playingTiles,
                                                                       KestrovaRandom& random,
                                                                       const ColorPick& pick,
                                                                       bool changeColor = false);
    // Replays a rotation found on a trial copy on the real board, tile by tile through the tiles'
    // indices; answers the same moves naming the real tiles and entities.
    virtual std::vector<ShuffleHistory> CopyEntitiesFromCloned(
        const std::vector<ShuffleHistory>& clonedHistory, IPlayGameController& playGameController);
};

// Up to 100 tries on one trial copy, the last 50 with new colours. The real board's random is
// never advanced. With a view, the rotation's tiles stay locked while it animates, and are
// released however the animation ends.
class ShuffleRuleBasic : public BaseShuffleRule {
  public:
    host::Task<StepResult> Shuffle(IPlayGameController& controller, ShuffleReason shuffleReason,
                                   bool isUnstable = false) override;
};

// For swap-to-match boards: the tries of the basic rule, over a fixed area (the camera's, else the
// whole board); a try that offers no move may still be accepted by planting a ready-made match
// pattern over the rotation's tiles and recolouring every other match away.
class ShuffleRuleMatch3InjectCondition : public BaseShuffleRule {
  public:
    host::Task<StepResult> Shuffle(IPlayGameController& controller, ShuffleReason shuffleReason,
                                   bool isUnstable = false) override;

    // Tries the conditions from the last to the first, each at the landing tile of every move in
    // turn; true once one pattern is planted. A failed recolouring stays on the board.
    static bool InjectCondition(IPlayGameController& controller, const BoardArea& area,
                                std::vector<ShuffleHistory>& shuffleHistories,
                                const std::vector<host::Ref<MatchCondition>>& conditions);
    // Paints the pattern's tiles in one random colour, then repaints every other matching tile of
    // the area until it no longer matches; false when some tile matches in every colour. Painted
    // tiles mark their move as recoloured, so that the real board takes the colours.
    static bool ValidateEntitiesColor(IPlayGameController& controller, const BoardArea& area,
                                      std::vector<ShuffleHistory>& shuffleHistories,
                                      const std::vector<int>& injectIndices);
};

// Never shuffles.
class ZeroShuffleRule final : public IShuffleRule {
  public:
    host::Task<StepResult> Shuffle(IPlayGameController&, ShuffleReason, bool = false) override {
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
};

struct ShuffleImplementation {
    // Runs the initializer's rule (the basic one without); a game over is told to every
    // IShuffleEvent listener.
    static host::Task<StepResult> Shuffle(IPlayGameController& playGameController,
                                          ShuffleReason shuffleReason, bool isUnstable = false);
};

// The shuffle booster.
class ShuffleAllAbility final : public Ability {
  public:
    explicit ShuffleAllAbility(bool matchable = false) : canMatch_(matchable) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // Some playing tile can shuffle.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    bool CanMatch() const { return canMatch_; }

  private:
    bool canMatch_;
};

// The boss's shuffle: up to 100 tries on one trial copy, the last 50 with new colours, until the
// copy is settled and offers a move; the accepted rotation is replayed on the real board. Without
// one the board stays as it was, silently. The rotation's tiles stay locked while the ability's
// view shows it, each released once: when the view reports it, or when the showing ends.
class ShuffleAbility : public Ability {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    // The rotation of one try on the trial copy, drawing from the copy's random.
    virtual std::optional<std::vector<ShuffleHistory>> ShufflePosition(IPlayGameController& clonedManager,
                                                                       bool changeColor);
    // The moves of the last run on the real board; none after a run that found no arrangement.
    const std::optional<std::vector<ShuffleHistory>>& ShuffleHistories() const { return shuffleHistories; }

  protected:
    std::optional<std::vector<ShuffleHistory>> shuffleHistories;
};

}  // namespace kestrova
