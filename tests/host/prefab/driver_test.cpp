/*
 * Exercises the driver, which plays a game by node paths and screen points, against a menu and a
 * popup built from prefab text. Calls such as Tap, WaitFor and Click return false when they fail
 * and leave the reason in Error(), which the tests match. DriverTest works without a window and
 * steps the clock itself, so closing a popup is followed by a frame before the test looks for the
 * result. DrawingDriverTest opens an offscreen window to read pixels back and to send clicks
 * through the window's queue, and skips its tests where no window opens.
 */
#include "host/prefab/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/controls/selectable.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/font.h"

namespace {

using host::Node;
using host::Ref;
using host::drive::Driver;
using host::prefab::PrefabError;
using host::prefab::PrefabLibrary;

// Button.onClick sets a field on the button inside the included widget. Its value names an action,
// which the fixture registers for RulesPopup, the component on the root node.
constexpr const char* kRulesPopup = R"(<prefab>
  <node name="Rules" size="600,700">
    <include prefab="widgets/panel" anchors="stretch"/>
    <include prefab="widgets/button_close" name="Close" anchoredPosition="280,330" Button.onClick="Close"/>
    <RulesPopup/>
  </node>
</prefab>)";

// A menu as the game writes one: its button opens a popup, which the back key or its own close
// button shuts again.
struct RulesPopup : host::Component {
    // Can run from inside the click of a button that sits under this very node. The tests step a
    // frame before they expect the node to be gone.
    void Close() { GetNode().Destroy(); }
};

struct Menu : host::Component {
    // Counts calls to Open and never goes down when a popup closes, so tests compare it before and
    // after a tap.
    int opened = 0;
    host::Subscription back;
    void Open() {
        ++opened;
        auto& library = host::App::Get().Service<PrefabLibrary>();
        std::vector<PrefabError> errors;
        // The returned Ref ends with this statement. The popup lives on as a child of the menu's
        // parent, which makes it a sibling of the menu, found at Canvas/Rules.
        host::Handle<Node> popup =
            library.InstantiateText(kRulesPopup, "rules.xml", GetNode().Parent(), &errors).Get();
        // The lambda keeps a handle and tests it, because the popup may already have gone through
        // its own close button when the back key comes.
        back = host::App::Get().Service<host::input::InputSystem>().onBack.Connect([popup] {
            if (popup) popup->GetComponent<RulesPopup>()->Close();
        });
    }
};

// Play is the one button to tap. Hidden is inactive, and Away stands 2000 units to the side of a
// screen 720 wide, so each gives a tap its own reason to fail. Name holds the text field for the
// typing test.
constexpr const char* kMenu = R"(<prefab>
  <node name="Menu" anchors="stretch">
    <include prefab="widgets/button_green" name="Play" anchoredPosition="0,-200" Label.text="Rules" Button.onClick="Open"/>
    <node name="Hidden" active="false" size="100,100"><UiImage/></node>
    <node name="Away" anchoredPosition="2000,0" size="100,100"><UiImage/></node>
    <node name="Name" anchoredPosition="0,200" size="500,100">
      <UiImage colour="#ffffff"/>
      <TextField/>
    </node>
    <Menu/>
  </node>
</prefab>)";

class DriverTest : public ::testing::Test {
  protected:
    // Runs before any prefab text is built, because the tags <Menu/> and <RulesPopup/> and the
    // onClick names are looked up among what is registered here.
    DriverTest() {
        auto& registry = driver.GetApp().Service<PrefabLibrary>().GetRegistry();
        registry.Add<Menu>("Menu").Action("Open", [](Menu& menu) { menu.Open(); });
        registry.Add<RulesPopup>("RulesPopup").Action("Close", [](RulesPopup& popup) { popup.Close(); });
    }
    // Puts the menu on the stage and answers its handler.
    Menu& ShowMenu() {
        std::vector<PrefabError> errors;
        Node& canvas = driver.Stage();
        Ref<Node> menu =
            driver.GetApp().Service<PrefabLibrary>().InstantiateText(kMenu, "menu.xml", &canvas, &errors);
        // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(menu) << (errors.empty() ? "" : errors.front().ToString());
        driver.Frame();
        // The local Ref ends here; the menu stays alive as a child of the canvas, so the reference
        // holds for the rest of the test.
        return *menu->GetComponent<Menu>();
    }
    Driver driver;
};

TEST_F(DriverTest, TapOpensAPopupAndTheBackKeyClosesIt) {
    Menu& menu = ShowMenu();
    ASSERT_TRUE(driver.Tap("Canvas/Menu/Play")) << driver.Error();
    EXPECT_EQ(menu.opened, 1);
    ASSERT_TRUE(driver.WaitFor("Canvas/Rules", 1)) << driver.Error();
    driver.Back();
    driver.Frame();
    EXPECT_EQ(driver.Find("Canvas/Rules"), nullptr);
    // The button takes taps again once the popup is gone; then its close button shuts it.
    ASSERT_TRUE(driver.Tap("Play")) << driver.Error();
    EXPECT_EQ(menu.opened, 2);
    // The second way to close: the click runs the action Close on RulesPopup, with no back key
    // involved.
    ASSERT_TRUE(driver.Tap("Canvas/Rules/Close")) << driver.Error();
    driver.Frame();
    EXPECT_EQ(driver.Find("Rules"), nullptr);
}

TEST_F(DriverTest, ATapThatCannotLandSaysWhyAndPressesNothing) {
    Menu& menu = ShowMenu();
    // Leaves the popup open on purpose, so that Play is covered for the first case below.
    ASSERT_TRUE(driver.Tap("Play")) << driver.Error();
    ASSERT_EQ(menu.opened, 1);
    struct Case {
        const char* path;
        const char* expected;
    };
    // The first case pins the whole message, with the node in the way and the point tried. Play
    // stands 200 below the centre, so its y is 640 + 200 = 840, and the 700 high popup reaches
    // from 290 to 990. The other cases look for a part of the message.
    const Case cases[] = {
        {"Canvas/Menu/Play", "Canvas/Menu/Play: covered by Canvas/Rules/Panel at (360, 840)"},
        {"Canvas/Menu/Nowhere", "no such node"},
        {"Canvas/Menu/Hidden", "not active"},
        {"Canvas/Menu/Away", "off screen"},
    };
    for (const auto& test : cases) {
        EXPECT_FALSE(driver.Tap(test.path)) << test.path;
        EXPECT_NE(driver.Error().find(test.expected), std::string::npos) << driver.Error();
    }
    // Still the one tap from the start: none of the failed taps reached the button.
    EXPECT_EQ(menu.opened, 1);
}

// The handle is passed by value, so the coroutine keeps its own copy over the delay, and it is
// tested afterwards because the node may be gone by then.
host::Task<> ShowAfterHalfASecond(host::Handle<Node> node) {
    co_await host::Delay(0.5);
    if (node) node->SetActive(true);
}

TEST_F(DriverTest, WaitForStepsTheClockUntilTheNodeShowsOrTimeRunsOut) {
    ShowMenu();
    // Find answers inactive nodes too, whereas WaitFor below holds out until the node is shown.
    Node* hidden = driver.Find("Canvas/Menu/Hidden");
    ASSERT_NE(hidden, nullptr);
    auto& app = driver.GetApp();
    // Nothing has been started that would show the node, so the wait must use up its quarter
    // second and fail.
    EXPECT_FALSE(driver.WaitFor("Canvas/Menu/Hidden", 0.25));
    EXPECT_NE(driver.Error().find("not shown after 0.25 s"), std::string::npos) << driver.Error();

    app.Tasks().Start(ShowAfterHalfASecond(hidden));
    // Read after the failed wait, so that its quarter second does not count.
    const double start = app.Time().time;
    ASSERT_TRUE(driver.WaitFor("Canvas/Menu/Hidden", 2)) << driver.Error();
    // The wait ends when the node shows, not at its limit of 2 seconds. The slack is two frames at
    // 60 to the second, about 0.033 s.
    EXPECT_NEAR(app.Time().time - start, 0.5, 2.0 / 60);
    driver.Seconds(1);
    EXPECT_NEAR(app.Time().time - start, 1.5, 2.0 / 60);
}

TEST_F(DriverTest, TypedTextReachesTheFieldThatWasTapped) {
    ShowMenu();
    ASSERT_TRUE(driver.Tap("Canvas/Menu/Name")) << driver.Error();
    driver.Type("Mia");
    // A second call adds to the text already there and does not replace it.
    driver.Type(" K");
    EXPECT_EQ(driver.Find("Canvas/Menu/Name")->GetComponent<host::controls::TextField>()->Text(), "Mia K");
}

// Records the drag it is given, in world units.
struct DragProbe : host::Component,
                   host::input::IBeginDragHandler,
                   host::input::IDragHandler,
                   host::input::IEndDragHandler {
    int begun = 0, ended = 0;
    // The sum of the steps between events, so it comes to the travel the drag handler was told of,
    // not a position.
    glm::vec2 moved{0, 0};
    void OnBeginDrag(host::input::PointerEvent&) override { ++begun; }
    void OnDrag(host::input::PointerEvent& event) override { moved += event.delta; }
    void OnEndDrag(host::input::PointerEvent&) override { ++ended; }
};

TEST_F(DriverTest, DragMovesThePointerAcrossFramesFromPressToRelease) {
    Node& canvas = driver.Stage();
    Ref<Node> pad = Node::Create("Pad", &canvas);
    pad->EnsureRect().sizeDelta = {600, 600};
    // DragProbe draws nothing itself, so the image gives the pointer something to hit.
    pad->AddComponent<host::render::UiImage>();
    auto& probe = pad->AddComponent<DragProbe>();
    driver.Frame();
    const glm::vec2 from = driver.ScreenPoint(*pad);
    // 200 pixels right and 100 up the screen should come to about (2, 1) in world units. Begin and
    // end must each arrive once, however many steps lie between.
    ASSERT_TRUE(driver.Drag(from, from + glm::vec2(200, -100), 8));
    EXPECT_EQ(probe.begun, 1);
    EXPECT_EQ(probe.ended, 1);
    // Screen y runs down and world y up; the reference screen is 100 pixels to the world unit.
    EXPECT_NEAR(probe.moved.x, 2.0f, 0.2f);
    EXPECT_NEAR(probe.moved.y, 1.0f, 0.2f);
}

// Counts the clicks that reach a piece in the world.
struct ClickProbe : host::Component, host::input::IPointerClickHandler {
    int clicks = 0;
    void OnPointerClick(host::input::PointerEvent&) override { ++clicks; }
};

TEST_F(DriverTest, TapsReachPiecesInTheWorldThroughTheCamera) {
    host::Scene* scene = driver.Stage().GetScene();
    Ref<Node> piece = scene->CreateRoot("Piece");
    // 1.5 units right and 2 down from the centre is 150 and 200 pixels, which puts the piece at
    // (510, 840) on screen.
    piece->SetWorldPosition({1.5f, -2, 0});
    // Takes the place of an image: this is what the tap hits, as the piece draws nothing.
    piece->AddComponent<host::input::BoxCollider2D>();
    auto& probe = piece->AddComponent<ClickProbe>();
    driver.Frame();
    // The reference screen is 720x1280 pixels at 100 to the world unit, y down on screen.
    const glm::vec2 pixel = driver.ScreenPoint(*piece);
    EXPECT_NEAR(pixel.x, 360 + 150, 0.5f);
    EXPECT_NEAR(pixel.y, 640 + 200, 0.5f);
    ASSERT_TRUE(driver.Tap("Piece")) << driver.Error();
    EXPECT_EQ(probe.clicks, 1);
}

TEST_F(DriverTest, AScriptReportsEachStepAndStopsAtTheFirstFailure) {
    Menu& menu = ShowMenu();
    std::istringstream script(R"(# the rules popup opens and the back key shuts it
tap Canvas/Menu/Play
  wait Canvas/Rules 1

back
expect Canvas/Rules
tap Canvas/Menu/Play
)");
    std::vector<std::string> lines;
    const bool passed = host::drive::RunScript(
        driver, script, "rules.txt",
        [&](const std::string& line, bool ok) { lines.push_back((ok ? "+ " : "- ") + line); });
    EXPECT_FALSE(passed);
    const std::vector<std::string> expected = {
        "+ rules.txt:2: tap Canvas/Menu/Play: ok",
        "+ rules.txt:3: wait Canvas/Rules 1: ok",
        "+ rules.txt:5: back: ok",
        "- rules.txt:6: expect Canvas/Rules: FAILED: expect Canvas/Rules: no such node",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(menu.opened, 1);  // nothing ran after the failure
}

TEST_F(DriverTest, AMalformedStepSaysWhatIsWrongWithIt) {
    ShowMenu();
    struct Case {
        const char* line;
        const char* expected;
    };
    // The rows cover a wrong number of arguments, words that are no number, values out of range,
    // and names that do not exist. "nan" has a row of its own because common number parsers accept
    // it.
    const Case cases[] = {
        {"frames", "frames takes 1 argument"},         {"frames ten", "\"ten\" is not a number"},
        {"frames -3", "is not a number from 0"},       {"wait Canvas/Menu -1", "is not a time"},
        {"tapat 10", "tapat takes 2 arguments"},       {"tapat nan 10", "\"nan\" is not a number"},
        {"back now", "back takes 0 arguments"},        {"type", "type takes the text to type"},
        {"jump Canvas", "unknown step \"jump\""},      {"load widgets/none", "no prefab \"widgets/none\""},
        {"shot out.png", "screenshots need a window"},
    };
    for (const auto& test : cases) {
        std::string error;
        // RunStep hands its message back through the last argument, so that is what gets searched
        // here.
        EXPECT_FALSE(host::drive::RunStep(driver, test.line, error)) << test.line;
        EXPECT_NE(error.find(test.expected), std::string::npos) << test.line << ": " << error;
    }
}

class DrawingDriverTest : public DriverTest {
  protected:
    // Done in SetUp because a skip here keeps the test body from running.
    void SetUp() override {
        // Exactly half the 720 by 1280 reference in both directions, so the canvas scales evenly
        // by 0.5.
        if (!driver.OpenWindow({.width = 360, .height = 640, .offscreen = true}))
            GTEST_SKIP() << driver.Error();
    }
};

TEST_F(DrawingDriverTest, ScreenshotsShowWhatTapsOpenOnAScaledScreen) {
    ShowMenu();
    // Half the reference size: the canvas fits the menu, and taps land where it is drawn.
    ASSERT_TRUE(driver.Tap("Play")) << driver.Error();
    ASSERT_TRUE(driver.WaitFor("Rules", 1)) << driver.Error();
    const auto path = std::filesystem::path(::testing::TempDir()) / "driver_rules.png";
    ASSERT_TRUE(driver.Screenshot(path.string())) << driver.Error();
    // With the variable set, a copy of the picture is left in that folder for a person to look at.
    if (const char* out = std::getenv("GF_SCREENSHOT_DIR"))
        std::filesystem::copy_file(path, std::filesystem::path(out) / "driver_rules.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const auto loaded = host::render::Image::LoadPng(path.string());
    ASSERT_TRUE(loaded);
    const auto& image = *loaded;
    ASSERT_EQ(image.width, 360);
    ASSERT_EQ(image.height, 640);
    const auto panel = image.At(180, 320);  // the cream middle of the popup's panel
    EXPECT_GT(panel.r, 220);
    EXPECT_GT(panel.g, 200);
    // At half size the 600 by 700 popup covers x from 30 to 330 and y from 145 to 495, so this
    // point is well clear of it.
    const auto outside = image.At(10, 10);  // the stage's dark violet around it
    EXPECT_LT(outside.g, 60);
}

TEST_F(DrawingDriverTest, AClickThroughTheWindowsQueueReachesTheButton) {
    Menu& menu = ShowMenu();
    // Click sends its events through the window's queue, where Tap works without a window.
    ASSERT_TRUE(driver.Click("Play")) << driver.Error();
    EXPECT_EQ(menu.opened, 1);
    // Under the popup the click cannot reach the button, and says so before sending anything.
    EXPECT_FALSE(driver.Click("Play"));
    EXPECT_NE(driver.Error().find("covered by"), std::string::npos) << driver.Error();
    EXPECT_EQ(menu.opened, 1);
}

// A label whose glyphs are new to the atlas (one more on a shelf, a new shelf, a new page) leaves
// every label drawn before it as it was, in the frame that lays it out as in the next.
TEST_F(DrawingDriverTest, NewGlyphsLeaveTheLabelsDrawnBeforeAsTheyWere) {
    std::vector<PrefabError> errors;
    Node& canvas = driver.Stage();
    auto& library = driver.GetApp().Service<PrefabLibrary>();
    ASSERT_TRUE(library.InstantiateText(
        R"(<prefab><node name="Shown" anchoredPosition="0,200" size="340,120"><Label text="Shown" size="60"/></node></prefab>)",
        "shown.xml", &canvas, &errors));
    driver.Frames(2);
    std::string error;
    auto renderer = host::render::Renderer::Create(&error);
    ASSERT_TRUE(renderer) << error;
    // Drawn to the window, as a frame is, and read back before it is shown.
    auto upperHalf = [&] {
        const glm::ivec2 size = driver.ScreenSize();
        driver.GetApp().Service<host::render::RenderSystem>().Draw(*renderer, nullptr, size.x, size.y);
        const host::render::Image image = renderer->ReadPixels();
        std::vector<std::uint8_t> pixels;
        // The upper half holds Shown, at 200 above the centre. The added labels stand 200 below
        // it, so they stay out of the comparison.
        for (int y = 0; y < image.height / 2; ++y)
            for (int x = 0; x < image.width; ++x)
                pixels.push_back(image.At(x, y).r);
        return pixels;
    };
    const auto before = upperHalf();
    // Makes sure there is bright text in the picture; two blank ones would also compare equal.
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](std::uint8_t r) { return r > 200; }), 200);
    char32_t next = 0xB800;  // Hangul syllables no other test draws
    // next runs on from round to round, so all 633 characters are new to the atlas when their
    // label is laid out.
    for (int count : {3, 30, 600}) {
        std::string text;
        for (int i = 0; i < count; ++i, ++next) {
            // Builds the three-byte UTF-8 form by hand: 0xB800 gives EB, A0, 80.
            text += static_cast<char>(0xE0 | (next >> 12));
            text += static_cast<char>(0x80 | ((next >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (next & 0x3F));
        }
        const std::string prefab =
            R"(<prefab><node name="Added" anchoredPosition="0,-200" size="340,200"><Label text=")" + text +
            R"(" size="8"/></node></prefab>)";
        // Read before the label is built, so that the last round can show it needed a new page.
        const int pages = host::text::GlyphAtlas::Shared().PageCount();
        Ref<Node> added = library.InstantiateText(prefab, "added.xml", &canvas, &errors);
        ASSERT_TRUE(added);
        // Drawing is what lays the new label out, so this catches glyphs that disturb the atlas
        // while the older label is being drawn from it.
        EXPECT_EQ(upperHalf(), before) << count << " new glyphs, in the frame that lays them out";
        EXPECT_EQ(upperHalf(), before) << count << " new glyphs, a frame later";
        if (count == 600) EXPECT_GT(host::text::GlyphAtlas::Shared().PageCount(), pages) << "no new page";
        // Removed, with a frame to follow, so that the next round again starts with Shown alone.
        added->Destroy();
        driver.Frame();
    }
}

TEST(DriverWithoutWindow, ScreenshotsAndClicksNeedAWindow) {
    Driver driver;
    // The stage is there, so the click below fails for want of a window and not for want of a
    // node.
    driver.Stage();
    EXPECT_FALSE(driver.Screenshot(::testing::TempDir() + "/never.png"));
    EXPECT_EQ(driver.Error(), "screenshots need a window");
    EXPECT_FALSE(driver.Click("Canvas"));
    EXPECT_EQ(driver.Error(), "click Canvas: needs a window");
}

}  // namespace
