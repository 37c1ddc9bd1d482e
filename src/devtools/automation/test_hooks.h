#pragma once
// Hooks for a UI test driver, grouped by feature: account sign-in and cloud-save sync
// (DatasyncTestHelper, DummyDataConflictResolver), the help desk (HelpshiftTestHelper), the store
// and wallet (PurchaseTestHelper) and rewarded videos (RewardTestHelper). The driver calls them
// by "Class.Method" (host/prefab/driver_hooks.h); a hook answers a value at once, or starts a
// routine and answers "True" to say it started, and the driver then polls a state hook. Booleans
// answer "True" or "False". The hooks log to the console directly, whatever the log level.

#include <filesystem>
#include <string>

#include "host/core/task.h"
#include "platform/cloud_save/data_converter.h"

namespace host {
class App;
}

namespace devtools::automation {

// Takes the server's save at once, as soon as no page or popup is changing and the platform has
// started; never asks the player.
class DummyDataConflictResolver : public platform::cloud_save::IDataConflictResolver {
  public:
    bool IsReadyToResolve() override;
    host::Task<platform::cloud_save::ResolveDataConflictResult> Execute(
        std::string clientLastUpdatedAt, platform::cloud_save::DataObjects clientData,
        std::string serverLastUpdatedAt, platform::cloud_save::DataObjects serverData) override;
};

// The purchase hooks' state: the test set-up's instance of the helper.
struct PurchaseTestHelper {
    bool purchaseFlag = false;
};

// The name that "DatasyncTestHelper.SendToken" signs in with at the provider's prompt: the test
// set-up's setting, never part of the game.
inline constexpr const char* kTestAccountSetting = "TestAutomationSocialName";

// Where "PurchaseTestHelper.CapturePublisher" writes its screenshot (a PNG).
std::filesystem::path PublisherScreenshot();

// Registers every hook with the app's driver hooks.
void InstallTestAutomationHooks(host::App& app);

}  // namespace devtools::automation
