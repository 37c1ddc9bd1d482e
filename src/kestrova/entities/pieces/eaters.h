#pragma once
// Single-tile kinds that eat pieces of their colour falling into their tile: the eat-colour panel
// turns into a line piece after one; the fill-colour piece bursts after three from the tile above.
// Both act from the play state's validation pass, never from hits.

#include <cstdint>
#include <vector>

#include "kestrova/entities/pieces/normal_pieces.h"

namespace kestrova {

class BaseEatColorEntity : public Coloured<EntityWithParameter<ColorParameter>>, public IValidateEntity {
  public:
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }

    // A movable piece of its colour whose kind it may eat (any kind when the list is empty).
    virtual bool CanEatEntity(const Entity& entity) const;
    // The tile has a fitting piece under no lock or cover.
    virtual bool CanEat(const Tile& dropFromTile) const;

  protected:
    BaseEatColorEntity(ColorIndex color, EntityIndex index) : Coloured(index, color) {
        rules_.canPlacePiece = false;
        rules_.preventMatch = true;
        rules_.preventSpread = true;
        AddTrait(EntityTrait::ValidatesItself);
    }
    virtual const std::vector<EntityIndex>& CanEatTypes() const = 0;
    // Moves the fitting entities of `from` into `tile` and lets the view show them eaten.
    host::Task<> Swallow(IPlayGameController& controller, host::Ref<Tile> from, host::Ref<Tile> tile,
                         bool showHit);
};

class EatColorPanel final : public BaseEatColorEntity {
  public:
    explicit EatColorPanel(ColorIndex color) : BaseEatColorEntity(color, EntityIndex::EAT_COLOR_PIECE) {
        layer_ = Layer::PANEL;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool PreventSplashHit() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    bool CanEat(const Tile& dropFromTile) const override {
        return !didEat && BaseEatColorEntity::CanEat(dropFromTile);
    }
    void Validate(Tile& tile, IPlayGameController& controller) override;

    bool didEat = false;  // it eats once

  protected:
    const std::vector<EntityIndex>& CanEatTypes() const override;

  private:
    host::Task<> Eat(IPlayGameController& controller, host::Ref<Tile> riseDirectionTile,
                     host::Ref<Tile> tile);
};

class FillColorPiece : public BaseEatColorEntity, public IDurability {
  public:
    const IDurability* AsDurability() const override { return this; }
    explicit FillColorPiece(ColorIndex color) : BaseEatColorEntity(color, EntityIndex::FILL_COLOR_PIECE) {
        layer_ = Layer::PIECE;
    }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    std::int32_t DURABILITY_MAX() const { return 3; }
    std::int32_t Durability() const override { return durability_; }
    bool PreventSwap() const override { return true; }
    void OnBeforeDestroy(IPlayGameController& controller) override;
    void Validate(Tile& tile, IPlayGameController& controller) override;

  protected:
    const std::vector<EntityIndex>& CanEatTypes() const override;

  private:
    host::Task<> Eat(IPlayGameController& controller, host::Ref<Tile> riseDirectionTile, host::Ref<Tile> tile,
                     bool destroyed);

    std::int32_t durability_ = 3;  // pieces it can still eat; levels do not store it
};

}  // namespace kestrova
