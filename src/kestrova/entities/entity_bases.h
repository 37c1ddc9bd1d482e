#pragma once
// The generic bases between Entity and the kinds: an entity with its typed settings record, and
// the families that fix a layer and the answers the whole family shares.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/parameters/entity_parameters.h"

namespace kestrova {

// An entity that owns exactly one settings record of type T. Clones never share the record.
template <class T>
class EntityWithParameter : public Entity {
  public:
    const T* GetParameter() const override { return record_; }
    T* GetParameter() { return record_; }
    const std::type_info* GetParameterType() const override { return &typeid(T); }

    // A record of another type (or none) leaves the entity without one. A new record may bring
    // another colour.
    void SetParameter(const Parameter* parameter) override {
        Hold(dynamic_cast<const T*>(parameter));
        CountColourChange();
    }

  protected:
    explicit EntityWithParameter(EntityIndex index) : Entity(index) {}
    // A record that lives in the other entity is of exactly T: it is copied without asking its type.
    EntityWithParameter(const EntityWithParameter& other) : Entity(other) {
        if (other.HoldsOwn())
            record_ = new (&own_) T(other.own_);
        else
            Hold(other.record_);
    }
    ~EntityWithParameter() override { Drop(); }

    // Kinds build their record in the constructor; a family base may have made it already.
    T& MakeParameter() {
        if (!record_) record_ = new (&own_) T();
        return *record_;
    }
    // Writes need a record; reads fall back to the fixed answers of each kind.
    T& Required() {
        if (!record_) throw std::logic_error("Parameter is null");
        return *record_;
    }
    const T& Required() const {
        if (!record_) throw std::logic_error("Parameter is null");
        return *record_;
    }

  private:
    // A record of exactly T lives in the entity (own_), so a clone (a new piece from its creator's
    // prototype) copies it without an allocation; a record of a type derived from T is held apart,
    // as its own copy. Which one holds is told by where record_ points: no flag or second link
    // takes room beside it, so a plain piece stays within two cache lines.
    bool HoldsOwn() const noexcept { return record_ == &own_; }
    void Drop() noexcept {
        if (!record_) return;
        if (HoldsOwn())
            own_.~T();
        else
            delete record_;
        record_ = nullptr;
    }
    // A copy of `record`, or none.
    void Hold(const T* record) {
        if (record == record_) return;
        if (!record) {
            Drop();
        } else if (typeid(*record) == typeid(T)) {
            T* apart = HoldsOwn() ? nullptr : record_;
            if (!apart) Drop();
            record_ = nullptr;
            record_ = new (&own_) T(*record);
            delete apart;
        } else {
            T* apart = static_cast<T*>(record->Clone().release());
            Drop();
            record_ = apart;
        }
    }

    T* record_ = nullptr;  // &own_, a record apart, or none
    union {
        T own_;  // alive while record_ points at it
    };
};

// Everything in the PIECE layer.
template <class T>
class Piece : public EntityWithParameter<T> {
  public:
  protected:
    explicit Piece(EntityIndex index) : EntityWithParameter<T>(index) {
        this->rules_.canPlacePiece = false;
        this->layer_ = Layer::PIECE;
    }
};

// Pieces that release an area effect when destroyed. A splash from a neighbour never changes one
// (Entity's SplashHit): a kind of them that reacts to splashes turns ignoresSplash off again.
template <class T>
class SpecialPiece : public Piece<T> {
  public:
    bool CanMatch() const override { return true; }
    bool PreventGrow() const override { return false; }

  protected:
    template <class... Args>
    explicit SpecialPiece(Args&&... args) : Piece<T>(std::forward<Args>(args)...) {
        this->rules_.preventSendSplashHit = false;
        this->rules_.canGrow = true;
        this->rules_.preventPropagate = false;
        this->rules_.canPropagate = true;
        this->rules_.ignoresSplash = true;
    }
};

// The LOCK layer: stands over the piece of its tile, so every hit reaches the lock first.
template <class T>
class Lock : public EntityWithParameter<T>, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    virtual void SetDurability(std::int32_t value) = 0;
    bool PreventGrow() const override { return true; }

  protected:
    explicit Lock(EntityIndex index) : EntityWithParameter<T>(index) {
        this->rules_.preventPropagate = true;
        this->rules_.preventClimberChange = true;
        this->rules_.preventSingleTouch = true;
        this->layer_ = Layer::LOCK;
    }
};

template <class T>
class Goal : public EntityWithParameter<T> {
  protected:
    using EntityWithParameter<T>::EntityWithParameter;
};

// Belts in the CONVEYOR layer; T is a path record.
template <class T>
class Conveyor : public EntityWithParameter<T>, public IConveyor {
  public:
    PathType Type() const override {
        return this->GetParameter() ? this->GetParameter()->type : PathType::NONE;
    }
    Direction Input() const override {
        return this->GetParameter() ? this->GetParameter()->input : Direction::NONE;
    }
    Direction Output() const override {
        return this->GetParameter() ? this->GetParameter()->output : Direction::NONE;
    }

    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override {
        if (keyCode == 'N') {
            this->SetTargetIndex(controller, tile, scrollAmount);
            return true;
        }
        if (keyCode == 'C') {
            this->RotateConveyorDirection(controller, tile, scrollAmount);
            return true;
        }
        return false;
    }
    const char* GetTooltipComment() const override {
        return "- C + Wheel : Edit Direction\nN + Wheel : Edit Index";
    }

    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool CanMoveOnConveyor() const override { return false; }

  protected:
    explicit Conveyor(EntityIndex index) : EntityWithParameter<T>(index) {
        this->rules_.canDestroy = false;
        this->rules_.preventSpread = true;
        this->rules_.preventSendSplashHit = false;
        this->layer_ = Layer::CONVEYOR;
    }
    void SetType(PathType type) { this->Required().type = type; }
    void SetInput(Direction direction) { this->Required().input = direction; }
    void SetOutput(Direction direction) { this->Required().output = direction; }
};

// Owning links to the tiles, for lists that outlive the call that made them.
inline TileList Owning(const TileLinks& tiles) {
    TileList list;
    list.reserve(tiles.size());
    for (Tile* tile : tiles)
        list.push_back(host::RefOf(tile));
    return list;
}

// Whether a mission entity with a colour counts `color`: the same colour, or ALL for every colour.
inline bool CountsForColour(const Entity& missionEntity, ColorIndex color) {
    const IColor* coloured = missionEntity.AsColor();
    if (!coloured) return false;
    const ColorIndex wanted = coloured->GetColor();
    return wanted == ColorIndex::ALL || wanted == color;
}

// Removes the ring that `tile` belongs to by following its belt; stops at the first empty tile.
void RemoveConveyorRing(IEditGameController& controller, Tile* tile, Layer layer);
// Puts `entity` on the board's tile at (x, y) when there is one.
void SetRingTile(IGameController& controller, int x, int y, const host::Ref<Entity>& entity);

// Conveyors laid as a 2x2 ring; a ring has neither a target index nor turnable ends.
template <class T>
class CircleConveyor : public Conveyor<T> {
  public:
    std::int32_t TargetIndex() const override { return 0; }
    void SetTargetIndex(IGameController&, Tile&, std::int32_t) override {}
    void RotateConveyorDirection(IGameController&, Tile&, std::int32_t) override {}

    // Lays the ring whose lower-left corner is `tile`.
    virtual void SetSpinnerConveyor(IGameController& controller, Tile& tile) = 0;

    // The editor places the whole ring, not a single entity.
    void Apply(IEditGameController& controller, Tile* tile) override {
        if (tile) SetSpinnerConveyor(controller, *tile);
    }
    void UndoApply(IEditGameController& controller, Tile* tile) override {
        RemoveConveyorRing(controller, tile, this->GetLayer());
    }

  protected:
    using Conveyor<T>::Conveyor;
};

}  // namespace kestrova
