#pragma once
// Special pieces that release the game's abilities as the game's own pieces do, and a few looks at
// a board after a move, for the ability tests. Boards are filled with durability-2 blockers, which
// neither fall nor splash, so the cells an effect reached are the ones that lost a point.

#include <string>
#include <vector>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/play/play_board.h"
#include "kestrova/entities/pieces/normal_pieces.h"

namespace ability_test {

using namespace kestrova;

// A line, bomb or rainbow piece. It ignores a chain's own hits and fires when tapped alone; it
// writes its tile into `fired` as it goes off.
class Special : public test::PlainEntity<Special>, public IColor {
  public:
    Special(EntityIndex index, ColorIndex color, std::vector<std::string>* fired = nullptr)
        : PlainEntity(index), color_(color), fired_(fired) {
        rules_.canPlacePiece = false;
        layer_ = Layer::PIECE;
    }
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override {
        color_ = color;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    bool CanMatch() const override { return true; }
    bool HasSingleTouchActivation() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType hitType, Ability*) override {
        if (hitType == HitType::CHAIN_MERGE || GetMatchState() != MatchState::READY) return HitResult::NONE;
        return {true, true, false};
    }
    // A line made during play takes its direction from the board's random.
    void OnCreateInGame(IPlayGameController& controller) override {
        direction = controller.Random().Next(0, 2) == 0 ? LineDirection::HORIZONTAL : LineDirection::VERTICAL;
    }
    void OnBeforeDestroy(IPlayGameController& controller) override {
        if (fired_)
            if (Tile* tile = GetTile(controller))
                fired_->push_back(std::to_string(tile->X()) + "," + std::to_string(tile->Y()));
        switch (Index()) {
            case EntityIndex::LINE_PIECE:
                ability = host::MakeRef<custom::CustomRemoveLineAbility>(direction, color_, false);
                break;
            case EntityIndex::BOMB_PIECE:
                ability = host::MakeRef<custom::CustomRemoveSquareBombAbility>(1);
                break;
            default:
                ability = host::MakeRef<custom::CustomRainbowTargetColorAbility>(color_);
        }
    }

    LineDirection direction = LineDirection::HORIZONTAL;

  private:
    ColorIndex color_;
    std::vector<std::string>* fired_;
};

// A view whose abilities report every affected tile twice, `latency` frames late, then end.
class ReportingView : public rules_test::SlowView {
  public:
    using SlowView::SlowView;
    host::Task<> OnPrepareAbility(Ability&, TileList, TileList affected,
                                  TileCallback onTileComplete) override;
};

// The game's six merges of two specials.
std::vector<host::Ref<MergeCondition>> GameMergeTable();
// Replaces the piece on a tile.
void Put(Tile& tile, host::Ref<Entity> piece);
// The blocker's durability on each cell (0 for an empty cell, -1 for any other piece), top row first.
std::vector<std::vector<int>> Durabilities(IPlayGameController& controller);
// Tiles holding any busy counter: general, drop, fly-away or rainbow.
int BusyTiles(IPlayGameController& controller);

}  // namespace ability_test
