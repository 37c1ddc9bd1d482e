// The decorations' loops: each texture stream moves its renderer's own offsets on its timetable,
// rests between runs and starts over when switched on again; the ribbon's event; the glint.

#include "custom/view/effects/decorative_effects.h"

#include <gtest/gtest.h>

#include "host/render/graphics.h"
#include "host/render/material_block.h"
#include "support/ui_scene.h"

namespace {

using custom::view::ClearRibbon;
using custom::view::TrophyShineHandelr;
using custom::view::UVStreamController02;
using custom::view::UVStreamMain;
using host::render::MaterialBlock;

class DecorativeEffects : public test::UiScene {
  protected:
    // A live sprite with the component added, its fields set by `setUp` before it goes live.
    template <class C, class F>
    C& Decorate(F setUp) {
        host::Ref<host::Node> node = host::Node::Create("Decoration");
        node->AddComponent<host::render::SpriteRenderer>();
        node->SetActive(false);
        C& component = node->AddComponent<C>();
        setUp(component);
        scene->AddRoot(*node);
        node->SetActive(true);
        return component;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app.RunFrame();
    }
    static MaterialBlock* Block(host::Component& component) {
        return component.GetNode().GetComponent<MaterialBlock>();
    }
    static glm::vec2 Offset(host::Component& component, const char* texture = "_Flow") {
        return Block(component)->GetTextureOffset(texture);
    }
};

TEST_F(DecorativeEffects, AStreamMovesEachAxisTowardsItsEndThenRestsAndStartsOver) {
    auto& stream = Decorate<UVStreamController02>([](UVStreamController02& s) {
        s.TextureName = "_Flow";
        s.xoffsetStart = 1;
        s.xoffsetEnd = 0;  // runs downwards
        s.ySpeedDefault = 0;
        s.delayTime = 0.5f;
        s.refStrength = 0.4f;
    });
    Frames(30);
    EXPECT_NEAR(Offset(stream).x, 0.5f, 0.05f);
    EXPECT_EQ(Offset(stream).y, 0);
    EXPECT_FLOAT_EQ(Block(stream)->GetFloat("_RefStrength"), 0.4f);
    Frames(35);  // past the end: the run is over and the offset stays while it rests
    const float rested = Offset(stream).x;
    EXPECT_LT(rested, 0.05f);
    Frames(20);
    EXPECT_EQ(Offset(stream).x, rested);
    Frames(20);  // the rest is over: a new run from the start
    EXPECT_GT(Offset(stream).x, 0.7f);

    // Switched off and on again, it starts over at once.
    stream.GetNode().SetActive(false);
    Frames(10);
    const float off = Offset(stream).x;
    Frames(10);
    EXPECT_EQ(Offset(stream).x, off);
    stream.GetNode().SetActive(true);
    EXPECT_FLOAT_EQ(Offset(stream).x, 1.0f);
}

TEST_F(DecorativeEffects, AStreamWithNothingToMoveOnlyRestsAndSetsNothing) {
    auto& stream = Decorate<UVStreamController02>([](UVStreamController02& s) {
        s.TextureName = "_Flow";
        s.xSpeedDefault = 0;
        s.ySpeedDefault = 0;
        s.delayTime = 0;
    });
    Frames(120);
    ASSERT_NE(Block(stream), nullptr);
    EXPECT_EQ(Offset(stream), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(Block(stream)->GetFloat("_RefStrength", -1), -1);
}

TEST_F(DecorativeEffects, TheMainStreamWrapsAfterEachRunAndRests) {
    auto& stream = Decorate<UVStreamMain>([](UVStreamMain& s) {
        s.TextureName = "_Flow";
        s.XSpeed = -2;
        s.interval = 0.5f;
    });
    Frames(29);
    EXPECT_NEAR(Offset(stream).x, -29 * 2.0f / 60, 2.0f / 60);  // still on its first run
    Frames(2);                                                  // past -1: wrapped back by one
    EXPECT_NEAR(stream.XOffset, -31 * 2.0f / 60 + 1, 0.04f);
    const float resting = stream.XOffset;
    Frames(20);
    EXPECT_EQ(stream.XOffset, resting);
    Frames(20);
    EXPECT_LT(stream.XOffset, resting);
}

TEST_F(DecorativeEffects, TheGlintSweepsWhileItFadesInThenRests) {
    auto& shine = Decorate<TrophyShineHandelr>([](TrophyShineHandelr&) {});
    Frames(1);
    Frames(30);
    EXPECT_NEAR(Block(shine)->GetFloat("_TintAlpha"), 0.5f, 0.05f);
    EXPECT_NEAR(Offset(shine, "_MainTex2").x, 0.0f, 0.1f);  // swept from 1 at twice the fade
    Frames(40);                                             // faded in: resting, tint back at 0
    EXPECT_EQ(shine.tintColor, 0);
    const float last = Block(shine)->GetFloat("_TintAlpha");
    Frames(20);
    EXPECT_EQ(Block(shine)->GetFloat("_TintAlpha"), last);
}

TEST_F(DecorativeEffects, TheRibbonsEndReachesItsListenersOnly) {
    auto& ribbon = Decorate<ClearRibbon>([](ClearRibbon&) {});
    ribbon.OnComplete();  // nobody listens: nothing happens
    int ended = 0;
    {
        const host::Subscription listening = ribbon.OnCompleteEvent.Connect([&] { ++ended; });
        ribbon.OnComplete();
    }
    ribbon.OnComplete();
    EXPECT_EQ(ended, 1);
}

}  // namespace
