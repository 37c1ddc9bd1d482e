#pragma once
// A floor panel that keeps a special piece on its tile: at the start of play, and after every move
// while its tile is empty, it picks one of the game's special pieces by weight and creates it.

#include "kestrova/entities/entity_bases.h"

namespace kestrova {

class CreateSpecialPiecePanel : public EntityWithParameter<MysteryParameter> {
  public:
    explicit CreateSpecialPiecePanel(IGameInitializer& initializer);
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }

    bool PreventSwap() const override { return true; }
    bool CanMove() const override { return false; }
    bool CanMatch() const override { return false; }
    bool PreventGrow() const override { return true; }

    // Binds the stored weights to the game's special pieces by position. A stored list that the
    // game's list cannot bind (longer, empty, or with a missing piece), or whose weights cannot be
    // drawn from (one below 0, or a total too large), leaves the panel inert.
    void OnCreateAfterLoad(IGameController& controller, Tile& tile) override;
    void InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) override;
    void CreatePiece(IPlayGameController& controller, Tile& tile);
    // The weighted pick; a second draw when every weight is 0. Null, without a draw, for an empty
    // list or weights that cannot be drawn from.
    static host::Ref<Entity> Pick(IPlayGameController& controller, const MysteryParameter& mp);

    bool IsInert() const { return inert_; }

  private:
    bool inert_ = false;
};

}  // namespace kestrova
