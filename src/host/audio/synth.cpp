/*
 * Renders layered oscillators and noise to 16-bit samples, and reads such recipes from JSON.
 * RenderRecipe adds the layers one after another into a float buffer, scales the whole mix once
 * its loudness is known, then converts it and fades its ends. The layers draw from one noise
 * generator, so their order and lengths affect the noise as much as the seed does. ParseRecipe
 * clamps many of the values that the renderer divides by or sizes its buffer from.
 */
#include "host/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace host::audio {
namespace {

// Gives the level at t seconds after the layer's start, with `held` being the layer's duration.
// With the default envelope and 0.2 held, t = 0.03 is halfway through the decay and gives 0.8; t =
// 0.25 is halfway through the release and gives 0.3.
float EnvelopeAt(const Envelope& e, float t, float held) {
    if (t < 0) return 0;
    if (t < e.attack) return t / std::max(e.attack, 1e-6f);
    if (t < e.attack + e.decay) {
        const float k = (t - e.attack) / std::max(e.decay, 1e-6f);
        return 1 + (e.sustain - 1) * k;
    }
    if (t < held) return e.sustain;
    const float level = held < e.attack ? held / std::max(e.attack, 1e-6f) : e.sustain;
    const float r = (t - held) / std::max(e.release, 1e-6f);
    return r >= 1 ? 0 : level * (1 - r);
}

// A xorshift generator, scaled from 32 bits to about -1 to 1. A state of 0 would stay 0, so it
// must be seeded with something else.
struct Noise {
    std::uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

}  // namespace

std::vector<std::int16_t> RenderRecipe(const Recipe& recipe, std::uint32_t seed, int sampleRate) {
    float length = 0;
    for (const auto& layer : recipe.layers)
        length = std::max(length, layer.delay + layer.duration + layer.envelope.release);
    // The extra sample keeps the count above zero even for a recipe without layers, which the RMS
    // division below relies on. Half a second at 44100 Hz gives 22051 samples.
    const auto count = static_cast<std::size_t>(std::ceil(length * static_cast<float>(sampleRate))) + 1;
    std::vector<float> mix(count, 0.0f);
    const float dt = 1.0f / static_cast<float>(sampleRate);
    // Seed 0 therefore renders the same as seed 1.
    Noise noise{seed ? seed : 1u};
    for (const auto& layer : recipe.layers) {
        double phase = 0;
        float filtered = 0;
        // Coefficient of a one-pole low-pass filter: 1000 Hz at 44100 gives about 0.13, so the
        // output moves 13% of the way to the input per sample. A value of 1 passes the wave
        // unchanged.
        const float alpha = layer.lowPass > 0
                                ? 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * layer.lowPass * dt)
                                : 1.0f;
        const float end = layer.endFrequency > 0 ? layer.endFrequency : layer.frequency;
        for (std::size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) * dt - layer.delay;
            if (t < 0) continue;
            const float level = EnvelopeAt(layer.envelope, t, layer.duration);
            // The level is also 0 at the first instant of an attack or during a zero sustain, so
            // silence ends the layer only once its duration has passed.
            if (level <= 0 && t > layer.duration) break;
            // Exponential sweep sounds even across octaves.
            const float k = std::clamp(t / std::max(layer.duration, 1e-6f), 0.0f, 1.0f);
            // From 440 to 880 Hz the halfway point is about 622 Hz. The clamped k holds the end
            // frequency through the release.
            float frequency = layer.frequency * std::pow(end / layer.frequency, k);
            if (layer.vibratoRate > 0)
                frequency *=
                    1 + layer.vibratoDepth * std::sin(2 * std::numbers::pi_v<float> * layer.vibratoRate * t);
            // Phase is accumulated rather than computed from t, so sweeps and vibrato bend the
            // pitch without jumps in the wave. Wrapping keeps it between 0 and 1, as the wave
            // formulas below expect.
            phase += frequency * dt;
            phase -= std::floor(phase);
            const float p = static_cast<float>(phase);
            float sample = 0;
            switch (layer.wave) {
                case Wave::Sine:
                    sample = std::sin(2 * std::numbers::pi_v<float> * p);
                    break;
                case Wave::Triangle:
                    sample = 4 * std::abs(p - 0.5f) - 1;
                    break;
                case Wave::Square:
                    sample = p < layer.pulseWidth ? 0.8f : -0.8f;
                    break;
                case Wave::Saw:
                    sample = 2 * p - 1;
                    break;
                case Wave::Noise:
                    sample = noise.Next();
                    break;
            }
            filtered += alpha * (sample - filtered);
            mix[i] += filtered * level * layer.volume;
        }
    }
    // Even loudness: scale to the target RMS, then hold the peak under the limit.
    double sumSquares = 0;
    float highest = 0;
    for (float s : mix) {
        sumSquares += static_cast<double>(s) * s;
        highest = std::max(highest, std::abs(s));
    }
    std::vector<std::int16_t> samples(count, 0);
    // Silence has no peak to scale by, and the division below needs one.
    if (highest <= 0) return samples;
    const float rms = static_cast<float>(std::sqrt(sumSquares / static_cast<double>(count)));
    float gain = rms > 0 ? recipe.loudness / rms : 1;
    // The peak limit wins over loudness: with RMS 0.1, highest 0.5 and the default recipe,
    // loudness asks for a gain of 2.5 but the peak allows 1.78.
    gain = std::min(gain, recipe.peak / highest);
    for (std::size_t i = 0; i < count; ++i) {
        const float v = std::clamp(mix[i] * gain, -1.0f, 1.0f);
        samples[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    // A few milliseconds of fade at each end, so that no sound starts or stops with a click.
    const std::size_t fade = std::min<std::size_t>(count / 4, static_cast<std::size_t>(sampleRate / 400));
    for (std::size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        samples[i] = static_cast<std::int16_t>(static_cast<float>(samples[i]) * k);
        samples[count - 1 - i] = static_cast<std::int16_t>(static_cast<float>(samples[count - 1 - i]) * k);
    }
    return samples;
}

bool ParseRecipe(const std::string& text, Recipe& recipe, std::string* error) {
    try {
        const auto json = nlohmann::json::parse(text);
        // Filled separately and moved out at the end, so a failure halfway leaves the caller's
        // recipe untouched.
        Recipe parsed;
        parsed.loudness = json.value("loudness", parsed.loudness);
        parsed.peak = std::min(json.value("peak", parsed.peak), 0.99f);
        // Missing layers, like a value of the wrong type, throw and end in the catch below; other
        // missing keys keep their defaults.
        for (const auto& item : json.at("layers")) {
            Layer layer;
            const std::string wave = item.value("wave", "sine");
            if (wave == "sine")
                layer.wave = Wave::Sine;
            else if (wave == "triangle")
                layer.wave = Wave::Triangle;
            else if (wave == "square")
                layer.wave = Wave::Square;
            else if (wave == "saw")
                layer.wave = Wave::Saw;
            else if (wave == "noise")
                layer.wave = Wave::Noise;
            else
                throw std::runtime_error("unknown wave \"" + wave + "\"");
            // The renderer divides by the start frequency, so it must stay above zero.
            layer.frequency = std::max(1.0f, item.value("frequency", layer.frequency));
            layer.endFrequency = std::max(0.0f, item.value("endFrequency", layer.endFrequency));
            layer.volume = item.value("volume", layer.volume);
            layer.delay = std::max(0.0f, item.value("delay", layer.delay));
            layer.duration = std::clamp(item.value("duration", layer.duration), 0.0f, 60.0f);
            layer.vibratoRate = item.value("vibratoRate", layer.vibratoRate);
            layer.vibratoDepth = item.value("vibratoDepth", layer.vibratoDepth);
            layer.lowPass = std::max(0.0f, item.value("lowPass", layer.lowPass));
            layer.pulseWidth = std::clamp(item.value("pulseWidth", layer.pulseWidth), 0.05f, 0.95f);
            if (item.contains("envelope")) {
                const auto& e = item["envelope"];
                layer.envelope.attack = std::max(0.0f, e.value("attack", layer.envelope.attack));
                layer.envelope.decay = std::max(0.0f, e.value("decay", layer.envelope.decay));
                layer.envelope.sustain = std::clamp(e.value("sustain", layer.envelope.sustain), 0.0f, 1.0f);
                layer.envelope.release = std::clamp(e.value("release", layer.envelope.release), 0.0f, 10.0f);
            }
            parsed.layers.push_back(layer);
        }
        recipe = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace host::audio
