/*
 * Draws a level's goals as child views under missionsParent and picks a count or a tick for each.
 * The holder keeps no list of its own: the children are its state, so an update clears them and
 * builds them again from the controller's missions. UpdatePlayingMissions feeds the same path from
 * the current game, with the theme looked up by its level index.
 */
#include "game/play/popups/missions_holder.h"

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/missions.h"
#include "custom/view/mission/custom_mission_view.h"
#include "custom/view/mission/custom_view_factory.h"
#include "game/economy/popups/popup_parts.h"
#include "game/play/page/current_game_data.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/play_game_controller.h"
#include "ui/theme/theme.h"

namespace game {
namespace {

// Whether some goal of the controller counts the kind that `mission` relates to.
bool RelatedKindIsAGoal(const custom::EliminateRelatedEntityMission& mission,
                        kestrova::IGameController& controller) {
    const auto related = mission.RelatedMisisonEntityIndex();
    for (const auto& other : controller.Missions()) {
        // A null mission or one without an entity is passed over, because Index() is called
        // through the entity pointer.
        if (other && other->missionEntity && other->missionEntity->Index() == related) return true;
    }
    return false;
}

}  // namespace

MissionsHolder::Shown MissionsHolder::ShownFor(kestrova::Mission& mission,
                                               kestrova::IGameController& controller) {
    const int remain = mission.GetRemainCount(controller);
    if (remain >= 1) return {remain, false};
    const auto* related = dynamic_cast<const custom::EliminateRelatedEntityMission*>(&mission);
    // With 3 left, {3, false} has already been returned above. At 0, a mission whose related kind
    // is found among the goals gives {0, false}; any other gives {0, true}.
    if (related && RelatedKindIsAGoal(*related, controller)) return {remain, false};
    return {remain, true};
}

void MissionsHolder::UpdateMissions(kestrova::IGameController* controller, const ui::Theme* theme) {
    // Checked before DestroyMissions, so an early return leaves the old views standing instead of
    // an empty block.
    if (!controller || !missionsParent) return;
    DestroyMissions();
    for (const auto& mission : controller->Missions()) {
        if (!mission) continue;
        auto* view = custom::view::CustomViewFactory::CreateMissionViewForUI(controller, *mission,
                                                                             missionsParent.Get());
        if (!view) continue;
        const Shown shown = ShownFor(*mission, *controller);
        if (shown.success) {
            view->ToggleSuccessIcons(true);
        } else {
            view->DrawGoal(shown.count);
            view->ToggleSuccessIcons(false);
        }
    }
    SetupTheme(theme);
}

void MissionsHolder::UpdatePlayingMissions() {
    const auto& current = CurrentGameData::Get();
    UpdateMissions(current.PlayController(), ui::ThemeHelper::GetTheme(current.levelIndex));
}

void MissionsHolder::SetupTheme(const ui::Theme* theme) {
    if (theme) SetSprite(missionHolderBG, theme->popupInnerBG02);
}

void MissionsHolder::DestroyMissions() {
    if (missionsParent) custom::view::CustomViewFactory::ResetMissionsParent(*missionsParent);
}

int MissionsHolder::MissionViewCount() const {
    if (!missionsParent) return 0;
    int count = 0;
    for (const auto& child : missionsParent->Children()) {
        // A child that is switched off, or that carries no MissionView, stays out of the count.
        if (child->IsActiveSelf() && child->GetComponent<kestrova::view::MissionView>()) ++count;
    }
    return count;
}

}  // namespace game
