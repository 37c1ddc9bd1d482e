#pragma once
// Mission: one goal of a level. The controller reports created, hit and destroyed entities and
// score gains to it, each only of the reports it subscribed to (SubscribeTo, mission_events.h); it
// answers whether its display changed or one unit of its goal was reached. A report that a kind
// does not subscribe to answers NONE and changes nothing, whoever calls it.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/mission_events.h"

namespace kestrova {

struct GoalParameter;

class Mission : public host::Counted {
  public:
    ~Mission() override;

    MissionIndex Index() const noexcept { return index_; }

    virtual host::Ref<Mission> Clone() const = 0;
    // Files the mission under each report it counts; one that counts none files nothing.
    virtual void SubscribeTo(MissionEvents& events) {}
    virtual bool IsValid(const Tile* tile, const Entity& entity) const = 0;
    virtual host::Ref<Entity> CreateMissionEntity(IGameController& controller);
    virtual MissionResult OnCreateEntity(Tile& tile, Entity& entity) { return MissionResult::NONE; }
    virtual MissionResult OnDestroyEntity(Tile& tile, Entity& entity) = 0;
    // OnDestroyEntity as the reports ask it: a kind that declared one of the plain ways of counting
    // destroys (CountsDestroysHeld, CountsDestroysDown) is answered here in that way without a call
    // of its own, so that a report to missions of several kinds does not jump from one kind's code
    // to another's at each mission.
    MissionResult CountDestroy(Tile& tile, Entity& entity);
    virtual MissionResult OnHitEntity(Tile& tile, Entity& entity) { return MissionResult::NONE; }
    virtual int CompareTo(const Mission* other) const;
    virtual int GetRemainCount(IGameController& controller) = 0;
    // Whether any of the goal is left (GetRemainCount above zero); a mission that counts what is on
    // its tiles stops at the first that counts.
    virtual bool HasRemaining(IGameController& controller) { return GetRemainCount(controller) > 0; }
    // Stores the tiles, then fixes the initial goal from the remaining count.
    virtual void AfterInitialize(IGameController& controller, TileList missionTiles);
    virtual void SetParameter(const Parameter* parameter) = 0;
    virtual const Parameter* GetParameter() const = 0;
    virtual const std::type_info* GetParameterType() const = 0;
    virtual bool IsSuppressSpawn() const { return true; }
    virtual int GetTotalScore(const EntityScoreManager* scores) const;
    virtual std::string ToString() const;
    // Every score gain of the board: a mission that counts the score (the reach-score mission)
    // answers it, the others let it pass.
    virtual MissionResult OnScore(int addedScore) { return MissionResult::NONE; }

    host::Ref<Entity> missionEntity;  // the kind counted, and the mission's icon
    int initialGoalCount = 0;
    TileList tiles;  // the whole board, or a camera section's tiles

  protected:
    explicit Mission(MissionIndex index) noexcept : index_(index) {}
    Mission(const Mission&);
    Mission& operator=(const Mission&) = delete;

    template <class Kind>
    static host::Ref<Mission> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }

    // Declared by a kind as it files itself under destroys, where its OnDestroyEntity answers in
    // that way (its IsValid being IsValidMission against missionEntity): a destroy of the kind
    // answers ACHIEVED.
    void CountsDestroysHeld() { destroys_ = {DestroyWay::Holds, nullptr}; }
    // Likewise: a destroy of the kind takes one off the record's goal while it is above zero, and
    // answers ACHIEVED; none is taken without a record. The record is read where `goal` points at
    // each report, so a record set anew (SetParameter) is the one counted.
    void CountsDestroysDown(const std::unique_ptr<GoalParameter>& goal) {
        destroys_ = {DestroyWay::CountsDown, &goal};
    }

  private:
    enum class DestroyWay : std::uint8_t { Asked, Holds, CountsDown };
    // A copy asks its kind until it files itself, and declares again where its own record is.
    struct Destroys {
        Destroys() = default;
        Destroys(DestroyWay way, const std::unique_ptr<GoalParameter>* goal) : way(way), goal(goal) {}
        Destroys(const Destroys&) {}
        Destroys& operator=(const Destroys&) = default;
        DestroyWay way = DestroyWay::Asked;
        const std::unique_ptr<GoalParameter>* goal = nullptr;  // the kind's own member, for CountsDown
    };

    MissionIndex index_;
    Destroys destroys_;
};

}  // namespace kestrova
