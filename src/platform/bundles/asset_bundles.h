#pragma once
// Content bundles. A bundle is a folder of assets, named by a relative path ("dataset/master" holds
// the master level set). It loads from the copy shipped in the game's content or from a copy that
// a remote update downloaded into the data folder, whichever has the higher version, and stays
// loaded for later loads until it is unloaded.
//
//   auto level = platform::AssetBundleHelper::Instance().LoadAsset<platform::TextAsset>(
//       "dataset/master", "Assets/Data/binary/MASTER/000_NORMAL/000_NORMAL/1.bytes");
//
// The shipped copies and their version catalogue serve every load. The remote update compares
// them with the cloud catalogue and downloads newer copies; nothing in the game starts it. Its back
// ends are the stand-ins below (the cloud cannot be reached) until the start-up binds the
// services' own (services_backends.h). A downloaded copy whose folder has gone is not used: the
// shipped one serves and the stored version is reset.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/data/json_record.h"
#include "host/core/counted.h"
#include "host/core/task.h"
#include "platform/bundles/bundle_versions.h"

namespace platform {

// An asset's bytes as they are: a level file, a text table.
struct TextAsset {
    std::vector<std::uint8_t> bytes;
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

// A loaded bundle: its folder.
class AssetBundle : public host::Counted {
  public:
    explicit AssetBundle(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& Folder() const noexcept { return folder_; }
    // The bytes of the asset at `path` (relative, with its extension); none when absent, or when
    // the path is absolute or climbs out of the bundle.
    std::optional<std::vector<std::uint8_t>> ReadAsset(std::string_view path) const;

  private:
    std::filesystem::path folder_;
};

struct DownloadInfo {
    std::string remotePath;
    std::uint64_t downloadedBytes = 0;
    std::uint64_t totalBytes = 0;
};
using DownloadProgress = std::function<void(const DownloadInfo&)>;

// Where downloaded copies come from.
class IStorage : public host::Counted {
  public:
    virtual host::Task<bool> InitializeAsync(host::CancellationToken token) = 0;
    // True when the copy at `remotePath` has arrived at `target`.
    virtual host::Task<bool> DownloadFileAsync(std::string remotePath, std::filesystem::path target,
                                               double timeout, DownloadProgress progress) = 0;
};

// The back ends in place until a cloud one is bound: the storage never starts, the database holds
// nothing.
class DummyStorage : public IStorage {
  public:
    host::Task<bool> InitializeAsync(host::CancellationToken) override {
        return host::Task<bool>::FromResult(false);
    }
    host::Task<bool> DownloadFileAsync(std::string, std::filesystem::path, double,
                                       DownloadProgress) override {
        return host::Task<bool>::FromResult(false);
    }
};
class DummyDatabase : public IDatabase {
  public:
    host::Task<std::optional<std::string>> GetValueAsync(std::string, host::CancellationToken) override {
        return host::Task<std::optional<std::string>>::FromResult(std::nullopt);
    }
};

// The name that load errors give an asset type; a record type may name itself with
// `static constexpr std::string_view kAssetTypeName`.
template <class T>
constexpr std::string_view AssetTypeName() {
    if constexpr (std::is_same_v<T, TextAsset>) {
        return "TextAsset";
    } else if constexpr (requires { T::kAssetTypeName; }) {
        return T::kAssetTypeName;
    } else {
        return "ScriptableObject";
    }
}

class AssetBundleHelper {
  public:
    // Platform strings.
    static constexpr std::string_view kAndroid = "Android";
    static constexpr std::string_view kIPhonePlayer = "IPhonePlayer";
    static constexpr std::string_view kOSXPlayer = "OSXPlayer";
    static constexpr std::string_view kWindowsPlayer = "WindowsPlayer";
    static constexpr std::string_view kWSAPlayer = "WSAPlayer";
    static constexpr std::string_view kLinuxPlayer = "LinuxPlayer";

    AssetBundleHelper();
    // The running app's helper.
    static AssetBundleHelper& Instance();

    host::Ref<IStorage> storage;
    host::Ref<IDatabase> database;
    // Whether the device has a network at all; the remote update stays offline without one.
    std::function<bool()> isInternetReachable = [] { return true; };

    // Loads the shipped catalogue, once; later calls only log.
    void InitializeOffline();
    const std::optional<AssetBundleVersionCatalog>& LocalVersionCatalog() const noexcept {
        return localVersionCatalog_;
    }

    // An asset out of a bundle, loading the bundle on demand: a TextAsset, or a record read from
    // the asset's JSON. None, logged, when the bundle or the asset does not load; with
    // `autoUnload` the bundle is unloaded after the asset was read.
    template <class T>
    std::optional<T> LoadAsset(const std::string& bundleName, const std::string& path,
                               bool autoUnload = false) {
        return Convert<T>(bundleName, path, LoadAssetBytes(bundleName, path, AssetTypeName<T>()), autoUnload);
    }
    // The awaited form; fails when the bundle did not load.
    template <class T>
    host::Task<std::optional<T>> LoadAssetAsync(const std::string& bundleName, const std::string& path,
                                                bool autoUnload = false) {
        try {
            auto bytes = LoadAssetBytesAsync(bundleName, path, AssetTypeName<T>());
            return host::Task<std::optional<T>>::FromResult(
                Convert<T>(bundleName, path, std::move(bytes), autoUnload));
        } catch (...) {
            return host::Task<std::optional<T>>::FromError(std::current_exception());
        }
    }

    void UnloadAssetBundleIfLoaded(const std::string& bundleName, bool unloadAllLoadedObjects);
    // Loaded, or tried and failed, and not unloaded since.
    bool IsLoaded(const std::string& bundleName) const { return assetBundles_.contains(bundleName); }
    // The version in use of a bundle loaded so far; 0 for one never loaded.
    int GetAssetBundleVersion(const std::string& bundleName) const;

    // Deletes the downloaded copies and resets their stored versions.
    void RemoveCache();

    static std::string GetCurrentRuntimePlatformString();
    // The shipped copy: the content folder + the platform's shipped folder + the name. Throws
    // std::out_of_range ("platformString=" + the value) for a platform string not listed above.
    std::filesystem::path GetLocalPath(std::string_view platformString, std::string_view bundleName) const;
    // The downloaded copy: <data folder>/AssetBundleCaches/<name>.
    std::filesystem::path GetCachePath(std::string_view bundleName) const;
    // The object path in the cloud storage; throws std::invalid_argument for an unknown platform.
    static std::string GetRemotePath(std::string_view bundleName, std::string_view platformString,
                                     int version);

    // The remote update: downloads every shipped bundle whose cloud version is above both the
    // stored and the shipped one. Answers the names updated; offline, or when the storage or the
    // catalogue does not answer in time, nothing.
    static host::Task<std::vector<std::string>> InitializeAsync(host::Ref<IStorage> storage, bool isTest,
                                                                DownloadProgress progressHandler = {},
                                                                double timeout = 3.0);

  private:
    host::Ref<AssetBundle> GetOrLoadAssetBundle(const std::string& bundleName);
    // Chooses the copy and records its version.
    std::filesystem::path ChooseCopy(const std::string& bundleName);
    host::Ref<AssetBundle> LoadAssetBundleFromFile(const std::filesystem::path& path, bool async);
    std::optional<std::vector<std::uint8_t>> LoadAssetBytes(const std::string& bundleName,
                                                            const std::string& path,
                                                            std::string_view typeName);
    std::optional<std::vector<std::uint8_t>> LoadAssetBytesAsync(const std::string& bundleName,
                                                                 const std::string& path,
                                                                 std::string_view typeName);
    std::optional<std::vector<std::uint8_t>> ReadFromBundle(const host::Ref<AssetBundle>& bundle,
                                                            const std::string& bundleName,
                                                            const std::string& path,
                                                            std::string_view typeName);
    static void LogNullAsset(const std::string& bundleName, const std::string& path);
    static void LogAssetError(std::string_view typeName, const std::string& bundleName,
                              const std::string& path, std::string_view message);

    template <class T>
    std::optional<T> Convert(const std::string& bundleName, const std::string& path,
                             std::optional<std::vector<std::uint8_t>> bytes, bool autoUnload) {
        std::optional<T> asset;
        if (bytes) {
            if constexpr (std::is_same_v<T, TextAsset>) {
                asset = TextAsset{std::move(*bytes)};
            } else {
                try {
                    asset = foundation::FromJson<T>(
                        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                } catch (const foundation::JsonError& error) {
                    LogAssetError(AssetTypeName<T>(), bundleName, path, error.what());
                }
            }
            if (!asset) LogNullAsset(bundleName, path);
        }
        if (autoUnload) UnloadAssetBundleIfLoaded(bundleName, false);
        return asset;
    }

    // An entry may hold no bundle: its load failed, and it is not tried again until unloaded.
    std::map<std::string, host::Ref<AssetBundle>, std::less<>> assetBundles_;
    std::map<std::string, int, std::less<>> assetBundleVersions_;
    std::optional<AssetBundleVersionCatalog> localVersionCatalog_;
};

}  // namespace platform
