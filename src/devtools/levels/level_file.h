#pragma once
// Level files as the designers keep them in content/levels: the JSON form with one member of the
// level a line, one tile a line, and ", " and ": " between items, so that a change to a level
// shows as a change of the lines it touched. Loading takes any layout; saving an unchanged
// level gives its file back byte for byte.

#include <filesystem>
#include <string>
#include <string_view>

#include "kestrova/contracts/fwd.h"

namespace devtools {

// The level's text in the file layout.
std::string LevelFileText(kestrova::IEditGameController& level);
// Any JSON text of a level in the file layout; throws host::json::Error on text that is no JSON.
std::string LevelFileLayout(std::string_view text);
// Writes the text beside the file and moves it over the file, so that a failed write never
// leaves half a level; false when it could not be written.
bool WriteLevelFile(const std::filesystem::path& file, const std::string& text);

}  // namespace devtools
