#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/scene/scene.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/sound/sound_fixture.h"

namespace {

int Playing(const std::vector<host::Ref<ui::AudioSource>>& voices) {
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [](const auto& voice) { return voice->IsPlaying(); }));
}

// A clip event of the animator plays its sound, also after the animator has been switched off and
// on again (which gives it a new animator); other events play nothing.
TEST(AnimatorSoundTest, ClipEventsPlayTheirSoundsThroughTheCatalogue) {
    test::SoundRun run;
    auto& scenes = run.App().Service<host::SceneManager>();
    scenes.Register("Main", [](host::Scene&) {});
    host::Scene* scene = scenes.Load("Main")->GetScene();
    run.Frames(1);

    auto controller = std::make_shared<host::animation::ControllerData>();
    controller->defaultState = "pop";
    controller->states.push_back({"pop", "pop", 1});
    controller->clips["pop"] =
        host::animation::Clip{"pop", 0.5f, false, {}, {}, {{0.1f, "PlaySound:btn_click"}, {0.2f, "Shake"}}};
    host::Ref<host::Node> node = host::Node::Create("Coin");
    scene->AddRoot(*node);
    auto& animator = node->AddComponent<host::animation::AnimatorComponent>();
    animator.SetController(controller);
    node->AddComponent<ui::AnimatorSound>();

    auto& sound = ui::SimpleSound::Instance();
    run.Frames(3);
    EXPECT_EQ(Playing(sound.sfxAudios()), 0);
    run.Frames(5);  // past 0.1 s
    ASSERT_EQ(Playing(sound.sfxAudios()), 1);
    EXPECT_EQ(sound.sfxAudios()[0]->Clip().name, "btn_click");
    run.Frames(8);  // past 0.2 s: "Shake" is no sound
    EXPECT_EQ(sound.sfxAudios().size(), 1u);

    run.Seconds(1);
    ASSERT_EQ(Playing(sound.sfxAudios()), 0) << "the click has ended";

    animator.SetEnabled(false);
    animator.SetEnabled(true);  // the pass starts again on a new animator
    run.Frames(8);
    EXPECT_EQ(Playing(sound.sfxAudios()), 1) << "the new animator's events are heard too";
}

// A state counts as playing until its pass has ended: a state that does not loop holds its last
// pose there, a looping one has ended its first pass once its time runs past one.
TEST(AnimatorExtensionTest, AStateStopsPlayingAtTheEndOfItsFirstPass) {
    auto controller = std::make_shared<host::animation::ControllerData>();
    controller->defaultState = "once";
    controller->states.push_back({"once", "once", 1});
    controller->states.push_back({"loop", "loop", 1});
    controller->clips["once"] = host::animation::Clip{"once", 0.5f, false, {}, {}, {}};
    controller->clips["loop"] = host::animation::Clip{"loop", 0.5f, true, {}, {}, {}};
    host::animation::Animator animator(controller);
    for (const char* state : {"once", "loop"}) {
        SCOPED_TRACE(state);
        animator.Play(state);
        animator.Update(0.25f, nullptr);
        EXPECT_TRUE(ui::AnimatorExtension::IsPlaying(animator, state));
        EXPECT_TRUE(ui::AnimatorExtension::IsPlaying(animator));
        EXPECT_FALSE(
            ui::AnimatorExtension::IsPlaying(animator, state == std::string("once") ? "loop" : "once"));
        for (int i = 0; i < 4; ++i)
            animator.Update(0.25f, nullptr);
        EXPECT_FALSE(ui::AnimatorExtension::IsPlaying(animator, state));
        EXPECT_FALSE(ui::AnimatorExtension::IsPlaying(animator));
    }
}

}  // namespace
