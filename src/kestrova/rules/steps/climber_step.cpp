/*
 * Moves climbers up their columns in one pass after a move. CheckClimberStep::Activate gathers the
 * tiles where columns begin, lets the top strategy deal with climbers that can rise no further,
 * then runs the rise strategy and last the change strategy. The strategies work on the same board
 * one after another, so their order decides which climbers each of them finds. Rising and changing
 * also hand back tasks, which Activate awaits together before it reports the step finished.
 */
#include "kestrova/rules/steps/climber_step.h"

#include <deque>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/steps/step_utility.h"

namespace kestrova {

namespace {

// Accepts null, so callers can pass neighbour links without testing them first.
bool IsMovableClimberTile(const Tile* tile) {
    return tile && tile->Piece() && !tile->IsLocked() && tile->CanMove() &&
           tile->HasEntity(EntityIndex::CLIMBER_PIECE);
}

void SwapUp(IPlayGameController& controller, std::vector<host::Task<>>& tasks, Tile& climberTile,
            Tile* target) {
    // With no target, a wall between or no space, no task is added: the climber stays and the
    // caller is not told.
    if (!target || HasWall(climberTile, *target) || !HasSpace(controller, *target, climberTile)) return;
    tasks.push_back(InteractionHelper::SwapAsync(controller, climberTile, *target, SwapReason::CLIMBER));
}

// Nothing but creators, pass-through tiles and the edge lies above it.
bool IsEndReachedMoveableClimber(const Tile& tile) {
    if (!IsMovableClimberTile(&tile)) return false;
    std::deque<const Tile*> queue{&tile};
    while (!queue.empty()) {
        const Tile* current = queue.front();
        queue.pop_front();
        for (const Tile* rise : current->RiseDirectionTiles()) {
            // A missing neighbour or a creator ends this branch as open, while a tile that cannot
            // be passed on any branch makes the whole answer false. With no rise tiles at all the
            // loop runs dry at once and the climber counts as being at the top.
            if (!rise || rise->HasCreator()) continue;
            if (!rise->CanPassThrough()) return false;
            queue.push_back(rise);
        }
    }
    return true;
}

// Searches down through pass-through tiles, so a climber two tiles below still counts when the
// tile between lets it through. Visited tiles are not remembered; the limit of 1000 steps ends the
// search with false if the links run in a circle.
bool HasAdjacentMovableClimber(const Tile& tile) {
    std::deque<const Tile*> queue{&tile};
    for (std::size_t steps = 0; !queue.empty() && steps < 1000; ++steps) {
        const Tile* current = queue.front();
        queue.pop_front();
        for (const Tile* below : current->DropDirectionTilesInARow()) {
            if (IsMovableClimberTile(below)) return true;
            if (below && below->CanPassThrough()) queue.push_back(below);
        }
    }
    return false;
}

// The new climber's tile stays locked while the view shows it.
host::Task<> ShowClimber(IPlayGameController& controller, host::Ref<Entity> entity, Tile& tile) {
    // Locked before the first wait and unlocked by the destructor, which runs both when the
    // coroutine ends and when it is destroyed while waiting. The entity comes in by value, so the
    // coroutine holds its own reference meanwhile.
    tile.Lock();
    struct Release {
        Tile& tile;
        ~Release() { tile.Unlock(); }
    } release{tile};
    if (auto* view = controller.View()) co_await view->OnMakeEntity(tile, *entity, MakeEntityReason::CLIMBER);
}

}  // namespace

// Take a column that reads P, A, B from the top, with A and B climbers. A swaps with P, giving A,
// P, B; then B swaps with P, giving A, B, P. Going from the bottom up, B would trade places with A
// first and then rise again, while A gained nothing.
std::vector<host::Task<>> IClimberRiseStrategy::RiseClimbers(IPlayGameController& controller,
                                                             const TileList& startTiles) {
    std::vector<host::Task<>> tasks;
    for (const auto& start : startTiles) {
        // Each column from the top down, so every climber of a stack rises by one tile.
        std::size_t guard = 0;
        // The guard ends the walk after about as many steps as the board has tiles, so drop links
        // that form a loop cannot hang it. Only the first drop tile is followed.
        for (Tile* current = start.Get(); current && guard <= controller.Tiles().size(); ++guard) {
            RiseClimber(controller, tasks, *current);
            current = current->DropDirectionTiles().empty() ? nullptr : current->DropDirectionTiles().front();
        }
    }
    return tasks;
}

void ClimberRiseImpassableWallStrategy::RiseClimber(IPlayGameController& controller,
                                                    std::vector<host::Task<>>& tasks, Tile& climberTile) {
    if (climberTile.IsLocked() || !climberTile.Piece() || climberTile.RiseDirectionTiles().empty() ||
        !climberTile.HasEntity(EntityIndex::CLIMBER_PIECE) || !climberTile.CanMove())
        return;
    // The first rise tile that can move is the only one tried. If SwapUp then refuses it because
    // of a wall or lack of space, the climber stays put and the remaining rise tiles are not
    // considered.
    for (Tile* rise : climberTile.RiseDirectionTiles()) {
        if (rise && rise->CanMove()) {
            SwapUp(controller, tasks, climberTile, rise);
            return;
        }
    }
}

// Breadth first, so the movable tile found is one with the fewest pass-through tiles in between.
// The list of seen tiles keeps a tile from being queued twice where paths meet or loop.
void ClimberRisePassThroughStrategy::RiseClimber(IPlayGameController& controller,
                                                 std::vector<host::Task<>>& tasks, Tile& climberTile) {
    if (!IsMovableClimberTile(&climberTile) || climberTile.RiseDirectionTiles().empty()) return;
    std::deque<Tile*> queue{&climberTile};
    std::vector<Tile*> seen{&climberTile};
    while (!queue.empty()) {
        Tile* current = queue.front();
        queue.pop_front();
        for (Tile* rise : current->RiseDirectionTiles()) {
            if (!rise || std::find(seen.begin(), seen.end(), rise) != seen.end()) continue;
            // Asked before CanMove, so a tile that is both passable and movable is passed, not
            // swapped with.
            if (rise->CanPassThrough()) {
                seen.push_back(rise);
                queue.push_back(rise);
            } else if (rise->CanMove()) {
                SwapUp(controller, tasks, climberTile, rise);
                return;
            }
        }
    }
}

void ClimberTopRandomNormalStrategy::HandleTopClimbers(IPlayGameController& controller) {
    // Iterates over a copy of the tile list, because the loop body replaces and destroys entities
    // on the board.
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile || !IsEndReachedMoveableClimber(*tile)) continue;
        if (HasAdjacentMovableClimber(*tile)) {
            auto piece = controller.CreateEntity(EntityIndex::NORMAL_PIECE);
            if (auto* colored = dynamic_cast<IColor*>(piece.Get()))
                colored->SetColor(ColorCalculator::CalculateRandomColor(controller, nullptr));
            // If no normal piece could be created, the climber stays as it is.
            if (piece) tile->SetEntity(piece, true, false);
        } else {
            tile->DestroyEntity(tile->Piece(), HitType::NONE, true, false);
        }
    }
}

bool ClimberChangePieceStrategy::IsChangablePiece(const Entity& piece) const {
    return piece.Index() == EntityIndex::NORMAL_PIECE;
}

// Collects unlocked changer tiles whose piece may change, shuffles them, then converts from the
// front until the spawn rule refuses.
std::vector<host::Task<>> ClimberChangePieceStrategy::ChangeClimbers(IPlayGameController& controller) {
    std::vector<host::Task<>> tasks;
    TileList candidates;
    for (const auto& tile : controller.PlayingTiles())
        if (!tile->IsLocked() && tile->Piece() && tile->HasEntity(EntityIndex::CLIMBER_CHANGER) &&
            !tile->PreventClimberChange() && IsChangablePiece(*tile->Piece()))
            candidates.push_back(tile);
    // This climber serves only to look up the spawn rule and is never placed; the ones placed come
    // from rule->Spawn.
    auto climber = controller.CreateEntity(EntityIndex::CLIMBER_PIECE);
    auto* rule = climber
                     ? dynamic_cast<SpawnPieceGlobalSetting*>(controller.GetSpawnPieceGlobalSetting(*climber))
                     : nullptr;
    if (!rule) return tasks;  // no spawn rule for climbers: no draw, no change
    // Draws one random number per candidate whatever the rule allows later: with five candidates
    // and room for two climbers, five draws are used and two pieces change. Altering the filter
    // above therefore shifts the later draws of the seeded sequence.
    candidates = ShuffleBySeededKeys(std::move(candidates), controller.Random());
    for (const auto& tile : candidates) {
        // Asked again before each spawn, since the previous one may have used up what the rule
        // permits.
        if (!rule->CanSpawn(controller)) break;
        tasks.push_back(Spawn(controller, rule->Spawn(controller), *tile));
    }
    return tasks;
}

host::Task<> ClimberChangePieceStrategy::Spawn(IPlayGameController& controller, host::Ref<Entity> entity,
                                               Tile& tile) {
    // Tested before the old piece is destroyed, so a failed spawn leaves the tile untouched.
    if (!entity) return host::Task<>::Done();
    if (Entity* piece = tile.Piece())
        play_tile::DestroyEntityWithAbility(tile, controller, *piece, HitType::NONE);
    tile.SetEntity(entity, false, false);
    return ShowClimber(controller, std::move(entity), tile);
}

// The top strategy may stay null and is tested in Activate; the other two are filled in here and
// called there without a test.
CheckClimberStep::CheckClimberStep(std::shared_ptr<IClimberHandleTopStrategy> top,
                                   std::shared_ptr<IClimberRiseStrategy> rise,
                                   std::shared_ptr<IClimberChangeStrategy> change)
    : climberHandleTopStrategy(std::move(top)),
      climberRiseStrategy(rise ? std::move(rise) : std::make_shared<ClimberRiseImpassableWallStrategy>()),
      climberChangeStrategy(change ? std::move(change) : std::make_shared<ClimberChangePieceStrategy>()) {}

bool CheckClimberStep::IsValidForStep(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::CLIMBER_PIECE);
}

host::Task<StepResult> CheckClimberStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (timePaused) co_return StepResult::FINISHED;
    TileList startTiles;
    for (const auto& tile : controller.Tiles())
        if (tile && (tile->RiseDirectionTiles().empty() || tile->HasCreator())) startTiles.push_back(tile);
    if (startTiles.empty()) co_return StepResult::FINISHED;
    // Runs before the rise, so a climber that reaches the top in this pass is dealt with in a
    // later one. Likewise, climbers made by ChangeClimbers come after the rise and do not move
    // until a later pass.
    if (climberHandleTopStrategy) climberHandleTopStrategy->HandleTopClimbers(controller);
    std::vector<host::Task<>> tasks = climberRiseStrategy->RiseClimbers(controller, startTiles);
    for (auto& task : climberChangeStrategy->ChangeClimbers(controller))
        tasks.push_back(std::move(task));
    co_await host::WhenAll(std::move(tasks));
    co_return StepResult::FINISHED;
}

}  // namespace kestrova
