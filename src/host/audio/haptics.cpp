/*
 * Opens the first SDL haptic device that can rumble and plays clamped rumbles on it, doing nothing
 * when none was found.
 */
#include "host/audio/haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace host::audio {

Haptics::Haptics() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    for (int i = 0; i < SDL_NumHaptics() && !device_; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        // Rumble playback works only after a successful init, so a device that fails either check
        // is closed and the search moves on.
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            device_ = haptic;
        } else {
            SDL_HapticClose(haptic);
        }
    }
}

Haptics::~Haptics() {
    if (device_) SDL_HapticClose(static_cast<SDL_Haptic*>(device_));
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void Haptics::Rumble(float strength, int milliseconds) {
    if (!device_ || !enabled_ || milliseconds <= 0) return;
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(device_), std::clamp(strength, 0.0f, 1.0f),
                         static_cast<Uint32>(milliseconds));
}

}  // namespace host::audio
