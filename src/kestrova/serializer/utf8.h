#pragma once
// Level texts are UTF-8. Malformed sequences (and encoded surrogates) become U+FFFD, one per
// maximal ill-formed subpart, so that a damaged name never fails a load.

#include <string>
#include <string_view>

namespace kestrova {

std::string ValidUtf8(std::string_view text);

}  // namespace kestrova
