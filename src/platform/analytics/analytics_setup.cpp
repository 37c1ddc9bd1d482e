// The pipeline's place in the app's start-up: its bindings and senders before the first scene,
// the events stored by an earlier run sent again after it.

#include "host/core/app.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/pemmick_sender.h"

namespace platform::analytics {

void InstallAnalytics(host::App& app) {
    app.OnStartup(host::StartupStage::BeforeSceneLoad, [] {
        auto& manager = AnalyticsManager::Instance();
        manager.BindEvents();
        manager.AddSender(std::make_shared<AnalyticsPemmickSender>());
    });
    app.OnStartup(host::StartupStage::AfterSceneLoad, [] { BackupHandler::Instance().AfterSceneLoad(); });
}

}  // namespace platform::analytics
