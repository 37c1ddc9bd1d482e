#pragma once
// Editor tools shaped as entities, so that the editor's palette, painting and undo treat them like
// any placeable kind. A modifier never stands on a tile: it changes the tile or its piece.

#include <string>
#include <typeinfo>

#include "kestrova/model/entity.h"

namespace kestrova {

class BaseModifier : public Entity {
  public:
    void SetParameter(const Parameter*) override {}
    const Parameter* GetParameter() const override { return nullptr; }
    const std::type_info* GetParameterType() const override { return nullptr; }

  protected:
    using Entity::Entity;
};

// Paints a tile normal, hidden but passable, or a hole.
class TileModifier final : public BaseModifier {
  public:
    TileModifier(bool visible, bool canPassPiece)
        : BaseModifier(EntityIndex::TILE_MODIFIER), visible_(visible), canPassPiece_(canPassPiece) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool Visible() const { return visible_; }
    bool CanPassPiece() const { return canPassPiece_; }
    void Apply(IEditGameController& controller, Tile* tile) override;
    void UndoApply(IEditGameController& controller, Tile* tile) override;
    void ChangeStatus(IEditGameController& controller, Tile& tile, bool visible, bool canPassPiece);

  private:
    bool visible_;
    bool canPassPiece_;
};

class DropDirectionModifier final : public BaseModifier {
  public:
    explicit DropDirectionModifier(Direction dropDirection)
        : BaseModifier(EntityIndex::DROP_DIRECTION_MODIFIER), dropDirection_(dropDirection) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    Direction DropDirection() const { return dropDirection_; }
    void Apply(IEditGameController& controller, Tile* tile) override;
    // The last drop direction of a tile is never removed.
    void UndoApply(IEditGameController& controller, Tile* tile) override;

  private:
    Direction dropDirection_;
};

class BlankModifier final : public BaseModifier {
  public:
    BlankModifier() : BaseModifier(EntityIndex::BLANK_MODIFIER) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void Apply(IEditGameController&, Tile*) override {}
};

class ErasePieceModifier final : public BaseModifier {
  public:
    ErasePieceModifier() : BaseModifier(EntityIndex::ERASE_PIECE_MODIFIER) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    void Apply(IEditGameController& controller, Tile* tile) override;
    void UndoApply(IEditGameController& controller, Tile* tile) override;
};

class CommentModifier final : public BaseModifier {
  public:
    explicit CommentModifier(std::string comment)
        : BaseModifier(EntityIndex::NONE), comment_(std::move(comment)) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    const std::string& Comment() const { return comment_; }

  private:
    std::string comment_;
};

}  // namespace kestrova
