#pragma once
// Sound recipes: layers of enveloped oscillators and noise, rendered to samples. The build turns
// the game's recipes into its sound effects; rendering is deterministic for a seed.

#include <cstdint>
#include <string>
#include <vector>

namespace host::audio {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Envelope {
    float attack = 0.005f;  // seconds to full level
    float decay = 0.05f;    // seconds to the sustain level
    float sustain = 0.6f;   // level while held
    float release = 0.1f;   // seconds to silence after the layer's duration
};

struct Layer {
    Wave wave = Wave::Sine;
    float frequency = 440;   // Hz at the start
    float endFrequency = 0;  // Hz at the end of the duration; 0 keeps the start
    float volume = 1;
    float delay = 0;        // seconds before the layer starts
    float duration = 0.2f;  // seconds held before the release
    Envelope envelope;
    float vibratoRate = 0;    // Hz
    float vibratoDepth = 0;   // fraction of the frequency
    float lowPass = 0;        // cut-off in Hz; 0 for none
    float pulseWidth = 0.5f;  // Square only
};

struct Recipe {
    std::vector<Layer> layers;
    float loudness = 0.25f;  // target RMS of the whole sound, before the peak limit
    float peak = 0.89f;      // highest sample, about -1 dBFS: never clips
};

// Renders mono samples at `sampleRate`, normalised to the recipe's loudness and peak.
std::vector<std::int16_t> RenderRecipe(const Recipe& recipe, std::uint32_t seed = 1, int sampleRate = 44100);

// Reads a recipe from JSON: {"loudness":0.25,"layers":[{"wave":"sine","frequency":880,...}]}.
bool ParseRecipe(const std::string& json, Recipe& recipe, std::string* error);

}  // namespace host::audio
