/*
 * Finds clips by name in the app's sound library and plays one at a time on a mixer voice, passing
 * volume, pitch and loop both to the running voice and to the next one started.
 */
#include "ui/sound/audio_source.h"

#include <algorithm>

#include "host/audio/sound_library.h"
#include "host/core/app.h"

namespace ui {

AudioClip AudioClip::Find(std::string name) {
    const bool exists = host::App::Get().Service<host::audio::SoundLibrary>().Exists(name);
    return {std::move(name), exists};
}

host::Ref<host::audio::SoundBuffer> AudioClip::Buffer() const {
    if (!exists) return {};
    return host::App::Get().Service<host::audio::SoundLibrary>().Get(name);
}

AudioSource::AudioSource(std::string name)
    : AudioSource(std::move(name), host::App::Get().Service<host::audio::Mixer>()) {}

AudioSource::AudioSource(std::string name, host::audio::Mixer& mixer)
    : name_(std::move(name)), mixer_(&mixer) {}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    voice_.SetVolume(volume_);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = pitch;
    voice_.SetPitch(pitch);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    voice_.SetLoop(loop);
}

void AudioSource::Play() {
    // The source's own earlier sound is cut off first; with no buffer its handle is then dropped,
    // and IsPlaying and the setters work on an empty voice.
    voice_.Stop();
    const auto buffer = clip_.Buffer();
    if (!buffer) {
        voice_ = {};
        return;
    }
    voice_ = mixer_->Play(buffer, {.volume = volume_, .pitch = pitch_, .loop = loop_});
}

void AudioSource::Stop() {
    voice_.Stop();
}

}  // namespace ui
