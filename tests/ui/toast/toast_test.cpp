/*
 * Checks the two kinds of toast: the single on-screen message, which is reused and restarted by
 * each new call, and the pooled one, which rises from a parent and is then returned. The fixture
 * puts a button under the on-screen toast to count taps that get through. Showing a toast sets its
 * text and starting pose at once, and the animation then advances with the frames the tests run,
 * sixty to the second.
 */
#include "ui/toast/toast.h"

#include <gtest/gtest.h>

#include "host/controls/selectable.h"
#include "host/text/label.h"
#include "support/ui_scene.h"

namespace {

using ui::MessageType;
using ui::ToastMessageSystem;

// The subscriptions are declared last and so are destroyed first, which disconnects the click
// handler before the counter it writes to is gone.
class ToastTest : public test::UiScene {
  protected:
    ToastTest() {
        auto& button = Ui("Tap", *canvas, {300, 300});
        button.AddComponent<host::render::UiImage>();
        subscriptions += button.AddComponent<host::controls::Button>().onClick.Connect([this] { ++taps; });
        toast = ToastMessageSystem::Instance();
    }
    std::string Text() { return toast->messageText->GetText(); }
    bool Shown() { return toast->messageRoot->IsActiveInHierarchy(); }
    float Y() { return toast->messageRoot->rect->anchoredPosition.y; }
    // The half rounds to the nearest frame, so 1.15 s gives 69 frames even if the product falls
    // just short of that.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    ToastMessageSystem* toast = nullptr;
    int taps = 0;
    host::Subscriptions subscriptions;
};

TEST_F(ToastTest, MessageKindsTakeTheirSubMessage) {
    ASSERT_TRUE(toast);
    struct Case {
        MessageType type;
        const char* sub;
        const char* shown;
    };
    // A sub-message takes the place of {0}, so 25 gives level 25. A message without a placeholder
    // drops what it is given.
    for (const auto& [type, sub, shown] : {
             Case{MessageType::MustOpenLevel, "25", "It will open at level 25"},
             Case{MessageType::LivesAreFull, "", "Your lives are full"},
             Case{MessageType::MustOpenLevel, "", "It will open at level {0}"},
             Case{MessageType::TeamIsFull, "ignored", "This clan is full"},
         }) {
        ToastMessageSystem::ShowMessage(type, sub);
        EXPECT_EQ(Text(), shown);
    }
}

TEST_F(ToastTest, PopsRisesFadesAndGoesWithoutBlockingTaps) {
    EXPECT_FALSE(Shown());
    ToastMessageSystem::ShowMessage(MessageType::NetworkIsUnstable);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Y(), -50);
    // The toast is active although its scale is zero, so Shown tells whether the node is switched
    // on, not whether it can be seen.
    EXPECT_EQ(toast->messageRoot->LocalScale().x, 0);

    Tap({360, 640});  // the toast lies over the button
    app.RunFrame();
    EXPECT_EQ(taps, 1);

    Seconds(1.15);  // popped and risen
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_FLOAT_EQ(toast->messageRoot->LocalScale().x, 1);
    EXPECT_TRUE(Shown());
    Seconds(0.8);
    EXPECT_FALSE(Shown());
}

TEST_F(ToastTest, ANewToastReplacesTheOneOnScreen) {
    ToastMessageSystem::ShowMessage(MessageType::LivesAreFull);
    Seconds(0.4);
    // The first toast must have left its starting height, or the reset checked below would prove
    // nothing.
    ASSERT_GT(Y(), -50);
    ToastMessageSystem::ShowMessage(MessageType::TeamIsFull);
    EXPECT_EQ(Y(), -50);
    EXPECT_EQ(toast->messageRoot->LocalScale().x, 0);
    // The first one's end would have come by now; its hiding never runs.
    Seconds(1.6);
    // The second toast is 1.6 s old here, while the first would be 2.0 s old, an age at which the
    // test above finds a toast gone.
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Text(), "This clan is full");
    Seconds(0.4);
    EXPECT_FALSE(Shown());
}

// A toast of two or three lines gets a backing tall enough for its lines at their own size; a
// one-line toast keeps the backing it was drawn with.
TEST_F(ToastTest, TheBackingGrowsToTheLinesOfItsText) {
    const float oneLine = [&] {
        toast->ShowMessage("Copied", 0);
        return toast->messageRoot->LocalRect().size.y;
    }();
    // Starting from the one-line height makes the first text exceed that height and the second
    // text exceed the first.
    float previous = oneLine;
    for (const char* text : {"Your request is pending for arrival",
                             "Your inbox is full!\nYou already have\nmore than 10 lives!"}) {
        toast->ShowMessage(text, 0);
        const auto& layout = toast->messageText->Layout();
        EXPECT_GT(layout.lineCount, 1) << text;
        EXPECT_FALSE(layout.overflows) << text;
        // The size used equals the style's size, so the text was given room and not shrunk to fit.
        EXPECT_FLOAT_EQ(layout.usedSize, toast->messageText->GetStyle().size) << text;
        const float height = toast->messageRoot->LocalRect().size.y;
        EXPECT_GT(height, previous) << text;
        previous = height;
    }
    // Going back to a short text shows that the height is worked out anew and does not stay at the
    // tallest so far.
    toast->ShowMessage("Copied", 0);
    EXPECT_FLOAT_EQ(toast->messageRoot->LocalRect().size.y, oneLine);
}

TEST_F(ToastTest, APooledToastRisesFromItsParentAndGoesBack) {
    auto& parent = Ui("Panel", *canvas, {400, 400});
    auto* item = ui::ToastMessageAnim::Show("Name changed successfully", &parent);
    ASSERT_TRUE(item);
    // The node is kept by handle because the checks below go on after the toast has finished with
    // it.
    host::Handle<host::Node> node = &item->GetNode();
    EXPECT_EQ(item->messageText->GetText(), "Name changed successfully");
    EXPECT_TRUE(foundation::Pool::IsOccupied(*node));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(item->scaleRoot->LocalScale().x, 1);
    EXPECT_GT(item->scaleRoot->LocalPosition().y, 0);
    // After 1.1 s in all the toast has gone back to the pool without a call from the test.
    Seconds(0.6);
    EXPECT_FALSE(foundation::Pool::IsOccupied(*node));

    // The same object comes out again, reset to the start.
    auto* again = ui::ToastMessageAnim::Show("This clan is full", &parent);
    EXPECT_EQ(&again->GetNode(), node.Get());
    // No frame has run since the second Show, so the height left over from the first rise must be
    // cleared by the call itself.
    EXPECT_EQ(again->scaleRoot->LocalPosition().y, 0);
}

}  // namespace
