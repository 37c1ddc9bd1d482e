#pragma once
// Entity views on a text-built board, moved by a strategy under test and stepped frame by frame
// as the board's per-frame loop does: every before-step, then the game's update, then every
// after-step. Tile views here are plain nodes at the tiles' centres that list their views.

#include <map>
#include <memory>
#include <vector>

#include "foundation/scene/asset_pool.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "support/ui_scene.h"

namespace move_test {

using namespace kestrova;
using namespace kestrova::view;

// A portal pair's two ends and a belt piece, enough for the tile's own tests.
class TestEntrance : public test::PlainEntity<TestEntrance>, public IEntrancePortal {
  public:
    TestEntrance() : PlainEntity(EntityIndex::ENTRANCE_PORTAL) { layer_ = Layer::PORTAL; }
    bool CheckTarget(const Entity&) const override { return true; }
};
class TestExit : public test::PlainEntity<TestExit>, public IExitPortal {
  public:
    TestExit() : PlainEntity(EntityIndex::EXIT_PORTAL) { layer_ = Layer::PORTAL; }
};
class TestBelt : public test::PlainEntity<TestBelt>, public IConveyor {
  public:
    TestBelt(Direction in, Direction out) : PlainEntity(EntityIndex::NORMAL_CONVEYOR), in_(in), out_(out) {
        layer_ = Layer::CONVEYOR;
    }
    std::int32_t TargetIndex() const override { return 0; }
    PathType Type() const override { return PathType{}; }
    Direction Input() const override { return in_; }
    Direction Output() const override { return out_; }
    void SetTargetIndex(IGameController&, Tile&, std::int32_t) override {}
    void RotateConveyorDirection(IGameController&, Tile&, std::int32_t) override {}

  private:
    Direction in_, out_;
};

struct StubTileView : ITileView {
    Tile* tile = nullptr;
    host::Ref<host::Node> node;
    std::vector<EntityView*> views;
    Tile* GetTile() const override { return tile; }
    std::vector<IEntityView*> EntityViews() const override { return {views.begin(), views.end()}; }
};

class StubPlayView : public test::RecordingView {
  public:
    IPlayGameController* controller = nullptr;
    std::map<const Tile*, StubTileView*> tileViews;
    IPlayGameController* Controller() const override { return controller; }
    ITileView* GetITileView(const Tile& tile) override {
        auto it = tileViews.find(&tile);
        return it == tileViews.end() ? nullptr : it->second;
    }
};

class MoveScene : public test::UiScene {
  protected:
    // `rows` as the engine's board tests read them, top row first.
    void Build(std::initializer_list<std::string> rows);

    // A pooled view of the piece on `tile` (a new piece when there is none), listed by the tile
    // view and moved by `strategy`.
    EntityView& ViewOn(Tile& tile, std::unique_ptr<IEntityMoveStrategy> strategy);
    // Lists the view under `to` as the tile view does when the engine moves it, keeping its
    // world position.
    void Relist(EntityView& shown, Tile& from, Tile& to);
    // One frame of the board's loop; `update` runs where the game state's update does.
    void Step(const std::function<void()>& update = {});
    int StepUntil(const std::function<bool()>& done, int limit = 600);

    Tile& At(int x, int y) const { return board.At(x, y); }
    StubTileView& TileViewOf(const Tile& tile) { return *tileViews_.at(&tile); }
    std::size_t PieceViewsInUse() { return foundation::Pool::GetUsingItems("TestPiece").size(); }

    test::Board board;
    StubPlayView view;

  private:
    std::vector<std::unique_ptr<StubTileView>> ownedTileViews_;
    std::map<const Tile*, StubTileView*> tileViews_;
};

}  // namespace move_test
