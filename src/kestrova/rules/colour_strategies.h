#pragma once
// Where random piece colours come from: a weighted chooser over the level's seeded random, the
// level's colour weights, and the policies that colour the pieces a creator drops.

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "kestrova/contracts/events.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/random.h"

namespace kestrova {

class NormalPieceGlobalSetting;

// Draws values by weight from the level's seeded random.
template <class T>
class ProbabilityCounter {
  public:
    struct ProbabilityInfo {
        int probability;
        int accumulatedProbability;
        T value;
    };

    explicit ProbabilityCounter(IPlayGameController& controller, std::vector<std::pair<int, T>> list = {})
        : random(&controller.Random()) {
        for (auto& [probability, value] : list)
            Add(probability, std::move(value));
    }

    // A weight below 1 adds nothing.
    void Add(int probability, T value) {
        if (probability < 1) return;
        accumulatedProbability += probability;
        probabilityInfos.push_back({probability, accumulatedProbability, std::move(value)});
    }
    bool IsValid() const { return !probabilityInfos.empty(); }
    void Clear() {
        probabilityInfos.clear();
        accumulatedProbability = 0;
    }
    T Get() { return probabilityInfos[GetInfo()].value; }
    // Every value once, in weighted random order; the counter is empty afterwards.
    void GetAllProbabilities(std::vector<T>& result) {
        result.clear();
        while (!probabilityInfos.empty()) {
            const std::size_t drawn = GetInfo();
            const ProbabilityInfo info = probabilityInfos[drawn];
            result.push_back(info.value);
            probabilityInfos.erase(probabilityInfos.begin() + static_cast<std::ptrdiff_t>(drawn));
            accumulatedProbability -= info.probability;
            for (auto& other : probabilityInfos)
                if (other.accumulatedProbability > info.accumulatedProbability)
                    other.accumulatedProbability -= info.probability;
        }
    }

    std::vector<ProbabilityInfo> probabilityInfos;
    int accumulatedProbability = 0;

  private:
    std::size_t GetInfo() {
        if (probabilityInfos.empty()) throw std::logic_error("ProbabilityInfo MUST EXIST");
        const int drawn = random->Next(0, accumulatedProbability);
        for (std::size_t i = 0; i < probabilityInfos.size(); ++i)
            if (probabilityInfos[i].accumulatedProbability > drawn) return i;
        return probabilityInfos.size() - 1;
    }

    KestrovaRandom* random;  // the controller's, which outlives every draw
};

namespace ColorCalculator {

// A colour's weight given its base weight.
using ProbabilityModifier = std::function<int(int probability, ColorIndex colorIndex)>;

void CalculateProbabilityCounter(IPlayGameController& controller, const NormalPieceGlobalSetting& setting,
                                 const ProbabilityModifier& probabilityModifier,
                                 ProbabilityCounter<ColorIndex>* result);
ProbabilityCounter<ColorIndex> CalculateProbabilityCounter(IPlayGameController& controller,
                                                           const NormalPieceGlobalSetting& setting,
                                                           const ProbabilityModifier& probabilityModifier);
// A colour of the setting outside `excludeColors`; all of them when that leaves none; NONE when
// the setting has no weight at all.
ColorIndex CalculateRandomColor(IPlayGameController& controller, const NormalPieceGlobalSetting& setting,
                                const std::vector<ColorIndex>* excludeColors);
ColorIndex CalculateRandomColor(IPlayGameController& controller,
                                const std::vector<ColorIndex>* excludeColors);

}  // namespace ColorCalculator

class SimpleCreatorColorStrategy : public ICreatorColorStrategy {
  public:
    ColorIndex CalculateRandomColor(IPlayGameController& controller, Tile& parentTile,
                                    Tile* dropToTile) override;
    bool ReadsTheBoard(IPlayGameController&) const override { return false; }
};

// Steers the weights by the cascading rate: how likely a new piece is to land next to its colour.
class CascadingCreatorColorStrategy : public ICreatorColorStrategy {
  public:
    static constexpr Direction DIRECTIONS[4] = {Direction::UP, Direction::LEFT, Direction::RIGHT,
                                                Direction::DOWN};
    static constexpr Direction SQUARE_DIRECTIONS[8] = {
        Direction::UP,   Direction::UP_LEFT,    Direction::LEFT,  Direction::DOWN_LEFT,
        Direction::DOWN, Direction::DOWN_RIGHT, Direction::RIGHT, Direction::UP_RIGHT};

    ColorIndex CalculateRandomColor(IPlayGameController& controller, Tile& parentTile,
                                    Tile* dropToTile) override;
    // Only the steering reads the board: the new piece's path and neighbours, while the rate is a
    // percentage. A derived strategy's own weighing reads no tile but the creator's.
    bool ReadsTheBoard(IPlayGameController& board) const override { return Steers(board); }
    // Held where an unsteered spawn draws from the kept totals: each draw then reads neither the
    // setting nor the rate again.
    bool HoldDraws(IPlayGameController& board) override;
    void LetGoOfDraws() override { held_ = {}; }
    static bool Steers(IPlayGameController& board) {
        const int rate = board.GetCascadingRate();
        return rate >= 0 && rate <= 100;
    }
    // The tiles a new piece entering at `dropToTile` falls through, in order.
    const TileLinks& GetDropDirectionTiles(Tile* dropToTile);
    static bool IsSameColor(ColorIndex colorIndex, const Tile* tile);

  protected:
    // A derived strategy that weighs by its own state overrides both: `ModifiesWeights` answers
    // true, or the weights of an unsteered spawn stay as the setting last gave them.
    virtual int ModifyCalculatedProbability(int calculatedProbability, ColorIndex colorIndex,
                                            Tile& parentTile) {
        return calculatedProbability;
    }
    virtual bool ModifiesWeights() const { return false; }
    IPlayGameController* Controller() const { return controller; }

  private:
    // Where a new piece entering at `dropToTile` comes to rest, its path listed in `result`; null
    // when the path has no room.
    [[gnu::noinline]] Tile* ArrivalTile(Tile* dropToTile);
    [[gnu::noinline]] int CalculateProbabilityInternal(int probability, ColorIndex colorIndex, int rate,
                                                       Tile* arrivedTile,
                                                       const TileLinks& dropDirectionTiles);
    int GetAdjacentSameColorCount(Tile* tile, ColorIndex colorIndex, const TileLinks& dropDirectionTiles);
    int GetAdjacentSameColorSquareCount(Tile* tile, ColorIndex colorIndex,
                                        const TileLinks& dropDirectionTiles);
    bool HasSameColor(Tile* tile, ColorIndex colorIndex, Tile* adjacentTile, Direction direction,
                      const TileLinks& dropDirectionTiles);

    // The running totals of an unsteered spawn's weights, kept while the setting's weights stay
    // the same: a spawn then draws without weighing a colour. Answers whether it drew into `drawn`.
    bool DrawKept(IPlayGameController& board, const NormalPieceGlobalSetting& setting, ColorIndex& drawn);
    // Works the totals out again where the setting's weights changed.
    void KeepWeights(const NormalPieceGlobalSetting& setting);
    // The draw itself: one number below the total, the first colour whose total passes it.
    ColorIndex DrawFromKept(IPlayGameController& board) const;
    HeldWeights KeptTotals() const {
        return {kept_.totals.data(), kept_.colours.data(), kept_.totals.size()};
    }
    struct KeptWeights {
        std::vector<int> from;    // the setting's weights they were worked from
        std::vector<int> totals;  // the running total up to each colour drawn (a weight above 0)
        std::vector<ColorIndex> colours;
    };

    TileLinks result;
    // Lent to each call's counter, so the weights keep one buffer from spawn to spawn.
    std::vector<ProbabilityCounter<ColorIndex>::ProbabilityInfo> weights;
    KeptWeights kept_;  // while HoldDraws holds them, the base's held weights list these
    IPlayGameController* controller = nullptr;  // the call in progress
};

// Cascading, plus a boost for repeating a creator's previous colour, fading with each cascade.
class SameCreatorColorStrategy : public CascadingCreatorColorStrategy,
                                 public IPlayGameStartNewTurnEvent,
                                 public IPlayGameCascadeEvent {
  public:
    SameCreatorColorStrategy(IPlayGameController& controller, int maxRepeatCount, float multiplier,
                             float decreaseRate);
    ~SameCreatorColorStrategy() override;
    SameCreatorColorStrategy(const SameCreatorColorStrategy&) = delete;
    SameCreatorColorStrategy& operator=(const SameCreatorColorStrategy&) = delete;

    ColorIndex CalculateRandomColor(IPlayGameController& controller, Tile& parentTile,
                                    Tile* dropToTile) override;
    void OnStartNewTurn(IPlayGameController& controller) override;
    void OnCascade(int count) override;
    void ResetPreviousColorInfos() { previousColorInfos.clear(); }

    struct PreviousColorInfo {
        ColorIndex previousColor;
        int repeatCount = 0;
    };
    std::map<const Tile*, PreviousColorInfo> previousColorInfos;
    float Multiplier = 0;
    const int maxRepeatCount;
    const float maxMultiplier;
    const float decreaseRate;

  protected:
    int ModifyCalculatedProbability(int calculatedProbability, ColorIndex colorIndex,
                                    Tile& parentTile) override;
    bool ModifiesWeights() const override { return true; }

  private:
    host::Ref<IPlayGameController> subscribed;  // the bus it listens on lives as long as this
};

// While the visible area has no move, looks for a colour that gives the new piece a match where it
// lands, so that the board becomes playable again without a shuffle.
class MinimizeShuffleCreatorColorStrategy : public ICreatorColorStrategy {
  public:
    ColorIndex CalculateRandomColor(IPlayGameController& controller, Tile& parentTile,
                                    Tile* dropToTile) override;

  protected:
    virtual ColorIndex CalculateMakeActionColor(IPlayGameController& clonedManager, int dropEndTileIndex);

  private:
    static Tile* GetDropEndTile(Tile* start, TileLinks& visited);
};

}  // namespace kestrova
