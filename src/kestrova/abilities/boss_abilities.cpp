/*
 * Moves a boss across the board and lays shade on tiles. A jump changes the model inside Run,
 * while the restoring of the old tiles and the landing go on as started tasks. Tile locks are
 * shared through a counted holder, so they last as long as some coroutine or callback still refers
 * to it and are released when the last one lets go. Hiding and restoring is its own ability, which
 * the jump uses for both ends of the move. The shade ability tests each tile with its strategy and
 * then thickens a matching shade or places a new one.
 */
#include "kestrova/abilities/boss_abilities.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// General and drop locks on a set of tiles, each released once: by Free, or when the set goes.
class HeldTiles final : public host::Counted {
  public:
    // Takes both locks on each tile at once; Free gives them back as a pair.
    explicit HeldTiles(const TileList& tiles) : held_(tiles) {
        for (const auto& tile : held_) {
            tile->Lock();
            tile->LockDrop();
        }
    }
    // A copy would release the same locks a second time, so copying is ruled out and sharing goes
    // through host::Ref.
    HeldTiles(const HeldTiles&) = delete;
    HeldTiles& operator=(const HeldTiles&) = delete;
    ~HeldTiles() override { FreeAll(); }

    void Free(Tile& tile) {
        const auto found =
            std::find_if(held_.begin(), held_.end(), [&](const auto& t) { return t.Get() == &tile; });
        // A tile that is not held, or no longer held, is ignored, so a repeated report from an
        // animation cannot unlock twice.
        if (found == held_.end()) return;
        // The entry leaves the list before the unlocks run, and keep holds the tile alive until
        // both are done.
        host::Ref<Tile> keep = std::move(*found);
        held_.erase(found);
        keep->Unlock();
        keep->UnlockDrop();
    }
    void FreeAll() {
        while (!held_.empty())
            Free(*held_.front());
    }

  private:
    TileList held_;
};

// Must be started only when the controller has a view, since the view is used without a test.
host::Task<> AnimateHide(host::Ref<IPlayGameController> controller, host::Ref<Tile> tile, bool hide,
                         HideReason reason) {
    const ScopedTileLock lock(*tile, ScopedTileLock::Kind::General);
    IPlayGameView* view = controller->View();
    co_await (hide ? view->OnHideEntities(*tile, reason) : view->OnRestoreHideEntities(*tile, reason));
}

// Holds the ability and the locks by counted reference. If the restore throws, FreeAll is not
// reached, but dropping the last reference to held unlocks the tiles.
host::Task<> RestoreThenFree(host::Ref<IPlayGameController> controller,
                             host::Ref<HideOrRestoreAbility> restore, host::Ref<HeldTiles> held) {
    co_await restore->Run(*controller, {});
    held->FreeAll();
}

// Keeps a strict order: the flight ends, the landing ability runs on the new tiles, what lies
// there is hidden, and only then are the tiles unlocked. Unlocking earlier would open the tiles
// while the hide animation is still playing.
host::Task<> Land(host::Ref<JumpMoveAbility> jump, host::Ref<IPlayGameController> controller,
                  host::Ref<HeldTiles> held, host::Task<> flight) {
    co_await flight;
    if (jump->abilityOnLand) co_await jump->abilityOnLand->Run(*controller, jump->toTiles);
    auto hide = host::MakeRef<HideOrRestoreAbility>(jump->toTiles, true, HideReason::BOSS_MOVE);
    co_await hide->Run(*controller, {});
    held->FreeAll();
}

// An entity that is not an IRect occupies just its anchor tile. A 2 by 2 boss anchored at (3,4)
// asks the controller for the area at 3, 4 with width 2 and height 2.
TileList RectAt(IGameController& controller, const Entity& entity, Tile& anchor) {
    const auto* rect = dynamic_cast<const IRect*>(&entity);
    if (!rect) return {host::RefOf(&anchor)};
    TileList tiles;
    for (Tile* tile : controller.GetRectAreaTiles(anchor.X(), anchor.Y(), rect->Width(), rect->Height()))
        tiles.push_back(host::RefOf(tile));
    return tiles;
}

}  // namespace

bool AddShadeAbilityStrategy::CanAffectTile(IPlayGameController& controller, const Tile& tile) const {
    if (!tile.IsVisible() || !controller.IsInsideCurrentCamera(tile)) return false;
    for (const auto& entity : tile.Entities()) {
        const auto layer = ToInt(entity->GetLayer());
        // Below the portal layer, a puzzle or a normal shade is tolerated and anything else
        // refuses the tile. From the portal layer up, an indestructible piece is the sole reason
        // to refuse.
        if (layer < ToInt(Layer::PORTAL)) {
            if (entity->GetLayer() != Layer::PUZZLE && entity->Index() != EntityIndex::NORMAL_SHADE)
                return false;
        } else if (entity->GetLayer() == Layer::PIECE && !entity->CanDestroy()) {
            return false;
        }
    }
    return true;
}

AddShadeAbility::AddShadeAbility(int maximum, int step, TileList tiles, int display)
    : maxDurability(maximum), addDurability(step), displayType(display), affectedTiles(std::move(tiles)) {
    // Also guarantees that the clamp in Run gets a lower bound of 1 that does not exceed its upper
    // bound, which std::clamp requires.
    if (maxDurability < 1) throw std::invalid_argument("maxDurability=" + std::to_string(maxDurability));
    if (addDurability < 1) throw std::invalid_argument("addDurability=" + std::to_string(addDurability));
}

namespace {

// The game's own shade when its catalogue has one (it may lay shades in another layer), else the
// engine's.
// The tile's first shade. Every shade is of the shade's kind, so the cast, which walks the class
// names, is asked only of entities of that kind.
NormalShade* ShadeOn(const Tile& tile) {
    for (const auto& entity : tile.Entities())
        if (entity->Index() == EntityIndex::NORMAL_SHADE)
            if (auto* shade = dynamic_cast<NormalShade*>(entity.Get())) return shade;
    return nullptr;
}

host::Ref<Entity> NewShade(IPlayGameController& controller, int durability, int displayType) {
    host::Ref<Entity> shade = controller.CreateEntity(EntityIndex::NORMAL_SHADE);
    auto* typed = dynamic_cast<NormalShade*>(shade.Get());
    // The cast gives null both when the controller created nothing and when it created another
    // type, so one test covers both cases.
    if (!typed) return host::MakeRef<NormalShade>(durability, displayType);
    typed->SetDurability(durability);
    typed->displayType = displayType;
    return shade;
}

}  // namespace

host::Task<> AddShadeAbility::Run(IPlayGameController& controller, TileList targets) {
    if (affectedTiles.empty()) affectedTiles = targets;
    for (const auto& tile : affectedTiles) {
        if (!tile || !strategy.CanAffectTile(controller, *tile)) continue;
        NormalShade* shade = ShadeOn(*tile);
        // A shade of another display type is not thickened; the tile goes the way of one without
        // shade.
        if (shade && shade->displayType == displayType) {
            // With durability 2, a step of 3 and a maximum of 4, the sum 5 is cut to 4.
            shade->SetDurability(std::clamp(shade->Durability() + addDurability, 1, maxDurability));
            controller.OnChangeEntity(*tile, *shade);
        } else {
            tile->SetEntity(NewShade(controller, addDurability, displayType), false, false);
        }
    }
    if (view && controller.View())
        return view->OnAfterRun(*controller.View(), *this, affectedTiles, affectedTiles);
    return host::Task<>::Done();
}

// Ignores the run's targets and works on targetTiles. The model changes on all tiles first, so the
// result is the same with or without a view.
host::Task<> HideOrRestoreAbility::Run(IPlayGameController& controller, TileList) {
    for (const auto& tile : targetTiles) {
        if (isHide)
            tile->HideEntities(controller);
        else
            tile->RestoreEntities(controller);
    }
    if (!controller.View()) co_return;
    // One coroutine per tile is created before the first is awaited; the run completes after the
    // last has finished.
    std::vector<host::Task<>> animations;
    host::Ref<IPlayGameController> board(&controller);
    for (const auto& tile : targetTiles)
        animations.push_back(AnimateHide(board, tile, isHide, reason));
    for (auto& animation : animations)
        co_await animation;
}

// Nullopt tells the jump that there is no place to leave, so it skips the removal and the
// restoring.
std::optional<TileList> JumpMoveData::CalculateFromTiles(IGameController& controller) const {
    if (!fromTile || !targetEntity) return std::nullopt;
    return RectAt(controller, *targetEntity, *fromTile);
}

TileList JumpMoveData::CalculateToTiles(IGameController& controller) const {
    if (!toTile || !targetEntity) return {};
    return RectAt(controller, *targetEntity, *toTile);
}

host::Task<> JumpMoveAbility::Run(IPlayGameController& controller, TileList targets) {
    // Holds the controller across the await below, where the caller's plain reference alone would
    // not keep it alive.
    host::Ref<IPlayGameController> board(&controller);
    try {
        fromTiles = moveData.CalculateFromTiles(controller);
        toTiles = moveData.CalculateToTiles(controller);
        // The boss leaves its old tiles before it is added to the new ones. The areas can overlap:
        // a 2 by 2 boss moving one tile to the right keeps one column, and removing it afterwards
        // would take it off those shared tiles.
        if (fromTiles)
            for (const auto& tile : *fromTiles)
                tile->RemoveEntity(moveData.targetEntity.Get());
        // Locked before the preparation animation, so the landing tiles stay reserved during that
        // wait.
        auto landing = host::MakeRef<HeldTiles>(toTiles);

        IPlayGameView* playView = controller.View();
        if (view && playView) {
            auto starting = host::MakeRef<HeldTiles>(fromTiles ? *fromTiles : TileList{});
            // The callback shares ownership of the starting locks, so the animation can free tiles
            // one by one, and a late report after FreeAll finds nothing to release.
            co_await view->OnPrepareAbility(*playView, *this, targets, fromTiles ? *fromTiles : TileList{},
                                            [starting](Tile& tile) { starting->Free(tile); });
            starting->FreeAll();  // whatever the animation did not report
        }
        for (const auto& tile : toTiles)
            tile->AddOrUpdateEntity(moveData.targetEntity);

        if (fromTiles) {
            auto restoring = host::MakeRef<HeldTiles>(*fromTiles);
            auto restore = host::MakeRef<HideOrRestoreAbility>(*fromTiles, false, HideReason::BOSS_MOVE);
            // Started rather than awaited, so the restoring and the jump ability do not hold up
            // the flight.
            controller.Tasks().Start(RestoreThenFree(board, restore, restoring));
            if (abilityOnJump) controller.Tasks().Start(abilityOnJump->Run(controller, *fromTiles));
        }
        // Without an ability view or a game view the flight is already over, and the landing steps
        // can follow directly.
        host::Task<> flight =
            view && playView ? view->OnRun(*playView, *this, fromTiles ? *fromTiles : TileList{}, toTiles)
                             : host::Task<>::Done();
        // Land receives its own reference to the landing locks, so they outlast Run, whose local
        // reference goes when it returns.
        controller.Tasks().Start(Land(host::Ref<JumpMoveAbility>(this), board, landing, std::move(flight)));
    } catch (...) {
        // The held tile sets have been let go on the way out, so no lock of this run is left.
        host::LogException("Kestrova", std::current_exception());
    }
}

}  // namespace kestrova
