#include "game/events/event_setup.h"

#include "game/events/daily_mission/daily_mission.h"
#include "host/core/app.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

namespace {

using host::prefab::Registry;

constexpr const char* kPopupFolder = "events";

}  // namespace

void RegisterEventComponents(Registry& registry) {
    if (registry.Find("DailyMissionButton")) return;  // once per registry
    auto missionButton = registry.Add<DailyMissionButton>("DailyMissionButton");
    QuestButtonFields(missionButton)
        .Reference<host::render::UiImage>("targetImage", &DailyMissionButton::targetImage);
    auto missionPopup = ui::AddPopupType<DailyMissionPopup>(registry, DailyMissionPopup::kName);
    CollectEventPopupFields(missionPopup)
        .Reference<host::text::Label>("description", &DailyMissionPopup::description)
        .Reference<host::render::UiImage>("questTargetImage", &DailyMissionPopup::questTargetImage)
        .Reference<host::render::UiImage>("questTargetImageSmall", &DailyMissionPopup::questTargetImageSmall)
        .Reference<host::text::Label>("rewardCoinCountText", &DailyMissionPopup::rewardCoinCountText)
        .Action("OnClickQuit", [](DailyMissionPopup& c) { c.OnClickQuit(); });
}

void ResetDueEvents() {
    for (CollectEventController* event :
         {static_cast<CollectEventController*>(&DailyMissionManager::Instance())}) {
        if (event->GetCurrentStatus() == CollectEventController::Status::NEED_RESET) event->ResetEvent();
    }
}

void CountLevelWon(bool firstTry, int remainMove) {
    DailyMissionManager& mission = DailyMissionManager::Instance();
    if (firstTry) mission.CountUpAchieveOf(DailyMissionType::FIRST_TRY_CLEAR, 1);
    if (remainMove > 0) mission.CountUpAchieveOf(DailyMissionType::COLLECT_REMAIN_MOVE, remainMove);
}

std::string DailyMissionPopupCheck::PopupName() const {
    return DailyMissionPopup::kName;
}

bool DailyMissionPopupCheck::CanShow() {
    DailyMissionManager& event = DailyMissionManager::Instance();
    return event.IsAvailableLevel() && event.IsClearCurrentQuest() && !event.DidReceivedCurrentReward() &&
           !event.DidCheckClearStatus();
}

void InstallEvents(host::App& app) {
    RegisterEventComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(DailyMissionPopup::kName, kPopupFolder);
}

}  // namespace game
