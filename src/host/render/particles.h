#pragma once
// Particles: sprites emitted from a node, each with a lifetime, a velocity under gravity, and a
// size, colour and spin that change over its life. Settings are data; the simulation runs on the
// frame loop with its own generator (never the level's), so it runs with no window too.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/render/graphics.h"

namespace host::render {

struct ParticleSettings {
    float duration = 1;  // seconds of emission per cycle
    bool loop = false;
    float rate = 0;  // particles a second while emitting
    int burst = 0;   // particles at the start of each cycle
    int maximum = 200;
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
    float speedMin = 1, speedMax = 2;  // world units a second
    float angle = 90, spread = 360;    // degrees: the emission direction and the cone around it
    float radius = 0;                  // emit from a disc
    glm::vec2 gravity{0, -4};
    float drag = 0;                           // fraction of the speed lost per second
    float sizeStart = 0.2f, sizeEnd = 0.05f;  // world units
    float spinMin = 0, spinMax = 0;           // degrees a second
    Rgba colourStart{255, 255, 255, 255};
    Rgba colourEnd{255, 255, 255, 0};
    std::string sprite;      // empty: a soft square
    bool worldSpace = true;  // particles stay where they were emitted when the node moves
};

// Reads settings from JSON: {"duration":0.5,"burst":20,"speedMin":2,...,"colourEnd":"#ffd44e00"}.
bool ParseParticleSettings(const std::string& text, ParticleSettings& settings, std::string* error);

class ParticleSystem : public Renderable {
  public:
    ParticleSettings settings;
    const Sprite* sprite = nullptr;

    void Play();
    void Stop(bool clear = false);
    bool IsPlaying() const noexcept { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const noexcept { return playing_ || !particles_.empty(); }
    std::size_t ParticleCount() const noexcept { return particles_.size(); }
    void Seed(std::uint32_t seed) { random_.seed(seed); }

    void Collect(RenderContext& context) override;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    struct Particle {
        glm::vec2 position, velocity;
        float age = 0, lifetime = 1, rotation = 0, spin = 0;
    };
    void Emit(int count);
    float Range(float low, float high);
    std::vector<Particle> particles_;
    std::minstd_rand random_{12345};
    float time_ = 0;
    float owed_ = 0;  // fractional particles not yet emitted
    bool playing_ = false;
    bool burstDone_ = false;
};

}  // namespace host::render
