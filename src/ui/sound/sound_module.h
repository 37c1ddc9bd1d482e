#pragma once
// The shared sound package: the player's sound switches and volumes, named clips played on
// pooled sources with an optional cap of voices per clip, numbered music channels with
// cross-fades, and the device vibrator.
//
//   ui::QLSoundHelper::Instance().Play("band_button_click", false, 1);
//   ui::QLSoundHelper::Instance().StopBGM(0, true, 0.5);
//
// - The switches and volumes are stored preferences, read once when the helper is first used and
//   saved at once by every setter. A stored switch is on only when it holds exactly 1.
// - The clips are the names listed in the packaged asset "QLSoundSettings"
//   ({"audioClips": [...], "warnOnSkip": true}); without it the package runs with no clips and
//   every lookup is a logged assertion that does nothing.
// - A clip's sources are only ever added. A capped clip with every voice busy skips the sound
//   (with a warning when warnOnSkip is set); an uncapped one grows a voice.
// - A music channel, once filled, keeps its clip, also after a stop. Fades of one channel share
//   the tween id "BGM_Fade_<channel>": a new one completes the running one first, at its end
//   volumes and without its callbacks.
// The game's own effects and music go through the catalogue (sound_catalogue.h), which obeys
// this package's switches but not its volumes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "ui/sound/audio_source.h"

namespace host {
class Sequence;
}
namespace host::audio {
class Haptics;
}

namespace ui {

class QLSound {
  public:
    static constexpr std::string_view themeSettingsAssetName = "QLSoundSettings";
    static constexpr std::string_view themeSettingsPath = "Resources";
    static constexpr std::string_view themeSettingsAssetExtension = ".asset";

    // One clip and its voices: source i is named "<clip>_<i>" and made with volume 0.
    class ClipInfo : public host::Counted {
      public:
        ClipInfo(AudioClip clip, int max);

        int maxCnt = 0;  // 0 or less: no cap
        std::vector<host::Ref<AudioSource>> sources;
        AudioClip clip;

        void SetMaxChannel(int max);
        AudioSource& GetPlayer(int idx);
        // On the first idle voice; false when a capped clip has none.
        bool Play(float volume, bool loop, float pitch);
        static void PlayClip(AudioSource& source, const AudioClip& clip, float volume, bool loop,
                             float pitch);
        void Stop();
        // At least one voice plays with a volume above 0.
        bool IsPlaying() const;
        void SetVolume(float vol);
        void SetPitch(float amount);
        host::Ref<AudioSource> CreateAudioSource(std::string name);
    };

    // Made on first use from the packaged asset, and initialised.
    static QLSound& Instance();
    QLSound();

    std::vector<AudioClip> audioClips;  // the asset's clips; an entry that did not load is empty
    bool warnOnSkip = true;

    void Initialize();

    void PlayBGM(const std::string& clipName, float volume, int channel, bool loop, bool useFade);
    void StopBGM(int channel, bool useFade, float fadeTime);
    void StopBGMAll(bool useFade);
    void Play(const std::string& clipName, float volume, bool loop, float pitch);
    void Stop(const std::string& clipName);
    // Every clip, music included.
    void StopAll();
    bool IsPlaying(const std::string& clipName);
    bool IsPlayingBGM(int channel) const;
    void SetMaxChannelForClip(const std::string& clipName, int maxChn);
    // Every source of every clip that is on no music channel, playing or not.
    void SetVolumeSFX(float volumeSFX);
    // The first source of every filled music channel.
    void SetVolumeBGM(float volumeBGM);
    // Channel 0's first source; 0 while channel 0 has none.
    float VolumeOfBGM() const;
    void SetVolumeOfBGM(float volume) { SetVolumeBGM(volume); }
    void SetPitch(const std::string& clipName, float amount, bool useFade);
    // The clip's entry; a missing name is a logged assertion and null.
    ClipInfo* FindClipInfoByName(const std::string& clipName);

    // The music channels by number; null is an empty slot.
    const std::vector<ClipInfo*>& ClipsForBGM() const noexcept { return clipsForBGM_; }

  private:
    // Where a running fade's volume tweens end, so that completing it can leave them there
    // without running its callbacks.
    struct FadeEnds {
        std::uint64_t generation = 0;
        bool pitch = false;  // the ends are pitches, not volumes
        std::vector<std::pair<host::Ref<AudioSource>, float>> ends;
    };
    // Kills the tween of `id` and leaves its sources where it was taking them.
    void CompleteFade(const std::string& id);
    // Keeps `ends` for the sequence, which forgets them when it ends.
    void TrackFade(host::Sequence& sequence, const std::string& id, FadeEnds ends);
    bool InAnyChannel(const ClipInfo& info) const;

    bool initialized_ = false;
    std::map<std::string, host::Ref<ClipInfo>, std::less<>> clipDic_;
    std::vector<ClipInfo*> clipsForBGM_;  // entries owned by clipDic_
    std::map<std::string, FadeEnds, std::less<>> fades_;
    std::uint64_t fadeGeneration_ = 0;
};

// What the iOS vibrator distinguishes; other devices ignore it.
enum class IOSVibrationType { NONE = -1, LIGHT = 0, MIDIUM = 1, HEAVY = 2 };

// The device's vibrator, through the host's haptics: supported when the device has a motor.
class Vibration {
  public:
    static Vibration& Instance();
    Vibration();

    bool IsHapticSupported() const noexcept { return isHapticSupported; }
    void Initialize();
    void Vibrate(std::int64_t androidMillisecs, IOSVibrationType iosVibrationType);

  protected:
    bool isHapticSupported = false;

  private:
    host::audio::Haptics* haptics_;
};

// The package's facade: an app service, initialised on first use.
class QLSoundHelper {
  public:
    static constexpr const char* kEnableSFXKey = "Sound.enableSFX";
    static constexpr const char* kEnableBGMKey = "Sound.enableBGM";
    static constexpr const char* kEnableHapticKey = "Sound.enableHaptic";
    static constexpr const char* kVolumeMasterKey = "Sound.volumeMaster";
    static constexpr const char* kVolumeSFXKey = "Sound.volumeSFX";
    static constexpr const char* kVolumeBGMKey = "Sound.volumeBGM";

    static QLSoundHelper& Instance();
    QLSoundHelper();

    bool EnableSFX() const noexcept { return enableSFX_; }
    void SetEnableSFX(bool value);
    bool EnableBGM() const noexcept { return enableBGM_; }
    // Turning music off also stops every channel, with a fade.
    void SetEnableBGM(bool value);
    bool EnableHaptic() const noexcept { return enableHaptic_; }
    void SetEnableHaptic(bool value);
    float VolumeMaster() const noexcept { return volumeMaster_; }
    void SetVolumeMaster(float value);
    float VolumeSFX() const noexcept { return volumeSFX_; }
    void SetVolumeSFX(float value);
    float VolumeBGM() const noexcept { return volumeBGM_; }
    void SetVolumeBGM(float value);

    void PlayBGM(const std::string& clipName, int channel = 0, bool loop = true, bool useFade = true);
    void StopBGM(int channel = 0, bool useFade = true, float fadeTime = 0.5f);
    void StopBGMAll(bool useFade = true);
    void Play(const std::string& clipName, bool loop = false, float pitch = 1);
    void Play(const std::string& clipName, float volume, bool loop, float pitch);
    // Only when the clip does not play already.
    void PlayOnce(const std::string& clipName, float volume = 1, bool loop = false, float pitch = 1);
    void Stop(const std::string& clipName);
    void StopAll();
    bool IsPlaying(const std::string& clipName);
    void SetMaxChannelForClip(const std::string& clipName, int maxChn);
    void Vibrate(std::int64_t androidMillisecs, IOSVibrationType iosVibrationType);

  private:
    bool enableSFX_ = true;
    bool enableBGM_ = true;
    bool enableHaptic_ = true;
    float volumeMaster_ = 1;
    float volumeSFX_ = 1;
    float volumeBGM_ = 1;
};

}  // namespace ui
