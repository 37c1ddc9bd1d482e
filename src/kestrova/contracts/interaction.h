#pragma once
// Moves and the strategies that find them, colour pieces and check levels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

// Told when taken from and handed back to its pool.
class IPoolable {
  public:
    virtual ~IPoolable() = default;
    virtual void OnPrepared() = 0;
    virtual void OnAbandoned() = 0;
};

// One possible or chosen move; pooled.
class IInteraction : public host::Leasable, public IPoolable {
  public:
    virtual int Priority() const = 0;
    virtual const TileList& InputTiles() const = 0;
    virtual void SetInputTiles(TileList tiles) = 0;
    virtual const TileList& TargetTiles() const = 0;
    virtual void PreExecute(IPlayGameController& controller) = 0;
    virtual void Execute(IPlayGameController& controller, int combo) = 0;
    virtual void PostExecute(IPlayGameController& controller) = 0;
};

// Turns touches into interactions, lists the possible ones and tells whether reactions are pending.
class IInteractionStrategy {
  public:
    virtual ~IInteractionStrategy() = default;
    // The tiles are read during the call only: a strategy that waits copies what it keeps.
    virtual host::Task<InteractionList> Interact(IPlayGameController& controller, const TileList& tiles) = 0;
    virtual host::Ref<IInteraction> CreateMatchData(IPlayGameController& controller, Tile& tile,
                                                    bool byInput) = 0;
    virtual InteractionList CreateInteractionInfos(IPlayGameController& controller,
                                                   std::optional<BoardArea> boardArea = std::nullopt) = 0;
    // Whether the listing above would name at least one interaction, with the same effects on the
    // board. A strategy may answer it without building the records.
    virtual bool HasInteraction(IPlayGameController& controller,
                                std::optional<BoardArea> boardArea = std::nullopt) {
        for (const auto& interaction : CreateInteractionInfos(controller, boardArea))
            if (interaction) return true;
        return false;
    }
    virtual bool IsUnstable(IPlayGameController& controller,
                            std::optional<BoardArea> boardArea = std::nullopt) = 0;
};

// Gives random-coloured pieces their colours at load.
class IRandomColorCalculator {
  public:
    virtual ~IRandomColorCalculator() = default;
    virtual void Calculate(IPlayGameController& controller) = 0;
};

// The colour of a piece a creator drops into dropToTile.
class ICreatorColorStrategy {
  public:
    ICreatorColorStrategy() = default;
    // A copy holds no draws: the held weights point into the strategy that holds them.
    ICreatorColorStrategy(const ICreatorColorStrategy&) noexcept {}
    ICreatorColorStrategy& operator=(const ICreatorColorStrategy&) noexcept {
        held_ = {};
        return *this;
    }
    virtual ~ICreatorColorStrategy() = default;
    virtual ColorIndex CalculateRandomColor(IPlayGameController& controller, Tile& parentTile,
                                            Tile* dropToTile) = 0;
    // Whether the next colours drawn depend on where the board's pieces stand (a new piece's path,
    // its neighbours, a trial board), beyond the draws themselves and the creator asking.
    virtual bool ReadsTheBoard(IPlayGameController& controller) const { return true; }
    // A run of draws that nothing else acts on between them (a landed fall's new pieces): the
    // strategy may work out once what each draw would read again, and draw the same. Answers
    // whether it holds them so until `LetGoOfDraws`.
    virtual bool HoldDraws(IPlayGameController& controller) { return false; }
    virtual void LetGoOfDraws() {}

    // The weights of the draws held now, as running totals, which a creator draws from in line
    // (a landed fall makes most of a move's new pieces): the colour of a number below the last
    // total is the first whose total passes it. Empty while the strategy holds none.
    struct HeldWeights {
        const std::int32_t* totals = nullptr;
        const ColorIndex* colours = nullptr;
        std::size_t count = 0;

        std::int32_t Total() const { return totals[count - 1]; }
        ColorIndex ColourOf(std::int32_t number) const {
            // Running totals never fall, so the totals the number reaches are the ones before its
            // colour's: counted without a branch on each, as every number is a new draw.
            std::size_t at = 0;
            for (std::size_t i = 0; i + 1 < count; ++i)
                at += static_cast<std::size_t>(totals[i] <= number);
            return colours[at];
        }
    };
    const HeldWeights* Held() const { return held_.count != 0 ? &held_ : nullptr; }

  protected:
    HeldWeights held_;  // a strategy that holds its draws lists them here until it lets go
};

// What one level check found: texts for the level designer, in the order found. Errors stop a
// save; warnings are only shown.
struct LevelVerifyResult {
    std::vector<std::string> warningMessages;
    std::vector<std::string> errorMessages;

    void AddError(std::string message) { errorMessages.push_back(std::move(message)); }
    void AddWarning(std::string message) { warningMessages.push_back(std::move(message)); }
    bool HasError() const { return !errorMessages.empty(); }
};

// One check of a level before it is saved. It reads the level and changes nothing.
class ILevelVerify {
  public:
    virtual ~ILevelVerify() = default;
    virtual LevelVerifyResult CheckLevel(IGameController& controller) = 0;
};

// Builds an empty level of a size for the editor.
class ILevelInitializer {
  public:
    virtual ~ILevelInitializer() = default;
    virtual void LoadDefaultLevel(IGameController& controller, int width, int height) = 0;
    virtual host::Ref<Tile> CreateDefaultTileData(IGameController& controller, bool makeCreator, int x,
                                                  int y) = 0;
};

}  // namespace kestrova
