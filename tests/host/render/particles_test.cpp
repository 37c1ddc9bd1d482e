/*
 * Runs particle emitters and a trail inside an app on a virtual clock and checks what they hold
 * after a given number of frames. The fixture brings up one active scene; the simulation tests put
 * a node in it, run frames, then read a count from the component or from a draw list. An emitter
 * gets its settings before it plays, and time passes only when a frame runs.
 */
#include "host/render/particles.h"

#include <gtest/gtest.h>

#include "host/core/app.h"
#include "host/scene/scene.h"

namespace {

using host::render::ParticleSettings;
using host::render::ParticleSystem;

class ParticlesTest : public ::testing::Test {
  protected:
    ParticlesTest() {
        scenes.Register("Main", [](host::Scene&) {});
        scene = scenes.Load("Main")->GetScene();
        // The loaded scene becomes active only when a frame ends, so one runs before any node is
        // added.
        app.RunFrame();
    }
    ParticleSystem& Emitter(const ParticleSettings& settings) {
        host::Ref<host::Node> node = host::Node::Create("Sparks");
        scene->AddRoot(*node);
        auto& system = node->AddComponent<ParticleSystem>();
        system.settings = settings;
        system.Play();
        return system;
    }
    void Seconds(double seconds) {
        // Adding 0.5 rounds to whole frames, so 0.1 seconds gives 6 even if the product lands a
        // hair below it.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            app.RunFrame();
    }
    host::App app{host::AppOptions{.virtualClock = true}};
    host::SceneManager& scenes = app.Service<host::SceneManager>();
    host::Scene* scene = nullptr;
};

TEST_F(ParticlesTest, BurstsLiveTheirLifetimeAndRespectTheCap) {
    ParticleSettings burst;
    burst.burst = 500;
    burst.maximum = 120;
    burst.lifetimeMin = burst.lifetimeMax = 0.5f;
    burst.duration = 0.2f;
    auto& system = Emitter(burst);
    Seconds(0.1);
    EXPECT_EQ(system.ParticleCount(), 120u);
    // This brings the total to 0.6 seconds, past both the 0.2 of emission and the 0.5 of life, so
    // nothing is left.
    Seconds(0.5);
    EXPECT_EQ(system.ParticleCount(), 0u);
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticlesTest, EmitsAtItsRateAndLoops) {
    ParticleSettings stream;
    stream.rate = 60;
    stream.duration = 0.5f;
    stream.loop = true;
    // Ten seconds outlasts the test's three, so no particle expires and the count equals what was
    // emitted: 60 a second for 2 seconds is 120. Without the loop, emission would end after 0.5
    // seconds, near 30.
    stream.lifetimeMin = stream.lifetimeMax = 10;
    auto& system = Emitter(stream);
    Seconds(2);
    EXPECT_NEAR(static_cast<double>(system.ParticleCount()), 120, 3);
    EXPECT_TRUE(system.IsPlaying());
    system.Stop();
    const auto count = system.ParticleCount();
    Seconds(1);
    EXPECT_EQ(system.ParticleCount(), count);  // stopped: no new ones, old ones live on
}

TEST_F(ParticlesTest, FallUnderGravityAndDrawOneQuadEach) {
    ParticleSettings fall;
    fall.burst = 10;
    fall.speedMin = fall.speedMax = 0;
    fall.gravity = {0, -10};
    auto& system = Emitter(fall);
    Seconds(0.5);
    host::render::DrawList list;
    app.Service<host::render::RenderSystem>().Collect(list, 720, 1280);
    EXPECT_EQ(list.ItemCount(), 10u);
    EXPECT_EQ(system.ParticleCount(), 10u);
}

TEST_F(ParticlesTest, ParsesSettingsAndRefusesNonsense) {
    ParticleSettings settings;
    std::string error;
    ASSERT_TRUE(host::render::ParseParticleSettings(
        R"({"burst": 24, "speedMin": 2, "speedMax": 4, "colourEnd": "#ffd44e00", "gravity": [0, -9]})",
        settings, &error))
        << error;
    EXPECT_EQ(settings.burst, 24);
    // The digits are red, green, blue and alpha in pairs: d4 is 212, 4e is 78 and the last 00 is a
    // clear alpha.
    EXPECT_EQ(settings.colourEnd, (host::render::Rgba{255, 212, 78, 0}));
    EXPECT_FLOAT_EQ(settings.gravity.y, -9);
    EXPECT_FALSE(host::render::ParseParticleSettings(R"({"lifetimeMin": 0})", settings, &error));
    EXPECT_FALSE(host::render::ParseParticleSettings(R"({"colourStart": "#zzz"})", settings, &error));
}

}  // namespace

#include "host/render/trail.h"

namespace {

TEST_F(ParticlesTest, ATrailFollowsItsNodeAndForgetsOldPoints) {
    host::Ref<host::Node> node = host::Node::Create("Flyer");
    scene->AddRoot(*node);
    auto& trail = node->AddComponent<host::render::TrailRenderer>();
    trail.time = 0.25f;
    for (int i = 0; i < 30; ++i) {
        node->SetLocalPosition({i * 0.1f, 0, 0});
        app.RunFrame();
    }
    // Points of the last quarter second only: 15 frames at 60 a second, give or take one.
    EXPECT_NEAR(static_cast<double>(trail.PointCount()), 15, 1);
    host::render::DrawList list;
    app.Service<host::render::RenderSystem>().Collect(list, 720, 1280);
    EXPECT_EQ(list.ItemCount(), 1u);  // one strip
    for (int i = 0; i < 30; ++i)
        app.RunFrame();  // standing still, the trail shrinks to its head
    // Thirty still frames are half a second, twice the trail's time, so the points of the flight
    // have expired.
    EXPECT_LE(trail.PointCount(), 1u);
}

}  // namespace
