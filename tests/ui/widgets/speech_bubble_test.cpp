/*
 * Checks how a speech bubble picks one of its listed places so that it covers neither a word nor a
 * banner and stays on the page. One table drives the test: each row sets up the word and the
 * banner, then PlaceClear both returns the chosen index and moves the line there. The same three
 * nodes serve all rows, so each row sets every property that varies.
 */
#include "ui/widgets/speech_bubble.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "support/ui_scene.h"

namespace {

using ui::SpeechBubble;

// A page of 720 by 1280 with a word that stays where it is, a banner that no line may cover, and
// a line with three places: above the middle on the right, off the page's right edge, and below
// the middle on the right.
class SpeechBubbleTest : public test::UiScene {
  protected:
    SpeechBubbleTest() {
        host::Node& page = Ui("Page", *canvas, {720, 1280});
        page.AddComponent<host::render::Canvas>();
        word = &Ui("Word", page, {300, 150});
        word->AddComponent<SpeechBubble>();
        banner = &Ui("Banner", page, {400, 100});
        banner->AddComponent<ui::BubbleObstacle>();
        line = &Ui("Line", page, {220, 110});
        movable = &line->AddComponent<SpeechBubble>();
        // The page reaches from -360 to 360 in x and the line is 220 wide. At x = 400 it would
        // span 290 to 510, past the right edge, while at x = 200 it spans 90 to 310 and fits.
        movable->places = {{{200, 300}, ""}, {{400, 0}, ""}, {{200, -300}, ""}};
        Frames(1);
    }
    host::Node* word = nullptr;
    host::Node* banner = nullptr;
    host::Node* line = nullptr;
    SpeechBubble* movable = nullptr;
};

TEST_F(SpeechBubbleTest, ALineTakesTheFirstOfItsPlacesClearOfTheWordsAndBannersUpAndOnThePage) {
    struct Case {
        glm::vec2 wordAt, wordSize;
        float wordScale;
        bool wordUp;
        glm::vec2 bannerAt;
        float bannerScale;
        bool bannerUp;
        int place;
        const char* why;
    };
    // A banner here spans x -400 to 0 and y -550 to -450, so it touches none of the three places.
    const glm::vec2 away(-200, -500);
    // A place is refused when the rectangles overlap. The banner at (100, 300) spans x -100 to 300
    // and y 250 to 350, which cuts into the first place at x 90 to 310 and y 245 to 355. With no
    // place left, the choice falls back to index 0.
    const std::vector<Case> cases = {
        {{-200, 0}, {300, 150}, 1, true, away, 1, true, 0, "the word stands far from the first place"},
        {{200, 300},
         {300, 150},
         1,
         true,
         away,
         1,
         true,
         2,
         "the word covers the first place; the second leaves the page"},
        {{200, 300},
         {300, 150},
         0,
         true,
         away,
         1,
         true,
         2,
         "a word still popping in counts at its full size"},
        {{200, 300}, {300, 150}, 1, false, away, 1, true, 0, "a word that is down is in no way"},
        {{200, 0}, {300, 800}, 1, true, away, 1, true, 0, "the word covers every place: the first"},
        {{-200, 0}, {300, 150}, 1, true, {100, 300}, 1, true, 2, "the banner covers the first place"},
        {{-200, 0}, {300, 150}, 1, true, {100, 300}, 0.5f, true, 2, "a banner counts at its full size"},
        {{-200, 0}, {300, 150}, 1, true, {100, 300}, 1, false, 0, "a banner that is hidden is in no way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        word->rect->anchoredPosition = c.wordAt;
        word->rect->sizeDelta = c.wordSize;
        word->SetLocalScale(glm::vec3(c.wordScale, c.wordScale, 1));
        word->SetActive(c.wordUp);
        banner->rect->anchoredPosition = c.bannerAt;
        banner->SetLocalScale(glm::vec3(c.bannerScale, c.bannerScale, 1));
        banner->SetActive(c.bannerUp);
        // No frame runs after the changes above, so the choice must come from the nodes as they
        // stand now.
        EXPECT_EQ(movable->PlaceClear(), c.place);
        EXPECT_EQ(line->rect->anchoredPosition,
                  movable->places[static_cast<std::size_t>(c.place)].anchoredPosition);
        // The line counts itself among the shown bubbles, and the banner is not one, so the count
        // is 2 with the word up and 1 without it.
        EXPECT_EQ(SpeechBubble::Shown().size(), c.wordUp ? 2u : 1u);
    }
}

}  // namespace
