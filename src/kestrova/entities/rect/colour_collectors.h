#pragma once
// Collectors that are not worn down by hits: each counts the entities of its colour destroyed
// anywhere on the board, shows each one flying into it, and is destroyed when its count is done.
// Collectors of one class and colour queue by their order; only the head of the queue counts.
//
// The queue is read from the board itself (the unfinished collectors of the class and colour,
// lowest order first, then board order), so it follows the board it stands on, a clone included,
// and a collector counts under the colour it has by then, not the one it was loaded with.

#include <cstdint>

#include "kestrova/entities/rect/rect_entity.h"

namespace kestrova {

template <class T>
class ColourCollector : public EntityWithRect<T>, public IColor, public IDurability, public IDestroyListener {
  public:
    const IDurability* AsDurability() const override { return this; }
    // Without a record or a colour the collector counts nothing.
    ColorIndex GetColor() const override {
        return this->GetParameter() ? this->GetParameter()->color.value_or(ColorIndex::NONE)
                                    : ColorIndex::NONE;
    }
    void SetColor(ColorIndex color) override {
        this->Required().color = color;
        this->CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    std::int32_t Durability() const override {
        return this->GetParameter() ? this->GetParameter()->durability : kIntNone;
    }
    void SetDurability(std::int32_t value) { this->Required().durability = value; }
    std::int32_t Order() const { return this->GetParameter() ? this->GetParameter()->order : kIntNone; }
    void SetOrder(std::int32_t value) { this->Required().order = value; }

    bool PreventSwap() const override { return true; }

    // Counts each destroyed entity of its colour while it heads its queue; never asks to go.
    bool OnDestroyEntity(IPlayGameController& controller, Tile& parentTile, Tile& destroyedEntityTile,
                         Entity& destroyedEntity) override;
    // Whether this collector heads the queue of its colour on `controller`'s board.
    bool IsNextPiece(IGameController& controller) const;

  protected:
    explicit ColourCollector(EntityIndex index) : EntityWithRect<T>(index) {
        this->rules_.preventMatch = true;
        this->rules_.preventSpread = true;
        this->rules_.canPlacePiece = false;
        this->AddTrait(EntityTrait::HearsDestruction);
    }

    host::Task<> DecreaseDurability(IPlayGameController& controller, host::Ref<Tile> destroyedEntityTile,
                                    host::Ref<Entity> destroyedEntity);
    // The finished blocker holds its root tile while its last flight lands.
    virtual bool LocksRootWhileCollecting() const = 0;
    virtual bool RedrawsAfterCollecting() const = 0;
    // Order (at least 0) or durability (at least 1) plus the wheel amount, then a redraw.
    void ScrollClamped(IEditGameController& controller, Tile& tile, int scrollAmount, bool order);

    // A destroyed entity counts once for a queue: the collector that finishes with it does not
    // hand the same entity on to the next one.
    bool CountedByQueue(IGameController& controller, const Entity& destroyedEntity) const;
    // The collector of this kind on the tile (on this one's layer), or null.
    const ColourCollector* SameKindOn(const Tile* tile) const;

    host::Ref<Entity> lastCounted;
    std::int64_t lastCollectFrame = 0;
    std::int32_t collectOrder = 0;
    std::int32_t collectingOperationCount = 0;
};

// Covers its tiles in the LOCK layer, keeps pieces out and shields what lies beneath.
class CollectColorLock final : public ColourCollector<CollectColorLockParameter> {
  public:
    CollectColorLock(std::int32_t durability, ColorIndex color);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool PreventSplashHit() const override { return true; }
    bool PreventGrow() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override { return HitResult::PREVENT; }
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override {
        return "- W + Wheel : Edit Order\n- X + Wheel : Edit Durability";
    }
    void Apply(IEditGameController&, Tile*) override {}
    void DragFinished(IEditGameController& controller, const TileList& tiles) override;

  protected:
    bool LocksRootWhileCollecting() const override { return false; }
    bool RedrawsAfterCollecting() const override { return true; }
};

// Stands in the PIECE layer and sweeps a line of the board in its direction when destroyed.
class DirectionClearBlockerPiece final : public ColourCollector<DirectionClearParameter> {
  public:
    DirectionClearBlockerPiece(std::int32_t durability, ColorIndex color, Direction direction,
                               std::int32_t width, std::int32_t height);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    Direction GetDirection() const { return GetParameter() ? GetParameter()->direction : Direction::UP; }

    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) override;
    void OnBeforeDestroy(IPlayGameController& controller) override;
    bool OnWheelScrollCombination(IEditGameController& controller, Tile& tile, int scrollAmount,
                                  char keyCode) override;
    const char* GetTooltipComment() const override {
        return "- O + Wheel : Edit Order\n- R + Wheel : Edit Direction\n- D + Wheel : Edit Durability";
    }
    // Turns the blocker in the editor about the corner its direction keeps in place.
    bool TryRotate(IEditGameController& controller, bool isClockwise);

    std::int32_t maxDurability = 0;  // its durability at the start of play, for the view

  protected:
    bool LocksRootWhileCollecting() const override { return true; }
    bool RedrawsAfterCollecting() const override { return false; }
};

}  // namespace kestrova
