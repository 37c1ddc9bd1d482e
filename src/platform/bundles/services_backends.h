#pragma once
// The bundles' cloud back ends on the game's own services: copies from "/storage/object" and the
// catalogue from "/storage/metadata/Get" (documents under "storage_metadata/"). Both are used once
// the cloud SDK's start-up check has ended; the storage starts only when the SDK is usable.
//
// A copy is downloaded beside the one in use ("<target>.download") and takes its place only once
// it has arrived whole, so a failed or stalled download leaves the copy in use as it was. A
// download whose received bytes stop growing for longer than the time-out is cancelled.
//
//   auto& bundles = platform::AssetBundleHelper::Instance();
//   bundles.storage = host::MakeRef<platform::ServicesStorage>();
//   bundles.database = host::MakeRef<platform::ServicesDatabase>();

#include "platform/bundles/asset_bundles.h"

namespace platform {

class ServicesStorage : public IStorage {
  public:
    static constexpr const char* kDbRootKey = "storage_metadata";

    bool Initialized() const;
    host::Task<bool> InitializeAsync(host::CancellationToken token) override;
    // Throws std::logic_error ("FirebaseStorageHelper is not initialized!!") before it has started.
    host::Task<bool> DownloadFileAsync(std::string remotePath, std::filesystem::path target, double timeout,
                                       DownloadProgress progress) override;

    // The object form of a bundle: {"files": {relative path: Base64 of its bytes}}. Writes the
    // files under `folder`; false when the text is not that form or a path leaves the folder.
    static bool Unpack(std::string_view object, const std::filesystem::path& folder);

  private:
    bool initialized_ = false;
};

class ServicesDatabase : public IDatabase {
  public:
    host::Task<std::optional<std::string>> GetValueAsync(std::string path,
                                                         host::CancellationToken token) override;
};

}  // namespace platform
