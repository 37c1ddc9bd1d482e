#pragma once
// Steps that give entities their turn once per counted move: turn changes (invincibility,
// regeneration, colour-changing blockers), chameleon and panel recolouring, growth and the return
// of hiding moles.

#include <type_traits>
#include <vector>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_trait_index.h"

namespace kestrova {

class GrowPiece;
class MovableTurnInvincibleBlockerPiece;
class RegenerateBlockerPiece;

// The trait bit of the kinds a turn step looks for (EntityTrait: a bit, not a cast per entity).
template <class T>
constexpr EntityTrait TurnTraitOf() {
    if constexpr (std::is_same_v<T, IChangeEveryTurnEntity>)
        return EntityTrait::ChangesEveryTurn;
    else
        return T::kTrait;
}

// Whether a playing tile may hold any of `keys`: one look at the board's index, so that a step
// whose kind most boards lack ends there. A board whose camera shows a section leaves it to the walk.
inline bool MayPlayAny(IPlayGameController& controller, TileTraitIndex::Keys keys) {
    if (&controller.PlayingTiles() != &controller.Tiles()) return true;
    return controller.TraitIndex().Next(controller, keys, 0) != TileTraitIndex::kNone;
}

// Gives every entity of kind T on the playing board its turn change; a multi-tile entity once.
template <class T>
class CheckTurnChangeStep : public AfterMatchStep {
  public:
    bool IsValidForStep(const Tile& tile) const override {
        if (!tile.Entities().AnyHas(TurnTraitOf<T>())) return false;
        for (const Entity* entity : tile.Entities().Sorted()) {
            if (!entity->Has(TurnTraitOf<T>())) continue;
            const IRect* rect = entity->AsRect();
            if (!rect || tile.IsRootInRect(*rect)) return true;
        }
        return false;
    }
    using AfterMatchStep::IsValidForStep;

    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override {
        if (!timePaused && MayPlayAny(controller, OnlyWithKeys())) ChangeTurns(controller);
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    std::uint16_t OnlyWithKeys() const override { return TileTraitIndex::Of(TurnTraitOf<T>()); }
    host::Ref<AfterMatchStep> Clone() const override { return this->CopyOf(*this); }

  private:
    // An entity that carries the kind's trait as the kind's turn side. A kind's trait names its
    // class (debug builds check it as the entity comes to a tile), so only the interface itself,
    // which no class of entities derives from first, takes the cast.
    static IChangeEveryTurnEntity* Changing(Entity& entity) {
        if constexpr (std::is_same_v<T, IChangeEveryTurnEntity>)
            return dynamic_cast<IChangeEveryTurnEntity*>(&entity);
        else
            return static_cast<T*>(&entity);
    }
    [[gnu::noinline]] void ChangeTurns(IPlayGameController& controller) {
        EntityList gathered;
        const auto gather = [&](Tile& tile) {
            if (!IsValidForStep(tile)) return;
            for (const auto& entity : tile.Entities())
                if (entity->Has(TurnTraitOf<T>())) gathered.push_back(entity);
        };
        controller.TraitIndex().ForEachPlaying(controller, TileTraitIndex::Of(TurnTraitOf<T>()), gather);
        for (const auto& entity : gathered) {
            IChangeEveryTurnEntity* changing = Changing(*entity);
            if (!changing || !changing->OnChangeTurn(controller)) continue;
            if (auto* view = controller.View())
                if (Tile* tile = entity->GetTile(controller)) view->OnUpdateEntity(*tile, *entity);
        }
    }
};

class CheckInvincibleChangeStep : public CheckTurnChangeStep<MovableTurnInvincibleBlockerPiece> {
  public:
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};
class CheckRegenerateStep : public CheckTurnChangeStep<RegenerateBlockerPiece> {
  public:
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};

class CheckChameleonStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override {
        return tile.HasEntity(EntityIndex::CHAMELEON_PIECE);
    }
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};

class CheckChangeColorStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override {
        return tile.HasEntity(EntityIndex::CHANGE_COLOR_PANEL);
    }
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};

// Strengthens one grow piece and grows one neighbour after a move that left them unhurt. One step
// serves one display type.
class CheckGrowStep : public BoardSubscriber<AfterMatchStep, IBoardDestroyListener, IBoardHitListener> {
  public:
    explicit CheckGrowStep(int displayType) : displayType(displayType) {}

    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    void OnDestroyEntity(Tile& tile, Entity& entity) override;
    void OnHitEntity(Entity& entity) override;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    virtual host::Task<> ActivateForGrow(IPlayGameController& controller, bool timePaused, int growCount);
    virtual host::Task<> Grow(IPlayGameController& controller, int growCount);
    virtual host::Ref<GrowPiece> CreateGrowPiece(IPlayGameController& controller);
    virtual bool CanFortify(const Tile& tile) const;
    virtual bool CanCreateGrowPiece(Tile& tile);
    virtual bool CanGrow(IPlayGameController& controller, const Tile& origin, const Tile* adjacent) const;
    virtual bool IsGrowEntity(const Entity& entity) const;

    bool isDamaged = false;
    const int displayType;

  private:
    bool HasEntity(const Tile& tile, EntityIndex index) const;
};

// Brings back moles that went into hiding (destroyed without being caught): each reappears on a
// random free shaded tile, or counts as caught when there is none.
class CheckMovingMoleStep : public BoardSubscriber<AfterMatchStep, IBoardDestroyListener> {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    void OnDestroyEntity(Tile& tile, Entity& entity) override;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    virtual bool CanPlaceMovingMolePiece(const Tile& tile) const;

    // Board indices of the tiles the moles vanished from, in the order they vanished; indices
    // rather than tiles, so that a clone of the board keeps them for its own tiles.
    std::vector<int> hidingMoleTiles;
};

}  // namespace kestrova
