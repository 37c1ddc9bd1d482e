// Missions and collection on the play view.

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/flying_view.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/mission/mission_view.h"
#include "kestrova_view/util/view_tasks.h"

namespace kestrova::view {

namespace {

// Flight time of one collected entity, not counting the wait its order adds.
constexpr double kCollectSeconds = 1.0;
// Spreads entities collected together: order 0 leaves at once, while order 3 waits 0.3 s and lands
// 1.3 s after its tween starts.
constexpr double kCollectStagger = 0.1;
// Moves only the z of the goal point; a flight that has no tile view to start from starts at this
// shifted point too.
constexpr glm::vec3 kGoalDepth{0, 0, -10};

// A flight's count change is drawn on every way out of the flight: when it lands, when it fails
// and when it is cancelled, so that no failed flight holds back the later counts of its mission.
struct FinishCounterOnExit {
    // A lease and not a plain pointer, because the mission view can go back to its pool during the
    // flight; Get() then gives null and no count is drawn.
    host::Lease<MissionView> missionView;
    host::Ref<Entity> removedEntity;
    host::Ref<MissionAnimator> animator;
    // The flying view goes first and the count changes after it, so the number never moves while
    // this flight is still on screen.
    ~FinishCounterOnExit() {
        if (animator) animator->DestroySelf();
        if (MissionView* live = missionView.Get()) live->FinishMissionCounter(*removedEntity);
    }
};

}  // namespace

// Compares missions by address, so an equal copy of a mission finds nothing. Null means that the
// mission has no view, which callers take as nothing to draw.
MissionView* PlayGameView::GetMissionView(const Mission& mission) const {
    for (const auto& [shown, view] : missionViews_)
        if (shown.Get() == &mission) return view.Get();
    return nullptr;
}

std::vector<Mission*> PlayGameView::MissionsWithViews() const {
    std::vector<Mission*> missions;
    for (const auto& [mission, view] : missionViews_)
        missions.push_back(mission.Get());
    return missions;
}

void PlayGameView::OnCreateMission(Mission& mission) {
    // Checked before the factory runs, so that a duplicate throws without leaving a second view
    // behind under the parent.
    if (GetMissionView(mission)) throw std::logic_error("A mission has one view");
    MissionView* view = ViewFactory::CreateMissionView(controller_, mission, missionParent.Get());
    if (!view) return;
    RegisterMissionView(mission, *view);
    view->DrawGoal(mission.GetRemainCount(*controller_));
}

void PlayGameView::RegisterMissionView(Mission& mission, MissionView& view) {
    if (GetMissionView(mission)) throw std::logic_error("A mission has one view");
    missionViews_.emplace_back(host::Ref<Mission>(&mission), host::Ref<MissionView>(&view));
}

void PlayGameView::OnChangeMission(Mission& mission, Tile*, Entity*) {
    if (MissionView* view = GetMissionView(mission)) view->DrawGoal(mission.GetRemainCount(*controller_));
}

host::Task<> PlayGameView::OnAchieveMission(Mission& mission, Tile* tile, Entity* removedEntity) {
    if (!GetMissionView(mission)) return host::Task<>::Done();
    // The count is already final here, so the mission's entities react to the completion before
    // the last flight is even started.
    if (mission.GetRemainCount(*controller_) == 0) OnMissionCompleted(mission);
    // Nobody waits for a mission's flight: it belongs to the level, and leaving ends it.
    levelTasks_.Start(AnimateAchievedMission(mission, tile, removedEntity));
    return host::Task<>::Done();
}

void PlayGameView::OnMissionCompleted(Mission& mission) {
    if (!mission.missionEntity) return;
    // Each reaction runs in the scope of its own view, so a view that goes back to its pool
    // cancels only its own.
    for (EntityView* view : GetEntityViews(mission.missionEntity->Index()))
        view->UseTasks().Start(view->OnMissionCompleted());
}

std::vector<EntityView*> PlayGameView::GetEntityViews(EntityIndex index) const {
    std::vector<EntityView*> found;
    for (const auto& tileView : tileViewList_)
        for (const auto& view : tileView->VisibleViews())
            if (view->entity && view->entity->Index() == index) found.push_back(view.Get());
    return found;
}

host::Task<> PlayGameView::AnimateAchievedMission(Mission& mission, Tile* tile, Entity* removedEntity) {
    MissionView* missionView = GetMissionView(mission);
    if (!missionView || !removedEntity) co_return;
    const TileView* tileView = tile ? GetTileView(*tile) : nullptr;
    const glm::vec3 goalPosition = missionView->GetNode().WorldPosition() + kGoalDepth;
    const glm::vec3 startPosition = tileView ? tileView->GetNode().WorldPosition() : goalPosition;
    // The count is read when the flight is registered, so it belongs to this achievement: with 3
    // left now, this flight carries 3 even if another registers 2 before it lands.
    missionView->RegisterMissionCounter(*removedEntity, mission.GetRemainCount(*controller_));
    // Built right after the registration, so a registered count has its finish on every path from
    // here on; the early return above registers nothing.
    const FinishCounterOnExit finish{host::Lease<MissionView>(missionView), host::Ref<Entity>(removedEntity),
                                     host::MakeRef<MissionAnimator>()};
    co_await finish.animator->Animate(*this, mission, tile, removedEntity, startPosition, goalPosition);
}

EntityView* PlayGameView::CreateEntityViewForCollect(Entity& entity) {
    return ViewFactory::CreateEntityView(controller_, nullptr, entity, DrawMode::GAME, Layer::END);
}

host::Task<> PlayGameView::OnCollectEntity(Tile& startTile, Entity& entity, Tile& endTile,
                                           Entity& collectEntity, int displayDurability, int order) {
    EntityView* view = CreateEntityViewForCollect(entity);
    if (!view) co_return;
    FlyingView flight(view, nullptr);
    view->ResetRenderers("MissionEffect", "MaskSprite0");
    host::Node& node = view->GetNode();
    // The parent is set before the world position, since reparenting with false keeps the local
    // position and would move a node already placed.
    node.SetParent(&GetCameraOffset(), false);
    if (const TileView* startView = GetTileView(startTile))
        node.SetWorldPosition(startView->GetNode().WorldPosition());
    glm::vec3 target = GetTilePosition(endTile);
    // An entity that spans several tiles is hit between endTile and its far corner. At X 2, Y 3
    // with a size of 2 by 2 the corner is (3, 4), and the target is halfway to it. If there is no
    // tile at the corner, the target stays on endTile.
    if (const auto* rect = dynamic_cast<const IRect*>(&collectEntity)) {
        if (Tile* corner =
                controller_->GetTile(rect->X() + rect->Width() - 1, rect->Y() + rect->Height() - 1))
            target = (target + GetTilePosition(*corner)) * 0.5f;
    }
    // The callback may run after the view has been returned and taken again; the lease is dead by
    // then, so the new user's view is not destroyed.
    const host::Lease<EntityView> flying(view);
    host::Tween tween = host::Tween::LocalMove(node, target, kCollectSeconds)
                            .Delay(order * kCollectStagger)
                            .OnComplete([flying] {
                                if (EntityView* live = flying.Get()) live->DestroySelf();
                            });
    co_await TweenWait::AsTask(tween, controller_->CancellationToken());
    flight.Return();
    // Looked up only after the flight, because the tile view or the collector may have gone during
    // the wait; the reaction is then left out.
    TileView* endView = GetTileView(endTile);
    if (!endView) co_return;
    if (EntityView* collector = endView->GetEntityView(collectEntity))
        co_await collector->OnCollectEntity(startTile, entity, endTile, displayDurability);
}

}  // namespace kestrova::view
