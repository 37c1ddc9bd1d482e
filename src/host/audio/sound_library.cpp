/*
 * Turns plain names into sound buffers and keeps a single looping piece of music, cross-faded when
 * it changes. Get fills a cache that Exists, Play and Music read through, and the cache remembers
 * failures as well as buffers. Music moves a replaced piece from current_ to fading_, where Update
 * lowers its level until its voice is stopped and the entry dropped. Level changes reach the mixer
 * through Apply, which multiplies them by the music volume.
 */
#include "host/audio/sound_library.h"

#include <algorithm>
#include <system_error>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/resources.h"

namespace host::audio {
namespace {

// Names come from data: a plain file name, never a path.
bool IsPlainSoundName(std::string_view name) {
    // Refusing a leading dot rules out "..", and the separators and colon keep the joined path
    // from leaving the content folders. An embedded NUL would cut the path short once it reaches
    // the system.
    if (name.empty() || name.front() == '.') return false;
    return name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

SoundLibrary::SoundLibrary()
    : root_(App::Exists() ? App::Get().Service<Resources>().Root() : Resources::DefaultRoot()) {}

SoundLibrary::SoundLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

Ref<SoundBuffer> SoundLibrary::Get(std::string_view name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    Ref<SoundBuffer> sound;
    if (!IsPlainSoundName(name)) {
        LogError("Audio", "\"{}\" is not a sound name", name);
    } else {
        const std::string file = std::string(name) + ".wav";
        std::string error;
        for (const char* folder : {"sounds", "music"}) {
            const auto path = root_ / folder / file;
            std::error_code exists;
            if (!std::filesystem::is_regular_file(path, exists)) continue;
            sound = SoundBuffer::LoadWav(path.string(), &error);
            // The first folder holding the file decides, even when loading fails, so an unreadable
            // file in sounds hides one of the same name in music.
            break;
        }
        if (!sound) {
            if (error.empty())
                error = fmt::format("no sound or music named \"{}\" in {}", name, root_.string());
            LogError("Audio", "{}", error);
        }
    }
    // An empty Ref is stored too, which is why a bad name is logged once and the disk is not
    // searched again.
    loaded_.emplace(std::string(name), sound);
    return sound;
}

bool SoundLibrary::Exists(std::string_view name) const {
    // A name that already failed in Get stays absent here, even if its file has appeared since.
    if (auto it = loaded_.find(name); it != loaded_.end()) return static_cast<bool>(it->second);
    if (!IsPlainSoundName(name)) return false;
    const std::string file = std::string(name) + ".wav";
    std::error_code error;
    return std::filesystem::is_regular_file(root_ / "sounds" / file, error) ||
           std::filesystem::is_regular_file(root_ / "music" / file, error);
}

Voice SoundLibrary::Play(Mixer& mixer, std::string_view name, PlayOptions options) {
    auto sound = Get(name);
    return sound ? mixer.Play(sound, options) : Voice();
}

Voice SoundLibrary::Play(std::string_view name, PlayOptions options) {
    return Play(App::Get().Service<Mixer>(), name, options);
}

Music::Music() : mixer_(App::Get().Service<Mixer>()), library_(App::Get().Service<SoundLibrary>()) {
    frame_ = App::Get().OnFrame(FrameSlot::Update, [this] { Update(App::Get().Time().unscaledDeltaTime); });
}

Music::Music(Mixer& mixer, SoundLibrary& library) : mixer_(mixer), library_(library) {}

Music::~Music() {
    // Dropping a Voice handle does not end its sound, and a looping one would play on.
    current_.voice.Stop();
    for (auto& piece : fading_)
        piece.voice.Stop();
}

void Music::Play(std::string_view name, double fadeSeconds) {
    if (name.empty()) {
        Stop(fadeSeconds);
        return;
    }
    if (name == current_.name && current_.voice.IsPlaying()) return;
    const float rate = fadeSeconds > 0 ? static_cast<float>(1.0 / fadeSeconds) : 0.0f;
    // This runs before the search because it can add to fading_, which would invalidate an
    // iterator taken earlier.
    Stop(fadeSeconds);
    // A piece still fading out comes back from where it is rather than from its start.
    const auto again =
        std::find_if(fading_.begin(), fading_.end(), [&](const Piece& p) { return p.name == name; });
    if (again != fading_.end()) {
        current_ = std::move(*again);
        fading_.erase(again);
        current_.rate = rate;
        // With a rate of 0 Update could not raise the level, so an immediate return must set it
        // here.
        if (rate == 0) current_.level = 1;
        Apply(current_);
        return;
    }
    current_ = {};
    const auto sound = library_.Get(name);
    // The old piece is already on its way out, so a missing name leads to silence.
    if (!sound) return;
    current_.name = std::string(name);
    current_.level = rate > 0 ? 0.0f : 1.0f;
    current_.rate = rate;
    current_.voice = mixer_.Play(sound, {.volume = current_.level * volume_, .loop = true});
}

void Music::Stop(double fadeSeconds) {
    if (current_.name.empty()) return;
    Piece piece = std::move(current_);
    // Moving leaves the string unspecified, and an empty name is what marks "no current piece".
    current_ = {};
    if (fadeSeconds <= 0) {
        piece.voice.Stop();
        return;
    }
    // The rate is measured from full level: a piece at 0.5 with a 2 second fade is silent after 1
    // second.
    piece.rate = -static_cast<float>(1.0 / fadeSeconds);
    fading_.push_back(std::move(piece));
}

void Music::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Apply(current_);
    for (auto& piece : fading_)
        Apply(piece);
}

void Music::Update(double deltaSeconds) {
    // Fades hold with the mixer's pause, as the pieces do.
    if (mixer_.IsPaused()) return;
    const auto step = static_cast<float>(deltaSeconds);
    if (!current_.name.empty() && current_.level < 1) {
        current_.level = std::min(1.0f, current_.level + current_.rate * step);
        Apply(current_);
    }
    for (auto& piece : fading_) {
        piece.level = std::max(0.0f, piece.level + piece.rate * step);
        Apply(piece);
        // Stop must come before the erase below, which discards the last handle to the voice.
        if (piece.level <= 0) piece.voice.Stop();
    }
    std::erase_if(fading_, [](const Piece& p) { return p.level <= 0; });
}

void Music::Apply(Piece& piece) {
    piece.voice.SetVolume(piece.level * volume_);
}

}  // namespace host::audio
