#pragma once
// Obstacles that put goal entities on the board: the spawner that throws a mission entity nearby
// when hit, the falling blockers that throw a cloud or lay bubbles when destroyed, and the bubble
// itself, a one-layer cover over a piece.

#include <cstdint>

#include "custom/rules/play/missions.h"
#include "host/core/task.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/spreaders.h"

namespace custom {

class CustomMissionEntitySpreader : public kestrova::MissionEntitySpreader {
  public:
    static constexpr std::int32_t DISPLAY_BUBBLE_SPAWNER = 0;
    static constexpr std::int32_t DISPLAY_PIECE_SPAWNER = 1;

    CustomMissionEntitySpreader(std::int32_t displaytype, host::Ref<kestrova::Entity> entity)
        : MissionEntitySpreader(std::move(entity)) {
        displayType = displaytype;
    }
    // A copy belongs to no board until it is loaded on one.
    CustomMissionEntitySpreader(const CustomMissionEntitySpreader& other)
        : MissionEntitySpreader(other), isClose(other.isClose) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    void OnCreateAfterLoad(kestrova::IGameController& controller, kestrova::Tile& tile) override;
    // Throws one entity when its goal still needs more of them than the board holds.
    host::Task<> HitAsync(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                          kestrova::Ability* hitAbility);
    void Spread(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                kestrova::Ability* hitAbility);

    // The board it was loaded on; its view reads the board's width from it.
    kestrova::IGameController* controller = nullptr;
    bool isClose = false;  // its goal needs no more; only ever set

  protected:
    kestrova::HitResult CheckHit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                                 kestrova::Ability* hitAbility) override;
};

// Throws one cloud when destroyed; counts for cloud goals while it stands.
class CustomMovableDestroyWithMissionEntitySpreader
    : public kestrova::MovableDestroyWithMissionEntitySpreader {
  public:
    CustomMovableDestroyWithMissionEntitySpreader(std::int32_t durability, host::Ref<kestrova::Entity> entity)
        : MovableDestroyWithMissionEntitySpreader(durability, std::move(entity)) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool IsValidMission(const kestrova::Tile* tile, const kestrova::Entity& missionEntity) const override;

  protected:
    void Spread(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                kestrova::Ability* hitAbility) override;
};

// Lays bubbles on the tiles around the one where it lost its last layer.
class CustomMovableDestroyWithShadeBlockerPiece : public kestrova::MovableDestroyWithShadeBlockerPiece {
  public:
    explicit CustomMovableDestroyWithShadeBlockerPiece(std::int32_t durability)
        : MovableDestroyWithShadeBlockerPiece(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;
    // With a view, the view lays the bubbles once their flight lands; without one, they are laid
    // as the blocker is destroyed.
    void OnBeforeDestroy(kestrova::IPlayGameController& controller) override;

    bool CanThrowBubble(const kestrova::Tile* destTile) const;
    // Lays the bubbles of the ability prepared before destruction.
    void RunAbility(kestrova::IPlayGameController& controller);

    // The tiles around its last tile that may take a bubble.
    kestrova::TileList GetAffectedTiles(kestrova::IPlayGameController& controller) override;
    host::Ref<kestrova::Ability> CreateAbility(kestrova::IPlayGameController& controller) override;

    kestrova::TileList affectedTiles;  // taken anew at every counted hit

  private:
    kestrova::HitResult TakeAffectedTiles(kestrova::IPlayGameController& controller,
                                          kestrova::HitResult result);
};

// A bubble: sits in the lock layer over a piece and loses its layer when the piece it covers is hit.
class CustomNormalShade : public kestrova::NormalShade, public IRelatedMission {
  public:
    CustomNormalShade(std::int32_t durability, std::int32_t displaytype);
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    bool CanHitBubble(const kestrova::Tile& parentTile, kestrova::HitType hitType) const;
    // Bubble goals are about the blocker that lays them.
    kestrova::EntityIndex GetRelatedMissionEntity() const override {
        return kestrova::EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE;
    }
};

}  // namespace custom
