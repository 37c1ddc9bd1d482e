/*
 * Gives a player a lasting fallback name: a stored one wins, and a new one is drawn only when the
 * key is missing.
 */
#include "platform/leaderboard/temp_name.h"

#include <fmt/format.h>

#include "foundation/storage/player_prefs.h"
#include "host/core/entropy.h"

namespace platform::quorrel {

std::string TempName() {
    host::Preferences& prefs = foundation::StoredPreferences();
    if (prefs.HasKey(kTempNameKey)) return prefs.GetString(kTempNameKey, "User");
    std::string name = CreateTempName();
    prefs.SetString(kTempNameKey, name);
    prefs.Save();
    return name;
}

std::string CreateTempName() {
    // A draw of 7004217 leaves 4217, padded to User004217.
    return fmt::format("User{:06d}", host::Entropy() % 1000000u);
}

}  // namespace platform::quorrel
