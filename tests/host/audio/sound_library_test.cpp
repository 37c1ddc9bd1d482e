/*
 * Covers the way from sound files in a content folder to music that fades. SoundLibrary finds a
 * sound by its bare name and hands out shared buffers, Mixer plays them, and Music keeps one
 * current piece while older ones fade out. The built example loop is checked on its samples, and
 * the library on a small folder of copied files. The music tests move Music and a mixer without a
 * device forward together, and the last one leaves that to the app's own frames.
 */
#include "host/audio/sound_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/audio/score.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using host::audio::Mixer;
using host::audio::Music;
using host::audio::SoundLibrary;

TEST(BuiltMusic, TheExampleLoopJoinsWithoutAClickAndStaysUnderThePeak) {
    SoundLibrary library(GF_CONTENT_DIR);
    const auto piece = library.Get("example_loop");
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->Channels(), 2);
    EXPECT_EQ(piece->SampleRate(), 44100);
    // Exactly the loop: eight bars of four beats at the score's tempo.
    host::audio::Score score;
    host::audio::ScoreError error;
    // Only the tempo and the loop matter here, and the single note is there because a score
    // without notes fails to parse. 8 bars of 4 beats are 32 beats, at 92 a minute about 20.87 s.
    ASSERT_TRUE(host::audio::ParseScore("tempo 92\nloop 8\ninstrument a 1\ntrack a\nC4", score, &error));
    const auto& samples = piece->Samples();
    ASSERT_EQ(samples.size(),
              2 * static_cast<std::size_t>(host::audio::BeatToFrame(score, score.loopBeats, 44100)));

    int highest = 0;
    long long stepSum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        highest = std::max(highest, std::abs(static_cast<int>(samples[i])));
        // Samples alternate between left and right, so the one before in the same channel is two
        // places back, and the first frame has none.
        if (i >= 2) stepSum += std::abs(samples[i] - samples[i - 2]);
    }
    EXPECT_LE(highest, static_cast<int>(0.89 * 32767));  // under -1 dBFS
    EXPECT_GE(highest, static_cast<int>(0.5 * 32767));   // and normalised, not merely quiet
    // Across the seam (last frame to first, each channel) the step is like any other step.
    const double meanStep = static_cast<double>(stepSum) / static_cast<double>(samples.size() - 2);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const int seam = std::abs(samples[samples.size() - 2 + channel] - samples[channel]);
        // Four mean steps leave room for a livelier spot in the wave, and the 64 keeps the limit
        // from shrinking to almost nothing in a quiet piece.
        EXPECT_LT(seam, 4 * meanStep + 64) << "channel " << channel;
    }
}

TEST(SoundLibrary, FindsEffectsBeforeMusicLoadsOnceAndReportsWhatIsMissing) {
    const fs::path root = fs::path(testing::TempDir()) / "sound_library_content";
    // The folder's name is fixed, and a run that stops at a failed ASSERT never reaches the
    // removal at the end, so leftovers are cleared first.
    fs::remove_all(root);
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "music");
    const fs::path built = GF_CONTENT_DIR;
    // The two files named "both" hold different sounds, so the samples show which folder was
    // searched first.
    fs::copy_file(built / "sounds/button_click.wav", root / "sounds/both.wav");
    fs::copy_file(built / "sounds/popup_open.wav", root / "music/both.wav");
    fs::copy_file(built / "sounds/popup_open.wav", root / "music/theme.wav");
    // Real sound data under the wrong extension: the name "theme" has to lead to the .wav in the
    // music folder.
    fs::copy_file(built / "sounds/popup_open.wav", root / "sounds/theme.txt");

    SoundLibrary library(root);
    test::LogCapture log;
    const auto both = library.Get("both");
    ASSERT_TRUE(both);
    // The library here is a temporary that ends with this statement, yet its sound is read below,
    // so a sound must outlive the library that loaded it.
    const auto click = SoundLibrary(built).Get("button_click");
    ASSERT_TRUE(click);
    EXPECT_EQ(both->Samples(), click->Samples());
    // Compares addresses, not samples, since a second load would give equal sound in another
    // buffer.
    EXPECT_EQ(library.Get("both").Get(), both.Get());  // loaded once
    EXPECT_TRUE(library.Has("theme"));
    EXPECT_TRUE(log.Errors().empty());
    // Found without being read; a path or a file of another kind is not a sound.
    EXPECT_TRUE(SoundLibrary(root).Exists("theme"));
    for (const char* name : {"missing", "../sounds/both", "sounds/both", ""})
        EXPECT_FALSE(library.Exists(name)) << name;

    for (const char* name : {"missing", "../sounds/both", "sounds/both", ""}) {
        // Starts the count again for each name, so the single error expected below belongs to this
        // name's two calls.
        log.Clear();
        EXPECT_FALSE(library.Get(name)) << name;
        EXPECT_FALSE(library.Get(name)) << name;
        EXPECT_EQ(log.Errors().size(), 1u) << name;  // once, not on every call
    }
    Mixer mixer(4, false);
    EXPECT_FALSE(library.Play(mixer, "missing"));
    EXPECT_TRUE(library.Play(mixer, "both").IsPlaying());
    fs::remove_all(root);
}

// Gives each test a music folder with two short pieces, "calm" and "busy", and a mixer without a
// device. The library is built with the members, before SetUp makes the files, so it has to look
// for them only when asked.
class MusicTest : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path built = GF_CONTENT_DIR;
        fs::remove_all(root);
        fs::create_directories(root / "music");
        fs::copy_file(built / "sounds/button_click.wav", root / "music/calm.wav");
        fs::copy_file(built / "sounds/popup_open.wav", root / "music/busy.wav");
    }
    void TearDown() override { fs::remove_all(root); }
    void Run(Music& music, double seconds) {
        // Ten additions of 0.1 come to slightly less than 1.0, and without the small margin one
        // second would run an eleventh step.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            // Both get the same time step, so fades and voices stay in step with each other.
            music.Update(0.1);
            mixer.Update(0.1);
        }
    }

    // Must stay declared before the library, which is built from it; members are set up in the
    // order they are declared.
    fs::path root = fs::path(testing::TempDir()) / "music_content";
    Mixer mixer{8, false};
    SoundLibrary library{root};
};

TEST_F(MusicTest, CrossFadesToANewPieceAndKeepsLooping) {
    Music music(mixer, library);
    // A fade of 0 brings the piece to full level at once, with no update needed.
    music.Play("calm", 0);
    EXPECT_EQ(music.Current(), "calm");
    EXPECT_EQ(music.CurrentLevel(), 1.0f);
    Run(music, 3);  // far longer than the sound itself: it loops
    EXPECT_EQ(mixer.PlayingCount(), 1);

    music.Play("calm");  // already playing: nothing restarts
    EXPECT_EQ(mixer.PlayingCount(), 1);
    EXPECT_EQ(music.FadingCount(), 0);

    music.Play("busy", 1.0);
    EXPECT_EQ(music.Current(), "busy");
    EXPECT_EQ(mixer.PlayingCount(), 2);
    EXPECT_EQ(music.FadingCount(), 1);
    Run(music, 0.5);
    EXPECT_NEAR(music.CurrentLevel(), 0.5f, 0.01f);
    EXPECT_EQ(mixer.PlayingCount(), 2);
    // 1.1 s in all, past the one-second fade.
    Run(music, 0.6);
    EXPECT_EQ(music.CurrentLevel(), 1.0f);
    EXPECT_EQ(music.FadingCount(), 0);
    EXPECT_EQ(mixer.PlayingCount(), 1);  // the old piece has stopped

    music.Stop(0.5);
    // The name is cleared at once, though the voice is still fading out.
    EXPECT_EQ(music.Current(), "");
    Run(music, 0.6);
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

TEST_F(MusicTest, APieceFadingOutComesBackWhereItIs) {
    Music music(mixer, library);
    music.Play("calm", 0);
    music.Play("busy", 1.0);
    Run(music, 0.3);
    // After 0.3 s of a one-second fade calm stands at 0.7. It must rise from there on the voice it
    // has; a fresh start would begin at zero and add a third voice.
    music.Play("calm", 1.0);  // before the fade is over
    EXPECT_EQ(music.Current(), "calm");
    EXPECT_NEAR(music.CurrentLevel(), 0.7f, 0.01f);
    EXPECT_EQ(music.FadingCount(), 1);   // busy, on its way out
    EXPECT_EQ(mixer.PlayingCount(), 2);  // no third voice
    // Calm needs only 0.3 s to be full again, and busy, at about 0.3 when it was replaced, has
    // also faded out by then.
    Run(music, 1.0);
    EXPECT_EQ(mixer.PlayingCount(), 1);

    test::LogCapture log;
    music.Play("nowhere", 0.5);  // missing: the old piece still fades, nothing new starts
    EXPECT_EQ(music.Current(), "");
    EXPECT_EQ(log.Errors().size(), 1u);
    Run(music, 0.6);
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

TEST_F(MusicTest, ACrossFadeHoldsWhileTheMixerIsPaused) {
    Music music(mixer, library);
    music.Play("calm", 0);
    music.Play("busy", 1.0);
    Run(music, 0.4);
    mixer.Pause();
    // Music is still updated here, so it has to see the mixer's pause itself; otherwise the fade
    // would be over after 0.6 s.
    Run(music, 5);
    EXPECT_NEAR(music.CurrentLevel(), 0.4f, 0.01f);
    EXPECT_EQ(music.FadingCount(), 1);
    EXPECT_EQ(mixer.PlayingCount(), 2);
    mixer.Resume();
    Run(music, 0.7);
    EXPECT_EQ(music.CurrentLevel(), 1.0f);
    EXPECT_EQ(mixer.PlayingCount(), 1);
}

TEST_F(MusicTest, TheAppsPlayerFadesOnItsFramesFromItsContentFolder) {
    host::App app{host::AppOptions{.virtualClock = true}};
    // Comes before the first Play, so that "calm" is looked up in the test's folder.
    app.Service<host::Resources>().SetRoot(root);
    // Keeps the test silent on a machine with a device. The fade level checked below is the
    // music's own and does not include the master volume.
    app.Service<Mixer>().SetMasterVolume(0);
    auto& music = app.Service<Music>();
    music.Play("calm", 0.5);
    EXPECT_EQ(music.Current(), "calm");
    app.GetScheduler().SetTimeScale(0);  // a paused game keeps its music moving
    for (int frame = 0; frame < 15; ++frame)
        app.RunFrame();
    // 15 frames at 60 a second are 0.25 s, half of the 0.5 s fade. The 30 that follow bring it to
    // 0.75 s.
    EXPECT_NEAR(music.CurrentLevel(), 0.5f, 0.02f);
    for (int frame = 0; frame < 30; ++frame)
        app.RunFrame();
    EXPECT_EQ(music.CurrentLevel(), 1.0f);
}

}  // namespace
