/*
 * Plays 16-bit PCM on a fixed set of voices, through OpenAL when a device opens and otherwise by
 * counting time down in silence. Play picks a slot, stamps it with a new generation number and
 * returns a Voice that holds the slot's index and that number. A Voice looks its slot up by both,
 * so an old handle cannot touch a sound that took the slot over. Mixer and Voice share the slots,
 * and device_ decides which of the two paths runs.
 */
#include "host/audio/sound.h"

#include <al.h>
#include <alc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/core/app.h"
#include "host/core/log.h"

namespace host::audio {

Ref<SoundBuffer> SoundBuffer::FromSamples(std::vector<std::int16_t> samples, int channels, int sampleRate) {
    Ref<SoundBuffer> sound(new SoundBuffer());
    sound->samples_ = std::move(samples);
    sound->channels_ = channels == 2 ? 2 : 1;
    sound->sampleRate_ = sampleRate;
    return sound;
}

unsigned SoundBuffer::DeviceBuffer() {
    // Made on first use and kept for later plays. With no current context it returns 0, which
    // OpenAL takes as no buffer, and the next call tries again.
    if (!buffer_ && alcGetCurrentContext()) {
        alGenBuffers(1, &buffer_);
        alBufferData(buffer_, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples_.data(),
                     static_cast<ALsizei>(samples_.size() * sizeof(std::int16_t)), sampleRate_);
    }
    return buffer_;
}

Ref<SoundBuffer> SoundBuffer::LoadWav(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto fail = [&](const char* what) {
        if (error) *error = path + ": " + what;
        return Ref<SoundBuffer>();
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    // WAV numbers are little-endian. The bytes go through unsigned char because a plain char of
    // 0xAC could be negative and spoil the upper bits: 0x44 0xAC gives 0xAC44, 44100.
    auto read16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    auto read32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(read16(at)) | (static_cast<std::uint32_t>(read16(at + 2)) << 16);
    };
    int channels = 0, rate = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = read32(at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap; comparing
        // with what is left keeps a huge size from overflowing a sum.
        if (size > bytes.size() - body) return fail("truncated chunk");
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (read16(body) != 1) return fail("only PCM is supported");
            channels = read16(body + 2);
            rate = static_cast<int>(read32(body + 4));
            bits = read16(body + 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The format chunk has to come before the data; without it bits is still 0 and the
            // load fails here.
            if (bits != 16 || (channels != 1 && channels != 2) || rate <= 0)
                return fail("needs 16-bit mono or stereo");
            std::vector<std::int16_t> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + body, samples.size() * 2);
            return FromSamples(std::move(samples), channels, rate);
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by a pad byte, so the
        // next starts 6 after body.
        at = body + size + (size & 1);
    }
    return fail("no sample data");
}

SoundBuffer::~SoundBuffer() {
    if (buffer_ && alcGetCurrentContext()) alDeleteBuffers(1, &buffer_);
}

double SoundBuffer::Duration() const noexcept {
    // Dividing by the channels turns samples into frames: 88200 stereo samples at 44100 Hz last 1
    // second. The floor of 1 keeps a zero rate from dividing by zero.
    return static_cast<double>(samples_.size()) / channels_ / std::max(1, sampleRate_);
}

SoundOutputPlaces SoundOutputPlaces::OfSystem() {
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    SoundOutputPlaces places;
    places.runtimeFolder = env("XDG_RUNTIME_DIR");
    places.soundServer = env("PULSE_SERVER");
    places.drivers = env("ALSOFT_DRIVERS");
    return places;
}

bool HasSoundOutput(const SoundOutputPlaces& places) {
    namespace fs = std::filesystem;
    if (!places.soundServer.empty() || !places.drivers.empty()) return true;
    std::error_code error;
    if (!places.runtimeFolder.empty()) {
        const fs::path runtime(places.runtimeFolder);
        for (const char* socket : {"pulse/native", "pipewire-0"}) {
            if (fs::exists(runtime / socket, error)) return true;
        }
    }
    for (fs::directory_iterator it(places.deviceFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // ALSA names playback nodes with a final p: pcmC0D0p counts, while pcmC0D0c, a capture
        // node, does not.
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

Mixer::Mixer(int voices, bool useDevice) : slots_(static_cast<std::size_t>(std::max(1, voices))) {
    // With nowhere to play, the library is not asked at all: the silent mixer below is the null
    // device, and saying so takes one line.
    auto* device =
        useDevice && HasSoundOutput(SoundOutputPlaces::OfSystem()) ? alcOpenDevice(nullptr) : nullptr;
    if (device) {
        auto* context = alcCreateContext(device, nullptr);
        if (context && alcMakeContextCurrent(context)) {
            device_ = device;
            context_ = context;
            for (auto& slot : slots_)
                alGenSources(1, &slot.source);
        } else {
            if (context) alcDestroyContext(context);
            alcCloseDevice(device);
        }
    }
    if (!device_ && useDevice) {
        Log(LogLevel::Info, "Audio", "no sound device; running silent");
        // Silent voices end by the app's clock, as they would on a device; a mixer made silent on
        // purpose is stepped by its owner.
        if (App::Exists())
            frame_ = App::Get().OnFrame(FrameSlot::EarlyUpdate,
                                        [this] { Update(App::Get().Time().unscaledDeltaTime); });
    }
}

Mixer::~Mixer() {
    StopAll();
    if (context_) {
        for (auto& slot : slots_) {
            // Order matters: OpenAL will not delete a buffer still attached to a source, so the
            // source lets go before Reset may drop the last reference. Both need the context,
            // which goes afterwards.
            alSourcei(slot.source, AL_BUFFER, 0);
            alDeleteSources(1, &slot.source);
            slot.buffer.Reset();
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
        alcCloseDevice(static_cast<ALCdevice*>(device_));
    }
}

bool Mixer::SlotPlaying(const Slot& slot) const {
    if (!slot.buffer) return false;
    // A paused source does not report AL_PLAYING, so without held its slot would look free and
    // Play could take it. With no device the flag is the sole record.
    if (slot.held || !device_) return slot.playing;
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

Voice Mixer::Play(const Ref<SoundBuffer>& buffer, PlayOptions options) {
    // While paused, one-shots are refused rather than queued; a loop is set up and held until
    // Resume.
    if (!buffer || (paused_ && !options.loop)) return {};
    // A free voice, else the one that started first and does not loop.
    int chosen = -1;
    for (std::size_t i = 0; i < slots_.size() && chosen < 0; ++i) {
        if (!SlotPlaying(slots_[i])) chosen = static_cast<int>(i);
    }
    if (chosen < 0) {
        std::uint64_t oldest = UINT64_MAX;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            // With slots started at 4 (looping), 5 and 6, the one at 5 is cut off. If all of them
            // loop, nothing is replaced and the Voice is empty.
            if (!slots_[i].loop && slots_[i].started < oldest) {
                oldest = slots_[i].started;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen < 0) return {};
    }
    Slot& slot = slots_[static_cast<std::size_t>(chosen)];
    slot.generation = ++nextGeneration_;
    slot.started = slot.generation;
    slot.buffer = buffer;
    slot.loop = options.loop;
    // The floor keeps the division below from meeting zero. At pitch 1.5 a 3-second sound has 2
    // seconds remaining.
    slot.pitch = std::max(0.01f, options.pitch);
    slot.volume = std::clamp(options.volume, 0.0f, 1.0f);
    slot.playing = true;
    slot.held = paused_;
    slot.remaining = buffer->Duration() / slot.pitch;
    if (device_) {
        // OpenAL refuses a new buffer on a source that is playing or paused, so the stop comes
        // first.
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(buffer->DeviceBuffer()));
        alSourcef(slot.source, AL_GAIN, slot.volume * master_);
        alSourcef(slot.source, AL_PITCH, slot.pitch);
        alSourcei(slot.source, AL_LOOPING, options.loop ? AL_TRUE : AL_FALSE);
        if (!slot.held) alSourcePlay(slot.source);
    }
    return Voice(this, chosen, slot.generation);
}

void Mixer::StopAll() {
    for (auto& slot : slots_) {
        if (device_) alSourceStop(slot.source);
        slot.playing = false;
        slot.held = false;
    }
}

void Mixer::Pause() {
    if (paused_) return;
    paused_ = true;
    for (auto& slot : slots_) {
        // Only sounding slots are held. On a device, playing stays true after a sound ends by
        // itself, so holding by that flag would make Resume start finished sounds again.
        if (!SlotPlaying(slot)) continue;
        slot.held = true;
        if (device_) alSourcePause(slot.source);
    }
}

void Mixer::Resume() {
    if (!paused_) return;
    paused_ = false;
    for (auto& slot : slots_) {
        if (!slot.held) continue;
        slot.held = false;
        // A paused source plays on from where it stopped, one set up during the pause from its start.
        if (device_ && slot.playing) alSourcePlay(slot.source);
    }
}

void Mixer::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    if (!device_) return;
    for (auto& slot : slots_)
        alSourcef(slot.source, AL_GAIN, slot.volume * master_);
}

void Mixer::Update(double deltaSeconds) {
    if (device_ || paused_) return;
    for (auto& slot : slots_) {
        // Loops keep their remaining time untouched. A sound with 0.1 seconds left ends on the
        // seventh step of 0.016.
        if (!slot.playing || slot.loop) continue;
        slot.remaining -= deltaSeconds;
        if (slot.remaining <= 0) slot.playing = false;
    }
}

int Mixer::PlayingCount() const {
    int count = 0;
    for (const auto& slot : slots_)
        count += SlotPlaying(slot) ? 1 : 0;
    return count;
}

Mixer::Slot* Mixer::Find(int slot, std::uint64_t generation) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
    Slot& found = slots_[static_cast<std::size_t>(slot)];
    // Slot 2, started as generation 7 and reused as 9, no longer answers to (2, 7). A sound that
    // has merely ended is still found until its slot is reused.
    return found.generation == generation ? &found : nullptr;
}
const Mixer::Slot* Mixer::Find(int slot, std::uint64_t generation) const {
    return const_cast<Mixer*>(this)->Find(slot, generation);
}

bool Voice::IsPlaying() const {
    if (!mixer_) return false;
    const auto* slot = mixer_->Find(slot_, generation_);
    return slot && mixer_->SlotPlaying(*slot);
}

void Voice::Stop() {
    if (!mixer_) return;
    if (auto* slot = mixer_->Find(slot_, generation_)) {
        if (mixer_->device_) alSourceStop(slot->source);
        slot->playing = false;
        slot->held = false;
    }
}

float Voice::Volume() const {
    const auto* slot = mixer_ ? mixer_->Find(slot_, generation_) : nullptr;
    return slot ? slot->volume : 0;
}

void Voice::SetVolume(float volume) {
    if (!mixer_) return;
    auto* slot = mixer_->Find(slot_, generation_);
    if (!slot) return;
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    if (mixer_->device_) alSourcef(slot->source, AL_GAIN, slot->volume * mixer_->master_);
}

void Voice::SetPitch(float pitch) {
    if (!mixer_) return;
    if (auto* slot = mixer_->Find(slot_, generation_)) {
        slot->pitch = std::max(0.01f, pitch);
        if (mixer_->device_) alSourcef(slot->source, AL_PITCH, slot->pitch);
    }
}

void Voice::SetLoop(bool loop) {
    if (!mixer_) return;
    if (auto* slot = mixer_->Find(slot_, generation_)) {
        // Besides looping, the flag keeps a sounding voice from being taken by Play and from the
        // silent countdown; turned off, the countdown goes on from where it stood.
        slot->loop = loop;
        if (mixer_->device_) alSourcei(slot->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

}  // namespace host::audio
