/*
 * Checks the views of three covers: cloth spread over tiles, a cover tinted by the piece under it,
 * and a bubble. Boards are built from rows of letters, and the scene's Make turns a tile and an
 * entity into a live view whose sprite, child nodes, scale or effects are then read back. The
 * cloth's functions for the sheet index and the edges are tested on plain values first, then
 * through a view on a board. Some tests hand a view back with DestroySelf and go on using the
 * reference, which relies on views being pooled and not freed.
 */
#include "custom/view/covers/cover_views.h"

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/view/support/entity_view_scene.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace custom::view;
using kestrova::DrawMode;
using Names = std::set<std::string>;
using V = CustomSpreadView;

class CoverViewsTest : public view_test::EntityViewScene {
  protected:
    // Lays cloth on the board's tiles marked 'T' (rows top first, as the board reads them).
    void LayCloth(const test::Board& board, const std::vector<std::string>& marks) {
        // Row 0 is the top of the board, so y counts down from height - 1: with two rows, row 0
        // lands on y = 1 and row 1 on y = 0. `marks` needs as many rows as the board, or the cloth
        // lands on other tiles than drawn.
        const int height = static_cast<int>(marks.size());
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < static_cast<int>(marks[static_cast<std::size_t>(row)].size()); ++x)
                if (marks[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] == 'T')
                    board.At(x, height - 1 - row).AddEntity(host::MakeRef<custom::CustomSpread>());
    }
    CustomSpreadView& ClothAt(const test::Board& board, int x, int y, DrawMode mode = DrawMode::GAME) {
        kestrova::Tile& tile = board.At(x, y);
        // The tile must already carry cloth from LayCloth, because its spread is dereferenced
        // here.
        return Make<CustomSpreadView>(&tile, *tile.GetEntity(kestrova::EntityIndex::SPREAD), mode);
    }
    static Names EdgesShown(const CustomSpreadView& view) {
        Names names;
        // One index picks both the node and its name, so the order of `edges` has to match
        // kEdgeNames.
        for (int i = 0; i < V::EDGE_COUNT; ++i)
            if (view.edges[static_cast<std::size_t>(i)]->IsActiveSelf()) names.insert(V::kEdgeNames[i]);
        return names;
    }
};

TEST_F(CoverViewsTest, TheClothPatternRepeatsEveryNineTilesAndLinesUpAcrossTiles) {
    // The expected values fit (8 - y % 9) * 9 + x % 9: (3, 1) gives 7 * 9 + 3 = 66, and (9, 9)
    // wraps to (0, 0), 8 * 9 + 0 = 72.
    const std::tuple<int, int, int> cases[] = {{0, 0, 72}, {8, 8, 8}, {9, 9, 72}, {3, 1, 66}, {1, 0, 73}};
    for (const auto& [x, y, index] : cases)
        EXPECT_EQ(V::SheetIndex(x, y), index) << x << "," << y;
}

TEST_F(CoverViewsTest, EdgesFollowWhichNeighboursCarryCloth) {
    // Neighbours: l, r, u, d, ul, ur, dl, dr.
    struct Case {
        const char* what;
        std::array<bool, 8> around;
        Names edges;
    };
    // A hem running across two joined tiles belongs to one of them: the left tile of a pair shows
    // u_in and d_in for both, the top tile of a column l_in and r_in, so the right tile shows just
    // its two corners. An "_out" corner needs both sides covered and the diagonal between them
    // bare, as in the notch.
    const Case cases[] = {
        {"alone", {}, {"ul_in", "ur_in", "dl_in", "dr_in"}},
        {"left of a pair", {false, true}, {"ul_in", "dl_in", "u_in", "d_in"}},
        {"right of a pair", {true}, {"ur_in", "dr_in"}},
        {"inside", {true, true, true, true, true, true, true, true}, {}},
        {"notch up-left", {true, true, true, true, false, true, true, true}, {"ul_out"}},
        {"top of a column", {false, false, false, true}, {"ul_in", "ur_in", "l_in", "r_in"}},
        {"corner to corner",
         {false, false, false, false, false, false, true, false},
         {"ul_in", "ur_in", "dr_in", "dl_down", "dl_left"}},
    };
    for (const auto& c : cases) {
        const auto& a = c.around;
        const auto shown = V::EdgesFor(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        Names names;
        for (int i = 0; i < V::EDGE_COUNT; ++i)
            if (shown[static_cast<std::size_t>(i)]) names.insert(V::kEdgeNames[i]);
        EXPECT_EQ(names, c.edges) << c.what;
    }
}

TEST_F(CoverViewsTest, AClothOnTheBoardDrawsItsSheetPieceAndItsEdgesAndAnIconElsewhere) {
    auto board = test::Board::Build({". . .", ". . ."});
    LayCloth(board, {"TT.", "T.."});
    // The corner tile (0, 1) has cloth to its right and below: an outer corner and two hems.
    auto& corner = ClothAt(board, 0, 1);
    // Tile (0, 1) gives (8 - 1) * 9 + 0 = 63.
    EXPECT_EQ(SpriteOf(corner.mainSprite.Get()), "tablecloth_01_63");
    EXPECT_TRUE(corner.mainSprite->GetNode().IsActiveSelf());
    EXPECT_FALSE(corner.mission->IsActiveSelf());
    // u_in is shared with the cloth on the right and l_in with the one below; dr_out appears
    // because (1, 0) between those two is bare.
    EXPECT_EQ(EdgesShown(corner), (Names{"ul_in", "u_in", "l_in", "dr_out"}));

    for (DrawMode mode :
         {DrawMode::EDITOR_FOR_PLACEMENT, DrawMode::MISSION, DrawMode::MISSION_FOR_PLACEMENT}) {
        auto& icon = ClothAt(board, 0, 1, mode);
        EXPECT_TRUE(icon.mission->IsActiveSelf());
        EXPECT_FALSE(icon.mainSprite->GetNode().IsActiveSelf());
        EXPECT_TRUE(EdgesShown(icon).empty());
        icon.DestroySelf();
    }
    // Back in the pool a view lets go of its tile and shows nothing.
    corner.DestroySelf();
    EXPECT_EQ(corner.tile.Get(), nullptr);
    EXPECT_TRUE(EdgesShown(corner).empty());
    // Finished at once even with null arguments and no tile, so a caller awaiting it is not held
    // up.
    EXPECT_TRUE(corner.OnAchieveMission(*playView, {}, nullptr, nullptr).IsDone());
}

TEST_F(CoverViewsTest, ACoverTakesTheColourOfThePieceBeneathIt) {
    auto board = test::Board::Build({"R R ."});
    struct Case {
        const char* what;
        int x;
        std::optional<kestrova::ColorIndex> recolour;
        Names shown;
    };
    // The cases share one board and a recolour stays on its piece, so the plain red case must come
    // before those that recolour x = 0. The empty tile must keep nullopt, since there is no piece
    // to call SetColor on.
    const Case cases[] = {
        {"red piece", 0, std::nullopt, {"red"}},
        {"blue piece", 1, custom::CustomColorIndex::BLUE, {"blue"}},
        {"no piece", 2, std::nullopt, {"random"}},
        {"colour still to be drawn", 0, kestrova::ColorIndex::RANDOM, {"random"}},
        {"orange", 0, custom::CustomColorIndex::ORANGE, {"orange"}},
        {"beyond the six", 0, kestrova::ColorIndex(9), {"red"}},
    };
    for (const auto& c : cases) {
        kestrova::Tile& tile = board.At(c.x, 0);
        // Set before the view is made, so the first drawing already has to pick the colour up.
        if (c.recolour) dynamic_cast<kestrova::IColor*>(tile.Piece())->SetColor(*c.recolour);
        auto cover = host::MakeRef<kestrova::DurableCover>(1);
        auto& view = Make<CustomDurableCoverView>(&tile, *cover);
        EXPECT_EQ(Shown(view.GetNode()), c.shown) << c.what;
        view.DestroySelf();
    }
    // It follows a change of the piece when the board updates it.
    kestrova::Tile& tile = board.At(1, 0);
    // The cover is never added to the tile; the colour comes from the tile's piece, not from the
    // cover.
    auto cover = host::MakeRef<kestrova::DurableCover>(1);
    auto& view = Make<CustomDurableCoverView>(&tile, *cover);
    dynamic_cast<kestrova::IColor*>(tile.Piece())->SetColor(custom::CustomColorIndex::GREEN);
    view.OnUpdate(&tile, *cover, view_test::kAllLayers);
    EXPECT_EQ(Shown(view.GetNode()), Names{"green"});
}

TEST_F(CoverViewsTest, AMadeCoverGrowsInAfterAPause) {
    auto board = test::Board::Build({"R"});
    kestrova::Tile& tile = board.At(0, 0);
    auto cover = host::MakeRef<kestrova::DurableCover>(1);
    auto& view = Make<CustomDurableCoverView>(&tile, *cover);
    // The call itself sets the scale to 0, so the cover is hidden from the start of the pause.
    auto made = view.AnimateMakeEntity();
    EXPECT_FLOAT_EQ(view.GetNode().LocalScale().x, 0);
    Seconds(0.2);
    EXPECT_FALSE(made.IsDone());
    Seconds(0.12);
    // The task covers the pause alone: it is done by 0.32 s while the scale is still between 0 and
    // 1, and the growth runs on without it. Whoever awaits it must not take the cover for full
    // size.
    EXPECT_TRUE(made.IsDone());
    const float growing = view.GetNode().LocalScale().x;
    EXPECT_GT(growing, 0);
    EXPECT_LT(growing, 1);
    Seconds(0.3);
    EXPECT_NEAR(view.GetNode().LocalScale().x, 1, 1e-4);

    // Given back while it waits, it leaves the view's next use alone.
    auto again = view.AnimateMakeEntity();
    view.DestroySelf();
    auto& reused = Make<CustomDurableCoverView>(&tile, *cover);
    // The check below means something only if the pool returned the same object.
    ASSERT_EQ(&reused, &view);
    reused.GetNode().SetLocalScale(glm::vec3(0.5f));  // as the new use's own animation left it
    // Longer than the pause, so a growth left over from the first use would have started by now
    // and changed the 0.5.
    Seconds(0.6);
    EXPECT_TRUE(again.IsDone());
    EXPECT_FLOAT_EQ(reused.GetNode().LocalScale().x, 0.5f);
}

TEST_F(CoverViewsTest, ABubblePopsWhereItStandsAndDoesNotFlyToItsGoal) {
    auto board = test::Board::Build({"R"});
    kestrova::Tile& tile = board.At(0, 0);
    auto bubble = host::MakeRef<custom::CustomNormalShade>(1, 0);
    auto& view = Make<CustomNormalShadeView>(&tile, *bubble);
    EXPECT_EQ(SpriteOf(view.spriteRenderer.Get()), "bubble");
    EXPECT_FALSE(view.HasGainAnimation(&tile, bubble.Get()));
    EXPECT_TRUE(view.OnHit(*playView, tile, *bubble, kestrova::HitType::MATCH).IsDone());
    EXPECT_EQ(EffectsOf("Crash_cracker_0"), 1u);
}

}  // namespace
