#pragma once
// Area abilities whose spread travels: along a line, the spread switches on at the first tile that
// holds a spread entity and stays on for the rest of that line; the square bomb carries it outward
// from every spread tile it covers. Tiles wait under a drop lock until the view reaches them.

#include <optional>
#include <vector>

#include "kestrova/abilities/area_abilities.h"

namespace kestrova {

struct RemoveWithSpread {
    // The walk from `target` (not itself) as a line group; nullopt without a target.
    static std::optional<TileGroup> CreateTileGroup(IPlayGameController& controller, Tile* target,
                                                    Direction direction, int limit = -1);
    // Hits every tile of the groups once (at its first group), carrying `abilityToEntity` (or
    // `ability`) as the hitting ability; the view is told about `ability`.
    static void Run(IPlayGameController& controller, const TileList& targets, std::vector<TileGroup> groups,
                    HitType hitType, Ability& ability, Ability* abilityToEntity = nullptr);
    // The spread of one tile: its group's, switched on for good in a line group by a spread tile.
    static void Activate(IPlayGameController& controller, Tile& target, TileGroup& group, HitType hitType,
                         Ability& ability);
};

// The merge colour of a spread ability: one seeded draw over the colours of the merge tiles'
// pieces. Without any coloured piece the draw is still made (later draws depend on it) and there
// is no colour.
std::optional<ColorIndex> PickMergeColor(IPlayGameController& controller, const TileList& mergeTiles);
// The colours of the merge tiles' pieces into `colors` (emptied first), leaving out tiles without a
// coloured piece.
void MergeColors(const TileList& mergeTiles, std::vector<ColorIndex>& colors);

class RemoveLineWithSpreadAbility : public Ability, public IColor, public ICalculableRangeAbility {
  public:
    RemoveLineWithSpreadAbility(LineDirection direction, ColorIndex color, bool center)
        : lineDirection_(direction), color_(color), includeCenter(center) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    TileList CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) override;
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }
    LineDirection GetLineDirection() const { return lineDirection_; }
    std::vector<TileGroup> GetTileGroups(IPlayGameController& controller, const TileList& targets) const;

  private:
    LineDirection lineDirection_;
    ColorIndex color_;

  public:
    bool includeCenter;
};

class RemoveCrossWithSpreadAbility : public Ability {
  public:
    static constexpr int DISPLAY_COMBINATION = 0;
    static constexpr int DISPLAY_BOOSTER = 1;

    RemoveCrossWithSpreadAbility(bool center, int display) : hitCenter(center), displayType(display) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    // Keeps the merge tiles' colours; one seeded draw, not used, keeps the sequence in step.
    void MergeFrom(IPlayGameController& controller, const TileList& mergeTiles);
    void OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) override;
    void DrawAsMerged(IPlayGameController& controller, const Tile& a, const Tile& b) const override;
    std::vector<TileGroup> GetTileGroups(IPlayGameController& controller, const TileList& targets) const;

    bool hitCenter;
    int displayType;
    std::optional<std::vector<ColorIndex>> colors;  // set by a merge
};

class RemoveWideCrossWithSpreadAbility : public Ability, public ICalculableRangeAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    TileList CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) override;
    void MergeFrom(IPlayGameController& controller, const TileList& mergeTiles);
    void OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) override;
    void DrawAsMerged(IPlayGameController& controller, const Tile& a, const Tile& b) const override;
    std::vector<TileGroup> GetTileGroups(IPlayGameController& controller, const TileList& targets) const;

    std::optional<ColorIndex> color;  // set by a merge
};

class RemoveRhombusBombWithSpreadAbility : public Ability, public IColor, public ICalculableRangeAbility {
  public:
    RemoveRhombusBombWithSpreadAbility(ColorIndex color, int range, bool rhombus, bool center)
        : color_(color), explosionRange(range), isRhombus(rhombus), includeCenter(center) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    TileList CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) override;
    void MergeFrom(IPlayGameController& controller, const TileList& mergeTiles);
    void OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) override;
    void DrawAsMerged(IPlayGameController& controller, const Tile& a, const Tile& b) const override;
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }
    // Around tileOnActivated.
    std::vector<TileGroup> GetTileGroups(IPlayGameController& controller) const;

  protected:
    // The hitting ability the hits carry; a converted bomb hands on another.
    virtual Ability* AbilityToEntity() { return nullptr; }

  private:
    ColorIndex color_;

  public:
    int explosionRange;
    bool isRhombus;
    bool includeCenter;
};

class RemoveSquareWithSpreadAbility : public Ability, public IColor, public ICalculableRangeAbility {
  public:
    struct SpreadData {
        host::Ref<Tile> tile;
        bool hasSpread;
    };

    explicit RemoveSquareWithSpreadAbility(int range) : explosionRange(range) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    TileList CalculateAffectedTiles(IPlayGameController& controller, Tile& startTile) override;
    void MergeFrom(IPlayGameController& controller, const TileList& mergeTiles);
    void OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) override;
    void DrawAsMerged(IPlayGameController& controller, const Tile& a, const Tile& b) const override;
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }
    // The square around tileOnActivated, each tile with its spread, in the order first reached.
    std::vector<SpreadData> GetAffectedTilesData(IPlayGameController& controller) const;

    int explosionRange;

  private:
    ColorIndex color_ = ColorIndex::NO_COLOR;
};

// The 3 x 3 square bomb.
class RemoveSquareAbility final : public RemoveSquareWithSpreadAbility {
  public:
    RemoveSquareAbility() : RemoveSquareWithSpreadAbility(1) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
};

}  // namespace kestrova
