#pragma once
// What the editor writes for the open level. A level read in gains the configuration's default
// global settings that its file did not name; those go again on the way out, since the next load
// brings them back as they were, so that a level opened and saved unchanged is the same file.

#include <string>

namespace devtools {

// `compact` (the converter's text) in the file layout, less every global setting that equals a
// default of `defaults` and was not in `asLoaded` (the file as it was read).
std::string FormatLevelText(const std::string& compact, const std::string& asLoaded = {},
                            const std::string& defaults = {});

}  // namespace devtools
