/*
 * Drives the catalogue of effects and music through SimpleSound and checks which voices play, at
 * what volume, and what is logged. Effects and music have separate voice pools; a voice stays in
 * its pool after it ends, so pool size and number of playing voices are checked apart. Fades move
 * only as the run's frames pass, which is why tests stop midway to measure them. The on/off
 * switches come from SettingManager, are stored as preferences, and decide whether new sounds may
 * start, also after a relaunch.
 */
#include "ui/sound/sound_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/log_capture.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_fixture.h"
#include "ui/sound/sound_module.h"

namespace {

using ui::SettingManager;
using ui::SimpleSound;

// Counts sounding voices only; ended ones stay in the list, so its size can be larger.
int Playing(const std::vector<host::Ref<ui::AudioSource>>& voices) {
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [](const auto& voice) { return voice->IsPlaying(); }));
}

TEST(SoundCatalogue, ANameStartsAtMostOncePerItsInterval) {
    test::SoundRun run;
    auto& sound = SimpleSound::Instance();
    sound.Play("btn_click");
    sound.Play("btn_click");  // the same frame: held back
    EXPECT_EQ(Playing(sound.sfxAudios()), 1);
    run.Frames(1);  // 1/60 s: still inside 0.02 s
    sound.Play("btn_click");
    EXPECT_EQ(Playing(sound.sfxAudios()), 1);
    // Now 2/60 s, about 0.033 s, since the first start. The refused call a frame ago must not
    // restart the interval, or this one would be refused too.
    run.Frames(1);
    sound.Play("btn_click");
    EXPECT_EQ(Playing(sound.sfxAudios()), 2);
    // Another name is not held back by this one, and an interval of 0 holds nothing back.
    sound.Play("coin_get");
    for (int i = 0; i < 3; ++i)
        sound.Play("crash_pop", false, 0);
    // Two btn_click, one coin_get and three crash_pop, all still sounding and each on a voice of
    // its own.
    EXPECT_EQ(Playing(sound.sfxAudios()), 6);
    EXPECT_EQ(sound.sfxAudios().size(), 6u);
    // Ended voices are taken again before the pool grows.
    run.Seconds(2);
    // After the loop flag come the interval, the volume and the pitch; the last two are read back
    // from the voice below.
    sound.Play("bomb", false, 0.02f, 0.5f, 1.2f);
    EXPECT_EQ(sound.sfxAudios().size(), 6u);
    EXPECT_EQ(sound.sfxAudios()[0]->Clip().name, "bomb");
    EXPECT_FLOAT_EQ(sound.sfxAudios()[0]->GetVolume(), 0.5f);  // the module's volumes do not scale it
    EXPECT_FLOAT_EQ(sound.sfxAudios()[0]->GetPitch(), 1.2f);
}

TEST(SoundCatalogue, MusicAlreadyPlayingIsLeftAloneAndOtherMusicStartsBesideIt) {
    test::SoundRun run;
    auto& sound = SimpleSound::Instance();
    sound.PlayBGM("bgm_main");
    sound.PlayBGM("bgm_main");
    EXPECT_EQ(sound.bgmAudios().size(), 1u);
    sound.PlayBGM("bgm_play1");
    EXPECT_EQ(Playing(sound.bgmAudios()), 2);
    // Asked for again while fading out, the music starts over on another voice.
    sound.StopBGM(1);
    run.Seconds(0.5);
    sound.PlayBGM("bgm_main");
    // Both fading pieces still hold their voices half a second into the fade, so the restarted
    // music needs a third, at full volume.
    EXPECT_EQ(sound.bgmAudios().size(), 3u);
    EXPECT_EQ(sound.bgmAudios()[2]->Clip().name, "bgm_main");
    EXPECT_FLOAT_EQ(sound.bgmAudios()[2]->GetVolume(), 1.0f);
}

// Fades ease out: at half their time, three quarters of the way.
constexpr float kEasedHalfway = 0.75f;

TEST(SoundCatalogue, StopBGMStopsAtOnceOrFadesOverTheMagnitude) {
    struct Case {
        float fade;
        bool playingMidway;
    };
    // The sign of the fade time is ignored: -1 must fade over one second just as 1 does, and 0
    // stops without a fade.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{-1, true}}) {
        test::SoundRun run;
        auto& sound = SimpleSound::Instance();
        sound.PlayBGM("bgm_main");
        sound.PlayBGM("bgm_play2");
        sound.StopBGM(c.fade);
        run.Seconds(0.5);
        EXPECT_EQ(Playing(sound.bgmAudios()), c.playingMidway ? 2 : 0) << c.fade;
        if (c.playingMidway) {
            // From 1 down to 0, three quarters of the way leaves 0.25. The tolerance allows for
            // the fade moving in whole frames.
            EXPECT_NEAR(sound.bgmAudios()[0]->GetVolume(), 1 - kEasedHalfway, 0.03f) << c.fade;
        }
        // 1.05 s in total, just past the end of a one-second fade, when the voices must be stopped
        // and not merely silent.
        run.Seconds(0.55);
        EXPECT_EQ(Playing(sound.bgmAudios()), 0) << c.fade;
    }
}

TEST(SoundCatalogue, AStopDuringAFadeKillsTheFadeAndStartsFromWhereItIs) {
    test::SoundRun run;
    auto& sound = SimpleSound::Instance();
    sound.PlayBGM("bgm_main");
    sound.FadeBGM(0.2f, 1);
    run.Seconds(0.5);
    const float midway = sound.bgmAudios()[0]->GetVolume();
    // The fade covers 0.8, from 1 to 0.2, so midway it stands at 1 - 0.8 * 0.75 = 0.4.
    EXPECT_NEAR(midway, 1 - 0.8f * kEasedHalfway, 0.03f);
    sound.StopBGM(1);  // from there down to 0 over a second
    run.Seconds(0.5);
    // From about 0.4, a quarter is left: 0.1. Had the first fade lived on, it would still be
    // pulling the volume towards 0.2.
    EXPECT_NEAR(sound.bgmAudios()[0]->GetVolume(), midway * (1 - kEasedHalfway), 0.03f);
    EXPECT_TRUE(sound.bgmAudios()[0]->IsPlaying());
    sound.StopBGM(0);
    // Checked without running a frame: a stop with 0 acts within the call.
    EXPECT_FALSE(sound.bgmAudios()[0]->IsPlaying());
    run.Seconds(1);  // the killed fade does not come back to stop or move anything
    sound.PlayBGM("bgm_main");
    run.Seconds(1);
    EXPECT_TRUE(sound.bgmAudios()[0]->IsPlaying());
    // The voice was left at about 0.1 by the broken-off fade, so starting music on it again has to
    // reset the volume.
    EXPECT_FLOAT_EQ(sound.bgmAudios()[0]->GetVolume(), 1.0f);
}

TEST(SoundCatalogue, StopTakesTheFirstVoiceOfTheClip) {
    test::SoundRun run;
    test::LogCapture log;
    auto& sound = SimpleSound::Instance();
    // The interval of 0 lets two voices of one clip start in the same frame.
    sound.Play("tornado", false, 0);
    sound.Play("tornado", false, 0);
    sound.Stop("tornado");
    EXPECT_FALSE(sound.sfxAudios()[0]->IsPlaying());
    EXPECT_TRUE(sound.sfxAudios()[1]->IsPlaying());
    sound.Stop("bgm_play3");
    // The message says that the sound is not playing; stopping such a clip is reported and changes
    // nothing else here.
    EXPECT_TRUE(log.Contains("해당 사운드가 재생 중이 아님: bgm_play3"));
}

TEST(SoundCatalogue, EffectsAndMusicObeyTheSoundModulesSwitches) {
    test::SoundRun run;
    auto& settings = SettingManager::Instance();
    // Loads the stored switches, on when nothing is stored, so the first toggles below turn them
    // off and return false.
    settings.InitializeInGameSettings();
    auto& sound = SimpleSound::Instance();
    sound.PlayBGM("bgm_main");

    EXPECT_FALSE(settings.ToggleSfxSetting());
    // The sound module holds the switch that playback obeys, so the settings' toggle has to reach
    // it as well.
    EXPECT_FALSE(ui::QLSoundHelper::Instance().EnableSFX());
    sound.Play("coin_get");
    EXPECT_TRUE(sound.sfxAudios().empty());

    EXPECT_FALSE(settings.ToggleBgmSetting());
    // The music that plays goes on (the settings screen stops it); no new music starts.
    EXPECT_EQ(Playing(sound.bgmAudios()), 1);
    // Stops the old music first; otherwise it would still be counted below and hide whether new
    // music was refused.
    sound.StopBGM(0);
    sound.PlayBGM("bgm_main");
    EXPECT_EQ(Playing(sound.bgmAudios()), 0);

    EXPECT_TRUE(settings.ToggleBgmSetting());
    EXPECT_TRUE(settings.ToggleSfxSetting());
    sound.PlayBGM("bgm_main");
    sound.Play("coin_get");
    EXPECT_EQ(Playing(sound.bgmAudios()), 1);
    EXPECT_EQ(Playing(sound.sfxAudios()), 1);
}

TEST(SoundCatalogue, TheSettingsSurviveARelaunch) {
    test::SoundRun run;
    {
        auto& settings = SettingManager::Instance();
        EXPECT_FALSE(settings.IsBgmOn());  // nothing until start-up reads them
        settings.InitializeInGameSettings();
        EXPECT_TRUE(settings.IsBgmOn() && settings.IsSfxOn() && settings.IsNotifOn() &&
                    settings.IsHapticOn());
        settings.ToggleBgmSetting();
        settings.ToggleSfxSetting();
        settings.ToggleNotifSetting();
        settings.ToggleHapticSetting();
        ui::HapticHelper::Initialize();
        // Returns false, so the helper's flag was still on although the settings' haptic switch
        // had just been turned off: the two are separate and are stored separately.
        EXPECT_FALSE(ui::HapticHelper::ToggleHapticSetting());
    }
    // The block above ends the use of the old settings reference; after a relaunch the instance is
    // fetched and initialised again.
    run.Relaunch();
    auto& settings = SettingManager::Instance();
    settings.InitializeInGameSettings();
    EXPECT_FALSE(settings.IsBgmOn());
    EXPECT_FALSE(settings.IsSfxOn());
    EXPECT_FALSE(settings.IsNotifOn());
    EXPECT_FALSE(settings.IsHapticOn());
    // Read from the stored value, without calling HapticHelper::Initialize in the new launch.
    EXPECT_FALSE(ui::HapticHelper::EnableHaptic());
    SimpleSound::Instance().PlayBGM("bgm_main");
    SimpleSound::Instance().Play("btn_click");
    EXPECT_TRUE(SimpleSound::Instance().bgmAudios().empty());
    EXPECT_TRUE(SimpleSound::Instance().sfxAudios().empty());
}

TEST(SoundCatalogue, NotificationsAreOnForAnyStoredValueButZero) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{0, false}, Case{1, true}, Case{2, true}}) {
        test::SoundRun run;
        // Stored before the settings are initialised, as that is when they read it. An empty case
        // leaves the key unset.
        if (c.stored) foundation::IntPlayerPrefs{SettingManager::notifPrefKey}.Set(*c.stored);
        auto& settings = SettingManager::Instance();
        settings.InitializeInGameSettings();
        EXPECT_EQ(settings.IsNotifOn(), c.on) << c.stored.value_or(-1);
        EXPECT_EQ(settings.ToggleNotifSetting(), !c.on);
        // A toggle writes only 0 or 1: a stored 2 counts as on and becomes 0, a stored 0 becomes
        // 1.
        EXPECT_EQ(foundation::IntPlayerPrefs{SettingManager::notifPrefKey}.Get(), c.on ? 0 : 1);
    }
}

TEST(SoundCatalogue, UnknownNamesAndEntriesThatDoNotLoadAreReported) {
    test::SoundRun run(test::ContentWith(
        "catalogue",
        {{"SimpleSound.json", R"({"bgm": ["bgm_main", null], "sfx": ["btn_click", "not_built"]})"}}));
    // Set up before the first Instance() call, during which the bad entries are reported.
    test::LogCapture log;
    auto& sound = SimpleSound::Instance();
    EXPECT_TRUE(log.Contains("bgm is null. index: 1"));
    EXPECT_TRUE(log.Contains("sfx is null. index: 1"));
    sound.Play("not_built");
    sound.PlayBGM("btn_click");  // an effect is not music
    EXPECT_TRUE(log.Contains("해당 사운드를 찾을 수 없음: not_built"));
    EXPECT_TRUE(log.Contains("해당 사운드를 찾을 수 없음: btn_click"));
    // A name that is not found must not take a voice from the pool or add one.
    EXPECT_TRUE(sound.sfxAudios().empty());
    EXPECT_TRUE(sound.bgmAudios().empty());
    // GetClip answers for effects only: bgm_main is listed as music and is still not returned.
    EXPECT_FALSE(sound.GetClip("bgm_main"));
    EXPECT_TRUE(sound.GetClip("btn_click"));
}

TEST(SoundCatalogue, EveryClipOfTheGamesCatalogueLoads) {
    test::SoundRun run;
    test::LogCapture log;
    auto& sound = SimpleSound::Instance();
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
    EXPECT_EQ(sound.bgm.size(), 4u);
    EXPECT_GT(sound.sfx.size(), 150u);
    for (const auto& list : {sound.sfx, sound.bgm}) {
        for (const auto& clip : list)
            EXPECT_TRUE(clip.Buffer()) << clip.name;
    }
    for (const char* name : {"btn_click", "block_match1", "block_match2", "ep5_mandrake_shine", "tornado"})
        EXPECT_TRUE(sound.GetClip(name)) << name;
}

}  // namespace
