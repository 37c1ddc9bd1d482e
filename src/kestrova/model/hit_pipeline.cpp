#include "kestrova/model/hit_pipeline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "foundation/core/subjects.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/events.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"

namespace kestrova {

namespace {

constexpr const char* kHitCategory = "Kestrova";
// A tile holds at most one entity a layer, and there are twenty layers.
constexpr std::size_t kMostEntitiesOnATile = 20;

// A tile's entities held for a walk whose reactions may take them off the tile. The few that a
// tile holds need no allocation, and only the holds taken are built and let go (the last first).
class HeldEntities {
  public:
    // Each element is an Entity* or a host::Ref<Entity>.
    template <class Entities>
    explicit HeldEntities(const Entities& entities) : count_(entities.size()) {
        if (count_ > kInline) {
            more_.reserve(count_);
            for (const auto& entity : entities)
                more_.emplace_back(&*entity);
            first_ = more_.data();
            return;
        }
        std::size_t i = 0;
        for (const auto& entity : entities)
            std::construct_at(&slots_.held[i++], &*entity);
    }
    HeldEntities(const HeldEntities&) = delete;
    HeldEntities& operator=(const HeldEntities&) = delete;
    ~HeldEntities() {
        if (first_ != slots_.held) return;  // the block apart goes with its vector
        for (std::size_t i = count_; i > 0; --i)
            std::destroy_at(&slots_.held[i - 1]);
    }

    const host::Ref<Entity>* begin() const { return first_; }
    const host::Ref<Entity>* end() const { return first_ + count_; }

  private:
    static constexpr std::size_t kInline = 4;
    union Slots {
        Slots() {}
        ~Slots() {}
        host::Ref<Entity> held[kInline];
    } slots_;
    EntityList more_;
    const host::Ref<Entity>* first_ = slots_.held;
    std::size_t count_;
};

// Copies the tile's up to four neighbours, which a splash reads before any of them reacts, and
// answers how many. A tile off the board's edge has fewer; most have four, copied in line.
std::size_t CopyNeighbours(const Tile& tile, std::array<Tile*, 4>& into) {
    const std::span<Tile* const> adjacent = tile.AdjacentTiles();
    if (adjacent.size() >= into.size()) {
        into = {adjacent[0], adjacent[1], adjacent[2], adjacent[3]};
        return into.size();
    }
    std::copy_n(adjacent.begin(), adjacent.size(), into.begin());
    return adjacent.size();
}

// The neighbours from `from` on that a splash may reach (unlocked and shown), a bit each. Read at
// once: most neighbours of a match's tile are its other tiles, locked, in no order a branch learns.
std::uint32_t Reachable(const std::array<Tile*, 4>& neighbours, std::size_t count, std::size_t from) {
    const auto reaches = [&](std::size_t i) {
        return (static_cast<std::uint32_t>(!neighbours[i]->IsLocked()) &
                static_cast<std::uint32_t>(neighbours[i]->IsVisible()))
               << i;
    };
    std::uint32_t reached = 0;
    // A tile off the board's edge has fewer; most have four, read in line.
    if (count == neighbours.size()) [[likely]] {
        reached = reaches(0) | reaches(1) | reaches(2) | reaches(3);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            reached |= reaches(i);
    }
    return reached & (~std::uint32_t{0} << from);
}

// The tile's entities, highest layer first.
HeldEntities EntitiesByLayer(const Tile& tile) {
    return HeldEntities(tile.Entities().Sorted());
}

// The default walk: each entity once, highest layer first, up to the first that prevents the hit.
// Hands each record to `keep` and answers whether the walk reached every layer.
template <class Keep>
bool HitByLayer(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                Keep keep) {
    // Most hits reach a tile of one entity, which its record holds from before it is hit.
    if (const auto sorted = tile.Entities().Sorted(); sorted.size() == 1) {
        host::Ref<Entity> entity(sorted.front());
        const HitResult result = play_tile::HitEntity(tile, controller, *entity, hitType, hitAbility);
        keep(HitRecord{result, std::move(entity)});
        return !result.preventHit;
    }
    for (const auto& entity : EntitiesByLayer(tile)) {
        const HitResult result = play_tile::HitEntity(tile, controller, *entity, hitType, hitAbility);
        keep(HitRecord{result, entity});
        if (result.preventHit) return false;
    }
    return true;
}

// A default walk's records, held by the hit itself. Only the records made are built and torn
// down: most hits reach one or two layers of the twenty.
class LayerHitRecords {
  public:
    LayerHitRecords() {}
    LayerHitRecords(const LayerHitRecords&) = delete;
    LayerHitRecords& operator=(const LayerHitRecords&) = delete;
    ~LayerHitRecords() { std::destroy_n(slots_.records, count_); }

    void Add(HitRecord record) {
        if (count_ == kMostEntitiesOnATile) throw std::out_of_range("more hit records than layers");
        std::construct_at(&slots_.records[count_], std::move(record));
        ++count_;
    }
    std::span<const HitRecord> View() const { return {slots_.records, count_}; }

  private:
    union Slots {
        Slots() {}
        ~Slots() {}
        HitRecord records[kMostEntitiesOnATile];
    } slots_;
    std::size_t count_ = 0;
};

// Holds the splashed tile until every reaction to the splash has ended.
host::Task<> AwaitSplashResolutions(Tile& tile, host::Task<> first, std::vector<host::Task<>> more) {
    ScopedTileLock lock(tile, ScopedTileLock::Kind::General);
    if (more.empty())
        co_await first;
    else
        co_await host::WhenAll(std::move(more));
}

// The general lock of a splashed tile whose one reaction left is its entity's one-frame hold, the
// tile counting it as such while it lasts.
class SplashHoldLock {
  public:
    explicit SplashHoldLock(Tile& tile) : lock_(tile, ScopedTileLock::Kind::General), tile_(tile) {
        tile_.CountSplashHold(1);
    }
    SplashHoldLock(const SplashHoldLock&) = delete;
    SplashHoldLock& operator=(const SplashHoldLock&) = delete;
    ~SplashHoldLock() { tile_.CountSplashHold(-1); }  // before the lock goes

  private:
    ScopedTileLock lock_;
    Tile& tile_;  // held by lock_
};

// Holds the splashed tile through its entity's one-frame hold. Started on the board's task scope,
// it then ends, and the hold's wake does nothing but let the entity and the tile go.
host::Task<> AwaitSplashHold(Tile& tile, host::Task<> hold) {
    SplashHoldLock lock(tile);
    co_await hold;
}

// Holds the hit tile drop-locked until every resolution of the hit has ended, also when one of
// them failed; the failure then goes on to the caller.
host::Task<> AwaitHitResolutions(Tile& tile, host::Task<> first, std::vector<host::Task<>> more) {
    ScopedTileLock lock(tile, ScopedTileLock::Kind::Drop);
    if (more.empty())
        co_await first;
    else
        co_await host::WhenAll(std::move(more));
}

// What AwaitHitResolutions does for resolutions that have all ended (a tile whose hit changed
// several entities, each resolved at once): the tile is drop-locked and let go within the call, and
// the first failure is the hit's, without a routine. Out of line: most hits change one entity.
[[gnu::noinline]] host::Task<> EndHitResolutions(Tile& tile, std::vector<host::Task<>>& ended) {
    tile.LockDrop();
    tile.UnlockDrop();
    std::exception_ptr failure;
    for (host::Task<>& resolution : ended) {
        try {
            resolution.Result();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) return host::Task<>::FromError(failure);
    return host::Task<>::Done();
}

// The hit tile takes a spread, shown by a view. Out of line: few hits spread.
[[gnu::noinline]] void LeaveSpread(Tile& tile, IPlayGameController& controller) {
    if (host::Ref<Entity> spread = controller.CreateEntity(EntityIndex::SPREAD)) {
        tile.SetEntity(spread);
        if (IPlayGameView* view = controller.View())
            controller.Tasks().Start(view->OnMakeEntity(tile, *spread, MakeEntityReason::SPREAD));
    }
}

// A validator's walk: its records, and whether it reached every layer. Out of line: most hits
// take the default walk.
[[gnu::noinline]] bool ValidatorWalk(IHitValidator& validator, Tile& tile, IPlayGameController& controller,
                                     HitType hitType, Ability* hitAbility,
                                     std::span<const HitRecord>& records) {
    validator.Validate(tile, controller, hitType, hitAbility);
    const bool reachedEveryLayer = validator.TraverseAllEntities();
    records = validator.HitResults();
    return reachedEveryLayer;
}

}  // namespace

void DefaultHitValidator::Validate(Tile& tile, IPlayGameController& controller, HitType hitType,
                                   Ability* hitAbility) {
    hitResults.clear();
    traverseAllEntities = HitByLayer(tile, controller, hitType, hitAbility,
                                     [this](HitRecord record) { hitResults.push_back(std::move(record)); });
}

void InfiniteHitValidator::Validate(Tile& tile, IPlayGameController& controller, HitType hitType,
                                    Ability* hitAbility) {
    traverseAllEntities = true;
    hitResults.clear();
    for (const auto& entity : EntitiesByLayer(tile)) {
        if (!entity->CanDestroy()) continue;
        for (int hits = 1;; ++hits) {
            const HitResult result = play_tile::HitEntity(tile, controller, *entity, hitType, hitAbility);
            hitResults.push_back({result, entity});
            if (!result.changed || result.destroyed) break;
            if (hits == kMaxHitsPerEntity) {
                host::LogError(kHitCategory, "an infinite hit stopped after {} changes of {}", hits,
                               entity->ToString());
                break;
            }
            entity->SetMatchState(MatchState::READY);
        }
    }
}

namespace play_tile {

namespace {

// SendHitEntity and DestroyEntityWithAbilityAsync for a caller that holds the tile, the
// controller and the entity for the call, as a hit holds them for its own records: each counts
// nothing of them unless a part goes on in a routine.
host::Task<> SendHitHeld(Tile& tile, IPlayGameController& controller, HitResult result, Entity& entity,
                         HitType hitType);
host::Task<bool> DestroyHeld(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                             bool ignoreEffect);
// The rest of DestroyHeld once the entity is readied (OnBeforeDestroy): its ability, then its removal.
host::Task<bool> DestroyReadied(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                                bool ignoreEffect);
// The hit of an entity that it destroyed, told and resolved by the controller's one call on a
// board without a view: only an ability under way is left as the task.
host::Task<> SendHitAndDestroyHeadless(Tile& tile, IPlayGameController& controller, Entity& entity,
                                       HitType hitType);
host::Task<> AwaitDestroy(host::Task<bool> destroy);
host::Task<> ResolveAfterShown(host::Task<> shown, Tile& tile, IPlayGameController& controller,
                               HitResult result, host::Ref<Entity> entity, HitType hitType);

// A splash on a tile of one entity whose kind ignores splashes (the plain pieces, most of what a
// splash reaches) ends as one that changed nothing: the tile is left checked, as the release of
// its lock would leave it, without holding or asking the piece (debug builds ask it anyway).
// An empty tile (one whose piece a hit took) ends as the walk ends it: checked unless refused.
// Answers false for any other tile, which takes the splash's own walk.
// `wholeBoard`: the caller knows that the board has no camera section, so every tile is inside it.
[[gnu::always_inline]] inline bool SplashIgnored(Tile& tile, IPlayGameController& controller, Tile& caller,
                                                 HitType hitType, Entity* hitEntity, Ability* hitAbility,
                                                 bool wholeBoard = false) {
    const auto inCamera = [&] {
        assert(!wholeBoard || controller.CurrentCameraDetailParameter() == nullptr);
        return wholeBoard || controller.IsInsideCurrentCamera(tile);
    };
    const auto sorted = tile.Entities().Sorted();
    if (sorted.empty()) {
        const bool reached = !tile.IsLocked() && tile.IsVisible() && inCamera();
        assert(reached == CanSplashHit(controller, tile));
        if (reached && tile.CanHit(hitAbility, hitType)) tile.SetChecked(true);
        return true;
    }
    if (sorted.size() != 1 || !sorted.front()->IgnoresSplash()) return false;
    Entity& entity = *sorted.front();
    // A kind that ignores splashes never refuses one, so only its tile is asked. A tile checked
    // already with its piece ready (beside two tiles of one match, splashed a second time) takes
    // the same reads, which leave it as it is.
    assert(!entity.PreventSplashHit() && "a kind that ignores splashes refused one");
    if (tile.IsLocked() || !tile.IsVisible() || !inCamera() || !tile.CanHit(hitAbility, hitType))
        return true;  // refused, as CanSplashHit or CanHit refuses it
    assert(!play_tile::SplashHit(tile, controller, caller, hitType, hitEntity, entity, hitAbility).changed &&
           "a kind that ignores splashes changed on one");
    tile.NoteMatchState(entity);
    tile.SetChecked(true);
    return true;
}

}  // namespace

void Hit(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility, bool hasSpread) {
    HitWithValidator(tile, controller, hitType, hitAbility, hasSpread, nullptr);
}

host::Task<> HitAsync(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                      bool hasSpread) {
    return HitAsyncWithValidator(tile, controller, hitType, hitAbility, hasSpread, nullptr);
}

void HitInfinite(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                 bool hasSpread) {
    HitWithValidator(tile, controller, hitType, hitAbility, hasSpread, host::MakeRef<InfiniteHitValidator>());
}

void HitWithValidator(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                      bool hasSpread, host::Ref<IHitValidator> validator) {
    controller.Tasks().Start(
        HitAsyncWithValidator(tile, controller, hitType, hitAbility, hasSpread, std::move(validator)));
}

// A hit whose resolutions end at once (no view) ends here, with no coroutine; a failure is the
// returned task's, as it would be a coroutine's.
host::Task<> HitAsyncWithValidator(Tile& tile, IPlayGameController& controller, HitType hitType,
                                   Ability* hitAbility, bool hasSpread,
                                   host::Ref<IHitValidator> validator) try {
    if (!tile.CanHit(hitAbility, hitType)) return host::Task<>::Done();
    // Held for the hit as a coroutine's frame would hold them.
    const host::Ref<Tile> keepTile(&tile);
    const host::Ref<IPlayGameController> keepController(&controller);
    const host::Ref<Ability> keepHitAbility(hitAbility);
    // Asked before any entity is hit: breaking an entity does not change what the tile sends.
    // Each is asked only where it is read: a hit of no type sends no splash, one without a spread
    // leaves none.
    const bool canSendSplash = hitType != HitType::NONE && tile.CanSendSplashHit();
    const bool preventSpread = hasSpread && tile.PreventSpread();

    LayerHitRecords byLayer;
    bool reachedEveryLayer = true;
    std::span<const HitRecord> records;
    if (validator) {
        reachedEveryLayer = ValidatorWalk(*validator, tile, controller, hitType, hitAbility, records);
    } else {
        reachedEveryLayer = HitByLayer(tile, controller, hitType, hitAbility,
                                       [&byLayer](HitRecord record) { byLayer.Add(std::move(record)); });
        records = byLayer.View();
    }

    if (reachedEveryLayer && hasSpread && !preventSpread && !tile.HasSpread()) LeaveSpread(tile, controller);
    if (canSendSplash) SendSplashHit(tile, controller, hitType, tile.Piece(), hitAbility);

    // Most hits change one entity: its resolution is awaited as it is. Of several, only those
    // still under way or failed are listed (in order), since one that ended well adds nothing to
    // the wait or to its failure: without a view the list mostly stays empty and takes no block.
    host::Task<> first;
    std::vector<host::Task<>> more;
    std::size_t resolutions = 0;
    const auto list = [&more](host::Task<> resolution) {
        if (!resolution.IsDone() || resolution.IsFaulted()) more.push_back(std::move(resolution));
    };
    for (const HitRecord& record : records) {
        if (!record.result.changed) continue;
        // The default walk's records are this call's own and hold their entities; a validator's
        // are its own, which the resolutions' hits may walk again.
        host::Task<> resolution =
            validator ? SendHitEntity(tile, controller, record.result, *record.entity, hitType)
                      : SendHitHeld(tile, controller, record.result, *record.entity, hitType);
        if (++resolutions == 1) {
            first = std::move(resolution);
            continue;
        }
        if (resolutions == 2) list(std::move(first));
        list(std::move(resolution));
    }
    if (resolutions > 1) {
        if (std::ranges::all_of(more, [](const host::Task<>& resolution) { return resolution.IsDone(); }))
            return EndHitResolutions(tile, more);
        return AwaitHitResolutions(tile, std::move(first), std::move(more));
    }
    if (!first.IsDone()) return AwaitHitResolutions(tile, std::move(first), std::move(more));
    first.Result();
    tile.SetChecked(true);  // as releasing the tile's drop lock marks it
    return host::Task<>::Done();
} catch (...) {
    return host::Task<>::FromError(std::current_exception());
}

MatchHits::MatchHits(IPlayGameController& controller, Ability& hitAbility, bool tilesStayLocked)
    : MatchHits(controller, hitAbility, tilesStayLocked, controller.HitSettings()) {}

MatchHits::MatchHits(IPlayGameController& controller, Ability& hitAbility, bool tilesStayLocked,
                     const MatchHitSettings& settings)
    : controller_(controller),
      hitAbility_(hitAbility),
      headless_(settings.headless),
      suppressMultiHit_(settings.suppressMultiHit),
      resistOnHitTiles_(suppressMultiHit_ && !tilesStayLocked),
      hitsHeard_(settings.hitsHeard),
      wholeBoard_(settings.wholeBoard) {
    assert(headless_ == (controller.View() == nullptr) &&
           suppressMultiHit_ == controller.Initializer().SuppressMultiHit() &&
           hitsHeard_ == (controller.SubjectManager().Count<IPlayGameHitEvent>() != 0) &&
           wholeBoard_ == (controller.CurrentCameraDetailParameter() == nullptr));
}

host::Task<> MatchHits::Hit(Tile& tile, HitType hitType) {
    if (const auto sorted = tile.Entities().Sorted(); headless_ && sorted.size() == 1)
        return HitOne(tile, *sorted.front(), hitType);
    return HitAsync(tile, controller_, hitType, &hitAbility_, hitAbility_.hasSpread);
}

host::Task<> SplashHeld(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                        Entity* hitEntity, Ability* hitAbility, bool settling);

// SendSplashHit for a match's hit: the hit entity is held by the hit, and the ability by the match.
void MatchHits::Splash(Tile& tile, HitType hitType) {
    std::array<Tile*, 4> neighbours{};
    const std::size_t count = CopyNeighbours(tile, neighbours);
    Entity* hitEntity = tile.Piece();
    for (std::uint32_t reached = Reachable(neighbours, count, 0); reached != 0;) {
        const auto i = static_cast<std::size_t>(std::countr_zero(reached));
        reached &= reached - 1;
        Tile& neighbour = *neighbours[i];
        // An ignored splash changes only its own tile.
        if (SplashIgnored(neighbour, controller_, tile, hitType, hitEntity, &hitAbility_, wholeBoard_))
            continue;
        controller_.Tasks().Start(
            SplashHeld(neighbour, controller_, tile, hitType, hitEntity, &hitAbility_, true));
        // One that acted may have locked, freed, shown or hidden the neighbours after it: they are
        // read again.
        reached = Reachable(neighbours, count, i + 1);
    }
}

// The default walk of a tile of one entity, as HitAsyncWithValidator walks it: the entity is held
// by the call, as the tile lets it go when it is destroyed. Only a resolution still under way (an
// ability's) holds the tile drop-locked in a routine; a failure is the returned task's.
host::Task<> MatchHits::HitOne(Tile& tile, Entity& entity, HitType hitType) try {
    // Asked of a match's tiles too, though they stay locked: a carpet that one of the ability's
    // splashes rolls gives resistance to it back along the carpet, and to the tile past a gap in
    // it, whatever locks that tile. A tile that resists nothing answers from its flag.
    if (!tile.CanHit(&hitAbility_, hitType)) return host::Task<>::Done();
    const host::Ref<Entity> keep(&entity);
    const bool hasSpread = hitAbility_.hasSpread;
    // As the tile answers CanSendSplashHit and PreventSpread for its one entity, before it is hit.
    const bool canSendSplash = hitType != HitType::NONE && tile.IsVisible() && !entity.PreventSendSplashHit();
    assert(canSendSplash == (hitType != HitType::NONE && tile.CanSendSplashHit()));
    const bool preventSpread = hasSpread && tile.PreventSpread();

    const HitResult result = entity.Hit(controller_, tile, hitType, &hitAbility_);
    if (result.changed) {
        if (resistOnHitTiles_) tile.AddResistanceFromAbility(&hitAbility_);
        if (hitsHeard_)
            controller_.OnHit(tile, entity, hitType, &hitAbility_);
        else
            assert(controller_.SubjectManager().Count<IPlayGameHitEvent>() == 0 &&
                   "a listener of hits subscribed while a match ran");
        entity.SetMatchState(MatchState::HIT);
    }
    // The tile is listed unready for the play state's reset, which only the hit's entity needs:
    // where the hit destroys it, only once it stays on the tile.
    const bool destroys = result.changed && result.destroyed;
    if (!destroys) tile.NoteMatchState(entity);

    if (!result.preventHit && hasSpread && !preventSpread && !tile.HasSpread())
        LeaveSpread(tile, controller_);
    if (canSendSplash) Splash(tile, hitType);
    if (destroys) {
        // As SendHitHeld resolves it: without a view the hit is shown at once, the controller
        // tells the hit and the destroy in one call, and only an ability's destroy may go on.
        const DestroyProgress progress = controller_.SendHitAndDestroy(tile, entity, hitType);
        if (progress != DestroyProgress::Destroyed) tile.NoteMatchState(entity);
        if (progress == DestroyProgress::AbilityDue) {
            host::Task<bool> destroy = DestroyReadied(tile, controller_, entity, hitType, false);
            if (!destroy.IsDone()) return AwaitHitResolutions(tile, AwaitDestroy(std::move(destroy)), {});
            destroy.Result();
        }
    } else if (result.changed) {
        controller_.SendHitEntity(tile, entity, hitType);
        host::Task<> shown = controller_.OnHitEntity(tile, entity, hitType);
        if (!shown.IsDone())
            return AwaitHitResolutions(
                tile,
                ResolveAfterShown(std::move(shown), tile, controller_, result, host::RefOf(&entity), hitType),
                {});
        shown.Result();
        entity.SetMatchState(MatchState::READY);
    }
    tile.SetChecked(true);  // as releasing the tile's drop lock marks it
    return host::Task<>::Done();
} catch (...) {
    return host::Task<>::FromError(std::current_exception());
}

HitResult HitEntity(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                    Ability* hitAbility) {
    const HitResult result = entity.Hit(controller, tile, hitType, hitAbility);
    if (result.changed) {
        if (controller.Initializer().SuppressMultiHit()) tile.AddResistanceFromAbility(hitAbility);
        controller.OnHit(tile, entity, hitType, hitAbility);
        entity.SetMatchState(MatchState::HIT);
    }
    tile.NoteMatchState(entity);  // some kinds mark themselves hit as they take it
    return result;
}

bool CanSplashHit(IPlayGameController& controller, const Tile& tile) {
    if (tile.IsLocked() || !tile.IsVisible()) return false;
    for (const Entity* entity : tile.Entities().Sorted())
        if (entity->PreventSplashHit()) return false;
    return controller.IsInsideCurrentCamera(tile);
}

// What a splash hit does after the entity's reaction; it keeps the entity hit for its frame.
// `settling`: nothing awaits the splash, so the hold's wake settles only what it holds. `holds` is
// told, before the call returns, whether what is left is that hold alone. `alone`: the entity is
// its tile's only one, so that such a hold is the splash's only resolution: the hold then keeps
// the tile locked as well, as AwaitSplashHold would.
host::Task<> SendSplashedEntity(Tile& tile, IPlayGameController& controller, HitResult result, Entity& entity,
                                HitType hitType, bool settling, bool& holds, bool alone);
// `settling`: the splash goes straight to the board's task scope, which nothing awaits.
host::Task<> SplashHeld(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                        Entity* hitEntity, Ability* hitAbility, bool settling);

host::Task<> SplashHitAsync(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                            Entity* hitEntity, Ability* hitAbility) {
    // Held for the walk as a coroutine's frame would hold them.
    const host::Ref<Entity> keepHitEntity(hitEntity);
    const host::Ref<Ability> keepHitAbility(hitAbility);
    return SplashHeld(tile, controller, caller, hitType, hitEntity, hitAbility, false);
}

// Most splashes change nothing on the tile they reach: those end here, with no coroutine. A
// failure is the returned task's, as it would be a coroutine's. The caller holds the hit entity
// and ability.
host::Task<> SplashHeld(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                        Entity* hitEntity, Ability* hitAbility, bool settling) try {
    if (SplashIgnored(tile, controller, caller, hitType, hitEntity, hitAbility)) return host::Task<>::Done();
    if (!CanSplashHit(controller, tile) || !tile.CanHit(hitAbility, hitType)) return host::Task<>::Done();
    // A splash seldom changes more than one entity: its resolution is awaited as it is, and only
    // more need a list.
    host::Task<> first;
    std::vector<host::Task<>> more;
    bool any = false;
    bool firstHolds = false;
    const bool alone = tile.Entities().Sorted().size() == 1;
    // Most splashed tiles that react hold that one entity, which its own hold keeps for the walk.
    const auto splash = [&](Entity& entity) {
        const HitResult result = SplashHit(tile, controller, caller, hitType, hitEntity, entity, hitAbility);
        if (result.changed) {
            if (controller.Initializer().SuppressMultiHit()) tile.AddResistanceFromAbility(hitAbility);
            controller.OnSplashHit(tile, caller, hitType, hitEntity, entity, hitAbility);
            bool holds = false;
            host::Task<> resolution =
                SendSplashedEntity(tile, controller, result, entity, hitType, settling, holds, alone);
            if (!any) {
                first = std::move(resolution);
                firstHolds = holds;
                any = true;
            } else {
                if (more.empty()) more.push_back(std::move(first));
                more.push_back(std::move(resolution));
            }
        }
        return !result.preventHit;
    };
    if (alone) {
        const host::Ref<Entity> entity(tile.Entities().Sorted().front());
        splash(*entity);
    } else {
        for (const auto& entity : EntitiesByLayer(tile))
            if (!splash(*entity)) break;
    }
    if (more.empty() && firstHolds) return alone ? std::move(first) : AwaitSplashHold(tile, std::move(first));
    if (!more.empty() || !first.IsDone())
        return AwaitSplashResolutions(tile, std::move(first), std::move(more));
    // Left as a hold of the tile's lock for the resolution that ended leaves it, also after a
    // failed one: marked changed and checked.
    if (any) {
        tile.Lock();
        tile.Unlock();
    } else {
        tile.SetChecked(true);  // as releasing the tile's lock marks it
    }
    first.Result();
    return host::Task<>::Done();
} catch (...) {
    return host::Task<>::FromError(std::current_exception());
}

HitResult SplashHit(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                    Entity* hitEntity, Entity& entity, Ability* hitAbility) {
    const HitResult result = entity.SplashHit(controller, caller, hitType, hitEntity, tile, hitAbility);
    if (result.changed) entity.SetMatchState(MatchState::HIT);
    tile.NoteMatchState(entity);
    return result;
}

void SendSplashHit(Tile& tile, IPlayGameController& controller, HitType hitType, Entity* hitEntity,
                   Ability* hitAbility) {
    // The up to four neighbours are fixed during play; the list is read before any of them reacts.
    std::array<Tile*, 4> neighbours{};
    const std::size_t count = CopyNeighbours(tile, neighbours);
    // Held once for every neighbour's walk, and so for each as its own hold would.
    const host::Ref<Entity> keepHitEntity(hitEntity);
    const host::Ref<Ability> keepHitAbility(hitAbility);
    host::TaskScope& tasks = controller.Tasks();
    for (std::size_t i = 0; i < count; ++i) {
        Tile& neighbour = *neighbours[i];
        // Most neighbours of a match's tiles are its other tiles, which it holds locked, or plain
        // pieces: neither needs the walk or its task.
        if (neighbour.IsLocked() || !neighbour.IsVisible() ||
            SplashIgnored(neighbour, controller, tile, hitType, hitEntity, hitAbility))
            continue;
        tasks.Start(SplashHeld(neighbour, controller, tile, hitType, hitEntity, hitAbility, true));
    }
}

namespace {

// The rest of a hit or splashed entity's resolution: while the view shows the hit, then its destroy.
host::Task<> ResolveAfterShown(host::Task<> shown, Tile& tile, IPlayGameController& controller,
                               HitResult result, host::Ref<Entity> entity, HitType hitType) {
    co_await shown;
    if (!result.destroyed) {
        entity->SetMatchState(MatchState::READY);
        co_return;
    }
    co_await DestroyEntityWithAbilityAsync(tile, controller, *entity, hitType, false);
}

host::Task<> AwaitDestroy(host::Task<bool> destroy) {
    co_await destroy;
}

}  // namespace

// A hit that the view answers at once (no view) and whose destroy ends at once resolves here,
// with no coroutine; a failure is the returned task's, as it would be a coroutine's.
host::Task<> SendHitEntity(Tile& tile, IPlayGameController& controller, HitResult result, Entity& entity,
                           HitType hitType) {
    // Held as a coroutine's frame would hold them: the tile may hold the entity's last count, and
    // the entity may leave it while the view shows the hit.
    const host::Ref<Tile> keepTile(&tile);
    const host::Ref<IPlayGameController> keepController(&controller);
    const host::Ref<Entity> keep(&entity);
    return SendHitHeld(tile, controller, result, entity, hitType);
}

namespace {

host::Task<> SendHitHeld(Tile& tile, IPlayGameController& controller, HitResult result, Entity& entity,
                         HitType hitType) try {
    if (result.destroyed && !controller.View())
        return SendHitAndDestroyHeadless(tile, controller, entity, hitType);
    controller.SendHitEntity(tile, entity, hitType);
    host::Task<> shown = controller.OnHitEntity(tile, entity, hitType);
    if (!shown.IsDone())
        return ResolveAfterShown(std::move(shown), tile, controller, result, host::RefOf(&entity), hitType);
    shown.Result();
    if (!result.destroyed) {
        entity.SetMatchState(MatchState::READY);
        return host::Task<>::Done();
    }
    host::Task<bool> destroy = DestroyHeld(tile, controller, entity, hitType, false);
    if (!destroy.IsDone()) return AwaitDestroy(std::move(destroy));
    destroy.Result();
    return host::Task<>::Done();
} catch (...) {
    return host::Task<>::FromError(std::current_exception());
}

host::Task<> SendHitAndDestroyHeadless(Tile& tile, IPlayGameController& controller, Entity& entity,
                                       HitType hitType) {
    if (controller.SendHitAndDestroy(tile, entity, hitType) != DestroyProgress::AbilityDue)
        return host::Task<>::Done();
    host::Task<bool> destroy = DestroyReadied(tile, controller, entity, hitType, false);
    if (!destroy.IsDone()) return AwaitDestroy(std::move(destroy));
    destroy.Result();
    return host::Task<>::Done();
}

}  // namespace

namespace {

// A splashed entity stays hit for the rest of the frame also when nothing shows the hit, as it
// does while a view shows it: the splashes of one match then count once on a blocker beside
// several matched tiles, with a view or without one (as the solver plays).
host::Task<> HoldSplashed(host::Ref<Entity> entity, bool settling) {
    if (settling)
        co_await host::NextFrame(host::NextFrame::Settling{});
    else
        co_await host::NextFrame();
    entity->SetMatchState(MatchState::READY);
}

// HoldSplashed (settling) with the tile's lock that AwaitSplashHold would take around it, in one
// routine: the lock goes once the entity is ready again, as it goes after that hold.
host::Task<> HoldSplashedAlone(Tile& tile, host::Ref<Entity> entity) {
    SplashHoldLock lock(tile);
    co_await host::NextFrame(host::NextFrame::Settling{});
    entity->SetMatchState(MatchState::READY);
}

}  // namespace

// A failure is the returned task's, as it would be a coroutine's.
host::Task<> SendSplashedEntity(Tile& tile, IPlayGameController& controller, HitResult result, Entity& entity,
                                HitType hitType, bool settling, bool& holds, bool alone) try {
    host::Ref<Entity> keep(&entity);
    controller.SendHitEntity(tile, entity, hitType);
    host::Task<> shown = controller.OnHitEntity(tile, entity, hitType);
    if (!shown.IsDone() || shown.IsFaulted())
        return ResolveAfterShown(std::move(shown), tile, controller, result, std::move(keep), hitType);
    if (!result.destroyed) {
        holds = settling;
        if (settling && alone) return HoldSplashedAlone(tile, std::move(keep));
        return HoldSplashed(std::move(keep), settling);
    }
    // Shown at once (no view): the destroy starts here, as the routine would start it, and only
    // one still under way is left as the task.
    host::Task<bool> destroy = DestroyEntityWithAbilityAsync(tile, controller, entity, hitType, false);
    if (!destroy.IsDone()) return AwaitDestroy(std::move(destroy));
    destroy.Result();
    return host::Task<>::Done();
} catch (...) {
    return host::Task<>::FromError(std::current_exception());
}

namespace {

host::Task<bool> TrueAfter(host::Task<> told) {
    co_await told;
    co_return true;
}

// An entity that has left its tile by the time its destroy comes. Out of line: seldom met.
[[gnu::cold, gnu::noinline]] void WarnNotRemoved(const Tile& tile, IPlayGameController& controller,
                                                 const Entity& entity) {
    if (entity.Index() != EntityIndex::MYSTERY_PIECE && controller.Services().logger.WarningEnabled())
        EditorLogger::LogWarning("Cannot Remove Entity: " + tile.ToString() + ", " + entity.ToString());
}

// Takes the entity off its tile once its ability has run, and tells of the destroy; answers whether
// it was destroyed. Only a view still showing the destroy is waited for, in a routine.
host::Task<bool> RemoveDestroyed(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                                 bool ignoreEffect) {
    if (!tile.RemoveEntity(&entity)) {
        // An entity already destroyed (as a rainbow piece's or a mystery piece's own ability
        // destroys it) was told of then: only one that left its tile undestroyed is warned of.
        if (entity.GetMatchState() != MatchState::DESTROYED) WarnNotRemoved(tile, controller, entity);
        return host::Task<bool>::FromResult(false);
    }
    if (entity.GetMatchState() == MatchState::DESTROYED) return host::Task<bool>::FromResult(false);
    entity.SetMatchState(MatchState::DESTROYED);
    host::Task<> told = controller.SendDestroyEntity(tile, entity, false, ignoreEffect, hitType);
    if (!told.IsDone()) return TrueAfter(std::move(told));
    told.Result();
    return host::Task<bool>::FromResult(true);
}

// The rest of a destroy while the entity's ability runs.
host::Task<bool> DestroyAfterAbility(host::Task<> run, host::Ref<Ability> ability, Tile& tile,
                                     IPlayGameController& controller, host::Ref<Entity> entity,
                                     HitType hitType, bool ignoreEffect) {
    co_await run;
    co_return co_await RemoveDestroyed(tile, controller, *entity, hitType, ignoreEffect);
}

}  // namespace

// An entity without an ability, or whose ability ends at once, is destroyed here with no
// coroutine unless a view shows the destroy; a failure is the returned task's, as it would be a
// coroutine's.
host::Task<bool> DestroyEntityWithAbilityAsync(Tile& tile, IPlayGameController& controller, Entity& entity,
                                               HitType hitType, bool ignoreEffect) {
    // Held as a coroutine's frame would hold them; removing the entity may drop the tile's last count.
    const host::Ref<Tile> keepTile(&tile);
    const host::Ref<IPlayGameController> keepController(&controller);
    const host::Ref<Entity> keep(&entity);
    return DestroyHeld(tile, controller, entity, hitType, ignoreEffect);
}

namespace {

host::Task<bool> DestroyHeld(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                             bool ignoreEffect) try {
    if (!entity.CanDestroy()) return host::Task<bool>::FromResult(false);
    entity.OnBeforeDestroy(controller);
    return DestroyReadied(tile, controller, entity, hitType, ignoreEffect);
} catch (...) {
    return host::Task<bool>::FromError(std::current_exception());
}

host::Task<bool> DestroyReadied(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                                bool ignoreEffect) try {
    if (host::Ref<Ability> ability = entity.ability) {
        TileList targets{host::Ref<Tile>(&tile)};
        if (ability->CanUseAbility(controller, targets)) {
            entity.SetMatchState(MatchState::USE_ABILITY);
            tile.NoteMatchState(entity);
            host::Task<> run =
                ability->Run(controller, std::move(targets));  // the question left it as it was
            if (!run.IsDone())
                return DestroyAfterAbility(std::move(run), std::move(ability), tile, controller,
                                           host::RefOf(&entity), hitType, ignoreEffect);
            run.Result();
        }
    }
    return RemoveDestroyed(tile, controller, entity, hitType, ignoreEffect);
} catch (...) {
    return host::Task<bool>::FromError(std::current_exception());
}

}  // namespace

void DestroyEntityWithAbility(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType) {
    controller.Tasks().Start(DestroyEntityWithAbilityAsync(tile, controller, entity, hitType, false));
}

host::Task<> Convert(Tile& tile, IPlayGameController& controller, host::Ref<Entity> entity,
                     bool ignoreMission) {
    host::Ref<Entity> previous(tile.GetEntity(entity->GetLayer()));
    tile.SetEntity(entity, ignoreMission, false);
    co_await controller.OnConvert(tile, *entity, previous);
}

void ChangeEntity(Tile& tile, IPlayGameController& controller, Tile& target, Layer layer) {
    host::Ref<Entity> entity(target.GetEntity(layer));
    if (!entity) return;
    tile.AddOrUpdateEntity(entity);
    target.RemoveEntity(layer);
    controller.OnChangeEntity(target, tile, *entity);
}

void ValidateEntities(Tile& tile, IPlayGameController& controller) {
    const auto& current = tile.Entities().Validators();
    if (current.empty()) return;
    // A validation may take entities off the tile: the validators asked are those it had, held
    // with the rest of its entities until all have answered.
    // Most such tiles hold that one entity alone (a treasure), which its own hold keeps.
    if (const auto sorted = tile.Entities().Sorted(); sorted.size() == 1 && current.size() == 1) {
        const host::Ref<Entity> keep(sorted.front());
        current.front()->Validate(tile, controller);
        return;
    }
    std::array<IValidateEntity*, kMostEntitiesOnATile> validators;
    const std::size_t count = std::min(current.size(), validators.size());
    std::copy_n(current.begin(), count, validators.begin());
    const HeldEntities keep(tile.Entities().List());
    for (std::size_t i = 0; i < count; ++i)
        validators[i]->Validate(tile, controller);
}

void OnBeforeDestroy(Tile& tile, IPlayGameController& controller) {
    const EntityList entities = tile.Entities().List();
    for (const auto& entity : entities)
        entity->OnBeforeDestroy(controller);
}

std::optional<ColorIndex> GetColor(const Tile* tile) {
    if (!tile) return std::nullopt;
    const Entity* piece = tile->Piece();
    const IColor* colored = piece ? piece->AsColor() : nullptr;
    if (!colored) return std::nullopt;
    return colored->GetColor();
}

void GetOrCreateCanMoveEntities(Tile& tile, IPlayGameController& controller, Tile* dropToTile,
                                bool canSpawnByGlobalSetting, EntityList& into) {
    into.clear();
    if (!tile.HasCreator()) {
        // Only a creator makes what leaves its tile; any other entity leaves itself when it moves.
        // Nothing is asked but whether it moves, so the list needs no holding. A tile of one entity
        // (most that a piece falls from) is read from its layer order, in the tile's own lines.
        if (const auto sorted = tile.Entities().Sorted(); sorted.size() == 1) {
            Entity& entity = *sorted.front();
            assert(entity.GetOrCreateCanMoveEntity(controller, tile, dropToTile, canSpawnByGlobalSetting) ==
                       (entity.CanMove() ? host::RefOf(&entity) : host::Ref<Entity>()) &&
                   "a kind that is no creator gives itself when it moves, or nothing");
            if (entity.CanMove()) into.push_back(host::RefOf(&entity));
            return;
        }
        for (const auto& entity : tile.Entities().List()) {
            assert(entity->GetOrCreateCanMoveEntity(controller, tile, dropToTile, canSpawnByGlobalSetting) ==
                       (entity->CanMove() ? entity : host::Ref<Entity>()) &&
                   "a kind that is no creator gives itself when it moves, or nothing");
            if (entity->CanMove()) into.push_back(entity);
        }
        return;
    }
    for (const auto& entity : HeldEntities(tile.Entities().List()))
        if (host::Ref<Entity> moving =
                entity->GetOrCreateCanMoveEntity(controller, tile, dropToTile, canSpawnByGlobalSetting))
            into.push_back(std::move(moving));
}

}  // namespace play_tile

}  // namespace kestrova
