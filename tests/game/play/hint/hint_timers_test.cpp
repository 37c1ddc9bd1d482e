// The idle hints on a board drawn by the play view: gravity arrows along the drop paths from the
// creators, and the layer timer switching itself off on a level without shades.

#include "game/play/hint/hint_timers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/play/booster/booster_setup.h"
#include "host/prefab/prefab.h"
#include "kestrova_view/support/view_scene.h"
#include "ui/components.h"
#include "ui/effects/effect_handler.h"

namespace {

using namespace view_test;

const std::vector<std::string> kRows{"C C C", "R G B", "G B R", "B R G"};

class HintTimersTest : public ViewScene {
  protected:
    HintTimersTest() {
        ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        game::InstallBoosters(app);
    }
    ~HintTimersTest() override {
        gravity->ClearEffects();
        layer->ClearEffects();
        gravity.Reset();
        layer.Reset();
        Leave();
    }
    // Frames with both timers counting, as the play page would drive them.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            gravity->UpdateTimer(*board->controller, *view);
            layer->UpdateTimer(*board->controller, *view);
            Frame();
        }
    }
    // Where the arrows stand, a tile apart.
    std::set<std::pair<int, int>> ArrowTiles() const {
        std::set<std::pair<int, int>> at;
        for (const auto& effect : gravity->effects) {
            const auto position = effect->GetNode().WorldPosition() * 10.0f;
            at.insert({static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))});
        }
        return at;
    }

    host::Ref<game::GravityHintTimer> gravity = host::MakeRef<game::GravityHintTimer>();
    host::Ref<game::LayerHintTimer> layer = host::MakeRef<game::LayerHintTimer>();
};

TEST_F(HintTimersTest, ABoardThatFallsStraightDownNeverShowsArrows) {
    Load(kRows);
    ASSERT_TRUE(Settle());
    gravity->Initialize();
    layer->Initialize();
    Run(20 * 60);
    EXPECT_TRUE(gravity->disabled);
    EXPECT_TRUE(gravity->effects.empty());
    EXPECT_TRUE(layer->disabled);  // no shade goal either
    layer->Reset();
    EXPECT_FALSE(layer->disabled);
    Run(6 * 60);
    EXPECT_TRUE(layer->disabled);
}

TEST_F(HintTimersTest, SideDropsAreHintedAtOnceThenEveryTenSeconds) {
    Load(kRows, {.beforeLoad = [](PlayGameController& controller) {
             // The middle column's top tile drops to the right.
             controller.GetTile(1, 1)->dropDirections = {Direction::RIGHT};
         }});
    ASSERT_TRUE(Settle());
    gravity->Initialize();
    Run(1);
    EXPECT_TRUE(gravity->showHint);  // the first counted frame
    Run(3 * 60);
    EXPECT_FALSE(gravity->showHint);
    const auto first = gravity->effects.size();
    ASSERT_GT(first, 0u);
    // A tile where two paths meet is hinted once per cycle.
    EXPECT_EQ(ArrowTiles().size(), first);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;

    Run(8 * 60);  // under 10 s of waiting since the first cycle ended
    EXPECT_EQ(gravity->effects.size(), first);
    Run(2 * 60);
    EXPECT_GT(gravity->effects.size(), first);

    gravity->Initialize();
    EXPECT_TRUE(gravity->effects.empty());
}

}  // namespace
