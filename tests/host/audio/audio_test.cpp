/*
 * Checks when a sound output counts as present, how the mixer times and shares its voices, and
 * what the synthesizer renders and parses. Most mixer tests switch the device off and move time by
 * hand with Update, so a voice ends by its buffer's length and pitch and not by the machine's
 * clock. The handles that Play returns are then asked about their voices after an update, a pause,
 * a stop or a takeover. Two tests leave the device on and let HasDevice decide what can be
 * checked. The synthesizer tests measure the rendered samples instead of comparing them with
 * stored sound.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/audio/sound.h"
#include "host/audio/synth.h"
#include "support/temp_folder.h"

namespace {

using host::audio::Mixer;
using host::audio::SoundBuffer;

// The length is a sample count at 44100 a second, cut to a whole number: 0.5 gives 22050 samples,
// all at the constant level 1000. The mixer tests rely on that count lasting exactly the asked
// time.
host::Ref<SoundBuffer> Beep(double seconds) {
    return SoundBuffer::FromSamples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100), 1000));
}

// The audio library is asked for a device only where there is one to find, so that a machine
// without sound falls back to silence without the library's probing errors.
TEST(SoundOutput, IsFoundOnlyWhereAServerOrAPlaybackDeviceIs) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::vector<std::string> files;  // under the test's folder
        std::string server;
        std::string drivers;
        bool expected;
    };
    const Case cases[] = {
        {"nothing at all", {}, "", "", false},
        {"a capture device only", {"snd/pcmC0D0c", "snd/controlC0"}, "", "", false},
        {"a playback device", {"snd/pcmC0D0p"}, "", "", true},
        {"a sound server's socket", {"run/pulse/native"}, "", "", true},
        {"a second server's socket", {"run/pipewire-0"}, "", "", true},
        {"a server named outright", {}, "tcp:localhost", "", true},
        {"drivers chosen by hand", {}, "", "null", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that a device file made for one case cannot make the next
        // one pass.
        test::TempFolder folder{"sound-output"};
        // Both folders exist even when a case puts nothing in them, so "nothing at all" tests
        // empty folders; a missing folder is checked after the loop.
        fs::create_directories(folder.Path() / "snd");
        fs::create_directories(folder.Path() / "run");
        for (const auto& file : c.files) {
            // An ofstream creates no folders, so "run/pulse/native" needs run/pulse made first.
            fs::create_directories((folder.Path() / file).parent_path());
            // An ordinary one-byte file takes the place of a device node or socket, so the search
            // has to go by path and name, not by the kind of file.
            std::ofstream(folder.Path() / file).put('\0');
        }
        host::audio::SoundOutputPlaces places{.deviceFolder = (folder.Path() / "snd").string(),
                                              .runtimeFolder = (folder.Path() / "run").string(),
                                              .soundServer = c.server,
                                              .drivers = c.drivers};
        EXPECT_EQ(host::audio::HasSoundOutput(places), c.expected);
    }
    // A folder that does not exist is no device.
    EXPECT_FALSE(host::audio::HasSoundOutput({.deviceFolder = "/nonexistent/snd"}));
}

TEST(Mixer, SilentVoicesEndOnTimeAndLoopsDoNot) {
    Mixer mixer(4, false);
    ASSERT_FALSE(mixer.HasDevice());
    auto shortVoice = mixer.Play(Beep(0.5));
    // Played at half speed, 0.5 s of samples take 0.5 / 0.5 = 1.0 s.
    auto slowVoice = mixer.Play(Beep(0.5), {.pitch = 0.5f});
    auto loop = mixer.Play(Beep(0.1), {.loop = true});
    // 0.6 s lies past the short voice's 0.5 s and before the slow one's 1.0 s, and is six rounds
    // of the 0.1 s loop.
    mixer.Update(0.6);
    EXPECT_FALSE(shortVoice.IsPlaying());
    EXPECT_TRUE(slowVoice.IsPlaying());  // half pitch lasts twice as long
    EXPECT_TRUE(loop.IsPlaying());
    // 1.1 s in all, now past the slow voice's end as well.
    mixer.Update(0.5);
    EXPECT_FALSE(slowVoice.IsPlaying());
    loop.Stop();
    EXPECT_FALSE(loop.IsPlaying());
}

TEST(Mixer, TakesTheOldestVoiceWhenFullAndOldHandlesGoStale) {
    Mixer mixer(2, false);
    auto first = mixer.Play(Beep(5));
    auto second = mixer.Play(Beep(5));
    // Both voices are busy, so this call takes over the one started first instead of failing.
    auto third = mixer.Play(Beep(5));
    EXPECT_FALSE(first.IsPlaying());  // its voice now plays the third sound
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_TRUE(third.IsPlaying());
    first.Stop();  // must not stop the third
    EXPECT_TRUE(third.IsPlaying());
    EXPECT_EQ(mixer.PlayingCount(), 2);
}

// A full-screen ad pauses the game's sound: what plays holds its place, a new effect is dropped
// and new music waits for the resume.
TEST(Mixer, APauseHoldsEveryVoiceWhereItIsUntilTheResume) {
    Mixer mixer(4, false);
    auto effect = mixer.Play(Beep(0.5));
    auto music = mixer.Play(Beep(0.1), {.loop = true});
    // Uses up 0.2 s of the effect's 0.5 s, which leaves 0.3 s to be held through the pause.
    mixer.Update(0.2);
    mixer.Pause();
    mixer.Pause();  // twice is once
    EXPECT_TRUE(mixer.IsPaused());
    EXPECT_FALSE(mixer.Play(Beep(0.5)));  // a tap's sound would come late after the ad
    auto waiting = mixer.Play(Beep(0.1), {.loop = true});
    EXPECT_TRUE(waiting);
    // Far more than the 0.3 s left, so the effect would end here if paused time counted.
    mixer.Update(30);  // the ad runs
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(waiting.IsPlaying());
    // The effect, the music and the waiting loop; the dropped effect holds no voice.
    EXPECT_EQ(mixer.PlayingCount(), 3);
    mixer.Resume();
    mixer.Update(0.2);
    EXPECT_TRUE(effect.IsPlaying()) << "0.1 s of the effect is left";
    // 0.2 + 0.2 + 0.2 s of unpaused time passes the effect's 0.5 s.
    mixer.Update(0.2);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_TRUE(waiting.IsPlaying());
    // A voice stopped during a pause stays stopped; one-shot effects play again after the resume.
    mixer.Pause();
    waiting.Stop();
    mixer.Resume();
    EXPECT_FALSE(waiting.IsPlaying());
    EXPECT_TRUE(mixer.Play(Beep(0.5)).IsPlaying());
}

TEST(Mixer, PausesAndResumesOnTheNullDevice) {
    Mixer mixer;
    if (!mixer.HasDevice()) GTEST_SKIP() << "no sound output here";
    auto voice = mixer.Play(Beep(0.3));
    auto later = Beep(0.3);
    mixer.Pause();
    auto music = mixer.Play(later, {.loop = true});
    // Twice the voice's 0.3 s. Update cannot stand in for the wait here, because a real device
    // plays on without it.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the device runs on its own clock
    EXPECT_TRUE(voice.IsPlaying()) << "held, not played out";
    EXPECT_TRUE(music.IsPlaying());
    mixer.Resume();
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_TRUE(music.IsPlaying());
    mixer.StopAll();
    EXPECT_FALSE(music.IsPlaying());
}

TEST(Mixer, PlaysOnTheNullDevice) {
    Mixer mixer;  // the tests run with the sound library's null output
    auto voice = mixer.Play(Beep(2));
    // Two seconds is long enough that the voice cannot run out before this check.
    if (mixer.HasDevice()) EXPECT_TRUE(voice.IsPlaying());
    mixer.StopAll();
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(Synth, RendersEvenLoudnessWithoutClippingOrClicks) {
    host::audio::Recipe quiet;
    quiet.layers.push_back(
        {.wave = host::audio::Wave::Sine, .frequency = 440, .volume = 0.05f, .duration = 0.3f});
    // A copy, so the changes below leave the quiet recipe with its single soft layer. The two
    // differ sixtyfold in sine volume, 0.05 against 3.0, yet must come out in the same loudness
    // band.
    host::audio::Recipe loud = quiet;
    loud.layers[0].volume = 3.0f;
    loud.layers.push_back({.wave = host::audio::Wave::Noise, .volume = 2.0f, .duration = 0.2f});
    for (const auto& recipe : {quiet, loud}) {
        const auto samples = host::audio::RenderRecipe(recipe);
        double sum = 0;
        int highest = 0;
        for (auto s : samples) {
            sum += static_cast<double>(s) * s;
            highest = std::max(highest, std::abs(static_cast<int>(s)));
        }
        // Root mean square as a share of full scale, so the limits below read as fractions of 1.
        const double rms = std::sqrt(sum / samples.size()) / 32767.0;
        // 0.89 * 32767 is cut to 29162, and one step more is allowed for rounding.
        EXPECT_LE(highest, static_cast<int>(0.89 * 32767) + 1);
        EXPECT_GT(rms, 0.15);
        EXPECT_LT(rms, 0.3);
        // A sound that starts or ends far from zero jumps against the silence around it, which is
        // heard as a click.
        EXPECT_LT(std::abs(samples.front()), 50);
        EXPECT_LT(std::abs(samples.back()), 50);
    }
}

TEST(Synth, IsDeterministicAndSweepsUp) {
    host::audio::Recipe sweep;
    sweep.layers.push_back(
        {.wave = host::audio::Wave::Sine, .frequency = 200, .endFrequency = 1600, .duration = 0.5f});
    sweep.layers.push_back({.wave = host::audio::Wave::Noise, .volume = 0.1f, .duration = 0.5f});
    const auto a = host::audio::RenderRecipe(sweep, 7);
    // The same second argument must give the same samples, and a different one must change them.
    EXPECT_EQ(a, host::audio::RenderRecipe(sweep, 7));
    EXPECT_NE(a, host::audio::RenderRecipe(sweep, 8));
    // Counts sign changes between neighbouring samples in [from, to). A tone crosses zero twice a
    // cycle, so the count rises with its frequency; zero counts as positive.
    auto crossings = [&](std::size_t from, std::size_t to) {
        int count = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            count += (a[i - 1] < 0) != (a[i] < 0);
        return count;
    };
    // Half a second is 22050 samples, so equal windows of 5000 compare the start, near 200 Hz,
    // with the end, near 1600 Hz. The second window reads up to index 21999 and needs a render at
    // least that long.
    EXPECT_GT(crossings(17000, 22000), 2 * crossings(0, 5000));
}

TEST(Synth, ParsesRecipesAndRejectsUnknownWaves) {
    host::audio::Recipe recipe;
    std::string error;
    ASSERT_TRUE(host::audio::ParseRecipe(
        R"({"loudness":0.2,"layers":[{"wave":"square","frequency":660,"duration":0.1,"envelope":{"attack":0.01}}]})",
        recipe, &error))
        << error;
    ASSERT_EQ(recipe.layers.size(), 1u);
    EXPECT_EQ(recipe.layers[0].wave, host::audio::Wave::Square);
    EXPECT_FLOAT_EQ(recipe.layers[0].envelope.attack, 0.01f);
    EXPECT_FALSE(host::audio::ParseRecipe(R"({"layers":[{"wave":"kazoo"}]})", recipe, &error));
    // The message has to name the rejected wave, so that whoever wrote the recipe can find it.
    EXPECT_NE(error.find("kazoo"), std::string::npos);
}

}  // namespace

namespace {
// Reopens the unnamed namespace above, which is the same one within a source file, so Beep and the
// using declarations are in reach.
TEST(Mixer, KeepsEachVoicesVolumeAlsoWithoutADevice) {
    Mixer mixer(2, false);
    auto voice = mixer.Play(Beep(1), {.volume = 0.5f});
    EXPECT_FLOAT_EQ(voice.Volume(), 0.5f);
    voice.SetVolume(2.0f);  // clamped
    EXPECT_FLOAT_EQ(voice.Volume(), 1.0f);
    mixer.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(voice.Volume(), 1.0f);  // the master scales what the device hears, not the voice
    EXPECT_FLOAT_EQ(mixer.MasterVolume(), 0.25f);
}
}  // namespace
