#pragma once
// Sounds and music by name, loaded once from the content folder, and the music player that keeps
// one looping piece going and cross-fades when it changes. Both are services of the app.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio/sound.h"
#include "host/core/signal.h"

namespace host::audio {

class SoundLibrary {
  public:
    // Rooted at the app's content folder (its Resources service when there is an app).
    SoundLibrary();
    explicit SoundLibrary(std::filesystem::path contentRoot);

    // "button_click" is sounds/button_click.wav, else music/button_click.wav. Read on first use
    // and kept; a name that finds nothing logs one error and gives an empty Ref from then on.
    Ref<SoundBuffer> Get(std::string_view name);
    bool Has(std::string_view name) { return static_cast<bool>(Get(name)); }
    // Whether a file for the name is there, without reading it (catalogues list many sounds and
    // read each when it first plays).
    bool Exists(std::string_view name) const;

    // Plays a sound by name on `mixer`; nothing plays when it is missing.
    Voice Play(Mixer& mixer, std::string_view name, PlayOptions options = {});
    // The same on the app's mixer.
    Voice Play(std::string_view name, PlayOptions options = {});

  private:
    std::filesystem::path root_;
    std::map<std::string, Ref<SoundBuffer>, std::less<>> loaded_;
};

// One piece of music at a time, looping. Changing the piece fades the old one out while the new
// one fades in; asking for the piece that plays changes nothing.
class Music {
  public:
    // On the app's mixer and sound library, faded on the app's frames (in unscaled time, so that
    // a paused game keeps its music moving).
    Music();
    // Faded only by Update.
    Music(Mixer& mixer, SoundLibrary& library);
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;
    ~Music();

    void Play(std::string_view name, double fadeSeconds = 1.0);
    void Stop(double fadeSeconds = 1.0);
    // The piece playing or fading in; empty when none.
    const std::string& Current() const noexcept { return current_.name; }
    // The current piece's level, 0-1, before the music volume.
    float CurrentLevel() const noexcept { return current_.level; }
    // Pieces still fading out.
    int FadingCount() const noexcept { return static_cast<int>(fading_.size()); }

    void SetVolume(float volume);
    float GetVolume() const noexcept { return volume_; }

    void Update(double deltaSeconds);

  private:
    struct Piece {
        std::string name;
        Voice voice;
        float level = 0;
        float rate = 0;  // level per second: up while fading in, down while fading out
    };
    void Apply(Piece& piece);

    Mixer& mixer_;
    SoundLibrary& library_;
    Subscription frame_;
    Piece current_;
    std::vector<Piece> fading_;  // in the order they started to fade
    float volume_ = 1;
};

}  // namespace host::audio
