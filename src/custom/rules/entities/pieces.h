/*
 * Adapts engine pieces by setting rule flags in constructors and overriding the virtual hooks for
 * hits, splashes, colour and destruction. A hit arrives through Hit, or through SplashHit from a
 * neighbouring tile, and the HitResult returned tells the caller what came of it. Line, bomb and
 * rainbow pieces fill the inherited `ability` in OnBeforeDestroy, from the direction or colour
 * they have at that moment. The fill-colour piece fills it once after loading instead.
 */
#pragma once
// The game's single-tile pieces: each kind is the engine's, with the few rules this game plays
// differently. Special pieces ignore the hits a chain merge sends to its tiles, never take growth,
// and prepare the game's own effects when destroyed.

#include <cstdint>

#include "custom/rules/entities/score_colors.h"
#include "host/core/task.h"
#include "kestrova/entities/blockers/colour_blockers.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/blockers/mission_blockers.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/eaters.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/rules/coloured_rainbow.h"

namespace custom {

// Kept to 128 bytes by a static_assert beside its method bodies, so a new member here can stop the
// build. It inherits its hit outcome from the engine and adds only the upkeep of group hints.
class CustomNormalPiece : public kestrova::NormalPiece {
  public:
    explicit CustomNormalPiece(kestrova::ColorIndex color) : NormalPiece(color) {}
    // `*this` has this class as its static type here. A subclass that left the override out would
    // hand CopyOf its parent's type, which is why the classes below repeat the line.
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    host::Ref<kestrova::Entity> CloneInColour(kestrova::ColorIndex colour) const override {
        return CopyInColour(*this, colour);
    }

    // Pieces of one kind and look compare equal whatever their colour.
    int CompareTo(const kestrova::Entity* other) const override;
    // When the controller keeps group hints, UpdateColorConnected is started on the board before
    // the engine's hit runs, and its walk comes a frame later. Without hints only the engine's hit
    // runs. The result is the engine's in both cases.
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    kestrova::Rgba GetScoreColor() const override { return ScoreColorOf(GetColor()); }

    // One frame after a hit, recomputes the same-colour group the piece stood in, so that the
    // group-size hints follow the board.
    host::Task<> UpdateColorConnected(kestrova::IPlayGameController& controller,
                                      host::Ref<kestrova::Tile> tile);

    bool missionAchieved = false;  // read by its view; this game never sets it
};

// Its line can be previewed with GetAffectedTiles and is prepared for real in OnBeforeDestroy.
// Both read the current direction and colour, so they agree as long as neither changes in between.
class CustomLinePiece : public kestrova::LinePiece {
  public:
    CustomLinePiece(kestrova::ColorIndex color, kestrova::LineDirection lineDirection)
        : LinePiece(color, lineDirection) {
        // Set in the body because an inherited member cannot appear in this class's initializer
        // list. It runs after the engine's constructor and so has the last word on the flag.
        rules_.canGrow = false;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool SeparateSpawnSettingByDisplayType() const override { return true; }
    // A CHAIN_MERGE hit returns NONE before the engine's Hit is reached, so that code changes
    // nothing on the piece. Other hit types pass through unaltered.
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    // Replaces whatever `ability` held with a new line effect. Building it this late means a
    // colour changed during play is the one used.
    void OnBeforeDestroy(kestrova::IPlayGameController& controller) override;
    kestrova::Rgba GetScoreColor() const override { return ScoreColorOf(GetColor()); }

    // The tiles its line would clear from `tile`.
    kestrova::TileList GetAffectedTiles(kestrova::IPlayGameController& controller,
                                        kestrova::Tile& tile) const;
};

class CustomBombPiece : public kestrova::BombPiece {
  public:
    explicit CustomBombPiece(kestrova::ColorIndex color) : BombPiece(color) { rules_.canGrow = false; }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    // Shared by OnBeforeDestroy and GetAffectedTiles, so the previewed square and the prepared
    // blast have the same size.
    static constexpr std::int32_t kExplosionRange = 1;

    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    void OnBeforeDestroy(kestrova::IPlayGameController& controller) override;

    // The tiles its blast would clear from `tile`.
    kestrova::TileList GetAffectedTiles(kestrova::IPlayGameController& controller,
                                        kestrova::Tile& tile) const;
};

// Carries a real colour once in play, and that colour becomes the target of its effect. It can
// therefore match, unlike the chameleon piece below.
class CustomRainbowPiece : public kestrova::ColoredRainbowPiece {
  public:
    explicit CustomRainbowPiece(kestrova::ColorIndex color) : ColoredRainbowPiece(color) {
        rules_.canGrow = false;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return true; }
    // Handles the hit without calling the engine's version, so it must set MatchState::HIT itself.
    // That mark makes the piece busy: the first accepted hit returns {true, true, false}, and
    // another one arriving while it is busy gets NONE.
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    using Entity::OnCreateInGame;
    // Swaps RANDOM for a colour drawn by the controller and keeps a colour that was already
    // chosen. It has to run before OnBeforeDestroy, which would otherwise pass RANDOM on as the
    // target. The using-declaration above keeps the inherited overloads visible, since this
    // override alone would hide them.
    void OnCreateInGame(kestrova::IPlayGameController& controller) override;
    void OnBeforeDestroy(kestrova::IPlayGameController& controller) override;
    kestrova::Rgba GetScoreColor() const override { return {}; }
    bool HasSingleTouchActivation() const override { return true; }
};

class CustomCrossPiece : public kestrova::CrossPiece {
  public:
    explicit CustomCrossPiece(kestrova::ColorIndex color) : CrossPiece(color) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
};

class CustomClimberPiece : public kestrova::ClimberPiece {
  public:
    explicit CustomClimberPiece(kestrova::ColorIndex color) : ClimberPiece(color) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override { return ScoreColorOf(GetColor()); }
};

class CustomMysteryPiece : public kestrova::MysteryPiece {
  public:
    CustomMysteryPiece(kestrova::ColorIndex color, std::int32_t durability)
        : MysteryPiece(color, durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
    // Filters by hit type first, then treats an accepted splash as a direct hit on `parentTile`.
    // Loss of durability and the result therefore follow the same path as for Hit. The neighbour's
    // tile and entity play no part.
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;
};

class CustomTimeBombPiece : public kestrova::TimeBombPiece {
  public:
    CustomTimeBombPiece(kestrova::ColorIndex color, std::int32_t timeCount)
        : TimeBombPiece(color, timeCount) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    kestrova::Rgba GetScoreColor() const override { return ScoreColorOf(GetColor()); }
    // Raises the flag for whichever mission is reported, and nothing in this class lowers it
    // again.
    void OnAchieveMission(kestrova::Mission&) override { missionAchieved = true; }

    bool missionAchieved = false;  // its view then skips the crash effect
};

class CustomGrowPiece : public kestrova::GrowPiece {
  public:
    CustomGrowPiece(std::int32_t durability, std::int32_t maxDurability)
        : GrowPiece(durability, maxDurability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
};

class CustomTurnOnPiece : public kestrova::TurnOnPiece {
  public:
    explicit CustomTurnOnPiece(std::int32_t durability) : TurnOnPiece(durability) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

class CustomCapturePiece : public kestrova::CapturePiece {
  public:
    static constexpr std::int32_t DISPLAY_DUCK = 1;
    static constexpr std::int32_t DISPLAY_EMERALD = 2;

    explicit CustomCapturePiece(std::int32_t displaytype) { displayType = displaytype; }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override;
};

class CustomLineResistancePiece : public kestrova::LineResistancePiece {
  public:
    explicit CustomLineResistancePiece(std::int32_t durability) : LineResistancePiece(durability) {
        AddTrait(kestrova::EntityTrait::MobilityChanges);  // it moves once worn down to one layer
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    // Worked out from the durability at each call, so no separate state needs updating. A piece
    // made with 3 stays put at 3 and 2 and can move at 1.
    bool CanMove() const override { return Durability() < 2; }
    kestrova::Rgba GetScoreColor() const override;
};

// Never joins a group; it breaks when a piece of its colour beside it is matched.
class CustomChameleonPiece : public kestrova::ChameleonPiece {
  public:
    explicit CustomChameleonPiece(kestrova::ColorIndex color) : ChameleonPiece(color) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanMatch() const override { return false; }
    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
    // Needs three things at once: the piece is not busy, the hit type is a match or rainbow, and
    // the splashing tile passes the colour test. One accepted splash is enough, as no durability
    // is counted here.
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;
};

// A crystal that takes the colour of the first piece that splashes it and then breaks under that
// colour only.
class CustomAbsorbPiece : public kestrova::AbsorbPiece, public kestrova::IColor {
  public:
    // Stores the starting colour directly, without counting a colour change. NO_COLOR makes a
    // crystal that still has to pick up its colour.
    CustomAbsorbPiece(std::int32_t durability, kestrova::ColorIndex color)
        : AbsorbPiece(durability, kestrova::EntityIndex::ABSORBED_COLOR_PIECE), color_(color) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    kestrova::ColorIndex GetColor() const override { return color_; }
    // Later changes must come through here, because writing `color_` alone would skip
    // CountColourChange.
    void SetColor(kestrova::ColorIndex color) override {
        color_ = color;
        CountColourChange();
    }
    kestrova::IColor* AsColor() override { return this; }
    const kestrova::IColor* AsColor() const override { return this; }
    // A direct hit ignores the hitter's colour. On a colourless crystal it draws a random colour
    // and costs no durability; afterwards each hit costs one. Starting at NO_COLOR with durability
    // 2, the first hit only colours it, the second leaves 1 and the third leaves 0. A busy crystal
    // answers PREVENT and stays as it is.
    kestrova::HitResult Hit(kestrova::IPlayGameController& controller, kestrova::Tile& parentTile,
                            kestrova::HitType hitType, kestrova::Ability* hitAbility) override;
    // The colour comes from `hitEntity`, so a null or colourless one gives NONE. The first
    // accepted splash hands over its colour and costs nothing. Later ones cost one durability if
    // the colours are equal and give NONE if they differ.
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;

  private:
    kestrova::ColorIndex color_;
};

// Moves like an ordinary piece but never matches. A splash must have the right hit type and colour
// to count, while a direct hit needs neither.
class CustomAbsorbedColorPiece : public kestrova::AbsorbedColorPiece {
  public:
    explicit CustomAbsorbedColorPiece(kestrova::ColorIndex color) : AbsorbedColorPiece(color) {
        rules_.preventMatch = true;
        rules_.preventSpread = true;
    }
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }

    bool CanMove() const override { return true; }
    bool CanMatch() const override { return false; }
    bool CanSplashHitByHitType(kestrova::HitType hitType) const override;
    kestrova::HitResult Hit(kestrova::IPlayGameController&, kestrova::Tile&, kestrova::HitType,
                            kestrova::Ability*) override {
        return {true, true, false};
    }
    kestrova::HitResult SplashHit(kestrova::IPlayGameController& controller, kestrova::Tile& caller,
                                  kestrova::HitType hitType, kestrova::Entity* hitEntity,
                                  kestrova::Tile& parentTile, kestrova::Ability* hitAbility) override;
    // Counts toward missions that ask for normal pieces, provided the mission's colour accepts
    // this piece's. The tile is not consulted.
    bool IsValidMission(const kestrova::Tile* tile, const kestrova::Entity& missionEntity) const override;
};

class CustomFlyAwayPiece : public kestrova::FlyAwayPiece {
  public:
    explicit CustomFlyAwayPiece(kestrova::ColorIndex color) : FlyAwayPiece(color) {}
    // A flyer that brings `arrival` to the tile it lands on.
    CustomFlyAwayPiece(kestrova::ColorIndex color, host::Ref<kestrova::Ability> arrival)
        : FlyAwayPiece(color, std::move(arrival)) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    kestrova::Rgba GetScoreColor() const override { return ScoreColorOf(GetColor()); }
};

class CustomFillColorPiece : public kestrova::FillColorPiece {
  public:
    explicit CustomFillColorPiece(kestrova::ColorIndex color) : FillColorPiece(color) {}
    host::Ref<kestrova::Entity> Clone() const override { return CopyOf(*this); }
    // Calls the engine's version first, so the ability set afterwards is the one that stays. The
    // colour is read at this point, and a later colour change would not reach the ability already
    // built.
    void OnCreateAfterLoad(kestrova::IGameController& controller, kestrova::Tile& tile) override;
};

}  // namespace custom
