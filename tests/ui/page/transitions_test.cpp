#include "page_fixture.h"
#include "ui/page/page_transitions.h"

namespace {

class PageTransitionsTest : public test::PageScene {
  protected:
    PageTransitionsTest() {
        AddPage("MainPage");
        AddPage("PlayPage");
        RegisterPages();
    }
    // Frames until the change has run `seconds` of game time.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
};

TEST_F(PageTransitionsTest, AFadeGoesToItsColourAsThePageLeavesAndBackAsTheNextEnters) {
    auto fade = host::MakeRef<ui::FadeTransition>(1.0f);
    fade->SetFadeColor({1, 0, 0, 1});
    EXPECT_EQ(fade->Image()->GetColour(), glm::vec4(1, 0, 0, 1));  // the image keeps its alpha
    manager.SetTransition(fade.Get());
    manager.ChangeImmediate("MainPage");

    manager.Change("PlayPage");
    EXPECT_TRUE(fade->Overlay()->IsActiveSelf());
    EXPECT_EQ(fade->Image()->GetColour(), glm::vec4(1, 0, 0, 0));  // from transparent red
    Seconds(0.25);
    EXPECT_NEAR(fade->Image()->GetAlpha(), 0.5f, 0.05f);
    EXPECT_EQ(manager.CurrentPage()->GetName(), "MainPage");
    Seconds(0.3);  // opaque red: the pages change under it, and it fades away again
    EXPECT_EQ(manager.CurrentPage()->GetName(), "PlayPage");
    EXPECT_TRUE(fade->Overlay()->IsActiveSelf());
    EXPECT_GT(fade->Image()->GetAlpha(), 0.5f);
    EXPECT_FALSE(TapReaches());
    Seconds(0.6);
    EXPECT_FALSE(manager.IsChanging());
    EXPECT_FALSE(fade->Overlay()->IsActiveSelf());
    EXPECT_EQ(fade->Image()->GetColour(), glm::vec4(1, 0, 0, 0));
    EXPECT_TRUE(TapReaches());
}

TEST_F(PageTransitionsTest, ASpotlightClosesToBlackBetweenThePagesAndOpensPastTheCorners) {
    auto spotlight = host::MakeRef<ui::SpotlightTransition>(1.0f);
    manager.SetTransition(spotlight.Get());
    manager.ChangeImmediate("MainPage");
    manager.Change("PlayPage");
    // Built on the reference screen, 720 by 1280: 1.2 times the longer side.
    EXPECT_EQ(spotlight->InSize(), glm::vec2(1536, 1536));
    EXPECT_EQ(spotlight->Mask()->rect->sizeDelta, glm::vec2(1536, 1536));
    Seconds(0.52);
    EXPECT_EQ(spotlight->Mask()->rect->sizeDelta, glm::vec2(0, 0));
    EXPECT_EQ(manager.CurrentPage()->GetName(), "PlayPage");
    Seconds(0.6);
    EXPECT_FALSE(manager.IsChanging());
    EXPECT_FALSE(spotlight->Overlay()->IsActiveSelf());
    EXPECT_EQ(spotlight->Mask()->rect->sizeDelta, glm::vec2(1536, 1536));
}

TEST(CircleMaskTest, PixelsStrictlyInsideTheCircleAreMasked) {
    const auto pixels = ui::CircleMaskPixels(300);
    ASSERT_EQ(pixels.size(), 600u * 600u);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 600 + x]; };
    EXPECT_EQ(at(300, 300), 255);
    EXPECT_EQ(at(1, 300), 255);  // 299 from the centre
    EXPECT_EQ(at(0, 300), 0);    // exactly on the rim
    EXPECT_EQ(at(300, 0), 0);
    EXPECT_EQ(at(0, 0), 0);      // a corner
    EXPECT_EQ(at(88, 88), 255);  // 212 by 212 from the centre: inside
    EXPECT_EQ(at(87, 87), 0);    // 213 by 213: outside
}

}  // namespace
