#pragma once
// The store-update check's sources on a desktop. A desktop has no store dialog: its "store" is
// the download address of the configuration ("DesktopDownloadUrl"), and an update opens that
// address. None is shipped, so then the store offers nothing newer than what is installed and
// no update is offered.
//
// - ServerVersionSuggestionsGetter asks the backend (the local services on a desktop) for the
//   suggestions published for this app: GET <api>/api/storeupdate/<last word of the app id>.
// - DesktopStoreVersionGetter asks the same place for the version the download offers
//   (".../version"), and answers the installed version without a code when there is no download
//   address or no answer.
// - DesktopUpdatePopupHandler opens the download address for an update.
//
// Start-up hands them to StoreUpdateChecker with InstallDesktopStoreUpdate().

#include <string>
#include <vector>

#include "platform/store_update/store_update.h"

namespace platform {

// The configured download address; empty when none is configured.
std::string DesktopDownloadAddress();

class ServerVersionSuggestionsGetter : public IVersionSuggestionsGetter {
  public:
    static constexpr const char* UseTestServerKey = "UseStoreUpdateTestServer";
    static constexpr const char* TestServerKey = "StoreUpdateTestServerUrl";

    host::Task<std::vector<VersionSuggestion>> Get(host::CancellationToken token) override;
    // The base address and the last word of the application id.
    std::string Url() const;

  private:
    std::vector<VersionSuggestion> cache_;  // the first answer that held any, for the run
};

class DesktopStoreVersionGetter : public IStoreVersionGetter {
  public:
    host::Task<foundation::NorvVersion> Get(host::CancellationToken token) override;
};

class DesktopUpdatePopupHandler : public ISystemUpdatePopupHandler {
  public:
    bool IsAvailable() override;
    host::Task<> Show() override;
};

// Sets the desktop's getters and popup handler on the app's checker.
void InstallDesktopStoreUpdate();

}  // namespace platform
