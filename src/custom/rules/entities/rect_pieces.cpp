/*
 * Decides how pieces covering several tiles react to hits. The durability and colour pieces follow
 * one pattern: turn the hit away if busy or used up, wear off one step, then report through the
 * second result flag whether that was the last. The treasure hits itself on arrival, in a task run
 * on the board. The pancake never wears down and passes a hit on to the board once per move.
 */
#include "custom/rules/entities/rect_pieces.h"

#include <algorithm>
#include <vector>

#include "custom/rules/entities/score_colors.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

Rgba CustomTreasurePiece::GetScoreColor() const {
    return Rgb255(255, 250, 223);
}

// A treasure still in motion has not arrived, even if its tile would qualify. An empty tile gives
// false as well, before the engine's test runs.
bool CustomTreasurePiece::IsTreasureArrived(Tile& tile, IPlayGameController& controller) {
    Entity* piece = tile.Piece();
    if (!piece || piece->IsMoving()) return false;
    return TreasurePiece::IsTreasureArrived(tile, controller);
}

void CustomTreasurePiece::Validate(Tile& tile, IPlayGameController& controller) {
    if (IsTreasureArrived(tile, controller))
        StartOnBoard(controller, HitAsync(host::RefOf(&tile), controller));
}

// Takes the tile as a counted reference by value, so the tile stays alive while the task is
// suspended. Null entries among the covered tiles are skipped.
host::Task<> CustomTreasurePiece::HitAsync(host::Ref<Tile> tile, IPlayGameController& controller) {
    std::vector<std::unique_ptr<ScopedTileLock>> dropLocks;
    for (Tile* covered : controller.GetRectAreaTiles(*this))
        if (covered)
            dropLocks.push_back(std::make_unique<ScopedTileLock>(*covered, ScopedTileLock::Kind::Drop));
    // The drop locks are locals of the coroutine, so they last across this wait and are released
    // when the task ends. Awaiting the hit is what keeps the covered tiles locked for its whole
    // length.
    co_await play_tile::HitAsync(*tile, controller, HitType::ARRIVED, nullptr, false);
}

// With durability 2, the first hit leaves 1 and a false second flag, the next leaves 0 and a true
// one, and a further hit gets NONE. Being busy is tested first, so PREVENT wins over NONE.
HitResult CustomHitAllPiece::CheckHit(IPlayGameController&, Ability*) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    if (Durability() == 0) return HitResult::NONE;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, true};
}

Rgba CustomSpinHitPiece::GetScoreColor() const {
    return Rgb255(255, 243, 189);
}

HitResult CustomSpinHitPiece::CheckHit(IPlayGameController&, Ability*) {
    // Cleared ahead of the checks, so even a refused hit drops an ability left from before.
    ability = {};
    if (hit_rules::IsBusy(*this) || Durability() < 1) return HitResult::NONE;
    SetDurability(Durability() - 1);
    return {true, Durability() < 1, true};
}

CustomCollectColorPiece::CustomCollectColorPiece(std::int32_t displaytype,
                                                 const std::vector<std::string>& colorNames)
    : CollectColorPiece(colorNames, 2, 2) {
    displayType = displaytype;
    auto& record = Required();
    std::vector<bool> flags;
    std::vector<std::int32_t> present;
    for (std::size_t i = 0; i < colorNames.size(); ++i) {
        flags.push_back(!colorNames[i].empty());
        // The position in `colorNames` serves as the colour's index. If the second of three names
        // is empty, the flags are true, false, true and the indices 0 and 2. Positions from
        // kColorSlots on still get a flag but no index.
        if (flags.back() && i < ColorListAndRectParameter::kColorSlots)
            present.push_back(static_cast<std::int32_t>(i));
    }
    record.colors = std::move(flags);
    record.colorIndices = std::move(present);
    record.width = 2;
    record.height = 2;
    ability = {};
}

HitResult CustomCollectColorPiece::Hit(IPlayGameController& controller, Tile&, HitType, Ability* hitAbility) {
    if (hit_rules::IsBusy(*this)) return HitResult::PREVENT;
    auto& indices = ColorIndices();
    if (indices.empty()) return HitResult::NONE;
    const int at = controller.Random().Next(0, static_cast<int>(indices.size()));
    // Read before the erase, which shifts later entries down. From indices 0, 2, 5 a draw of 1
    // stores 2 and leaves 0, 5, so the second flag stays false until the last colour goes.
    removeColorValue = indices[static_cast<std::size_t>(at)];
    indices.erase(indices.begin() + at);
    if (hitAbility) AddResistanceFromAbility(controller, hitAbility);
    return {true, indices.empty(), true};
}

HitResult CustomCollectColorPiece::RemoveColor(IPlayGameController& controller, Ability* hitAbility,
                                               std::int32_t colorValue) {
    // Stored before the engine's call, so the value is already in place while that runs.
    removeColorValue = colorValue;
    return CollectColorPiece::RemoveColor(controller, hitAbility, colorValue);
}

Pancake::Pancake(std::int32_t width, std::int32_t height)
    : EntityWithRect(EntityIndex::PERMANENT_BLOCKER_PIECE) {
    rules_.preventMatch = true;
    rules_.canPlacePiece = false;
    rules_.preventSpread = true;
    rules_.canDestroy = false;
    layer_ = Layer::PIECE;
    MakeRect(width, height);
}

bool Pancake::CanSplashHitByHitType(HitType hitType) const {
    return hit_rules::IsMatchOrRainbow(hitType);
}

HitResult Pancake::Hit(IPlayGameController& controller, Tile& parentTile, HitType, Ability* hitAbility) {
    return CheckHit(controller, parentTile, hitAbility);
}

HitResult Pancake::SplashHit(IPlayGameController& controller, Tile&, HitType hitType, Entity*,
                             Tile& parentTile, Ability* hitAbility) {
    if (!CanSplashHitByHitType(hitType)) return HitResult::NONE;
    return CheckHit(controller, parentTile, hitAbility);
}

HitResult Pancake::CheckHit(IPlayGameController& controller, Tile& parentTile, Ability* hitAbility) {
    // Once hit, it stays so until the next move resets the match states.
    if (GetMatchState() == MatchState::HIT) return HitResult::PREVENT;
    // Comes after the guard, so a hit that was turned away adds no resistance.
    if (hitAbility) AddResistanceFromAbility(controller, hitAbility);
    // Marked before the blocker is sent: if that hit led back here, the guard would answer PREVENT
    // instead of sending another. Should no blocker be created, the pancake still counts as hit.
    SetMatchState(MatchState::HIT);
    if (auto blocker = controller.CreateEntity(EntityIndex::FIXED_BLOCKER_PIECE))
        controller.SendHitEntity(parentTile, *blocker, HitType::NONE);
    return {true, false, true};
}

}  // namespace custom
