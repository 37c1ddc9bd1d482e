// Regrouping keeps what no change touched: the groups it leaves must be those a rebuild from
// scratch leaves, in the same order, and a group anything else holds must still come out new.

#include "kestrova/rules/color_groups.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// Each playing tile's group as its members' indices, in the group's order; empty for none.
std::vector<std::vector<int>> Groups(Board& board) {
    std::vector<std::vector<int>> groups;
    for (const auto& tile : board.controller->PlayingTiles()) {
        std::vector<int> members;
        if (tile->CachedColorConnectedTiles())
            for (const Tile* member : tile->CachedColorConnectedTiles()->tiles)
                members.push_back(member->Index());
        groups.push_back(members);
    }
    return groups;
}

// The groups a regroup builds when every tile has lost its group: all of them from scratch.
std::vector<std::vector<int>> RebuiltGroups(Board& board) {
    for (const auto& tile : board.controller->Tiles())
        tile->ClearCachedColorConnectedTiles();
    RegroupPlayingTiles(*board.controller);
    return Groups(board);
}

// A matchable piece that stands on two tiles side by side as one object; it tells only the tile
// that last took it of a change of colour.
class WidePiece : public test::TestPiece, public IRect {
  public:
    WidePiece(ColorIndex color, int x, int y) : TestPiece(color), x_(x), y_(y) {}
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    int X() const override { return x_; }
    void SetX(int value) override { x_ = value; }
    int Y() const override { return y_; }
    void SetY(int value) override { y_ = value; }
    int Width() const override { return 2; }
    void SetWidth(int) override {}
    int Height() const override { return 1; }
    void SetHeight(int) override {}
    IRect* AsRect() override { return this; }
    const IRect* AsRect() const override { return this; }

  private:
    int x_;
    int y_;
};

void SetColor(Tile& tile, ColorIndex color) {
    dynamic_cast<IColor*>(tile.Piece())->SetColor(color);
}

TEST(Regroup, LeavesTheGroupsOfARebuildAndKeepsOnlyThoseNoChangeReached) {
    const std::initializer_list<std::string> rows = {
        "R R G B",  // top row
        "G G G B",
        "B R R B",
    };
    struct Case {
        std::string what;
        std::function<void(Board&)> change;
        // Tiles (x, y) whose group must be the object it was before the regroup.
        std::vector<std::pair<int, int>> kept;
    };
    // Groups: the top reds (0,2)-(1,2), the greens (2,2)(0,1)-(2,1), the blue column (3,*), the
    // lone blue (0,0), the bottom reds (1,0)-(2,0). y counts up from the bottom row.
    const Case cases[] = {
        {"nothing changed", [](Board&) {}, {{0, 2}, {2, 1}, {3, 0}, {0, 0}, {1, 0}}},
        {"a recolour joins the greens to the reds above them, and the blue beside it stands",
         [](Board& b) { SetColor(b.At(0, 1), ColorIndex(0)); },
         {{3, 0}, {1, 0}, {0, 0}}},
        {"a piece taken out splits the greens, and the reds above and below it stand",
         [](Board& b) { b.At(1, 1).RemoveEntity(Layer::PIECE); },
         {{0, 2}, {3, 0}, {0, 0}, {1, 0}}},
        {"a piece recoloured on the tile it moved to since the last regroup",
         [](Board& b) {
             const host::Ref<Entity> blue = host::RefOf(b.At(0, 0).Piece());
             b.At(0, 0).RemoveEntity(Layer::PIECE);
             b.At(1, 0).RemoveEntity(Layer::PIECE);
             b.At(1, 0).AddEntity(blue);
             RegroupPlayingTiles(*b.controller);
             SetColor(b.At(1, 0), ColorIndex(0));
         },
         {{0, 2}, {3, 0}, {2, 1}}},
        {"a matchable piece that stands on two tiles is recoloured after a regroup",
         [](Board& b) {
             const host::Ref<Entity> wide = host::MakeRef<WidePiece>(ColorIndex(1), 0, 1);
             for (Tile* tile : {&b.At(0, 1), &b.At(1, 1)}) {
                 tile->RemoveEntity(Layer::PIECE);
                 tile->AddOrUpdateEntity(wide);
             }
             RegroupPlayingTiles(*b.controller);
             SetColor(b.At(0, 1), ColorIndex(0));
         },
         {{3, 0}, {0, 0}}},
        {"a piece on the move leaves its group",
         [](Board& b) { b.At(2, 0).Piece()->SetMoving(true); },
         {{0, 2}, {2, 1}, {3, 0}, {0, 0}}},
        {"a tile's own search lists its group from itself",
         [](Board& b) { b.At(2, 1).FindColorConnectedTiles(true); },
         {{0, 2}, {3, 0}, {0, 0}, {1, 0}}},
        {"a tile that lost its group",
         [](Board& b) { b.At(3, 1).ClearCachedColorConnectedTiles(); },
         {{0, 2}, {2, 1}, {0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        auto board = Board::Build(rows);
        RegroupPlayingTiles(*board.controller);
        std::vector<ColorGroupLink> before;
        for (const auto& tile : board.controller->PlayingTiles())
            before.push_back(tile->CachedColorConnectedTiles());
        const auto beforeAt = [&](int x, int y) {
            return before[static_cast<std::size_t>(board.At(x, y).Index())];
        };
        std::vector<const ColorGroup*> kept;
        for (const auto& [x, y] : c.kept)
            kept.push_back(beforeAt(x, y).Get());
        before.clear();  // held by the tiles alone again

        c.change(board);
        RegroupPlayingTiles(*board.controller);
        EXPECT_TRUE(GroupsMatchRebuild(*board.controller)) << c.what;
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(board.At(c.kept[i].first, c.kept[i].second).CachedColorConnectedTiles().Get(), kept[i])
                << c.what << ": tile " << c.kept[i].first << "," << c.kept[i].second;
        const auto regrouped = Groups(board);
        EXPECT_EQ(regrouped, RebuiltGroups(board)) << c.what;
    }
}

TEST(Regroup, GivesAGroupThatSomethingElseHoldsANewObjectWithTheSameTiles) {
    // Kept or rebuilt, a held group must not come back to its tiles, though the board reuses the
    // groups nothing holds: several regroups in a row cycle those through its pool.
    struct Case {
        std::string what;
        std::function<void(Board&)> change;
        std::vector<int> heldTiles;  // what the group of (0, 0) lists after the regroup
    };
    const Case cases[] = {
        {"nothing changed", [](Board&) {}, {0, 1}},
        {"a recolour rebuilds it", [](Board& b) { SetColor(b.At(2, 0), ColorIndex(0)); }, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        auto board = Board::Build({"R R G B"});
        RegroupPlayingTiles(*board.controller);
        const ColorGroupLink held = board.At(0, 0).CachedColorConnectedTiles();
        const GroupTiles heldBefore = held->tiles;
        board.controller->Groups().Hold(held);
        const ColorGroup* green = board.At(2, 0).CachedColorConnectedTiles().Get();

        c.change(board);
        for (int round = 0; round < 3; ++round) {
            RegroupPlayingTiles(*board.controller);
            board.At(3, 0).FindColorConnectedTiles(true);  // a group nothing holds, back to the pool
        }
        const auto& now = board.At(0, 0).CachedColorConnectedTiles();
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_NE(now, held) << c.what << ": a holder waiting to redraw must see that a regroup ran";
        EXPECT_EQ(held->tiles, heldBefore) << c.what << ": a held group keeps its list";
        EXPECT_EQ(board.At(1, 0).CachedColorConnectedTiles(), now) << c.what;
        std::vector<int> listed;
        for (const Tile* member : now->tiles)
            listed.push_back(member->Index());
        EXPECT_EQ(listed, c.heldTiles) << c.what;
        if (c.what == "nothing changed")
            EXPECT_EQ(board.At(2, 0).CachedColorConnectedTiles().Get(), green) << "held by its tile alone";
    }
}

TEST(Regroup, AGroupHeldPastItsBoardsEndIsNotHandedToTheNextBoard) {
    // An ended board hands the groups nothing holds to the thread's next board; one held across the
    // end keeps its list and stays out of the new board's groups.
    ColorGroupLink held;
    {
        auto first = Board::Build({"R R G B"});
        RegroupPlayingTiles(*first.controller);
        held = first.At(0, 0).CachedColorConnectedTiles();
        ASSERT_EQ(held->Count(), 2u);
    }
    for (int board = 0; board < 2; ++board) {
        auto next = Board::Build({"B B G G", "R R G B"});
        RegroupPlayingTiles(*next.controller);
        EXPECT_EQ(held->Count(), 2u) << "board " << board << ": a held group keeps its list";
        for (const auto& tile : next.controller->PlayingTiles())
            EXPECT_NE(tile->CachedColorConnectedTiles(), held) << "board " << board;
        const auto regrouped = Groups(next);
        EXPECT_EQ(regrouped, RebuiltGroups(next)) << "board " << board;
    }
}

TEST(Regroup, RebuildsEveryGroupOfABoardACameraShowsOnlyPartOf) {
    // The camera shows the left two columns of "R R G R": a walk from them may reach beyond it.
    Board board;
    board.initializer = std::make_unique<test::TestInitializer>();
    auto camera = host::MakeRef<CameraGlobalSetting>(*board.initializer);
    CameraParameter parameter;
    CameraDetailParameter window;
    window.x = window.initialX = MinMax(0, 1);
    window.y = window.initialY = MinMax(0, 0);
    parameter.cameraDetails.push_back(window);
    camera->SetParameter(parameter);
    board.initializer->globalSettings.push_back(camera);
    board.controller = host::MakeRef<test::TestPlayController>(*board.initializer);
    Board::Fill(*board.controller, {"R R R G"});
    ASSERT_EQ(board.controller->PlayingTiles().size(), 2u);

    RegroupPlayingTiles(*board.controller);
    const ColorGroup* first = board.At(0, 0).CachedColorConnectedTiles().Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 3u);
    EXPECT_EQ(board.At(2, 0).CachedColorConnectedTiles().Get(), first);
    EXPECT_FALSE(first->wholeBoard) << "never taken for a group of the whole board";
    SetColor(board.At(2, 0), ColorIndex(1));
    RegroupPlayingTiles(*board.controller);
    ASSERT_NE(board.At(0, 0).CachedColorConnectedTiles(), nullptr);
    EXPECT_EQ(board.At(0, 0).CachedColorConnectedTiles()->Count(), 2u);
}

}  // namespace
