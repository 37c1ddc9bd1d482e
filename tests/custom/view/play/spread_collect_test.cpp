// Pieces between tiles: a spreader's copies jump onto their targets and bubbles fly to theirs,
// each target reported once as it lands (also when its animation is cut short), and a collected
// piece flies into its collector with a splash of its colour.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "custom/rules/play/match_conditions.h"
#include "custom/view/play/play_view_scene.h"
#include "foundation/scene/asset_pool.h"
#include "host/render/particles.h"
#include "kestrova/support/board_fixture.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace custom_view_test;
using custom::view::CustomPlayGameView;
using kestrova::EntityIndex;
using kestrova::Tile;

// Spread entities of the kinds the view tells apart; their copies are the fixture's plain views.
#define SPREAD_KIND(Name, kIndex)                              \
    class Name final : public test::PlainEntity<Name> {        \
      public:                                                  \
        explicit Name(int display = 0) : PlainEntity(kIndex) { \
            displayType = display;                             \
            layer_ = kestrova::Layer::PIECE;                   \
        }                                                      \
    };
SPREAD_KIND(Cloud, EntityIndex::MOVABLE_BLOCKER_PIECE)
SPREAD_KIND(Bubble, EntityIndex::NORMAL_SHADE)
SPREAD_KIND(Thrown, EntityIndex::NORMAL_PIECE)
#undef SPREAD_KIND

const std::vector<std::string> kRows{"R G B Y", "G B Y R", "B Y R G", "Y R G B"};

class SpreadCollectTest : public PlayViewScene {
  protected:
    SpreadCollectTest() {
        for (const std::string item : {"Cloud", "Thrown", "CustomNormalPiece"})
            foundation::Pool::RegisterPool(
                item,
                {item, [item] {
                     host::Ref<host::Node> node = host::Node::Create(item);
                     host::Node::Create("Sprite", node.Get())->AddComponent<host::render::SpriteRenderer>();
                     node->AddComponent<view_test::AnimatedEntityView>();
                     return node;
                 }});
        for (const auto& [item, prefab] : {std::pair{"MoveBubble", "board/effects/MoveBubble"},
                                           std::pair{"Crash_cracker_0", "board/effects/Crash_cracker_0"},
                                           std::pair{"GetTankCar", "board/effects/GetTankCar"}})
            foundation::Pool::RegisterPool(
                item, {item, [prefab] {
                           return host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab);
                       }});
    }
    ~SpreadCollectTest() override { Frames(90); }

    double Now() { return app.GetScheduler().Time().time; }
    // Each reported tile with the times it was reported at, from `from`.
    struct Reports {
        std::map<const Tile*, std::vector<double>> at;
    };
    kestrova::TileCallback Recorder(std::shared_ptr<Reports> reports) {
        const double from = Now();
        return [this, reports, from](Tile& tile) { reports->at[&tile].push_back(Now() - from); };
    }
    kestrova::TileList Tiles(std::initializer_list<std::pair<int, int>> cells) const {
        kestrova::TileList tiles;
        for (const auto& [x, y] : cells)
            tiles.emplace_back(&board->At(x, y));
        return tiles;
    }
    static std::size_t InUse(const char* item) { return foundation::Pool::GetUsingItems(item).size(); }
};

// The cloud jumps at once, every other copy after a tenth of a second; each copy lands on its
// target, reports it once and goes back to its pool.
TEST_F(SpreadCollectTest, SpreadCopiesJumpOntoTheirTargetsAndReportEachOnce) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    struct Case {
        host::Ref<kestrova::Entity> created;
        double lands;
    };
    // The jump takes 0.85 s.
    for (const Case& c : {Case{host::MakeRef<Cloud>(3), 0.85}, Case{host::MakeRef<Cloud>(0), 0.95},
                          Case{host::MakeRef<Thrown>(), 0.95}}) {
        auto reports = std::make_shared<Reports>();
        const auto targets = Tiles({{1, 1}, {3, 0}});
        Run(playView->OnSpreadPiece(board->At(0, 0), targets, *c.created, Recorder(reports)));
        Frames(20);
        EXPECT_EQ(InUse("Cloud") + InUse("Thrown"), targets.size()) << c.created->displayType;
        Frames(60);
        ASSERT_EQ(reports->at.size(), targets.size());
        for (const auto& target : targets) {
            ASSERT_EQ(reports->at[target.Get()].size(), 1u);
            EXPECT_NEAR(reports->at[target.Get()][0], c.lands, 2.0 / 60) << c.created->displayType;
        }
        EXPECT_EQ(InUse("Cloud") + InUse("Thrown"), 0u);
    }
    // With no callback the copies still fly and go back.
    Run(playView->OnSpreadPiece(board->At(0, 0), Tiles({{2, 2}}), *host::MakeRef<Cloud>(3), {}));
    Frames(70);
    EXPECT_EQ(InUse("Cloud"), 0u);
}

// A copy taken back in mid-jump never lands, yet its target is still reported, once, so that the
// spreading ability lets the tile go.
TEST_F(SpreadCollectTest, ACopyTakenBackInMidJumpStillReleasesItsTarget) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    auto reports = std::make_shared<Reports>();
    Run(playView->OnSpreadPiece(board->At(0, 0), Tiles({{2, 1}}), *host::MakeRef<Cloud>(3),
                                Recorder(reports)));
    Frames(10);
    auto flying = foundation::Pool::GetUsingItems("Cloud");
    ASSERT_EQ(flying.size(), 1u);
    flying[0]->GetComponent<kestrova::view::EntityView>()->DestroySelf();
    Frames(70);
    ASSERT_EQ(reports->at.size(), 1u);
    EXPECT_EQ(reports->at.begin()->second.size(), 1u);
}

// Bubbles fly to all their targets at once, each reported as its own lands: the time is the
// distance in board units times 0.002 s.
TEST_F(SpreadCollectTest, BubblesFlyToEveryTargetAtOnceAndReportEachOnLanding) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    auto reports = std::make_shared<Reports>();
    const auto targets = Tiles({{1, 0}, {3, 0}, {3, 3}});
    Run(playView->OnSpreadPiece(board->At(0, 0), targets, *host::MakeRef<Bubble>(), Recorder(reports)));
    EXPECT_EQ(InUse("MoveBubble"), 3u);
    Frames(60);
    ASSERT_EQ(reports->at.size(), 3u);
    for (const auto& target : targets) {
        const float distance =
            glm::distance(playView->GetTilePosition(board->At(0, 0)), playView->GetTilePosition(*target));
        ASSERT_EQ(reports->at[target.Get()].size(), 1u);
        EXPECT_NEAR(reports->at[target.Get()][0], distance * 0.002, 2.0 / 60) << target->ToString();
    }
    EXPECT_EQ(InUse("MoveBubble"), 0u);
    EXPECT_GE(InUse("Crash_cracker_0"), 1u);
}

TEST(BubblePathTest, TheBubbleLeavesStraightAndSwingsInFromTheSide) {
    struct Case {
        glm::vec3 start, end;
        glm::vec3 first, second;
    };
    for (const Case& c : {// Straight above: x of the controls is the start's, then the target's + 2.
                          Case{{0, 0, 0}, {0, 213, -1}, {0, 0, -1}, {2, 2, -1}},
                          Case{{0, 0, 0}, {142, 71, 0}, {0, 0, 0}, {140, 2, 0}},
                          Case{{142, 71, 0}, {0, 0, 0}, {142, 71, 0}, {2, 69, 0}}}) {
        const auto path = CustomPlayGameView::BubblePath(c.start, c.end);
        EXPECT_EQ(path[0], c.first);
        EXPECT_EQ(path[1], c.second);
        EXPECT_EQ(path[2], c.end);
    }
}

// A collected piece flies into the collector's tile as a plain piece of its colour, splashes in
// that colour there (red for a colour with no score colour) and goes back to its pool.
TEST_F(SpreadCollectTest, ACollectedPieceFliesInAndSplashesInItsColour) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    const auto& colours = custom::ScoreColorMatcher::COLORS();
    struct Case {
        kestrova::ColorIndex colour;
        int scoreColour;
    };
    for (const Case c : {Case{kestrova::ColorIndex(3), 3}, Case{kestrova::ColorIndex::NO_COLOR, 0}}) {
        auto piece = host::MakeRef<test::TestPiece>(c.colour);
        Run(playView->OnCollectEntity(board->At(0, 0), *piece, board->At(3, 3), *piece, 0, 0));
        Frame();
        EXPECT_EQ(InUse("CustomNormalPiece"), 1u);
        Frames(70);  // the flight takes 0.8 to 1 s
        EXPECT_EQ(InUse("CustomNormalPiece"), 0u);
        auto splashes = foundation::Pool::GetUsingItems("GetTankCar");
        ASSERT_EQ(splashes.size(), 1u);
        const auto* particles = splashes[0]->Children().front()->GetComponent<host::render::ParticleSystem>();
        const auto& expected = colours.at(c.scoreColour);
        EXPECT_EQ(particles->settings.colourStart.r, static_cast<int>(expected.r * 255 + 0.5f));
        EXPECT_EQ(particles->settings.colourStart.g, static_cast<int>(expected.g * 255 + 0.5f));
        Frames(60);  // the splash ends
    }
}

}  // namespace
