// Reward drawers, arriving icons, gauges and the registry of gain targets.

#include <gtest/gtest.h>

#include "foundation/scene/asset_pool.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/reward_view/gained_reward_item.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/reward_bubble.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "host/controls/selectable.h"
#include "host/render/sprite.h"
#include "status_fixture.h"

namespace {

using game::RewardDrawer;
using game::RewardInfo;

// Builds reward widgets on the fixture's driven stage, either from the prefab library or by wiring
// components onto bare nodes, and reads back label texts, fill amounts, scales and active flags.
// Animated calls are started first, then checked after the driver has run some frames or seconds,
// so the waits are tied to the animation lengths. The tests of the holder, the gain targets and
// the bubbles also go through static state: the object pool, the registry of targets by name and
// the count of open bubbles. Where a logged message is expected, the fixture's log is cleared just
// before the call.
class RewardViewTest : public test::StatusFixture {
  protected:
    RewardDrawer& NewDrawer() {
        // The local Ref ends with this method, so the returned reference relies on the stage, the
        // node's parent, to keep the drawer alive.
        host::Ref<host::Node> node =
            app.Service<host::prefab::PrefabLibrary>().Instantiate(RewardDrawer::kPrefab, &driver.Stage());
        return *node->GetComponent<RewardDrawer>();
    }
    static bool ShownIn(const host::Handle<host::text::Label>& label) {
        // A label that was never bound counts as hidden. Only the label's own flag is read, so a
        // label under a hidden parent still counts as shown.
        return label && label->GetNode().IsActiveSelf();
    }
};

// Every economy prefab builds with its tags, sprites and bindings resolved.
TEST_F(RewardViewTest, EveryEconomyPrefabBuilds) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    int built = 0;
    for (const auto& name : library.List()) {
        if (!name.starts_with("economy/")) continue;
        std::vector<host::prefab::PrefabError> errors;
        host::Ref<host::Node> node = library.Instantiate(name, nullptr, &errors);
        // The message is evaluated only when the check fails, and the inner test covers a build
        // that failed without listing an error.
        EXPECT_TRUE(node) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        if (node) node->DestroyImmediate();
        ++built;
    }
    // Guards against passing on nothing: with a changed name prefix or an empty library the loop
    // would check no prefab at all.
    EXPECT_GE(built, 4);
}

TEST(RewardDurationText, WritesTheLargestTwoParts) {
    // A part that is zero is left out: 60 gives "1h", not "1h 0m". The values sit on both sides of
    // each change of unit: 1439 is 23 * 60 + 59, 1440 is exactly one day, and 1500 is 1440 + 60,
    // so "1d 1h".
    const std::pair<int, const char*> cases[] = {{15, "15m"},    {59, "59m"},     {60, "1h"},
                                                 {90, "1h 30m"}, {120, "2h"},     {1439, "23h 59m"},
                                                 {1440, "1d"},   {1500, "1d 1h"}, {4320, "3d"}};
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(game::RewardDurationText(minutes), text) << minutes;
}

TEST_F(RewardViewTest, ADrawerShowsEachKindOfReward) {
    struct Case {
        std::shared_ptr<RewardInfo> reward;
        const char* sprite;
        const char* count;   // null: hidden
        const char* center;  // null: hidden
        bool infinite;
    };
    // The separate infinite mark is expected for the rocket alone; the infinite heart has a sprite
    // of its own instead. The heart bonus shows "8" in the center and nowhere its 60 minutes.
    const Case cases[] = {
        {RewardInfo::InfiniteRocket(15), "icon_readybooster01", "15m", nullptr, true},
        {RewardInfo::Rocket(3), "icon_readybooster01", "x3", nullptr, false},
        {RewardInfo::InfiniteHeart(90), "icon_heart_small_infinit", "1h 30m", nullptr, false},
        {RewardInfo::HeartInbox(2), "icon_heart_small", "x2", nullptr, false},
        {RewardInfo::BonusMaxHeart(60), "icon_bonusheart", nullptr, "8", false},
        {RewardInfo::DoubleScore(30), "icon_collect_tag_x2", "30m", nullptr, false},
        {RewardInfo::Coin(250), "icon_coin", "x250", nullptr, false},
    };
    // One drawer serves all the cases, so each one also checks that the drawing before it was
    // undone: the plain rocket must switch off the infinite mark, and the double score must hide
    // the "8" left in the center.
    RewardDrawer& drawer = NewDrawer();
    const auto& sprites = app.Service<host::render::SpriteLibrary>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward->itemId);
        drawer.DrawReward(*c.reward);
        EXPECT_EQ(drawer.rewardImage->sprite, sprites.Find(c.sprite));
        // Two null sprites would satisfy the comparison above, so this makes sure that a picture
        // was really found.
        EXPECT_NE(drawer.rewardImage->sprite, nullptr);
        EXPECT_EQ(ShownIn(drawer.rewardCount), c.count != nullptr);
        if (c.count) EXPECT_EQ(drawer.rewardCount->GetText(), c.count);
        EXPECT_EQ(ShownIn(drawer.centerCount), c.center != nullptr);
        if (c.center) EXPECT_EQ(drawer.centerCount->GetText(), c.center);
        EXPECT_EQ(drawer.infinite->IsActiveSelf(), c.infinite);
    }
    // A reward type the drawer can't draw throws, unlike an unknown id, which is only logged.
    EXPECT_THROW(drawer.DrawReward(RewardInfo(game::RewardType::TEST, "coin", 1)), std::out_of_range);
    // An id outside the table is reported and draws no icon.
    log.Clear();
    drawer.DrawReward(RewardInfo(game::RewardType::COUNT, "rocket_timer", 1));
    EXPECT_TRUE(log.Contains("rocket_timer"));
}

TEST_F(RewardViewTest, AHolderKeepsOneDrawerPerRewardFromThePool) {
    host::Ref<host::Node> row = host::Node::Create("Row", &driver.Stage());
    row->EnsureRect();
    auto& holder = row->AddComponent<game::RewardDrawerHolder>();
    const game::RewardList boosters = RewardInfo::AllBoosters(1);
    holder.SetDrawers(boosters, 1);
    ASSERT_EQ(holder.GetAllDrawers().size(), 7u);
    holder.SetDrawers(game::RewardList(boosters.begin(), boosters.begin() + 5));
    // A copy of the handles, since the next call shrinks the holder's own list and the three
    // drawers dropped from it are still examined below.
    std::vector<host::Handle<RewardDrawer>> five = holder.GetAllDrawers();
    ASSERT_EQ(five.size(), 5u);
    // The second argument becomes each drawer's scale and the third the size of its count text;
    // both are read back from the second drawer.
    holder.SetDrawers({RewardInfo::Coin(9), RewardInfo::InfiniteBomb(60)}, 0.5f, 30);
    ASSERT_EQ(holder.GetAllDrawers().size(), 2u);
    // Compares the objects themselves: equal texts would not show that the drawer was reused.
    EXPECT_EQ(holder.GetAllDrawers()[0].Get(), five[0].Get());  // the first two are redrawn
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_FALSE(foundation::Pool::IsOccupied(five[i]->GetNode())) << i;  // the rest went back
    EXPECT_EQ(holder.GetAllDrawers()[0]->rewardCount->GetText(), "x9");
    EXPECT_EQ(holder.GetAllDrawers()[1]->rewardCount->GetText(), "1h");
    EXPECT_EQ(holder.GetAllDrawers()[1]->GetNode().LocalScale().x, 0.5f);
    EXPECT_EQ(holder.GetAllDrawers()[1]->rewardCount->GetStyle().size, 30);
    holder.SetDrawers({});
    EXPECT_TRUE(holder.GetAllDrawers().empty());
}

TEST_F(RewardViewTest, ABundleLineShowsOnlyWhatItHolds) {
    host::Ref<host::Node> line = host::Node::Create("Line", &driver.Stage());
    auto& drawer = line->AddComponent<game::RewardBundleDrawer>();
    host::Ref<host::Node> coin = host::Node::Create("Coin", line.Get());
    host::Ref<host::Node> ready = host::Node::Create("Ready", line.Get());
    host::Ref<host::Node> text = host::Node::Create("Text", line.Get());
    text->EnsureRect();
    drawer.coin = coin.Get();
    drawer.readyBoostersBundle = ready.Get();
    drawer.countText = &text->AddComponent<host::text::Label>();
    using Kind = game::RewardBundleDrawer::ItemKind;
    // Coins are written as a bare number, boosters with an "x" before it. Each call must also hide
    // the other kind's picture.
    drawer.Init(Kind::Coin, 1500);
    EXPECT_TRUE(line->IsActiveSelf() && coin->IsActiveSelf() && !ready->IsActiveSelf());
    EXPECT_EQ(drawer.countText->GetText(), "1500");
    drawer.Init(Kind::ReadyBooster, 3);
    EXPECT_TRUE(ready->IsActiveSelf() && !coin->IsActiveSelf());
    EXPECT_EQ(drawer.countText->GetText(), "x3");
    // A count of zero hides the whole line, not just its text.
    drawer.Init(Kind::Coin, 0);
    EXPECT_FALSE(line->IsActiveSelf());
    // The call above left the line hidden. Without showing it again, the check for NONE would pass
    // even if Init did nothing.
    line->SetActive(true);
    drawer.Init(Kind::NONE, 4);
    EXPECT_FALSE(line->IsActiveSelf());
}

TEST_F(RewardViewTest, AnArrivingIconShowsItsCountOrItsPeriod) {
    host::Ref<host::Node> node =
        app.Service<host::prefab::PrefabLibrary>().Instantiate("economy/gained_heart", &driver.Stage());
    auto& icon = *node->GetComponent<game::GainedRewardItem>();
    struct Case {
        std::shared_ptr<RewardInfo> reward;
        const char* count;  // null: hidden
        const char* time;   // null: hidden
    };
    // A single item gets no number, so the count starts at 2, and without the drawer's "x". A
    // timed reward shows its period and no count.
    const Case cases[] = {
        {RewardInfo::Coin(1), nullptr, nullptr},
        {RewardInfo::Coin(2), "2", nullptr},
        {RewardInfo::HeartInbox(3), "3", nullptr},
        {RewardInfo::InfiniteHeart(90), nullptr, "1h 30m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward->itemId + std::to_string(c.reward->count));
        icon.Setup(*c.reward);
        EXPECT_EQ(icon.countText->GetNode().IsActiveSelf(), c.count != nullptr);
        if (c.count) EXPECT_EQ(icon.countText->GetText(), c.count);
        EXPECT_EQ(icon.timeText->GetNode().IsActiveSelf(), c.time != nullptr);
        if (c.time) EXPECT_EQ(icon.timeText->GetText(), c.time);
    }
    // The heart bonus is a kind this icon doesn't take, though the drawer does.
    EXPECT_THROW(icon.Setup(*RewardInfo::BonusMaxHeart(60)), std::out_of_range);

    icon.PlayTextAnimation(40);
    EXPECT_EQ(icon.countText->GetText(), "+40");
    // Read before any frame has run, so this is the resting place that the text must return to.
    const glm::vec2 start = icon.countText->GetNode().rect->anchoredPosition;
    driver.Seconds(0.7);
    EXPECT_GT(icon.countText->GetNode().rect->anchoredPosition.y, start.y + 20);
    driver.Seconds(0.8);
    // After 1.5 seconds in all the text is back where it began, shrunk to nothing, so a second run
    // would not start from a raised position.
    EXPECT_EQ(icon.countText->GetNode().rect->anchoredPosition, start);
    EXPECT_EQ(icon.countText->GetNode().LocalScale().x, 0);
}

TEST_F(RewardViewTest, GaugesFillBetweenTheirEndsAndCountUp) {
    host::Ref<host::Node> bar = host::Node::Create("Bar", &driver.Stage());
    bar->EnsureRect();
    auto& fill = bar->AddComponent<host::render::UiImage>();
    auto& gauge = bar->AddComponent<game::Gauge>();
    gauge.gaugeMask = &fill;
    gauge.minValue = 0.1f;
    gauge.maxValue = 0.9f;
    // The value is mapped into the range from minValue to maxValue: 0.1 + 0.5 * 0.8 = 0.5. The
    // half alone would read the same without any mapping; the full value, which must stop at 0.9,
    // tells the two apart.
    gauge.UpdateGauge(0.5f, true);
    EXPECT_FLOAT_EQ(fill.geometry.fillAmount, 0.5f);
    gauge.UpdateGauge(1, true);
    EXPECT_FLOAT_EQ(fill.geometry.fillAmount, 0.9f);
    // A second animated update replaces the first and goes on from where the bar stands.
    gauge.UpdateGauge(0, false, 1);
    driver.Seconds(0.5);
    const float midway = fill.geometry.fillAmount;
    host::Tween second = gauge.UpdateGauge(1, false, 0.5f);
    driver.Frame();
    // One frame in, the bar must still be close to where the first update left it. Starting over
    // from either end would show as a jump.
    EXPECT_NEAR(fill.geometry.fillAmount, midway, 0.05f);
    driver.Seconds(0.6);
    EXPECT_FALSE(second.IsActive());
    EXPECT_FLOAT_EQ(fill.geometry.fillAmount, 0.9f);

    host::Ref<host::Node> counted = host::Node::Create("Counted", &driver.Stage());
    counted->EnsureRect();
    auto& slider = counted->AddComponent<host::controls::Slider>();
    host::Ref<host::Node> label = host::Node::Create("Label", counted.Get());
    label->EnsureRect();
    auto& text = label->AddComponent<host::text::Label>();
    auto& withText = counted->AddComponent<game::GaugeWithText>();
    withText.slider = &slider;
    withText.gaugeText = &text;
    withText.UpdateGauge(4, 10, true);
    EXPECT_FLOAT_EQ(slider.Value(), 0.4f);
    EXPECT_EQ(text.GetText(), "4/10");
    // Without the third argument the change is animated: after 0.25 seconds the slider is still
    // between 0.4 and 0.5, and by 0.55 seconds it has arrived.
    withText.UpdateGauge(5, 10);
    driver.Seconds(0.25);
    EXPECT_GT(slider.Value(), 0.4f);
    EXPECT_LT(slider.Value(), 0.5f);
    driver.Seconds(0.3);
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
    EXPECT_EQ(text.GetText(), "5/10");
    withText.type = game::GaugeWithText::Type::OnlyValue;
    withText.UpdateGauge(7, 10, true);
    EXPECT_EQ(text.GetText(), "7");
}

// A target that records what lands on it.
class Target : public host::Component, public game::IGainAnimatable {
  public:
    int arrivals = 0;
    host::Node& sceneObject() override { return GetNode(); }
    void GainItem(const RewardInfo*) override {}
    void OnArrived(const RewardInfo*) override { ++arrivals; }
    // A fixed point, whatever the node's own position, so that the icon's landing place shows that
    // it asked the target.
    glm::vec3 GetDestPos(const RewardInfo*) override { return {2, 5, 0}; }
    glm::vec3 GetDestScale() override { return glm::vec3(1); }
};

TEST_F(RewardViewTest, GainsFlyToTheFirstRegisteredTargetOfTheirKind) {
    using game::GainItemHelper;
    auto target = [&](const char* name) -> Target& {
        host::Ref<host::Node> node = host::Node::Create(name, &driver.Stage());
        return node->AddComponent<Target>();
    };
    Target& play = target("PlayButton");
    Target& spin = target("DailySpinPopup");
    Target& other = target("Other");
    int registered = 0;
    // The subscription is kept in a local so that the counter stays connected for the length of
    // the test.
    host::Subscription onRegister = GainItemHelper::OnRegister().Connect([&] { ++registered; });
    GainItemHelper::AddAsListener("PlayButton", play);
    GainItemHelper::AddAsListener("DailySpinPopup", spin);
    // A second target under a taken name is ignored and raises no event, hence two registrations
    // for three calls.
    GainItemHelper::AddAsListener("DailySpinPopup", other);  // the first target stays
    EXPECT_EQ(registered, 2);
    // The popup wins although the play button registered earlier: the order of names for the
    // reward's kind decides, not the order of registration. Once the popup is released, the same
    // reward falls back to the button.
    EXPECT_EQ(GainItemHelper::GetDestination(RewardInfo::FireBall(1).get()), &spin);
    GainItemHelper::ReleaseFromListener("DailySpinPopup");
    EXPECT_EQ(GainItemHelper::GetDestination(RewardInfo::FireBall(1).get()), &play);
    // Coins and lives go only to their counters.
    EXPECT_EQ(GainItemHelper::GetDestination(RewardInfo::Coin(1).get()), nullptr);
    EXPECT_EQ(GainItemHelper::GetDestination(RewardInfo::InfiniteHeart(5).get()), nullptr);
    GainItemHelper::AddAsListener("HeartStatus", other);
    EXPECT_EQ(GainItemHelper::GetDestination(RewardInfo::InfiniteHeart(5).get()), &other);

    host::Ref<host::Node> icon = host::Node::Create("Icon", &driver.Stage());
    host::Task<> flight = GainItemHelper::AnimateGainItem(*icon, RewardInfo::Tornado(1));
    driver.Seconds(1.2);
    ASSERT_TRUE(flight.IsDone());
    EXPECT_EQ(play.arrivals, 1);
    EXPECT_NEAR(glm::distance(icon->WorldPosition(), glm::vec3(2, 5, 0)), 0, 0.01f);
    // The flight ends with the icon shrunk to zero, which is why its scale is set back before the
    // second flight.
    EXPECT_EQ(icon->LocalScale().x, 0);

    // A target that goes while the icon flies is not told.
    icon->SetLocalScale(glm::vec3(1));
    host::Task<> lost = GainItemHelper::AnimateGainItem(*icon, RewardInfo::Tornado(1));
    driver.Seconds(0.5);
    play.GetNode().Destroy();
    driver.Seconds(0.8);
    // The flight must still finish, or whatever awaits it would hang, and it must log no error
    // about the missing target.
    EXPECT_TRUE(lost.IsDone());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// An event button with numbers the test sets.
struct EventButton : game::IEventGainHandler {
    int won = 0, progress = 0, max = 10, completed = 0;
    bool CanAnimation() override { return true; }
    int GetCurrentProgressInGame() override { return won; }
    int GetCurrentProgress() override { return progress; }
    int GetMaxProgress() override { return max; }
    // Already done, so the badge has nothing to wait for here and the times below are its own.
    host::Task<> GainAnimation() override { return host::Task<>::Done(); }
    void OnComplete() override { ++completed; }
};

TEST_F(RewardViewTest, AnEventBadgePopsItsGainThenFillsFromOneShort) {
    host::Ref<host::Node> node = host::Node::Create("Badge", &driver.Stage());
    node->EnsureRect();
    auto& slider = node->AddComponent<host::controls::Slider>();
    auto& bar = node->AddComponent<game::GaugeWithText>();
    bar.slider = &slider;
    host::Ref<host::Node> gain = host::Node::Create("Gain", node.Get());
    gain->EnsureRect();
    host::Ref<host::Node> gainText = host::Node::Create("Text", gain.Get());
    gainText->EnsureRect();
    auto& badge = node->AddComponent<game::EventGainHandler>();
    badge.gauge = &bar;
    badge.gain = gain.Get();
    badge.gainCountText = &gainText->AddComponent<host::text::Label>();
    EventButton button;
    badge.AddHandler(button);
    // The bar starts at the progress less what was won: (5 - 1) / 10 = 0.4, then fills to 0.5.
    // With progress 0 the start would be -0.1 and is held at 0.
    for (const auto& [progress, start] : {std::pair{5, 0.4f}, std::pair{0, 0.0f}}) {
        SCOPED_TRACE(progress);
        button.won = 1;
        button.progress = progress;
        host::Task<> run = badge.GainWithAnimation();
        // Checked before any frame runs, so the start value, the text and the visible badge must
        // all be set within the call itself.
        EXPECT_FLOAT_EQ(slider.Value(), start);
        EXPECT_EQ(badge.gainCountText->GetText(), "+1");
        EXPECT_TRUE(gain->IsActiveSelf());
        driver.Seconds(0.9);  // the badge's pop, before the bar moves
        EXPECT_FLOAT_EQ(slider.Value(), start);
        driver.Seconds(1);
        ASSERT_TRUE(run.IsDone());
        EXPECT_FALSE(gain->IsActiveSelf());
        EXPECT_FLOAT_EQ(slider.Value(), progress / 10.0f);
    }
    // One completion for each of the two runs.
    EXPECT_EQ(button.completed, 2);
}

TEST_F(RewardViewTest, ARewardBubbleStaysUntilThePressAndOnePerParent) {
    host::Ref<host::Node> chest = host::Node::Create("Chest", &driver.Stage());
    chest->EnsureRect();
    game::RewardBubble* first = game::RewardBubble::ShowAsync({RewardInfo::Coin(5)}, {0, 80}, *chest);
    ASSERT_NE(first, nullptr);
    host::Handle<game::RewardBubble> firstLife(first);
    driver.Seconds(0.3);
    EXPECT_EQ(game::RewardBubble::ActiveBubbleCount(), 1);
    game::RewardBubble* second =
        game::RewardBubble::ShowAsync({RewardInfo::Coin(5), RewardInfo::Bomb(1)}, {0, 80}, *chest);
    ASSERT_NE(second, nullptr);
    // The chest now answers with the new bubble, so the bubble that was replaced must not clear
    // the entry of its successor.
    EXPECT_EQ(game::RewardBubble::Of(*chest), second);
    EXPECT_EQ(game::RewardBubble::ActiveBubbleCount(), 1);  // the first went back at once
    driver.Seconds(3);                                      // no press: it stays whatever the time
    EXPECT_TRUE(second->GetNode().IsActiveInHierarchy());
    EXPECT_EQ(second->GetNode().LocalScale().x, 1);
    driver.TapAt({700, 1200});  // anywhere
    driver.Seconds(0.4);
    EXPECT_EQ(game::RewardBubble::ActiveBubbleCount(), 0);
    EXPECT_EQ(game::RewardBubble::Of(*chest), nullptr);
}

TEST_F(RewardViewTest, APreviewOpensOnItsButtonAndHidesAtThePress) {
    host::Ref<host::Node> panel = host::Node::Create("Preview", &driver.Stage());
    panel->EnsureRect();
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    library.Instantiate(RewardDrawer::kPrefab, panel.Get());
    library.Instantiate(RewardDrawer::kPrefab, panel.Get());
    auto& preview = panel->AddComponent<game::RewardPreviewer>();
    driver.Frame();
    // The test never fills this list: the preview has collected the drawers below it by the time a
    // frame has run, so they must be added first.
    ASSERT_EQ(preview.rewardViewer.size(), 2u);
    preview.Setup({RewardInfo::Coin(40)});
    EXPECT_FALSE(preview.IsShown());
    // Setup draws without opening, so the viewers' own flags are read while the preview is hidden.
    // The viewer without a reward is switched off.
    EXPECT_TRUE(preview.rewardViewer[0]->GetNode().IsActiveSelf());
    EXPECT_FALSE(preview.rewardViewer[1]->GetNode().IsActiveSelf());
    EXPECT_EQ(preview.rewardViewer[0]->rewardCount->GetText(), "x40");
    preview.OnClick();
    EXPECT_TRUE(preview.IsShown());
    driver.Seconds(0.3);
    EXPECT_NEAR(panel->LocalScale().x, 1, 0.01f);
    driver.TapAt({20, 20});  // a press anywhere
    EXPECT_FALSE(preview.IsShown());
    // More rewards than viewers are reported, and the viewers there are still drawn.
    log.Clear();
    preview.Setup({RewardInfo::Coin(1), RewardInfo::Bomb(2), RewardInfo::Rocket(3)});
    EXPECT_TRUE(log.Contains("RewardPreviwer"));
    // This viewer was off after the first Setup, and now holds the second of three rewards; the
    // third has no place.
    EXPECT_EQ(preview.rewardViewer[1]->rewardCount->GetText(), "x2");
}

}  // namespace
