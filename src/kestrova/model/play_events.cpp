// The play controller's notifications and score. Every report fans out in one fixed order: the
// entities and tiles, the score, the level's missions that hear it (in the list's order), the camera
// section's missions that hear it, the subscribers of the board's events (states and steps in the
// table's order), the listeners of the controller's own bus, the view.

#include <cassert>

#include "host/core/task.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/play_game_controller.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/tile_trait_index.h"
#include "kestrova/model/util/editor_logger.h"

namespace kestrova {

using Report = MissionEvents::Report;

namespace {

// Entity::HitScore, read from the table in line: every hit of a move asks it.
std::int32_t HitScoreOf(const EntityScoreManager* scores, const Entity& entity) {
    return scores ? scores->GetHitScore(entity.Index()) : 0;
}

}  // namespace

// Here, beside the one report that asks it, so that a destroy's walk of the missions counts the
// plain ways in line.
MissionResult Mission::CountDestroy(Tile& tile, Entity& entity) {
    switch (destroys_.way) {
        case DestroyWay::Holds: {
            const bool counts = missionEntity && entity.IsValidMission(&tile, *missionEntity);
            assert((counts ? MissionResult::ACHIEVED : MissionResult::NONE) == OnDestroyEntity(tile, entity));
            return counts ? MissionResult::ACHIEVED : MissionResult::NONE;
        }
        case DestroyWay::CountsDown: {
            GoalParameter* record = destroys_.goal->get();
            if (!record || record->goal < 1 || !missionEntity ||
                !entity.IsValidMission(&tile, *missionEntity))
                return MissionResult::NONE;
            record->goal -= 1;
            return MissionResult::ACHIEVED;
        }
        case DestroyWay::Asked:
            break;
    }
    return OnDestroyEntity(tile, entity);
}

void PlayGameController::SendCreateEntity(Tile& tile, Entity& entity, bool isLoading, bool ignoreMission) {
    if (!isLoading) entity.OnCreateInGame(*this, tile);
    if (!ignoreMission) {
        AddScoreWithTile(entity.CreateScore(services_->EntityScores()), &tile, &entity);
        TellMissions(Report::Create, &tile, &entity,
                     [&](Mission& mission) { return mission.OnCreateEntity(tile, entity); });
        TellCameraMissions(Report::Create, [&](Mission& mission) { mission.OnCreateEntity(tile, entity); });
    }
    ListedEvents().TellCreate(entity);
    if (view_) view_->OnCreateEntity(tile, entity);
}

void PlayGameController::SendHitEntity(Tile& tile, Entity& entity, HitType) {
    AddScoreWithTile(HitScoreOf(services_->EntityScores(), entity), &tile, &entity);
    TellMissions(Report::Hit, &tile, &entity,
                 [&](Mission& mission) { return mission.OnHitEntity(tile, entity); });
    TellCameraMissions(Report::Hit, [&](Mission& mission) { mission.OnHitEntity(tile, entity); });
    ListedEvents().TellHit(entity);
}

// Only the view's part waits: the rest is told at once, without a coroutine, and a failure is the
// returned task's, as it would be a coroutine's.
host::Task<> PlayGameController::SendDestroyEntity(Tile& tile, Entity& entity, bool ignoreMission,
                                                   bool ignoreEffect, HitType hitType) try {
    // Held while they are told, as a coroutine's frame would hold them: the entity is taken off
    // every tile below, yet shown by the view after.
    const host::Ref<PlayGameController> self(this);
    const host::Ref<Tile> keepTile(&tile);
    host::Ref<Entity> keep(&entity);
    if (destroysTold_) OnDestroyTold(tile, entity, ignoreMission);
    TellDestroyed(tile, entity, ignoreMission, hitType, entity.AsRect() != nullptr);
    if (!view_) return host::Task<>::Done();
    return ShowDestroy(tile, std::move(keep), ignoreEffect);
} catch (...) {
    return host::Task<>::FromError(std::current_exception());
}

DestroyProgress PlayGameController::SendHitAndDestroy(Tile& tile, Entity& entity, HitType hitType) {
    assert(!view_ && "a view shows the hit before the destroy goes on");
    PlayGameController::SendHitEntity(tile, entity, hitType);
    if (!entity.CanDestroy()) return DestroyProgress::Refused;
    entity.OnBeforeDestroy(*this);
    if (entity.ability) return DestroyProgress::AbilityDue;
    // A tile that holds no multi-tile piece does not hold the entity as one: asked before the
    // entity leaves, this spares a plain piece the question.
    const bool mayCover = tile.Entities().AnyRect();
    if (!tile.RemoveEntity(&entity)) {
        WarnNotRemoved(tile, entity);
        return DestroyProgress::Refused;
    }
    if (entity.GetMatchState() == MatchState::DESTROYED) return DestroyProgress::Refused;
    entity.SetMatchState(MatchState::DESTROYED);
    if (destroysTold_) OnDestroyTold(tile, entity, false);
    assert(mayCover || entity.AsRect() == nullptr);
    TellDestroyed(tile, entity, false, hitType, mayCover && entity.AsRect() != nullptr);
    return DestroyProgress::Destroyed;
}

void PlayGameController::WarnNotRemoved(const Tile& tile, const Entity& entity) const {
    if (entity.Index() != EntityIndex::MYSTERY_PIECE && services_->logger.WarningEnabled())
        EditorLogger::LogWarning("Cannot Remove Entity: " + tile.ToString() + ", " + entity.ToString());
}

void PlayGameController::TellDestroyed(Tile& tile, Entity& entity, bool ignoreMission, HitType hitType,
                                       bool covers) {
    // The board's tiles are fixed during play. Told, in board order, are the tiles that can hold
    // the entity (its own, and for a multi-tile entity those that hold one) and those whose
    // entities are told of it (every destroy's listeners, and its kindred's where it is of them);
    // each is held while it reacts. The next tile is looked up after each reaction, so one that a
    // reaction gave a listener further on hears too.
    const TileTraitIndex::Keys told =
        EntityListWithCache::HeardBy(entity) | (covers ? TileTraitIndex::kMultiTile : 0);
    assert(HeldOnlyWhereTold(entity, PlaceOf(tile), covers));
    // Most destroys reach only their own tile, which has already let the entity go and holds no
    // listener: it is passed over without a call, and as nothing reacted the next listening place
    // found stands. Where no other tile listens either, nothing is walked.
    std::size_t listening = traitIndex_.Next(tiles_, changes_.Get(), told, 0);
    if (listening != TileTraitIndex::kNone || tile.ReactsToDestroyOf(entity)) {
        const std::size_t own = PlaceOf(tile);
        for (std::size_t from = 0;;) {
            const bool atOwn = own != TileTraitIndex::kNone && own >= from && own < listening;
            const std::size_t at = atOwn ? own : listening;
            if (at == TileTraitIndex::kNone) break;
            from = at + 1;
            if (atOwn && !tile.ReactsToDestroyOf(entity)) continue;
            if (const host::Ref<Tile> hold = tiles_[at]) hold->OnDestroyEntities(*this, tile, entity);
            listening = traitIndex_.Next(tiles_, changes_.Get(), told, from);
        }
    }
    if (!ignoreMission) {
        // A matched piece's destroy score was counted with its match.
        if (!entity.didCalculatedScore)
            AddScoreWithTile(CalculateScoreByHitType(entity, hitType), &tile, &entity);
        TellMissions(Report::Destroy, &tile, &entity,
                     [&](Mission& mission) { return mission.CountDestroy(tile, entity); });
        TellCameraMissions(Report::Destroy, [&](Mission& mission) { mission.CountDestroy(tile, entity); });
    }
    ListedEvents().TellDestroy(tile, entity);
    if (!entity.comingFlyAways.empty()) {
        const auto flyAways = entity.comingFlyAways;
        for (const auto& flyAway : flyAways)
            if (flyAway) flyAway->OnDestroyEntity(*this);
    }
}

void PlayGameController::FollowCameraMissions() {
    cameraMissionEvents_.Follow(currentCamera_->missions);
}

host::Task<> PlayGameController::ShowDestroy(Tile& tile, host::Ref<Entity> entity, bool ignoreEffect) {
    ScopedTileLock lock(tile, ScopedTileLock::Kind::Drop);
    co_await view_->OnDestroyEntity(tile, *entity, ignoreEffect);
}

std::size_t PlayGameController::PlaceOf(const Tile& tile) const {
    const int place = GetIndex(tile.X(), tile.Y());
    if (place < 0 || static_cast<std::size_t>(place) >= tiles_.size() ||
        tiles_[static_cast<std::size_t>(place)].Get() != &tile)
        return TileTraitIndex::kNone;  // not one of this board's tiles
    return static_cast<std::size_t>(place);
}

bool PlayGameController::HeldOnlyWhereTold(const Entity& entity, std::size_t own, bool covers) const {
    for (std::size_t place = 0; place < tiles_.size(); ++place) {
        const Tile* each = tiles_[place].Get();
        if (!each || place == own || each->HearsDestroyOf(entity) || (covers && each->Entities().AnyRect()))
            continue;
        if (each->GetEntity(entity.GetLayer()) == &entity) return false;
    }
    return true;
}

int PlayGameController::CalculateScoreByHitType(Entity& entity, HitType) {
    if (entity.didCalculatedScore) return 0;
    entity.didCalculatedScore = true;
    return entity.DestroyScore(services_->EntityScores());
}

host::Ref<Entity> PlayGameController::CreateEntity(EntityIndex index) {
    TellCreateEntity(index);
    return GameController::CreateEntity(index);
}

void PlayGameController::AddScoreWithList(int addedScore, const TileList* tiles, Entity* entity) {
    if (addedScore < 1) return;
    TellMissions(Report::Score, nullptr, nullptr,
                 [&](Mission& mission) { return mission.OnScore(addedScore); });
    score += addedScore;
    if (view_) view_->OnChangeScore(score, addedScore, tiles, entity);
}

void PlayGameController::ShowScoreOnTile(int addedScore, Tile* tile, Entity* entity) {
    TileList tiles;
    if (tile) tiles.emplace_back(tile);
    AddScoreWithList(addedScore, &tiles, entity);
}

void PlayGameController::AddMatchScore(int matchedCount, int combo, int destroyedScore, const TileList& tiles,
                                       Entity* entity) {
    AddScoreWithList(destroyedScore + CalculateMatchScore(matchedCount, combo), &tiles, entity);
    if (view_) view_->OnCombo(combo);
}

void PlayGameController::OnShuffle() {
    subjects_.Notify<IPlayGameShuffleEvent>([](IPlayGameShuffleEvent& listener) { listener.OnShuffle(); });
}

void PlayGameController::OnCascade(int count) {
    subjects_.Notify<IPlayGameCascadeEvent>(
        [&](IPlayGameCascadeEvent& listener) { listener.OnCascade(count); });
}

MatchHitSettings PlayGameController::HitSettings() {
    return {.headless = view_ == nullptr,
            .suppressMultiHit = Initializer().SuppressMultiHit(),
            .hitsHeard = subjects_.Count<IPlayGameHitEvent>() != 0,
            .wholeBoard = currentCamera_ == nullptr};
}

void PlayGameController::OnHit(Tile& tile, Entity& entity, HitType hitType, Ability* hitAbility) {
    subjects_.Notify<IPlayGameHitEvent>(
        [&](IPlayGameHitEvent& listener) { listener.OnHit(*this, tile, entity, hitType, hitAbility); });
}

void PlayGameController::OnSplashHit(Tile& tile, Tile& caller, HitType hitType, Entity* hitEntity,
                                     Entity& entity, Ability* hitAbility) {
    subjects_.Notify<IPlayGameSplashHitEvent>([&](IPlayGameSplashHitEvent& listener) {
        listener.OnSplashHit(*this, tile, caller, hitType, hitEntity, entity, hitAbility);
    });
}

void PlayGameController::OnChangeEntity(Tile& tile, Entity& entity) {
    if (view_) view_->OnUpdateEntity(tile, entity);
}
void PlayGameController::OnChangeEntity(Tile& start, Tile& end, Entity& entity) {
    if (view_) view_->OnChangeEntity(start, end, entity);
}
void PlayGameController::OnAddEntity(Tile& tile, Tile& extraTile, Entity& entity) {
    if (view_) view_->OnAddEntity(tile, extraTile, entity);
}
void PlayGameController::OnUpdateTile(Tile& tile) {
    if (view_) view_->OnUpdateTile(tile);
}
void PlayGameController::OnChangeAllowedMove(int newAllowedMove) {
    if (view_) view_->OnChangeAllowedMove(newAllowedMove);
}

host::Task<> PlayGameController::OnHitEntity(Tile& tile, Entity& entity, HitType hitType) {
    if (!view_) return host::Task<>::Done();
    return view_->OnHitEntity(tile, entity, hitType);
}
host::Task<> PlayGameController::OnMove(Tile& dropFromTile, Tile& tile) {
    if (!view_) return host::Task<>::Done();
    return view_->OnMove(dropFromTile, tile);
}
host::Task<> PlayGameController::OnConvert(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity) {
    if (!view_) return host::Task<>::Done();
    return view_->OnConvert(tile, entity, std::move(previousEntity));
}
host::Task<> PlayGameController::OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                                 CreateBoosterReason reason) {
    if (!view_) return host::Task<>::Done();
    return view_->OnCreateBooster(tile, entity, std::move(previousEntity), reason);
}

EntityList PlayGameController::MoveEntities(Tile& toTile, const EntityList& moveEntities) {
    EntityList taken = toTile.DetachCanMoveEntities();
    toTile.AddOrUpdateEntities(moveEntities);
    return taken;
}

host::Task<> PlayGameController::OnMoveEntities(Tile& fromTile, Tile& toTile, EntityList moveEntities) {
    for (const auto& entity : moveEntities)
        entity->OnMoved(*this, fromTile, toTile);
    if (view_) co_await view_->OnMoveEntities(fromTile, toTile, moveEntities);
}

host::Task<> PlayGameController::OnMoveEntitiesAsync(Tile& fromTile, Tile& toTile, EntityList moveEntities) {
    ScopedTileLock lock(toTile, ScopedTileLock::Kind::Drop);
    co_await OnMoveEntities(fromTile, toTile, std::move(moveEntities));
}

}  // namespace kestrova
