#include "custom/rules/abilities/spread_abilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>
#include <vector>

#include "foundation/utility/collections.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

namespace {

constexpr const char* kLog = "Custom";
constexpr double kWavePause = 0.1;

std::string Elapsed(double seconds) {
    const auto whole = static_cast<long long>(seconds);
    return fmt::format("{:02}:{:02}:{:010.7f}", whole / 3600, (whole / 60) % 60,
                       seconds - static_cast<double>(whole - whole % 60));
}

host::Ref<Mission> FindMission(IPlayGameController& controller, const Entity* thrown) {
    for (const auto& mission : controller.Missions())
        if (mission && mission->missionEntity && mission->missionEntity->CompareTo(thrown) == 0)
            return mission;
    return {};
}

bool CanThrowPieceOn(const Tile& tile) {
    if (tile.HasLayer(Layer::LOCK)) return false;
    const Entity* piece = tile.Piece();
    return !piece || piece->Has(EntityTrait::NormalPiece);
}

TileList SharedRandomOrder(TileList candidates) {
    return foundation::Shuffle(candidates);
}

// SharedRandomOrder's first `count`, from the same draws.
TileList SharedRandomFirst(const TileLinks& candidates, std::size_t count) {
    return Owning(foundation::ShuffleFirst(candidates, count));
}

// The waves of one throw, while the ability still wants another (CanSpreadable). `thrown`: the
// first wave has been thrown and landed already, so the loop begins with the pause after it.
template <class SpreadAbility>
host::Task<> RunWaves(host::Ref<SpreadAbility> ability, host::Ref<IPlayGameController> board,
                      TileList targets, bool thrown) {
    IPlayGameController& controller = *board;
    const double started = host::Scheduler::Current().Time().time;
    std::vector<host::Task<>> waves;
    try {
        while (ability->pieceCount > 0) {
            if (!thrown) {
                if (!ability->CanSpreadable(controller)) break;
                // A wave runs up to its first wait at once, so the count is already lowered.
                waves.push_back(ability->CreateSpreadEntities(controller, targets));
            }
            thrown = false;
            const double elapsed = host::Scheduler::Current().Time().time - started;
            if (ability->pieceCount > 0 && elapsed > ability->timeOut) {
                host::LogWarning(kLog, "SpreadPieceAbility.Run: Time Out: {}, {}", Elapsed(elapsed),
                                 ability->pieceCount);
                break;
            }
            co_await host::Delay(kWavePause, host::TimeKind::Scaled, controller.CancellationToken());
            if (controller.CancellationToken().IsCancellationRequested()) break;
        }
        if (ability->pieceCount <= 0) {
            for (auto& wave : waves)
                co_await wave;
            co_return;
        }
    } catch (const std::exception& error) {
        host::LogVerbose(kLog, "SpreadPieceAbility.Run: Exception : {}", error.what());
    }
    // The waves under way land on the board's own.
    for (auto& wave : waves)
        if (!wave.IsDone()) controller.Tasks().Start(std::move(wave));
}

// A throw. Without a view a wave lands as it is thrown, so the first wave is thrown here, and a
// throw that it ends (a spreader throws one entity) ends with it: nothing is left to pause for,
// and no routine waits out the pause after the last wave. Only a throw left short goes on to the
// paced waves.
template <class SpreadAbility>
host::Task<> Throw(SpreadAbility& ability, IPlayGameController& controller, TileList targets) {
    host::Ref<SpreadAbility> self(&ability);
    host::Ref<IPlayGameController> board(&controller);
    if (controller.View()) return RunWaves(std::move(self), std::move(board), std::move(targets), false);
    if (ability.pieceCount <= 0 || !ability.CanSpreadable(controller)) return host::Task<>::Done();
    try {
        host::Task<> wave = ability.CreateSpreadEntities(controller, targets);
        assert(wave.IsDone() && "a wave without a view lands as it is thrown");
        wave.Result();
    } catch (const std::exception& error) {
        host::LogVerbose(kLog, "SpreadPieceAbility.Run: Exception : {}", error.what());
        return host::Task<>::Done();
    }
    if (ability.pieceCount <= 0) return host::Task<>::Done();
    return RunWaves(std::move(self), std::move(board), std::move(targets), true);
}

}  // namespace

// A wave's destinations.

SpreadWave::SpreadWave(host::Ref<Entity> placeholder, TileList tiles)
    : placeholder_(std::move(placeholder)),
      piece_(placeholder_->GetLayer() == Layer::PIECE),
      waiting_(std::move(tiles)) {
    for (const auto& tile : waiting_) {
        if (Entity* held = tile->GetEntity(placeholder_->GetLayer())) {
            removed_.emplace(tile.Get(), host::RefOf(held));
            tile->RemoveEntity(held);
        }
        piece_ ? tile->Lock() : tile->LockDrop();
        tile->AddOrUpdateEntity(placeholder_);
    }
    placeholder_->SetMoving(true);
}

SpreadWave::~SpreadWave() {
    auto rest = std::move(waiting_);
    for (const auto& tile : rest)
        Restore(*tile);
}

bool SpreadWave::Land(Tile& tile) {
    const auto found =
        std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& t) { return t.Get() == &tile; });
    if (found == waiting_.end()) return false;
    host::Ref<Tile> keep = std::move(*found);
    waiting_.erase(found);
    Restore(*keep);
    return true;
}

void SpreadWave::Restore(Tile& tile) {
    placeholder_->SetMoving(false);
    tile.RemoveEntity(placeholder_.Get());
    if (auto it = removed_.find(&tile); it != removed_.end()) tile.AddOrUpdateEntity(it->second);
    piece_ ? tile.Unlock() : tile.UnlockDrop();
}

// Mission entities.

bool CustomSpreadPieceNearbyAbility::CanSpreadable(IPlayGameController& controller) {
    return targetMission && targetMission->missionEntity &&
           controller.GetEntityCountOfMission(*targetMission->missionEntity) <
               targetMission->GetRemainCount(controller);
}

bool CustomSpreadPieceNearbyAbility::CanThrowPiece(const Tile& destTile) const {
    return CanThrowPieceOn(destTile);
}

bool CustomSpreadPieceNearbyAbility::CanThrowBubble(const Tile& destTile, const Entity& throwEntity) const {
    // Asked of every playing tile: any entity will do, so the tile's own layer order is read
    // rather than its list, whose room is a block apart.
    for (const Entity* entity : destTile.Entities().Sorted())
        if (entity->CompareTo(&throwEntity) == 0) return false;
    const Entity* piece = destTile.Piece();
    if (!piece) return true;
    if (!piece->CanDestroy() || destTile.HasLayer(Layer::LOCK)) return false;
    if (piece->Has(EntityTrait::Grouped)) return false;
    if (const IRect* rect = piece->AsRect(); rect && (rect->Width() > 1 || rect->Height() > 1)) return false;
    return true;
}

bool CustomSpreadPieceNearbyAbility::CanThrow(const Tile& destTile, const Entity& throwEntity) const {
    return displayType != 0 ? CanThrowPiece(destTile) : CanThrowBubble(destTile, throwEntity);
}

TileList CustomSpreadPieceNearbyAbility::SetCandidateOrder(TileList candidates, IPlayGameController&) {
    return SharedRandomOrder(std::move(candidates));
}

TileList CustomSpreadPieceNearbyAbility::OrderFirst(const TileLinks& candidates, std::size_t count,
                                                    IPlayGameController&) {
    return SharedRandomFirst(candidates, count);
}

host::Task<> CustomSpreadPieceNearbyAbility::Run(IPlayGameController& controller, TileList targets) {
    if (!targetMission) targetMission = FindMission(controller, createEntity.Get());
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    return Throw(*this, controller, std::move(targets));
}

host::Task<> CustomSpreadPieceNearbyAbility::CreateSpreadEntities(IPlayGameController& controller,
                                                                  TileList targets) {
    TileList tiles = SearchDestination(controller, pieceCount, targets);
    if (tiles.empty()) return host::Task<>::Done();
    pieceCount -= static_cast<int>(tiles.size());
    host::LogVerbose(kLog, "CreateSpreadEntities: {}: remain: {}", tiles.size(), pieceCount);
    if (!controller.View()) {
        // Each destination lands at once, in order: nothing flies, so no placeholder holds it.
        for (const auto& tile : tiles)
            OnTileComplete(controller, *tile);
        return host::Task<>::Done();
    }
    // The wave takes its copy of the destinations before the list is handed on.
    auto wave = host::MakeRef<SpreadWave>(createEntity, tiles);
    return ShowWave(controller, std::move(targets), std::move(tiles), std::move(wave));
}

host::Task<> CustomSpreadPieceNearbyAbility::ShowWave(IPlayGameController& controller, TileList targets,
                                                      TileList tiles, host::Ref<SpreadWave> wave) {
    co_await controller.View()->OnPrepareAbility(*this, targets, tiles, [](Tile&) {});
    co_await SpreadAsync(controller, std::move(targets), std::move(tiles), wave);
}

host::Task<> CustomSpreadPieceNearbyAbility::SpreadAsync(IPlayGameController& controller, TileList targets,
                                                         TileList affectedTiles, host::Ref<SpreadWave> wave) {
    if (IPlayGameView* view = controller.View()) {
        host::Ref<CustomSpreadPieceNearbyAbility> self(this);
        host::Ref<IPlayGameController> board(&controller);
        co_await view->OnSpreadPiece(
            *targets.at(0), affectedTiles, *createEntity,
            [self, board, wave](Tile& tile) { self->OnTileComplete(*board, tile, *wave); });
    }
    while (!wave->Waiting().empty())
        OnTileComplete(controller, *wave->Waiting().front(), *wave);
}

void CustomSpreadPieceNearbyAbility::OnTileComplete(IPlayGameController& controller, Tile& tile,
                                                    SpreadWave& wave) {
    host::Ref<Tile> keep = host::RefOf(&tile);
    if (wave.Land(tile)) OnTileComplete(controller, tile);
}

void CustomSpreadPieceNearbyAbility::OnTileComplete(IPlayGameController& controller, Tile& tile) {
    // The landing changes the tile, checked from here on (with a view the wave's release of the
    // destination has checked it already).
    tile.SetChecked(true);
    if (tile.HasLayer(Layer::COVER)) tile.DestroyEntityForce(Layer::COVER, false, false);
    host::Ref<Entity> copy = createEntity->Clone();
    copy->OnCreateInGame(controller);
    // Whatever lay on the copy's layer goes without counting for any mission.
    tile.SetEntity(copy, true, true);
}

// Clouds.

bool CustomSpreadCloudAbility::CanThrow(const Tile& destTile, const Entity&) const {
    return CanThrowPieceOn(destTile);
}

TileList CustomSpreadCloudAbility::SetCandidateOrder(TileList candidates, IPlayGameController&) {
    return SharedRandomOrder(std::move(candidates));
}

TileList CustomSpreadCloudAbility::OrderFirst(const TileLinks& candidates, std::size_t count,
                                              IPlayGameController&) {
    return SharedRandomFirst(candidates, count);
}

host::Task<> CustomSpreadCloudAbility::Run(IPlayGameController& controller, TileList targets) {
    if (!targetMission) targetMission = FindMission(controller, createEntity.Get());
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    return Throw(*this, controller, std::move(targets));
}

}  // namespace custom
