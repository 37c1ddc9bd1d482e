/*
 * Plays the game's effects and music by name and keeps the player's sound settings. At
 * construction the packaged list is turned into clips, indexed by name in one map for music and
 * one for effects. A play request looks up its clip, asks the sound module's switch, then takes an
 * idle voice or adds one to the pool. Music voices and their fades sit in two lists matched by
 * index, so both must grow together. SettingManager keeps its own copies of the switches and
 * writes each change through to the module or the stored preferences.
 */
#include "ui/sound/sound_catalogue.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "foundation/data/json_asset.h"
#include "foundation/storage/player_prefs.h"
#include "host/audio/sound.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "ui/sound/sound_module.h"

namespace ui {
namespace {

constexpr const char* kCategory = "Sound";

struct CatalogueAsset {
    std::vector<std::optional<std::string>> bgm;
    std::vector<std::optional<std::string>> sfx;
    template <class V>
    void Fields(V& v) {
        v("bgm", bgm);
        v("sfx", sfx);
    }
};

std::vector<AudioClip> LoadClips(const std::vector<std::optional<std::string>>& names) {
    std::vector<AudioClip> clips;
    for (const auto& name : names) {
        AudioClip clip;
        // A null name still yields an empty clip, so positions match the asset and the errors
        // logged in Initialize give the right index.
        if (name) clip = AudioClip::Find(*name);
        clips.push_back(std::move(clip));
    }
    return clips;
}

AudioSource* FirstIdle(const std::vector<host::Ref<AudioSource>>& voices) {
    for (const auto& voice : voices) {
        if (!voice->IsPlaying()) return voice.Get();
    }
    return nullptr;
}

}  // namespace

// ---- SimpleSound

SimpleSound& SimpleSound::Instance() {
    return host::App::Get().Service<SimpleSound>();
}

SimpleSound::SimpleSound() {
    // The mixer is made first, so that it outlives the voices kept here.
    host::App::Get().Service<host::audio::Mixer>();
    Initialize();
}

void SimpleSound::Initialize() {
    CatalogueAsset asset;
    if (!foundation::JsonTextAssetLoader<CatalogueAsset>(kAssetName, {}).TryLoad(asset))
        host::LogError(kCategory, "the sound catalogue \"{}\" is missing: the game plays no sound",
                       kAssetName);
    bgm = LoadClips(asset.bgm);
    sfx = LoadClips(asset.sfx);
    for (std::size_t i = 0; i < bgm.size(); ++i) {
        // A clip that was not found is reported and left out of the map; of two clips with one
        // name the later takes the entry.
        if (bgm[i])
            bgmDict_[bgm[i].name] = bgm[i];
        else
            host::LogError(kCategory, "bgm is null. index: {}", i);
    }
    for (std::size_t i = 0; i < sfx.size(); ++i) {
        if (sfx[i])
            sfxDict_[sfx[i].name] = sfx[i];
        else
            host::LogError(kCategory, "sfx is null. index: {}", i);
    }
    for (const auto& [name, clip] : bgmDict_)
        lastPlayTime_[name] = {};
    for (const auto& [name, clip] : sfxDict_)
        lastPlayTime_[name] = {};
}

void SimpleSound::Play(const std::string& name, bool loop, float minInterval, float volume, float pitch) {
    const auto clip = sfxDict_.find(name);
    if (clip == sfxDict_.end()) {
        host::LogError(kCategory, "해당 사운드를 찾을 수 없음: {}", name);
        return;
    }
    // Tested after the lookup, so an unknown name is logged even while effects are off.
    if (!QLSoundHelper::Instance().EnableSFX()) return;
    const auto last = lastPlayTime_.find(name);
    if (last == lastPlayTime_.end()) {
        host::LogError(kCategory, "sfx file is not exist");
        return;
    }
    const double now = host::App::Get().Time().time;
    // With an interval of 0.02, a start at 10.00 drops a request at 10.01 and lets one at 10.03
    // through. Without the started flag, the initial time 0 would hold back a name asked for in
    // the first moments of the game.
    if (last->second.started && now - last->second.time < minInterval) return;
    AudioSource* voice = FirstIdle(sfxAudios_);
    if (!voice) {
        sfxAudios_.push_back(host::MakeRef<AudioSource>(fmt::format("SFX_Audio_{}", sfxAudios_.size())));
        voice = sfxAudios_.back().Get();
    }
    // Only an accepted start sets the time; if dropped requests did too, a steady stream of them
    // would keep the name silent.
    last->second = {now, true};
    voice->SetClip(clip->second);
    voice->SetLoop(loop);
    voice->SetVolume(volume);
    voice->SetPitch(pitch);
    voice->Play();
}

void SimpleSound::PlayBGM(const std::string& name, bool loop, float volume) {
    const auto clip = bgmDict_.find(name);
    if (clip == bgmDict_.end()) {
        host::LogError(kCategory, "해당 사운드를 찾을 수 없음: {}", name);
        return;
    }
    if (!QLSoundHelper::Instance().EnableBGM()) return;
    for (std::size_t i = 0; i < bgmAudios_.size(); ++i) {
        // A voice fading out does not count: the music starts again on another voice.
        if (bgmAudios_[i]->IsPlaying() && bgmAudios_[i]->Clip().name == name && !bgmFades_[i].IsActive())
            return;
    }
    // A voice still fading out is playing, so it is passed over and finishes its fade beside the
    // new music.
    AudioSource* voice = FirstIdle(bgmAudios_);
    if (!voice) {
        bgmAudios_.push_back(host::MakeRef<AudioSource>(fmt::format("BGM Audio_{}", bgmAudios_.size())));
        bgmFades_.emplace_back();
        voice = bgmAudios_.back().Get();
    }
    voice->SetClip(clip->second);
    voice->SetLoop(loop);
    voice->SetVolume(volume);
    voice->Play();
}

void SimpleSound::KillFade(std::size_t voice) {
    bgmFades_[voice].Kill(false);
    bgmFades_[voice] = {};
}

void SimpleSound::StopBGM(float fadeSec) {
    for (std::size_t i = 0; i < bgmAudios_.size(); ++i) {
        KillFade(i);
        // The fade's callbacks hold this reference of their own, so the voice lives as long as
        // they do.
        const host::Ref<AudioSource> voice = bgmAudios_[i];
        if (!voice->IsPlaying()) continue;
        const float seconds = std::abs(fadeSec);
        if (seconds > 0) {
            // Stopping at the end of the fade makes the voice idle again, so that PlayBGM can
            // reuse it.
            bgmFades_[i] =
                host::Tween::Value([voice] { return voice->GetVolume(); },
                                   [voice](float volume) { voice->SetVolume(volume); }, 0.0f, seconds)
                    .Id(voice->Name())
                    .OnComplete([voice] { voice->Stop(); });
        } else {
            voice->Stop();
        }
    }
}

void SimpleSound::FadeBGM(float fadeVolume, float fadeSec) {
    for (std::size_t i = 0; i < bgmAudios_.size(); ++i) {
        KillFade(i);
        const host::Ref<AudioSource> voice = bgmAudios_[i];
        if (!voice->IsPlaying()) continue;
        // Nothing stops the voice at the end: music faded to 0 plays on unheard and keeps its
        // voice busy.
        bgmFades_[i] =
            host::Tween::Value([voice] { return voice->GetVolume(); },
                               [voice](float volume) { voice->SetVolume(volume); }, fadeVolume, fadeSec)
                .Id(voice->Name());
    }
}

void SimpleSound::Stop(const std::string& name) {
    const std::vector<host::Ref<AudioSource>>* voices = nullptr;
    // Music is looked up first, so a name in both lists means a music voice.
    if (bgmDict_.contains(name))
        voices = &bgmAudios_;
    else if (sfxDict_.contains(name))
        voices = &sfxAudios_;
    if (!voices) {
        host::LogError(kCategory, "해당 사운드를 찾을 수 없음: {}", name);
        return;
    }
    for (const auto& voice : *voices) {
        if (voice->Clip().name == name) {
            voice->Stop();
            return;
        }
    }
    host::LogError(kCategory, "해당 사운드가 재생 중이 아님: {}", name);
}

// Looks only among the effects: the name of a piece of music gives an empty clip too.
AudioClip SimpleSound::GetClip(const std::string& name) const {
    if (auto it = sfxDict_.find(name); it != sfxDict_.end()) return it->second;
    host::Log(host::LogLevel::Info, kCategory, "해당 클립을 찾을 수 없음: " + name);
    return {};
}

// ---- SettingManager

SettingManager& SettingManager::Instance() {
    return host::App::Get().Service<SettingManager>();
}

// Has to run before any toggle: the toggles flip these copies, and a copy still at its initial
// false would turn on a switch that is already on.
void SettingManager::InitializeInGameSettings() {
    auto& module = QLSoundHelper::Instance();
    isBgmOn_ = module.EnableBGM();
    isSfxOn_ = module.EnableSFX();
    // Any value but 0 counts as on, and so does nothing stored.
    isNotifOn_ = foundation::IntPlayerPrefs{notifPrefKey}.Get(1) != 0;
    isHapticOn_ = module.EnableHaptic();
}

bool SettingManager::ToggleBgmSetting() {
    isBgmOn_ = !isBgmOn_;
    QLSoundHelper::Instance().SetEnableBGM(isBgmOn_);
    return isBgmOn_;
}

bool SettingManager::ToggleSfxSetting() {
    isSfxOn_ = !isSfxOn_;
    QLSoundHelper::Instance().SetEnableSFX(isSfxOn_);
    return isSfxOn_;
}

bool SettingManager::ToggleNotifSetting() {
    isNotifOn_ = !isNotifOn_;
    foundation::IntPlayerPrefs{notifPrefKey}.Set(isNotifOn_ ? 1 : 0);
    return isNotifOn_;
}

bool SettingManager::ToggleHapticSetting() {
    isHapticOn_ = !isHapticOn_;
    QLSoundHelper::Instance().SetEnableHaptic(isHapticOn_);
    return isHapticOn_;
}

}  // namespace ui
