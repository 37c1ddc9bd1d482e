#pragma once
// A named player of one clip at a time, the unit the sound module and the catalogue pool their
// voices in. It keeps its clip, volume, pitch and loop flag while it is silent, so a pooled
// source can be set up before it plays; while it plays, changes reach the mixer's voice at once.

#include <string>

#include "host/audio/sound.h"
#include "host/core/counted.h"

namespace ui {

// A clip: a sound of the content by name, read when it first plays (the app's sound library
// keeps it). A clip whose file is not there is empty.
struct AudioClip {
    std::string name;
    bool exists = false;

    // Looked up in the app's sound library.
    static AudioClip Find(std::string name);
    explicit operator bool() const noexcept { return exists; }
    host::Ref<host::audio::SoundBuffer> Buffer() const;
};

class AudioSource : public host::Counted {
  public:
    // Plays on the app's mixer.
    explicit AudioSource(std::string name);
    AudioSource(std::string name, host::audio::Mixer& mixer);

    const std::string& Name() const noexcept { return name_; }
    const AudioClip& Clip() const noexcept { return clip_; }
    void SetClip(AudioClip clip) { clip_ = std::move(clip); }

    float GetVolume() const noexcept { return volume_; }
    void SetVolume(float volume);
    float GetPitch() const noexcept { return pitch_; }
    void SetPitch(float pitch);
    bool GetLoop() const noexcept { return loop_; }
    void SetLoop(bool loop);

    // Starts the clip from its beginning; a source with no clip stays silent.
    void Play();
    void Stop();
    bool IsPlaying() const { return voice_.IsPlaying(); }

  private:
    std::string name_;
    host::audio::Mixer* mixer_;  // an app service: outlives the sources of the app's services
    AudioClip clip_;
    host::audio::Voice voice_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
};

}  // namespace ui
