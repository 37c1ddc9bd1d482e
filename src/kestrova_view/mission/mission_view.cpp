/*
 * Shows a mission's icon and count on a pooled view, and holds back changes of the count until the
 * matching flight is reported finished. A change is registered under the removed entity and drawn
 * once that entity is finished and nothing older still waits. The flight half makes a copy of the
 * mission's entity, hangs it under the camera offset, awaits the copy's own animation and gives it
 * back on the way out. Neither half calls the other here, so the caller pairs a registration with
 * its finish.
 */
#include "kestrova_view/mission/mission_view.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/play_game_view.h"

namespace kestrova::view {

void MissionView::Awake() {
    if (!goalCount) {
        if (host::Node* found = GetNode().FindChild("GoalCount", true))
            goalCount = found->GetComponent<host::text::Label>();
    }
}

// The view is reused, so the queue is emptied here: entries left from an earlier mission would
// hold the new count back.
void MissionView::OnCreate(Mission& mission, EntityView& icon) {
    RestartUse();
    mission_ = host::Ref<Mission>(&mission);
    entityView_ = host::Lease<EntityView>(&icon);
    icon.GetNode().SetParent(&GetNode(), false);
    missionCounters_.clear();
    ToggleGoalCount(true);
}

void MissionView::DrawGoal(int missionCount) {
    if (auto* label = goalCount.Get()) label->SetText(fmt::format("{}", missionCount));
}

void MissionView::DrawGoal(int missionCount, int missionTotalCount) {
    if (auto* label = goalCount.Get()) label->SetText(fmt::format("{}/{}", missionCount, missionTotalCount));
}

void MissionView::DestroySelf() {
    if (EntityView* icon = entityView_.Get()) icon->DestroySelf();
    entityView_.Reset();
    missionCounters_.clear();
    mission_ = nullptr;
    EndUse();
    if (HasNode() && !IsExpired()) foundation::Pool::AbandonImmediate(GetNode());
}

void MissionView::ToggleGoalCount(bool active) {
    if (auto* label = goalCount.Get()) label->GetNode().SetActive(active);
}

void MissionView::RegisterMissionCounter(Entity& removedEntity, int missionCount) {
    missionCounters_.push_back({host::Ref<Entity>(&removedEntity), missionCount, false});
}

// Entities are matched by address, and every entry of the same entity is marked. With A queued at
// 5 and B at 4, finishing B draws nothing; finishing A then draws 5 and 4 in one call.
void MissionView::FinishMissionCounter(const Entity& removedEntity) {
    for (auto& counter : missionCounters_)
        if (counter.removedEntity.Get() == &removedEntity) counter.completed = true;
    while (!missionCounters_.empty() && missionCounters_.front().completed) {
        // Copied out because the erase destroys the entry; the overridable draw then runs on a
        // queue already shortened.
        const int count = missionCounters_.front().missionCount;
        missionCounters_.erase(missionCounters_.begin());
        OnChangeMissionCount(count);
    }
}

// ---- flights

void MissionAnimator::CreateMissionEntityView(IPlayGameController& controller, Mission& mission, Entity*) {
    host::Ref<Entity> shown = mission.CreateMissionEntity(controller);
    if (!shown) return;
    EntityView* view =
        ViewFactory::CreateEntityView(&controller, nullptr, *shown, DrawMode::MISSION, Layer::END);
    if (!view) return;
    entityView_ = host::Lease<EntityView>(view);
    view->ResetRenderers("MissionEffect", "MaskSprite0");
}

host::Task<> MissionAnimator::Animate(PlayGameView& view, Mission& mission, Tile* tile, Entity* removedEntity,
                                      glm::vec3 startPosition, glm::vec3 goalPosition) {
    // Lives in the coroutine frame, so the copy goes back on a normal end, on an exception and
    // when a suspended frame is destroyed.
    struct DestroyOnExit {
        MissionAnimator& animator;
        ~DestroyOnExit() { animator.DestroySelf(); }
    } destroyOnExit{*this};
    CreateMissionEntityView(*view.Controller(), mission, removedEntity);
    EntityView* flying = entityView_.Get();
    if (!flying) co_return;
    host::Node& node = flying->GetNode();
    node.SetParent(&view.GetCameraOffset(), false);
    node.SetWorldPosition(startPosition);
    co_await flying->OnAchieveMission(view, goalPosition, tile, removedEntity);
}

void MissionAnimator::DestroySelf() {
    if (EntityView* live = entityView_.Get()) live->DestroySelf();
    entityView_.Reset();
}

}  // namespace kestrova::view
