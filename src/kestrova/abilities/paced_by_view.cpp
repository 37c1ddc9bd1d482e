#include "kestrova/abilities/paced_by_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// The entries of one paced effect that have not landed yet.
class PendingTiles final : public host::Counted {
  public:
    PendingTiles(TileList tiles, TileAction act, PaceLock lock)
        : waiting_(std::move(tiles)), act_(std::move(act)), lock_(lock) {}

    static void Hold(Tile& tile, PaceLock lock) { lock == PaceLock::Drop ? tile.LockDrop() : tile.Lock(); }
    static void Free(Tile& tile, PaceLock lock) {
        lock == PaceLock::Drop ? tile.UnlockDrop() : tile.Unlock();
    }

    // One report of `tile`: false when none of its entries is still waiting.
    bool Land(Tile& tile) {
        const auto found =
            std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& t) { return t.Get() == &tile; });
        if (found == waiting_.end()) return false;
        host::Ref<Tile> keep = std::move(*found);
        waiting_.erase(found);
        Free(*keep, lock_);
        act_(*keep);
        return true;
    }
    // Lands every entry still waiting, in list order.
    void LandRest() {
        while (!waiting_.empty())
            Land(*waiting_.front());
    }
    // Only releases the locks: the board is going away.
    void ReleaseLocks() {
        auto rest = std::move(waiting_);
        for (auto& tile : rest)
            Free(*tile, lock_);
    }

  private:
    TileList waiting_;
    TileAction act_;
    PaceLock lock_;
};

// Lands what the view did not report once its animation is over; if the wait is dropped (the
// board closes its tasks), only the locks are released.
host::Task<> LandWhenViewEnds(host::Task<> animation, host::Ref<PendingTiles> pending) {
    struct ReleaseOnDrop {
        PendingTiles* pending;
        bool landed = false;
        ~ReleaseOnDrop() {
            if (!landed) pending->ReleaseLocks();
        }
    } guard{pending.Get()};
    try {
        co_await animation;
    } catch (...) {
        guard.landed = true;
        pending->LandRest();
        throw;
    }
    guard.landed = true;
    pending->LandRest();
}

}  // namespace

host::Task<> PaceByViewAndWait(IPlayGameController& controller, Ability& ability, const TileList* targets,
                               TileList affected, TileAction act, PaceLock lock) {
    IPlayGameView* view = controller.View();
    if (!view) {
        for (const auto& tile : affected)
            act(*tile);
        return host::Task<>::Done();
    }
    for (const auto& tile : affected)
        PendingTiles::Hold(*tile, lock);
    auto pending = host::MakeRef<PendingTiles>(affected, std::move(act), lock);
    TileCallback onTileComplete = [pending](Tile& tile) { pending->Land(tile); };
    host::Task<> animation = view->OnPrepareAbility(ability, targets ? *targets : TileList{},
                                                    std::move(affected), std::move(onTileComplete));
    return LandWhenViewEnds(std::move(animation), pending);
}

void PaceByView(IPlayGameController& controller, Ability& ability, const TileList* targets, TileList affected,
                TileAction act, PaceLock lock) {
    controller.Tasks().Start(
        PaceByViewAndWait(controller, ability, targets, std::move(affected), std::move(act), lock));
}

}  // namespace kestrova
