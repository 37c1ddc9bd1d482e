/*
 * Sends flyers from an activated or merged tile to targets that a strategy picks. Each Run
 * prepares the spread, colour and carried ability, then starts every flight as a separate task and
 * returns at once, so flights go on after Run is done. A plain flight has a fixed tile and locks
 * it while the view animates. A dynamic flight claims an entity or a tile, can be given a new
 * target on the way, and looks up where its target is when it lands. Merges read what they need
 * from the pieces on targets[1] and targets[2] before destroying them.
 */
#include "kestrova/abilities/fly_away_abilities.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host/core/counted.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Callers pass at least 1 as needed, so the length check also covers the read of targets[0].
bool StartsInsideCamera(IPlayGameController& controller, const TileList& targets, std::size_t needed) {
    return targets.size() >= needed && targets[0] && controller.IsInsideCurrentCamera(*targets[0]);
}

// Only the two merged tiles are asked; targets[0] does not count here. Missing or null entries
// count as no spread.
bool MergedSpread(const TileList& targets) {
    return (targets.size() > 1 && targets[1] && targets[1]->CanInfectSpread()) ||
           (targets.size() > 2 && targets[2] && targets[2]->CanInfectSpread());
}

void DestroyMergedPieces(const TileList& targets) {
    if (targets.size() > 1 && targets[1])
        targets[1]->DestroyEntity(targets[1]->Piece(), HitType::NONE, false, false);
    if (targets.size() > 2 && targets[2])
        targets[2]->DestroyEntity(targets[2]->Piece(), HitType::NONE, false, false);
}

// Both merged tiles are hit with no ability as the source. The loop stops early on a short list
// and skips null entries.
void HitMergedTiles(IPlayGameController& controller, const TileList& targets, bool spread) {
    for (std::size_t i = 1; i < 3 && i < targets.size(); ++i)
        if (targets[i]) play_tile::Hit(*targets[i], controller, HitType::ABILITY, nullptr, spread);
}

// The departure ability is optional. It runs as a task of its own on its own list, so the flyers
// do not wait for it.
void StartDeparture(IPlayGameController& controller, const host::Ref<Ability>& departure, TileList targets) {
    if (departure) controller.Tasks().Start(departure->Run(controller, std::move(targets)));
}

// The colour of the piece that gives a carried special its colour; a colourless piece cannot.
ColorIndex ColorOfMergedPiece(const TileList& targets) {
    const Entity* piece = targets.size() > 2 && targets[2] ? targets[2]->Piece() : nullptr;
    // The cast gives null for a missing tile, a missing piece and a colourless piece alike, so all
    // three end in the same exception.
    const auto* colored = dynamic_cast<const IColor*>(piece);
    if (!colored) throw std::logic_error("fly-away merge: the piece that colours the flyer has no colour");
    return colored->GetColor();
}

// The special piece on targets[1] prepares its ability and hands it over to the flyer.
host::Ref<Ability> CarriedAbility(IPlayGameController& controller, const TileList& targets, bool spread) {
    Entity* piece = targets.size() > 1 && targets[1] ? targets[1]->Piece() : nullptr;
    if (!piece) throw std::logic_error("fly-away merge: no special piece to carry");
    // This step lets the piece prepare its ability, so it has to come before the ability is read.
    piece->OnBeforeDestroy(controller);
    // The reference keeps the ability alive after the piece that held it is destroyed.
    host::Ref<Ability> carried = piece->ability;
    if (!carried) throw std::logic_error("fly-away merge: the carried piece releases no ability");
    carried->MergeSpread(spread);
    return carried;
}

// Gives back the locks of one plain flight, also when the flight is dropped with its board.
struct FlightLocks {
    host::Ref<Tile> tile;
    // This chooses the kind of lock: true takes the one general lock, false takes a drop lock and
    // a fly-away lock together.
    bool general = false;
    bool held = false;

    void Take() {
        if (general) {
            tile->Lock();
        } else {
            tile->LockDrop();
            tile->LockFlyAway();
        }
        held = true;
    }
    void Give() {
        if (!held) return;
        // The flag is cleared first, so the call after landing and the one from the destructor
        // give the locks back once between them.
        held = false;
        if (general) {
            // Each lock is checked before it is released, in case it has already gone while the
            // flyer was in the air.
            if (tile->IsLocked()) tile->Unlock();
            return;
        }
        if (tile->IsLockedFlyAway()) tile->UnlockFlyAway();
        if (tile->IsLockedDrop()) tile->UnlockDrop();
    }
    ~FlightLocks() { Give(); }
};

// All owners are passed by value and so live in the coroutine's frame. That keeps the board, tiles
// and abilities alive after the Run that started the flight has returned.
host::Task<> PlainFlight(host::Ref<IPlayGameController> controller, host::Ref<Tile> start,
                         host::Ref<Tile> tile, ColorIndex color, host::Ref<Ability> entityAbility, int order,
                         bool generalLock, host::Ref<Ability> hitAbility, bool spread) {
    // Locks are needed only while an animation plays. Without a view the flyer lands at once and
    // takes none.
    if (IPlayGameView* view = controller->View()) {
        FlightLocks locks{tile, generalLock};
        locks.Take();
        co_await view->OnFlyAway(*start, *tile, color, *entityAbility, order);
        // The locks go back before the landing, so neither the hit nor the landing ability finds
        // the tile locked by this flight.
        locks.Give();
    }
    // Only flyers that carry a special pass a hit ability: their target is hit first, then the
    // carried ability runs on the same tile.
    if (hitAbility) play_tile::Hit(*tile, *controller, HitType::FLY_AWAY, hitAbility.Get(), spread);
    co_await entityAbility->Run(*controller, TileList{tile});
}

// Claims a dynamic flyer's target: the entity's list of coming flyers, or the tile's fly-away lock.
void ClaimTarget(DynamicFlyAwayAttackData& data) {
    Entity* entity = data.targetEntity.Get();
    // This records which kind of claim was taken, because the target may be different or gone by
    // the time it is given back.
    data.claimsEntity = entity != nullptr;
    if (entity)
        entity->comingFlyAways.push_back(host::RefOf(&data));
    else if (data.targetTile)
        data.targetTile->LockFlyAway();
}

// Gives back the claim that ClaimTarget took, wherever the target has gone since.
void ReleaseClaim(DynamicFlyAwayAttackData& data) {
    // The recorded flag decides what to undo, not the present target. Without it, a flyer whose
    // entity has gone would release a tile lock it never took.
    if (data.claimsEntity) {
        data.claimsEntity = false;
        Entity* entity = data.targetEntity.Get();
        // When the entity is gone there is no list left to leave.
        if (!entity) return;
        auto& list = entity->comingFlyAways;
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const auto& each) { return each.Get() == &data; });
        // The flyer may already be off the list, and then nothing is erased.
        if (found != list.end()) list.erase(found);
    } else if (data.targetTile && data.targetTile->IsLockedFlyAway()) {
        data.targetTile->UnlockFlyAway();
    }
}

// Gives back whatever the flyer claims at the moment (a retarget may have moved the claim).
struct DynamicClaim {
    host::Ref<DynamicFlyAwayAttackData> data;
    // The guard starts out holding, so it must be created after ClaimTarget.
    bool held = true;
    void Give() {
        if (!held) return;
        held = false;
        ReleaseClaim(*data);
    }
    ~DynamicClaim() { Give(); }
};

host::Task<> DynamicFlight(host::Ref<IPlayGameController> controller,
                           host::Ref<DynamicFlyAwayAbility> ability, host::Ref<DynamicFlyAwayAttackData> data,
                           int order) {
    // The claim is taken before the animation begins, so the target shows that a flyer is coming
    // for the whole flight.
    ClaimTarget(*data);
    DynamicClaim claim{data};
    if (auto* handler = dynamic_cast<IDynamicFlyAwayAbilityHandler*>(controller->View()))
        co_await handler->OnDynamicFlyAway(*data, order);
    // The claim is given back before landing, so the entity no longer lists this flyer as coming
    // when its landing ability runs.
    claim.Give();
    co_await ability->OnLandTarget(*controller, *data);
}

}  // namespace

IFlyAwayPieceAttackStrategy& FlyAwayStrategyOf(IPlayGameController& controller) {
    // A strategy set by the initializer wins. Otherwise one default object, built on first use,
    // serves all callers, and the returned reference stays valid.
    if (auto* strategy = controller.Initializer().FlyAwayPieceAttackStrategy()) return *strategy;
    static DefaultFlyAwayPieceAttackStrategy fallback;
    return fallback;
}

bool AbstractFlyAwayAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return StartsInsideCamera(controller, targets, 1);
}

// The targets of the ability are passed as tiles to ignore, so the strategy can avoid sending a
// flyer back to where it started.
TileList AbstractFlyAwayAbility::SearchFlyReceiver(IPlayGameController& controller, int searchCount,
                                                   const TileList& ignoreTiles) {
    return FlyAwayStrategyOf(controller)
        .GetTargetTilesOrderByPriority(controller, searchCount, &ignoreTiles, *this);
}

ColorIndex AbstractFlyAwayAbility::FlyerColor(IPlayGameController& controller, const Tile& tile) {
    // The draw is made either way, so the seeded random advances the same.
    const ColorIndex drawn = controller.CalculateRandomColor(nullptr);
    if (const auto* colored = dynamic_cast<const IColor*>(tile.Piece())) return colored->GetColor();
    return drawn;
}

// Plain flyers take the drop and fly-away locks and pass no hit ability, so the landing ability
// alone acts on the target.
void AbstractFlyAwayAbility::FlyAwayAsync(IPlayGameController& controller, const TileList& targets,
                                          Tile& tile, ColorIndex color, host::Ref<Ability> entityAbility,
                                          int order) {
    controller.Tasks().Start(PlainFlight(host::Ref<IPlayGameController>(&controller), targets[0],
                                         host::Ref<Tile>(&tile), color, std::move(entityAbility), order,
                                         false, {}, false));
}

host::Task<> FlyAwayAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // The spread is merged before the landing ability is made, since that ability is given
    // hasSpread when it is built.
    MergeSpread(targets[0]->CanInfectSpread());
    const ColorIndex color = FlyerColor(controller, *targets[0]);
    StartDeparture(controller, departureAbility, targets);
    // The number of flights follows what the search returns: with flyCount 3 and two receivers,
    // flyers 0 and 1 take off.
    const TileList receivers = SearchFlyReceiver(controller, flyCount, targets);
    // One landing ability is shared by all flyers of this run.
    auto landing = host::MakeRef<HitOneTileAbility>(hasSpread, HitType::FLY_AWAY);
    int order = 0;
    for (const auto& receiver : receivers)
        FlyAwayAsync(controller, targets, *receiver, color, landing, order++);
    return host::Task<>::Done();
}

host::Task<> FlyAwayByMergeAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    MergeSpread(MergedSpread(targets));
    // Receivers and colour are settled while the merged pieces are still on the board. After the
    // destruction below, targets[0] could have lost the piece that gives the colour.
    const TileList receivers = SearchFlyReceiver(controller, flyCount, targets);
    const ColorIndex color = FlyerColor(controller, *targets[0]);
    DestroyMergedPieces(targets);
    StartDeparture(controller, departureAbility, TileList{targets[0]});
    int order = 0;
    // Here each flyer gets a landing ability of its own, unlike the shared one in FlyAwayAbility.
    for (const auto& receiver : receivers)
        FlyAwayAsync(controller, targets, *receiver, color,
                     host::MakeRef<HitOneTileAbility>(hasSpread, HitType::FLY_AWAY), order++);
    // The merged tiles are hit only after the flights have been handed to the task list.
    HitMergedTiles(controller, targets, hasSpread);
    return host::Task<>::Done();
}

host::Task<> FlyAwayWithEntityAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    MergeSpread(MergedSpread(targets));
    // A single receiver is asked for, because there is only one ability to carry.
    const TileList receivers = SearchFlyReceiver(controller, 1, targets);
    // The ability and the colour both come from pieces that are about to be destroyed. Both calls
    // throw when something is missing, so a bad merge stops before any piece has gone.
    host::Ref<Ability> carried = CarriedAbility(controller, targets, hasSpread);
    const ColorIndex color = ColorOfMergedPiece(targets);
    // An ability with a colour of its own takes on the colour of the piece on targets[2]; other
    // abilities are carried as they are.
    if (auto* colored = dynamic_cast<IColor*>(carried.Get())) colored->SetColor(color);
    DestroyMergedPieces(targets);
    HitMergedTiles(controller, targets, hasSpread);
    StartDeparture(controller, departureAbility, TileList{targets[0]});
    int order = 0;
    for (const auto& receiver : receivers)
        FlyAwayAsync(controller, targets, *receiver, color, carried, order++);
    return host::Task<>::Done();
}

// The carried flight differs in two ways: it takes the general lock on its target, and it passes
// this ability as the hitter, so PlainFlight hits the tile before the carried ability runs there.
void FlyAwayWithEntityAbility::FlyAwayAsync(IPlayGameController& controller, const TileList& targets,
                                            Tile& tile, ColorIndex color, host::Ref<Ability> entityAbility,
                                            int order) {
    controller.Tasks().Start(PlainFlight(host::Ref<IPlayGameController>(&controller), targets[0],
                                         host::Ref<Tile>(&tile), color, std::move(entityAbility), order, true,
                                         host::Ref<Ability>(this), hasSpread));
}

host::Task<> DynamicFlyAwayAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    MergeSpread(targets[0]->CanInfectSpread());
    StartDeparture(controller, departureAbility, targets);
    // A landing ability supplied from outside is kept. The default is a hit on one tile, made
    // after the spread is merged so that it gets the final value.
    if (!landAbility) landAbility = host::MakeRef<HitOneTileAbility>(hasSpread, HitType::FLY_AWAY);
    const auto records = SearchFlyReceiver(controller, flyCount, &targets, tileOnActivated);
    int order = 0;
    for (const auto& record : records) {
        // The strategy may return more records than asked for: with flyCount 2 and three records,
        // only orders 0 and 1 fly.
        if (order >= flyCount) break;
        FlyAwayAsync(controller, *record, order++);
    }
    return host::Task<>::Done();
}

bool DynamicFlyAwayAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return StartsInsideCamera(controller, targets, 1);
}

std::vector<host::Ref<DynamicFlyAwayAttackData>> DynamicFlyAwayAbility::SearchFlyReceiver(
    IPlayGameController& controller, int searchCount, const TileList* ignoreTiles, Tile* startTile) {
    // Dynamic flights need records that name an entity as well as a tile, which only this kind of
    // strategy supplies. With any other strategy the call throws.
    auto* strategy = dynamic_cast<DynamicFlyAwayAttackStrategy*>(&FlyAwayStrategyOf(controller));
    if (!strategy)
        throw std::logic_error(
            "DynamicFlyAwayAbility를 사용하려면 Initializer.FlyAwayPieceAttackStrategy가 "
            "DynamicFlyAwayAttackStrategy이여야 합니다.");
    return strategy->GetDynamicFlyAwayData(controller, searchCount, ignoreTiles, *this, startTile);
}

void DynamicFlyAwayAbility::FlyAwayAsync(IPlayGameController& controller,
                                         DynamicFlyAwayAttackData& attackData, int order) {
    // The flight holds a reference to this ability, so one created for a single run lives until
    // its last flyer has landed.
    controller.Tasks().Start(DynamicFlight(host::Ref<IPlayGameController>(&controller),
                                           host::Ref<DynamicFlyAwayAbility>(this),
                                           host::Ref<DynamicFlyAwayAttackData>(&attackData), order));
}

Tile& DynamicFlyAwayAbility::GetCurrentTargetTile(IPlayGameController& controller,
                                                  DynamicFlyAwayAttackData& attackData) {
    // A target entity may have moved since the launch, say from tile A to tile B, and the flyer
    // then lands on B. With no entity, or when no playing tile has it, the recorded target tile is
    // used.
    if (const Entity* entity = attackData.targetEntity.Get())
        for (const auto& tile : controller.PlayingTiles())
            if (tile->HasEntity(entity)) return *tile;
    return *attackData.targetTile;
}

host::Task<> DynamicFlyAwayAbility::OnLandTarget(IPlayGameController& controller,
                                                 DynamicFlyAwayAttackData& attackData) {
    // The landing tile is looked up only now, after the animation, so moves made during the flight
    // count.
    Tile& landing = GetCurrentTargetTile(controller, attackData);
    return landAbility->Run(controller, TileList{host::Ref<Tile>(&landing)});
}

void DynamicFlyAwayAbility::OnDestroyEntity(IPlayGameController& controller,
                                            DynamicFlyAwayAttackData& attackData) {
    // The entity's list may hold the last reference to this record, and ReleaseClaim removes it
    // from there. This reference keeps the record alive until the end of the method.
    host::Ref<DynamicFlyAwayAttackData> keep(&attackData);
    // The old claim has to go before the target fields change, because ReleaseClaim finds the
    // entity through them.
    ReleaseClaim(attackData);
    const auto found = SearchFlyReceiver(controller, 1, nullptr, nullptr);
    if (found.empty()) {
        // With no new target the flyer keeps its old tile and drops the entity. ClaimTarget below
        // then sets claimsEntity to false and takes the tile's fly-away lock, which DynamicClaim
        // gives back at landing.
        attackData.targetEntity.Reset();
    } else {
        // Only the target is copied from the new record. The flight goes on with its own record,
        // which the view and the running task already know.
        attackData.targetEntity = found.front()->targetEntity;
        attackData.targetTile = found.front()->targetTile;
    }
    // The flight's guard releases whatever the record claims at the end, so a claim taken here
    // needs no guard of its own.
    ClaimTarget(attackData);
    if (auto* handler = dynamic_cast<IDynamicFlyAwayAbilityHandler*>(controller.View()))
        handler->OnDynamicFlyAwayChangeTarget(attackData);
}

host::Task<> DynamicFlyAwayByMergeAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    MergeSpread(MergedSpread(targets));
    // The merged pieces go first here, because the receivers are searched inside the created
    // ability's Run and so on the board without them.
    DestroyMergedPieces(targets);
    StartDeparture(controller, departureAbility, TileList{targets[0]});
    // The created ability gets only targets[0], so its search ignores just that tile. The flights
    // it starts keep it alive after this statement.
    controller.Tasks().Start(CreateAbility()->Run(controller, TileList{targets[0]}));
    HitMergedTiles(controller, targets, hasSpread);
    return host::Task<>::Done();
}

bool DynamicFlyAwayByMergeAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return StartsInsideCamera(controller, targets, 1);
}

host::Ref<DynamicFlyAwayAbility> DynamicFlyAwayByMergeAbility::CreateAbility() const {
    // No departure ability is passed on, because Run has started it already and it would otherwise
    // play twice. A null landAbility is replaced by the default hit when the created ability runs.
    return host::MakeRef<DynamicFlyAwayAbility>(flyCount, host::Ref<Ability>{}, landAbility);
}

host::Task<> DynamicFlyAwayWithEntityAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    MergeSpread(MergedSpread(targets));
    // As in the plain version, the ability and colour are taken, with exceptions for a bad merge,
    // before any piece is destroyed.
    host::Ref<Ability> carried = CarriedAbility(controller, targets, hasSpread);
    const ColorIndex color = ColorOfMergedPiece(targets);
    if (auto* colored = dynamic_cast<IColor*>(carried.Get())) colored->SetColor(color);
    DestroyMergedPieces(targets);
    HitMergedTiles(controller, targets, hasSpread);
    StartDeparture(controller, departureAbility, TileList{targets[0]});
    // The receiver search happens in this call, after the merged pieces were destroyed and their
    // tiles hit.
    controller.Tasks().Start(CreateAbility(carried)->Run(controller, TileList{targets[0]}));
    return host::Task<>::Done();
}

bool DynamicFlyAwayWithEntityAbility::CanUseAbility(IPlayGameController& controller,
                                                    const TileList& targets) {
    // Three targets are needed: the carried ability is read from targets[1] and the colour from
    // targets[2].
    return StartsInsideCamera(controller, targets, 3);
}

host::Ref<DynamicFlyAwayAbility> DynamicFlyAwayWithEntityAbility::CreateAbility(
    host::Ref<Ability> landAbility) {
    // One flyer is made, with the carried ability as its landing ability, so the default hit is
    // not created and the special goes off where the flyer lands.
    return host::MakeRef<DynamicFlyAwayAbility>(1, host::Ref<Ability>{}, std::move(landAbility));
}

}  // namespace kestrova
