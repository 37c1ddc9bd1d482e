#pragma once
// The line, cross and bomb family: hit abilities that only say which tiles they affect, built from
// three board searches. Walks go outward from the target and stop at the first tile that is
// missing or outside the current camera; the target itself is listed only where a shape says so.

#include <cstdint>
#include <string>

#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/entities/tile_search.h"
#include "kestrova/model/parameters/parameter_enums.h"
#include "kestrova/model/tile.h"

namespace kestrova {

enum class FlagLineDirection : std::int32_t {
    RANDOM = 0,
    HORIZONTAL = 1,
    VERTICAL = 2,
    DIAGONAL_INCREASE = 4,
    DIAGONAL_DECREASE = 8,
    ALL = 15,
};

struct TileSearchUtility {
    // Appends the tiles from `tile` (not itself) in `direction`, at most `limit` when limit >= 0.
    static void FindAdjacentTile(IPlayGameController& controller, Tile* tile, Direction direction,
                                 TileList& affectedTiles, int limit = -1);
    // Appends the bomb area around `tile` (not itself), bottom row first: the rhombus of radius
    // `explosionRange`, or the square of that radius without the cells beyond radius + 1.
    static void FindTileWithRange(IPlayGameController& controller, Tile* tile, TileList& affectedTiles,
                                  int explosionRange, bool isRhombus);
    // Appends the rectangle (lower-left centerX, centerY) grown by `explosionRange`, column by
    // column; the options are flags. No camera test.
    static void FindSquareTiles(IGameController& controller, TileList& affectedTiles, int explosionRange,
                                int centerX, int centerY, int width, int height,
                                FindSquareOption option = FindSquareOption::None);
};

// The direction's own name (HORIZONTAL, VERTICAL, ...), for messages.
const char* LineDirectionName(LineDirection direction);

// One group of affected tiles, in hit order; a line group is a walk outward from the centre.
struct TileGroup {
    TileGroup(TileList tiles, bool spread, bool line)
        : affectedTiles(std::move(tiles)), hasSpread(spread), isLine(line) {}
    TileList affectedTiles;
    bool hasSpread;
    bool isLine;
};

class RemoveLineAbility final : public HitAbility {
  public:
    explicit RemoveLineAbility(LineDirection direction, bool center = false)
        : lineDirection_(direction), includeCenter(center) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    HitType GetHitType() const override { return HitType::LINE; }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    LineDirection GetLineDirection() const { return lineDirection_; }

  private:
    LineDirection lineDirection_;

  public:
    bool includeCenter;
};

class RemoveCrossAbility final : public HitAbility {
  public:
    explicit RemoveCrossAbility(bool center) : includeCenter(center) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    HitType GetHitType() const override { return HitType::LINE; }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    bool includeCenter;
};

// The four neighbours of a single target.
class RemoveShortCrossAbility final : public HitAbility {
  public:
    explicit RemoveShortCrossAbility(bool fly) : hasFlyAbility_(fly) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    bool HasFlyAbility() const { return hasFlyAbility_; }

  private:
    bool hasFlyAbility_;
};

class RemoveSameAdjacentPieceAbility : public HitAbility {
  public:
    explicit RemoveSameAdjacentPieceAbility(EntityIndex index) : entityIndex(index) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    EntityIndex entityIndex;
};

// Both diagonals through the target. The colour is for the holder and the view.
class RemoveDiagonalCrossAbility : public HitAbility, public IColor {
  public:
    explicit RemoveDiagonalCrossAbility(ColorIndex color) : color_(color) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override { color_ = color; }

  protected:
    // The four diagonal walks from the first target.
    static void AddDiagonals(IPlayGameController& controller, Tile& target, TileList& affected);

  private:
    ColorIndex color_;
};

class RemoveDiagonalCrossWithColorAbility final : public RemoveDiagonalCrossAbility {
  public:
    explicit RemoveDiagonalCrossWithColorAbility(ColorIndex color)
        : RemoveDiagonalCrossAbility(color), ownColor_(color) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    ColorIndex GetColor() const override { return ownColor_; }
    void SetColor(ColorIndex color) override { ownColor_ = color; }

  private:
    ColorIndex ownColor_;
};

// Up to two tiles along each diagonal of a single target.
class RemoveShortDiagonalAbility final : public HitAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
};

class RemoveWideDiagonalCrossAbility final : public RemoveDiagonalCrossAbility {
  public:
    using RemoveDiagonalCrossAbility::RemoveDiagonalCrossAbility;
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
};

class RemoveLineAndCrossAbility final : public HitAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
};

class RemoveLineAndDiagonalCrossAbility final : public RemoveDiagonalCrossAbility {
  public:
    RemoveLineAndDiagonalCrossAbility(ColorIndex color, FlagLineDirection lines)
        : RemoveDiagonalCrossAbility(color), line(lines) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    FlagLineDirection line;
};

// Three rows and three columns through the target.
class RemoveWideCrossAbility final : public HitAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    HitType GetHitType() const override { return HitType::LINE; }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
};

class RemoveRhombusBombAbility final : public HitAbility {
  public:
    RemoveRhombusBombAbility(int range, bool rhombus) : explosionRange(range), isRhombus(rhombus) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    std::string ToString() const override;
    int explosionRange;
    bool isRhombus;
};

// The square of a range around the first target.
class RemoveAroundAbility final : public HitAbility {
  public:
    explicit RemoveAroundAbility(int range, FindSquareOption optionFlag = FindSquareOption::ExcludeCenter)
        : explosionRange(range), option(optionFlag) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    int explosionRange;
    FindSquareOption option;
};

// The area around a fixed rectangle; the targets only have to be there.
class RemoveAroundRectAbility final : public HitAbility {
  public:
    RemoveAroundRectAbility(int x, int y, int w, int h, int range = 2,
                            FindSquareOption optionFlag = FindSquareOption::ExcludeCenter)
        : centerX(x), centerY(y), width(w), height(h), explosionRange(range), option(optionFlag) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController& controller,
                                             const TileList& targets) override;
    int centerX, centerY, width, height, explosionRange;
    FindSquareOption option;
};

}  // namespace kestrova
