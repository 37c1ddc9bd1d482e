#pragma once
// The clears by shape: a line, a cross, a three-wide cross, a square and the same-kind neighbours
// of a chain obstacle. The line family runs through one shared runner; with a view every tile of a
// run stays drop-locked until the whole animation has ended, so nothing falls into a cleared line
// before it is over, while each tile is hit as the view reaches it.

#include <optional>
#include <string>
#include <vector>

#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/spread_abilities.h"

namespace custom {

struct CustomRemove {
    // Hits each tile of the groups once, at its first group. With a view the hits follow the view's
    // reports (what it has not reported when it ends is hit then) and carry `abilityToEntity` when
    // one is given, while the view is always shown `ability`; without a view they land at once and
    // carry `ability`.
    static host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                            std::vector<kestrova::TileGroup> tileGroups, kestrova::HitType hitType,
                            kestrova::Ability& ability, kestrova::Ability* abilityToEntity = nullptr);
    // Run's hits on a board without a view, which land before it returns.
    static void LandNow(kestrova::IPlayGameController& controller,
                        const std::vector<kestrova::TileGroup>& tileGroups, kestrova::HitType hitType,
                        kestrova::Ability& ability);
    static void Activate(kestrova::IPlayGameController& controller, kestrova::Tile& target,
                         const kestrova::TileGroup& group, kestrova::HitType hitType,
                         kestrova::Ability& ability);
};

// A line piece's row or column, both ways from the piece (not its own tile) to the camera's edge.
class CustomRemoveLineAbility final : public kestrova::RemoveLineWithSpreadAbility {
  public:
    CustomRemoveLineAbility(kestrova::LineDirection lineDirection, kestrova::ColorIndex color,
                            bool includeCenter)
        : RemoveLineWithSpreadAbility(lineDirection, color, includeCenter) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    // Starts the clear under the input lock and returns at once.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    host::Task<> RunAsync(kestrova::IPlayGameController& controller, kestrova::TileList targets);
    kestrova::TileList GetAffectedTiles(kestrova::IPlayGameController& controller,
                                        const kestrova::TileList& targets) const;
};

// Line + line: the pivot, its row and its column.
class CustomRemoveCrossAbility final : public kestrova::RemoveCrossWithSpreadAbility {
  public:
    CustomRemoveCrossAbility(bool hitCenter, int displayType)
        : RemoveCrossWithSpreadAbility(hitCenter, displayType) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    host::Task<> RunAsync(kestrova::IPlayGameController& controller, kestrova::TileList targets);
};

// Line + bomb: three rows and three columns through the pivot, swept as two runs side by side.
// With a view each sweep hits as a marker of its own, so each of the eight tiles around the pivot
// takes one hit from each sweep; without a view both hit as this ability, and a tile the first
// sweep changed refuses the second.
class CustomRemoveWideCrossAbility final : public kestrova::RemoveWideCrossWithSpreadAbility {
  public:
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    host::Task<> RunAsync(kestrova::IPlayGameController& controller, kestrova::TileList targets);
    // The pivot, the tiles above and below it, then the three rows to the left and to the right.
    std::vector<kestrova::TileGroup> GetHorizontalGroups(kestrova::IPlayGameController& controller,
                                                         const kestrova::TileList& targets) const;
    // The tiles left and right of the pivot, then the three columns up and down.
    std::vector<kestrova::TileGroup> GetVerticalGroups(kestrova::IPlayGameController& controller,
                                                       const kestrova::TileList& targets) const;
    // A group of the tile alone (not a line, not tested against the camera); none without a tile.
    static std::optional<kestrova::TileGroup> CreateTileGroup(kestrova::Tile* tile);
};

// The hitting abilities of the three-wide cross's two sweeps: they only stand for the sweep that
// hit a tile, and are never run nor asked whether they can be.
class CustomRemoveWideHorizontalAbility final : public kestrova::Ability {
  public:
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    bool CanUseAbility(kestrova::IPlayGameController& controller, const kestrova::TileList& targets) override;
};

class CustomRemoveWideVerticalAbility final : public kestrova::Ability {
  public:
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    bool CanUseAbility(kestrova::IPlayGameController& controller, const kestrova::TileList& targets) override;
};

// The square of side 2 x range + 1 around the centre, centre included: 3 x 3 for a bomb piece,
// 7 x 7 for two bombs merged. Cells off the board are skipped; the camera is not tested.
class CustomRemoveSquareBombAbility final : public kestrova::HitAbility {
  public:
    explicit CustomRemoveSquareBombAbility(int explosionRange) : explosionRange_(explosionRange) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    std::string ToString() const override;
    // Ends when the view's explosion has ended; without a view every hit has landed when it returns.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    std::optional<kestrova::TileList> GetAffectedTiles(kestrova::IPlayGameController& controller,
                                                       const kestrova::TileList& targets) override;
    kestrova::TileList GetAffectedTiles(kestrova::IPlayGameController& controller,
                                        kestrova::Tile& parentTile);
    // As HitAbility answers it, without finding the square: any target has one.
    bool CanUseAbility(kestrova::IPlayGameController& controller, const kestrova::TileList& targets) override;

    int ExplosionRange() const { return explosionRange_; }

  private:
    host::Task<> RunWithView(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                             kestrova::TileList affected);

    int explosionRange_;
};

// A chain obstacle's neighbours (up, down, left, right, inside the camera) holding the same kind,
// neither under an entity that prevents matching or moving nor falling.
class CustomRemoveSameAdjacentPieceAbility final : public kestrova::RemoveSameAdjacentPieceAbility {
  public:
    using RemoveSameAdjacentPieceAbility::RemoveSameAdjacentPieceAbility;
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    std::optional<kestrova::TileList> GetAffectedTiles(kestrova::IPlayGameController& controller,
                                                       const kestrova::TileList& targets) override;
};

}  // namespace custom
