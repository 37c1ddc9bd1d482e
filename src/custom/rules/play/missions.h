#pragma once
// The game's refinements of the engine's missions, and two hit validators: one that wears down
// everything from the top of a tile to its piece, and the infinite one with a follow-up action.

#include <functional>
#include <vector>

#include "kestrova/model/hit_pipeline.h"
#include "kestrova/rules/missions/missions.h"

namespace custom {

using namespace kestrova;

// A mission entity that points at another kind (a shade left by a movable blocker).
class IRelatedMission {
  public:
    virtual ~IRelatedMission() = default;
    virtual EntityIndex GetRelatedMissionEntity() const = 0;
};

class CustomDestroyCloudMission : public DestroyEntityMission {
  public:
    explicit CustomDestroyCloudMission(host::Ref<Entity> missionEntity)
        : DestroyEntityMission(std::move(missionEntity)) {}
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
};

class CustomDestroyEntityMission : public DestroyEntityMission {
  public:
    explicit CustomDestroyEntityMission(host::Ref<Entity> missionEntity)
        : DestroyEntityMission(std::move(missionEntity)) {}
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    // Line-resistance pieces keep spawning whatever is left to destroy.
    bool IsSuppressSpawn() const override;
};

class CustomHitEntityMission : public HitEntityMission {
  public:
    explicit CustomHitEntityMission(host::Ref<Entity> missionEntity)
        : HitEntityMission(std::move(missionEntity)) {}
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }
    int GetMissionCountByEntity(const Entity& entity) const override;
};

class EliminateRelatedEntityMission : public EliminateEntityMission {
  public:
    explicit EliminateRelatedEntityMission(host::Ref<Entity> missionEntity)
        : EliminateEntityMission(std::move(missionEntity)) {}
    host::Ref<Mission> Clone() const override { return CopyOf(*this); }

    EntityIndex RelatedMisisonEntityIndex() const;
    // Whether the mission's tiles still hold an entity of the related kind.
    bool HasRemainRelated() const;
};

// Hits every entity from the top layer down to the piece, each again while a hit changes it
// without destroying it; nothing below the piece layer is hit.
class CustomDestroyPieceHitValidator : public IHitValidator {
  public:
    void Validate(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility) override;
    bool TraverseAllEntities() const override { return traverseAllEntities; }
    std::span<const HitRecord> HitResults() const override { return hitResults; }

    bool traverseAllEntities = true;
    std::vector<HitRecord> hitResults;
};

// The engine's infinite walk, then the action once the tile's hits are settled.
class CustomInfiniteHitValidator : public InfiniteHitValidator {
  public:
    explicit CustomInfiniteHitValidator(std::function<void()> afterValidation = {})
        : afterValidation(std::move(afterValidation)) {}
    void Validate(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility) override;

    std::function<void()> afterValidation;
};

}  // namespace custom
