// The level editor's handling of entity kinds: wheel keys, drags, rings, rotations, modifiers and
// rectangle placement.

#include <gtest/gtest.h>

#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/modifiers.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/rect/colour_collectors.h"
#include "kestrova/entities/rect/rect_blockers.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;

// An empty editor board of the given size.
struct EditorBoard {
    // Builds the board in the order of a level load: first the step before loading, then the size,
    // then the tiles row by row, and last the step after loading, which needs the tiles in place.
    // The template for normal pieces is registered before the controller is made.
    EditorBoard(int width, int height) {
        initializer.entityTemplates[EntityIndex::NORMAL_PIECE] =
            host::MakeRef<NormalPiece>(ColorIndex::RANDOM);
        controller = host::MakeRef<EditGameController>(initializer, nullptr);
        controller->InitializeBeforeLoad();
        controller->SetWidth(width);
        controller->SetHeight(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                controller->Tiles().push_back(controller->CreateTile(x, y));
        controller->InitializeAfterLoad();
    }
    // Dereferences the result without a check, so the coordinates must lie on the board.
    Tile& At(int x, int y) { return *controller->GetTile(x, y); }
    // Both ends are included: Row(0, 0, 2) gives three tiles and Row(0, 0, 0) gives one. The tiles
    // run from left to right, which a drag takes as its direction.
    TileList Row(int y, int from, int to) {
        TileList tiles;
        for (int x = from; x <= to; ++x)
            tiles.push_back(host::RefOf(&At(x, y)));
        return tiles;
    }

    // Declared before the controller that is built from it, so it is also destroyed after it.
    test::TestInitializer initializer;
    host::Ref<EditGameController> controller;
};

TEST(Editor, WheelKeysEditTheirOwnValueWithinItsBounds) {
    EditorBoard board(3, 3);
    Tile& tile = board.At(1, 1);
    IEditGameController& editor = *board.controller;
    // One turn of the wheel with a key held. The value is read afterwards even when handled is
    // false, which shows that a key the entity ignores leaves it unchanged.
    struct Case {
        const char* name;
        host::Ref<Entity> entity;
        char key;
        int wheel;
        bool handled;
        std::function<int(Entity&)> value;
        int expected;
    };
    // These readers cast to a reference, so a case that pairs an entity with the wrong reader
    // throws std::bad_cast instead of giving a wrong number.
    auto portalDirection = [](Entity& e) { return ToInt(dynamic_cast<Portal&>(e).GetDirection()); };
    auto portalIndex = [](Entity& e) { return dynamic_cast<Portal&>(e).TargetIndex(); };
    auto timeCount = [](Entity& e) { return dynamic_cast<TimeBombPiece&>(e).TimeCount(); };
    auto group = [](Entity& e) { return dynamic_cast<GroupBlockerPiece&>(e).Group(); };
    auto order = [](Entity& e) { return dynamic_cast<SwitchPanel&>(e).Order(); };
    auto lockDurability = [](Entity& e) { return dynamic_cast<CollectColorLock&>(e).Durability(); };
    auto lockOrder = [](Entity& e) { return dynamic_cast<CollectColorLock&>(e).Order(); };
    auto conveyorIndex = [](Entity& e) { return dynamic_cast<NormalConveyor&>(e).TargetIndex(); };
    // The lower bounds differ. Portal index, time count, group and lock order stop at 0, while
    // switch order and lock durability stop at 1. A portal index of 1 turned by -3 gives 0, not
    // -2. Directions wrap around instead: one step up turns DOWN to LEFT, and one step back turns
    // it to RIGHT.
    const std::vector<Case> cases{
        {"portal turned back", host::MakeRef<EntrancePortal>(Direction::DOWN, 1), 'Q', -1, true,
         portalDirection, ToInt(Direction::RIGHT)},
        {"portal turned on", host::MakeRef<EntrancePortal>(Direction::DOWN, 1), 'Q', 1, true, portalDirection,
         ToInt(Direction::LEFT)},
        {"portal index below 0", host::MakeRef<ExitPortal>(Direction::DOWN, 1), 'P', -3, true, portalIndex,
         0},
        {"reverse-gravity portal ignores Q", host::MakeRef<ReverseGravityExitPortal>(Direction::DOWN, 1), 'Q',
         1, false, portalIndex, 1},
        {"time count below 0", host::MakeRef<TimeBombPiece>(ColorIndex(0), 0), 'T', -1, true, timeCount, 0},
        {"time count up", host::MakeRef<TimeBombPiece>(ColorIndex(0), 0), 'T', 3, true, timeCount, 3},
        {"group below 0", host::MakeRef<GroupBlockerPiece>(1), 'T', -4, true, group, 0},
        {"switch order floor", host::MakeRef<SwitchPanel>(1), 'S', -5, true, order, 1},
        {"collect lock durability floor", host::MakeRef<CollectColorLock>(2, ColorIndex(0)), 'X', -5, true,
         lockDurability, 1},
        {"collect lock order floor", host::MakeRef<CollectColorLock>(2, ColorIndex(0)), 'W', -5, true,
         lockOrder, 0},
        {"conveyor with another key",
         host::MakeRef<NormalConveyor>(PathType::BEGIN, Direction::UP, Direction::DOWN, 2), 'X', 1, false,
         conveyorIndex, 2},
        {"conveyor index", host::MakeRef<NormalConveyor>(PathType::BEGIN, Direction::UP, Direction::DOWN, 2),
         'N', 1, true, conveyorIndex, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entity is called directly and is not placed on the tile, so the cases cannot affect
        // each other through the board.
        EXPECT_EQ(c.entity->OnWheelScrollCombination(editor, tile, c.wheel, c.key), c.handled);
        EXPECT_EQ(c.value(*c.entity), c.expected);
    }
}

TEST(Editor, DraggingARoadLinksEachTileToItsNeighbours) {
    EditorBoard board(3, 1);
    for (int x = 0; x < 3; ++x)
        board.At(x, 0).SetEntity(host::MakeRef<PermanentRoad>(Direction::DOWN, Direction::DOWN));
    // Looks the road up on its tile at every call, so the checks see what stands there after the
    // drag.
    auto road = [&](int x) { return dynamic_cast<Road*>(board.At(x, 0).GetEntity(Layer::ROAD)); };
    road(0)->DragFinished(*board.controller, board.Row(0, 0, 0));  // one tile is no drag
    EXPECT_EQ(road(0)->Type(), PathType::NONE);
    // The drag runs from left to right over all three tiles. One call on the first road has to set
    // the type and the directions of the other two as well.
    road(0)->DragFinished(*board.controller, board.Row(0, 0, 2));
    // The ends get both directions too: the first road takes its input from LEFT and the last
    // gives its output to RIGHT, although no tile lies there.
    const std::vector<std::tuple<PathType, Direction, Direction>> expected{
        {PathType::BEGIN, Direction::LEFT, Direction::RIGHT},
        {PathType::MIDDLE, Direction::LEFT, Direction::RIGHT},
        {PathType::END, Direction::LEFT, Direction::RIGHT}};
    for (int x = 0; x < 3; ++x) {
        auto [type, input, output] = expected[static_cast<std::size_t>(x)];
        EXPECT_EQ(road(x)->Type(), type) << x;
        EXPECT_EQ(road(x)->Input(), input) << x;
        EXPECT_EQ(road(x)->Output(), output) << x;
    }
}

TEST(Editor, ARingIsLaidAndRemovedWholeAndNotAtTheEdge) {
    EditorBoard board(3, 3);
    auto ring = host::MakeRef<ClockwiseConveyor>(PathType::BEGIN, Direction::LEFT, Direction::DOWN);
    // A ring takes 2x2 tiles, and from x = 2 it would need x = 3 on a board of width 3. Nothing at
    // all may be laid, so every tile is checked and not just the one clicked.
    ring->Apply(*board.controller, &board.At(2, 0));  // the right column
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->HasLayer(Layer::CONVEYOR));
    ring->Apply(*board.controller, &board.At(0, 0));
    int laid = 0;
    for (const auto& tile : board.controller->Tiles())
        laid += tile->HasLayer(Layer::CONVEYOR) ? 1 : 0;
    EXPECT_EQ(laid, 4);
    // Undo is called on the corner opposite the one where the ring was laid, so any of its tiles
    // must find the whole ring.
    ring->UndoApply(*board.controller, &board.At(1, 1));
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->HasLayer(Layer::CONVEYOR));
}

TEST(Editor, ARotatedDirectionClearBlockerTurnsAboutTheCornerItsDirectionKeeps) {
    EditorBoard board(7, 7);
    // Facing up, the blocker is 3 wide and 1 high and covers (4, 4) to (6, 4).
    auto blocker = host::MakeRef<DirectionClearBlockerPiece>(3, ColorIndex(0), Direction::UP, 3, 1);
    // The position must be set along with the placement, because the rotated rectangle is worked
    // out from it.
    blocker->SetX(4);  // as a loaded level stores it
    blocker->SetY(4);
    board.At(4, 4).SetEntity(blocker);
    // UP becomes RIGHT, and the size changes from 3x1 to 1x3. Tile (4, 4) is kept as the corner,
    // now at the top end, so y goes from 4 to 4 - 2 = 2 and the blocker covers (4, 2) to (4, 4).
    ASSERT_TRUE(blocker->TryRotate(*board.controller, true));
    EXPECT_EQ(blocker->GetDirection(), Direction::RIGHT);
    EXPECT_EQ((std::vector<int>{blocker->X(), blocker->Y(), blocker->Width(), blocker->Height()}),
              (std::vector<int>{4, 2, 1, 3}));
    for (int y = 2; y <= 4; ++y)
        EXPECT_TRUE(board.At(4, y).HasEntity(blocker.Get())) << y;
    // The tiles covered only before the rotation must be given up.
    EXPECT_FALSE(board.At(5, 4).HasEntity(blocker.Get()));
}

TEST(Editor, ModifiersChangeTheTileAndUndoRestoresAPlayableOne) {
    EditorBoard board(2, 1);
    Tile& tile = board.At(0, 0);
    TileModifier hole(false, false);
    hole.Apply(*board.controller, &tile);
    EXPECT_FALSE(tile.IsVisible() || tile.CanPassThroughPiece());
    // Undo also puts a piece on the tile, a normal one of colour RANDOM like the template
    // registered by EditorBoard.
    hole.UndoApply(*board.controller, &tile);
    EXPECT_TRUE(tile.IsVisible() && tile.CanPassThroughPiece());
    ASSERT_TRUE(tile.Piece());
    EXPECT_EQ(tile.Piece()->GetColor(), ColorIndex::RANDOM);

    DropDirectionModifier left(Direction::LEFT);
    // The tile starts with DOWN alone. Applying LEFT twice adds it once, so the list holds no
    // duplicates.
    left.Apply(*board.controller, &tile);
    left.Apply(*board.controller, &tile);
    EXPECT_EQ(tile.DropDirections(), (std::vector<Direction>{Direction::DOWN, Direction::LEFT}));
    DropDirectionModifier down(Direction::DOWN);
    // Removes DOWN and leaves LEFT. Undoing LEFT as well would leave the tile without a direction
    // to drop in, so that call changes nothing.
    down.UndoApply(*board.controller, &tile);
    left.UndoApply(*board.controller, &tile);  // the last direction stays
    EXPECT_EQ(tile.DropDirections(), (std::vector<Direction>{Direction::LEFT}));
}

TEST(Editor, ARectangleIsNotPlacedOffTheBoardOrOverAnotherOfItsKind) {
    EditorBoard board(4, 4);
    auto prototype = host::MakeRef<FixedSpecialRectBlockerPiece>(2, 2, 2, 2);
    // The rectangle is 2 wide, so from x = 3 it would reach x = 4 on a board of width 4. The tile
    // that does lie on the board must stay empty too.
    prototype->Apply(*board.controller, &board.At(3, 0));
    EXPECT_EQ(board.At(3, 0).Piece(), nullptr);
    // Covers (0, 0) to (1, 1). The piece is then read from the far corner, which shows that the
    // whole rectangle was entered.
    prototype->Apply(*board.controller, &board.At(0, 0));
    Entity* placed = board.At(1, 1).Piece();
    ASSERT_NE(placed, nullptr);
    prototype->Apply(*board.controller, &board.At(1, 0));  // would cover (1, 1), which the first holds
    // Tile (2, 0) was free, but the refused rectangle must not take even the part that would fit.
    EXPECT_EQ(board.At(2, 0).Piece(), nullptr);
    EXPECT_EQ(board.At(1, 0).Piece(), placed);
    // Called on (0, 1), not on the tile where the rectangle was placed; all four tiles must be
    // cleared from any one of them.
    prototype->UndoApply(*board.controller, &board.At(0, 1));
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_FALSE(board.At(x, y).HasEntity(placed));
}

}  // namespace
