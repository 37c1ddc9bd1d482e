#pragma once
// Abilities that put entities on other tiles instead of hitting them: a mission-entity spreader
// throws copies of its mission's entity (a bubble or a piece), a movable spreader throws clouds,
// and a shade blocker lays shade on its own tiles.
//
// A throw goes out in waves, one every 0.1 s, while the mission still wants more than the board
// holds, until all are thrown or the time-out passes. While a copy flies its destination holds the
// thrown object itself as a placeholder, locked (a piece) or drop-locked (anything else), so the
// next wave does not pick it again. Without a view each wave lands as it is thrown, with no
// placeholder, and a throw that its first wave completes ends at once, without the pause after it.

#include <cstddef>
#include <map>

#include "kestrova/abilities/boss_abilities.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/model/mission.h"

namespace custom {

class SpreadWave;

class CustomSpreadPieceNearbyAbility final : public kestrova::AbstractSpreadEntityAbility {
  public:
    // displayType 0 throws bubbles, any other value pieces.
    CustomSpreadPieceNearbyAbility(int displayType, int pieceCount, host::Ref<kestrova::Entity> createEntity,
                                   kestrova::TileList ignoreTiles, float timeOut)
        : AbstractSpreadEntityAbility(pieceCount, std::move(createEntity), std::move(ignoreTiles), timeOut),
          displayType(displayType) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }

    // Ends when the waves stop; when every entity was thrown, once every wave has landed.
    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    bool CanThrow(const kestrova::Tile& destTile, const kestrova::Entity& throwEntity) const override;
    // In the app's shared (unseeded) random order.
    kestrova::TileList SetCandidateOrder(kestrova::TileList candidates,
                                         kestrova::IPlayGameController& controller) override;
    kestrova::TileList OrderFirst(const kestrova::TileLinks& candidates, std::size_t count,
                                  kestrova::IPlayGameController& controller) override;
    // One wave; without a view it has landed when this returns.
    host::Task<> CreateSpreadEntities(kestrova::IPlayGameController& controller,
                                      kestrova::TileList targets) override;

    // The board holds fewer of the mission's entities than it still needs.
    bool CanSpreadable(kestrova::IPlayGameController& controller);
    bool CanThrowPiece(const kestrova::Tile& destTile) const;
    bool CanThrowBubble(const kestrova::Tile& destTile, const kestrova::Entity& throwEntity) const;
    // The flight and the landings; what the view has not landed when it ends lands then.
    host::Task<> SpreadAsync(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                             kestrova::TileList affectedTiles, host::Ref<SpreadWave> wave);
    // A wave shown by the view: the throw's preparation, then the flight.
    host::Task<> ShowWave(kestrova::IPlayGameController& controller, kestrova::TileList targets,
                          kestrova::TileList tiles, host::Ref<SpreadWave> wave);
    // A destination of the wave lands, once.
    void OnTileComplete(kestrova::IPlayGameController& controller, kestrova::Tile& tile, SpreadWave& wave);
    // The copy lands: a cover on the destination goes first, and whatever lay on the copy's layer
    // goes without counting for any mission.
    void OnTileComplete(kestrova::IPlayGameController& controller, kestrova::Tile& tile) override;

    int displayType;
    host::Ref<kestrova::Mission> targetMission;  // found at the first run
};

class CustomSpreadCloudAbility final : public kestrova::SpreadPieceNearbyAbility {
  public:
    CustomSpreadCloudAbility(int pieceCount, host::Ref<kestrova::Entity> createEntity,
                             kestrova::TileList ignoreTiles, float timeOut)
        : SpreadPieceNearbyAbility(pieceCount, std::move(createEntity), std::move(ignoreTiles), timeOut) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }

    host::Task<> Run(kestrova::IPlayGameController& controller, kestrova::TileList targets) override;
    bool CanThrow(const kestrova::Tile& destTile, const kestrova::Entity& throwEntity) const override;
    kestrova::TileList SetCandidateOrder(kestrova::TileList candidates,
                                         kestrova::IPlayGameController& controller) override;
    kestrova::TileList OrderFirst(const kestrova::TileLinks& candidates, std::size_t count,
                                  kestrova::IPlayGameController& controller) override;

    // Some mission counts clouds.
    bool CanSpreadable(kestrova::IPlayGameController& controller) const { return bool(targetMission); }

    host::Ref<kestrova::Mission> targetMission;
};

// The shade blocker's bubbles. The engine's destroy flow never runs it: the blocker does, with no
// targets, once its bubble has reached its tiles.
class CustomAddShadeAbility final : public kestrova::AddShadeAbility {
  public:
    CustomAddShadeAbility(int maxDurability, int addDurability, kestrova::TileList affectedTiles)
        : AddShadeAbility(maxDurability, addDurability, std::move(affectedTiles), 0) {}
    host::Ref<kestrova::Ability> Clone() const override { return CopyOf(*this); }
    bool CanUseAbility(kestrova::IPlayGameController&, const kestrova::TileList&) override { return false; }
};

// One wave's destinations: each holds the placeholder until it lands; a destination whose copy
// never lands (the wave was dropped) gets its entity and its lock back.
class SpreadWave final : public host::Counted {
  public:
    SpreadWave(host::Ref<kestrova::Entity> placeholder, kestrova::TileList tiles);
    ~SpreadWave() override;
    // Puts back what the tile held and releases it; false when it has landed before.
    bool Land(kestrova::Tile& tile);
    const kestrova::TileList& Waiting() const { return waiting_; }

  private:
    void Restore(kestrova::Tile& tile);

    host::Ref<kestrova::Entity> placeholder_;
    bool piece_;
    kestrova::TileList waiting_;
    std::map<const kestrova::Tile*, host::Ref<kestrova::Entity>> removed_;
};

}  // namespace custom
