#pragma once
// The record of one match, found or only possible, centred on one tile: the same-colour runs around
// it, the condition that accepts them and the tiles the player touched. Executed, it shows the
// match, scores it, hits its tiles and leaves the condition's special piece on the selected tile.
//
// The record owns its condition: what a condition reads from the record (and keeps, such as the
// size of a group) is read again after the animation.

#include <memory>
#include <span>
#include <string>

#include "host/core/small_blocks.h"
#include "host/core/task.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/color_group.h"

namespace kestrova {

class MatchAbility;
class MatchCondition;
namespace play_tile {
class MatchHits;
}

// The same-colour runs out from a match's centre tile, one list a direction. Only a swap's search
// writes them; the record of a tap has none.
struct MatchRuns {
    static void* operator new(std::size_t size) { return host::AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { host::FreeSmallBlock(block, size); }

    TileList Up, Down, Left, Right;
    TileList DownLeft, UpLeft, UpRight, DownRight;
};

class MatchInteraction final : public IInteraction {
  public:
    // Every tap makes a record, and every match its ability: their blocks come from the thread's
    // small-block lists.
    static void* operator new(std::size_t size) { return host::AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { host::FreeSmallBlock(block, size); }

    ~MatchInteraction() override;

    // A record for tiles[0], with the given tiles as input; an empty list sets no tile.
    static host::Ref<MatchInteraction> CreateDefault(bool byInput, TileList tiles);
    // The same for a tap's one tile (a tap's record, made at almost every move).
    static host::Ref<MatchInteraction> CreateDefault(bool byInput, Tile& tile);
    // The records of a swap of a and b: a's, then b's, each only when it matches. With isSwap the
    // pieces are exchanged while the records are built, then exchanged back.
    static InteractionList Generate(IPlayGameController& controller, Tile& a, Tile& b, bool isSwap);

    // The first of the controller's conditions that accepts the runs; left as it was when none does.
    void ApplyMatchCondition(IPlayGameController& controller);
    // The tiles the condition matches beside the selected one, read once a record: as plain links,
    // which the match walks, and counted, for those who keep them (the view, the solver).
    std::span<Tile* const> MatchedLinks() const;
    const TileList& MatchedTiles() const;
    // Forgets the cached matched tiles, after the runs changed.
    void ClearMatchedTiles();
    bool CanInfectSpread() const;
    void LockTiles();
    void UnlockTiles();
    // Back to its pool; a second call does nothing.
    void Dispose();

    int Priority() const override;
    const TileList& InputTiles() const override { return inputTiles; }
    void SetInputTiles(TileList tiles) override { inputTiles = std::move(tiles); }
    // The matched tiles: a match hits the tiles it matched.
    const TileList& TargetTiles() const override { return MatchedTiles(); }
    void PreExecute(IPlayGameController& controller) override { LockTiles(); }
    void Execute(IPlayGameController& controller, int combo) override;
    void PostExecute(IPlayGameController& controller) override { UnlockTiles(); }
    void OnPrepared() override;
    void OnAbandoned() override;
    std::string ToString() const;

    // The runs, empty in every direction until some are written. They stand apart from the record,
    // which a tap makes and ends on every match without them.
    const MatchRuns& Runs() const { return runs_ ? *runs_ : kNoRuns; }
    // The runs to write, made on the first call.
    MatchRuns& WriteRuns();
    // The runs written so far, or null.
    MatchRuns* WrittenRuns() { return runs_.get(); }

    // Adds the destroy scores of the matched pieces, once each, and the match score.
    static void CalculateScore(IPlayGameController& controller, MatchInteraction& data, int combo);

    bool AddSpread = false;
    host::Ref<MatchCondition> matchCondition;
    bool byInput = false;
    bool temporary = false;  // a run met a locked tile of its colour: the match may still change
    host::Ref<Tile> SelectedTile;
    host::Ref<Entity> SelectedPiece;
    bool isDisposed = false;

  private:
    host::Task<> Match(IPlayGameController& controller, int combo);
    // The rest of a match whose ability is still under way.
    host::Task<> DisposeAfter(host::Task<> run, host::Ref<MatchAbility> ability);

    static const MatchRuns kNoRuns;

    // The condition's list, read at the first ask: a group in place where the condition names one
    // (MatchCondition::MatchedGroup: a tap's, whose tiles past the selected one are the match's),
    // held so that no walk reuses it meanwhile; else a copy as plain links beside the counted list.
    void ReadMatchedTiles() const;

    mutable std::span<Tile* const> matched_;  // into the group or matchedLinks_
    mutable ColorGroupLink matchedGroup_;
    mutable std::vector<Tile*, host::SmallBlockAllocator<Tile*>> matchedLinks_;
    mutable TileList matchedTiles;
    TileList inputTiles;
    std::unique_ptr<MatchRuns> runs_;
};

// Runs one match: hits the matched tiles, then the selected one, then puts the condition's piece on
// the selected tile. Entities recognise it by type. Final, so that a match's calls of its own (its
// run, its spread, its release) take no virtual hop.
class MatchAbility final : public Ability {
  public:
    static void* operator new(std::size_t size) { return host::AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { host::FreeSmallBlock(block, size); }

    explicit MatchAbility(host::Ref<MatchInteraction> match) : match(std::move(match)) {}

    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController&, const TileList&) override { return true; }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }

    const host::Ref<MatchInteraction> match;

  private:
    host::Task<> StartHit(play_tile::MatchHits& hits, Tile& tile);
    // The condition's piece on the selected tile, once its hit has ended; with a view, shown.
    host::Task<> MakeMatchEntity(IPlayGameController& controller, const host::Ref<Tile>& selected);
    host::Task<> MakeEntityAfter(IPlayGameController& controller, host::Task<> hit, host::Ref<Tile> selected);
    host::Task<> ShowMadeEntity(IPlayGameController& controller, host::Ref<Tile> selected,
                                host::Ref<Entity> made);
};

}  // namespace kestrova
