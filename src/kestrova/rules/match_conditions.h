#pragma once
// Match conditions: given the same-colour runs around one tile, each decides whether they form its
// shape, which tiles the match clears, which special piece it leaves and what a move of that shape
// is worth as a hint. Searches try them in the initializer's order and take the first that accepts.

#include <memory>
#include <optional>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/parameters/parameter_enums.h"

namespace kestrova {

class ColorGroup;
class MatchInteraction;
struct ShuffleHistory;

// Near-match templates: offsets (column, row) from a target cell, row growing upward.
struct ConditionPattern {
    struct Coordinate {
        int Column = 0;
        int Row = 0;
    };
    struct Mask {
        std::vector<Coordinate> Coordinates;
    };
    std::vector<Mask> Masks;
};

class MatchCondition : public host::Counted {
  public:
    ~MatchCondition() override;

    bool HasColor() const { return hasColor; }
    const ConditionPattern* Pattern() const { return pattern ? &*pattern : nullptr; }

    virtual bool CanMatch(MatchInteraction& data) = 0;
    virtual TileList GetMatchedTiles(const MatchInteraction& data) const = 0;
    // A group whose tiles past its first are exactly GetMatchedTiles(data), which the record then
    // reads in place rather than as a copy; none by default.
    virtual ColorGroup* MatchedGroup(const MatchInteraction& data) const { return nullptr; }
    virtual host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) = 0;
    virtual int GetHintPriority() const = 0;
    virtual void CreateMatchPatterns() {}

    // The colour of a made piece: the selected piece's with hasColor, else NO_COLOR. A selected piece
    // without a colour gives NO_COLOR as well.
    static ColorIndex GetColor(const MatchInteraction& data, bool hasColor);
    // Whether three pieces that one swap would line up at the target were all touched by the
    // shuffle; their indices go to outIndices.
    bool CanInjectPattern(IPlayGameController& controller, std::optional<BoardArea> boardArea,
                          int targetIndex, const std::vector<ShuffleHistory>& shuffleHistories,
                          std::vector<int>& outIndices) const;

    static int ToIndex(int x, int y, int width) { return x + y * width; }
    static std::pair<int, int> ToCoord(int index, int width) { return {index % width, index / width}; }

    // Sets the direction of a line piece made by a match; other entities are left alone.
    static void SetLineDirection(Entity& entity, LineDirection direction);

  protected:
    explicit MatchCondition(bool hasColor) : hasColor(hasColor) {}

    std::optional<ConditionPattern> pattern;

  private:
    bool hasColor;
};

class ThreeStraightMatchCondition : public MatchCondition {
  public:
    static constexpr int CAN_MATCH_COUNT = 2;
    explicit ThreeStraightMatchCondition(bool hasColor) : MatchCondition(hasColor) { CreateMatchPatterns(); }
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController&, const MatchInteraction&) override { return {}; }
    int GetHintPriority() const override { return 0; }
    void CreateMatchPatterns() override;
};

class FourStraightMatchCondition : public MatchCondition {
  public:
    explicit FourStraightMatchCondition(bool hasColor) : MatchCondition(hasColor) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return 30; }
};

class FiveStraightMatchCondition : public MatchCondition {
  public:
    explicit FiveStraightMatchCondition(bool hasColor) : MatchCondition(hasColor) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return 50; }
};

class SquareMatchCondition : public MatchCondition {
  public:
    explicit SquareMatchCondition(bool hasColor) : MatchCondition(hasColor) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return 20; }
};

class CornerMatchCondition : public MatchCondition {
  public:
    explicit CornerMatchCondition(bool hasColor) : MatchCondition(hasColor) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return 40; }
};

class CrossMatchCondition : public MatchCondition {
  public:
    explicit CrossMatchCondition(bool hasColor) : MatchCondition(hasColor) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return 40; }
};

class ThreeDoubleMatchCondition : public MatchCondition {
  public:
    explicit ThreeDoubleMatchCondition(bool hasColor) : MatchCondition(hasColor) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction& data) const override;
    host::Ref<Entity> MakeEntity(IPlayGameController& controller, const MatchInteraction& data) override;
    int GetHintPriority() const override { return 30; }
};

// A colourless piece tapped by the player.
class NoColorMatchCondition : public MatchCondition {
  public:
    explicit NoColorMatchCondition(int priority) : MatchCondition(false), hintPriority(priority) {}
    bool CanMatch(MatchInteraction& data) override;
    TileList GetMatchedTiles(const MatchInteraction&) const override { return {}; }
    host::Ref<Entity> MakeEntity(IPlayGameController&, const MatchInteraction&) override { return {}; }
    int GetHintPriority() const override { return hintPriority; }

  private:
    int hintPriority;
};

}  // namespace kestrova
