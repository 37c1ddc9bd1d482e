#pragma once
// The control center: per player the device's user level and the operator's messages, answered
// to the profile request. The request's parameters come as one encrypted query value and the
// answer goes back encrypted, under the key and IV the services were started with; without them
// the profile answers 503. A message is listed until a device of the account marks it used.

#include <optional>
#include <string>

#include "local_services/core/cipher.h"
#include "local_services/core/routes.h"

namespace local_services::control {

inline constexpr const char* kRoot = "/control";
// The user level of a player the operator has not set one for.
inline constexpr int kDefaultUserLv = 1024;

extern const char* const kTables;
// The used mark of each message, kept per account.
extern const char* const kUsedMarkTables;
// The receipt each used mark was made under.
extern const char* const kReceiptTables;

void AddRoutes(core::Router& router, core::CipherKey key);

// The game's settings file (a JSON object, "content/norvmodule.configuration.json" of a game
// install) names the key and IV its requests are sealed with, under these members.
inline constexpr const char* kKeySetting = "QuenlithRequestKey";
inline constexpr const char* kIvSetting = "QuenlithRequestIV";
// The key and IV of that file, so that the services started apart from the game agree with it.
// None, with the reason in `error`, when the file cannot be read, is not a JSON object, or does
// not hold both members as 16-character texts.
std::optional<core::CipherKey> ReadGameSettingsKey(const std::string& file, std::string* error);

}  // namespace local_services::control
