#pragma once
// Packaged content found by a path without extension: "Kestrova/Configuration" finds
// Kestrova/Configuration.json (or .bytes, .txt, ...) under the content root. Paths come from data,
// so one that is absolute or climbs out of the root with ".." finds nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Resources {
  public:
    // Tried in this order when several files share a name.
    static constexpr std::string_view kExtensions[] = {".json", ".bytes", ".txt", ".xml", ".csv", ".yaml"};

    // Rooted at DefaultRoot().
    Resources();
    explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}

    // "content" beside the running executable.
    static std::filesystem::path DefaultRoot();

    const std::filesystem::path& Root() const noexcept { return root_; }
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

    // The file for `path` (slash-separated, relative to the root, no extension), or none.
    std::optional<std::filesystem::path> Find(std::string_view path) const;
    bool Exists(std::string_view path) const { return Find(path).has_value(); }
    // The file's text, without a leading UTF-8 byte order mark.
    std::optional<std::string> LoadText(std::string_view path) const;
    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path) const;

  private:
    std::filesystem::path root_;
};

}  // namespace host
