// The main page's small parts: the badge binding by name, an event icon's countdown, the tab
// button's landing point and "new" marker, and the transit page that enters a page anew.
#include "game/main_page/main_page_widgets.h"

#include "game/economy/reward_view/gain_item_helper.h"
#include "game/main_page/main_page_tabs.h"
#include "host/text/label.h"
#include "main_page_run.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"
#include "ui/page/page_utility.h"

namespace {

// A bare UI scene: these tests build their own nodes on its canvas and launch no game, so a widget
// meets only what the test puts beside it.
class MainPageWidgetsTest : public test::UiScene {};

// Binding needs both names to exist, letter for letter. "BlueDot" fails beside a good size,
// "Large" fails beside a good type, and "reddot" fails on case alone.
TEST_F(MainPageWidgetsTest, ABadgeIsBoundOnlyToAKindAndSizeThatExist) {
    struct Case {
        const char* type;
        const char* size;
        bool binds;
    };
    for (const Case one :
         {Case{"RedDot", "Small", true}, Case{"GreenDot", "Medium", true}, Case{"BlueDot", "Small", false},
          Case{"RedDot", "Large", false}, Case{"reddot", "Small", false}}) {
        // The capture lives for one case only, so an error logged by a refused name cannot count
        // against the next case.
        test::LogCapture log;
        host::Node& node = Ui("Badge", *canvas, {40, 40});
        auto& badge = node.AddComponent<ui::Badge>();
        auto& assignor = node.AddComponent<game::BadgeDataAssignor>();
        assignor.type = one.type;
        assignor.size = one.size;
        assignor.paths = {"inbox", "shop/free"};
        assignor.isShownCount = true;
        // The names are filled in before this first frame runs, and the result is read only after
        // it.
        Frames(1);
        EXPECT_EQ(assignor.IsBound(), one.binds) << one.type << " " << one.size;
        // A refused binding has to log an error and a good one must log none, so both outcomes are
        // checked by the same comparison.
        EXPECT_EQ(log.Errors().empty(), one.binds) << one.type << " " << one.size;
        if (one.binds) {
            EXPECT_EQ(badge.type.ToString(), one.type);
            EXPECT_EQ(badge.size.ToString(), one.size);
            EXPECT_EQ(badge.paths, (std::vector<std::string>{"inbox", "shop/free"}));
            EXPECT_TRUE(badge.isShownCount);
        } else {
            // The assignor held two paths, so an empty list here shows that a refusal hands
            // nothing over to the badge.
            EXPECT_TRUE(badge.paths.empty());
        }
        node.Destroy();
        Frames(1);
    }
}

// An event whose end the test sets, on a clock the test moves.
struct TimedEvent : game::IEventManager {
    // While this is unset the event offers no timer at all, which differs from a timer that has
    // already run out.
    std::optional<host::DateTime> end;
    host::DateTime GetEventBeginDate() override { return {}; }
    host::DateTime GetEventEndDate() override { return end.value_or(host::DateTime()); }
    bool CanShowEvent() override { return true; }
    std::optional<foundation::CountdownTimer> GetEventTimer() override {
        if (!end) return std::nullopt;
        // A new timer is built from the present end at each call, so a test may set the end after
        // the icon was initialised and then start the timer again.
        return foundation::CountdownTimer(*end, false);
    }
};

// Empty bodies for the two event hooks, which leaves the countdown of the base class as the thing
// under test.
struct CountingIcon : game::EventIconStatus {
    void OnClickEventIcon() override {}
    void UpdateEventIcon(bool) override {}
};

class EventIconStatusTest : public test::UiScene {
  protected:
    EventIconStatusTest() {
        host::Node& node = Ui("Icon", *canvas, {100, 100});
        icon = &node.AddComponent<CountingIcon>();
        host::Node& text = Ui("Timer", node, {100, 40});
        label = &text.AddComponent<host::text::Label>();
        // A marker text: if it is still there later, the icon never wrote to the label.
        label->SetText("untouched");
        icon->timerText = label;
    }
    host::DateTime now = host::DateTime(2026, 12, 28, 12, 0, 0);
    // The clock reads now through this at each call, so assigning now moves the time. Declared
    // after now, it is also destroyed before it.
    host::Clock::Override clock{{.utcTicks = [this] { return now.Ticks(); }}};
    TimedEvent event;
    CountingIcon* icon = nullptr;
    host::text::Label* label = nullptr;
};

TEST_F(EventIconStatusTest, WithoutATimerNothingRunsAndAnEndedTimerHidesTheIconAtOnce) {
    icon->InitEventIconStatus(event);
    Frames(2);
    EXPECT_FALSE(icon->IsTimerRunning());
    EXPECT_EQ(label->GetText(), "untouched");
    EXPECT_TRUE(icon->GetNode().IsActiveSelf());

    // The end lies an hour in the past, so the icon is hidden without a countdown text ever being
    // written.
    event.end = now.AddHours(-1);
    icon->StartTimer();
    Frames(2);
    EXPECT_FALSE(icon->GetNode().IsActiveSelf());
    EXPECT_EQ(label->GetText(), "untouched");
}

// The numbers: 49 hours are left at the start, giving "2 days". After 36 hours 13 remain, which
// the day format shows as "0 days" instead of changing to hours. Another 24 hours pass the end by
// 11, and the icon goes.
TEST_F(EventIconStatusTest, TheFormatChosenAtTheStartHoldsForTheWholeCountdown) {
    event.end = now.AddDays(2).AddHours(1);
    icon->InitEventIconStatus(event);
    Frames(2);
    EXPECT_EQ(label->GetText(), "2 days");
    now = now.AddDays(1.5);  // less than a day left
    // Moving the clock writes nothing by itself; the label is read only after the icon has had
    // many more frames to refresh it.
    Frames(70);
    EXPECT_EQ(label->GetText(), "0 days");
    EXPECT_TRUE(icon->IsTimerRunning());
    now = now.AddDays(1);
    Frames(70);
    EXPECT_FALSE(icon->GetNode().IsActiveSelf()) << "the time is up";
}

TEST_F(MainPageWidgetsTest, ATabButtonsMarkShowsWhenAFlightEndsAndGoesWhenTheNestTabIsFocused) {
    host::Node& button = Ui("Nest", *canvas, {120, 128});
    auto& tab = button.AddComponent<game::MainPageTabButton>();
    tab.tabType = "Nest";
    auto& animated = button.AddComponent<game::AnimatableMainPageTabButton>();
    host::Node& marker = Ui("New", button, {40, 40});
    host::Node& dest = Ui("Dest", button, {10, 10}, {0, 30});
    animated.parent = &tab;
    animated.newBadgeObject = &marker;
    animated.gainDestPosition = &dest;
    Frames(1);
    // A button whose tab type is "Nest" is found under the key "NestTab" once its first frame has
    // run.
    EXPECT_EQ(game::GainItemHelper::Find("NestTab"), &animated);
    EXPECT_FALSE(marker.IsActiveSelf());
    // Gains land on the separate destination node, set 30 units off the button, and not on the
    // button's own position.
    EXPECT_EQ(animated.GetDestPos(), dest.WorldPosition());

    // The end of a flight is called directly, and the tab's signal is emitted by hand below, so no
    // flight or tap has to be played.
    animated.OnWillEnd();
    EXPECT_TRUE(marker.IsActiveSelf());
    tab.onClickTabOrSwipeAfter.Emit(game::MainPageTabType::Home);
    EXPECT_TRUE(marker.IsActiveSelf()) << "another tab leaves the mark";
    tab.onClickTabOrSwipeAfter.Emit(game::MainPageTabType::Nest);
    EXPECT_FALSE(marker.IsActiveSelf());

    // A button switched off is no longer found as a target under its key.
    button.SetActive(false);
    EXPECT_EQ(game::GainItemHelper::Find("NestTab"), nullptr);
}

// The transit needs real pages to move between, so these tests run in the launched game.
class EmptyPageTest : public main_page_test::MainPageRun {};

TEST_F(EmptyPageTest, TheTransitPageEntersTheMainPageAnewAMomentLater) {
    Launch(3);
    const int entries = game::MainPage::PageEnterCount();
    ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    // The transit page has to be seen first: without this wait, the one for the main page could be
    // met by the page that was open from the start.
    ASSERT_TRUE(FramesUntil([] {
        auto* page = ui::PageManager::Instance().CurrentPage();
        return page && page->GetName() == game::EmptyPage::kName;
    }));
    ASSERT_TRUE(WaitForPage()) << Why();
    // Counted from the value before the change: passing through the transit page makes exactly one
    // new entry.
    EXPECT_EQ(game::MainPage::PageEnterCount(), entries + 1);
    EXPECT_EQ(Text(std::string(main_page_test::kPlayButton) + "/Title"), "Level 4");
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(EmptyPageTest, ThePageToGoOnToMayBeNamedByALiteral) {
    // A string literal reaches the page as a character pointer; it used to strand the player on
    // the empty page with an error.
    Launch(3);
    const int entries = game::MainPage::PageEnterCount();
    ui::PageUtility::Change(game::EmptyPage::kName, game::MainPage::kName);
    // As above, the transit page must be current before the wait for the main page means anything.
    ASSERT_TRUE(FramesUntil([] {
        auto* page = ui::PageManager::Instance().CurrentPage();
        return page && page->GetName() == game::EmptyPage::kName;
    }));
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_EQ(game::MainPage::PageEnterCount(), entries + 1);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// A finger's drag on the level map scrolls it, unless another finger is down: the second finger
// makes it a pinch, whose moves leave the map where it is until one finger is left again.
TEST_F(MainPageWidgetsTest, TheLevelMapScrollsUnderOneFingerOnly) {
    using Type = host::render::PlatformEvent::Type;
    host::Node& view = Ui("LevelMap", *canvas, {600, 600});
    view.AddComponent<host::render::UiImage>();
    view.AddComponent<host::render::RectMask>();
    auto& map = view.AddComponent<game::LevelScrollRect>();
    // Without inertia the map stops with the finger, so the offsets read afterwards do not drift.
    map.inertia = false;
    host::Node& content = Ui("Levels", view, {600, 3000});
    content.AddComponent<host::render::UiImage>();
    // Anchored and pivoted at the top centre, the content has offset 0 at the top of the list, and
    // the offset grows as the content moves up.
    content.rect->anchorMin = content.rect->anchorMax = {0.5f, 1};
    content.rect->pivot = {0.5f, 1};
    map.content = &content;
    Frames(2);
    auto drag = [&](std::int64_t finger, glm::vec2 from, glm::vec2 to) {
        Send(Type::PointerDown, from, finger);
        for (int i = 1; i <= 5; ++i) {
            // The division is in floating point; with whole numbers each step before the last
            // would stay at the start. A drag of 200 moves 40 per step.
            Send(Type::PointerMove, from + (to - from) * (i / 5.0f), finger);
            Frames(1);
        }
        Send(Type::PointerUp, to, finger);
        Frames(1);
    };
    auto at = [&] { return content.rect->anchoredPosition.y; };

    // Pointer y runs downward, so going from 900 to 700 pushes the content up and raises the
    // offset.
    drag(1, {360, 900}, {360, 700});
    const float afterOne = at();
    // The bound lies below the 200 of finger travel, so the test does not demand an exact match.
    EXPECT_GT(afterOne, 150);

    // A pinch: both fingers move, neither scrolls the map.
    Send(Type::PointerDown, {200, 900}, 2);
    // The second finger is down before either one moves, so no move here belongs to a single
    // finger.
    Send(Type::PointerDown, {500, 800}, 1);
    for (int i = 1; i <= 5; ++i) {
        Send(Type::PointerMove, {200, 900 - 60.0f * i}, 2);
        Send(Type::PointerMove, {500, 800 - 40.0f * i}, 1);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(at(), afterOne);
    Send(Type::PointerUp, {200, 600}, 2);
    Send(Type::PointerUp, {500, 600}, 1);
    Frames(1);
    // Checked again after both fingers are lifted: letting go must not make the map jump either.
    EXPECT_FLOAT_EQ(at(), afterOne);

    // One finger again: it scrolls as before.
    drag(1, {360, 900}, {360, 700});
    // Measured from the offset after the first drag, since the map goes on from where it stood.
    EXPECT_GT(at(), afterOne + 150);
}

TEST_F(MainPageWidgetsTest, ALevelEntryStartsWithItsStarsHidden) {
    host::Node& row = Ui("Stars", *canvas, {300, 100});
    auto& holder = row.AddComponent<game::LevelStarHolder>();
    for (const char* name : {"Star1", "Star2", "Star3"})
        holder.stars.emplace_back(&Ui(name, row, {90, 90}));
    holder.stars.emplace_back();  // an unset star is passed over
    holder.InitLevelStarHolder(12);
    for (const auto& star : holder.stars) {
        // The check skips the unset fourth entry, which InitLevelStarHolder had to get past as
        // well.
        if (star) EXPECT_FALSE(star->IsActiveSelf()) << star->name;
    }
}

TEST_F(MainPageWidgetsTest, ABackgroundFollowsItsRootEachFrame) {
    host::Node& root = Ui("Root", *canvas, {100, 100});
    host::Node& backdrop = Ui("Backdrop", *canvas, {720, 1280});
    auto& loader = backdrop.AddComponent<game::BackgroundLoader>();
    Frames(1);  // nothing to follow yet: it stays
    EXPECT_EQ(backdrop.WorldPosition(), glm::vec3(0));
    loader.rootTr = &root;
    // Two positions in turn, because a single one would also pass if the loader copied its root's
    // place just once.
    for (const glm::vec3 at : {glm::vec3(1.5f, -2, 0), glm::vec3(-3, 4, 0)}) {
        root.SetWorldPosition(at);
        Frames(1);
        EXPECT_EQ(backdrop.WorldPosition(), at);
    }
    root.Destroy();
    Frames(2);  // its root gone, it stays where it was
    EXPECT_EQ(backdrop.WorldPosition(), glm::vec3(-3, 4, 0));
}

}  // namespace
