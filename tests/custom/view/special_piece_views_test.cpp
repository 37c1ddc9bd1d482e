/*
 * Draws the special pieces through their pooled views, without playing a board, and checks the
 * result by sprite name, by active child nodes and by logged text. The fixture's constructor
 * registers components and view pools first, since a test takes its views from those pools. Each
 * test builds an entity, passes it to Make and inspects the view it gets back. After changing an
 * entity, a test calls Redraw or OnUpdate itself before looking again.
 */
#include "custom/view/pieces/special_piece_views.h"

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/prefab.h"
#include "host/render/sprite.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/board/game_view.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/components.h"

namespace {

using namespace custom::view;
using custom::CustomColorIndex;
using kestrova::ColorIndex;
using kestrova::DrawMode;
using kestrova::LineDirection;

class SpecialPieceViewTest : public test::UiScene {
  protected:
    SpecialPieceViewTest() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        RegisterComponents(prefabs.GetRegistry());
        RegisterViewPools();
    }
    // The pool item is chosen by the entity's name, not by View, so View has to be the view class
    // which that entity's item carries. The tile stays null unless a test passes one, as the fuse
    // test does.
    template <class View>
    View& Make(kestrova::Entity& entity, DrawMode mode = DrawMode::GAME, kestrova::Tile* tile = nullptr) {
        auto* view = foundation::Pool::GetItem<View>(kestrova::view::ViewFactory::ItemName(entity));
        EXPECT_NE(view, nullptr) << kestrova::view::ViewFactory::ItemName(entity);
        view->OnCreate(tile, entity, mode, kestrova::Layer::END, nullptr);
        return *view;
    }
    // A missing renderer or sprite becomes "(none)", so it shows up as a failed name comparison
    // instead of a null dereference.
    static std::string NameOf(const host::render::SpriteRenderer* renderer) {
        return renderer && renderer->sprite ? renderer->sprite->name : std::string("(none)");
    }
    // Looks at direct children only and at each child's own active flag. Every name is followed by
    // a space, so one active child "green" gives "green " and no active child gives an empty
    // string.
    static std::string ShownChildren(const host::Node& node) {
        std::string shown;
        for (const auto& child : node.Children())
            if (child->IsActiveSelf()) shown += child->name + " ";
        return shown;
    }
    // As a member it is constructed before the constructor body registers anything, and each test
    // gets its own.
    test::LogCapture log;
};

TEST_F(SpecialPieceViewTest, EachSpecialDrawsItsOwnSpriteAndItsGoalIcon) {
    auto row = host::MakeRef<custom::CustomLinePiece>(CustomColorIndex::RED, LineDirection::HORIZONTAL);
    auto column = host::MakeRef<custom::CustomLinePiece>(CustomColorIndex::RED, LineDirection::VERTICAL);
    auto bomb = host::MakeRef<custom::CustomBombPiece>(ColorIndex::NO_COLOR);
    auto blueCross = host::MakeRef<custom::CustomCrossPiece>(CustomColorIndex::BLUE);
    auto randomCross = host::MakeRef<custom::CustomCrossPiece>(ColorIndex::RANDOM);
    EXPECT_EQ(NameOf(Make<CustomLinePieceView>(*row).spriteRenderer.Get()), "linebreaker_row");
    EXPECT_EQ(NameOf(Make<CustomLinePieceView>(*column).spriteRenderer.Get()), "linebreaker_col");
    EXPECT_EQ(NameOf(Make<CustomBombPieceView>(*bomb).spriteRenderer.Get()), "bomb");
    // The same bomb entity is drawn again with only the mode changed, so the goal icon can come
    // from nothing but the draw mode.
    EXPECT_EQ(NameOf(Make<CustomBombPieceView>(*bomb, DrawMode::MISSION_FOR_PLACEMENT).spriteRenderer.Get()),
              "icon_goal_dia");
    auto& cross = Make<CustomCrossPieceView>(*blueCross);
    EXPECT_EQ(NameOf(cross.spriteRenderer.Get()), "x_blue");
    EXPECT_EQ(
        NameOf(Make<CustomCrossPieceView>(*blueCross, DrawMode::MISSION_FOR_PLACEMENT).spriteRenderer.Get()),
        "icon_goal_x");
    auto& grey = Make<CustomCrossPieceView>(*randomCross);
    // A cross of random colour borrows the red sprite, so the name alone would not tell it from a
    // red one; the tint does, with green at about half.
    EXPECT_EQ(NameOf(grey.spriteRenderer.Get()), "x_red");
    EXPECT_NEAR(grey.spriteRenderer->GetColour().g, 0.5f, 0.01f);
}

TEST_F(SpecialPieceViewTest, ALineWithoutADrawableDirectionLogsAndKeepsItsSprite) {
    auto line = host::MakeRef<custom::CustomLinePiece>(CustomColorIndex::RED, LineDirection::VERTICAL);
    auto& view = Make<CustomLinePieceView>(*line);
    // The line was first drawn as vertical, so linebreaker_col is what each undrawable direction
    // has to leave in place. The log is not cleared between rounds; the direction's number at the
    // end of the message ties it to the round.
    for (LineDirection odd : {LineDirection::ALL, LineDirection::RANDOM, LineDirection::END}) {
        line->SetLineDirection(odd);
        view.Redraw(*line);
        EXPECT_EQ(NameOf(view.spriteRenderer.Get()), "linebreaker_col");
        EXPECT_TRUE(log.Contains(fmt::format("LineDirection Key Error: 0, {}", static_cast<int>(odd))));
    }
}

TEST_F(SpecialPieceViewTest, ABombShowsItsFuseOnlyInPlayAndOutsideACaptureLock) {
    auto board = test::Board::Build({"R"});
    kestrova::Tile& tile = board.At(0, 0);
    auto bomb = host::MakeRef<custom::CustomBombPiece>(ColorIndex::NO_COLOR);
    auto& shown = Make<CustomBombPieceView>(*bomb, DrawMode::GAME, &tile);
    EXPECT_TRUE(shown.fuseEffect->IsActiveSelf());
    // These views get the same bomb and tile as the one above, which leaves the mode as the only
    // reason for the fuse to be hidden.
    for (DrawMode mode : {DrawMode::EDITOR, DrawMode::EDITOR_FOR_PLACEMENT, DrawMode::MISSION,
                          DrawMode::MISSION_FOR_PLACEMENT}) {
        auto& other = Make<CustomBombPieceView>(*bomb, mode, &tile);
        EXPECT_FALSE(other.fuseEffect->IsActiveSelf()) << static_cast<int>(mode);
    }
}

TEST_F(SpecialPieceViewTest, TheRainbowBookTakesItsColourAndARandomOneKeepsItsOpenPages) {
    auto red = host::MakeRef<custom::CustomRainbowPiece>(CustomColorIndex::RED);
    auto& view = Make<CustomRainbowPieceView>(*red);
    // The sizes are asserted because indexes 0 and 3 are read below, and a failed ASSERT ends the
    // test before that.
    ASSERT_EQ(view.bookSprites.size(), 1u);
    ASSERT_EQ(view.bookOpenSprites.size(), 4u);
    EXPECT_EQ(NameOf(view.bookSprites[0].Get()), "book_red_0");
    EXPECT_EQ(NameOf(view.bookOpenSprites[3].Get()), "magicbookOpenRed04");
    auto random = host::MakeRef<custom::CustomRainbowPiece>(ColorIndex::RANDOM);
    // The view that was just drawn red has to be reused here: the closed book changes to the
    // rainbow sprite while the open pages keep what the red draw left.
    view.Redraw(*random);
    EXPECT_EQ(NameOf(view.bookSprites[0].Get()), "book_rainbow_0");
    EXPECT_EQ(NameOf(view.bookOpenSprites[3].Get()), "magicbookOpenRed04");
}

TEST_F(SpecialPieceViewTest, ChildrenShowTheShortCrossColourAndTheKegsDurability) {
    const std::pair<ColorIndex, const char*> colours[] = {{CustomColorIndex::GREEN, "green "},
                                                          {ColorIndex::RANDOM, "random "},
                                                          {ColorIndex::NO_COLOR, "no_color "},
                                                          {ColorIndex::ALL, ""}};
    for (const auto& [colour, shown] : colours) {
        auto piece = host::MakeRef<kestrova::ShortCrossPiece>(colour);
        EXPECT_EQ(ShownChildren(Make<CustomShortCrossPieceView>(*piece).GetNode()), shown);
    }
    for (int durability : {0, 1, 3, 4, 5}) {
        auto keg = host::MakeRef<kestrova::CrossExplosionPiece>(durability);
        // Durabilities 1 to 4 have a child named after the number, so 3 gives "3 ", while 0 and 5
        // lie just outside the range and show nothing. Both explosion pieces follow this rule.
        const std::string shown = durability >= 1 && durability <= 4 ? std::to_string(durability) + " " : "";
        EXPECT_EQ(ShownChildren(Make<CustomCrossExplosionPieceView>(*keg).GetNode()), shown) << durability;
        auto square = host::MakeRef<kestrova::SquareExplosionPiece>(durability);
        EXPECT_EQ(ShownChildren(Make<CustomSquareExplosionPieceView>(*square).GetNode()), shown)
            << durability;
    }
}

TEST_F(SpecialPieceViewTest, TheMysteryLampShowsTheHitsItStillTakes) {
    auto lamp = host::MakeRef<custom::CustomMysteryPiece>(CustomColorIndex::RED, 3);
    auto& view = Make<CustomMysteryPieceView>(*lamp);
    EXPECT_EQ(NameOf(view.spriteRenderer.Get()), "lamp_3");
    lamp->SetDurability(2);
    view.OnUpdate(nullptr, *lamp, kestrova::Layer::END);
    EXPECT_EQ(NameOf(view.spriteRenderer.Get()), "lamp_2");
    // At zero the view keeps its last sprite, so lamp_2 is left over from the update before and
    // the result depends on this order of steps.
    lamp->SetDurability(0);
    view.OnUpdate(nullptr, *lamp, kestrova::Layer::END);
    EXPECT_EQ(NameOf(view.spriteRenderer.Get()), "lamp_2");
}

}  // namespace
