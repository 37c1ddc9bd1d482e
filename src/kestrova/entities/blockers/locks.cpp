/*
 * Holds the lock code that needs the frame count or the tile: CaptureLock's limited counting and
 * the two moments at which FixedChangeableLock takes its piece.
 */
#include "kestrova/entities/blockers/locks.h"

#include <fmt/format.h>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"

namespace kestrova {

std::string MovableMatchLock::ToString() const {
    return fmt::format("(MovableMatchLock: {})", Durability());
}
std::string UnmovableMatchLock::ToString() const {
    return fmt::format("(UnmovableMatchLock: {})", Durability());
}

HitResult CaptureLock::CheckHit(IPlayGameController& controller, HitType hitType) {
    const auto frame = static_cast<std::int64_t>(controller.FrameCount());
    // An infinite hit skips both tests. From 3, an ordinary hit in frame 120 leaves 2, another in
    // that frame gets NONE or PREVENT, and an infinite one still leaves 1.
    if (hitType != HitType::INFINITE) {
        if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
        if (hitFrame == frame) return HitResult::NONE;
    }
    if (Durability() == 0) return HitResult::NONE;
    hitFrame = frame;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, true};
}

void FixedChangeableLock::OnCreateInGame(IPlayGameController&, Tile& tile) {
    lockedPiece = host::RefOf(tile.Piece());
}

void FixedChangeableLock::InitializeAfterCreateEntityInGame(IPlayGameController&, Tile& tile) {
    lockedPiece = host::RefOf(tile.Piece());
}

}  // namespace kestrova
