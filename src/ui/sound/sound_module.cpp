/*
 * Plays clips by name, each from its own pool of voices, and puts music into numbered channels.
 * QLSoundHelper is the entry: it tests the player's switches, scales volumes and passes play
 * requests to QLSound, which finds the clip's ClipInfo and lets that pick a voice. Fades run as
 * sequences under an id, with their end values kept aside, so that a new request can first bring
 * the old fade to its end. Vibration requests go through the helper to the device in the same way.
 * Switches and volumes are read from the stored preferences when the helper is made and saved on
 * each change.
 */
#include "ui/sound/sound_module.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "foundation/data/json_asset.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/animation/tween.h"
#include "host/audio/haptics.h"
#include "host/audio/sound.h"
#include "host/core/app.h"
#include "host/core/log.h"

namespace ui {
namespace {

constexpr const char* kCategory = "Sound";
constexpr float kChannelFade = 0.5f;
// Silence between two pieces of music: with the fade of 0.5 s before it, the new clip starts 0.8 s
// after the request.
constexpr float kFadeGap = 0.3f;

// The packaged asset: clip names, null for a slot left empty.
struct SoundSettingsAsset {
    std::vector<std::optional<std::string>> audioClips;
    bool warnOnSkip = true;
    template <class V>
    void Fields(V& v) {
        v("audioClips", audioClips);
        v("warnOnSkip", warnOnSkip);
    }
};

std::string FadeId(int channel) {
    // One id for each channel, so that ending the fade of one channel leaves the others running.
    return fmt::format("BGM_Fade_{}", channel);
}

host::Tween VolumeTween(const host::Ref<AudioSource>& source, float to, float seconds) {
    return host::Tween::Value([source] { return source->GetVolume(); },
                              [source](float volume) { source->SetVolume(volume); }, to, seconds);
}

bool ReadSwitch(const char* key) {
    // On by default: nothing stored reads as 1, and a stored value other than 1 reads as off.
    return foundation::IntPlayerPrefs{key}.Get(1) == 1;
}

void StoreSwitch(const char* key, bool value) {
    foundation::IntPlayerPrefs{key}.Set(value ? 1 : 0);
    foundation::StoredPreferences().Save();
}

void StoreVolume(const char* key, float value) {
    foundation::FloatPlayerPrefs{key}.Set(value);
    foundation::StoredPreferences().Save();
}

}  // namespace

// ---- QLSound::ClipInfo

QLSound::ClipInfo::ClipInfo(AudioClip clip, int max) : clip(std::move(clip)) {
    SetMaxChannel(max);
}

void QLSound::ClipInfo::SetMaxChannel(int max) {
    maxCnt = max;
    // A limit has its voices made ahead, as Play adds none once a limit is set: with a limit of 3
    // and three voices busy, the fourth play is refused. Below 1 there is no limit and voices are
    // made as needed.
    if (max < 1) return;
    while (static_cast<int>(sources.size()) < max)
        sources.push_back(CreateAudioSource(fmt::format("{}_{}", clip.name, sources.size())));
}

AudioSource& QLSound::ClipInfo::GetPlayer(int idx) {
    // Fills the pool up to this index, so GetPlayer(0) on a clip that has never played makes its
    // first voice. The index must not be negative.
    while (static_cast<int>(sources.size()) <= idx)
        sources.push_back(CreateAudioSource(fmt::format("{}_{}", clip.name, sources.size())));
    return *sources[static_cast<std::size_t>(idx)];
}

bool QLSound::ClipInfo::Play(float volume, bool loop, float pitch) {
    AudioSource* free = nullptr;
    for (const auto& source : sources) {
        if (!source->IsPlaying()) {
            free = source.Get();
            break;
        }
    }
    if (!free) {
        if (maxCnt > 0) {
            if (QLSound::Instance().warnOnSkip) {
                host::LogWarning(kCategory,
                                 "QLSoundHelper : ChannelCount({}) for clip[{}] exceeded. skipping..", maxCnt,
                                 clip.name);
            }
            return false;
        }
        // The pool's size is the index one past its end: with two busy voices, asking for index 2
        // makes the third.
        free = &GetPlayer(static_cast<int>(sources.size()));
    }
    PlayClip(*free, clip, volume, loop, pitch);
    return true;
}

void QLSound::ClipInfo::PlayClip(AudioSource& source, const AudioClip& clip, float volume, bool loop,
                                 float pitch) {
    source.SetClip(clip);
    source.SetLoop(loop);
    source.SetVolume(volume);
    source.SetPitch(pitch);
    source.Play();
}

void QLSound::ClipInfo::Stop() {
    for (const auto& source : sources) {
        if (!source->IsPlaying()) continue;
        // Volume 0 makes ClipInfo::IsPlaying pass over this voice, and it stays until PlayClip
        // sets the next one.
        source->SetVolume(0);
        source->Stop();
    }
}

bool QLSound::ClipInfo::IsPlaying() const {
    // A voice at volume 0 counts as silent here, though Play still sees it as busy and looks for
    // another.
    return std::any_of(sources.begin(), sources.end(),
                       [](const auto& source) { return source->IsPlaying() && source->GetVolume() > 0; });
}

void QLSound::ClipInfo::SetVolume(float vol) {
    for (const auto& source : sources)
        source->SetVolume(vol);
}

void QLSound::ClipInfo::SetPitch(float amount) {
    for (const auto& source : sources)
        source->SetPitch(amount);
}

host::Ref<AudioSource> QLSound::ClipInfo::CreateAudioSource(std::string name) {
    auto source = host::MakeRef<AudioSource>(std::move(name));
    source->SetClip(clip);
    source->SetVolume(0);
    return source;
}

// ---- QLSound

QLSound& QLSound::Instance() {
    auto& app = host::App::Get();
    if (auto* found = app.FindService<QLSound>()) return *found;
    auto& sound = app.Service<QLSound>();
    sound.Initialize();
    return sound;
}

QLSound::QLSound() {
    // The mixer is made first, so that it outlives the voices kept here.
    host::App::Get().Service<host::audio::Mixer>();
    SoundSettingsAsset asset;
    if (!foundation::JsonTextAssetLoader<SoundSettingsAsset>(std::string(themeSettingsAssetName), {})
             .TryLoad(asset))
        return;
    warnOnSkip = asset.warnOnSkip;
    for (const auto& name : asset.audioClips) {
        AudioClip clip;
        if (name) clip = AudioClip::Find(*name);
        audioClips.push_back(std::move(clip));
    }
}

void QLSound::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    for (const auto& clip : audioClips) {
        if (!clip) continue;
        // Names are unique: a later clip of a name already taken is left out.
        if (clipDic_.contains(clip.name)) {
            host::LogWarning(kCategory, "QLSound: a second clip named {} is left out", clip.name);
            continue;
        }
        // Limit 0 sets no bound on voices and makes none until the clip is first used.
        clipDic_.emplace(clip.name, host::MakeRef<ClipInfo>(clip, 0));
    }
}

// Gives null for an unknown name, after raising the assertion, so every caller has to test the
// result.
QLSound::ClipInfo* QLSound::FindClipInfoByName(const std::string& clipName) {
    if (auto it = clipDic_.find(clipName); it != clipDic_.end()) return it->second.Get();
    foundation::Debugger::Assert(false, "Can't found audio clip - " + clipName);
    return nullptr;
}

void QLSound::CompleteFade(const std::string& id) {
    FadeEnds ends;
    if (auto it = fades_.find(id); it != fades_.end()) {
        // The ends are taken out before the kill, since the sequence's kill callback erases the
        // entry and they would be lost with it.
        ends = std::move(it->second);
        fades_.erase(it);
    }
    host::Tween::KillId(id, false);
    for (const auto& [source, value] : ends.ends) {
        if (ends.pitch) {
            source->SetPitch(value);
            continue;
        }
        // When a change of music is cut short, the old voice goes to 0 and is stopped below, and
        // the new one goes straight to its target volume.
        source->SetVolume(value);
        // The skipped callback would have stopped a voice faded out; left running silent, it
        // would make the clip's next play take a second voice and sound twice.
        if (value <= 0) source->Stop();
    }
}

void QLSound::TrackFade(host::Sequence& sequence, const std::string& id, FadeEnds ends) {
    ends.generation = ++fadeGeneration_;
    const std::uint64_t generation = ends.generation;
    sequence.OnKill([this, id, generation] {
        // A kill reported late must not erase a newer fade of the same id: if number 5 has
        // replaced number 4, the callback of 4 finds 5 in the entry and leaves it.
        if (auto it = fades_.find(id); it != fades_.end() && it->second.generation == generation)
            fades_.erase(it);
    });
    sequence.Id(id);
    fades_[id] = std::move(ends);
}

void QLSound::PlayBGM(const std::string& clipName, float volume, int channel, bool loop, bool useFade) {
    // Another app's music on the device would pause ours; no device reports it yet.
    if (channel < 0) {
        host::LogError(kCategory, "QLSound.PlayBGM fail : no channel {}", channel);
        return;
    }
    // Channels come into being on demand: channel 2 on an empty list makes three slots, with 0 and
    // 1 null.
    if (static_cast<int>(clipsForBGM_.size()) <= channel)
        clipsForBGM_.resize(static_cast<std::size_t>(channel) + 1);
    ClipInfo* previous = clipsForBGM_[static_cast<std::size_t>(channel)];
    ClipInfo* next = FindClipInfoByName(clipName);
    // An unknown name leaves the channel's music and its fade untouched.
    if (!next) {
        foundation::Debugger::Error("QLSound.PlayBGM fail : clip not found " + clipName);
        return;
    }
    clipsForBGM_[static_cast<std::size_t>(channel)] = next;
    const std::string id = FadeId(channel);
    // Has to come before the voices are looked at and before a new sequence takes the id: the fade
    // still running is brought to its end, so the check of the previous clip below sees settled
    // volumes.
    CompleteFade(id);
    host::Ref<ClipInfo> keepNext(next);
    if (!useFade) {
        // The order matters when the same clip is asked for again: stopping second would silence
        // what was just started.
        if (previous) previous->Stop();
        next->Play(volume, loop, 1);
        return;
    }
    // The sequence's callbacks outlive this call and hold the clip through this reference.
    host::Ref<ClipInfo> keepPrevious(previous);
    const bool previousPlaying = previous && previous->IsPlaying();
    FadeEnds ends;
    host::Sequence sequence;
    if (previousPlaying) {
        auto& first = previous->GetPlayer(0);
        sequence.Append(VolumeTween(host::Ref<AudioSource>(&first), 0, kChannelFade))
            .AppendInterval(kFadeGap);
        ends.ends.emplace_back(host::Ref<AudioSource>(&first), 0.0f);
    }
    // With music playing this comes after the fade and the gap, otherwise at the start of the
    // sequence.
    sequence.AppendCallback([keepNext, volume, loop] { keepNext->Play(volume, loop, 1); });
    host::Ref<AudioSource> nextFirst(&next->GetPlayer(0));
    sequence.Append(VolumeTween(nextFirst, volume, kChannelFade));
    ends.ends.emplace_back(nextFirst, volume);
    if (previousPlaying) sequence.AppendCallback([keepPrevious] { keepPrevious->Stop(); });
    TrackFade(sequence, id, std::move(ends));
}

void QLSound::StopBGM(int channel, bool useFade, float fadeTime) {
    if (channel < 0 || channel >= static_cast<int>(clipsForBGM_.size())) return;
    ClipInfo* clip = clipsForBGM_[static_cast<std::size_t>(channel)];
    if (!clip) {
        foundation::Debugger::Assert(false);
        return;
    }
    if (!clip->IsPlaying()) return;
    const std::string id = FadeId(channel);
    CompleteFade(id);
    if (!useFade) {
        clip->Stop();
        return;
    }
    host::Ref<ClipInfo> keep(clip);
    host::Ref<AudioSource> first(&clip->GetPlayer(0));
    host::Sequence sequence;
    sequence.Append(VolumeTween(first, 0, fadeTime)).AppendCallback([keep] { keep->Stop(); });
    // The end value 0 makes CompleteFade stop the voice itself if the final callback is never
    // reached.
    TrackFade(sequence, id, {.ends = {{first, 0.0f}}});
}

void QLSound::StopBGMAll(bool useFade) {
    for (int channel = 0; channel < static_cast<int>(clipsForBGM_.size()); ++channel)
        StopBGM(channel, useFade, kChannelFade);
}

void QLSound::Play(const std::string& clipName, float volume, bool loop, float pitch) {
    if (auto* info = FindClipInfoByName(clipName)) info->Play(volume, loop, pitch);
}

void QLSound::Stop(const std::string& clipName) {
    if (auto* info = FindClipInfoByName(clipName)) info->Stop();
}

void QLSound::StopAll() {
    for (const auto& [name, info] : clipDic_)
        info->Stop();
}

bool QLSound::IsPlaying(const std::string& clipName) {
    auto* info = FindClipInfoByName(clipName);
    return info && info->IsPlaying();
}

bool QLSound::IsPlayingBGM(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(clipsForBGM_.size())) return false;
    const ClipInfo* clip = clipsForBGM_[static_cast<std::size_t>(channel)];
    return clip && clip->IsPlaying();
}

void QLSound::SetMaxChannelForClip(const std::string& clipName, int maxChn) {
    if (auto* info = FindClipInfoByName(clipName)) info->SetMaxChannel(maxChn);
}

bool QLSound::InAnyChannel(const ClipInfo& info) const {
    // A clip keeps its slot after it stops, so it counts as music until another clip takes the
    // channel.
    return std::find(clipsForBGM_.begin(), clipsForBGM_.end(), &info) != clipsForBGM_.end();
}

void QLSound::SetVolumeSFX(float volumeSFX) {
    for (const auto& [name, info] : clipDic_) {
        if (!InAnyChannel(*info)) info->SetVolume(volumeSFX);
    }
}

void QLSound::SetVolumeBGM(float volumeBGM) {
    for (ClipInfo* clip : clipsForBGM_) {
        // Only the first voice is changed, the one the fades work on; if the clip has none,
        // GetPlayer makes one.
        if (clip) clip->GetPlayer(0).SetVolume(volumeBGM);
    }
}

float QLSound::VolumeOfBGM() const {
    if (clipsForBGM_.empty() || !clipsForBGM_[0] || clipsForBGM_[0]->sources.empty()) return 0;
    return clipsForBGM_[0]->sources[0]->GetVolume();
}

void QLSound::SetPitch(const std::string& clipName, float amount, bool useFade) {
    auto* info = FindClipInfoByName(clipName);
    if (!info) return;
    const std::string id = "SetPitch_" + clipName;
    // An earlier pitch fade of this clip jumps to its target first: interrupted on the way from 1
    // to 2, the pitch is set to 2 before anything else.
    CompleteFade(id);
    if (!useFade) {
        info->SetPitch(amount);
        return;
    }
    host::Ref<AudioSource> first(&info->GetPlayer(0));
    host::Sequence sequence;
    sequence.Append(host::Tween::Value([first] { return first->GetPitch(); },
                                       [first](float pitch) { first->SetPitch(pitch); }, amount,
                                       kChannelFade));
    // Marked as pitch, so an early end sets the pitch; taken as a volume, an amount of 0 would
    // stop the voice.
    TrackFade(sequence, id, {.pitch = true, .ends = {{first, amount}}});
}

// ---- Vibration

Vibration& Vibration::Instance() {
    return host::App::Get().Service<Vibration>();
}

Vibration::Vibration() : haptics_(&host::App::Get().Service<host::audio::Haptics>()) {}

void Vibration::Initialize() {
    // The device is asked here and the answer kept; QLSoundHelper's constructor makes this call.
    isHapticSupported = haptics_->HasDevice();
}

void Vibration::Vibrate(std::int64_t androidMillisecs, IOSVibrationType iosVibrationType) {
    // The strength follows the iOS kinds; a plain request is a medium one.
    float strength = 0.6f;
    if (iosVibrationType == IOSVibrationType::LIGHT) strength = 0.35f;
    if (iosVibrationType == IOSVibrationType::HEAVY) strength = 1.0f;
    // Clamped while still 64 bits wide, so the conversion to int cannot overflow: 25000 becomes
    // 10000 and -5 becomes 0.
    haptics_->Rumble(strength, static_cast<int>(std::clamp<std::int64_t>(androidMillisecs, 0, 10000)));
}

// ---- QLSoundHelper

QLSoundHelper& QLSoundHelper::Instance() {
    return host::App::Get().Service<QLSoundHelper>();
}

QLSoundHelper::QLSoundHelper()
    : enableSFX_(ReadSwitch(kEnableSFXKey)),
      enableBGM_(ReadSwitch(kEnableBGMKey)),
      enableHaptic_(ReadSwitch(kEnableHapticKey)),
      volumeMaster_(foundation::FloatPlayerPrefs{kVolumeMasterKey}.Get(1)),
      volumeSFX_(foundation::FloatPlayerPrefs{kVolumeSFXKey}.Get(1)),
      volumeBGM_(foundation::FloatPlayerPrefs{kVolumeBGMKey}.Get(1)) {
    auto& sound = QLSound::Instance();
    Vibration::Instance().Initialize();
    sound.SetVolumeSFX(volumeSFX_);
    sound.SetVolumeBGM(volumeBGM_);
    host::App::Get().Service<host::audio::Mixer>().SetMasterVolume(volumeMaster_);
}

void QLSoundHelper::SetEnableSFX(bool value) {
    if (value == enableSFX_) return;
    // Only gates later plays: effects already sounding run on.
    enableSFX_ = value;
    StoreSwitch(kEnableSFXKey, value);
}

void QLSoundHelper::SetEnableBGM(bool value) {
    if (value == enableBGM_) return;
    enableBGM_ = value;
    StoreSwitch(kEnableBGMKey, value);
    // Music already playing is faded out over half a second; turning the switch on starts nothing.
    if (!value) StopBGMAll(true);
}

void QLSoundHelper::SetEnableHaptic(bool value) {
    if (value == enableHaptic_) return;
    enableHaptic_ = value;
    StoreSwitch(kEnableHapticKey, value);
}

void QLSoundHelper::SetVolumeMaster(float value) {
    // Storing is skipped for an unchanged value, but the volume is still applied.
    if (value != volumeMaster_) {
        volumeMaster_ = value;
        StoreVolume(kVolumeMasterKey, value);
    }
    host::App::Get().Service<host::audio::Mixer>().SetMasterVolume(volumeMaster_);
}

void QLSoundHelper::SetVolumeSFX(float value) {
    if (value != volumeSFX_) {
        volumeSFX_ = value;
        StoreVolume(kVolumeSFXKey, value);
    }
    QLSound::Instance().SetVolumeSFX(volumeSFX_);
}

void QLSoundHelper::SetVolumeBGM(float value) {
    if (value != volumeBGM_) {
        volumeBGM_ = value;
        StoreVolume(kVolumeBGMKey, value);
    }
    QLSound::Instance().SetVolumeBGM(volumeBGM_);
}

void QLSoundHelper::PlayBGM(const std::string& clipName, int channel, bool loop, bool useFade) {
    if (enableBGM_) QLSound::Instance().PlayBGM(clipName, volumeBGM_, channel, loop, useFade);
}

void QLSoundHelper::StopBGM(int channel, bool useFade, float fadeTime) {
    QLSound::Instance().StopBGM(channel, useFade, fadeTime);
}

void QLSoundHelper::StopBGMAll(bool useFade) {
    QLSound::Instance().StopBGMAll(useFade);
}

void QLSoundHelper::Play(const std::string& clipName, bool loop, float pitch) {
    if (enableSFX_) QLSound::Instance().Play(clipName, volumeSFX_, loop, pitch);
}

void QLSoundHelper::Play(const std::string& clipName, float volume, bool loop, float pitch) {
    // The volume asked for is scaled by the player's: 0.5 with an effects volume of 0.8 plays at
    // 0.4.
    if (enableSFX_) QLSound::Instance().Play(clipName, volume * volumeSFX_, loop, pitch);
}

void QLSoundHelper::PlayOnce(const std::string& clipName, float volume, bool loop, float pitch) {
    // A clip still sounding on any of its voices is not started again; voices at volume 0 do not
    // count as sounding.
    if (!enableSFX_ || QLSound::Instance().IsPlaying(clipName)) return;
    QLSound::Instance().Play(clipName, volume * volumeSFX_, loop, pitch);
}

void QLSoundHelper::Stop(const std::string& clipName) {
    QLSound::Instance().Stop(clipName);
}

void QLSoundHelper::StopAll() {
    QLSound::Instance().StopAll();
}

bool QLSoundHelper::IsPlaying(const std::string& clipName) {
    return QLSound::Instance().IsPlaying(clipName);
}

void QLSoundHelper::SetMaxChannelForClip(const std::string& clipName, int maxChn) {
    QLSound::Instance().SetMaxChannelForClip(clipName, maxChn);
}

void QLSoundHelper::Vibrate(std::int64_t androidMillisecs, IOSVibrationType iosVibrationType) {
    // Tested here because Vibration::Vibrate checks neither the device nor the switch.
    if (Vibration::Instance().IsHapticSupported() && enableHaptic_)
        Vibration::Instance().Vibrate(androidMillisecs, iosVibrationType);
}

}  // namespace ui
