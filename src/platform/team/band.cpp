/*
 * Supplies the team module's addresses, identity and default texts by reading other services on
 * each call, so a new login or changed name shows up without any refresh here.
 */
#include "platform/team/band.h"

#include <fmt/format.h>

#include "foundation/storage/player_prefs.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/config/backend_config.h"
#include "platform/native/native_interface.h"

namespace platform::band {

std::string Band::TeamServerURL() {
    const auto* config = ServiceConfig<BandConfig>::Instance().Record();
    // The record pointer is null when the section is absent, hence the test before it is read.
    return config ? ConfigManager::ResolveUrl(config->bandUrl) : std::string{};
}

std::string Band::ChatServerURL() {
    const auto* config = ServiceConfig<BandConfig>::Instance().Record();
    return config ? ConfigManager::ResolveUrl(config->chatUrl) : std::string{};
}

bool Band::IsReady() {
    return orlim::OrlimHelper::Instance().IsReady();
}

std::string Band::SessionKey() {
    return orlim::OrlimHelper::Instance().SessionKey();
}

std::string Band::MyUserId() {
    // No user id becomes an empty string, which callers must treat as no identity.
    return orlim::OrlimHelper::Instance().UserId().value_or(std::string{});
}

std::string Band::MyUserName() const {
    return foundation::StoredPreferences().GetString(UserNameKey, "");
}

void Band::SetMyUserName(const std::string& name) {
    foundation::StoredPreferences().SetString(UserNameKey, name);
}

User Band::GetUserData() const {
    // Values are matched by position, so their order must follow User. CurrentLocale is virtual,
    // so a game's override ends up in the snapshot.
    return User{MyUserName(), MyUserId(), MyTeamId, Rank, Level, Crown, HelpCount, CurrentLocale()};
}

std::string Band::CurrentLocale() const {
    return NativeInterface::GetCurrentLocaleID();
}

std::string Band::GetTeamBadgeSpriteKey(int badgeIndex) const {
    // Index 0 gives 01, 9 gives 10 and 99 gives 100.
    return fmt::format("img_teamBadge_{:02}", badgeIndex + 1);
}

}  // namespace platform::band
