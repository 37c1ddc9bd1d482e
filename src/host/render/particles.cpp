/*
 * Reads particle settings from JSON, then emits, moves and draws particles with them. Play resets
 * the emission clock; each Update emits what is due, then ages and moves all live particles and
 * removes the expired ones. Collect turns the survivors into one quad each, working out size and
 * colour from age at that moment. Emit and Collect must agree on the space positions are kept in,
 * which settings.worldSpace decides for both.
 */
#include "host/render/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/core/app.h"
#include "host/core/json.h"

namespace host::render {

// Fills a local copy and assigns it to out only at the end, so a failed parse leaves the caller's
// settings untouched.
bool ParseParticleSettings(const std::string& text, ParticleSettings& out, std::string* error) {
    auto parsed = json::Parse(text);
    if (!parsed) {
        if (error) *error = parsed.error->ToString();
        return false;
    }
    const auto& j = parsed.value;
    ParticleSettings s;
    // Passes the field's present value as the fallback, which keeps the defaults in
    // ParticleSettings alone.
    auto number = [&](const char* key, float& value) { value = static_cast<float>(j[key].AsDouble(value)); };
    number("duration", s.duration);
    s.loop = j["loop"].AsBool(s.loop);
    number("rate", s.rate);
    s.burst = static_cast<int>(j["burst"].AsInt(s.burst));
    // Clamped while still 64 bits wide, so a huge number becomes 10000 instead of wrapping when
    // narrowed to int.
    s.maximum = static_cast<int>(std::clamp<std::int64_t>(j["maximum"].AsInt(s.maximum), 1, 10000));
    number("lifetimeMin", s.lifetimeMin);
    number("lifetimeMax", s.lifetimeMax);
    number("speedMin", s.speedMin);
    number("speedMax", s.speedMax);
    number("angle", s.angle);
    number("spread", s.spread);
    number("radius", s.radius);
    number("drag", s.drag);
    number("sizeStart", s.sizeStart);
    number("sizeEnd", s.sizeEnd);
    number("spinMin", s.spinMin);
    number("spinMax", s.spinMax);
    if (const auto* gravity = j.Find("gravity"); gravity && gravity->IsArray() && gravity->Size() == 2)
        s.gravity = {static_cast<float>((*gravity)[0].AsDouble()),
                     static_cast<float>((*gravity)[1].AsDouble())};
    for (auto [key, colour] : {std::pair{"colourStart", &s.colourStart}, {"colourEnd", &s.colourEnd}}) {
        const std::string value = j[key].AsString();
        if (value.empty()) continue;
        // "#rrggbb" or "#rrggbbaa"
        if (value.size() != 7 && value.size() != 9) {
            if (error) *error = std::string(key) + ": not a colour";
            return false;
        }
        // Reads two hex digits: "#ff8000" gives 255, 128, 0 and, having no alpha digits, alpha
        // 255. std::stoi throws when it finds no digits, which the catch below turns into an
        // error.
        auto hex = [&](std::size_t at) {
            return static_cast<std::uint8_t>(std::stoi(value.substr(at, 2), nullptr, 16));
        };
        try {
            *colour = {hex(1), hex(3), hex(5), value.size() == 9 ? hex(7) : std::uint8_t{255}};
        } catch (const std::exception&) {
            if (error) *error = std::string(key) + ": not a colour";
            return false;
        }
    }
    s.sprite = j["sprite"].AsString();
    s.worldSpace = j["worldSpace"].AsBool(s.worldSpace);
    // Collect divides by the lifetime and Update takes the clock modulo the duration, so neither
    // may be zero.
    if (s.lifetimeMin <= 0 || s.lifetimeMax < s.lifetimeMin || s.duration <= 0) {
        if (error) *error = "lifetimes and the duration must be above 0";
        return false;
    }
    out = s;
    return true;
}

float ParticleSystem::Range(float low, float high) {
    // The distribution needs its bounds in order, so a swapped pair is accepted here.
    std::uniform_real_distribution<float> pick(std::min(low, high), std::max(low, high));
    return pick(random_);
}

// Restarts the clock and rearms the burst, but leaves particles already in flight.
void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
    owed_ = 0;
    burstDone_ = false;
}

// Without clear, live particles keep moving in Update until their lifetimes run out.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::OnEnable() {
    Play();
}

void ParticleSystem::Emit(int count) {
    // World-space particles start at the node's current position and don't follow it afterwards.
    // Local ones start around zero, and Collect applies the node's matrix.
    const glm::vec3 origin = settings.worldSpace ? GetNode().WorldPosition() : glm::vec3(0);
    // Particles beyond the maximum are dropped, not postponed: Update has already taken them off
    // what it owes.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings.maximum; ++i) {
        Particle p;
        // The spread is centred on the angle: angle 90 with spread 30 gives directions from 75 to
        // 105 degrees.
        const float direction = (settings.angle + Range(-settings.spread / 2, settings.spread / 2)) *
                                std::numbers::pi_v<float> / 180;
        const float speed = Range(settings.speedMin, settings.speedMax);
        const float radius = settings.radius > 0 ? Range(0, settings.radius) : 0;
        const float around = Range(0, 2 * std::numbers::pi_v<float>);
        p.position = glm::vec2(origin) + glm::vec2(std::cos(around), std::sin(around)) * radius;
        p.velocity = glm::vec2(std::cos(direction), std::sin(direction)) * speed;
        p.lifetime = Range(settings.lifetimeMin, settings.lifetimeMax);
        p.spin = Range(settings.spinMin, settings.spinMax);
        p.rotation = Range(0, 360);
        particles_.push_back(p);
    }
}

void ParticleSystem::Update() {
    const float dt = static_cast<float>(App::Get().Time().deltaTime);
    if (playing_) {
        if (!burstDone_) {
            Emit(settings.burst);
            burstDone_ = true;
        }
        // Carries the fraction between frames so that low rates still emit. At rate 10 and a step
        // of 0.25 s, 2.5 are owed: 2 are emitted and 0.5 is kept, so the next such step emits 3.
        owed_ += settings.rate * dt;
        const int now = static_cast<int>(owed_);
        owed_ -= static_cast<float>(now);
        Emit(now);
        time_ += dt;
        if (time_ >= settings.duration) {
            if (settings.loop) {
                // Keeps the overshoot so loops don't drift: with duration 2, a time of 2.5 becomes
                // 0.5. The new loop's burst comes with the next Update.
                time_ = std::fmod(time_, settings.duration);
                burstDone_ = false;
            } else {
                playing_ = false;
            }
        }
    }
    // Floored at zero so that a long step stops a particle instead of reversing it: drag 5 over
    // 0.3 s would otherwise give -0.5.
    const float keep = std::max(0.0f, 1 - settings.drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity * keep + settings.gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Runs after ageing, so a particle that expires in this step is not drawn again.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Collect(RenderContext& context) {
    if (particles_.empty()) return;
    // Adding 0.5 before the cast rounds to nearest: halfway from 255 to 0 gives 128.
    auto mix = [](std::uint8_t a, std::uint8_t b, float t) {
        return static_cast<std::uint8_t>(static_cast<float>(a) +
                                         (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
    };
    const glm::mat4 world = settings.worldSpace ? glm::mat4(1.0f) : GetNode().WorldMatrix();
    DrawState state = context.StateFor(material);
    if (sprite && sprite->atlas) state.texture = sprite->atlas->GetTexture();
    const glm::vec2 uv0 = sprite ? sprite->uvMin : glm::vec2(0, 0),
                    uv1 = sprite ? sprite->uvMax : glm::vec2(1, 1);
    // Asked for once, so all quads of this system share one key and stay together in the sort.
    const SortKey key = context.KeyFor(sortingLayer, sortingOrder);
    for (const auto& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size = settings.sizeStart + (settings.sizeEnd - settings.sizeStart) * t;
        Rgba c{mix(settings.colourStart.r, settings.colourEnd.r, t),
               mix(settings.colourStart.g, settings.colourEnd.g, t),
               mix(settings.colourStart.b, settings.colourEnd.b, t),
               mix(settings.colourStart.a, settings.colourEnd.a, t)};
        // Multiplies by the component's own tint, where 255 changes nothing: 200 under a tint of
        // 128 becomes 100.
        c.r = static_cast<std::uint8_t>(c.r * colour.r / 255);
        c.g = static_cast<std::uint8_t>(c.g * colour.g / 255);
        c.b = static_cast<std::uint8_t>(c.b * colour.b / 255);
        c.a = static_cast<std::uint8_t>(c.a * colour.a / 255);
        c = context.Faded(c);
        const float angle = p.rotation * std::numbers::pi_v<float> / 180;
        // u is half the quad's width along its rotated axis, and v is u turned by 90 degrees. With
        // size 2 and no rotation they are (1, 0) and (0, 1), so the corners run from (-1, -1)
        // anticlockwise, in the same order as uvs.
        const glm::vec2 u = glm::vec2(std::cos(angle), std::sin(angle)) * (size / 2);
        const glm::vec2 v{-u.y, u.x};
        const glm::vec2 corners[4] = {p.position - u - v, p.position + u - v, p.position + u + v,
                                      p.position - u + v};
        Vertex quad[4];
        const glm::vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        for (int i = 0; i < 4; ++i) {
            const glm::vec4 w = world * glm::vec4(corners[i], 0, 1);
            quad[i] = {{w.x, w.y}, uvs[i], c};
        }
        context.list.AddQuad(state, key, quad);
    }
}

}  // namespace host::render
