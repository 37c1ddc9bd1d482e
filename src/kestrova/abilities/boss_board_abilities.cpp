/*
 * Carries out boss abilities on the board and hands the results to the ability's view. The cover
 * and lock abilities work straight on the targets they are given, while the other two search the
 * whole board and pass the targets only on to the view. Those two are coroutines: they pick tiles,
 * hold them through a shared Held while the prepare animation runs, and change the board as the
 * view reports tiles or once it has finished. Without a view the same changes are made with no
 * animation.
 */
#include "kestrova/abilities/boss_board_abilities.h"

#include <algorithm>
#include <vector>

#include "foundation/utility/collections.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/blockers/locks.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"

namespace kestrova {

namespace {

// The targets are passed twice because these abilities have no separate list of chosen tiles.
// Without a view the task is already done.
host::Task<> AfterRun(IPlayGameController& controller, Ability& ability, const TileList& targets) {
    if (ability.view && controller.View())
        return ability.view->OnAfterRun(*controller.View(), ability, targets, targets);
    return host::Task<>::Done();
}

// General locks on some tiles, each released once: by Free or FreeAll, or when the holder goes.
class Held final : public host::Counted {
  public:
    explicit Held(const TileList& tiles) : tiles_(tiles) {
        for (const auto& tile : tiles_)
            tile->Lock();
    }
    ~Held() override {
        for (auto& tile : tiles_)
            tile->Unlock();
    }
    // A tile that is not held gives false, so a tile reported twice is released once and the
    // caller can tell the second report from the first.
    bool Free(Tile& tile) {
        const auto found =
            std::find_if(tiles_.begin(), tiles_.end(), [&](const auto& t) { return t.Get() == &tile; });
        if (found == tiles_.end()) return false;
        // The reference is moved out first, so the tile stays alive and is already off the list
        // when its lock goes.
        host::Ref<Tile> keep = std::move(*found);
        tiles_.erase(found);
        keep->Unlock();
        return true;
    }
    void FreeAll() {
        // Free erases the entry it finds, so the front changes on each pass and the loop ends.
        while (!tiles_.empty())
            Free(*tiles_.front());
    }
    const TileList& Tiles() const { return tiles_; }

  private:
    TileList tiles_;
};

// The new piece takes its colour from the old one before replacing it. A piece without a colour
// stays as it is.
void ToNormal(IPlayGameController&, Tile& tile) {
    const auto* colored = dynamic_cast<const IColor*>(tile.Piece());
    if (!colored) return;
    tile.SetEntity(host::MakeRef<NormalPiece>(colored->GetColor()), true, true);
}

}  // namespace

bool AddCoverAbility::CanCover(const Tile* tile) {
    return tile && tile->HasEntity(EntityIndex::NORMAL_PIECE);
}

host::Task<> AddCoverAbility::Run(IPlayGameController& controller, TileList targets) {
    for (const auto& tile : targets) {
        if (!tile) continue;
        if (auto* cover = tile->GetEntity<DurableCover>()) {
            // One layer is added up to the maximum: with maxDurability 3, a cover of 2 becomes 3
            // and a cover of 3 stays 3.
            cover->SetDurability(std::min(cover->Durability() + 1, maxDurability));
            controller.OnChangeEntity(*tile, *cover);
        } else if (CanCover(tile.Get())) {
            // A first cover starts at 1 and goes only on a normal piece, while an existing cover
            // is thickened whatever lies beside it.
            tile->SetEntity(host::MakeRef<DurableCover>(1), false, false);
        }
    }
    return AfterRun(controller, *this, targets);
}

// This tests the type of the piece, so classes derived from NormalPiece pass too. A null tile is
// refused, which lets Run skip empty entries.
bool AddMovableLockAbility::CanTarget(const Tile* tile) {
    return tile && dynamic_cast<const NormalPiece*>(tile->Piece()) != nullptr;
}

host::Task<> AddMovableLockAbility::Run(IPlayGameController& controller, TileList targets) {
    for (const auto& tile : targets) {
        if (!CanTarget(tile.Get())) continue;
        if (auto* lock = tile->GetEntity<MovableMatchLock>()) {
            lock->SetDurability(std::min(lock->Durability() + 1, maxDurability));
            controller.OnChangeEntity(*tile, *lock);
        } else {
            tile->SetEntity(host::MakeRef<MovableMatchLock>(1), false, false);
        }
    }
    return AfterRun(controller, *this, targets);
}

// Locked tiles are left out, so the choice has to be made before Held adds its own locks.
bool ConvertSpecialToNormalAbility::CanTarget(const Tile& tile) {
    const Entity* piece = tile.Piece();
    return !tile.IsLocked() &&
           (dynamic_cast<const LinePiece*>(piece) || dynamic_cast<const BombPiece*>(piece) ||
            dynamic_cast<const FlyAwayPiece*>(piece) || dynamic_cast<const CrossPiece*>(piece));
}

host::Task<> ConvertSpecialToNormalAbility::Run(IPlayGameController& controller, TileList targets) {
    TileList candidates;
    for (const auto& tile : controller.Tiles())
        if (tile && CanTarget(*tile)) candidates.push_back(tile);
    // With nothing to convert the ability ends here, before the view is told anything.
    if (candidates.empty()) co_return;
    TileList chosen = foundation::Shuffle(candidates);
    // A negative count is taken as 0. With five candidates and a count of 3, the first three of
    // the shuffled list remain; with two candidates both do.
    if (chosen.size() > static_cast<std::size_t>(std::max(targetTileCount, 0)))
        chosen.resize(static_cast<std::size_t>(std::max(targetTileCount, 0)));
    auto held = host::MakeRef<Held>(chosen);
    host::Ref<IPlayGameController> board(&controller);
    // The callback owns references to the locks and the board, so the view may keep it beyond this
    // run. Free decides whether to convert, which keeps each held tile to one conversion.
    auto convert = [held, board](Tile& tile) {
        if (held->Free(tile)) ToNormal(*board, tile);
    };
    if (view && controller.View()) {
        co_await view->OnPrepareAbility(*controller.View(), *this, targets, chosen, convert);
        co_await view->OnAfterRun(*controller.View(), *this, targets, chosen);
    }
    // Tiles the animation did not report (all of them without one) are converted now.
    while (!held->Tiles().empty())
        convert(*held->Tiles().front());
}

bool TreasureMoveUpAbility::CanTarget(Tile& tile) {
    return !tile.IsLocked() && tile.Piece() && !tile.GravityRiseDirectionTiles().empty() &&
           tile.HasEntity(EntityIndex::TREASURE_PIECE) && tile.CanMove();
}

bool TreasureMoveUpAbility::CanSwap(const Tile* tile) {
    return tile && tile->CanMove();
}

host::Task<> TreasureMoveUpAbility::Run(IPlayGameController& controller, TileList targets) {
    TileList treasures;
    for (const auto& tile : controller.Tiles())
        if (tile && CanTarget(*tile)) treasures.push_back(tile);
    // Both the view and the swaps below get the treasures in the reverse of the board's tile
    // order.
    std::reverse(treasures.begin(), treasures.end());
    IPlayGameView* playView = controller.View();
    if (view && playView) {
        auto held = host::MakeRef<Held>(treasures);
        co_await view->OnPrepareAbility(*playView, *this, targets, treasures,
                                        [held](Tile& tile) { held->Free(tile); });
        held->FreeAll();  // whatever the animation did not report, even if the view keeps its callback
    }
    std::vector<host::Task<>> swaps;
    for (const auto& tile : treasures) {
        // Time may have passed in the animation, so the treasure is looked for again before it is
        // swapped.
        if (!tile->HasEntity(EntityIndex::TREASURE_PIECE)) continue;
        for (Tile* above : tile->GravityRiseDirectionTilesExceptPortal()) {
            // The first tile above that can move is taken, and the break keeps each treasure to
            // one swap.
            if (!CanSwap(above)) continue;
            swaps.push_back(InteractionHelper::SwapAsync(controller, *tile, *above, SwapReason::NONE));
            break;
        }
    }
    // The swaps are all requested before the first is awaited, so choosing a tile for one treasure
    // does not wait for another's swap to end.
    for (auto& swap : swaps)
        co_await swap;
    if (view && playView) co_await view->OnAfterRun(*playView, *this, targets, treasures);
}

}  // namespace kestrova
