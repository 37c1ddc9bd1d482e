/*
 * Declares the tile-bound entities that redirect pieces or followers, together with the gravity
 * panel and the piece that goes with it. Portals, roads and belts keep their editable state in a
 * parameter record: most getters fall back to a neutral value when it is absent, and setters write
 * through Required(). Roads and belts also offer type, input and output through IPath, so code
 * that follows a path need not know which kind it is on. Portals are paired by equal target index,
 * separately for normal and reverse gravity.
 */
#pragma once
// Floor entities that shape how pieces travel: portals that join distant tiles for dropping,
// roads that followers walk, belts that the conveyor step turns, and the reverse-gravity family.

#include <cstdint>
#include <string>
#include <utility>

#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/hit_rules.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

// Fixed floor that no hit destroys.
template <class Base>
class PathFloor : public Base {
  public:
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }

  protected:
    // Passes its arguments straight on to Base, so each subclass can use whichever base
    // constructor it needs. The rules are set after Base is built and so replace what Base chose,
    // while a derived constructor can still change them afterwards.
    template <class... Args>
    explicit PathFloor(Args&&... args) : Base(std::forward<Args>(args)...) {
        // The explicit this-> is required: Base depends on a template parameter, so a plain rules_
        // would not be looked up in it.
        this->rules_.canDestroy = false;
        this->rules_.preventSendSplashHit = false;
    }
};

class Portal : public PathFloor<EntityWithParameter<PortalParameter>> {
  public:
    Direction GetDirection() const { return GetParameter() ? GetParameter()->direction : Direction::NONE; }
    // Without a record the result is kIntNone, whereas a normal belt answers 0 in the same case.
    std::int32_t TargetIndex() const { return GetParameter() ? GetParameter()->targetIndex : kIntNone; }
    // Never below 0.
    void SetTargetIndex(IGameController& controller, Tile& tile, int scrollAmount);
    // Q turns the portal a quarter per wheel step; P edits its target index.
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override {
        return "- P + Wheel : Edit Index\n- Q + Wheel : Edit Direction";
    }

  protected:
    Portal(EntityIndex index, Direction direction, std::int32_t targetIndex);
    // Writes the value as it is, with no clamping and no notification; the public SetTargetIndex
    // does both.
    void SetTargetIndexValue(std::int32_t value) { Required().targetIndex = value; }
};

class ExitPortal : public Portal, public IExitPortal {
  public:
    ExitPortal(Direction direction, std::int32_t targetIndex)
        : Portal(EntityIndex::EXIT_PORTAL, direction, targetIndex) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

class EntrancePortal : public Portal, public IEntrancePortal {
  public:
    EntrancePortal(Direction direction, std::int32_t targetIndex)
        : Portal(EntityIndex::ENTRANCE_PORTAL, direction, targetIndex) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    // Pieces entering here leave at every exit with the same target index.
    bool CheckTarget(const Entity& exitPortal) const override {
        // The cast accepts only ExitPortal and classes derived from it. A reverse-gravity exit
        // shares just the Portal base, so it is never a target here even with the same index. An
        // entrance with index 3 matches each ExitPortal with index 3.
        const auto* exit = dynamic_cast<const ExitPortal*>(&exitPortal);
        return exit && TargetIndex() == exit->TargetIndex();
    }
};

// The reverse-gravity pair lives in its own layer and edits only its target index (key V).
class ReverseGravityPortal : public Portal {
  public:
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;

  protected:
    ReverseGravityPortal(EntityIndex index, Direction direction, std::int32_t targetIndex)
        : Portal(index, direction, targetIndex) {
        // Replaces the PORTAL layer that the Portal constructor has just set, so this assignment
        // has to stay in the body, after the base is built.
        layer_ = Layer::REVERSE_GRAVITY_PORTAL;
    }
};

class ReverseGravityExitPortal final : public ReverseGravityPortal {
  public:
    ReverseGravityExitPortal(Direction direction, std::int32_t targetIndex)
        : ReverseGravityPortal(EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL, direction, targetIndex) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

class ReverseGravityEntrancePortal final : public ReverseGravityPortal {
  public:
    ReverseGravityEntrancePortal(Direction direction, std::int32_t targetIndex)
        : ReverseGravityPortal(EntityIndex::REVERSE_GRAVITY_ENTRANCE_PORTAL, direction, targetIndex) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    // The parameter type already limits the match to the reverse-gravity exit, so comparing the
    // indices is enough.
    bool CheckTarget(const ReverseGravityExitPortal& exit) const {
        return TargetIndex() == exit.TargetIndex();
    }
};

// A directed path over tiles, drawn by dragging in the editor.
class Road : public PathFloor<EntityWithParameter<PathParameter>>, public IPath {
  public:
    std::string ToString() const override;
    Direction Input() const override { return GetParameter() ? GetParameter()->input : Direction::NONE; }
    Direction Output() const override { return GetParameter() ? GetParameter()->output : Direction::NONE; }
    // NONE is also the type of a road whose record exists but has not been linked by MakeRoad.
    PathType Type() const override { return GetParameter() ? GetParameter()->type : PathType::NONE; }
    // The setters change the record without telling the controller. Callers report the tile
    // themselves once type, input and output are all in place.
    void SetInput(Direction value) { Required().input = value; }
    void SetOutput(Direction value) { Required().output = value; }
    void SetType(PathType value) { Required().type = value; }

    void Apply(IEditGameController& controller, Tile* tile) override;
    void DragFinished(IEditGameController& controller, const TileList& tiles) override;
    static void MakeRoad(IGameController& controller, const TileList& tiles);

  protected:
    Road(EntityIndex index, Direction input, Direction output);
};

class PermanentRoad final : public Road {
  public:
    PermanentRoad(Direction input, Direction output) : Road(EntityIndex::PERMANENT_ROAD, input, output) {
        // Set only on this kind; a removable road keeps the value it gets from its bases.
        rules_.preventSpread = true;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

class RemovableRoad final : public Road {
  public:
    RemovableRoad(Direction input, Direction output) : Road(EntityIndex::REMOVABLE_ROAD, input, output) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
};

// A belt drawn by dragging; its ends can be turned and joined to other belts.
class NormalConveyor final : public Conveyor<ConveyorParameter>, public IPath {
  public:
    NormalConveyor(PathType type, Direction input, Direction output, std::int32_t targetIndex);
    // A fresh conveyor of the same shape.
    host::Ref<Entity> Clone() const override;
    std::string ToString() const override;

    // Conveyor and IPath both offer these three getters. The overrides settle on the belt's stored
    // values, and the qualified call avoids calling the override itself again.
    PathType Type() const override { return Conveyor::Type(); }
    Direction Input() const override { return Conveyor::Input(); }
    Direction Output() const override { return Conveyor::Output(); }
    std::int32_t TargetIndex() const override { return GetParameter() ? GetParameter()->targetIndex : 0; }
    void SetTargetIndex(IGameController& controller, Tile& tile, std::int32_t scrollAmount) override;
    // Acts on the belt found on the given tile's CONVEYOR layer, which need not be this object.
    void RotateConveyorDirection(IGameController& controller, Tile& tile, std::int32_t scrollAmount) override;

    void Apply(IEditGameController& controller, Tile* tile) override;
    void UndoApply(IEditGameController& controller, Tile* tile) override;
    void DragFinished(IEditGameController& controller, const TileList& tiles) override;
    static void SetConveyorDirection(IGameController& controller, const TileList& tiles);

  private:
    friend class ConveyorJoin;
};

// One of the four belt pieces that form a ring. The template flag picks both the entity index and
// the order in which SetSpinnerConveyor lays the tiles, so the two directions of rotation are
// separate types and a cast to one does not accept the other.
template <bool kClockwise>
class RingConveyor final : public CircleConveyor<PathParameter>, public IPath {
  public:
    RingConveyor(PathType type, Direction input, Direction output)
        : CircleConveyor(kClockwise ? EntityIndex::CLOCKWISE_CONVEYOR
                                    : EntityIndex::COUNTER_CLOCKWISE_CONVEYOR) {
        // The record is created first so that the setters below have something to write into.
        MakeParameter();
        SetType(type);
        SetInput(input);
        SetOutput(output);
    }
    host::Ref<Entity> Clone() const override {
        // Inside the template, RingConveyor names the same instantiation, so a clone keeps its
        // direction of rotation.
        return host::MakeRef<RingConveyor>(Type(), Input(), Output());
    }

    PathType Type() const override { return CircleConveyor::Type(); }
    Direction Input() const override { return CircleConveyor::Input(); }
    Direction Output() const override { return CircleConveyor::Output(); }
    void SetSpinnerConveyor(IGameController& controller, Tile& tile) override;
};
using ClockwiseConveyor = RingConveyor<true>;
using CounterClockwiseConveyor = RingConveyor<false>;

// Marks a tile where gravity is reversed.
class ReverseGravityPanel final : public EntityWithParameter<ZeroParameter> {
  public:
    enum class STATE : std::int32_t { InSide = 0, Surface = 1 };

    ReverseGravityPanel() : EntityWithParameter(EntityIndex::REVERSE_GRAVITY_PANEL) {
        // The panel does not derive from PathFloor, so it sets this rule and refuses movement
        // itself, and its canDestroy rule stays as the base leaves it.
        rules_.preventSendSplashHit = false;
        layer_ = Layer::PANEL;
        MakeParameter();
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    bool CanMove() const override { return false; }

    // Public and kept outside the parameter record; a newly built panel starts as InSide.
    STATE state = STATE::InSide;
};

// A coloured piece that lays reverse-gravity panels when it is destroyed.
class ReverseGravityFillPiece final : public Coloured<Piece<ColorParameter>> {
  public:
    explicit ReverseGravityFillPiece(ColorIndex color)
        : Coloured(EntityIndex::REVERSE_GRAVITY_FILL_PIECE, color) {
        // These are set after the coloured base is built, so the piece can be shuffled, grown over
        // and propagated whatever defaults the base has.
        rules_.canShuffle = true;
        rules_.canGrow = true;
        rules_.canPropagate = true;
        rules_.preventSendSplashHit = false;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    // A record without a colour reads as RANDOM, so callers get a usable value before a real
    // colour is chosen.
    ColorIndex GetColor() const override { return Required().color.value_or(ColorIndex::RANDOM); }
    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override;
    // The mission must ask for this same kind of piece, and only then is the colour compared. A
    // mission for another kind fails at the cast, even if the colours agree.
    bool IsValidMission(const Tile*, const Entity& missionEntity) const override {
        return dynamic_cast<const ReverseGravityFillPiece*>(&missionEntity) &&
               CountsForColour(missionEntity, GetColor());
    }
};

}  // namespace kestrova
