#pragma once
// The shown name of a player who has chosen none: "User" and six digits (User004217), made the
// first time it is asked for and kept across runs under one stored key, so that the leaderboard
// and the events' groups show the same name.

#include <string>

namespace platform::quorrel {

inline constexpr const char* kTempNameKey = "QUORREL_TEMPLATE_TEMP_NAME";

// The stored name, made and stored (and saved at once) the first time.
std::string TempName();
// "User" and a number below a million written with six digits.
std::string CreateTempName();

}  // namespace platform::quorrel
