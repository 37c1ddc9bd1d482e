#pragma once
// Capabilities an entity may implement. Users test an entity for one (dynamic_cast) before use.

#include <cstdint>

#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

class IColor {
  public:
    virtual ~IColor() = default;
    virtual ColorIndex GetColor() const = 0;
    virtual void SetColor(ColorIndex color) = 0;
};

class IConveyor {
  public:
    virtual ~IConveyor() = default;
    virtual std::int32_t TargetIndex() const = 0;
    virtual PathType Type() const = 0;
    virtual Direction Input() const = 0;
    virtual Direction Output() const = 0;
    // Editor operations.
    virtual void SetTargetIndex(IGameController& controller, Tile& tile, std::int32_t scrollAmount) = 0;
    virtual void RotateConveyorDirection(IGameController& controller, Tile& tile,
                                         std::int32_t scrollAmount) = 0;
};

class IDirection {
  public:
    virtual ~IDirection() = default;
    virtual Direction GetDirection() const = 0;
    virtual void SetDirection(Direction direction) = 0;
};

class IDurability {
  public:
    virtual ~IDurability() = default;
    virtual std::int32_t Durability() const = 0;
};

class IGoal {
  public:
    virtual ~IGoal() = default;
    virtual bool AutoCalculated() const = 0;
    virtual void SetAutoCalculated(bool value) = 0;
    virtual std::int32_t Goal() const = 0;
    virtual void SetGoal(std::int32_t value) = 0;
};

class IGroup {
  public:
    virtual ~IGroup() = default;
    virtual std::int32_t Group() const = 0;
};

class IPath {
  public:
    virtual ~IPath() = default;
    virtual Direction Input() const = 0;
    virtual Direction Output() const = 0;
    virtual PathType Type() const = 0;
};

// An entity that covers a rectangle of cells; X and Y name the anchor (bottom-left) cell.
class IRect {
  public:
    virtual ~IRect() = default;
    virtual std::int32_t X() const = 0;
    virtual void SetX(std::int32_t value) = 0;
    virtual std::int32_t Y() const = 0;
    virtual void SetY(std::int32_t value) = 0;
    virtual std::int32_t Width() const = 0;
    virtual void SetWidth(std::int32_t value) = 0;
    virtual std::int32_t Height() const = 0;
    virtual void SetHeight(std::int32_t value) = 0;
};

// The editor's scroll-wheel hook.
class IScrollablePiece {
  public:
    virtual ~IScrollablePiece() = default;
    virtual void OnScroll(IGameController& controller, Tile& tile, std::int32_t scrollAmount) = 0;
};

// Re-checks the entity's tile on every frame of the play state. It reads its own tile, the tile
// above it and its feeders only: a fall that none of those takes part in may land in one pass while
// the frames go by (rules/fall_landing.h).
class IValidateEntity {
  public:
    virtual ~IValidateEntity() = default;
    virtual void Validate(Tile& tile, IPlayGameController& controller) = 0;
};

// Hears of every entity destroyed on the board while it stands on a tile: each tile that holds it
// tells it once, as parentTile. True asks parentTile to destroy it along with destroyedEntity. A
// kind that is one carries EntityTrait::HearsDestruction; the board tells no other entity. A kind
// that goes only with entities of its own kind carries EntityTrait::HearsKindredDestruction instead,
// and is told only of the destroys of entities that carry it too.
class IDestroyListener {
  public:
    virtual ~IDestroyListener() = default;
    virtual bool OnDestroyEntity(IPlayGameController& controller, Tile& parentTile, Tile& destroyedEntityTile,
                                 Entity& destroyedEntity) = 0;
};

// Changes at each new turn and reports whether it did.
class IChangeEveryTurnEntity {
  public:
    virtual ~IChangeEveryTurnEntity() = default;
    virtual bool OnChangeTurn(IPlayGameController& controller) = 0;
};

// The two ends of a portal pair on the PORTAL layer.
class IEntrancePortal {
  public:
    virtual ~IEntrancePortal() = default;
    // Whether pieces entering here come out of exitPortal.
    virtual bool CheckTarget(const Entity& exitPortal) const = 0;
};
class IExitPortal {
  public:
    virtual ~IExitPortal() = default;
};

}  // namespace kestrova
