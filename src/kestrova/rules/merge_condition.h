#pragma once
// One row of the game's merge table: two special-piece kinds that combine into one effect instead of
// matching. A row is never executed itself; Generate copies it for two tiles, and the copy, which
// owns its own clone of the effect, is the interaction the play state executes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/ability.h"

namespace kestrova {

// An effect that works on one colour, which a merge sets from the piece of its first kind.
class IRainbowByMergeAbility {
  public:
    virtual ~IRainbowByMergeAbility() = default;
    virtual ColorIndex GetColor() const = 0;
    virtual void SetColor(ColorIndex color) = 0;
};

class MergeCondition : public IInteraction {
  public:
    MergeCondition(EntityIndex entityIndex1, EntityIndex entityIndex2, host::Ref<Ability> mergeAbility,
                   bool removePiece, bool swapOnMerge, int hintPriority);

    // The merge of the pieces on a and b, or empty. Its effect targets newTarget (b without one).
    static host::Ref<MergeCondition> Generate(IPlayGameController& controller, Tile* a, Tile* b,
                                              Tile* newTarget);
    // Whether Generate makes a merge of the pieces on a and b, drawing from the board's random as
    // that merge would (Ability::DrawAsMerged) but copying no row.
    static bool DrawAsGenerated(IPlayGameController& controller, Tile* a, Tile* b);
    static Tile* GetTileByEntityIndex(EntityIndex index, const TileList& tiles);

    bool CanMerge(EntityIndex a, EntityIndex b) const;
    int GetHintPriority() const { return hintPriority; }
    virtual host::Ref<MergeCondition> Clone() const;

    int Priority() const override { return hintPriority + 100; }
    const TileList& InputTiles() const override { return inputTiles; }
    void SetInputTiles(TileList tiles) override { inputTiles = std::move(tiles); }
    const TileList& TargetTiles() const override { return mergeTiles; }
    void PreExecute(IPlayGameController&) override {}
    void Execute(IPlayGameController& controller, int combo) override;
    void PostExecute(IPlayGameController&) override {}
    void OnPrepared() override {}
    void OnAbandoned() override {}
    virtual std::string ToString() const;

    const EntityIndex entityIndex1;
    const EntityIndex entityIndex2;
    host::Ref<Ability> mergeAbility;
    const bool removePiece;
    const bool swapOnMerge;
    TileList mergeParameter;
    TileList mergeTiles;
    const int hintPriority;

  protected:
    MergeCondition(const MergeCondition& other);

  private:
    TileList inputTiles;
};

// The kinds that some row of a board's merge table names: a piece of any other kind merges with
// nothing. Read from the table when made, so a search over the board makes one and asks it of
// every tile instead of walking the table for each.
class MergeKinds {
  public:
    explicit MergeKinds(IPlayGameController& controller);

    bool Contains(EntityIndex index) const {
        const int at = ToInt(index);
        if (at >= 0 && at < kBits) return ((low_ >> at) & 1u) != 0;
        return std::find(others_.begin(), others_.end(), index) != others_.end();
    }
    bool operator==(const MergeKinds&) const = default;
    // Whether every kind is one of `kinds`, a set of kinds numbered below 64 as bits.
    bool Within(std::uint64_t kinds) const { return others_.empty() && (low_ & ~kinds) == 0; }

  private:
    static constexpr int kBits = 64;
    std::uint64_t low_ = 0;            // the kinds numbered below kBits, as bits (the special pieces)
    std::vector<EntityIndex> others_;  // the rest, each once
};

}  // namespace kestrova
