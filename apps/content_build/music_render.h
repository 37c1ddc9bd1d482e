#pragma once
// Renders a score with a General MIDI sound font, offline, to interleaved stereo samples.

#include <string>
#include <vector>

#include "host/audio/score.h"

namespace content_build {

inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Everything the score plays and then what rings after its last note, until silence. A looping
// score is then folded to its loop length by the caller.
bool RenderScore(const host::audio::Score& score, const std::string& soundFont, int sampleRate,
                 std::vector<float>& stereo, std::string* error);

}  // namespace content_build
