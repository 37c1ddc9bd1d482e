#pragma once
// A record loaded from a packaged JSON text, falling back to a default.

#include <memory>
#include <string>

#include "foundation/data/json_record.h"
#include "host/core/app.h"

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

namespace foundation {

// A settings record loaded once from its packaged JSON text (T names it as kResourcePath). Until a
// load succeeds every access tries again; OnInitialize runs once after the load.
template <class T>
class SingletonAssetBase {
  public:
    virtual ~SingletonAssetBase() = default;

    static T* Instance() {
        auto& slot = host::App::Get().Service<Slot>();
        if (!slot.asset) slot.asset = Load();
        return slot.asset.get();
    }
    // The loaded record, or null when there is no such text or it does not read (logged).
    static std::shared_ptr<T> Load() {
        const auto text = LoadPackagedText(std::string(T::kResourcePath));
        if (!text) return nullptr;
        std::shared_ptr<T> asset;
        try {
            asset = std::make_shared<T>(FromJson<T>(*text));
        } catch (const JsonError&) {
            LogUnreadableAsset(*text);
            return nullptr;
        }
        asset->OnInitialize();
        return asset;
    }

  protected:
    virtual void OnInitialize() {}

  private:
    struct Slot {
        std::shared_ptr<T> asset;
    };
};

}  // namespace foundation
