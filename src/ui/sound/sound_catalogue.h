#pragma once
// The game's sound catalogue: every effect and every piece of music of the game, by name.
//
//   ui::SimpleSound::Instance().Play("btn_click");            // once per 0.02 s at most
//   ui::SimpleSound::Instance().PlayBGM("bgm_main");
//   ui::SimpleSound::Instance().StopBGM(0);                   // at once; 1 fades over a second
//
// - The clips are the names listed in the packaged asset "SimpleSound" ({"bgm": [...],
//   "sfx": [...]}), found in content/sounds and content/music. A name listed but not built is a
//   logged error at start and is left out.
// - Effects play only while the sound module's effects switch is on, music only while its music
//   switch is on; the module's volumes do not scale them: a voice gets the volume passed in.
// - A name starts again only once `minInterval` seconds of game time have passed since it last
//   started; a name that has never played is never held back.
// - Voices are pooled: the first idle one is taken, else the pool grows. Asking for the music
//   that plays (and is not fading) changes nothing; other music starts beside it, so callers
//   that change the music stop the old one first.
//
// SettingManager holds the four switches of the settings screens: music and effects mirror the
// sound module's switches, notifications are the game's own stored value.

#include <map>
#include <string>
#include <vector>

#include "host/animation/tween.h"
#include "ui/sound/audio_source.h"

namespace ui {

class SimpleSound {
  public:
    static constexpr const char* kAssetName = "SimpleSound";
    static constexpr float kDefaultMinInterval = 0.02f;

    // Made and initialised on first use.
    static SimpleSound& Instance();
    SimpleSound();

    std::vector<AudioClip> bgm;  // the asset's lists; an entry that did not load is empty
    std::vector<AudioClip> sfx;

    void Play(const std::string& name, bool loop = false, float minInterval = kDefaultMinInterval,
              float volume = 1, float pitch = 1);
    void PlayBGM(const std::string& name, bool loop = true, float volume = 1);
    // Every music voice: faded out over |fadeSec| seconds and stopped, or stopped at once for 0.
    void StopBGM(float fadeSec);
    void FadeBGM(float fadeVolume, float fadeSec);
    // The first voice that holds the named clip.
    void Stop(const std::string& name);
    // The effect clip of that name; an empty clip, with a message, when there is none.
    AudioClip GetClip(const std::string& name) const;

    const std::vector<host::Ref<AudioSource>>& bgmAudios() const noexcept { return bgmAudios_; }
    const std::vector<host::Ref<AudioSource>>& sfxAudios() const noexcept { return sfxAudios_; }

  private:
    void Initialize();
    void KillFade(std::size_t voice);

    std::map<std::string, AudioClip, std::less<>> bgmDict_;
    std::map<std::string, AudioClip, std::less<>> sfxDict_;
    // Game time at which each name last started; absent from `started` until the first start.
    struct LastPlay {
        double time = 0;
        bool started = false;
    };
    std::map<std::string, LastPlay, std::less<>> lastPlayTime_;
    std::vector<host::Ref<AudioSource>> bgmAudios_;
    std::vector<host::Tween> bgmFades_;  // one per music voice: its running fade, if any
    std::vector<host::Ref<AudioSource>> sfxAudios_;
};

class SettingManager {
  public:
    static constexpr const char* notifPrefKey = "NOTIF_SETTINGS";

    static SettingManager& Instance();

    // Start-up: reads the sound module's switches (initialising it) and the stored notification
    // setting. Until then all four read false.
    void InitializeInGameSettings();

    bool IsBgmOn() const noexcept { return isBgmOn_; }
    bool IsSfxOn() const noexcept { return isSfxOn_; }
    bool IsNotifOn() const noexcept { return isNotifOn_; }
    bool IsHapticOn() const noexcept { return isHapticOn_; }

    // Each flips its setting, stores it and answers the new value. Music going off does not stop
    // the catalogue's music, nor does it coming on start it: the settings screens do that.
    bool ToggleBgmSetting();
    bool ToggleSfxSetting();
    bool ToggleNotifSetting();
    // The sound module's vibration switch; the settings screens use HapticHelper's instead.
    bool ToggleHapticSetting();

  private:
    bool isBgmOn_ = false;
    bool isSfxOn_ = false;
    bool isNotifOn_ = false;
    bool isHapticOn_ = false;
};

}  // namespace ui
