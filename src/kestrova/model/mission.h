#pragma once
// Mission: one goal of a level. The controller reports created, hit and destroyed entities and
// score gains to it, each only of the reports it subscribed to (SubscribeTo, mission_events.h); it
// answers whether its display changed or one unit of its goal was reached. A report that a kind
// does not subscribe to answers NONE and changes nothing, whoever calls it.

#include <string>
#include <typeinfo>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/mission_events.h"

namespace kestrova {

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

  private:
    MissionIndex index_;
};

}  // namespace kestrova
