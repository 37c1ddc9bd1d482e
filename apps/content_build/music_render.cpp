/*
 * Plays a parsed score through FluidSynth and collects the sound as interleaved floats.
 * RenderScore gives each track a synthesiser channel, then walks the scheduled events in time
 * order: it renders up to an event's frame, then starts or stops the note. RenderFrames does all
 * the appending, so the buffer grows in step with the time reached. A last stretch lets the sound
 * ring out.
 */
#include "music_render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace content_build {
namespace {

// This and the next type let unique_ptr free FluidSynth's C objects on every return.
struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};

void RenderFrames(fluid_synth_t* synth, std::vector<float>& stereo, std::int64_t frames) {
    // The synthesiser starts queued notes at its next 64-frame block; rendering is repeatable.
    constexpr std::int64_t kChunk = 4096;
    // Zero frames, as between two events at the same moment, add nothing.
    while (frames > 0) {
        const auto count = static_cast<int>(std::min(frames, kChunk));
        const std::size_t at = stereo.size();
        stereo.resize(at + static_cast<std::size_t>(count) * 2);
        // Both channels write into one buffer: left from offset 0, right from offset 1, each
        // stepping by 2. The pointer is taken after the resize, which can move the samples.
        fluid_synth_write_float(synth, count, stereo.data() + at, 0, 2, stereo.data() + at, 1, 2);
        frames -= count;
    }
}

}  // namespace

bool RenderScore(const host::audio::Score& score, const std::string& soundFont, int sampleRate,
                 std::vector<float>& stereo, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    // Quiet the library's own chatter; its errors still come back through the calls below.
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);

    // The synthesiser needs its settings for as long as it lives. Declared first, they are
    // destroyed last, on the early returns too.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) return fail("cannot set up the synthesiser");
    // The library wants channels in groups of 16: 17 tracks give 32, and no tracks still give 16.
    const int channels = std::max(16, static_cast<int>((score.tracks.size() + 15) / 16 * 16));
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings.get(), "synth.midi-channels", channels);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);  // one thread: the same samples every build
    fluid_settings_setint(settings.get(), "synth.polyphony", 512);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 0);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) return fail("cannot start the synthesiser");
    const int font = fluid_synth_sfload(synth.get(), soundFont.c_str(), 1);
    if (font == FLUID_FAILED) return fail("cannot load the sound font " + soundFont);

    // One channel per track, so that each keeps its own program, volume and pan.
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const auto& track = score.tracks[t];
        const auto& instrument = score.instruments[static_cast<std::size_t>(track.instrument)];
        const int channel = static_cast<int>(t);
        // Set for every track, since the library makes the channel with index 9 a drum channel by
        // default.
        fluid_synth_set_channel_type(synth.get(), channel,
                                     instrument.drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        // Drum kits live in bank 128. The score counts programs from 1 and the library from 0, so
        // program 1 selects preset 0.
        if (fluid_synth_program_select(synth.get(), channel, font, instrument.drums ? 128 : 0,
                                       instrument.program - 1) != FLUID_OK)
            return fail("the sound font has no " + std::string(instrument.drums ? "drum kit" : "program") +
                        " " + std::to_string(instrument.program) + " for \"" + instrument.name + "\"");
        fluid_synth_cc(synth.get(), channel, 7, track.volume);
        fluid_synth_cc(synth.get(), channel, 10, track.pan);
    }

    stereo.clear();
    std::int64_t now = 0;
    for (const auto& event : host::audio::ScheduleScore(score, sampleRate)) {
        // Events at frames 0, 22050 and 22050 render 0, 22050 and 0 frames before them.
        RenderFrames(synth.get(), stereo, event.frame - now);
        now = std::max(now, event.frame);
        if (event.velocity > 0) {
            fluid_synth_noteon(synth.get(), event.track, event.key, event.velocity);
        } else {
            fluid_synth_noteoff(synth.get(), event.track, event.key);
        }
    }
    // The release and the reverb ring on: render until a tenth of a second is silent, at most 10 s.
    const std::int64_t step = sampleRate / 10;
    for (int i = 0; i < 100; ++i) {
        const std::size_t at = stereo.size();
        RenderFrames(synth.get(), stereo, step);
        float highest = 0;
        for (std::size_t s = at; s < stereo.size(); ++s)
            highest = std::max(highest, std::abs(stereo[s]));
        if (highest < 1e-5f) break;
    }
    return true;
}

}  // namespace content_build
