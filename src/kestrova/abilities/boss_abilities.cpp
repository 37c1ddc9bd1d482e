#include "kestrova/abilities/boss_abilities.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// General and drop locks on a set of tiles, each released once: by Free, or when the set goes.
class HeldTiles final : public host::Counted {
  public:
    explicit HeldTiles(const TileList& tiles) : held_(tiles) {
        for (const auto& tile : held_) {
            tile->Lock();
            tile->LockDrop();
        }
    }
    HeldTiles(const HeldTiles&) = delete;
    HeldTiles& operator=(const HeldTiles&) = delete;
    ~HeldTiles() override { FreeAll(); }

    void Free(Tile& tile) {
        const auto found =
            std::find_if(held_.begin(), held_.end(), [&](const auto& t) { return t.Get() == &tile; });
        if (found == held_.end()) return;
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

host::Task<> AnimateHide(host::Ref<IPlayGameController> controller, host::Ref<Tile> tile, bool hide,
                         HideReason reason) {
    const ScopedTileLock lock(*tile, ScopedTileLock::Kind::General);
    IPlayGameView* view = controller->View();
    co_await (hide ? view->OnHideEntities(*tile, reason) : view->OnRestoreHideEntities(*tile, reason));
}

host::Task<> RestoreThenFree(host::Ref<IPlayGameController> controller,
                             host::Ref<HideOrRestoreAbility> restore, host::Ref<HeldTiles> held) {
    co_await restore->Run(*controller, {});
    held->FreeAll();
}

host::Task<> Land(host::Ref<JumpMoveAbility> jump, host::Ref<IPlayGameController> controller,
                  host::Ref<HeldTiles> held, host::Task<> flight) {
    co_await flight;
    if (jump->abilityOnLand) co_await jump->abilityOnLand->Run(*controller, jump->toTiles);
    auto hide = host::MakeRef<HideOrRestoreAbility>(jump->toTiles, true, HideReason::BOSS_MOVE);
    co_await hide->Run(*controller, {});
    held->FreeAll();
}

TileList RectAt(IGameController& controller, const Entity& entity, Tile& anchor) {
    const auto* rect = dynamic_cast<const IRect*>(&entity);
    if (!rect) return {host::RefOf(&anchor)};
    TileList tiles;
    for (Tile* tile : controller.GetRectAreaTiles(anchor.x, anchor.y, rect->Width(), rect->Height()))
        tiles.push_back(host::RefOf(tile));
    return tiles;
}

}  // namespace

host::Task<> HideOrRestoreAbility::Run(IPlayGameController& controller, TileList) {
    for (const auto& tile : targetTiles) {
        if (isHide)
            tile->HideEntities(controller);
        else
            tile->RestoreEntities(controller);
    }
    if (!controller.View()) co_return;
    std::vector<host::Task<>> animations;
    host::Ref<IPlayGameController> board(&controller);
    for (const auto& tile : targetTiles)
        animations.push_back(AnimateHide(board, tile, isHide, reason));
    for (auto& animation : animations)
        co_await animation;
}

std::optional<TileList> JumpMoveData::CalculateFromTiles(IGameController& controller) const {
    if (!fromTile || !targetEntity) return std::nullopt;
    return RectAt(controller, *targetEntity, *fromTile);
}

TileList JumpMoveData::CalculateToTiles(IGameController& controller) const {
    if (!toTile || !targetEntity) return {};
    return RectAt(controller, *targetEntity, *toTile);
}

host::Task<> JumpMoveAbility::Run(IPlayGameController& controller, TileList targets) {
    host::Ref<IPlayGameController> board(&controller);
    try {
        fromTiles = moveData.CalculateFromTiles(controller);
        toTiles = moveData.CalculateToTiles(controller);
        if (fromTiles)
            for (const auto& tile : *fromTiles)
                tile->RemoveEntity(moveData.targetEntity.Get());
        auto landing = host::MakeRef<HeldTiles>(toTiles);

        IPlayGameView* playView = controller.View();
        if (view && playView) {
            auto starting = host::MakeRef<HeldTiles>(fromTiles ? *fromTiles : TileList{});
            co_await view->OnPrepareAbility(*playView, *this, targets, fromTiles ? *fromTiles : TileList{},
                                            [starting](Tile& tile) { starting->Free(tile); });
            starting->FreeAll();  // whatever the animation did not report
        }
        for (const auto& tile : toTiles)
            tile->AddOrUpdateEntity(moveData.targetEntity);

        if (fromTiles) {
            auto restoring = host::MakeRef<HeldTiles>(*fromTiles);
            auto restore = host::MakeRef<HideOrRestoreAbility>(*fromTiles, false, HideReason::BOSS_MOVE);
            controller.Tasks().Start(RestoreThenFree(board, restore, restoring));
            if (abilityOnJump) controller.Tasks().Start(abilityOnJump->Run(controller, *fromTiles));
        }
        host::Task<> flight =
            view && playView ? view->OnRun(*playView, *this, fromTiles ? *fromTiles : TileList{}, toTiles)
                             : host::Task<>::Done();
        controller.Tasks().Start(Land(host::Ref<JumpMoveAbility>(this), board, landing, std::move(flight)));
    } catch (...) {
        // The held tile sets have been let go on the way out, so no lock of this run is left.
        host::LogException("Kestrova", std::current_exception());
    }
}

}  // namespace kestrova
