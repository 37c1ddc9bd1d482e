#pragma once
// A mission on screen: the goal's icon and the count still to reach. When an entity that counts
// is removed, a copy flies from its tile to the mission view (MissionAnimator) and the count
// changes only when it lands. Flights land in any order, so pending changes wait in a queue and
// are drawn strictly in the order in which their flights started.

#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "host/text/label.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova_view/board/pooled_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace kestrova::view {

class PlayGameView;

class MissionView : public host::Component, public PooledView {
  public:
    static constexpr const char* kPoolName = "Mission";

    MissionView() : PooledView("MissionView") {}

    // One pending change of the shown count.
    struct MissionCounter {
        host::Ref<Entity> removedEntity;  // whose flight carries the change
        int missionCount = 0;
        bool completed = false;  // its flight has landed
    };

    // The count label; the child "GoalCount" when not bound.
    host::Handle<host::text::Label> goalCount;

    EntityView* GetEntityView() const { return entityView_.Get(); }
    Mission* GetMission() const { return mission_.Get(); }
    bool IsAlive() const noexcept { return IsInUse() && !IsExpired() && HasNode(); }

    virtual void OnCreate(Mission& mission, EntityView& icon);
    virtual void DrawGoal(int missionCount);
    virtual void DrawGoal(int missionCount, int missionTotalCount);
    virtual void DestroySelf();
    virtual void ToggleGoalCount(bool active);
    virtual void OnChangeMissionCount(int missionCount) { DrawGoal(missionCount); }

    void RegisterMissionCounter(Entity& removedEntity, int missionCount);
    // Marks the removed entity's changes landed and draws the landed ones at the head of the queue.
    void FinishMissionCounter(const Entity& removedEntity);
    int GetMissionCounterCount() const { return static_cast<int>(missionCounters_.size()); }

  protected:
    void OnDropped() override { CloseUseTasks(); }
    void Awake() override;
    void OnDestroy() override { EndUse(); }

  private:
    host::Ref<Mission> mission_;
    host::Lease<EntityView> entityView_;
    std::vector<MissionCounter> missionCounters_;
};

// One flight of a removed entity's copy to its mission view.
class MissionAnimator : public host::Counted {
  public:
    // Flies a copy of the mission's entity from `startPosition` to `goalPosition` (world) and
    // returns it to its pool, also when the flight fails or is cancelled.
    virtual host::Task<> Animate(PlayGameView& view, Mission& mission, Tile* tile, Entity* removedEntity,
                                 glm::vec3 startPosition, glm::vec3 goalPosition);
    virtual void DestroySelf();
    virtual void CreateMissionEntityView(IPlayGameController& controller, Mission& mission,
                                         Entity* removedEntity);

    EntityView* GetEntityView() const { return entityView_.Get(); }

  protected:
    host::Lease<EntityView> entityView_;
};

}  // namespace kestrova::view
