#include "ui/widgets/speech_bubble.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "support/ui_scene.h"

namespace {

using ui::SpeechBubble;

// A page of 720 by 1280 with a word that stays where it is and a line with three places: above
// the middle on the right, off the page's right edge, and below the middle on the right.
class SpeechBubbleTest : public test::UiScene {
  protected:
    SpeechBubbleTest() {
        host::Node& page = Ui("Page", *canvas, {720, 1280});
        page.AddComponent<host::render::Canvas>();
        word = &Ui("Word", page, {300, 150});
        word->AddComponent<SpeechBubble>();
        line = &Ui("Line", page, {220, 110});
        movable = &line->AddComponent<SpeechBubble>();
        movable->places = {{{200, 300}, ""}, {{400, 0}, ""}, {{200, -300}, ""}};
        Frames(1);
    }
    host::Node* word = nullptr;
    host::Node* line = nullptr;
    SpeechBubble* movable = nullptr;
};

TEST_F(SpeechBubbleTest, ALineTakesTheFirstOfItsPlacesClearOfTheWordsUpAndOnThePage) {
    struct Case {
        glm::vec2 wordAt, wordSize;
        float wordScale;
        bool wordUp;
        int place;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{-200, 0}, {300, 150}, 1, true, 0, "the word stands far from the first place"},
        {{200, 300}, {300, 150}, 1, true, 2, "the word covers the first place; the second leaves the page"},
        {{200, 300}, {300, 150}, 0, true, 2, "a word still popping in counts at its full size"},
        {{200, 300}, {300, 150}, 1, false, 0, "a word that is down is in no way"},
        {{200, 0}, {300, 800}, 1, true, 0, "the word covers every place: the first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        word->rect->anchoredPosition = c.wordAt;
        word->rect->sizeDelta = c.wordSize;
        word->SetLocalScale(glm::vec3(c.wordScale, c.wordScale, 1));
        word->SetActive(c.wordUp);
        EXPECT_EQ(movable->PlaceClear(), c.place);
        EXPECT_EQ(line->rect->anchoredPosition,
                  movable->places[static_cast<std::size_t>(c.place)].anchoredPosition);
        EXPECT_EQ(SpeechBubble::Shown().size(), c.wordUp ? 2u : 1u);
    }
}

}  // namespace
