#pragma once
// A record loaded from a packaged JSON text, falling back to a default.

#include <string>

#include "foundation/data/json_record.h"

namespace foundation {

// The packaged text at `path`, or none.
std::optional<std::string> LoadPackagedText(const std::string& path);
// A line on the console that names a text that did not read.
void LogUnreadableAsset(const std::string& text);

template <class T>
class JsonTextAssetLoader {
  public:
    JsonTextAssetLoader(std::string path, T defaultInstance)
        : path_(std::move(path)), defaultInstance_(std::move(defaultInstance)) {}

    // True with the loaded record, or false with the default (a text that does not read is logged).
    bool TryLoad(T& instance) const {
        instance = defaultInstance_;
        const auto text = LoadPackagedText(path_);
        if (!text) return false;
        try {
            instance = FromJson<T>(*text);
            return true;
        } catch (const JsonError&) {
            LogUnreadableAsset(*text);
            instance = defaultInstance_;
            return false;
        }
    }

  private:
    std::string path_;
    T defaultInstance_;
};

}  // namespace foundation
