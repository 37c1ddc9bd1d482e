#pragma once
// Module contexts: the start-up object of each platform module, kept in one ordered registry per
// app. The fourth start-up step initialises them one after another in registration order.
//
// PlatformContext is the platform core's own context: first-run detection, the install and
// last-played dates, the start-up banner, the frame-rate recorder, and pause, resume and quit
// with the recover point that tells a return from a native screen from the player coming back.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/app_events.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/core/action_runner.h"
#include "platform/core/store_type.h"

namespace platform {

struct ConfigurationTable;

class IModuleContext {
  public:
    virtual ~IModuleContext() = default;
    // Synchronous: the module is ready, or has started its own background work, on return.
    virtual void Initialize() = 0;
};

class Module {
  public:
    static Module& Instance();

    // Appends at the end; `name` labels the context in the logs (its class name when empty).
    // Contexts live as long as the app.
    void AddModuleContext(std::shared_ptr<IModuleContext> context, std::string name = {});
    std::size_t Count() const noexcept { return contexts_.size(); }

    // Initialises every context in order, reporting (i + 1) / n after context i.
    static host::Task<> InitAsync(ProgressSink progress);

  private:
    struct Entry {
        std::shared_ptr<IModuleContext> context;
        std::string name;
    };
    std::vector<Entry> contexts_;
};

class PlatformContext : public IModuleContext, public foundation::IApplicationEventListener {
  public:
    static constexpr std::string_view kLastPlayedKey = "lastPlayed";
    static constexpr std::string_view kInstalledKey = "installed";
    static constexpr std::string_view kMigrationKey = "PC_DATETIME_COMPLETED_MIGRATION";

    PlatformContext() = default;
    ~PlatformContext() override;
    PlatformContext(const PlatformContext&) = delete;
    PlatformContext& operator=(const PlatformContext&) = delete;

    // The initialised context of the running app, or null before the module start-up.
    static PlatformContext* Instance();

    // The platform configuration, loaded once per app.
    static const platform::ConfigurationTable& ConfigurationTable();
    // The configuration's bundle id after its last dot (the whole text without a dot).
    static std::string AppID();
    static StoreType storeType();
    static std::string appDisplayName();

    void Initialize() override;
    int CallbackOrder() const override { return 0; }
    void OnApplicationFocus(bool focused) override { (void)focused; }
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

    // Stores the end of the first run at once, so that a run that ends without a pause or quit
    // (a crash, a kill) is not taken for a first run again. The current run stays a first run.
    void SaveFirstRunEnd();

    bool isFirstRun = false;
    host::DateTime lastPlayed;  // UTC, as read at initialisation
    host::DateTime installed;   // UTC
    std::optional<std::string> recoverPoint;
    std::string revision;
    std::string sharedRevision;

  private:
    static void MigrationDateTime(std::string_view key);
    void StoreLastPlayedNow();
    static host::Task<> RecordFrameRate();

    host::Subscription echo_;
    bool listening_ = false;
};

}  // namespace platform
