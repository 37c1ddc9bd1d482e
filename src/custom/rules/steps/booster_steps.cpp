/*
 * Places boosters on tiles that hold a normal piece, either from a queue or as a win-streak
 * reward. For the queue, Create picks the tiles, GetCreateEntity settles the colour, CreateBooster
 * starts the conversion and awaits the game's hook, and AfterCreateBooster takes the booster off
 * the queue. The free and dragon steps put their own CreateBooster and OnCreateBooster into that
 * path. CheckWinStreakBoosterStep goes its own way: it swaps entities on the tiles directly,
 * reports them to the view together and then drops the reward.
 */
#include "custom/rules/steps/booster_steps.h"

#include <algorithm>
#include <stdexcept>

#include "custom/rules/entities/pieces.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/utility/collections.h"
#include "foundation/utility/random.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/board_tasks.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/color_groups.h"

namespace custom {

using namespace kestrova;

namespace {

// A RANDOM colour becomes the colour of the piece the booster lands on.
void TakeColourOfPiece(Entity& booster, const Tile& tile) {
    auto* coloured = dynamic_cast<IColor*>(&booster);
    // A booster whose colour is already settled, NO_COLOR included, leaves here, so a tile without
    // a piece is an error only for a RANDOM one.
    if (!coloured || coloured->GetColor() != ColorIndex::RANDOM) return;
    const Entity* piece = tile.Piece();
    if (!piece) throw std::runtime_error(CustomCheckBoosterStep::kNoPieceMessage);
    coloured->SetColor(piece->GetColor());
}

}  // namespace

// The boosters are cloned rather than shared, because a queued entity is itself recoloured and put
// on the board; a shared one would carry one board's changes into another's queue.
CustomCheckBoosterStep::CustomCheckBoosterStep(const CustomCheckBoosterStep& other) : AfterMatchStep(other) {
    for (const auto& booster : other.boosterEntities)
        boosterEntities.push_back(booster->Clone());
}

host::Task<StepResult> CustomCheckBoosterStep::Activate(IPlayGameController& controller, bool) {
    // Most moves queue no booster: those make no routine.
    if (!CanCreate(controller)) return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    return CreateQueued(controller);
}

host::Task<StepResult> CustomCheckBoosterStep::CreateQueued(IPlayGameController& controller) {
    co_await Create(controller, CreateBoosterReason::BOOSTER_STEP);
    co_return StepResult::FINISHED;
}

// GetCreateEntity only reads the front of the queue, so this must run between two placements, or
// the same entity would be placed twice. SetWaits gets true once the queue is empty.
host::Task<> CustomCheckBoosterStep::AfterCreateBooster(host::CancellationToken) {
    if (!boosterEntities.empty()) boosterEntities.erase(boosterEntities.begin());
    SetWaits(boosterEntities.empty());
    return host::Task<>::Done();
}

// The queue must not be empty. The entity returned is the queued one itself, not a clone, and it
// takes its colour while the tile still holds the piece to be replaced.
host::Ref<Entity> CustomCheckBoosterStep::GetCreateEntity(IPlayGameController&, Tile& tile) {
    host::Ref<Entity> booster = boosterEntities.front();
    TakeColourOfPiece(*booster, tile);
    return booster;
}

void CustomCheckBoosterStep::AddStartBooster(BoosterIndex boosterIndex) {
    switch (boosterIndex) {
        case BoosterIndex::START_WITH_LINE_PIECE: {
            // The upper bound is exclusive, so the draw is 0 for horizontal or 1 for vertical.
            const bool horizontal = foundation::SharedRandom().Next(0, 2) == 0;
            boosterEntities.push_back(host::MakeRef<CustomLinePiece>(
                ColorIndex::NO_COLOR, horizontal ? LineDirection::HORIZONTAL : LineDirection::VERTICAL));
            break;
        }
        case BoosterIndex::START_WITH_BOMB_PIECE:
            boosterEntities.push_back(host::MakeRef<CustomBombPiece>(ColorIndex::NO_COLOR));
            break;
        case BoosterIndex::START_WITH_RAINBOW_PIECE:
            // RANDOM stands until the landing tile is known, when GetCreateEntity replaces it with
            // the colour of the piece there.
            boosterEntities.push_back(host::MakeRef<CustomRainbowPiece>(ColorIndex::RANDOM));
            break;
        default:
            break;
    }
    SetWaits(boosterEntities.empty());
}

bool CustomCheckBoosterStep::CanCreateBooster(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::NORMAL_PIECE) && !tile.HasEntity(EntityIndex::BLOCKER_LOCK);
}

host::Task<> CustomCheckBoosterStep::Create(IPlayGameController& controller, CreateBoosterReason reason) {
    TileList suitable;
    for (const auto& tile : controller.PlayingTiles())
        if (tile && CanCreateBooster(*tile)) suitable.push_back(tile);
    // At random among equals, with the app's generator rather than the level's; the pieces of the
    // smallest groups first, and those without a known group before all others.
    TileList candidates = foundation::Shuffle(suitable);
    // A board without group hints regroups only for a reader that asks.
    if (!controller.KeepsGroupHints()) RegroupPlayingTiles(controller);
    // The size -1 stands for no known group and sorts before every real count: tiles with groups
    // of 5, none and 2 come out as none, 2, 5.
    const auto groupSize = [](const host::Ref<Tile>& tile) {
        return tile->CachedColorConnectedTiles()
                   ? static_cast<long>(tile->CachedColorConnectedTiles()->Count())
                   : -1L;
    };
    // The sort must be stable, or the shuffled order among tiles of equal group size would be
    // lost.
    std::ranges::stable_sort(candidates, {}, groupSize);

    std::vector<host::Task<>> placements;
    // Placements are collected without waiting for one before starting the next, and are awaited
    // together at the end. Each takes its tile out of the candidates, so no tile gets two boosters
    // in one run. When the tiles run out first, the rest stay queued: three boosters and two tiles
    // leave at least one for a later run.
    while (CanCreate(controller) && !candidates.empty()) {
        const host::Ref<Tile> tile = candidates.front();
        host::Ref<Entity> entity = GetCreateEntity(controller, *tile);
        placements.push_back(CreateBooster(*tile, controller, std::move(entity), reason));
        candidates.erase(candidates.begin());
        co_await AfterCreateBooster(controller.CancellationToken());
    }
    co_await host::WhenAll(std::move(placements));
}

host::Ref<Entity> CustomCheckBoosterStep::PreviousEntity(const Tile& tile, const Entity& entity) {
    return host::RefOf(tile.GetEntity(entity.GetLayer()));
}

// The answer depends on the colour at the moment of asking, so the colour must be settled first. A
// booster that took a piece's colour gives true; one left at NO_COLOR, or one without a colour
// interface, gives false.
bool CustomCheckBoosterStep::IgnoreMission(const Entity& entity) {
    const auto* coloured = dynamic_cast<const IColor*>(&entity);
    return coloured && coloured->GetColor() != ColorIndex::NO_COLOR;
}

void CustomCheckBoosterStep::StartConvert(Tile& tile, IPlayGameController& controller,
                                          const host::Ref<Entity>& entity) {
    // The conversion is handed to the board and not awaited here; callers go on to await the
    // game's hook while it runs.
    StartOnBoard(controller, play_tile::Convert(tile, controller, entity, IgnoreMission(*entity)));
}

host::Task<> CustomCheckBoosterStep::CreateBooster(Tile& tile, IPlayGameController& controller,
                                                   host::Ref<Entity> entity, CreateBoosterReason reason) {
    // Read before the conversion starts, while the tile still holds what the booster replaces. The
    // routine keeps its own references to both entities, so they outlast the wait on the hook.
    const host::Ref<Entity> previous = PreviousEntity(tile, *entity);
    StartConvert(tile, controller, entity);
    co_await OnCreateBooster(controller, tile, *entity, previous, reason);
}

host::Task<> CustomCheckBoosterStep::OnCreateBooster(IPlayGameController& controller, Tile& tile,
                                                     Entity& entity, host::Ref<Entity> previousEntity,
                                                     CreateBoosterReason reason) {
    auto* game = CustomPlayGameController::From(controller);
    if (!game) return host::Task<>::Done();
    return game->OnCreateReadyBooster(tile, entity, std::move(previousEntity), reason);
}

host::Task<> CustomCheckFreeBoosterStep::CreateBooster(Tile& tile, IPlayGameController& controller,
                                                       host::Ref<Entity> entity, CreateBoosterReason reason) {
    // The replaced entity is noted before the opening hook is awaited, and the conversion starts
    // only after that hook has completed.
    const host::Ref<Entity> previous = PreviousEntity(tile, *entity);
    if (auto* game = CustomPlayGameController::From(controller))
        co_await game->OnBeforeCreateFreeBooster(tile);
    StartConvert(tile, controller, entity);
    co_await OnCreateBooster(controller, tile, *entity, previous, reason);
}

host::Task<> CustomCheckFreeBoosterStep::OnCreateBooster(IPlayGameController& controller, Tile& tile,
                                                         Entity& entity, host::Ref<Entity> previousEntity,
                                                         CreateBoosterReason reason) {
    auto* game = CustomPlayGameController::From(controller);
    if (!game) return host::Task<>::Done();
    return game->OnCreateFreeBooster(tile, entity, std::move(previousEntity), reason);
}

host::Task<> CustomCheckDragonBoosterStep::CreateBooster(Tile& tile, IPlayGameController& controller,
                                                         host::Ref<Entity> entity,
                                                         CreateBoosterReason reason) {
    // The step remembers the controller it last placed for, so a further call with the same one
    // ends without placing anything; another controller gets its own placement.
    if (cachedController.Get() == &controller) co_return;
    cachedController = &controller;
    // The task is held instead of awaited at once, so that the code below can choose between
    // waiting for its end and waiting for a limited time.
    host::Task<> placement = CreateDragonBoosterAsync(tile, controller, std::move(entity), reason);
    if (!winStreak || winStreak->CurrentWinStreak() <= 0) {
        co_await placement;
        co_return;
    }
    // While a streak runs, its reward follows soon: the placement goes on beside the later steps.
    host::Task<> timeout =
        host::DelayTask(kStreakWait, host::TimeKind::Scaled, controller.CancellationToken());
    // Looks once a frame and stops at whichever ends first, so a quick placement does not use up
    // the whole of kStreakWait.
    while (!placement.IsDone() && !timeout.IsDone())
        co_await host::NextFrame(controller.CancellationToken());
    // A placement still running is moved to the board, which carries it on after this routine has
    // returned.
    if (!placement.IsDone()) StartOnBoard(controller, std::move(placement));
}

host::Task<> CustomCheckDragonBoosterStep::CreateDragonBoosterAsync(Tile& tile,
                                                                    IPlayGameController& controller,
                                                                    host::Ref<Entity> entity,
                                                                    CreateBoosterReason reason) {
    const host::Ref<Entity> previous = PreviousEntity(tile, *entity);
    StartConvert(tile, controller, entity);
    co_await OnCreateBooster(controller, tile, *entity, previous, reason);
}

host::Task<> CustomCheckDragonBoosterStep::OnCreateBooster(IPlayGameController& controller, Tile& tile,
                                                           Entity& entity, host::Ref<Entity> previousEntity,
                                                           CreateBoosterReason reason) {
    auto* game = CustomPlayGameController::From(controller);
    if (!game) return host::Task<>::Done();
    return game->OnCreateDragonBooster(tile, entity, std::move(previousEntity), reason);
}

host::Task<StepResult> CheckWinStreakBoosterStep::Activate(IPlayGameController& controller, bool) {
    // Without a reward to place (most moves: it goes once placed) no routine is made.
    if (!CanCreate(controller)) return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    return CreateReward(controller);
}

host::Task<StepResult> CheckWinStreakBoosterStep::CreateReward(IPlayGameController& controller) {
    co_await Create(controller);
    // Dropped only after Create has finished, since Create reads the reward throughout. From then
    // on CanCreate answers false, so the reward is placed once.
    winStreakReward.reset();
    SetWaits(true);
    co_return StepResult::FINISHED;
}

bool CheckWinStreakBoosterStep::CanCreate(IPlayGameController& controller) const {
    if (!winStreakReward || winStreakReward->streakCount == 0) return false;
    // A streak of one goes ahead without counting tiles, and Create then places what fits. A
    // longer streak needs a tile for each booster: with three boosters and two suitable tiles the
    // answer is false, and the reward is kept for a later move.
    if (winStreakReward->streakCount == 1) return true;
    const auto suitable = std::ranges::count_if(controller.PlayingTiles(), [](const host::Ref<Tile>& tile) {
        return tile && CanCreateBooster(*tile);
    });
    return suitable >= static_cast<long>(winStreakReward->boosterEntities.size());
}

bool CheckWinStreakBoosterStep::CanCreateBooster(const Tile& tile) {
    // Anything on the lock layer rules the tile out here, whereas the queued boosters' test looks
    // for BLOCKER_LOCK alone.
    return !tile.HasLayer(Layer::LOCK) && tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

host::Task<> CheckWinStreakBoosterStep::Create(IPlayGameController& controller) {
    TileList candidates;
    for (const auto& tile : controller.PlayingTiles())
        if (tile && CanCreateBooster(*tile)) candidates.push_back(tile);
    WinStreakBoosterInfo info;
    info.moveCount = winStreakReward->moveCount;
    info.streakCount = winStreakReward->streakCount;
    for (const auto& booster : winStreakReward->boosterEntities) {
        // Boosters left over when the tiles run out are not placed, and CreateReward drops them
        // with the reward.
        if (candidates.empty()) break;
        const int at = foundation::SharedRandom().Next(0, static_cast<int>(candidates.size()));
        const host::Ref<Tile> tile = candidates[static_cast<std::size_t>(at)];
        host::Ref<Entity> entity = GetCreateEntity(controller, *tile, *booster);
        host::Ref<Entity> previous = CreateBooster(*tile, entity);
        candidates.erase(candidates.begin() + at);
        info.createdBoosterInfos.emplace_back(tile, std::move(entity), std::move(previous));
    }
    // The boosters are already on their tiles by now, so a board without such a view ends in the
    // same state and has nothing to wait for.
    if (auto* view = dynamic_cast<IWinStreakRewardView*>(controller.View()))
        co_await view->OnCreateWinStreakReward(std::move(info));
}

host::Ref<Entity> CheckWinStreakBoosterStep::GetCreateEntity(IPlayGameController& controller, Tile& tile,
                                                             const Entity& boosterEntity) const {
    // The reward's own entity stays untouched, as only the clone is coloured and placed. The
    // colour has to be taken before CreateBooster removes the piece it comes from.
    host::Ref<Entity> booster = boosterEntity.Clone();
    TakeColourOfPiece(*booster, tile);
    if (dynamic_cast<CustomLinePiece*>(booster.Get())) booster->OnCreateAfterLoad(controller, tile);
    return booster;
}

host::Ref<Entity> CheckWinStreakBoosterStep::CreateBooster(Tile& tile, const host::Ref<Entity>& entity) {
    host::Ref<Entity> previous = host::RefOf(tile.GetEntity(entity->GetLayer()));
    // The old entity leaves its layer before the new one is set there. The reference returned
    // keeps it available for the view's report after its removal.
    if (previous) tile.RemoveEntity(previous.Get());
    tile.SetEntitySilently(entity, true, false);
    return previous;
}

}  // namespace custom
