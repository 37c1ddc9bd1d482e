// The side bars' handler over icons of the test's own: which icons show, which bar follows the
// shop, and the stagger of one pass of gain animations with the screen lock around each icon.
#include "game/main_page/side_bar.h"

#include <map>
#include <optional>

#include "foundation/scene/screen_lock.h"
#include "game/economy/store/store_system.h"
#include "game/main_page/star_reward_banner.h"
#include "game/seams/main_page.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "support/ui_scene.h"

namespace {

struct PlainIcon : game::SideBarIcon {
    bool show = true;
    int redraws = 0;
    bool CanShow() const override { return show; }
    void Redraw() override { ++redraws; }
};

// An icon with a gain animation of 0.3 s, noting when it started.
struct AnimatedIcon : PlainIcon, game::IEventAnimBanner {
    bool pending = true;
    std::optional<double> startedAt;
    bool lockedWhileAnimating = false;

    host::Node& sceneObject() override { return GetNode(); }
    host::Task<> Animate() override {
        startedAt = host::App::Get().GetScheduler().Time().time;
        lockedWhileAnimating = foundation::ScreenMultiLock::IsLock();
        co_await host::Delay(0.3);
        pending = false;
    }
    bool CanAnim() const override { return pending; }
    bool IsFullWhenActive() const override { return false; }
    int ProgressValueWhenGain() const override { return 0; }
    int ProgressValueWhenActive() const override { return 0; }
    int GainAmount() const override { return 1; }
    bool HasTimer() const override { return false; }
    int MaximumProgressValue() const override { return 1; }
    bool HasFullIcon() const override { return false; }
    void UpdateDataProcess() override {}
    void UpdateGainAmountText() override {}
};

class SideBarTest : public test::UiScene {
  protected:
    // A feature's change that redraws both bars, named through the page's seam as the bundles
    // name a bundle bought.
    host::Signal<> featureChanged;
    SideBarTest() {
        game::MainPageSeam::Get().sideBarRedraws.Add(
            {.feature = "test", .order = 0, .connect = [this](std::function<void()> redraw) {
                 return featureChanged.Connect(std::move(redraw));
             }});
    }
    game::PageBannerHandler& Bar(bool left) {
        host::Node& bar = Ui(left ? "Left" : "Right", *canvas, {150, 600});
        auto& handler = bar.AddComponent<game::PageBannerHandler>();
        handler.isLeft = left;
        return handler;
    }
    template <class T>
    T& Icon(game::PageBannerHandler& bar, const char* name) {
        return Ui(name, bar.GetNode(), {100, 100}).AddComponent<T>();
    }
    double Now() { return app.GetScheduler().Time().time; }
    // Runs frames until the task is done; the seconds it took.
    double RunOut(const host::Task<>& task) {
        const double start = Now();
        for (int i = 0; i < 600 && !task.IsDone(); ++i)
            app.RunFrame();
        EXPECT_TRUE(task.IsDone());
        return Now() - start;
    }
};

TEST_F(SideBarTest, AnIconShowsOnlyWhileItCanAndOnlyTheRightBarFollowsTheShop) {
    auto& left = Bar(true);
    auto& right = Bar(false);
    auto& shown = Icon<PlainIcon>(left, "Shown");
    auto& hidden = Icon<PlainIcon>(left, "Hidden");
    hidden.show = false;
    auto& offer = Icon<PlainIcon>(right, "Offer");
    hidden.GetNode().SetActive(false);
    // Inactive icons are the bar's too: one that can show again comes back.
    hidden.show = true;
    left.SetActive();
    EXPECT_TRUE(hidden.GetNode().IsActiveSelf());
    EXPECT_EQ(hidden.redraws + shown.redraws, 0) << "showing is not redrawing";
    hidden.show = false;
    left.Redraw();
    EXPECT_FALSE(hidden.GetNode().IsActiveSelf());
    EXPECT_EQ(shown.redraws, 1);
    EXPECT_EQ(hidden.redraws, 0);

    // A change in the shop, as the store announces it, and a feature's change.
    game::StoreSystem::OnShopItemStatusChanged().Emit("coin_pack_1");
    EXPECT_EQ(shown.redraws, 1);
    EXPECT_EQ(offer.redraws, 1);
    featureChanged.Emit();
    EXPECT_EQ(shown.redraws, 2);
    EXPECT_EQ(offer.redraws, 2);
    right.GetNode().SetActive(false);
    game::StoreSystem::OnShopItemStatusChanged().Emit("coin_pack_1");
    EXPECT_EQ(offer.redraws, 2) << "a hidden bar follows nothing";
}

TEST_F(SideBarTest, EachAnimatingIconStartsAfterTheStaggerOfTheAnimationsBeforeIt) {
    auto& bar = Bar(true);
    auto& first = Icon<AnimatedIcon>(bar, "First");
    auto& still = Icon<PlainIcon>(bar, "Still");
    auto& gone = Icon<AnimatedIcon>(bar, "Gone");
    gone.show = false;
    auto& third = Icon<AnimatedIcon>(bar, "Third");
    (void)still;
    bar.SetActive();

    const double start = Now();
    host::Task<> pass = bar.AnimateBanners();
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    // First at 0 s, the still icon at 0.4 s, the third at 0.8 s; the pass waits another 0.8 s.
    EXPECT_NEAR(RunOut(pass), 1.6, 0.05);
    ASSERT_TRUE(first.startedAt && third.startedAt);
    EXPECT_NEAR(*first.startedAt - start, game::PageBannerHandler::kAnimateDelaySeconds, 0.05);
    EXPECT_NEAR(*third.startedAt - start, 0.8 + game::PageBannerHandler::kAnimateDelaySeconds, 0.05);
    EXPECT_FALSE(gone.startedAt) << "a hidden icon is skipped";
    EXPECT_TRUE(first.lockedWhileAnimating);
    Frames(30);
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock()) << "each icon gives its lock back";

    // Nothing pending: every icon starts at once and the pass takes no time to speak of.
    EXPECT_LT(RunOut(bar.AnimateBanners()), 0.05);
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
}

}  // namespace
