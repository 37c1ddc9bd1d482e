#pragma once
// Where the rules' packaged tables live: the score tables, the engine configuration, the tuning
// asset and the level difficulty labels, all under the content's "data/" folder.

#include "kestrova/model/config/text_resources.h"

namespace custom {

inline constexpr const char* kRulesDataFolder = "data/";

// The engine's texts by their engine paths ("Kestrova/Configuration/default" and the like), read
// from the app's resources under the data folder. Start-up hands it to the score tables and the
// engine configuration.
kestrova::TextResources RulesTextResources();

// Hands those texts to the running app's score tables and engine configuration, as start-up
// does. Whatever plays the game's levels without the game (the levels tool, tests) calls it once
// its app exists: without it pieces score nothing and automatic star scores come out as zeros.
// False when a score table was missing (each is logged): such a run plays with other scores than
// the game's, so a tool that signs or tabulates plays stops there.
bool LoadRulesTables();

}  // namespace custom
