// The pipeline's place in the app's start-up: the action events once the code is loaded, the
// bindings, the attribution context and the senders before the first scene, the events stored
// by an earlier run sent again after it.

#include "host/core/app.h"
#include "platform/analytics/action_events.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/cloud_senders.h"
#include "platform/analytics/pemmick_sender.h"
#include "platform/core/module.h"

namespace platform::analytics {

void InstallAnalytics(host::App& app) {
    app.OnStartup(host::StartupStage::AfterAssembliesLoaded, [] {
        ActionEventManager::RegisterGameEvents();
        ActionEventManager::SetActionEventConfigHelper(std::make_shared<FirebaseActionEventConfigHelper>());
    });
    app.OnStartup(host::StartupStage::BeforeSceneLoad, [] {
        auto& manager = AnalyticsManager::Instance();
        manager.BindEvents();
        Module::Instance().AddModuleContext(std::make_shared<AppsFlyerManager>(), "AppsFlyerManager");
        manager.AddSender(std::make_shared<AnalyticsAppsflyerSender>());
        manager.AddSender(std::make_shared<AnalyticsFirebaseSender>());
        manager.AddSender(std::make_shared<AnalyticsPemmickSender>());
        ActionEventManager::BeforeSceneLoad();
    });
    app.OnStartup(host::StartupStage::AfterSceneLoad, [] { BackupHandler::Instance().AfterSceneLoad(); });
}

}  // namespace platform::analytics
