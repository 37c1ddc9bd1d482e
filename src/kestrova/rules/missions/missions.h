#pragma once
// The mission kinds: destroy, hit, fill, eliminate (with or without durability), merge two kinds of
// special piece, reach a score. Each counts what the controller reports and answers how much is left.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"

namespace kestrova {

// A mission that holds one parameter record of type T; a record of another type leaves it without one.
template <class T>
class MissionWithParameter : public Mission {
  public:
    void SetParameter(const Parameter* parameter) override {
        const auto* typed = dynamic_cast<const T*>(parameter);
        Parameter_.reset(typed ? static_cast<T*>(typed->Clone().release()) : nullptr);
    }
    const Parameter* GetParameter() const override { return Parameter_.get(); }
    const std::type_info* GetParameterType() const override { return &typeid(T); }

    std::unique_ptr<T> Parameter_;

  protected:
    explicit MissionWithParameter(MissionIndex index) : Mission(index), Parameter_(std::make_unique<T>()) {}
    // A copy counts on its own record.
    MissionWithParameter(const MissionWithParameter& other)
        : Mission(other),
          Parameter_(other.Parameter_ ? static_cast<T*>(other.Parameter_->Clone().release()) : nullptr) {}
};

// A mission that counts one goal down.
template <class T>
class MissionWithGoal : public MissionWithParameter<T> {
  public:
    virtual void SetGoal(int value) {
        if (this->Parameter_) this->Parameter_->goal = value;
    }
    virtual int GetMissionCountByEntity(const Entity& entity) const { return 1; }
    virtual int GetAutoCalculatedGoalCount(IGameController& controller);

    void AfterInitialize(IGameController& controller, TileList missionTiles) override;
    int GetRemainCount(IGameController& controller) override { return Goal(); }
    void SubscribeTo(MissionEvents& events) override {
        events.Subscribe(*this, MissionEvents::Report::Destroy);
    }
    MissionResult OnDestroyEntity(Tile& tile, Entity& entity) override { return CountDown(&tile, entity); }

  protected:
    explicit MissionWithGoal(MissionIndex index) : MissionWithParameter<T>(index) {}
    int Goal() const { return this->Parameter_ ? this->Parameter_->goal : 0; }
    // One unit of the goal, unless it is reached or the entity does not count.
    MissionResult CountDown(const Tile* tile, const Entity& entity) {
        if (Goal() < 1 || !this->IsValid(tile, entity)) return MissionResult::NONE;
        this->Parameter_->goal -= 1;
        return MissionResult::ACHIEVED;
    }
};

// Its destroys count down in the plain way, which the reports use without asking it (CountDestroy):
// so a kind made from it counts them as it does.
class DestroyEntityMission : public MissionWithGoal<GoalParameter> {
  public:
    explicit DestroyEntityMission(host::Ref<Entity> missionEntity);
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile* tile, const Entity& entity) const final;
    void SubscribeTo(MissionEvents& events) override {
        MissionWithGoal::SubscribeTo(events);
        CountsDestroysDown(Parameter_);
    }
    MissionResult OnDestroyEntity(Tile& tile, Entity& entity) final { return CountDown(&tile, entity); }
};

class HitEntityMission : public MissionWithGoal<GoalParameter> {
  public:
    explicit HitEntityMission(host::Ref<Entity> missionEntity);
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile* tile, const Entity& entity) const override;
    void SubscribeTo(MissionEvents& events) override { events.Subscribe(*this, MissionEvents::Report::Hit); }
    MissionResult OnHitEntity(Tile& tile, Entity& entity) override { return CountDown(&tile, entity); }
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    int GetMissionCountByEntity(const Entity& entity) const override;
    int GetTotalScore(const EntityScoreManager* scores) const override;
};

class FillEntityMission : public MissionWithGoal<GoalParameter> {
  public:
    explicit FillEntityMission(host::Ref<Entity> missionEntity);
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile* tile, const Entity& entity) const override;
    void SubscribeTo(MissionEvents& events) override {
        events.Subscribe(*this, MissionEvents::Report::Create);
    }
    MissionResult OnCreateEntity(Tile& tile, Entity& entity) override { return CountDown(&tile, entity); }
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    int GetAutoCalculatedGoalCount(IGameController& controller) override;
};

// Counts nothing: the remaining count is read from the mission tiles.
class EliminateEntityMission : public MissionWithParameter<ZeroParameter> {
  public:
    explicit EliminateEntityMission(host::Ref<Entity> missionEntity)
        : EliminateEntityMission(MissionIndex::ELIMINATE_ENTITY, std::move(missionEntity)) {}
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile* tile, const Entity& entity) const final;
    // A piece of the kind made or taken off changes what the mission shows. A destroy is answered
    // in the plain way, which the reports use without asking it (CountDestroy): a kind made from it
    // that hears destroys answers them as it does.
    void SubscribeTo(MissionEvents& events) override {
        events.Subscribe(*this, MissionEvents::Report::Create);
        events.Subscribe(*this, MissionEvents::Report::Destroy);
        CountsDestroysHeld();
    }
    MissionResult OnCreateEntity(Tile& tile, Entity& entity) override;
    MissionResult OnDestroyEntity(Tile& tile, Entity& entity) override;
    int GetRemainCount(IGameController& controller) override { return GetGoalCount(); }
    bool HasRemaining(IGameController&) override {
        assert(CountsOnAnyTile() == (GetGoalCount() > 0));
        return CountsOnAnyTile();
    }
    // Mission tiles holding, among their entities or hidden ones, an achievable entity.
    virtual int GetGoalCount() const;
    // Whether GetGoalCount is above zero, asked of the tiles up to the first that counts.
    virtual bool CountsOnAnyTile() const;

  protected:
    EliminateEntityMission(MissionIndex index, host::Ref<Entity> missionEntity);

  private:
    // Whether the tile holds an achievable entity, shown or hidden.
    bool Counts(const Tile& tile) const;

    // Where the last search found a tile that counts: one tile is mostly cleared over several
    // moves, so it is asked first. Only the order of the questions depends on it, not the answer.
    mutable std::size_t firstAsked_ = 0;
};

class EliminateDurabilityEntityMission : public EliminateEntityMission {
  public:
    explicit EliminateDurabilityEntityMission(host::Ref<Entity> missionEntity);
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    // A piece of the kind made changes what the mission shows; a hit wears its count down.
    void SubscribeTo(MissionEvents& events) override {
        events.Subscribe(*this, MissionEvents::Report::Create);
        events.Subscribe(*this, MissionEvents::Report::Hit);
    }
    MissionResult OnHitEntity(Tile& tile, Entity& entity) override;
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    // GetGoalCount, read from the mission tiles that hold an entity with a durability.
    int GetRemainCount(IGameController& controller) override;
    bool HasRemaining(IGameController& controller) override { return GetRemainCount(controller) > 0; }
    // The durability left on the mission tiles.
    int GetGoalCount() const override;
    bool CountsOnAnyTile() const override;
    int GetTotalScore(const EntityScoreManager* scores) const override;

  private:
    // The first achievable entity with a durability on the tile, shown before hidden.
    const IDurability* DurableOn(const Tile& tile) const;
    // Brings durable_ up to date with the board; false where it cannot be kept (a board that keeps
    // no record of its tiles, or a mission tile of another board).
    bool ReadDurableTiles(IGameController& controller);

    // Only an entity of a kind with a durability can add to the goal, whatever its state, and what
    // a tile holds changes only through its calls, which mark it on the board's record of changes:
    // so the tiles holding one, shown or hidden, are kept from that record by their place on the
    // board, and each ask reads again only the tiles marked since the last. A copy starts afresh.
    struct DurableTiles {
        DurableTiles() = default;
        DurableTiles(const DurableTiles&) {}
        DurableTiles& operator=(const DurableTiles&) = delete;

        TileChanges::Reader reader;
        const TileList* board = nullptr;     // the board's tile list that the places are of
        std::vector<const Tile*> listed;     // the mission's tiles when they were placed
        bool placed = false;                 // every mission tile is one of the board's
        std::vector<std::uint32_t> times;    // by place: how often the mission lists the tile
        std::vector<std::uint64_t> durable;  // by place: whether the tile holds a durable entity
    };
    DurableTiles durable_;
};

class MergeSpecialPieceMission : public MissionWithGoal<EntityAndGoalParameter> {
  public:
    MergeSpecialPieceMission(host::Ref<Entity> piece1, host::Ref<Entity> piece2);
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile*, const Entity&) const override { return false; }
    // Told of merges by the merge itself, of nothing else.
    void SubscribeTo(MissionEvents&) override {}
    MissionResult OnDestroyEntity(Tile&, Entity&) override { return MissionResult::NONE; }
    int GetMissionCountByEntity(const Entity&) const override { return 0; }
    int GetAutoCalculatedGoalCount(IGameController&) override { return 0; }
    int CompareTo(const Mission* other) const override;
    // The pair in either order.
    MissionResult OnMergeSpecialPiece(const Entity* piece1, const Entity* piece2);
};

// The goal is the score still missing; it keeps falling below zero.
class ReachScoreMission : public MissionWithGoal<GoalParameter> {
  public:
    // The entity that shows the score as the mission's icon.
    explicit ReachScoreMission(host::Ref<Entity> scoreDisplayer = {});
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    bool IsValid(const Tile*, const Entity&) const override { return false; }
    int GetAutoCalculatedGoalCount(IGameController& controller) override;
    // Counts the score alone: no entity is valid for it.
    void SubscribeTo(MissionEvents& events) override {
        events.Subscribe(*this, MissionEvents::Report::Score);
    }
    MissionResult OnScore(int addedScore) override;
};

template <class T>
void MissionWithGoal<T>::AfterInitialize(IGameController& controller, TileList missionTiles) {
    this->tiles = std::move(missionTiles);
    if (this->Parameter_ && this->Parameter_->autoCalculated) SetGoal(GetAutoCalculatedGoalCount(controller));
    this->initialGoalCount = GetRemainCount(controller);
}

template <class T>
int MissionWithGoal<T>::GetAutoCalculatedGoalCount(IGameController& controller) {
    if (!this->missionEntity) return 0;
    int count = 0;
    for (const auto& tile : this->tiles) {
        if (!tile) continue;
        for (const auto& entity : tile->Entities())
            if (entity->IsAchievableMission(tile.Get(), *this->missionEntity))
                count += GetMissionCountByEntity(*entity);
    }
    return count;
}

}  // namespace kestrova
