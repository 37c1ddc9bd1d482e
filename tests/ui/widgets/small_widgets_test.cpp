/*
 * Runs small UI widgets in a live test scene: a gauge, a countdown label, a sprite table, a click
 * relay and a button whose label changes material. The fixtures build their nodes in the
 * constructor and keep pointers to the components, which the tests then change and read back. A
 * glide and the end of a timer need Frames to move on, while an instant gauge update, a newly set
 * timer and a button switch show at once. The timer fixture also replaces the UTC clock with its
 * own field.
 */
#include "ui/widgets/small_widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/time/countdown_timers.h"
#include "host/core/date_time.h"
#include "host/text/label.h"
#include "support/log_capture.h"
#include "support/ui_scene.h"

namespace {

// The sprite, click and button tests further down run on this fixture too, but they leave the
// gauge alone and need only the scene.
class GaugeTest : public test::UiScene {
  protected:
    GaugeTest() {
        host::Node& bar = Ui("Gauge", *canvas, {500, 40});
        fill = &bar.AddComponent<ui::SlicedFilledImage>();
        marker = &Ui("Marker", bar, {30, 30});
        gauge = &bar.AddComponent<ui::GaugeHandler>();
        gauge->gaugeForeground = fill;
        gauge->gaugeIndicator = marker;
        // A straight curve lets the expected scales be worked out by hand.
        gauge->sideSmoothCurve = host::Curve::Linear();  // the scale near an end is t itself
        // The fields are filled before the first frame, so they are in place for anything the
        // components read as they start.
        Frames(1);
    }
    ui::SlicedFilledImage* fill = nullptr;
    host::Node* marker = nullptr;
    ui::GaugeHandler* gauge = nullptr;
};

TEST_F(GaugeTest, TheMarkerRidesTheFillAndShrinksNearEitherEnd) {
    struct Case {
        float fill, x, scale;
    };
    // The bar is 500 wide, so x is the fill times 500: 0.02 gives 10 and 0.98 gives 490. Both lie
    // 10 units from an end and show half scale. The middle shows full scale, and exactly on an end
    // the marker shrinks to nothing.
    const std::vector<Case> cases = {
        {0.02f, 10, 0.5f}, {0.98f, 490, 0.5f}, {0.5f, 250, 1}, {0, 0, 0}, {1, 500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        gauge->UpdateGauge(c.fill, true);
        EXPECT_NEAR(marker->rect->anchoredPosition.x, c.x, 1e-3f);
        EXPECT_NEAR(marker->LocalScale().x, c.scale, 1e-4f);
        EXPECT_NEAR(marker->LocalScale().y, c.scale, 1e-4f);
        // Only x and y shrink; z stays 1 even where the other two are 0.
        EXPECT_FLOAT_EQ(marker->LocalScale().z, 1);
    }
    gauge->UpdateGauge(1.5f, true);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 1) << "the fill is clamped";
}

TEST_F(GaugeTest, RisesGlideInAndEndOnTheTargetWhileALowerValueIsTakenAtOnce) {
    gauge->UpdateGauge(0.2f, true);
    // The second argument false asks for a glide, while true sets the fill within the call.
    gauge->UpdateGauge(0.8f, false);
    Frames(1);
    // After one frame the fill must lie strictly between start and target, which rules out both a
    // jump and a glide that has not begun.
    EXPECT_GT(gauge->FillAmount(), 0.2f);
    EXPECT_LT(gauge->FillAmount(), 0.8f);
    Frames(60);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 0.8f);
    EXPECT_FALSE(gauge->IsGliding());

    gauge->UpdateGauge(0.3f, false);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 0.3f) << "a lower target is taken in the same step";
}

TEST_F(GaugeTest, AGlideCutShortByDeactivationDoesNotBlockTheNextOne) {
    gauge->UpdateGauge(0, true);
    gauge->UpdateGauge(1, false);
    Frames(2);
    gauge->GetNode().SetActive(false);
    gauge->GetNode().SetActive(true);
    // No frame runs between switching back on and this read, so it holds the fill at which the cut
    // glide stopped. The next call asks for the same target, 1, and must still start a glide.
    const float stopped = gauge->FillAmount();
    gauge->UpdateGauge(1, false);
    Frames(1);
    EXPECT_GT(gauge->FillAmount(), stopped) << "a new glide runs";
    Frames(60);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 1);
}

// ---- countdown label

class TimerHolderTest : public test::UiScene {
  protected:
    TimerHolderTest() {
        label = &Ui("Time", *canvas, {300, 60}).AddComponent<host::text::Label>();
        holder = &label->GetNode().AddComponent<ui::TimerHolder>();
        holder->timerText = label;
    }
    // The timer holds an absolute end, so the remaining time shrinks when now moves forward.
    std::shared_ptr<foundation::CountdownTimer> EndingIn(host::TimeSpan span) {
        return std::make_shared<foundation::CountdownTimer>(now + span, false);
    }
    host::DateTime now = host::DateTime(2026, 12, 28, 12, 0, 0);
    // The lambda reads now on each call, so assigning to now moves the clock. Keep now declared
    // above it: members are built in order and destroyed in reverse, so now outlives the override.
    host::Clock::Override clock{{.utcTicks = [this] { return now.Ticks(); }}};
    host::text::Label* label = nullptr;
    ui::TimerHolder* holder = nullptr;
};

TEST_F(TimerHolderTest, ShowsTheRemainingTimeInTheDefaultFormat) {
    struct Case {
        host::TimeSpan left;
        const char* shown;
    };
    // At most two units are shown, and a second unit of zero is dropped: 3 h 0 min gives 3h, while
    // 3 h 5 min gives 3h 5m.
    const std::vector<Case> cases = {
        {host::TimeSpan::FromHours(3), "3h"},
        {host::TimeSpan::FromMinutes(59) + host::TimeSpan::FromSeconds(5), "59m 5s"},
        {host::TimeSpan::FromDays(1), "1d"},
        {host::TimeSpan::FromDays(2) + host::TimeSpan::FromHours(5), "2d 5h"},
        {host::TimeSpan::FromHours(3) + host::TimeSpan::FromMinutes(5), "3h 5m"},
    };
    for (const Case& c : cases) {
        holder->SetTimer(EndingIn(c.left));
        EXPECT_EQ(label->GetText(), c.shown);
    }
    holder->TimerOff();
    EXPECT_EQ(label->GetText(), "--:--:--");
}

TEST_F(TimerHolderTest, AnEndedTimerRunsItsCallbackOnceAndShowsFinished) {
    int ended = 0;
    // The formatter returns a pattern, not the finished text: ss is the seconds in two digits and
    // the quoted s is literal, so 2 s left reads 02s.
    holder->SetTimer(
        EndingIn(host::TimeSpan::FromSeconds(2)), [&] { ++ended; },
        [](host::TimeSpan) { return std::string("ss's'"); });
    EXPECT_EQ(label->GetText(), "02s");
    EXPECT_FALSE(holder->IsDone());
    // Three seconds pass on a timer of two, so the end is already behind when the next frame
    // looks.
    now = now + host::TimeSpan::FromSeconds(3);
    // Several frames run after the end, so a callback repeated on each frame would be counted more
    // than once.
    Frames(3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(label->GetText(), "Finished");
    EXPECT_TRUE(holder->IsDone());
}

// ---- sprite table, click relay, custom button

TEST_F(GaugeTest, TheSpriteTableFindsByNameAndTheLaterOfTwoWins) {
    host::render::Sprite first, second, other;
    first.name = second.name = "star";
    other.name = "moon";
    auto& table = ui::SpriteCollection::Instance();
    table.sprites = {&first, &other, &second};
    EXPECT_EQ(ui::SpriteCollection::GetSprite("star"), &second);
    EXPECT_EQ(ui::SpriteCollection::GetSprite("moon"), &other);
    // The capture starts before the failing lookup, whose message has to name the missing sprite.
    test::LogCapture log;
    EXPECT_EQ(ui::SpriteCollection::GetSprite("sun"), nullptr);
    EXPECT_TRUE(log.Contains("스프라이트가 존재하지 않음: sun"));
}

class Listener : public host::Component, public ui::IOnObjectClickListener {
  public:
    int clicks = 0;
    void OnClickObject() override { ++clicks; }
};

TEST_F(GaugeTest, ClicksOnAnObjectReachTheNearestListenerAboveIt) {
    host::Node& holderNode = Ui("Card", *canvas, {400, 400});
    auto& listener = holderNode.AddComponent<Listener>();
    host::Node& icon = Ui("Icon", holderNode, {200, 200});
    icon.AddComponent<host::render::UiImage>();
    auto& relay = icon.AddComponent<ui::OnObjectClickHandler>();
    host::Node& loose = Ui("Loose", *canvas, {100, 100}, {300, 500});
    loose.AddComponent<host::render::UiImage>();
    auto& lost = loose.AddComponent<ui::OnObjectClickHandler>();
    Frames(1);
    EXPECT_EQ(relay.listener, &listener);
    EXPECT_EQ(lost.listener, nullptr);
    // The icon is centred on the canvas, at screen point (360, 640). The loose node is offset by
    // (300, 500), and screen y runs downwards, so its centre is (360 + 300, 640 - 500) = (660,
    // 140).
    Tap({360, 640});
    EXPECT_EQ(listener.clicks, 1);
    Tap({660, 140});  // on the loose one: nothing to tell, nothing happens
    EXPECT_EQ(listener.clicks, 1);
}

TEST_F(GaugeTest, ACustomButtonsLabelTakesTheDisabledMaterial) {
    host::Node& node = Ui("Buy", *canvas, {200, 80});
    node.AddComponent<host::render::UiImage>();
    auto& label = Ui("Label", node, {200, 80}).AddComponent<host::text::Label>();
    auto& button = node.AddComponent<ui::CustomButton>();
    button.targetText = &label;
    button.SetInteractable(false);
    EXPECT_EQ(label.material, "Greyscale");
    button.SetInteractable(true);
    EXPECT_EQ(label.material, "Default");
}

}  // namespace
