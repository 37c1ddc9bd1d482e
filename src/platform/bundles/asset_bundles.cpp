/*
 * Finds, loads and updates asset bundles, which are plain folders on disk. A load goes through the
 * assetBundles_ map; on a miss ChooseCopy weighs the stored version of the download against the
 * shipped catalogue, and the chosen folder is wrapped in an AssetBundle whose files are read on
 * request. InitializeAsync fetches newer copies and raises the stored versions that ChooseCopy
 * later reads, while RemoveCache deletes them and sets those versions to 0. The shipped catalogue
 * should be loaded before the first load, since without it each shipped version counts as 0.
 */
#include "platform/bundles/asset_bundles.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/core/resources.h"
#include "host/core/scheduler.h"

namespace platform {

namespace {

constexpr std::string_view kCategory = "AssetBundle";

void Verbose(const std::string& message) {
    host::Log(host::LogLevel::Verbose, kCategory, message);
}

struct PlatformFolders {
    std::string_view platform;
    std::string_view shippedFolder;
    std::string_view remoteFolder;
};
// Each remote folder is the shipped one with "Assets/" in front. The key is not always the folder
// name: "OSXPlayer" maps to "StandaloneOSX".
constexpr PlatformFolders kPlatforms[] = {
    {AssetBundleHelper::kOSXPlayer, "AssetBundle/StandaloneOSX", "Assets/AssetBundle/StandaloneOSX"},
    {AssetBundleHelper::kWindowsPlayer, "AssetBundle/StandaloneWindows64",
     "Assets/AssetBundle/StandaloneWindows64"},
    {AssetBundleHelper::kIPhonePlayer, "AssetBundle/iOS", "Assets/AssetBundle/iOS"},
    {AssetBundleHelper::kLinuxPlayer, "AssetBundle/LinuxPlayer", "Assets/AssetBundle/LinuxPlayer"},
    {AssetBundleHelper::kWSAPlayer, "AssetBundle/WSAPlayer", "Assets/AssetBundle/WSAPlayer"},
    {AssetBundleHelper::kAndroid, "AssetBundle/Android", "Assets/AssetBundle/Android"},
};

// Null for an unlisted string; both callers turn that into an exception, though of different
// types.
const PlatformFolders* FindPlatform(std::string_view platformString) {
    for (const auto& entry : kPlatforms)
        if (entry.platform == platformString) return &entry;
    return nullptr;
}

// A relative path that stays inside its folder: names and asset paths come from data.
bool StaysInside(const std::filesystem::path& relative) {
    // The root name test matters on Windows, where "C:data" counts as relative but still names a
    // drive.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    // Compares whole path parts, so "a..b" passes, while "a/../b" is refused even though it would
    // end up inside.
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

// Carries the start-up result out of the race in InitializeAsync, since WhenAny reports only which
// task finished first. It is counted so that the storage task can still write to it after the
// waiting side has given up.
struct BoolSlot : host::Counted {
    bool value = false;
};

host::Task<> StartStorage(host::Ref<IStorage> storage, host::CancellationToken token,
                          host::Ref<BoolSlot> slot) {
    slot->value = co_await storage->InitializeAsync(std::move(token));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetBundle::ReadAsset(std::string_view path) const {
    const std::filesystem::path relative(path);
    if (!StaysInside(relative)) return std::nullopt;
    // Binary mode keeps Windows from translating line ends, which would alter the bytes. The file
    // is opened anew for each read, as nothing is cached here.
    std::ifstream file(folder_ / relative, std::ios::binary);
    if (!file) return std::nullopt;
    // An empty file gives an empty vector, which callers can tell apart from the nullopt of a
    // missing one.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

AssetBundleHelper::AssetBundleHelper()
    : storage(host::MakeRef<DummyStorage>()), database(host::MakeRef<DummyDatabase>()) {}

AssetBundleHelper& AssetBundleHelper::Instance() {
    return host::App::Get().Service<AssetBundleHelper>();
}

void AssetBundleHelper::InitializeOffline() {
    Verbose("Initialize Offline");
    // Keeps a catalogue that is already there, whether it came from here, from RemoveCache or from
    // InitializeAsync.
    if (localVersionCatalog_) return;
    localVersionCatalog_ = AssetBundleVersionHelper::LoadLocalVersionData(GetCurrentRuntimePlatformString());
}

// Settled at compile time. The result must be a key of kPlatforms, or GetLocalPath and
// GetRemotePath throw.
std::string AssetBundleHelper::GetCurrentRuntimePlatformString() {
#if defined(__APPLE__)
    return std::string(kOSXPlayer);
#elif defined(_WIN32)
    return std::string(kWindowsPlayer);
#elif defined(__linux__) && !defined(__ANDROID__)
    return std::string(kLinuxPlayer);
#else
    return std::string(kAndroid);
#endif
}

std::filesystem::path AssetBundleHelper::GetLocalPath(std::string_view platformString,
                                                      std::string_view bundleName) const {
    const auto* platform = FindPlatform(platformString);
    if (!platform) throw std::out_of_range("platformString=" + std::string(platformString));
    return host::App::Get().Service<host::Resources>().Root() / platform->shippedFolder / bundleName;
}

std::filesystem::path AssetBundleHelper::GetCachePath(std::string_view bundleName) const {
    // The name is not checked here. Appending an absolute path would replace the left side, so
    // callers test the name with StaysInside first.
    return host::DataFolder() / "AssetBundleCaches" / bundleName;
}

std::string AssetBundleHelper::GetRemotePath(std::string_view bundleName, std::string_view platformString,
                                             int version) {
    const auto* platform = FindPlatform(platformString);
    if (!platform) throw std::invalid_argument(std::string(platformString));
    std::string name(bundleName);
    // Turns the name into a single path segment: "dataset/master" at version 3 for LinuxPlayer
    // becomes "Assets/AssetBundle/LinuxPlayer/dataset|master/ver_3".
    std::replace(name.begin(), name.end(), '/', '|');
    return fmt::format("{}/{}/ver_{}", platform->remoteFolder, name, version);
}

int AssetBundleHelper::GetAssetBundleVersion(const std::string& bundleName) const {
    // Unloading does not erase the entry, so the last chosen version is still answered afterwards.
    auto it = assetBundleVersions_.find(bundleName);
    return it == assetBundleVersions_.end() ? 0 : it->second;
}

std::filesystem::path AssetBundleHelper::ChooseCopy(const std::string& bundleName) {
    const int user = AssetBundleVersionHelper::GetUserVersion(bundleName);
    const int shipped =
        localVersionCatalog_ ? localVersionCatalog_->GetHighestAvailableVersion(bundleName, true) : 0;
    // A tie goes to the shipped copy: with 3 shipped, a stored 5 picks the download and a stored 3
    // does not. Without a catalogue, a stored version above 0 is enough.
    if (shipped < user) {
        const auto cached = GetCachePath(bundleName);
        std::error_code code;
        if (std::filesystem::is_directory(cached, code)) {
            assetBundleVersions_[bundleName] = user;
            return cached;
        }
        // The downloaded copy is gone (removed, or never finished): the shipped one serves, and
        // the next remote update may download again.
        host::LogWarning(kCategory,
                         "the downloaded copy of {} (version {}) is missing; the shipped one is used",
                         bundleName, user);
        // Without this reset the update would skip the bundle: with 3 shipped, a stored 5 is not
        // below a cloud 5, but 0 is.
        AssetBundleVersionHelper::SetUserVersion(bundleName, 0);
    }
    // Recorded before the folder is looked at, so a version can be on record for a bundle that
    // then fails to load.
    assetBundleVersions_[bundleName] = shipped;
    return GetLocalPath(GetCurrentRuntimePlatformString(), bundleName);
}

// Only checks that the folder exists; no asset is read yet. The async flag changes the log text
// and nothing else.
host::Ref<AssetBundle> AssetBundleHelper::LoadAssetBundleFromFile(const std::filesystem::path& path,
                                                                  bool async) {
    Verbose((async ? "Load asset bundle from file async: " : "Load asset bundle from file: ") +
            path.string());
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) return host::MakeRef<AssetBundle>(path);
    if (async) {
        host::LogError(kCategory, "LoadLocalAssetBundleAsync({}) error: no bundle there", path.string());
    } else {
        host::LogError(kCategory, "Asset bundle load error: {}, {}", path.string(),
                       "AssetBundle.LoadFromFile(" + path.string() + ") return null!!");
    }
    return {};
}

host::Ref<AssetBundle> AssetBundleHelper::GetOrLoadAssetBundle(const std::string& bundleName) {
    if (auto it = assetBundles_.find(bundleName); it != assetBundles_.end()) return it->second;
    host::Ref<AssetBundle> bundle;
    // A refused name never reaches ChooseCopy, so no version is recorded for it, but it still gets
    // an empty entry in the map below.
    if (StaysInside(bundleName)) {
        bundle = LoadAssetBundleFromFile(ChooseCopy(bundleName), false);
    } else {
        host::LogError(kCategory, "Asset bundle load error: {}, {}", bundleName, "not a bundle name");
    }
    assetBundles_[bundleName] = bundle;
    return bundle;
}

void AssetBundleHelper::LogNullAsset(const std::string& bundleName, const std::string& path) {
    host::LogError(kCategory, "loaded asset is null!!: 에셋번들 이름: {}, 경로: {}", bundleName, path);
}

void AssetBundleHelper::LogAssetError(std::string_view typeName, const std::string& bundleName,
                                      const std::string& path, std::string_view message) {
    host::LogError(kCategory,
                   "AssetBundle.LoadAsset<{}> exception!! 에셋번들 이름: {}, 경로: {}, e.Message={}",
                   typeName, bundleName, path, message);
}

std::optional<std::vector<std::uint8_t>> AssetBundleHelper::ReadFromBundle(
    const host::Ref<AssetBundle>& bundle, const std::string& bundleName, const std::string& path,
    std::string_view typeName) {
    // A bundle that did not load logs two errors, the load error and the null asset, whereas a
    // missing file logs just the second.
    if (!bundle) {
        LogAssetError(typeName, bundleName, path, "the bundle did not load");
        LogNullAsset(bundleName, path);
        return std::nullopt;
    }
    auto bytes = bundle->ReadAsset(path);
    if (!bytes) LogNullAsset(bundleName, path);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> AssetBundleHelper::LoadAssetBytes(const std::string& bundleName,
                                                                           const std::string& path,
                                                                           std::string_view typeName) {
    return ReadFromBundle(GetOrLoadAssetBundle(bundleName), bundleName, path, typeName);
}

// Runs to the end before returning; LoadAssetAsync wraps the outcome in a finished task and turns
// an exception into a failed one.
std::optional<std::vector<std::uint8_t>> AssetBundleHelper::LoadAssetBytesAsync(const std::string& bundleName,
                                                                                const std::string& path,
                                                                                std::string_view typeName) {
    if (!assetBundles_.contains(bundleName)) {
        host::Ref<AssetBundle> bundle;
        if (StaysInside(bundleName)) bundle = LoadAssetBundleFromFile(ChooseCopy(bundleName), true);
        // Stored even when empty, so a repeated call goes straight to the throw below without
        // looking at the disk again.
        assetBundles_[bundleName] = bundle;
    }
    const auto& bundle = assetBundles_[bundleName];
    if (!bundle) throw std::runtime_error("로드된 에셋 번들이 null임!!: " + bundleName);
    return ReadFromBundle(bundle, bundleName, path, typeName);
}

void AssetBundleHelper::UnloadAssetBundleIfLoaded(const std::string& bundleName, bool) {
    // A folder bundle holds nothing open: its assets were read out whole, so what was loaded from
    // it stays usable either way.
    if (auto it = assetBundles_.find(bundleName); it != assetBundles_.end()) assetBundles_.erase(it);
}

void AssetBundleHelper::RemoveCache() {
    // The catalogue supplies the names to clear, so it has to be loaded before the loop.
    if (!localVersionCatalog_)
        localVersionCatalog_ =
            AssetBundleVersionHelper::LoadLocalVersionData(GetCurrentRuntimePlatformString());
    for (const auto& name : localVersionCatalog_->GetBundleNames()) {
        if (StaysInside(name)) {
            // Removes the parent of the bundle's folder: for "dataset/master" that is
            // AssetBundleCaches/dataset, with everything else under it.
            const auto folder = GetCachePath(name).parent_path();
            std::error_code code;
            if (std::filesystem::exists(folder, code)) std::filesystem::remove_all(folder, code);
            if (code) host::LogError(kCategory, "cannot delete {}: {}", folder.string(), code.message());
        }
        // Happens even when the deletion failed. With 0 stored, ChooseCopy takes the shipped copy,
        // so leftover files are not used.
        AssetBundleVersionHelper::SetUserVersion(name, 0);
    }
}

host::Task<std::vector<std::string>> AssetBundleHelper::InitializeAsync(host::Ref<IStorage> storage,
                                                                        bool isTest,
                                                                        DownloadProgress progressHandler,
                                                                        double timeout) {
    std::vector<std::string> result;
    const std::string platform = GetCurrentRuntimePlatformString();
    // Each early exit below loads the shipped catalogue first and returns an empty list, so
    // loading works the same without a cloud.
    if (!Instance().isInternetReachable()) {
        Instance().InitializeOffline();
        co_return result;
    }

    // The storage gets a fixed 3 s to start, whatever the time-out says.
    host::CancellationSource cancel;
    auto started = host::MakeRef<BoolSlot>();
    std::vector<host::Task<>> race;
    // The order fixes the meaning of the index from WhenAny: 0 is the storage, 1 is the delay.
    race.push_back(StartStorage(storage, cancel.Token(), started));
    race.push_back(host::DelayTask(3.0, host::TimeKind::Unscaled));
    std::size_t first = 1;
    try {
        first = co_await host::WhenAny(std::move(race));
    } catch (const host::Cancelled&) {
        // A cancelled wait is handled like a time-out.
        first = 1;
    }
    if (first == 1) {
        // Asks the storage to stop, since its start-up may still be running after the race is
        // lost.
        cancel.Cancel();
        host::LogError(kCategory, "FirebaseStorage init timeout!!");
        Instance().InitializeOffline();
        co_return result;
    }
    // The storage answered within the limit but reported that it could not start.
    if (!started->value) {
        Instance().InitializeOffline();
        co_return result;
    }

    auto remote =
        co_await AssetBundleVersionHelper::DownloadVersionAsync(Instance().database, platform, timeout);
    if (!remote) {
        Instance().InitializeOffline();
        co_return result;
    }
    auto& helper = Instance();
    // Replaces a catalogue loaded earlier, unlike InitializeOffline, which keeps it.
    helper.localVersionCatalog_ = AssetBundleVersionHelper::LoadLocalVersionData(platform);
    // Held as a local value because the loop suspends at each download, and the helper's catalogue
    // could be replaced meanwhile.
    const auto names = helper.localVersionCatalog_->GetBundleNames();
    for (const auto& name : names) {
        const int user = AssetBundleVersionHelper::GetUserVersion(name);
        const int cloud = remote->GetHighestAvailableVersion(name, isTest);
        // Passes true, as ChooseCopy does, so both compare against the same shipped number; isTest
        // affects only the cloud lookup.
        const int shipped = Instance().localVersionCatalog_->GetHighestAvailableVersion(name, true);
        // With 0 stored and 3 shipped, a cloud 5 is downloaded and a cloud 3 is not. If 5 is
        // already stored, a cloud 5 is skipped too.
        if (!(user < cloud && shipped < cloud) || !StaysInside(name)) continue;
        // Downloads run one after another, and each gets the full time-out to itself.
        const bool ok = co_await storage->DownloadFileAsync(
            GetRemotePath(name, platform, cloud), Instance().GetCachePath(name), timeout, progressHandler);
        if (ok) {
            // Written only after the copy has arrived, because ChooseCopy takes a higher stored
            // version as the sign of a usable download. A bundle already loaded from the shipped
            // folder keeps using it until it is unloaded.
            AssetBundleVersionHelper::SetUserVersion(name, cloud);
            result.push_back(name);
            Verbose("Download Success!!: " + name);
        } else {
            // The stored version stays as it was, so a later update can try this bundle again, and
            // the loop goes on with the next name.
            Verbose("Download Failed...: " + name);
        }
    }
    co_return result;
}

}  // namespace platform
