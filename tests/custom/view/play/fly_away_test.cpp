// The fly-away flyer: it curls away from its target's side, turns in, lands exactly on the
// target with its crash in its colour, and goes back to the pool after its trail, also when the
// level is left in mid-flight.

#include <gtest/gtest.h>

#include <algorithm>

#include "custom/rules/config/colors.h"
#include "custom/view/play/fly_away_animator.h"
#include "custom/view/play/play_view_scene.h"
#include "foundation/scene/asset_pool.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace custom_view_test;
using custom::view::CrashTwoTwoEffectHandler;
using custom::view::FlyAwayAnimator;

// Records the calls made on a flyer. The list is static because the pool creates the views itself,
// so a test has no instance to ask; all flyers write to the same list in call order.
class FlyerView : public kestrova::view::EntityView, public custom::view::IFlyAwayPieceView {
  public:
    static inline std::vector<std::string> calls;
    void AnimateDeparture() override { calls.push_back("departure"); }
    void ShowTrail() override { calls.push_back("show trail"); }
    void HideTrail() override { calls.push_back("hide trail"); }
    void HideSprite() override { calls.push_back("hide sprite"); }
};

class FlyAwayTest : public PlayViewScene {
  protected:
    FlyAwayTest() {
        // The static list outlives each fixture, so calls from an earlier test would otherwise be
        // compared too.
        FlyerView::calls.clear();
        // The name is freed first so that flyers come from the factory below, with the recording
        // view on them.
        foundation::Pool::UnregisterPool("FlyAwayPiece");
        foundation::Pool::RegisterPool("FlyAwayPiece",
                                       {"FlyAwayPiece", [] {
                                            host::Ref<host::Node> node = host::Node::Create("FlyAwayPiece");
                                            node->AddComponent<host::render::SpriteRenderer>();
                                            node->AddComponent<FlyerView>();
                                            return node;
                                        }});
        foundation::Pool::RegisterPool("CrashTwoTwo",
                                       {"CrashTwoTwo", [] {
                                            host::Ref<host::Node> node = host::Node::Create("CrashTwoTwo");
                                            auto& sprite = node->AddComponent<host::render::SpriteRenderer>();
                                            // Two seconds is 120 frames at 60 a second, which is
                                            // why the tests run on for longer than that before
                                            // they expect the crash to be gone.
                                            node->AddComponent<ui::EffectHandler>().effectSecond = 2;
                                            auto& crash = node->AddComponent<CrashTwoTwoEffectHandler>();
                                            crash.piece = host::Handle<host::render::SpriteRenderer>(&sprite);
                                            crash.materials = {"rocketBlue", "rocketRed"};
                                            return node;
                                        }});
        for (const char* marker : {"TwoTwoTarget", "TwoTwoDeparture"})
            foundation::Pool::RegisterPool(marker, {marker, [marker] {
                                                        // The marker is captured by value: the loop variable
                                                        // is gone when the pool calls the factory, but the
                                                        // string literal it points to is not.
                                                        host::Ref<host::Node> node =
                                                            host::Node::Create(marker);
                                                        node->AddComponent<ui::EffectHandler>();
                                                        return node;
                                                    }});
        LoadBoard();
    }
    // Kept apart from the constructor so that a test can load a fresh board after leaving the
    // first.
    void LoadBoard() {
        Load({"R G B Y", "G B Y R", "B Y R G", "Y R G B"}, {.configure = [](test::TestInitializer& init) {
                 init.entityTemplates[kestrova::EntityIndex::FLY_AWAY_PIECE] =
                     host::MakeRef<kestrova::FlyAwayPiece>(kestrova::ColorIndex(0));
             }});
    }
    std::size_t Flyers() const { return foundation::Pool::GetUsingItems("FlyAwayPiece").size(); }
    std::vector<host::Node*> Crashes() const { return foundation::Pool::GetUsingItems("CrashTwoTwo"); }
};

// The curl goes away from the target's side: up to 180 degrees for a target right of the start,
// down to -90 for one straight above; either way the flyer lands on the target's centre.
TEST_F(FlyAwayTest, TheFlyerCurlsAwayFromItsTargetAndLandsOnIt) {
    // The angle starts at 45 degrees, and both curls turn at least 135 from there: 45 + 135 = 180
    // one way, 45 - 135 = -90 the other.
    struct Case {
        int toX, toY;
        bool clockwise;
    };
    for (const Case& c : {Case{3, 0, false}, Case{0, 1, true}}) {
        SCOPED_TRACE(c.toX);
        auto animator = host::MakeRef<FlyAwayAnimator>();
        auto ability = host::MakeRef<kestrova::HitAllAbility>();
        host::Task<> flight = animator->Animate(*view, board->At(0, 0), board->At(c.toX, c.toY),
                                                custom::CustomColorIndex::BLUE, *ability);
        // The flyer is already out when Animate returns, before any frame has run, and its start
        // tile is held from dropping until the flight is done.
        ASSERT_EQ(Flyers(), 1u);
        EXPECT_TRUE(board->At(0, 0).IsLockedDrop());
        // Both extremes begin at the starting angle, so the one on the side not turned to must
        // still read 45 at the end; a single frame at 44 in the first case would fail it.
        float lowest = 45, highest = 45;
        // The cap of 600 frames turns a flight that never ends into a failed assertion instead of
        // an endless loop.
        for (int frame = 0; frame < 600 && !flight.IsDone(); ++frame) {
            Frame();
            lowest = std::min(lowest, animator->Angle());
            highest = std::max(highest, animator->Angle());
        }
        ASSERT_TRUE(flight.IsDone());
        EXPECT_FALSE(board->At(0, 0).IsLockedDrop());
        if (c.clockwise) {
            EXPECT_LE(lowest, -90);
            EXPECT_NEAR(highest, 45, 1e-3);
        } else {
            EXPECT_GE(highest, 180);
            EXPECT_NEAR(lowest, 45, 1e-3);
        }
        // The flight's task is done before the flyer is returned, as its trail is still fading, so
        // the flyer can still be looked up here.
        host::Node* flyer = foundation::Pool::GetUsingItems("FlyAwayPiece").front();
        // The comparison is exact, so the landing has to put the flyer on the tile's position
        // itself and not merely close to it.
        EXPECT_EQ(flyer->LocalPosition(), view->GetTilePosition(board->At(c.toX, c.toY)));
        const auto crashes = Crashes();
        ASSERT_EQ(crashes.size(), 1u);
        EXPECT_EQ(crashes.front()->GetComponent<host::render::SpriteRenderer>()->material, "rocketBlue");
        // The trail fades on its own, then the flyer is given back.
        Frames(40);
        EXPECT_EQ(Flyers(), 0u);
        // The sprite is hidden before the trail: the flyer disappears on landing while the trail
        // lives on.
        EXPECT_EQ(FlyerView::calls,
                  (std::vector<std::string>{"departure", "show trail", "hide sprite", "hide trail"}));
        FlyerView::calls.clear();
        // Without this wait the first case's crash would still be in use, and the second case
        // would count two.
        Frames(130);  // the crash ends
    }
}

TEST_F(FlyAwayTest, LeavingTheLevelMidFlightReturnsTheFlyerWithoutACrash) {
    for (int frames : {5, 40}) {  // during the bounce, then in the curl
        SCOPED_TRACE(frames);
        // The first pass plays on the board from the constructor; the second finds none after
        // Leave and loads another.
        if (!board) LoadBoard();
        auto ability = host::MakeRef<kestrova::HitAllAbility>();
        Run(view->OnFlyAway(board->At(0, 0), board->At(3, 3), custom::CustomColorIndex::RED, *ability, 0));
        Frames(frames);
        // Shows that the flyer is still in the air, so that leaving really interrupts a flight and
        // not its aftermath.
        ASSERT_EQ(Flyers(), 1u);
        Leave();
        Frames(2);
        EXPECT_EQ(Flyers(), 0u);
        EXPECT_TRUE(Crashes().empty());
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
        Frames(70);  // the departure puff ends by its own lifetime
    }
}

// MaterialName is static, so the colour table can be checked without a scene, a pool or a crash.
TEST(CrashTint, AColourOutsideTheTableKeepsTheMaterial) {
    EXPECT_EQ(CrashTwoTwoEffectHandler::MaterialName(custom::CustomColorIndex::ORANGE), "rocketOrange");
    EXPECT_EQ(CrashTwoTwoEffectHandler::MaterialName(custom::CustomColorIndex::RAINBOW), "");
}

// The crash as shipped glows in the flyer's colour; a colour without a material leaves it as it is.
TEST_F(FlyAwayTest, TheCrashGlowsInTheFlyersColour) {
    // The fixture's hand-built crash carries only two materials and no tints to compare, so the
    // game's own pools have to be registered before the effect is created.
    custom::view::RegisterViewPools();
    struct Case {
        kestrova::ColorIndex color;
        const char* material;
        host::render::Rgba tint;
    };
    // Rainbow comes second, so blue left behind on a reused crash would show up as a wrong
    // material or tint.
    for (const Case& c : {Case{custom::CustomColorIndex::BLUE, "rocketBlue", {37, 149, 245, 255}},
                          Case{custom::CustomColorIndex::RAINBOW, "Default", {255, 255, 255, 255}}}) {
        auto* crash = ui::EffectHandler::CreateEffect("CrashTwoTwo", nullptr, "play");
        ASSERT_NE(crash, nullptr);
        auto* tint = crash->GetNode().GetComponent<CrashTwoTwoEffectHandler>();
        ASSERT_NE(tint, nullptr);
        ASSERT_NE(tint->piece.Get(), nullptr);
        tint->ChangeMaterial(c.color);
        EXPECT_EQ(tint->piece->material, c.material);
        EXPECT_EQ(tint->piece->colour, c.tint);
        crash->DestroyEffect();
    }
}

}  // namespace
