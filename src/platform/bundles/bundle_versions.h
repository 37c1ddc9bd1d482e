#pragma once
// Versions of content bundles. A catalogue lists, per bundle, the versions that exist with the
// lowest app version each needs and whether it is a test version. One catalogue ships with the
// game per platform; the device remembers per bundle the version of a downloaded copy (the user
// version). Delivery compares these to choose a copy and to decide what to download.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/task.h"
#include "platform/bundles/dotted_version.h"

namespace platform {

struct AssetBundleVersion {
    int version = 0;
    std::optional<std::string> minAppVersion;
    bool isTestVersion = false;

    AssetBundleVersion() = default;
    // A version made in code starts as a test version.
    AssetBundleVersion(int version, std::string minAppVersion)
        : version(version), minAppVersion(std::move(minAppVersion)), isTestVersion(true) {}

    // "Version: 3, MinAppVer: 1.0, isTestVer: True"
    std::string ToString() const;
    friend bool operator==(const AssetBundleVersion&, const AssetBundleVersion&) = default;
};

// Ordering of versions looks at the version number alone.
inline bool VersionLess(const AssetBundleVersion& a, const AssetBundleVersion& b) {
    return a.version < b.version;
}

class AssetBundleVersionCatalog {
  public:
    using Entry = std::pair<std::string, std::vector<AssetBundleVersion>>;

    // Bundle names with their versions, in the order the catalogue lists them.
    std::vector<Entry> versionDict;

    // The highest version this app may use (algorithm below); 0 when the bundle has no eligible
    // entry. Throws std::invalid_argument when a minimum app version, or the app's own version, is
    // not a dotted version number.
    int GetHighestAvailableVersion(std::string_view bundleName, bool includeTestVersion) const;
    int GetHighestAvailableVersion(std::string_view bundleName, bool includeTestVersion,
                                   const DottedVersion& appVersion) const;
    std::vector<std::string> GetBundleNames() const;
    const std::vector<AssetBundleVersion>* Find(std::string_view bundleName) const;

    // The cloud document writes "/" of a name as "|"; this turns them back, each change logged.
    void ConvertCloudKeys();
};

// The JSON form of a catalogue, as shipped and as kept in the cloud. Failures are logged and give
// none.
class BundleSerializer {
  public:
    static std::optional<std::string> Serialize(const AssetBundleVersionCatalog& catalog);
    // None when the text does not read as a catalogue or is JSON null.
    static std::optional<AssetBundleVersionCatalog> Deserialize(std::string_view text);
    // Through the stored preferences.
    static void SaveJson(const std::string& key, const AssetBundleVersionCatalog& catalog);
    static std::optional<AssetBundleVersionCatalog> LoadJson(const std::string& key);
};

// Reads the catalogue kept under a path of the cloud database, as JSON text; none when absent.
class IDatabase : public host::Counted {
  public:
    virtual host::Task<std::optional<std::string>> GetValueAsync(std::string path,
                                                                 host::CancellationToken token) = 0;
};

class AssetBundleVersionHelper {
  public:
    static constexpr std::string_view kUserVersionKeyPrefix = "user_asset_bundle_version_key_";

    static std::string GetUserVersionKey(std::string_view bundleName);
    static int GetUserVersion(std::string_view bundleName);
    // Stored without forcing a save.
    static void SetUserVersion(std::string_view bundleName, int version);

    static std::string GetRemoteVersionPath(std::string_view platformString);
    static std::string GetRemoteVersionPath(std::string_view platformString, std::string_view bundleName);
    // The shipped catalogue's resource path; throws std::invalid_argument (its message the string)
    // for a platform string that is not one of the game's.
    static std::string GetResourcePath(std::string_view platformString);

    // The shipped catalogue; empty when missing or unreadable, never none.
    static AssetBundleVersionCatalog LoadLocalVersionData(std::string_view platformString);
    // The cloud catalogue read through `database`: empty when the cloud holds none, none when the
    // read did not end within the time-out (rounded to whole seconds, halves to even).
    static host::Task<std::optional<AssetBundleVersionCatalog>> DownloadVersionAsync(
        host::Ref<IDatabase> database, std::string platformString, double timeout = 3.0);
    static int TimeoutMilliseconds(double timeout);
};

}  // namespace platform
