/*
 * Throws copies of one entity onto tiles picked from the playing board, batch after batch, until
 * the count is used up or the time-out passes. Run drives the loop: each batch searches for
 * destinations, lowers pieceCount by the number found, and hands the throw to the view, which
 * reports every landing through a callback. Without a view the copies land at once. Subclasses
 * change only the order of candidates, the search, the pause or the landing. Piece throws also
 * hold their destinations under a lock, so a later batch does not pick a tile that is still
 * waiting for its piece.
 */
#include "kestrova/abilities/spread_entity_abilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "foundation/utility/collections.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/entity_bases.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/collections.h"

namespace kestrova {

namespace {

constexpr const char* kSpreadLog = "Kestrova";

// Used only inside an assert, so a build with NDEBUG leaves it without a caller; hence
// maybe_unused.
[[maybe_unused]] bool Listed(const TileList& tiles, const Tile* tile) {
    return std::any_of(tiles.begin(), tiles.end(), [&](const auto& t) { return t.Get() == tile; });
}

// Hours, minutes and seconds with seven decimals. For 3725.5 the whole part is 3725, which gives 1
// hour and 62 % 60 = 2 minutes; the seconds are 3725.5 - 3720 = 5.5, so the text is
// 01:02:05.5000000.
std::string Elapsed(double seconds) {
    const auto whole = static_cast<long long>(seconds);
    return fmt::format("{:02}:{:02}:{:010.7f}", whole / 3600, (whole / 60) % 60,
                       seconds - static_cast<double>(whole - whole % 60));
}

// The pieces a batch took off its destinations, put back just before the copies land; the locks
// of destinations whose throw never arrived are released when the batch goes.
class PieceBatch final : public host::Counted {
  public:
    // One placeholder entity is shared by all the tiles of the batch; the copies that stay on the
    // board are cloned later, one per tile.
    PieceBatch(host::Ref<Entity> placeholder, TileList tiles)
        : placeholder_(std::move(placeholder)), waiting_(std::move(tiles)) {
        for (const auto& tile : waiting_) {
            tile->Lock();
            // The piece must be saved before the placeholder goes in. The reference taken here
            // keeps it alive while it is off the board. A tile without a piece gets no entry, and
            // Restore then puts nothing back.
            if (Entity* piece = tile->Piece()) removed_.emplace(tile.Get(), host::RefOf(piece));
            tile->AddOrUpdateEntity(placeholder_);
        }
    }
    // Tiles still waiting get their old piece back and are unlocked, but no copy is placed on
    // them. This runs when the last holder of the batch lets go, and the landing callback given to
    // the view is one of those holders.
    ~PieceBatch() override {
        for (auto& tile : waiting_)
            Restore(*tile);
    }
    // False when the tile has landed already.
    bool Land(Tile& tile) {
        // Membership in waiting_ is what makes a landing count once: a second report for the same
        // tile finds nothing and changes nothing.
        const auto found =
            std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& t) { return t.Get() == &tile; });
        if (found == waiting_.end()) return false;
        // Taken out before the erase, because the caller's Tile& may refer to the very element
        // being erased; this reference keeps the tile valid through Restore.
        host::Ref<Tile> keep = std::move(*found);
        waiting_.erase(found);
        Restore(*keep);
        return true;
    }
    const TileList& Waiting() const { return waiting_; }

  private:
    // Undoes the constructor's steps for one tile in reverse: placeholder out, saved piece in,
    // lock off last, so the tile is whole again before anything else may use it.
    void Restore(Tile& tile) {
        tile.RemoveEntity(placeholder_.Get());
        if (auto it = removed_.find(&tile); it != removed_.end()) tile.AddOrUpdateEntity(it->second);
        tile.Unlock();
    }

    host::Ref<Entity> placeholder_;
    TileList waiting_;
    std::map<const Tile*, host::Ref<Entity>> removed_;
};

// Each tile needs its own clone, since the prototype is shared by the whole throw. The copy gets
// its OnCreateInGame call before it is set on the tile.
void PlaceCopy(IPlayGameController& controller, const Entity& prototype, Tile& tile) {
    host::Ref<Entity> copy = prototype.Clone();
    copy->OnCreateInGame(controller);
    tile.SetEntity(copy, true, true);
}

// Ability and controller come in as owning references and the lists by value, because the
// coroutine frame must keep them alive across its waits. The ability's createEntity serves as the
// placeholder too; it is not null here, since a search without it finds no destinations.
host::Task<> DeliverPieces(host::Ref<AbstractSpreadPieceAbility> ability,
                           host::Ref<IPlayGameController> controller, TileList targets,
                           TileList destinations) {
    auto batch = host::MakeRef<PieceBatch>(ability->createEntity, destinations);
    // Captures references by value so that the view may call it late. OnTileComplete follows only
    // a first landing, after the old piece is back and the lock is off.
    auto land = [ability, controller, batch](Tile& tile) {
        if (batch->Land(tile)) ability->OnTileComplete(*controller, tile);
    };
    if (IPlayGameView* view = controller->View()) {
        co_await view->OnPrepareAbility(*ability, targets, destinations, [](Tile&) {});
        co_await view->OnSpreadPiece(*targets.at(0), destinations, *ability->createEntity, land);
    }
    // What the view did not report (or all of it, without a view) lands now.
    while (!batch->Waiting().empty())
        land(*batch->Waiting().front());
}

}  // namespace

// Only the first target decides; Run likewise starts from targets[0] and does nothing without it.
bool AbstractSpreadEntityAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]);
}

bool AbstractSpreadEntityAbility::CanThrowTile(Tile* destTile, IPlayGameController& controller,
                                               StableTiles& stable) const {
    // The walk down the gravity lists (IsStable) is asked last: it costs more than all the rest.
    return destTile && destTile->IsVisible() && !destTile->IsLocked() && !destTile->IsLockedDrop() &&
           controller.IsInsideCurrentCamera(*destTile) && destTile->IsStable(controller, stable);
}

// An equal entity in any layer refuses the tile, so a kind is not thrown where it already lies. A
// tile with no piece, or with one that is not a normal piece, is refused as well.
bool AbstractSpreadEntityAbility::CanThrow(const Tile& destTile, const Entity& throwEntity) const {
    // Any entity will do: read in the tile's layer order, which stands on its own lines.
    for (const Entity* entity : destTile.Entities().Sorted())
        if (entity->CompareTo(&throwEntity) == 0) return false;
    const Entity* piece = destTile.Piece();
    return piece && piece->Has(EntityTrait::NormalPiece);
}

TileLinks AbstractSpreadEntityAbility::FindCandidates(IPlayGameController& controller,
                                                      const TileList& ignore) {
    TileLinks candidates;
    if (!createEntity) return candidates;
    // The tiles passed over, marked by place: the lists hold a match's tiles and those of the
    // thrown kind, a dozen or two that every tile of the board would otherwise walk. A listed tile
    // of another board (a clone's copy of the ability lists the original's) is none of this one's.
    const int width = controller.Width();
    // One mark per board cell at x + width * y: on a board 9 wide, the tile at (2, 3) has index 2
    // + 27 = 29. The max keeps a negative product from turning into a huge size.
    std::vector<std::uint8_t> passed(static_cast<std::size_t>(std::max(0, width * controller.Height())));
    const auto pass = [&](const TileList& list) {
        for (const auto& tile : list)
            if (tile && controller.GetTile(tile->X(), tile->Y()) == tile.Get())
                passed[static_cast<std::size_t>(tile->X() + width * tile->Y())] = 1;
    };
    pass(ignoreTiles);
    pass(ignore);
    const TileList& tiles = controller.PlayingTiles();
    candidates.reserve(tiles.size());
    // Shared by all the stability questions of this one search. It must not outlive the search,
    // because its answers hold only while the board stands still.
    StableTiles stable(controller);
    for (const auto& tile : tiles) {
        const bool isPassed = passed[static_cast<std::size_t>(tile->X() + width * tile->Y())] != 0;
        // Checks the marks against a plain walk through both lists, in builds with asserts.
        assert(isPassed == (Listed(ignoreTiles, tile.Get()) || Listed(ignore, tile.Get())));
        if (isPassed) continue;
        // Both answers are plain queries: the kind's, which reads only the tile, goes first.
        if (CanThrow(*tile, *createEntity) && CanThrowTile(tile.Get(), controller, stable))
            candidates.push_back(tile.Get());
    }
    return candidates;
}

TileList AbstractSpreadEntityAbility::GetCandidateTiles(IPlayGameController& controller,
                                                        const TileList& ignore) {
    return SetCandidateOrder(Owning(FindCandidates(controller, ignore)), controller);
}

// Orders all the candidates before cutting, so the random draws do not depend on count. The size
// test matters: resize on a shorter list would append empty references.
TileList AbstractSpreadEntityAbility::OrderFirst(const TileLinks& candidates, std::size_t count,
                                                 IPlayGameController& controller) {
    TileList ordered = SetCandidateOrder(Owning(candidates), controller);
    if (ordered.size() > count) ordered.resize(count);
    return ordered;
}

// A negative searchCount means no limit, and must be handled before the cast to an unsigned size.
// Zero still orders the candidates, draws included, and returns an empty list.
TileList AbstractSpreadEntityAbility::SearchDestination(IPlayGameController& controller, int searchCount,
                                                        const TileList& ignore) {
    if (searchCount < 0) return GetCandidateTiles(controller, ignore);
    return OrderFirst(FindCandidates(controller, ignore), static_cast<std::size_t>(searchCount), controller);
}

void AbstractSpreadEntityAbility::OnTileComplete(IPlayGameController& controller, Tile& tile) {
    if (createEntity) PlaceCopy(controller, *createEntity, tile);
}

host::Task<> AbstractSpreadEntityAbility::CreateSpreadEntities(IPlayGameController& controller,
                                                               TileList targets) {
    TileList destinations = SearchDestination(controller, pieceCount, targets);
    if (destinations.empty()) co_return;
    // Counted when the destinations are chosen, not when the copies land. With 10 to throw and 4
    // tiles found, 6 remain and the next batch searches for 6.
    pieceCount -= static_cast<int>(destinations.size());
    host::LogVerbose(kSpreadLog, "CreateSpreadEntities: {}: remain: {}", destinations.size(), pieceCount);
    IPlayGameView* view = controller.View();
    if (!view) {
        for (const auto& tile : destinations)
            OnTileComplete(controller, *tile);
        co_return;
    }
    co_await view->OnPrepareAbility(*this, targets, destinations, [](Tile&) {});
    // The callback may outlive this call, so it holds its own references to the ability and the
    // board.
    host::Ref<AbstractSpreadEntityAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    co_await view->OnSpreadPiece(*targets.at(0), destinations, *createEntity,
                                 [self, board](Tile& tile) { self->OnTileComplete(*board, tile); });
}

host::Task<> AbstractSpreadEntityAbility::WaitBetweenBatches(IPlayGameController& controller) {
    co_await host::NextFrame(controller.CancellationToken());
}

host::Task<> AbstractSpreadEntityAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) co_return;
    // Set before the first batch, because the nearest-first order measures from this tile.
    tileOnActivated = targets[0].Get();
    MergeSpread(targets[0]->CanInfectSpread());
    const double started = host::Scheduler::Current().Time().time;
    std::vector<host::Task<>> batches;
    try {
        // A batch that finds no destination leaves pieceCount as it was, so the loop keeps
        // searching as the board changes, until the time-out ends it.
        while (pieceCount > 0) {
            batches.push_back(CreateSpreadEntities(controller, targets));
            // The time-out counts only while pieces remain: a batch that places the last ones is
            // awaited however late it is. On a time-out pieceCount keeps the rest, which the
            // treasure ability reads afterwards.
            const double elapsed = host::Scheduler::Current().Time().time - started;
            // A stopwatch always shows some time after a batch, so a time-out of 0 means one batch.
            if (pieceCount > 0 && elapsed >= timeOut) {
                host::LogWarning(kSpreadLog, "SpreadPieceAbility.Run: Time Out: {}, {}", Elapsed(elapsed),
                                 pieceCount);
                // The batches already under way finish on the board's own.
                for (auto& batch : batches)
                    controller.Tasks().Start(std::move(batch));
                co_return;
            }
            // Every batch is followed by its wait, the last one too.
            co_await WaitBetweenBatches(controller);
        }
        for (auto& batch : batches)
            co_await batch;
    } catch (const std::exception& error) {
        host::LogVerbose(kSpreadLog, "SpreadPieceAbility.Run: Exception : {}", error.what());
    }
}

AbstractSpreadPieceAbility::AbstractSpreadPieceAbility(int count, host::Ref<Entity> entity, TileList ignore,
                                                       float seconds)
    : AbstractSpreadEntityAbility(count, std::move(entity), std::move(ignore), seconds) {
    // A wrong layer is only logged and the ability is still built. A null entity skips the test.
    if (createEntity && createEntity->GetLayer() != Layer::PIECE)
        host::Log(host::LogLevel::Assert, kSpreadLog,
                  "Use AbstractSpreadEntityAbility for Entity with not PIECE Layer.");
}

void AbstractSpreadPieceAbility::OnTileComplete(IPlayGameController& controller, Tile& tile) {
    if (tile.HasLayer(Layer::COVER)) tile.DestroyEntityForce(Layer::COVER, false, false);
    AbstractSpreadEntityAbility::OnTileComplete(controller, tile);
}

host::Task<> AbstractSpreadPieceAbility::WaitBetweenBatches(IPlayGameController& controller) {
    co_await host::Delay(0.1, host::TimeKind::Scaled, controller.CancellationToken());
}

// A plain function rather than a coroutine: the search and the lowering of pieceCount are done
// when the call returns, so Run reads the new count whether or not the delivery has started.
host::Task<> AbstractSpreadPieceAbility::CreateSpreadEntities(IPlayGameController& controller,
                                                              TileList targets) {
    TileList destinations = SearchDestination(controller, pieceCount, targets);
    if (destinations.empty()) return host::Task<>::Done();
    pieceCount -= static_cast<int>(destinations.size());
    host::LogVerbose(kSpreadLog, "CreateSpreadEntities: {}: remain: {}", destinations.size(), pieceCount);
    return DeliverPieces(host::Ref<AbstractSpreadPieceAbility>(this),
                         host::Ref<IPlayGameController>(&controller), std::move(targets),
                         std::move(destinations));
}

TileList SpreadPieceNearbyAbility::SetCandidateOrder(TileList candidates, IPlayGameController&) {
    const Tile* from = tileOnActivated;
    if (!from) return candidates;
    // Squared distance gives the same order as the real one without a root. From (4, 4), the tile
    // (6, 5) scores 4 + 1 = 5 and comes before (4, 7) with 9. Equal distances keep their incoming
    // order.
    auto distance = [from](const host::Ref<Tile>& tile) {
        const int dx = tile->X() - from->X(), dy = tile->Y() - from->Y();
        return dx * dx + dy * dy;
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    return candidates;
}

TileList SpreadPieceRandomAbility::SetCandidateOrder(TileList candidates, IPlayGameController& controller) {
    // The result depends on the order of the incoming candidates as well as on the seed, so the
    // board order from FindCandidates is part of what makes a level repeatable.
    return Shuffle(candidates, controller.Random()).ToVector();
}

TileList SpreadTreasurePieceAbility::SetCandidateOrder(TileList candidates, IPlayGameController& controller) {
    std::vector<std::pair<std::int64_t, host::Ref<Tile>>> keyed;
    keyed.reserve(candidates.size());
    for (auto& tile : candidates) {
        const std::int32_t draw = controller.Random().Next(0, 100);
        // The row outweighs the draw, which stays far below 1000: row 7 with draw 12 gives 7012,
        // row 6 with draw 99 gives 6099, so row 7 comes first. Each candidate costs one draw from
        // the level's random.
        keyed.emplace_back(std::int64_t{tile->Y()} * 1000 + draw, std::move(tile));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    TileList ordered;
    for (auto& [key, tile] : keyed)
        ordered.push_back(std::move(tile));
    return ordered;
}

TileList SpreadTreasurePieceAbility::SearchDestination(IPlayGameController& controller, int searchCount,
                                                       const TileList& ignore) {
    TileList candidates = GetCandidateTiles(controller, ignore);
    TileList retained;
    for (int column = 0; column < controller.Width(); ++column) {
        // The candidates are sorted by falling Y, so the first one found in a column is its
        // highest.
        const auto top = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const auto& t) { return t->X() == column; });
        if (top == candidates.end()) continue;
        const bool leadsToGoal = std::any_of(
            controller.PlayingTiles().begin(), controller.PlayingTiles().end(),
            [&](const auto& t) { return t->X() == column && t->HasEntity(EntityIndex::TREASURE_GOAL); });
        if (leadsToGoal) retained.push_back(*top);
    }
    // A negative count becomes zero here, unlike in the base search, where it means no limit.
    const auto count = static_cast<std::size_t>(std::max(searchCount, 0));
    if (retained.size() >= count) {
        TileList shuffled = foundation::Shuffle(retained);  // the app's shared random, not the level's
        shuffled.resize(count);
        return shuffled;
    }
    // Too few goal columns: they lose their preference altogether. With 3 wanted and 2 retained,
    // the result is the first 3 of the whole ordered list, whatever their columns.
    if (candidates.size() > count) candidates.resize(count);
    return candidates;
}

host::Task<> SpreadTreasurePieceAbility::Run(IPlayGameController& controller, TileList targets) {
    co_await AbstractSpreadPieceAbility::Run(controller, std::move(targets));
    // Pieces are left over when the time ran out or an exception ended the run; the count says
    // nothing about throws still in flight.
    if (pieceCount >= 1)
        host::Log(host::LogLevel::Assert, kSpreadLog,
                  "SpreadTreasurePieceAbility spread less than pieceCount!");
}

}  // namespace kestrova
