#pragma once
// Sound: PCM buffers, and voices that play them with volume, pitch and loop. With no sound
// device the game runs silent: every call still works and voices end on time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/signal.h"

namespace host::audio {

inline constexpr int kSampleRate = 44100;

// Mono or stereo 16-bit samples.
class SoundBuffer : public Counted {
  public:
    static Ref<SoundBuffer> FromSamples(std::vector<std::int16_t> samples, int channels = 1,
                                        int sampleRate = kSampleRate);
    // Reads a PCM WAV file (16-bit, mono or stereo).
    static Ref<SoundBuffer> LoadWav(const std::string& path, std::string* error);
    ~SoundBuffer() override;

    double Duration() const noexcept;
    int Channels() const noexcept { return channels_; }
    int SampleRate() const noexcept { return sampleRate_; }
    const std::vector<std::int16_t>& Samples() const noexcept { return samples_; }
    // The device's copy of the samples, made on first use once a device exists.
    unsigned DeviceBuffer();

  private:
    SoundBuffer() = default;
    std::vector<std::int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = kSampleRate;
    unsigned buffer_ = 0;
};

struct PlayOptions {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

class Mixer;

// One playing sound. A voice handle stays valid after the sound ends; it then reports stopped.
class Voice {
  public:
    Voice() = default;
    bool IsPlaying() const;
    void Stop();
    void SetVolume(float volume);
    float Volume() const;  // the voice's own volume, before the master volume
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    explicit operator bool() const noexcept { return mixer_ != nullptr; }

  private:
    friend class Mixer;
    Voice(Mixer* mixer, int slot, std::uint64_t generation)
        : mixer_(mixer), slot_(slot), generation_(generation) {}
    Mixer* mixer_ = nullptr;
    int slot_ = -1;
    std::uint64_t generation_ = 0;
};

// Where a system offers somewhere to play sound. Asked before the audio library opens a device,
// since its probing of absent devices fills the console with errors before it gives up.
struct SoundOutputPlaces {
    std::string deviceFolder = "/dev/snd";  // playback devices appear as pcmC<card>D<device>p
    std::string runtimeFolder;              // $XDG_RUNTIME_DIR: a sound server's sockets
    std::string soundServer;                // $PULSE_SERVER: a server named outright
    std::string drivers;                    // the audio library's own driver list, when set
    static SoundOutputPlaces OfSystem();
};
// True when a sound server's socket or a playback device is there, or the library's drivers are
// chosen by hand.
bool HasSoundOutput(const SoundOutputPlaces& places);

// The sound device and its voices. A service of the app.
class Mixer {
  public:
    // `useDevice` false runs silent on purpose (tests, a muted build), stepped by Update. A mixer
    // that finds no device runs silent too, stepped by the running app's frames.
    explicit Mixer(int voices = 32, bool useDevice = true);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool HasDevice() const noexcept { return device_ != nullptr; }
    // Plays `buffer`; when every voice is busy the oldest non-looping one is taken.
    Voice Play(const Ref<SoundBuffer>& buffer, PlayOptions options = {});
    void StopAll();
    // Also reaches the voices already playing.
    void SetMasterVolume(float volume);
    float MasterVolume() const noexcept { return master_; }
    // Holds every voice where it is (a full-screen ad over the game); Resume plays them on from
    // there. While paused, a new looping sound (music) waits for the resume and a new one-shot
    // effect is dropped, since it would be heard late and out of place. A held voice counts as
    // playing. Pausing twice or resuming a mixer that plays changes nothing.
    void Pause();
    void Resume();
    bool IsPaused() const noexcept { return paused_; }
    // Advances silent voices; a no-op with a device.
    void Update(double deltaSeconds);
    int PlayingCount() const;

  private:
    friend class Voice;
    struct Slot {
        unsigned source = 0;
        Ref<SoundBuffer> buffer;
        std::uint64_t generation = 0;
        std::uint64_t started = 0;
        bool loop = false;
        bool playing = false;  // silent mode's own state
        bool held = false;     // paused with the mixer, or started during the pause: plays on resume
        double remaining = 0;  // silent mode: seconds left
        float pitch = 1;
        float volume = 1;  // the voice's own; the device hears volume times the master volume
    };
    Slot* Find(int slot, std::uint64_t generation);
    const Slot* Find(int slot, std::uint64_t generation) const;
    bool SlotPlaying(const Slot& slot) const;

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::vector<Slot> slots_;
    std::uint64_t nextGeneration_ = 0;
    float master_ = 1;
    bool paused_ = false;
    Subscription frame_;
};

}  // namespace host::audio
