/*
 * Drives QLSoundHelper and QLSound over a silent mixer, so that the clip on a channel, its voices
 * and their volumes can be read back as plain data. The tests go through the helper for switches
 * and stored volumes, and straight to QLSound for music channels, cross-fades and missing clips.
 * Each test builds its SoundRun first and fetches the instances from it afterwards, and fetches
 * the helper again after a relaunch. Time moves when the test runs frames, at sixty to the second,
 * so calls made without a frame between them happen at the same instant.
 */
#include "ui/sound/sound_module.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "ui/sound/sound_fixture.h"

namespace {

using ui::QLSound;
using ui::QLSoundHelper;

// Two effects and two pieces of music, so that channels have something to play.
std::filesystem::path ModuleContent() {
    // The null is there on purpose: MissingClipsAreReportedAndDoNothing expects five loaded
    // entries with an empty one at index 2. Moving or removing it breaks those checks.
    return test::ContentWith(
        "module",
        {{"QLSoundSettings.json",
          R"({"audioClips": ["btn_click", "coin_get", null, "bgm_main", "bgm_play1"], "warnOnSkip": true})"}});
}

// A clip that has no voice yet gives -1, which lies outside the volumes tested here, so a missing
// voice fails a comparison instead of reading past an empty list.
float FirstVolume(const QLSound::ClipInfo& info) {
    return info.sources.empty() ? -1.0f : info.sources[0]->GetVolume();
}

TEST(SoundModule, AStoredSwitchIsOnOnlyWhenItHoldsOne) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // An unwritten key counts as on. A stored 2 counts as off, which tells a test for exactly one
    // apart from a test for non-zero.
    for (const Case& c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
        // A new run for each case has a data folder of its own, so a value stored by one case
        // cannot reach the next.
        test::SoundRun run(ModuleContent());
        // The keys are written before this run first asks for the helper, so the result does not
        // depend on whether the helper reads them when it is made or when a getter is called.
        for (const char* key :
             {QLSoundHelper::kEnableSFXKey, QLSoundHelper::kEnableBGMKey, QLSoundHelper::kEnableHapticKey})
            if (c.stored) foundation::IntPlayerPrefs{key}.Set(*c.stored);
        auto& helper = QLSoundHelper::Instance();
        // A failure prints -1 for the case with no stored value.
        EXPECT_EQ(helper.EnableSFX(), c.on) << c.stored.value_or(-1);
        EXPECT_EQ(helper.EnableBGM(), c.on) << c.stored.value_or(-1);
        EXPECT_EQ(helper.EnableHaptic(), c.on) << c.stored.value_or(-1);
    }
}

TEST(SoundModule, SwitchesAndVolumesComeBackAfterARelaunch) {
    test::SoundRun run(ModuleContent());
    {
        // The inner block ends this reference before the relaunch replaces the app.
        auto& helper = QLSoundHelper::Instance();
        helper.SetEnableSFX(false);
        helper.SetEnableHaptic(false);
        helper.SetVolumeMaster(0.7f);
        helper.SetVolumeBGM(0.4f);
        helper.SetVolumeSFX(0.25f);
    }
    // Quitting saves the preferences, and the new app opens the same folder, so what is read below
    // has been through storage.
    run.Relaunch();
    auto& helper = QLSoundHelper::Instance();
    EXPECT_FALSE(helper.EnableSFX());
    // Music was not switched above, so this shows that storing the other two switches leaves it at
    // its default.
    EXPECT_TRUE(helper.EnableBGM());
    EXPECT_FALSE(helper.EnableHaptic());
    EXPECT_FLOAT_EQ(helper.VolumeBGM(), 0.4f);
    EXPECT_FLOAT_EQ(helper.VolumeSFX(), 0.25f);
    EXPECT_FLOAT_EQ(run.Mixer().MasterVolume(), 0.7f);  // applied at start-up
    // Music comes back at the stored volume.
    helper.PlayBGM("bgm_main", 0, true, false);
    // PlayBGM was given no volume, so the 0.4 can come from the stored setting alone.
    EXPECT_FLOAT_EQ(FirstVolume(*QLSound::Instance().FindClipInfoByName("bgm_main")), 0.4f);
}

TEST(SoundModule, EffectsFollowTheSwitchAndTheEffectsVolume) {
    test::SoundRun run(ModuleContent());
    auto& helper = QLSoundHelper::Instance();
    auto* click = QLSound::Instance().FindClipInfoByName("btn_click");
    ASSERT_TRUE(click);

    helper.SetEnableSFX(false);
    helper.Play("btn_click");
    // With effects off, Play does not even make a voice, so the list stays empty rather than
    // holding a silent one.
    EXPECT_TRUE(click->sources.empty());

    helper.SetEnableSFX(true);
    helper.Play("btn_click", 0.5f, false, 1);
    ASSERT_EQ(click->sources.size(), 1u);
    EXPECT_FLOAT_EQ(click->sources[0]->GetVolume(), 0.5f);
    EXPECT_TRUE(helper.IsPlaying("btn_click"));
    // A change of the effects volume reaches the voice that plays.
    helper.SetVolumeSFX(0.3f);
    EXPECT_TRUE(click->sources[0]->IsPlaying());
    // The new volume replaces the 0.5 given to Play. Multiplying the two would give 0.15.
    EXPECT_FLOAT_EQ(click->sources[0]->GetVolume(), 0.3f);
    // PlayOnce does nothing while the clip plays.
    helper.PlayOnce("btn_click");
    EXPECT_EQ(click->sources.size(), 1u);
}

TEST(SoundModule, ACappedClipSkipsWhenEveryVoiceIsBusyAndAnUncappedOneGrows) {
    test::SoundRun run(ModuleContent());
    test::LogCapture log;
    auto& helper = QLSoundHelper::Instance();
    // A cap makes its voices up front, whereas a clip without one gains them as plays need them,
    // as coin_get does below.
    helper.SetMaxChannelForClip("btn_click", 2);
    auto* click = QLSound::Instance().FindClipInfoByName("btn_click");
    EXPECT_EQ(click->sources.size(), 2u);  // made at once, silent
    // Voice names count from zero, so the second voice ends in _1.
    EXPECT_EQ(click->sources[1]->Name(), "btn_click_1");
    EXPECT_FALSE(helper.IsPlaying("btn_click"));
    // No frame runs between these three calls, so neither voice can end: the first two plays take
    // one each and the third finds none free and returns false.
    EXPECT_TRUE(click->Play(1, false, 1));
    EXPECT_TRUE(click->Play(1, false, 1));
    EXPECT_FALSE(click->Play(1, false, 1));
    EXPECT_TRUE(log.Contains("QLSoundHelper : ChannelCount(2) for clip[btn_click] exceeded. skipping.."));
    EXPECT_EQ(click->sources.size(), 2u);

    // Three plays in one instant need three voices at once, and nothing limits them here.
    for (int i = 0; i < 3; ++i)
        helper.Play("coin_get");
    EXPECT_EQ(QLSound::Instance().FindClipInfoByName("coin_get")->sources.size(), 3u);
    // Once the sounds have ended, their voices serve again.
    run.Seconds(1);
    // A fourth play that made a new voice would bring the count to four; three means an idle one
    // was taken.
    helper.Play("coin_get");
    EXPECT_EQ(QLSound::Instance().FindClipInfoByName("coin_get")->sources.size(), 3u);
}

TEST(SoundModule, TurningMusicOffFadesEveryChannelOutAndKeepsItsClip) {
    test::SoundRun run(ModuleContent());
    auto& helper = QLSoundHelper::Instance();
    auto& sound = QLSound::Instance();
    helper.PlayBGM("bgm_main", 0, true, false);
    helper.PlayBGM("bgm_play1", 1, true, false);
    ASSERT_TRUE(sound.IsPlayingBGM(0) && sound.IsPlayingBGM(1));

    // Switching music off starts a fade and not a cut. After 15 frames both channels are partway
    // down, and after 36 frames, or 0.6 s, they have stopped.
    helper.SetEnableBGM(false);
    run.Seconds(0.25);
    for (int channel : {0, 1}) {
        const float volume = FirstVolume(*sound.ClipsForBGM()[static_cast<std::size_t>(channel)]);
        // The bounds are wide so that the check holds for a fade in progress without fixing its
        // exact curve.
        EXPECT_GT(volume, 0.2f);
        EXPECT_LT(volume, 0.8f);
    }
    run.Seconds(0.35);
    EXPECT_FALSE(sound.IsPlayingBGM(0));
    EXPECT_FALSE(sound.IsPlayingBGM(1));
    EXPECT_FALSE(sound.FindClipInfoByName("bgm_main")->sources[0]->IsPlaying());
    // The channel still names its clip after the fade, so an ended channel differs from an empty
    // slot, which is null.
    EXPECT_EQ(sound.ClipsForBGM()[0]->clip.name, "bgm_main");

    helper.PlayBGM("bgm_play1", 0, true, false);  // music is off
    // A refused request must leave the channel as it was. Had it been recorded, bgm_play1 would
    // stand here though it does not sound.
    EXPECT_EQ(sound.ClipsForBGM()[0]->clip.name, "bgm_main");
}

TEST(SoundModule, AFarChannelLeavesEmptySlotsThatStopAllReportsAndSkips) {
    test::SoundRun run(ModuleContent());
    auto& sound = QLSound::Instance();
    // QLSound's own PlayBGM takes the volume before the channel, so this is volume 1 on channel 2.
    // The helper's version has no volume, and its second argument is the channel.
    sound.PlayBGM("bgm_main", 1, 2, true, false);
    ASSERT_EQ(sound.ClipsForBGM().size(), 3u);
    EXPECT_EQ(sound.ClipsForBGM()[0], nullptr);
    EXPECT_EQ(sound.ClipsForBGM()[1], nullptr);
    EXPECT_FALSE(sound.IsPlayingBGM(0));
    // Channel 7 lies beyond the three slots and must answer false rather than index past the end.
    EXPECT_FALSE(sound.IsPlayingBGM(7));
    EXPECT_TRUE(sound.IsPlayingBGM(2));

    test::LogCapture log;
    sound.StopBGMAll(false);
    // One assertion is logged for each null slot, here channels 0 and 1, and the loop must still
    // go on to stop channel 2.
    int asserts = 0;
    for (const auto& line : log.Lines())
        asserts += line.level == host::LogLevel::Assert;
    EXPECT_EQ(asserts, 2);
    EXPECT_FALSE(sound.IsPlayingBGM(2));
    EXPECT_NE(sound.ClipsForBGM()[2], nullptr);
}

TEST(SoundModule, ACrossFadeLetsTheOldMusicFadeThenStartsTheNew) {
    test::SoundRun run(ModuleContent());
    auto& sound = QLSound::Instance();
    auto* main = sound.FindClipInfoByName("bgm_main");
    auto* play = sound.FindClipInfoByName("bgm_play1");
    sound.PlayBGM("bgm_main", 1, 0, true, false);
    sound.PlayBGM("bgm_play1", 1, 0, true, true);
    // A quarter of a second lands midway through the fade of the old piece, while the new one
    // waits.
    run.Seconds(0.25);
    EXPECT_GT(FirstVolume(*main), 0.2f);
    EXPECT_LT(FirstVolume(*main), 0.8f);
    EXPECT_FALSE(play->IsPlaying());
    run.Seconds(0.4);  // faded out; the 0.3 s of silence
    EXPECT_FALSE(main->IsPlaying());
    EXPECT_FALSE(play->IsPlaying());
    // This brings the total to 57 frames, or 0.95 s, which is past the silence that 0.65 s was
    // still inside.
    run.Seconds(0.3);
    EXPECT_TRUE(play->IsPlaying());
    // The new piece is at full volume as soon as it is seen playing; the old piece is the one that
    // fades.
    EXPECT_FLOAT_EQ(FirstVolume(*play), 1.0f);
    run.Seconds(0.5);
    EXPECT_FALSE(main->sources[0]->IsPlaying());  // stopped at the end
    EXPECT_TRUE(sound.IsPlayingBGM(0));
}

TEST(SoundModule, ANewFadeOnAChannelCompletesTheRunningOneWithoutItsCallbacks) {
    test::SoundRun run(ModuleContent());
    auto& sound = QLSound::Instance();
    auto* main = sound.FindClipInfoByName("bgm_main");
    auto* play = sound.FindClipInfoByName("bgm_play1");
    sound.PlayBGM("bgm_main", 1, 0, true, false);
    sound.PlayBGM("bgm_play1", 1, 0, true, true);
    run.Seconds(0.25);
    // Back to the first piece midway: the running fade jumps to its end, so the old piece is
    // silent and the piece it was bringing in never starts; the new fade starts the first piece.
    sound.PlayBGM("bgm_main", 1, 0, true, true);
    // No frame has run since the call, so the jump to silence happens inside PlayBGM itself.
    EXPECT_FLOAT_EQ(FirstVolume(*main), 0.0f);
    EXPECT_FALSE(play->IsPlaying());
    run.Frames(2);
    EXPECT_TRUE(main->IsPlaying());
    // Two seconds outlast a whole cross-fade, so a leftover callback of the first fade would by
    // now have started bgm_play1 or stopped bgm_main.
    run.Seconds(2);
    EXPECT_TRUE(main->IsPlaying());
    EXPECT_FALSE(play->IsPlaying());
}

TEST(SoundModule, MissingClipsAreReportedAndDoNothing) {
    test::SoundRun run(ModuleContent());
    test::LogCapture log;
    auto& sound = QLSound::Instance();
    sound.Play("no_such_clip", 1, false, 1);
    EXPECT_FALSE(sound.IsPlaying("no_such_clip"));
    EXPECT_TRUE(log.Contains("Can't_found_audio_clip_-_no_such_clip"));
    sound.PlayBGM("no_such_clip", 1, 0, true, false);
    EXPECT_TRUE(log.Contains("QLSound.PlayBGM fail : clip not found no_such_clip"));
    // The failed request still grows the list to hold channel 0 and leaves that slot null, so code
    // that walks the channels has to expect null.
    ASSERT_EQ(sound.ClipsForBGM().size(), 1u);
    EXPECT_EQ(sound.ClipsForBGM()[0], nullptr);
    // The asset's null entry is left out; the packaged game's own asset loads whole.
    EXPECT_EQ(sound.audioClips.size(), 5u);
    EXPECT_FALSE(sound.audioClips[2]);
}

TEST(SoundModule, ThePackagedClipsLoad) {
    test::SoundRun run;
    // Capturing starts before QLSound is first asked for in this run, so errors logged by a load
    // at that point are caught.
    test::LogCapture log;
    auto& sound = QLSound::Instance();
    for (const char* name : {"band_button_click", "band_popup", "Quorrel_button_click"})
        EXPECT_TRUE(sound.FindClipInfoByName(name)) << name;
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
