/*
 * Declares thin subclasses of the engine's obstacles. Their constructors pass the arguments on to
 * the engine and, for kinds with several looks, then set displayType. Each class overrides Clone
 * with a copy of its own type; a new subclass needs that too, or it inherits a Clone that does not
 * know it. Rules that need more than a line are in the source file, and everything not overridden
 * stays with the engine.
 */
#pragma once
// The game's obstacles: blockers, locks, panels, portals, roll-ups and the follower. Each is the
// engine's kind under this game's name (the board view pools its look by that name) with the few
// rules the game plays differently. Spreaders and bubbles are in spreaders.h.

#include <cstdint>

#include "host/core/task.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/entities/pieces/special_piece_panel.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/entities/rect/rect_blockers.h"

namespace custom {

// Differs from the engine's lock in its score colour; layers and hits are left to the base.
class CustomBlockerLock : public kestrova::BlockerLock {
  public:
    explicit CustomBlockerLock(std::int32_t durability) : BlockerLock(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

// Adds no rule of its own, only a copy that keeps this type.
class CustomCaptureLock : public kestrova::CaptureLock {
  public:
    explicit CustomCaptureLock(std::int32_t durability) : CaptureLock(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Falls like a piece and lets matches run past it; while it has layers left, its first hit sends a
// hit to the chain obstacles beside it.
class CustomChainObstaclePiece : public kestrova::ChainObstaclePiece {
  public:
    // Also turns off the base's match blocking and gives the piece the one ability it can spend.
    explicit CustomChainObstaclePiece(std::int32_t durability);
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return true; }
    // Takes every hit type to CheckHit, without the filter that splashes go through.
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    // Drops splashes whose type does not count before any layer is touched. The tile that matters
    // is parentTile, the obstacle's own; the caller is not used.
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;

  private:
    // Shared end of both hit paths. It does not look at the hit type, so the caller has to have
    // judged it already.
    kestrova::HitResult CheckHit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                                 kestrova::Ability* hitAbility);
    // Takes the tile as a Ref by value because it goes on after the hit has returned, and the Ref
    // keeps the tile alive through the delay.
    host::Task<> RunAbilityLater(kestrova::IPlayGameController& controller, host::Ref<kestrova::Tile> tile);
};

// Gives every special piece the same chance, whatever weights the level stored.
class CustomCreateSpecialPiecePanel : public kestrova::CreateSpecialPiecePanel {
  public:
    // The same number for each piece, so its size does not favour one over another.
    static constexpr std::int32_t kWeight = 100;

    explicit CustomCreateSpecialPiecePanel(kestrova::IGameInitializer& initializer)
        : CreateSpecialPiecePanel(initializer) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    // Replaces the stored weights first, then runs the engine's own load step.
    void OnCreateAfterLoad(kestrova::IGameController& controller, kestrova::Tile& tile) override;
};

// An entrance with a visible and an invisible look. The look lives in displayType alone; direction
// and target index go to the engine unchanged.
class CustomEntrancePortal : public kestrova::EntrancePortal {
  public:
    static constexpr std::int32_t DISPLAY_VISIBLE = 0;
    static constexpr std::int32_t DISPLAY_INVISIBLE = 1;

    CustomEntrancePortal(std::int32_t displaytype, kestrova::Direction direction, std::int32_t targetIndex)
        : EntrancePortal(direction, targetIndex) {
        // displayType belongs to a base class, so it cannot stand in the initializer list and is
        // set once the base is built.
        displayType = displaytype;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Built like the entrance portal, with the same two display values, so 1 means invisible on either
// end.
class CustomExitPortal : public kestrova::ExitPortal {
  public:
    static constexpr std::int32_t DISPLAY_VISIBLE = 0;
    static constexpr std::int32_t DISPLAY_INVISIBLE = 1;

    CustomExitPortal(std::int32_t displaytype, kestrova::Direction direction, std::int32_t targetIndex)
        : ExitPortal(direction, targetIndex) {
        displayType = displaytype;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Follows the engine's rules unchanged. The palette offers it with durability 1, 2 and 3.
class CustomFixedBlockerPiece : public kestrova::FixedBlockerPiece {
  public:
    explicit CustomFixedBlockerPiece(std::int32_t durability) : FixedBlockerPiece(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Keeps the engine's behaviour and changes only the colour its score is shown in.
class CustomFixedChangeableLock : public kestrova::FixedChangeableLock {
  public:
    explicit CustomFixedChangeableLock(std::int32_t durability) : FixedChangeableLock(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

// Built from a colour where the plain fixed blocker takes a durability.
class CustomFixedColorBlockerPiece : public kestrova::FixedColorBlockerPiece {
  public:
    explicit CustomFixedColorBlockerPiece(kestrova::ColorIndex color) : FixedColorBlockerPiece(color) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Counts for its mission once, at its origin, and only with the hit that removes its last layer.
class CustomFixedSpecialRectBlockerPiece : public kestrova::FixedSpecialRectBlockerPiece {
  public:
    // The palette's piece passes 3, 3, 2, 2: three layers out of three on a 2x2 area.
    CustomFixedSpecialRectBlockerPiece(std::int32_t durability, std::int32_t maxDurability,
                                       std::int32_t width, std::int32_t height)
        : FixedSpecialRectBlockerPiece(durability, maxDurability, width, height) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    // Compares index, look and remaining layers and ignores the tile.
    bool IsValidMission(const kestrova::Tile* tile, const kestrova::Entity& missionEntity) const override;
    // Compares the tile's coordinates with the piece's own and ignores the layers, so it holds
    // from the first layer on.
    bool IsAchievableMission(const kestrova::Tile* tile,
                             const kestrova::Entity& missionEntity) const override;
};

// Banks weighted moves for the follower step, at most five, from any hit in any state.
class CustomFollowerBlockerPiece : public kestrova::FollowerBlockerPiece {
  public:
    // Upper limit of the bank. A one-tile ability hit is worth 5 and fills it at once.
    static constexpr std::int32_t MAX_HIT_COUNT = 5;

    CustomFollowerBlockerPiece() = default;
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;

    // The moves one hit is worth.
    static std::int32_t CalculateHitCount(kestrova::HitType hitType, const kestrova::Ability* hitAbility);

  protected:
    // Adds the hit's worth to hitCount up to the limit. Tile and splash flag are ignored, so a
    // splash banks as much as a direct hit of the same type and ability.
    kestrova::HitResult CheckHit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                                 kestrova::HitType hitType, kestrova::Ability* hitAbility,
                                 bool isSplash) override;
};

// One class for two looks, beige 0 and mint 1, chosen at construction; the rules are the same for
// both.
class CustomGroupBlockerPiece : public kestrova::GroupBlockerPiece {
  public:
    static constexpr std::int32_t DISPLAY_BEIGE = 0;
    static constexpr std::int32_t DISPLAY_MINT = 1;

    CustomGroupBlockerPiece(std::int32_t durability, std::int32_t displaytype)
        : GroupBlockerPiece(durability) {
        displayType = displaytype;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    // Matches and rainbows count as splashes; lines and other abilities beside it do not.
    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
    kestrova::Rgba GetScoreColor() const override;
};

// Serves as both snow and paper star. The look does not set the mobility: the caller passes both,
// so a new use has to choose a fitting pair.
class CustomHitReactionMobilityChangeableBlockerPiece
    : public kestrova::HitReactionMobilityChangeableBlockerPiece {
  public:
    static constexpr std::int32_t DISPLAY_SNOW = 0;
    static constexpr std::int32_t DISPLAY_PAPER_STAR = 1;

    // The look comes first here, while the base takes only the mobility flag and the durability.
    CustomHitReactionMobilityChangeableBlockerPiece(std::int32_t displaytype, bool isMovableWhenSpawn,
                                                    std::int32_t durability)
        : HitReactionMobilityChangeableBlockerPiece(isMovableWhenSpawn, durability) {
        displayType = displaytype;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Changes the score colour only; hits and layers follow the engine.
class CustomMixedBlockerPiece : public kestrova::MixedBlockerPiece {
  public:
    explicit CustomMixedBlockerPiece(std::int32_t durability) : MixedBlockerPiece(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

// Rainbows splash it as matches do; each look has its own spawn setting.
class CustomMovableBlockerPiece : public kestrova::MovableBlockerPiece {
  public:
    // The numbers are stored as displayType, which also selects the spawn setting, so renumbering
    // them would move a look to another look's setting.
    enum class TYPE : std::int32_t { MAGICBALL = 0, SANDGLASS = 1, WOODEN_STATUE = 2, CLOUD = 3 };

    // The base's second argument is fixed to true here, so callers choose only layers and look.
    CustomMovableBlockerPiece(std::int32_t durability, TYPE type) : MovableBlockerPiece(durability, true) {
        displayType = static_cast<std::int32_t>(type);
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    bool SeparateSpawnSettingByDisplayType() const override { return true; }
};

// Placed in the editor, it stands only over a capture piece or an empty tile.
class CustomMovableCaptureLock : public kestrova::MovableCaptureLock {
  public:
    explicit CustomMovableCaptureLock(std::int32_t durability) : MovableCaptureLock(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    // Calls the engine's Apply, then clears a piece that is not a capture piece from the tile.
    void Apply(kestrova::IEditGameController& controller, kestrova::Tile* tile) override;
};

// Leaves turning invincible to the engine. The flag sets only the state it spawns in, and the
// palette offers both states.
class CustomMovableTurnInvincibleBlockerPiece : public kestrova::MovableTurnInvincibleBlockerPiece {
  public:
    CustomMovableTurnInvincibleBlockerPiece(bool isInvincibleOnSpawn, std::int32_t durability)
        : MovableTurnInvincibleBlockerPiece(isInvincibleOnSpawn, durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

// Takes its size in tiles and changes the score colour only.
class CustomPuzzle : public kestrova::Puzzle {
  public:
    CustomPuzzle(std::int32_t width, std::int32_t height) : Puzzle(width, height) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

// Regeneration itself is the engine's. What differs is the splash filter, the same one the group
// blocker uses.
class CustomRegenerateBlockerPiece : public kestrova::RegenerateBlockerPiece {
  public:
    CustomRegenerateBlockerPiece(kestrova::RegenerateType regenerateType, std::int32_t durability)
        : RegenerateBlockerPiece(regenerateType, durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
};

// The roll-up before a rolled end becomes the new end without a change report of its own.
class CustomRollUp : public kestrova::RollUp {
  public:
    CustomRollUp(kestrova::PathType type, kestrova::Direction input, kestrova::Direction output)
        : RollUp(type, input, output) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

  protected:
    // The piece passed in is the rolled end, and its input gives the direction of the tile before
    // it. The roll-up found there is changed directly, with this object as the caller.
    void ChangeEndRollUpTile(kestrova::IPlayGameController& controller, kestrova::Tile& tile,
                             kestrova::RollUp& piece, kestrova::Ability* hitAbility) override;
};

// Has no settings of its own; the score colour is its one difference from the engine's kind.
class CustomSpread : public kestrova::Spread {
  public:
    CustomSpread() = default;
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

}  // namespace custom
