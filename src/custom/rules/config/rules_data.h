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

}  // namespace custom
