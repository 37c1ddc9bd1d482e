#pragma once
// A fresh folder under the system's temporary folder, named "<prefix>-" and six random letters,
// and removed with everything in it when the object goes. Empty when none could be made.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }
    std::string String() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

  private:
    std::filesystem::path path_;
};

}  // namespace test
